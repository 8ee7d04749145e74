// Sizes, counts and offsets that come from a file or a caller, computed so
// that they never wrap. The product's size_t is 32 bits wide: a count read
// from a file, multiplied by the size of a record, easily passes 4 GiB there
// and would wrap to a small buffer. Each function takes integers of any type
// and answers the exact result as a size_t, or nothing when an operand is
// negative or the result does not fit the platform's size_t. An operand may
// also be the answer of another of these functions, so that a size made of
// several steps is checked in each: nothing there makes the whole nothing.
#pragma once

#include <concepts>
#include <cstddef>
#include <optional>

namespace wrendle {

template <typename T>
concept SizeOperand = std::integral<T> || std::same_as<T, std::optional<std::size_t>>;

namespace checked_size_detail {

// The operand as a size_t; false when it is negative, too large or nothing.
template <std::integral T>
constexpr bool Take(T value, std::size_t& size) {
  return !__builtin_add_overflow(value, 0, &size);
}
constexpr bool Take(std::optional<std::size_t> value, std::size_t& size) {
  if (!value) return false;
  size = *value;
  return true;
}

}  // namespace checked_size_detail

// `value` as a size_t, or nothing when it is negative or too large.
template <SizeOperand T>
constexpr std::optional<std::size_t> CheckedSize(T value) {
  std::size_t size = 0;
  if (!checked_size_detail::Take(value, size)) return std::nullopt;
  return size;
}

// The product of all factors, or nothing when one is negative or the
// product does not fit.
template <SizeOperand... T>
constexpr std::optional<std::size_t> CheckedProduct(T... factors) {
  std::size_t product = 1;
  [[maybe_unused]] std::size_t factor = 0;
  bool fits = true;
  ((fits = fits && checked_size_detail::Take(factors, factor) &&
           !__builtin_mul_overflow(product, factor, &product)),
   ...);
  if (!fits) return std::nullopt;
  return product;
}

// The sum of all terms, or nothing when one is negative or the sum does not
// fit.
template <SizeOperand... T>
constexpr std::optional<std::size_t> CheckedSum(T... terms) {
  std::size_t sum = 0;
  [[maybe_unused]] std::size_t term = 0;
  bool fits = true;
  ((fits = fits && checked_size_detail::Take(terms, term) && !__builtin_add_overflow(sum, term, &sum)), ...);
  if (!fits) return std::nullopt;
  return sum;
}

}  // namespace wrendle
