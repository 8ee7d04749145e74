/*
 * Converts UTF-8 text by a key-to-value table read from tab-separated lines, replacing at each
 * position the longest key that matches, with lengths counted in characters. AddTable records the
 * longest key it has seen, and Convert uses that length to bound its search, so every table should
 * be added before converting; a character no key starts is copied unchanged.
 */
#include "tools/build_language_data/script_conversion.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "tools/build_language_data/utf8_characters.h"

namespace build_language_data {

namespace {

// Byte offsets of the characters of a text, and its length at the end.
std::vector<std::size_t> CharacterStarts(const std::string& text) {
  std::vector<std::size_t> starts;
  for (std::size_t p = 0; p < text.size(); p += CharacterBytes(static_cast<unsigned char>(text[p])))
    starts.push_back(p);
  starts.push_back(text.size());
  return starts;
}

}  // namespace

int ScriptConversion::AddTable(const std::string& table_text) {
  std::istringstream lines(table_text);
  int added = 0;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) continue;
    std::string key = line.substr(0, tab);
    std::string value = line.substr(tab + 1);
    // Only the first blank-separated value is kept, so a line "乾<TAB>乾 干" maps 乾 to 乾.
    value = value.substr(0, value.find(' '));
    if (!value.empty() && value.back() == '\r') value.pop_back();
    if (value.empty()) continue;
    // The length is counted in characters: "中国" gives starts {0, 3, 6}, so 3 - 1 = 2.
    longest_key_ = std::max(longest_key_, CharacterStarts(key).size() - 1);
    // A repeated key keeps its first value and is not counted again.
    if (table_.emplace(std::move(key), std::move(value)).second) ++added;
  }
  return added;
}

std::string ScriptConversion::Convert(const std::string& utf8) const {
  const std::vector<std::size_t> starts = CharacterStarts(utf8);
  const std::size_t characters = starts.size() - 1;
  std::string out;
  std::size_t i = 0;
  while (i < characters) {
    bool matched = false;
    // Longest match first: with longest_key_ 2 and one character left, n starts at 1; with no
    // table, longest_key_ is 0 and the loop never runs.
    for (std::size_t n = std::min(longest_key_, characters - i); n >= 1 && !matched; --n) {
      const auto it = table_.find(utf8.substr(starts[i], starts[i + n] - starts[i]));
      if (it == table_.end()) continue;
      out += it->second;
      i += n;
      matched = true;
    }
    if (!matched) {
      // No key starts here, so this one character passes through as it came.
      out.append(utf8, starts[i], starts[i + 1] - starts[i]);
      ++i;
    }
  }
  return out;
}

}  // namespace build_language_data
