/*
 * Keeps the pending input-method text in a fixed field of the shared block. StoreImeText cuts
 * incoming text at a double-byte boundary so that it fits kImeTextCapacity, then zero-terminates
 * it. PendingImeText reads the text back up to the first zero, and TakeImeText copies it out and
 * zeroes the whole field.
 */
#include "hook/core/ime_text.h"

#include <cstring>

namespace jebhook {

std::size_t CharacterBoundaryPrefix(std::string_view text, std::size_t max_bytes, LeadBytePredicate is_lead) {
  std::size_t length = 0;
  while (length < text.size()) {
    // For example, with lead, trail, lead, trail and max_bytes 3, the first pair fits (2), but the
    // second pair would reach 4, so the result is 2. A lead byte as the last byte of the text
    // steps by 1.
    const bool pair = is_lead(static_cast<unsigned char>(text[length])) && length + 1 < text.size();
    const std::size_t step = pair ? 2 : 1;
    if (length + step > max_bytes) break;
    length += step;
  }
  return length;
}

std::string_view PendingImeText(const char (&field)[kImeTextBytes]) {
  // The search stops at the capacity, so the last byte of the field is never read as text.
  const void* zero = std::memchr(field, 0, kImeTextCapacity);
  const std::size_t length = zero ? static_cast<const char*>(zero) - field : kImeTextCapacity;
  return {field, length};
}

std::size_t StoreImeText(char (&field)[kImeTextBytes], std::string_view text, LeadBytePredicate is_lead) {
  const std::size_t count = CharacterBoundaryPrefix(text, kImeTextCapacity, is_lead);
  std::memcpy(field, text.data(), count);
  field[count] = '\0';
  return count;
}

std::size_t TakeImeText(char (&field)[kImeTextBytes], char (&taken)[kImeTextBytes]) {
  const std::string_view pending = PendingImeText(field);
  std::memcpy(taken, pending.data(), pending.size());
  taken[pending.size()] = '\0';
  // The whole field is zeroed, not just its first byte, so no old bytes remain past the new zero.
  std::memset(field, 0, kImeTextBytes);
  return pending.size();
}

}  // namespace jebhook
