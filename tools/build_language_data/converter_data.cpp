/*
 * Writes the script converter's data into a folder, then loads it through the engine's converter
 * to check it. AlternativesByWriting reweighs the lone alternative characters in the Traditional
 * counts. WriteConverterFiles uses those counts to pick a lexicon small enough to leave room for
 * the words the converter adds at load time, writes the lexicon and core model through
 * WriteLanguageModel, writes the character and term maps, and loads everything to compare counts
 * and sample terms. WriteConverterData runs that once, asks the loaded converter to convert each
 * phrase, adds the phrases it gets wrong as terms while confusion keys remain, and writes
 * everything a second time.
 */
#include "tools/build_language_data/converter_data.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <span>

#include "engine/SyllableLatticeEngine/confusion_lattice_engine.h"
#include "engine/SyllableLatticeEngine/converter_files.h"
#include "engine/SyllableLatticeEngine/lm_backend_engine.h"
#include "engine/SyllableLatticeEngine/pc_system.h"
#include "engine/SyllableLatticeEngine/sc_system.h"
#include "engine/core/containers/string_map.h"
#include "engine/core/files/resources.h"
#include "engine/core/lexicon/lexicon.h"
#include "platform/file_access.h"
#include "tools/build_language_data/code_page_text.h"
#include "tools/build_language_data/language_model.h"

namespace build_language_data {

namespace {

// Word ids from 65500 up are the models' pseudo-words.
constexpr std::size_t kMaxWordIds = 65500;
// Terms checked through the converter after writing.
constexpr std::size_t kCheckedTerms = 20;

// The string's bytes are written unchanged, with nothing converted or appended.
bool WriteText(const std::string& path, const std::string& text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  return platform::WriteWholeFile(path, std::span<const std::uint8_t>(bytes, text.size()));
}

}  // namespace

std::vector<WordCount> AlternativesByWriting(const ScriptTables& tables, const std::vector<WordCount>& counts,
                                             const CodePageText& big5) {
  // written sums a word's count into every two-byte slice of its Big5 bytes; alone counts only the
  // words that are a single two-byte character. For example, a word of four bytes counted 10 adds
  // 10 to both of its slices.
  std::map<std::string, int64_t> written, alone;  // Big5 character -> count
  std::vector<std::optional<std::string>> bytes_of;
  bytes_of.reserve(counts.size());
  for (const WordCount& c : counts) {
    bytes_of.push_back(big5.Convert(c.word));
    if (!bytes_of.back()) continue;
    const std::string& bytes = *bytes_of.back();
    for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) written[bytes.substr(k, 2)] += c.count;
    if (bytes.size() == 2) alone[bytes] += c.count;
  }
  std::map<std::string, int64_t> weighed;
  for (const auto& [gb, forms] : tables.characters) {
    // Only Simplified characters with at least two Traditional forms are reweighed.
    if (forms.size() < 2) continue;
    int64_t total_alone = 0;
    double total_weight = 0;
    const auto weight = [&](const std::string& form) {
      // For example, take form X that stands alone 10 times and is written 90 times (weight 30),
      // and form Y at 40 and 40 (weight 40). Their lone total of 50 splits as 50·30/70 ≈ 21 for X
      // and 50·40/70 ≈ 29 for Y.
      return std::sqrt(static_cast<double>(alone[form]) * static_cast<double>(written[form]));
    };
    for (const std::string& form : forms) {
      total_alone += alone[form];
      total_weight += weight(form);
    }
    // A zero total means that no form both stands alone and is written, so the counts stay as they
    // are.
    if (total_weight == 0) continue;
    for (const std::string& form : forms) {
      const int64_t share = std::llround(static_cast<double>(total_alone) * weight(form) / total_weight);
      int64_t& count = weighed[form];
      count = std::max(count, share);
    }
  }
  std::vector<WordCount> result;
  result.reserve(counts.size() + weighed.size());
  for (std::size_t i = 0; i < counts.size(); ++i) {
    // The entry is erased after its first use, so a later entry with the same bytes keeps its own
    // count. Weighed forms absent from the counts are not added.
    const auto w = bytes_of[i] ? weighed.find(*bytes_of[i]) : weighed.end();
    if (w == weighed.end()) {
      result.push_back(counts[i]);
      continue;
    }
    result.push_back({counts[i].word, w->second});
    weighed.erase(w);
  }
  // The stable sort keeps the input order among equal counts.
  std::stable_sort(result.begin(), result.end(),
                   [](const WordCount& a, const WordCount& b) { return a.count > b.count; });
  return result;
}

