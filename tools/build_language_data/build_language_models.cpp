// build_language_models: the language model of one dialect folder whose
// vocabulary build_language_data wrote ("Pron.txt"): "Lexicon.txt",
// "Lexicon", "LM1", "LM2" and "PLMCache" from the n-gram statistics (carried
// to Traditional words through the conversion tables for the traditional
// script) with the unigram counts of the folder's frequency list (or the
// statistics' own unigrams) and the word n-grams of the listed domain
// documents, then the held-out checks on the listed documents.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/whole_number.h"
#include "engine/core/language_model/core_lm.h"
#include "engine/core/language_model/page_lm.h"
#include "engine/core/lexicon/lexicon.h"
#include "tools/build_language_data/code_page_text.h"
#include "tools/build_language_data/held_out.h"
#include "tools/build_language_data/language_model.h"
#include "tools/build_language_data/ngram_statistics.h"
#include "tools/build_language_data/script_conversion.h"
#include "tools/build_language_data/source_text.h"
#include "tools/build_language_data/vocabulary.h"
#include "tools/build_language_data/word_cutter.h"
#include "tools/build_language_data/word_frequencies.h"

namespace {

namespace bld = build_language_data;

// Every rejected command line prints this text to stderr, and main then returns 2.
void PrintUsage() {
  std::cerr
      << "usage: build_language_models --script simplified|traditional --folder DIR\n"
         "                             (--frequencies FILE | --unigrams statistics (simplified))\n"
         "                             --ngrams NGRAM-LISTING --ngram-words WORD-TABLE\n"
         "                             [--phrases TABLE --characters TABLE] (traditional)\n"
         "                             [--held-out DOCUMENT-LIST] [--jobs N] [--passes N] [--movable N]\n"
         "                             [--core-classes N] [--core-form class|semi-class]\n"
         "                             [--page-classes N] [--page-words on|off]\n"
         "                             [--domain-text DOCUMENT-LIST [--domain-weight W] [--domain-discount "
         "D]\n"
         "                              [--exclude-sentences FILE ...]]\n";
}

bool ParseCount(const std::string& text, int* value) {
  *value = wrendle::WholeNumber<int>(text).value_or(-1);
  return *value >= 0;
}

bool ParseShare(const std::string& text, double* value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  // The whole text must be consumed and the result must not be negative. For example, "0.5x" fails
  // because end stops short of the text's end.
  return error == std::errc() && end == text.data() + text.size() && *value >= 0;
}

// The file's text, or nothing once it has said that it cannot be read.
std::optional<std::string> ReadOrReport(const std::string& path) {
  auto text = bld::ReadSourceText(path);
  // The failure is reported on stderr here, so callers only return 1 without a message of their
  // own.
  if (!text) std::cerr << "build_language_models: cannot read " << path << "\n";
  return text;
}

// The sentences of the listed documents as word ids; false when one cannot
// be read.
bool AddDocumentSentences(const std::vector<std::string>& paths, bld::WordCutter* cutter,
                          std::vector<std::vector<int>>* sentences) {
  // The first unreadable document stops the loop; sentences already added from earlier documents
  // stay in the vector.
  for (const std::string& path : paths) {
    const auto text = ReadOrReport(path);
    if (!text) return false;
    cutter->AddSentences(*text, sentences);
  }
  return true;
}

void PrintFigures(const char* name, const bld::HeldOutFigures& f) {
  const auto pp = bld::HeldOutFigures::Perplexity;
  std::printf("%s: %d documents, %lld sentences, %lld words (%.2f %% unknown)\n", name, f.documents,
              static_cast<long long>(f.sentences), static_cast<long long>(f.words),
              f.words > 0 ? 100.0 * static_cast<double>(f.unknown) / static_cast<double>(f.words) : 0.0);
  std::printf("  per-word perplexity, model:        unigram %.0f, class bigram %.0f, class trigram %.0f\n",
              pp(f.unigram), pp(f.bigram), pp(f.trigram));
  // The semi-class line is printed only when that figure is above 0.
  if (f.semi_bigram > 0) std::printf("  per-word perplexity, model:        semi-class bigram %.0f\n", pp(f.semi_bigram));
  std::printf("  per-word perplexity, engine bytes: unigram %.0f, core model %.0f, page model %.0f\n",
              pp(f.engine_unigram), pp(f.engine_bigram), pp(f.engine_trigram));
}

}  // namespace

