/*
 * Checks the character-code helpers: which codes count as user codes, which count as key codes,
 * byte swapping, and turning a code into its bytes in memory order. It also checks full-width
 * mapping of printable single-byte characters, using a table read per recognizer language from the
 * resource library. For two languages, the full-width cases are checked one by one. Codes outside
 * the printable range, double-byte codes, an empty table and a table too short to hold a
 * character's form all leave the code as it was.
 */
#include "app/core/char_codes.h"

#include <gtest/gtest.h>

#include <string>

#include "app/zezividudu/string_table.h"

namespace {

using namespace wrendle::app;

// A high byte of 0 or 0x20, or a low byte of 0 or 0x20, rules a code out, and 0x4001 already lies
// past the range, while 0x101, 0x2101 and 0x3FFF pass.
TEST(UserCodeTest, RangeRule) {
  EXPECT_FALSE(IsUserCode(0xFF));
  EXPECT_FALSE(IsUserCode(0x100)) << "low byte 0";
  EXPECT_TRUE(IsUserCode(0x101));
  EXPECT_FALSE(IsUserCode(0x120)) << "low byte 0x20";
  EXPECT_FALSE(IsUserCode(0x2001)) << "high byte 0x20";
  EXPECT_FALSE(IsUserCode(0x20FF));
  EXPECT_TRUE(IsUserCode(0x2101));
  EXPECT_TRUE(IsUserCode(0x3FFF));
  EXPECT_FALSE(IsUserCode(0x4001));
}

// CodeBytes puts the low byte first (0xD0D6 gives D6 D0), gives one byte when the high byte is
// zero, and gives nothing for a key code or for 0.
TEST(KeyCodeTest, KeyCodesAndBytes) {
  EXPECT_TRUE(IsKeyCode(kKeyBackspace));
  EXPECT_FALSE(IsKeyCode(0xD0D6));
  EXPECT_EQ(VirtualKeyOf(kKeyDelete), 0x2E);
  EXPECT_EQ(SwapBytes(0x0102), 0x0201);
  EXPECT_EQ(CodeBytes(0xD0D6), "\xD6\xD0");
  EXPECT_EQ(CodeBytes(0x0041), "A");
  EXPECT_EQ(CodeBytes(kKeyEnter), "");
  EXPECT_EQ(CodeBytes(0), "");
}

// The full-width table of a recognizer language: string 52 of the resource
// library.
std::string Table(int language) { return std::string(zezividudu::FindString(language, 52).value_or("")); }

struct FullWidthCase {
  int language;
  char code;
  std::uint16_t full_width;
};

TEST(FullWidthTest, TheTablesOfBothCodePages) {
  const FullWidthCase cases[] = {
      {4000, ' ', 0xA1A1}, {4000, '!', 0xA1A3}, {4000, 'A', 0xC1A3}, {4000, 'z', 0xFAA3},
      {4000, '~', 0xABA1}, {2000, ' ', 0x40A1}, {2000, '0', 0xAFA2}, {2000, 'A', 0xCFA2},
      {2000, 'a', 0xE9A2}, {2000, 'z', 0x43A3},
      {2000, '[', 0x65A1},  // no full-width form: the nearest glyph
  };
  // The language and the character go into the failure message, so a failing row names its case.
  for (const FullWidthCase& c : cases)
    EXPECT_EQ(ToFullWidth(static_cast<std::uint16_t>(c.code), Table(c.language)), c.full_width)
        << c.language << " " << c.code;
}

TEST(FullWidthTest, OtherCodesAndCodesPastTheTableUnchanged) {
  const std::string gb = Table(4000);
  EXPECT_EQ(ToFullWidth(31, gb), 31);
  EXPECT_EQ(ToFullWidth(127, gb), 127);
  EXPECT_EQ(ToFullWidth(0xD0D6, gb), 0xD0D6);
  EXPECT_EQ(ToFullWidth(0x49A1, Table(2000)), 0x49A1) << "a Big5 full-width code stays";
  EXPECT_EQ(ToFullWidth('A', ""), 'A') << "a language without a table";
  EXPECT_EQ(ToFullWidth('!', gb.substr(0, 3)), '!') << "half of its form";
  // A three-byte slice still holds the space's whole two-byte form, so the space is mapped even
  // though the '!' above is not.
  EXPECT_EQ(ToFullWidth(' ', gb.substr(0, 3)), 0xA1A1);
}

}  // namespace
