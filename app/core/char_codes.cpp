/*
 * Converts 16-bit character codes to their text bytes, gesture numbers to key codes, and printable
 * ASCII codes to full-width codes through a settings table.
 */
#include "app/core/char_codes.h"

#include "common/recognition_types.h"

namespace wrendle::app {

std::string CodeBytes(std::uint16_t code) {
  std::string bytes;
  if (IsKeyCode(code)) return bytes;
  // A zero first byte gives no text; otherwise the second byte follows only when it is non-zero.
  // Example: 0x4241 gives the bytes 0x41 then 0x42.
  if ((code & 0xFF) == 0) return bytes;
  bytes.push_back(static_cast<char>(code & 0xFF));
  if ((code >> 8) != 0) bytes.push_back(static_cast<char>(code >> 8));
  return bytes;
}

std::optional<std::uint16_t> GestureKey(int gesture) {
  static constexpr std::uint8_t kKeys[] = {
      0x0D,  // 11 Enter
      0x20,  // 12 Space
      0x2E,  // 13 Delete
      0x08,  // 14 Backspace
      0,     // 15 no key
      0x25,  // 16 Left
      0x27,  // 17 Right
      0x26,  // 18 Up
      0x28,  // 19 Down
      0x21,  // 20 Page Up
      0x22,  // 21 Page Down
      0x24,  // 22 Home
      0x23,  // 23 End
      0x2D,  // 24 Insert
      0x09,  // 25 Tab
      0x1B,  // 26 Escape
  };
  if (gesture < kGestureFirst || gesture > kGestureEscape) return std::nullopt;
  const std::uint8_t key = kKeys[gesture - kGestureFirst];
  if (key == 0) return std::nullopt;
  return static_cast<std::uint16_t>(kKeyCodeBase | key);
}

std::uint16_t ToFullWidth(std::uint16_t code, std::string_view table) {
  if (code < 32 || code >= 127) return code;
  // Two table bytes per code from 32 on, the first going into the low byte: 'A' (65) reads the
  // bytes at 66 and 67.
  const std::size_t at = 2 * static_cast<std::size_t>(code - 32);
  if (at + 1 >= table.size()) return code;
  return static_cast<std::uint16_t>(static_cast<unsigned char>(table[at]) |
                                    static_cast<unsigned char>(table[at + 1]) << 8);
}

}  // namespace wrendle::app
