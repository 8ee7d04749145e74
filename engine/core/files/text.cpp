/*
 * Holds the engine's text helpers. These are ASCII-only case changes, character-boundary cuts for
 * text where a byte of 0x80 or more starts a two-byte character, splitting into tokens or into a
 * WordList, and number parsing and printing through std::from_chars and std::to_chars. Those calls
 * never consult the C locale. SplitWords relies on CharacterPrefix so that it never stores half a
 * character.
 */
#include "engine/core/files/text.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace vok {
namespace {

// These are the six characters that isspace accepts in the "C" locale, tested directly so that the
// host locale has no effect.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

char* StringToUpper(char* text) {
  if (!text) return text;
  for (char* p = text; *p; ++p) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
  return text;
}

char* StringToLower(char* text) {
  if (!text) return text;
  for (char* p = text; *p; ++p) {
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  }
  return text;
}

std::size_t CharacterPrefix(const char* text, std::size_t length, std::size_t limit) {
  // When everything fits, the whole length is returned without walking the characters.
  if (limit >= length) return length;
  std::size_t pos = 0;
  while (pos < limit) {
    const std::size_t next = pos + static_cast<std::size_t>(CharacterLength(text, pos, length));
    // A character that would end past the limit is left out. With a two-byte character at bytes 1
    // and 2, limit 2 gives 1.
    if (next > limit) break;
    pos = next;
  }
  return pos;
}

std::vector<std::string> SplitTokens(const std::string& line) {
  std::vector<std::string> tokens;
  std::size_t pos = 0;
  while (pos < line.size()) {
    // Runs of separators are skipped, so no token is ever empty: "a  b\r" gives {"a", "b"}.
    const std::size_t start = line.find_first_not_of(kTokenSeparators, pos);
    if (start == std::string::npos) break;
    std::size_t end = line.find_first_of(kTokenSeparators, start);
    if (end == std::string::npos) end = line.size();
    tokens.push_back(line.substr(start, end - start));
    pos = end;
  }
  return tokens;
}

int SplitWords(const char* text, WordList* list) {
  if (!list) return 0;
  // The list is reset before the null check, so a null text leaves an empty list with 0 words.
  list->count_ = 0;
  list->copy_[0] = '\0';
  if (!text) return 0;
  const std::size_t length = std::strlen(text);
  const std::size_t kept = CharacterPrefix(text, length, WordList::kMaxText);
  // kept is at most kMaxText, and copy_ has kMaxText+1 bytes, so the terminator always fits.
  std::memcpy(list->copy_, text, kept);
  list->copy_[kept] = '\0';
  char* p = list->copy_;
  // Only ' ' splits: tabs stay inside words. Once kMaxWords words are taken, the rest of the copy
  // is neither split nor counted.
  while (*p && list->count_ < WordList::kMaxWords) {
    while (*p == ' ') ++p;
    if (!*p) break;
    list->words_[list->count_++] = p;
    while (*p && *p != ' ') ++p;
    if (*p) *p++ = '\0';
  }
  return list->count_;
}

int ParseLeadingInt(const char* text) {
  if (!text) return 0;
  while (IsSpace(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  long long value = 0;
  while (*text >= '0' && *text <= '9') {
    value = value * 10 + (*text++ - '0');
    // Capping at INT_MAX+1 keeps long long from overflowing on long digit runs and lets
    // "-2147483648" negate to exactly INT_MIN. Positive results above INT_MAX are then clamped to
    // it.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  return static_cast<int>(value);
}

double ParseLeadingDouble(const char* text) {
  if (!text) return 0.0;
  while (IsSpace(*text)) ++text;
  bool negative = false;
  // The sign is taken here because std::from_chars does not accept a leading '+'.
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  if (*text == '+' || *text == '-') return 0.0;  // one sign only, as strtod
  double value = 0.0;
  const char* end = text + std::strlen(text);
  const auto result = std::from_chars(text, end, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone when it is out of range; strtod gives
    // HUGE_VAL for a large number and 0 for a tiny one.
    const char* exponent = nullptr;
    // The last 'e' or 'E' in the matched text decides. "1e-999" has a '-' after it and gives 0,
    // while "1e999" gives HUGE_VAL, which is infinity.
    for (const char* p = text; p < result.ptr; ++p) {
      if (*p == 'e' || *p == 'E') exponent = p;
    }
    value = (exponent && exponent[1] == '-') ? 0.0 : HUGE_VAL;
  } else if (result.ec != std::errc()) {
    // When no number is matched at all, the result is 0.
    value = 0.0;
  }
  return negative ? -value : value;
}

std::string FormatInt(int value) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string FormatFixed(double value, int decimals) {
  // If 400 bytes cannot hold the value with the requested decimals, to_chars fails and "0" is
  // returned. The largest double alone has 309 integer digits.
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return "0";
  return std::string(buffer, result.ptr);
}

}  // namespace vok
