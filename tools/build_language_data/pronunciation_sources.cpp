/*
 * Gathers Mandarin readings for words from a dictionary in the CC-CEDICT line format and from the
 * Unihan readings file, and answers lookups in either script. AddDictionary fills two maps, one
 * keyed by the traditional form and one by the simplified form, each from a word to its distinct
 * numbered readings. AddCharacterReadings records a preferred reading for each character
 * (kMandarin) and the readings modern text attests (kHanyuPinlu). Lookup works only from what was
 * added before it is called. It filters and orders the readings of single characters, and when
 * composing is switched on it builds readings for unlisted longer words from the pieces it can
 * find.
 */
#include "tools/build_language_data/pronunciation_sources.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "common/utf8_encoding.h"
#include "tools/build_language_data/pinyin.h"
#include "tools/build_language_data/unihan_code_point.h"

namespace build_language_data {

namespace {

// A character alone keeps a reading of its own tone only when modern text
// reads it so in at least this share of its uses: the rare ones (的 read dì,
// 了 liǎo) live in the words that hold them (目的, 了解), and a character
// alone would give them the frequency of its common reading.
constexpr double kCommonReadingShare = 0.05;

// The neutral tone is how a syllable sounds unstressed after another (上 in
// 晚上); the character's toned reading is the same word.
bool IsNeutralTone(const std::string& syllable) { return !syllable.empty() && syllable.back() == '5'; }

// Keeps the readings in the order they were first seen and adds each one once, so front() is the
// earliest dictionary reading, which is the one Composed uses.
void AddUnique(std::vector<Pronunciation>* list, const Pronunciation& pron) {
  if (std::find(list->begin(), list->end(), pron) == list->end()) list->push_back(pron);
}

}  // namespace

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each character is counted
// once, by its lead byte: "目的" is 6 bytes and gives 2.
int CharacterCount(const std::string& utf8) {
  int count = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

int PronunciationSources::AddDictionary(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  int taken = 0;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t space1 = line.find(' ');
    const std::size_t space2 = space1 == std::string::npos ? space1 : line.find(' ', space1 + 1);
    const std::size_t open = line.find('[');
    const std::size_t close = open == std::string::npos ? open : line.find(']', open);
    // A line must look like "TRAD SIMP [pin1 yin1] ...", with the bracket right after the second
    // space; comment lines and any line of another shape are skipped.
    if (space2 == std::string::npos || close == std::string::npos || open != space2 + 1) continue;
    const std::string traditional = line.substr(0, space1);
    const std::string simplified = line.substr(space1 + 1, space2 - space1 - 1);
    std::istringstream reading(line.substr(open + 1, close - open - 1));
    Pronunciation pron;
    bool valid = true;
    for (std::string piece; reading >> piece;) {
      const auto syllable = SyllableFromNumbered(piece);
      if (!syllable) {
        valid = false;
        break;
      }
      pron.push_back(*syllable);
    }
    const int length = static_cast<int>(pron.size());
    // An entry is kept only when every syllable parses and both forms have one character per
    // syllable, so syllable i always belongs to character i; Composed and Lookup's pron.front()
    // depend on this.
    if (!valid || length == 0 || CharacterCount(traditional) != length ||
        CharacterCount(simplified) != length) {
      continue;
    }
    // The reading goes under both forms; when the two forms are the same string, they share a key
    // within each map but stay in separate maps.
    AddUnique(&simplified_[simplified], pron);
    AddUnique(&traditional_[traditional], pron);
    ++taken;
  }
  return taken;
}

int PronunciationSources::AddCharacterReadings(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  int taken = 0;
  while (std::getline(lines, line)) {
    // Only the "U+XXXX<TAB>key<TAB>value" lines are read; the first three whitespace fields are
    // the code point, the key and the first reading.
    if (line.compare(0, 2, "U+") != 0) continue;
    std::istringstream fields(line);
    std::string code, key, reading;
    if (!(fields >> code >> key >> reading)) continue;
    const auto point = UnihanCodePoint(code);
    if (!point) continue;
    const std::string character = wrendle::Utf8(*point);
    if (key == "kHanyuPinlu") {
      // "xíng(2943) háng(218)"
      std::vector<std::pair<std::string, double>> counted;
      double total = 0;
      // Reads each "syllable(count)" field in turn; a field without '(' counts 0. The total also
      // includes fields whose syllable does not parse, so those raise the bar for the others.
      do {
        const auto open = reading.find('(');
        const double count = open == std::string::npos ? 0 : std::strtod(reading.c_str() + open + 1, nullptr);
        total += count;
        const auto syllable = SyllableFromMarked(reading.substr(0, open));
        if (syllable) counted.emplace_back(*syllable, count);
      } while (fields >> reading);
      // The entry is created even when no reading passes, and each later kHanyuPinlu line for the
      // same character appends to it.
      auto& attested = attested_readings_[character];
      for (const auto& [syllable, count] : counted) {
        // Neutral-tone readings are always kept; others need at least 5% of the total. For
        // "xíng(2943) háng(218)", the total is 3161 and the bar is 158.05, so both are kept.
        if (IsNeutralTone(syllable) || count >= kCommonReadingShare * total) attested.push_back(syllable);
      }
      continue;
    }
    if (key != "kMandarin") continue;
    const auto syllable = SyllableFromMarked(reading);
    if (!syllable) continue;
    // One preferred reading per character; a later kMandarin line replaces it, and only these
    // lines are counted in the return value.
    character_readings_[character] = *syllable;
    ++taken;
  }
  return taken;
}

// Reads the word by greedy longest match from the left and returns one pronunciation, or none. For
// ABC, where AB is listed and C has only a character reading, it takes AB's first reading, moves
// to C and adds C's reading.
std::vector<Pronunciation> PronunciationSources::Composed(const std::string& word, Script script) const {
  const auto& table = script == Script::kSimplified ? simplified_ : traditional_;
  // Character boundaries of the UTF-8 word.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if ((static_cast<unsigned char>(word[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  starts.push_back(word.size());
  Pronunciation pron;
  for (std::size_t at = 0; at + 1 < starts.size();) {
    bool read = false;
    // Tries the longest remaining piece first and works down to a single character; once a piece
    // is read, the loop stops and reading continues from that piece's end.
    for (std::size_t end = starts.size() - 1; end > at && !read; --end) {
      const std::string piece = word.substr(starts[at], starts[end] - starts[at]);
      // For a single character, the Unihan preferred reading wins over the dictionary's.
      if (end == at + 1) {
        const auto reading = character_readings_.find(piece);
        if (reading != character_readings_.end()) {
          pron.push_back(reading->second);
          read = true;
          at = end;
          break;
        }
      }
      const auto found = table.find(piece);
      if (found == table.end() || found->second.empty()) continue;
      pron.insert(pron.end(), found->second.front().begin(), found->second.front().end());
      read = true;
      at = end;
    }
    // If any position cannot be read by either source, the whole word has no reading.
    if (!read) return {};
  }
  return {pron};
}

// Returns the dictionary readings of the exact word. Composing happens only when the dictionary
// has none, composing is on and the word has more than one character; composed readings skip the
// single-character steps below.
std::vector<Pronunciation> PronunciationSources::Lookup(const std::string& word, Script script) const {
  const auto& table = script == Script::kSimplified ? simplified_ : traditional_;
  std::vector<Pronunciation> prons;
  const auto found = table.find(word);
  if (found != table.end()) prons = found->second;
  if (prons.empty() && compose_ && CharacterCount(word) > 1) return Composed(word, script);
  // For a single character, readings that kHanyuPinlu does not attest are dropped (的 read dì), but
  // only for characters that have a kHanyuPinlu line. The preferred kMandarin reading is then
  // removed and put back at the front, so it comes first and appears once, even if the dictionary
  // lacked it.
  if (CharacterCount(word) == 1) {
    const auto attested = attested_readings_.find(word);
    if (attested != attested_readings_.end()) {
      const auto unattested = [&](const Pronunciation& pron) {
        return std::find(attested->second.begin(), attested->second.end(), pron.front()) ==
               attested->second.end();
      };
      prons.erase(std::remove_if(prons.begin(), prons.end(), unattested), prons.end());
    }
    const auto reading = character_readings_.find(word);
    if (reading != character_readings_.end()) {
      const Pronunciation preferred = {reading->second};
      prons.erase(std::remove(prons.begin(), prons.end(), preferred), prons.end());
      prons.insert(prons.begin(), preferred);
    }
  }
  return prons;
}

}  // namespace build_language_data
