/*
 * Tests that CheckedSize, CheckedProduct and CheckedSum give exact size_t values, and nothing for
 * negative operands, for results past size_t's range and for empty earlier answers. The
 * expectations that depend on the width of size_t are chosen at compile time, so one test covers
 * both 32- and 64-bit builds.
 */
#include "common/checked_size.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

namespace wrendle {
namespace {

constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();

TEST(CheckedSize, RefusesNegativeAndTooLargeValues) {
  EXPECT_EQ(CheckedSize(0), 0u);
  EXPECT_EQ(CheckedSize(std::int16_t{-1}), std::nullopt);
  EXPECT_EQ(CheckedSize(std::int64_t{-1}), std::nullopt);
  EXPECT_EQ(CheckedSize(std::uint32_t{4294967295u}), std::size_t{4294967295u});
  // 4294967296 is 2^32, one past the largest 32-bit size_t, so it is refused only where size_t is
  // 4 bytes.
  if constexpr (sizeof(std::size_t) == 4) {
    EXPECT_EQ(CheckedSize(std::uint64_t{4294967296u}), std::nullopt);
  } else {
    EXPECT_EQ(CheckedSize(std::uint64_t{4294967296u}), static_cast<std::size_t>(std::uint64_t{4294967296u}));
  }
}

TEST(CheckedSize, ProductsThatWrapInAThirtyTwoBitSizeAreRefusedThere) {
  // 13 x 330382100 and 4210753 x (24 + 8 x 255) are exactly the sizes that
  // wrap to a few bytes in a 32-bit size_t.
  const std::optional<std::size_t> frames = CheckedProduct(13, 330382100u, sizeof(float));
  const std::optional<std::size_t> states = CheckedProduct(4210753, 24 + 8 * 255);
  // 13 x 330382100 x 4 is 17179869200, which is 2^34 + 16, so a 32-bit size_t would keep only 16
  // bytes; 4210753 x 2064 is 8690994192, also past 2^32.
  if constexpr (sizeof(std::size_t) == 4) {
    EXPECT_EQ(frames, std::nullopt);
    EXPECT_EQ(states, std::nullopt);
  } else {
    EXPECT_EQ(frames, static_cast<std::size_t>(std::uint64_t{13} * 330382100u * 4u));
    EXPECT_EQ(states, std::size_t{4210753} * 2064u);
  }
  // kMax is odd, so kMax / 2 doubled is kMax - 1 and fits, while one more than that, doubled,
  // would be kMax + 1.
  EXPECT_EQ(CheckedProduct(kMax / 2, 2), kMax - 1);
  EXPECT_EQ(CheckedProduct(kMax / 2 + 1, 2), std::nullopt);
  // Factors are taken left to right, and -1 is refused before the 0 is reached, so a later zero
  // does not save a negative factor.
  EXPECT_EQ(CheckedProduct(3, -1, 0), std::nullopt);
  // A leading zero keeps the running product at 0, so the multiplications by kMax after it never
  // overflow.
  EXPECT_EQ(CheckedProduct(0, kMax, kMax), 0u);
  // With no operands the fold does nothing, leaving the product at its start of 1 and the sum at
  // 0.
  EXPECT_EQ(CheckedProduct(), 1u);
}

TEST(CheckedSize, SumsRefuseNegativeTermsAndOverflow) {
  EXPECT_EQ(CheckedSum(1, 2u, std::int64_t{3}), 6u);
  EXPECT_EQ(CheckedSum(kMax, 0), kMax);
  EXPECT_EQ(CheckedSum(kMax, 1), std::nullopt);
  EXPECT_EQ(CheckedSum(10, -1), std::nullopt);
  EXPECT_EQ(CheckedSum(), 0u);
}

TEST(CheckedSize, AnEarlierAnswerIsAnOperandAndNothingStaysNothing) {
  // kMax x 2 overflows, and the empty answer is fed back in as an operand in the lines below.
  const std::optional<std::size_t> nothing = CheckedProduct(kMax, 2);
  EXPECT_EQ(CheckedSum(std::size_t{8}, CheckedProduct(3, 4)), 20u);
  EXPECT_EQ(CheckedProduct(CheckedSum(2, 3), 4), 20u);
  EXPECT_EQ(CheckedSize(CheckedSum(1, 1)), 2u);
  EXPECT_EQ(CheckedSum(1, nothing), std::nullopt);
  // An empty operand fails in Take before any multiplication, so even a zero factor beside it
  // gives nothing.
  EXPECT_EQ(CheckedProduct(0, nothing), std::nullopt);
  EXPECT_EQ(CheckedSize(nothing), std::nullopt);
  EXPECT_EQ(CheckedProduct(CheckedSum(kMax, 0), 1), kMax);
}

}  // namespace
}  // namespace wrendle
