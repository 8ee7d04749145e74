// Sizes, counts and offsets that come from a file or a caller, computed so
// that they never wrap. The product's size_t is 32 bits wide: a count read
// from a file, multiplied by the size of a record, easily passes 4 GiB there
// and would wrap to a small buffer. Each function takes integers of any type
// and answers the exact result as a size_t, or nothing when an operand is
// negative or the result does not fit the platform's size_t.
#pragma once

#include <concepts>
#include <cstddef>
#include <optional>

namespace wrendle {

// `value` as a size_t, or nothing when it is negative or too large.
template <std::integral T>
constexpr std::optional<std::size_t> CheckedSize(T value) {
  std::size_t size = 0;
  if (__builtin_add_overflow(value, 0, &size)) return std::nullopt;
  return size;
}

// The product of all factors, or nothing when one is negative or the
// product does not fit.
template <std::integral... T>
constexpr std::optional<std::size_t> CheckedProduct(T... factors) {
  std::size_t product = 1;
  bool fits = true;
  ((fits = fits && factors >= 0 && !__builtin_mul_overflow(product, factors, &product)), ...);
  if (!fits) return std::nullopt;
  return product;
}

// The sum of all terms, or nothing when one is negative or the sum does not
// fit.
template <std::integral... T>
constexpr std::optional<std::size_t> CheckedSum(T... terms) {
  std::size_t sum = 0;
  bool fits = true;
  ((fits = fits && terms >= 0 && !__builtin_add_overflow(sum, terms, &sum)), ...);
  if (!fits) return std::nullopt;
  return sum;
}

}  // namespace wrendle
