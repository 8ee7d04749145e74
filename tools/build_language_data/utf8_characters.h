// Walking UTF-8 text a character at a time.
#pragma once

#include <cstddef>

namespace build_language_data {

// The byte length of the UTF-8 character that starts with `lead` (1 for a
// stray continuation byte, so a broken text still advances).
inline std::size_t CharacterBytes(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace build_language_data