int main(int argc, char** argv) {
  std::string script, folder, frequencies, ngrams, ngram_words, phrases, characters, held_out, domain_text;
  std::vector<std::string> excluded_sentences;
  bld::LanguageModelOptions options;
  bool statistics_unigrams = false;
  // Arguments are read in flag-value pairs. A trailing flag without a value is never read here; it
  // makes argc even and is refused at the check after the loop.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    const std::string value = argv[i + 1];
    bool ok = true;
    if (flag == "--script") {
      script = value;
    } else if (flag == "--folder") {
      folder = value;
    } else if (flag == "--frequencies") {
      frequencies = value;
    } else if (flag == "--ngrams") {
      ngrams = value;
    } else if (flag == "--ngram-words") {
      ngram_words = value;
    } else if (flag == "--phrases") {
      phrases = value;
    } else if (flag == "--characters") {
      characters = value;
    } else if (flag == "--held-out") {
      held_out = value;
    } else if (flag == "--domain-text") {
      domain_text = value;
    } else if (flag == "--domain-weight") {
      ok = ParseShare(value, &options.domain.weight);
    } else if (flag == "--domain-discount") {
      // The discount must lie in [0, 1), so 1 itself is refused.
      ok = ParseShare(value, &options.domain.discount) && options.domain.discount < 1;
    } else if (flag == "--exclude-sentences") {
      excluded_sentences.push_back(value);
    } else if (flag == "--jobs") {
      // At least one job is required.
      ok = ParseCount(value, &options.exchange.threads) && options.exchange.threads > 0;
    } else if (flag == "--passes") {
      ok = ParseCount(value, &options.exchange.passes);
    } else if (flag == "--core-classes") {
      ok = ParseCount(value, &options.core_classes);
    } else if (flag == "--page-classes") {
      ok = ParseCount(value, &options.page_classes);
    } else if (flag == "--core-form") {
      options.core_semi_class = value == "semi-class";
      // Any word other than "class" or "semi-class" is refused, and likewise "on" and "off" for
      // --page-words below.
      ok = options.core_semi_class || value == "class";
    } else if (flag == "--page-words") {
      options.page_of_words = value == "on";
      ok = options.page_of_words || value == "off";
    } else if (flag == "--unigrams") {
      statistics_unigrams = value == "statistics";
      // "statistics" is the only accepted value.
      ok = statistics_unigrams;
    } else if (flag == "--movable") {
      ok = ParseCount(value, &options.exchange.movable);
    } else {
      // An unknown flag is refused.
      ok = false;
    }
    if (!ok) {
      PrintUsage();
      return 2;
    }
  }
  const bool traditional = script == "traditional";
  // frequencies.empty() == !statistics_unigrams is true when both --frequencies and --unigrams
  // statistics are given or when neither is, so exactly one unigram source is required.
  // Traditional also needs both conversion tables and cannot use the statistics' unigrams.
  if ((!traditional && script != "simplified") || folder.empty() ||
      frequencies.empty() == !statistics_unigrams || ngrams.empty() || ngram_words.empty() || argc % 2 == 0 ||
      (traditional && (phrases.empty() || characters.empty() || statistics_unigrams))) {
    PrintUsage();
    return 2;
  }
  const auto pron_text = bld::ReadSourceText(folder + "/Pron.txt");
  const auto frequency_text =
      statistics_unigrams ? std::optional<std::string>("") : bld::ReadSourceText(frequencies);
  const auto ngram_text = bld::ReadSourceText(ngrams);
  const auto word_table = bld::ReadSourceText(ngram_words);
  if (!pron_text || !frequency_text || !ngram_text || !word_table) {
    std::cerr << "build_language_models: cannot read the sources\n";
    return 1;
  }
  bld::ScriptConversion conversion;
  if (traditional) {
    const auto phrase_text = bld::ReadSourceText(phrases);
    const auto character_text = bld::ReadSourceText(characters);
    // A table that reads but yields no rows is treated like an unreadable one.
    if (!phrase_text || !character_text || conversion.AddTable(*phrase_text) == 0 ||
        conversion.AddTable(*character_text) == 0) {
      std::cerr << "build_language_models: cannot read the conversion tables\n";
      return 1;
    }
  }
  // Lexicon words and counted words are compared as bytes in this code page: Big5 for traditional,
  // GB2312 otherwise.
  const bld::CodePageText code_page(traditional ? "BIG5" : "GB2312");
  if (!code_page.valid()) {
    std::cerr << "build_language_models: no code-page conversion\n";
    return 1;
  }
  bld::NgramStatistics statistics;
  const std::string statistics_error = bld::ReadNgramStatistics(*ngram_text, *word_table, &statistics);
  if (!statistics_error.empty()) {
    std::cerr << "build_language_models: " << statistics_error << "\n";
    return 1;
  }

  bld::LanguageModelInput input;
  input.words = bld::PronunciationWords(*pron_text);
  std::unordered_map<std::string, int> ids;
  // emplace keeps the first index when the vocabulary repeats a word.
  for (std::size_t w = 0; w < input.words.size(); ++w) ids.emplace(input.words[w], static_cast<int>(w));
  input.counts.assign(input.words.size(), 0.0);
  const std::vector<bld::WordCount> word_counts =
      statistics_unigrams ? bld::StatisticsWordCounts(statistics) : bld::ReadWordCounts(*frequency_text);
  for (const bld::WordCount& c : word_counts) {
    const auto bytes = code_page.Convert(c.word);
    if (!bytes) continue;
    const auto it = ids.find(*bytes);
    // A word keeps the first nonzero count reached for its bytes; entries that cannot be converted
    // or are not in Pron.txt are dropped, and words never counted stay at 0.
    if (it != ids.end() && input.counts[static_cast<std::size_t>(it->second)] == 0)
      input.counts[static_cast<std::size_t>(it->second)] = static_cast<double>(c.count);
  }
  // The statistics' words as lexicon words, or spelt by several.
  const int unknown = static_cast<int>(input.words.size()) + bld::kUnknownToken;
  bld::WordCutter cutter(input.words, unknown, code_page);
  input.pieces_of.resize(statistics.words.size());
  int whole = 0, spelt = 0;
  // Each statistics word id gets its lexicon pieces. Empty words, words that do not convert and
  // words whose cut holds the unknown token keep an empty list; words without a Han character
  // become a single boundary piece. whole counts the words that are one lexicon word, and spelt
  // counts those cut into several.
  for (std::size_t id = 0; id < statistics.words.size(); ++id) {
    if (statistics.words[id].empty()) continue;
    if (!bld::HasHanCharacter(statistics.words[id])) {  // marks, digits, letters end sentences
      input.pieces_of[id] = {bld::kBoundaryPiece};
      continue;
    }
    const auto bytes =
        code_page.Convert(traditional ? conversion.Convert(statistics.words[id]) : statistics.words[id]);
    if (!bytes) continue;
    std::vector<int> pieces = cutter.Words(*bytes);
    if (std::find(pieces.begin(), pieces.end(), unknown) != pieces.end()) continue;
    ++(pieces.size() == 1 ? whole : spelt);
    input.pieces_of[id] = std::move(pieces);
  }

  // The domain's sentences, without any that the measured texts hold: the
  // held-out documents and the keyboard benchmark's sentences.
  const auto read_list = [](const std::string& path) -> std::optional<std::vector<std::string>> {
    const auto list = ReadOrReport(path);
    if (!list) return std::nullopt;
    return bld::HeldOutDocuments(*list);
  };
  std::vector<std::string> documents;
  if (!held_out.empty()) {
    // The held-out list serves twice: its documents are excluded from the domain text, and they
    // are later evaluated.
    auto listed = read_list(held_out);
    if (!listed) return 1;
    documents = std::move(*listed);
  }
  if (!domain_text.empty()) {
    const auto domain_documents = read_list(domain_text);
    if (!domain_documents) return 1;
    std::vector<std::vector<int>> measured, sentences;
    // The measured texts are the held-out documents plus every --exclude-sentences file, cut into
    // word ids. A domain sentence whose id sequence equals one of theirs is left out, and dropped
    // counts those sentences.
    std::vector<std::string> measured_texts = documents;
    measured_texts.insert(measured_texts.end(), excluded_sentences.begin(), excluded_sentences.end());
    // When a measured text cannot be read, the domain documents are not read at all.
    if (!AddDocumentSentences(measured_texts, &cutter, &measured) ||
        !AddDocumentSentences(*domain_documents, &cutter, &sentences))
      return 1;
    int64_t dropped = 0;
    input.domain_sentences = bld::WithoutExcluded(
        std::move(sentences), std::set<std::vector<int>>(measured.begin(), measured.end()), &dropped);
    int64_t words = 0;
    for (const auto& sentence : input.domain_sentences) words += static_cast<int64_t>(sentence.size());
    std::printf(
        "domain text: %zu documents, %zu sentences of %lld words (%lld more left out: sentences of the "
        "measured texts), weight %.3g, discount %.3g\n",
        domain_documents->size(), input.domain_sentences.size(), static_cast<long long>(words),
        static_cast<long long>(dropped), options.domain.weight, options.domain.discount);
  }

  bld::LanguageModel model;
  const std::string error = bld::WriteLanguageModel(input, statistics, options, folder, &model);
  if (!error.empty()) {
    std::cerr << "build_language_models: " << error << "\n";
    return 1;
  }
  // With page_of_words the page class count printed is the word count. The std::to_string
  // temporary lives until printf returns, so its c_str stays valid.
  std::printf(
      "%s: language model of %d words (statistics words: %d of them, %d spelt by several), %d core and "
      "%d page classes, shift %d%s; page model %d blocks, %d trigrams; cache %d keys; every n-gram read back\n",
      folder.c_str(), model.words, whole, spelt, options.core_classes,
      options.page_of_words ? model.words : options.page_classes, model.shift,
      options.core_semi_class
          ? ("; core model semi-class, " + std::to_string(model.semi_core_pairs) + " class-word pairs").c_str()
          : "",
      model.page_blocks,
      model.page_trigrams, model.cache_entries);
  // Without a held-out list the models are written but neither loaded nor measured.
  if (held_out.empty()) return 0;

  vok::CoreLM core(nullptr, (folder + "/LM1").c_str());
  vok::PageLM page((folder + "/LM2").c_str(), vok::PageLM::kOrder, 1.0f, vok::PageLM::kDefaultCacheSize);
  vok::CLexicon lexicon((folder + "/Lexicon").c_str(), &core, &page, 0);
  // The page cache is loaded after the lexicon has bound the core and page models; a nonzero
  // lexicon status means the written files did not load.
  page.LoadCache((folder + "/PLMCache").c_str());
  if (lexicon.status() != 0) {
    std::cerr << "build_language_models: the written models do not load\n";
    return 1;
  }
  // Part 0 of the held-out documents is reported as the check set and part 1 as the test set; only
  // the check set gates the exit code.
  const bld::HeldOutFigures check = bld::EvaluateHeldOut(documents, 0, model, &cutter, &core, &page);
  const bld::HeldOutFigures test = bld::EvaluateHeldOut(documents, 1, model, &cutter, &core, &page);
  PrintFigures("held-out check set", check);
  PrintFigures("held-out test set", test);
  // On the check set the classes must beat the unigram (in the core model's
  // form), the page model must not lose to the core model, and the engine's
  // bytes must keep the models' costs within 15 % of perplexity. A word trigram is compared by
  // the engine's bytes: its file backs off with one weight for every
  // history, where the model in double precision discounts each history by
  // its own.
  const double slack = std::log(1.15) * 10000.5;
  const double page_cost = options.page_of_words ? check.engine_trigram : check.trigram;
  const double core_model = options.core_semi_class ? check.semi_bigram : check.bigram;
  // With page words, the page and core sides are both compared by engine bytes; otherwise the
  // model's trigram is compared with the chosen core form, semi-class or class.
  const double core_cost = options.page_of_words ? check.engine_bigram : core_model;
  // A check set with no words skips every condition, so the run succeeds.
  if (check.words > 0 &&
      !(core_model < check.unigram && page_cost < core_cost + std::log(1.01) * 10000.5 &&
        check.engine_bigram < core_model + slack && check.engine_trigram < check.trigram + slack)) {
    std::cerr << "build_language_models: the held-out check set does not hold what the models promise\n";
    return 1;
  }
  return 0;
}
