/*
 * Runs two command-line stages, keyboard and converter, that turn "--name value" arguments into a
 * data folder's keyboard map and converter data. Both stages parse into a multimap, so a repeated
 * name such as --dialect keeps every value while Value returns one of them. They print usage and
 * return 2 for bad arguments, return 1 for any failed read, conversion or write, and return 0
 * after a one-line summary. The converter stage reads four required and two optional texts and
 * merges word frequencies under their regional forms. It keys those counts by Big5 bytes for the
 * table builder's lookup, then writes the tables together with the merged counts.
 */
#include "tools/build_language_data/keyboard_converter_stages.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <unordered_map>

#include "common/whole_number.h"
#include "tools/build_language_data/converter_data.h"
#include "tools/build_language_data/keyboard_map.h"
#include "tools/build_language_data/script_tables.h"
#include "tools/build_language_data/source_text.h"
#include "tools/text_codec/text_codec.h"

namespace build_language_data {

namespace {

// "--name value" pairs; false for anything else or an unknown name.
bool ParsePairs(const std::vector<std::string>& arguments, const std::vector<std::string>& names,
                std::multimap<std::string, std::string>* values) {
  // An odd count means some name has no value.
  if (arguments.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < arguments.size(); i += 2) {
    bool known = false;
    // Only even positions are checked as names, so a value that begins with "--" is accepted as a
    // value.
    for (const std::string& name : names) known = known || arguments[i] == "--" + name;
    if (!known) return false;
    // The key is stored without its two dashes; emplace keeps duplicates for repeated names.
    values->emplace(arguments[i].substr(2), arguments[i + 1]);
  }
  return true;
}

std::string Value(const std::multimap<std::string, std::string>& values, const std::string& name) {
  const auto it = values.find(name);
  // A missing name gives an empty string, which callers treat as absent.
  return it == values.end() ? std::string() : it->second;
}

}  // namespace

int RunKeyboardStage(const std::vector<std::string>& arguments) {
  std::multimap<std::string, std::string> values;
  if (!ParsePairs(arguments, {"data", "dialect"}, &values) || Value(values, "data").empty() ||
      values.count("dialect") == 0) {
    std::cerr << "usage: build_language_data keyboard --data DIR --dialect DIR [--dialect DIR ...]\n";
    return 2;
  }
  const std::string data = Value(values, "data");
  std::vector<std::string> dialects;
  // Equal keys keep their insertion order in a multimap, so dialects follow the command line.
  for (auto [it, end] = values.equal_range("dialect"); it != end; ++it) dialects.push_back(it->second);
  // The shared map comes first, written from all dialects together; the keys are then written per
  // dialect, and the error check stops at the first failure, which leaves later dialects
  // untouched.
  std::string error = WriteKeyboardMap(dialects, data);
  for (const std::string& dialect : dialects) {
    if (error.empty()) error = WriteKeyboardKeys(dialect, data);
  }
  if (!error.empty()) {
    std::cerr << "build_language_data keyboard: " << error << "\n";
    return 1;
  }
  std::cout << data << ": keyboard map of " << dialects.size() << " dialect folders\n";
  return 0;
}

int RunConverterStage(const std::vector<std::string>& arguments) {
  std::multimap<std::string, std::string> values;
  ConverterOptions options;
  const bool parsed = ParsePairs(
      arguments,
      {"data", "characters", "phrases", "reverse", "variants", "taiwan-phrases", "frequencies", "words"},
      &values);
  const std::string words = Value(values, "words");
  if (!words.empty()) {
    // A non-number or a value below 1 becomes -1, which fails the check below. Without --words,
    // the ConverterOptions default must itself be at least 1 to pass.
    options.lexicon_words = wrendle::WholeNumber<int>(words).value_or(-1);
    if (options.lexicon_words < 1) options.lexicon_words = -1;
  }
  if (!parsed || options.lexicon_words < 1) {
    std::cerr << "usage: build_language_data converter --data DIR --characters STCharacters.txt --phrases "
                 "STPhrases.txt\n"
                 "                           --reverse TSCharacters.txt [--variants TWVariants.txt]\n"
                 "                           [--taiwan-phrases TWPhrases.txt] --frequencies essay.txt "
                 "[--words N]\n";
    return 2;
  }
  std::unordered_map<std::string, std::optional<std::string>> texts;
  for (const char* name : {"characters", "phrases", "reverse", "frequencies"}) {
    const std::string path = Value(values, name);
    // For the four required texts, an absent path becomes nullopt, so it is reported just like an
    // unreadable file (with an empty path printed).
    texts[name] = path.empty() ? std::nullopt : ReadSourceText(path);
    if (!texts[name]) {
      std::cerr << "build_language_data converter: cannot read --" << name << " " << path << "\n";
      return 1;
    }
  }
  for (const char* name : {"variants", "taiwan-phrases"}) {
    const std::string path = Value(values, name);
    // The two optional texts default to an empty string, so only a named but unreadable file is an
    // error.
    texts[name] = path.empty() ? std::string() : ReadSourceText(path);
    if (!texts[name]) {
      std::cerr << "build_language_data converter: cannot read --" << name << " " << path << "\n";
      return 1;
    }
  }
  // Variants feed both the regional mapping and the script tables.
  const std::string& variants = *texts["variants"];
  const RegionalVariants regional(variants);
  const tools::TextCodec gb_to_utf8("GB2312", "UTF-8"), utf8_to_gb("UTF-8", "GB2312"),
      utf8_to_big5("UTF-8", "BIG5");
  if (!gb_to_utf8.valid() || !utf8_to_gb.valid() || !utf8_to_big5.valid()) {
    std::cerr << "build_language_data converter: no code-page conversion\n";
    return 1;
  }
  // The Traditional words in the regional forms; counts of words that meet
  // in one form add up.
  std::vector<WordCount> counts;
  {
    std::unordered_map<std::string, std::size_t> index;
    for (WordCount c : ReadWordCounts(*texts["frequencies"])) {
      // Words that reach one regional form share one entry. For example, counts 3 and 5 that map
      // to the same form give one entry of 8, placed where the first was seen.
      c.word = regional.Apply(c.word);
      const auto [it, added] = index.emplace(c.word, counts.size());
      if (added) {
        counts.push_back(std::move(c));
      } else {
        counts[it->second].count += c.count;
      }
    }
    // Stable, so words with equal counts keep their first-seen order.
    std::stable_sort(counts.begin(), counts.end(),
                     [](const WordCount& a, const WordCount& b) { return a.count > b.count; });
  }
  std::unordered_map<std::string, int64_t> count_of;
  for (const WordCount& c : counts) {
    // Words with no Big5 form are left out of the lookup; if two words share a Big5 form, emplace
    // keeps the first, which is the larger count after the sort.
    if (const auto big5 = utf8_to_big5.Convert(c.word)) count_of.emplace(*big5, c.count);
  }
  const ScriptTables tables = BuildScriptTables(
      {*texts["characters"], *texts["phrases"], *texts["reverse"], variants, *texts["taiwan-phrases"]},
      gb_to_utf8, utf8_to_gb, utf8_to_big5, kConfusionKeys, [&](const std::string& term) {
        const auto it = count_of.find(term);
        return it == count_of.end() ? int64_t{0} : it->second;
      });
  const std::string data = Value(values, "data");
  // Takes the regional-form UTF-8 counts in descending order, not the Big5-keyed lookup.
  const std::string error = WriteConverterData(tables, counts, options, data);
  if (!error.empty()) {
    std::cerr << "build_language_data converter: " << error << "\n";
    return 1;
  }
  std::cout << data << ": " << tables.characters.size() << " characters, " << tables.terms.size()
            << " terms for the converter, and the phrases it converted wrong\n";
  return 0;
}

}  // namespace build_language_data
