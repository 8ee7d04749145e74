// The code point of a Unihan line's first field ("U+4E2D").
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/whole_number.h"

namespace build_language_data {

// The code point that `field` names in full, "U+" and hexadecimal digits;
// none for anything else or a point beyond Unicode.
inline std::optional<char32_t> UnihanCodePoint(std::string_view field) {
  if (!field.starts_with("U+")) return std::nullopt;
  const std::optional<std::uint32_t> value = wrendle::WholeNumber<std::uint32_t>(field.substr(2), 16);
  if (!value || *value > 0x10FFFF) return std::nullopt;
  return static_cast<char32_t>(*value);
}

}  // namespace build_language_data
