/*
 * Checks Utf8 on the first and last code point of each encoded length, from one to four bytes, and
 * checks that AppendUtf8 adds its bytes after text already in the string.
 */
#include "common/utf8_encoding.h"

#include <gtest/gtest.h>

namespace {

// The last and first code point of each length.
TEST(Utf8Encoding, EachLengthFromItsFirstToItsLastCodePoint) {
  const struct {
    char32_t code;
    const char* utf8;
  } cases[] = {{U'\0', ""},
               {0x41, "A"},
               {0x7F, "\x7F"},
               {0x80, "\xC2\x80"},
               {0x7FF, "\xDF\xBF"},
               {0x800, "\xE0\xA0\x80"},
               {0x4E2D, "中"},
               {0xFFFF, "\xEF\xBF\xBF"},
               {0x10000, "\xF0\x90\x80\x80"},
               {0x20BB7, "𠮷"},
               {0x10FFFF, "\xF4\x8F\xBF\xBF"}};
  for (const auto& c : cases) {
    // A const char* cannot hold the single zero byte that U+0000 encodes to, so that case is built
    // as a one-character string.
    const std::string expected = c.code == 0 ? std::string(1, '\0') : std::string(c.utf8);
    EXPECT_EQ(wrendle::Utf8(c.code), expected) << std::hex << static_cast<unsigned>(c.code);
  }
  std::string text = "a";
  wrendle::AppendUtf8(0x6587, &text);
  EXPECT_EQ(text, "a文");
}

}  // namespace
