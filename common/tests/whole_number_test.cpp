/*
 * Checks that WholeNumber takes a text only when all of it is digits of a value that fits the
 * target type, in base 10 and in other bases, for unsigned and signed types.
 */
#include "common/whole_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace wrendle {
namespace {

struct Case {
  std::string_view text;
  std::optional<std::uint32_t> value;
};

TEST(WholeNumber, TakesOnlyTextThatIsOneNumber) {
  const Case cases[] = {
      {"0", 0u},           {"1000", 1000u},         {"4294967295", 4294967295u},
      {"", std::nullopt},  {"abc", std::nullopt},   {"12x", std::nullopt},
      {" 12", std::nullopt}, {"12 ", std::nullopt}, {"-1", std::nullopt},
      {"+1", std::nullopt},  {"4294967296", std::nullopt}, {"1e3", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(WholeNumber<std::uint32_t>(c.text), c.value) << '"' << c.text << '"';
}

TEST(WholeNumber, ReadsOtherBasesAndSignedTypes) {
  EXPECT_EQ(WholeNumber<std::uint32_t>("720101", 16), 0x720101u);
  EXPECT_EQ(WholeNumber<std::uint32_t>("64000000", 16), 0x64000000u);
  EXPECT_EQ(WholeNumber<std::uint32_t>("72010g", 16), std::nullopt);
  // std::from_chars reads no 0x prefix: it stops after the leading 0, and the unread rest makes
  // the answer nothing.
  EXPECT_EQ(WholeNumber<std::uint32_t>("0x720101", 16), std::nullopt);
  EXPECT_EQ(WholeNumber<int>("-50"), -50);
  // 40000 is above int16_t's largest value, 32767, so from_chars reports it out of range.
  EXPECT_EQ(WholeNumber<std::int16_t>("40000"), std::nullopt);
}

}  // namespace
}  // namespace wrendle
