/*
 * Turns the character database's readings and a word list's counts into the contents of a phone
 * table. ParseUnihanReadings collects numbered syllables for each UTF-8 character from the
 * kMandarin and kXHC1983 fields. CharacterFrequencies sums word counts onto the characters of each
 * word. BuildPhoneTable joins the two: it converts each character to its two-byte code, gives it
 * reading codes, and puts it in a homophone list for each syllable and tone, ordered by count. The
 * three functions share no state.
 */
#include "tools/build_phone_tables/phone_table_source.h"

#include <algorithm>
#include <limits>
#include <set>
#include <sstream>

#include "app/core/phone_table.h"
#include "app/core/reading_code.h"
#include "common/recognition_types.h"
#include "tools/build_language_data/pinyin.h"
#include "tools/build_language_data/unihan_code_point.h"
#include "tools/build_phone_tables/pinyin_reading.h"

namespace build_phone_tables {

namespace {

// Encodes a code point as UTF-8 so parsed characters share keys with the word list and the
// code-page converter. For example, U+4E2D gives E4 B8 AD: 0xE0|0x4, then 0x80|0x38, then
// 0x80|0x2D.
std::string Utf8Of(char32_t point) {
  std::string text;
  if (point < 0x80) {
    text.push_back(static_cast<char>(point));
  } else if (point < 0x800) {
    text.push_back(static_cast<char>(0xC0 | point >> 6));
    text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  } else if (point < 0x10000) {
    text.push_back(static_cast<char>(0xE0 | point >> 12));
    text.push_back(static_cast<char>(0x80 | (point >> 6 & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  } else {
    text.push_back(static_cast<char>(0xF0 | point >> 18));
    text.push_back(static_cast<char>(0x80 | (point >> 12 & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (point >> 6 & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  }
  return text;
}

// The characters of a UTF-8 text.
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The width comes from the lead byte alone, without checking the following bytes. substr
    // clamps a truncated last character to the bytes that remain.
    const std::size_t width = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    characters.push_back(text.substr(i, width));
    i += width;
  }
  return characters;
}

// Keeps readings in first-seen order and drops syllables SyllableFromMarked cannot number. It also
// drops syllables already present, so a reading listed twice counts once.
void AddReading(std::vector<std::string>& readings, const std::string& marked) {
  const auto numbered = build_language_data::SyllableFromMarked(marked);
  if (numbered && std::find(readings.begin(), readings.end(), *numbered) == readings.end())
    readings.push_back(*numbered);
}

}  // namespace

// Only lines of the form code point, tab, field, tab, values are used; everything else, including
// fields such as kCantonese, is ignored. Mandarin and dictionary readings are gathered apart and
// merged at the end, so the result does not depend on line order.
CharacterReadings ParseUnihanReadings(const std::string& text) {
  std::map<std::string, std::vector<std::string>> mandarin, dictionary;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.starts_with("U+")) continue;
    const std::size_t tab = line.find('\t');
    // With no first tab, second stays npos and the line is skipped.
    const std::size_t second = tab == std::string::npos ? tab : line.find('\t', tab + 1);
    if (second == std::string::npos) continue;
    const std::string field = line.substr(tab + 1, second - tab - 1);
    if (field != "kMandarin" && field != "kXHC1983") continue;
    const auto point = build_language_data::UnihanCodePoint(std::string_view(line).substr(0, tab));
    if (!point) continue;
    std::istringstream values(line.substr(second + 1));
    // The map entry is made before any value is converted, so a character whose values all fail
    // still appears with an empty list.
    auto& readings = (field == "kMandarin" ? mandarin : dictionary)[Utf8Of(*point)];
    for (std::string value; values >> value;) {
      // kXHC1983: "page.position[,page.position]:reading".
      const std::size_t colon = value.find(':');
      // A kMandarin value has no colon and is used whole. For "0711.150,0711.160:liǎo" only "liǎo"
      // is numbered.
      AddReading(readings, colon == std::string::npos ? value : value.substr(colon + 1));
    }
  }
  // kMandarin readings come first, and dictionary readings are appended unless already present.
  // For example, 了 with Mandarin le and dictionary le and liǎo ends as LE5, LIAO3.
  CharacterReadings all = mandarin;
  for (const auto& [character, readings] : dictionary) {
    auto& merged = all[character];
    for (const std::string& reading : readings)
      if (std::find(merged.begin(), merged.end(), reading) == merged.end()) merged.push_back(reading);
  }
  return all;
}

// Each word adds its count once to every distinct character it contains, so a character repeated
// inside one word is counted once. For example, "中国 5" and "中 2" give 中 a sum of 7.
std::map<std::string, std::int64_t> CharacterFrequencies(
    const std::vector<build_language_data::WordCount>& words) {
  std::map<std::string, std::int64_t> frequencies;
  for (const build_language_data::WordCount& word : words) {
    std::set<std::string> seen;
    for (const std::string& character : Characters(word.word))
      if (seen.insert(character).second) {
        // Counts of a list nobody checked may add up beyond the type: the sum stays at its end.
        std::int64_t& sum = frequencies[character];
        // On overflow the sum pins to the maximum for a positive count and to the minimum
        // otherwise.
        if (__builtin_add_overflow(sum, word.count, &sum))
          sum = word.count > 0 ? std::numeric_limits<std::int64_t>::max()
                               : std::numeric_limits<std::int64_t>::min();
      }
  }
  return frequencies;
}

// language picks the table size: kLanguageTraditionalChinese sizes readings for Big5, and any
// other value sizes them for GB2312. members collects (count, code) pairs per syllable and tone
// before sorting. totals reaches summary only at the end.
wrendle::app::PhoneTableContents BuildPhoneTable(const CharacterReadings& readings,
                                                 const std::map<std::string, std::int64_t>& frequencies,
                                                 const build_language_data::CodePageText& code_page,
                                                 int language, BuildSummary* summary) {
  wrendle::app::PhoneTableContents contents;
  contents.readings.resize(language == wrendle::kLanguageTraditionalChinese
                               ? wrendle::app::kBig5PhoneCharacters
                               : wrendle::app::kGb2312PhoneCharacters);
  struct Member {
    std::int64_t count;
    std::uint16_t character;
  };
  std::map<std::uint16_t, std::vector<std::vector<Member>>> members;
  BuildSummary totals;
  for (const auto& [utf8, numbered] : readings) {
    const auto bytes = code_page.Convert(utf8);
    // Characters the code page lacks, or that convert to anything other than two bytes, are left
    // out.
    if (!bytes || bytes->size() != 2) continue;
    // The two bytes are packed with the lead byte low. 中 in GB2312 is D6 D0, which gives 0xD0D6.
    const auto character = static_cast<std::uint16_t>(static_cast<unsigned char>((*bytes)[0]) |
                                                      static_cast<unsigned char>((*bytes)[1]) << 8);
    const auto index = wrendle::app::PhoneTableIndex(language, character);
    // PhoneTableIndex yields no index for codes outside the table, so those characters are skipped
    // as well.
    if (!index) continue;
    const auto frequency = frequencies.find(utf8);
    // A character missing from the word list still enters, with count 0, and sorts after counted
    // ones.
    const std::int64_t count = frequency == frequencies.end() ? 0 : frequency->second;
    auto& codes = contents.readings[static_cast<std::size_t>(*index)];
    for (const std::string& syllable : numbered) {
      const auto code = ReadingOfSyllable(syllable);
      if (!code) {
        // A syllable without a code counts here even when its character ends up with no code at
        // all.
        ++totals.readings_left;
        continue;
      }
      // A duplicate code is skipped, so a character appears at most once in each tone list.
      if (std::find(codes.begin(), codes.end(), *code) != codes.end()) continue;
      codes.push_back(*code);
      auto& tones = members[wrendle::app::SyllableOf(*code)];
      // Resizing on every visit changes nothing after the first. It guarantees kPhoneTones lists,
      // so a tone indexes its list directly.
      tones.resize(wrendle::app::kPhoneTones);
      tones[static_cast<std::size_t>(wrendle::app::ToneOf(*code))].push_back({count, character});
    }
    // Only characters with at least one code are counted, so one whose every syllable failed is
    // not in summary.characters.
    if (!codes.empty()) ++totals.characters;
  }
  for (auto& [syllable, tones] : members) {
    auto& lists = contents.homophones[syllable];
    // Lists are pushed in tone order, empty ones included, so a list's position in
    // homophones[syllable] is its tone.
    for (auto& list : tones) {
      std::stable_sort(list.begin(), list.end(), [](const Member& a, const Member& b) {
        // Higher counts come first. Equal counts fall back to the code with its bytes swapped
        // back: 0xD2D6 compares as D6D2 and so precedes 0xD5D6, which compares as D6D5.
        if (a.count != b.count) return a.count > b.count;
        // Code order: lead byte first.
        return ((a.character & 0xFF) << 8 | a.character >> 8) <
               ((b.character & 0xFF) << 8 | b.character >> 8);
      });
      std::vector<std::uint16_t> characters;
      for (const Member& member : list) characters.push_back(member.character);
      lists.push_back(std::move(characters));
    }
  }
  // summary may be null. When given, it is written whole, once, after every character is
  // processed.
  if (summary != nullptr) *summary = totals;
  return contents;
}

}  // namespace build_phone_tables
