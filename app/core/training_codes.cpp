/*
 * Turns the training dialog's edit text into the code a recognition result is checked against or
 * trained with, and builds the result message. A text of one or two bytes is its own code. A
 * longer text goes through the user map, and its code is passed through SwapBytes so it matches
 * the candidate arrays. OpeningTrainingText works the other way for a two-byte text.
 */
#include "app/core/training_codes.h"

#include "app/core/char_codes.h"
#include "platform/text_compare.h"

namespace wrendle::app {

std::string_view TrimmedTrainingText(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<int> OwnCode(std::string_view trimmed) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(trimmed[i]); };
  if (trimmed.size() == 1) return byte(0);
  // Bytes 0x41 0x42 give 0x4241: the first byte lands in the low byte.
  if (trimmed.size() == 2) return byte(0) | (byte(1) << 8);
  return std::nullopt;
}

std::optional<int> ExpectedCodeToCompare(std::string_view text, const CUserMap& map) {
  const std::string_view trimmed = TrimmedTrainingText(text);
  // The own code is tried before the map, so a text of one or two bytes never looks up a user code
  // or gets one allocated.
  if (const auto own = OwnCode(trimmed)) return own;
  if (trimmed.empty()) return std::nullopt;
  // Texts compare without case; the first matching entry in ascending code order wins.
  for (const auto& [code, entry] : map.entries()) {
    if (platform::SameTextIgnoringCase(entry, trimmed)) return SwapBytes(static_cast<std::uint16_t>(code));
  }
  return std::nullopt;
}

std::optional<int> ExpectedCodeToTrain(std::string_view text, CUserMap& map) {
  const std::string_view trimmed = TrimmedTrainingText(text);
  if (const auto own = OwnCode(trimmed)) return own;
  if (trimmed.empty()) return std::nullopt;
  // AllocateCode reuses a matching entry or adds a new one and marks the map modified; -1 means no
  // user code was free.
  const int code = map.AllocateCode(std::string(trimmed));
  if (code < 0) return std::nullopt;
  return SwapBytes(static_cast<std::uint16_t>(code));
}

RecognitionVerdict JudgeRecognition(int result, std::span<const std::uint16_t> codes,
                                    std::optional<int> expected) {
  // Any result outside 1 to 10 is no candidate, and codes[0] is not read; only the first candidate
  // decides right or wrong.
  if (result < 1 || result > 10 || codes.empty()) return RecognitionVerdict::kNoCandidate;
  return expected && codes[0] == *expected ? RecognitionVerdict::kRight : RecognitionVerdict::kWrong;
}

std::string ResultMessage(const std::string& format, std::uint16_t candidate, const CUserMap& map) {
  std::string shown;
  const std::uint16_t user_code = SwapBytes(candidate);
  // The raw candidate bytes are used when it is not a user code or the map has no text for it; a
  // zero high byte adds no second character.
  if (!IsUserCode(user_code) || map.GetText(user_code, &shown) == 0) {
    shown.assign(1, static_cast<char>(candidate & 0xFF));
    if ((candidate >> 8) != 0) shown.push_back(static_cast<char>(candidate >> 8));
  }
  std::string message = format;
  const std::size_t at = message.find("%c%c");
  // Only the first "%c%c" is replaced; a format without it comes back unchanged.
  if (at != std::string::npos) message.replace(at, 4, shown);
  return message;
}

std::string OpeningTrainingText(const std::string& text, const CUserMap& map) {
  if (text.size() != 2) return text;
  const auto candidate = static_cast<std::uint16_t>(static_cast<unsigned char>(text[0]) |
                                                    (static_cast<unsigned char>(text[1]) << 8));
  const std::uint16_t user_code = SwapBytes(candidate);
  std::string shown;
  if (!IsUserCode(user_code) || map.GetText(user_code, &shown) == 0) return text;
  return shown;
}

}  // namespace wrendle::app