namespace {

std::string WriteConverterFiles(const ScriptTables& tables, const std::vector<WordCount>& traditional_counts,
                                const ConverterOptions& options, const std::string& folder) {
  const CodePageText big5("BIG5");
  if (!big5.valid()) return "no Big5 conversion";
  // The Traditional words the converter adds when the lexicon lacks them.
  std::set<std::string> loaded;
  std::set<std::string> alternatives;
  int confusion_keys = 0;
  for (const auto& [gb, forms] : tables.characters) {
    alternatives.insert(forms.begin(), forms.end());
    if (!forms.empty()) ++confusion_keys;
  }
  loaded = alternatives;
  for (const auto& [gb, term] : tables.terms) loaded.insert(term);
  confusion_keys += static_cast<int>(tables.terms.size());
  if (confusion_keys > kConfusionKeys) return std::to_string(confusion_keys) + " confusion keys: too many";

  const std::vector<WordCount> counts = AlternativesByWriting(tables, traditional_counts, big5);
  std::vector<LexiconWord> lexicon;
  std::set<std::string> words;
  for (const WordCount& count : counts) {
    // Words are taken most frequent first; unconvertible words and duplicate bytes are skipped
    // without using a place.
    if (static_cast<int>(lexicon.size()) >= options.lexicon_words) break;
    const auto bytes = big5.Convert(count.word);
    if (!bytes || !words.insert(*bytes).second) continue;
    lexicon.push_back({*bytes, {}});
  }
  std::size_t added = 0;
  // Cutting the least frequent words can remove one that is in loaded, which raises added, so the
  // excess is counted again until lexicon, class tokens and added words fit below kMaxWordIds.
  for (;;) {
    added = 0;
    for (const std::string& word : loaded) added += words.count(word) == 0 ? 1 : 0;
    const std::size_t total = lexicon.size() + kClassTokenCount + added;
    if (total <= kMaxWordIds) break;
    for (std::size_t cut = total - kMaxWordIds; cut > 0 && !lexicon.empty(); --cut) {
      words.erase(lexicon.back().text);
      lexicon.pop_back();
    }
  }

  LanguageModelOptions model;
  model.lexicon_name = vok::ConverterFiles::kLexicon;
  model.model_name = vok::ConverterFiles::kModel;
  model.page_name.clear();  // the converter has a core model only
  const std::string error = WriteLanguageModel(lexicon, counts, NgramStatistics(), big5, model, folder);
  if (!error.empty()) return error;
  const std::string character_path = folder + "/" + vok::ConverterFiles::kCharacterMap;
  const std::string term_path = folder + "/" + vok::ConverterFiles::kTermMap;
  // The engine keeps file names in buffers of kFileNameBytes, so longer paths are refused before
  // anything is loaded.
  if (character_path.size() >= vok::CPCSystem::kFileNameBytes ||
      term_path.size() >= vok::CPCSystem::kFileNameBytes)
    return folder + ": longer than the engine's file names";
  if (!WriteText(character_path, CharacterMapText(tables))) return "cannot write " + character_path;
  if (!WriteText(term_path, TermMapText(tables))) return "cannot write " + term_path;

  vok::Resources resources;
  vok::PutConverterOptions(folder, &resources);
  vok::CPCSystem converter(resources);
  if (!converter.back_end() || !converter.back_end()->lexicon())
    return "the converter does not load its back end";
  // The lexicon must hold exactly the written words, the class tokens and the added words; any
  // shortfall means the converter refused some.
  if (converter.back_end()->lexicon()->entry_count() !=
      static_cast<int>(lexicon.size() + kClassTokenCount + added))
    return "the converter's lexicon refused words";
  if (converter.sc_system()->confusion_engine()->confusion_map()->key_count() != confusion_keys)
    return "the converter's confusion map refused keys";
  if (converter.char_map().key_count() != static_cast<int>(alternatives.size()))
    return "the converter's character map refused keys";
  // Only the first kCheckedTerms terms are converted as a sample.
  for (std::size_t i = 0; i < tables.terms.size() && i < kCheckedTerms; ++i) {
    std::string converted;
    converter.ConvertText(tables.terms[i].first.c_str(), &converted);
    if (converted != tables.terms[i].second) return "a term does not convert to its Traditional form";
  }
  return {};
}

}  // namespace

std::string WriteConverterData(const ScriptTables& tables, const std::vector<WordCount>& traditional_counts,
                               const ConverterOptions& options, const std::string& folder) {
  const std::string error = WriteConverterFiles(tables, traditional_counts, options, folder);
  if (!error.empty()) return error;
  // room is the number of confusion keys still free after the terms and the characters with forms.
  int room = kConfusionKeys - static_cast<int>(tables.terms.size());
  for (const auto& [gb, forms] : tables.characters) room -= forms.empty() ? 0 : 1;
  ScriptTables checked = tables;
  {
    vok::Resources resources;
    vok::PutConverterOptions(folder, &resources);
    vok::CPCSystem converter(resources);
    for (const auto& [gb, big5] : tables.phrases_by_characters) {
      if (room <= 0) break;
      std::string converted;
      converter.ConvertText(gb.c_str(), &converted);
      // Phrases that already convert correctly take no room; each wrong one becomes a term until
      // room runs out.
      if (converted == big5) continue;
      checked.terms.emplace_back(gb, big5);
      --room;
    }
  }
  // (A second round, with the terms in the model, finds no more.)
  if (checked.terms.size() == tables.terms.size()) return {};
  // Terms are sorted by (Simplified, Traditional) before the rewrite.
  std::sort(checked.terms.begin(), checked.terms.end());
  return WriteConverterFiles(checked, traditional_counts, options, folder);
}

}  // namespace build_language_data
