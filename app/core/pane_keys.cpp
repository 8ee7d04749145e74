/*
 * Builds a pane's keyboard and symbol contents from plain byte strings: key labels for each shift
 * and caps state, two-byte symbol keys page by page, a page's menu text, and the symbol group of a
 * menu command.
 */
#include "app/core/pane_keys.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "common/checked_size.h"

namespace wrendle::app {

std::array<std::string, kKeyboardKeys> KeyboardLabels(const std::string& unshifted,
                                                      const std::string& shifted, bool shift, bool caps) {
  const std::string& source = shift ? shifted : unshifted;
  // Shift and caps cancel each other. Bytes from 0x80 keep their case, and keys past the end of
  // the string stay empty.
  const bool upper = shift != caps;
  std::array<std::string, kKeyboardKeys> labels;
  for (std::size_t key = 0; key < labels.size() && key < source.size(); ++key) {
    const auto byte = static_cast<unsigned char>(source[key]);
    const int cased = byte >= 0x80 ? byte : upper ? std::toupper(byte) : std::tolower(byte);
    labels[key] = std::string(1, static_cast<char>(cased));
  }
  return labels;
}

int ClampSymbolGroup(int group) { return group >= 0 && group < kSymbolGroups ? group : 0; }

std::array<SymbolKey, kSymbolKeys> SymbolKeys(const std::string& symbols, int page) {
  std::array<SymbolKey, kSymbolKeys> keys;
  if (page < 0 || page >= kSymbolPagesPerCategory) return keys;
  for (std::size_t key = 0; key < keys.size(); ++key) {
    // Key k of page p starts at p*kSymbolPageBytes + 2k. An overflow, or a start past the string,
    // leaves the key unset.
    const std::optional<std::size_t> at =
        wrendle::CheckedSum(wrendle::CheckedProduct(page, kSymbolPageBytes), 2 * key);
    if (at && *at < symbols.size()) keys[key] = {symbols.substr(*at, 2), true};
  }
  return keys;
}

int SymbolPageCount(const std::string& symbols) {
  // Rounded up, so a partial last page counts, and capped at the number of pages a category has.
  return std::min<int>(kSymbolPagesPerCategory,
                       static_cast<int>((symbols.size() + kSymbolPageBytes - 1) / kSymbolPageBytes));
}

std::string SymbolPageMenuText(const std::string& symbols, int page) {
  std::string text;
  const std::optional<std::size_t> start = wrendle::CheckedProduct(page, kSymbolPageBytes);
  if (!start || *start >= symbols.size()) return text;
  for (const char byte : symbols.substr(*start, kSymbolPageBytes)) {
    text.push_back(byte);
    // An ampersand is doubled so that the menu shows it rather than taking it as a mnemonic
    // marker.
    if (byte == '&') text.push_back('&');
  }
  return text;
}

std::optional<int> SymbolGroupOfCommand(int command) {
  const int group = command - kFirstSymbolGroupCommand;
  if (group < 0 || group >= kSymbolGroups) return std::nullopt;
  return group;
}

}  // namespace wrendle::app
