// A number given on a command line or in a field that holds nothing else.
#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <string_view>
#include <system_error>

namespace wrendle {

// The integer that the whole of `text` spells in `base`, or nothing when
// the text is empty, has anything before or after the digits (white space,
// a sign on an unsigned type, a suffix), or names a value out of T's range.
template <std::integral T>
std::optional<T> WholeNumber(std::string_view text, int base = 10) {
  T value{};
  const char* const last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, value, base);
  if (error != std::errc() || end != last) return std::nullopt;  // empty text: invalid_argument
  return value;
}

}  // namespace wrendle
