// The code point of a Unihan line's first field ("U+4E2D").
#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace build_language_data {

// The code point that `field` names in full, "U+" and hexadecimal digits;
// none for anything else or a point beyond Unicode.
inline std::optional<char32_t> UnihanCodePoint(std::string_view field) {
  if (!field.starts_with("U+") || field.size() == 2) return std::nullopt;
  unsigned long value = 0;
  const auto [end, error] = std::from_chars(field.data() + 2, field.data() + field.size(), value, 16);
  if (error != std::errc() || end != field.data() + field.size() || value > 0x10FFFF) return std::nullopt;
  return static_cast<char32_t>(value);
}

}  // namespace build_language_data
