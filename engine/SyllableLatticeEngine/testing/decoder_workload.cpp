/*
 * Builds the stack decoder's benchmark workloads from seeded random draws, so the same arguments
 * always give the same language, lattice and text. DecoderLanguage writes a class-bigram model and
 * a text lexicon to files, loads them into a CoreLM and a CLexicon that uses it, removes the
 * files, and adds one pronunciation per word to a syllable tree. MakeWorkloadDecoder builds a
 * decoder over that language. FillWorkloadLattice fills a back-trace table. DescribeDecode renders
 * what a finished decode reports as lines of text, and Digest hashes that text.
 */
#include "engine/SyllableLatticeEngine/testing/decoder_workload.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <vector>

#include "engine/SyllableLatticeEngine/stack_decoder.h"
#include "engine/SyllableLatticeEngine/testing/language_fixture.h"
#include "engine/core/search/back_trace_table.h"
#include "engine/core/search/hypothesis.h"

namespace vok_testing {

DecoderLanguage::DecoderLanguage(const std::string& file_prefix) {
  // A fixed seed makes every run build the same table bytes, word classes, counts and
  // pronunciations.
  std::mt19937 rng(60000);
  // Class draws start at 3, so ordinary words never fall into classes 0 to 2, which the three
  // sentence words below take.
  std::uniform_int_distribution<int> byte(0, 120), word_class(3, kWorkloadClasses - 1), count(1, 500);
  std::vector<uint8_t> bytes(kWorkloadClasses * kWorkloadClasses);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(byte(rng));
  // These three words take ids 0 to 2, and the loop starts at 3, so each word's id is its index in
  // `words`.
  std::vector<FixtureWord> words = {{"<S>", 0, 1000}, {"</S>", 1, 1000}, {"<UNK>", 2, 10}};
  for (int i = 3; i < kWorkloadWords; ++i)
    words.push_back({"w" + std::to_string(i), word_class(rng), count(rng)});
  const std::string model = file_prefix + "model.bin", lexicon_path = file_prefix + "lexicon.txt";
  WriteClassBigramModel(model, kWorkloadClasses, bytes);
  WriteTextLexicon(lexicon_path, kWorkloadClasses, words);
  // The model is loaded first because the lexicon is built against `core`.
  core = std::make_unique<vok::CoreLM>(nullptr, model.c_str());
  lexicon = std::make_unique<vok::CLexicon>(nullptr, lexicon_path.c_str(), core.get(), nullptr);
  options.PutInt("LMBackend", "WordInsertionPenalty", -50);
  tree = std::make_unique<vok::CLexTree>(kWorkloadWords, "-", true);
  // Syllables are named "s0" to "s399"; a pronunciation is one to three of these joined by the
  // tree's "-" separator, for example "s12-s7".
  for (int s = 0; s < kWorkloadSyllables; ++s) tree->AddSyllable(("s" + std::to_string(s)).c_str());
  std::uniform_int_distribution<int> syllable(0, kWorkloadSyllables - 1), length(1, 3);
  // Pronunciations are added in word-id order, one per word including the three sentence words, so
  // tree entry i belongs to word i.
  for (int i = 0; i < kWorkloadWords; ++i) {
    std::string pron;
    for (int n = length(rng); n > 0; --n) pron += (pron.empty() ? "s" : "-s") + std::to_string(syllable(rng));
    tree->AddPron(pron.c_str(), false, false);
  }
  // Failures to remove the files are ignored; loading has already happened, and ok() reports
  // whether it worked.
  std::error_code ignored;
  std::filesystem::remove(model, ignored);
  std::filesystem::remove(lexicon_path, ignored);
}

std::unique_ptr<vok::StackDecoder> MakeWorkloadDecoder(const DecoderLanguage& language) {
  // The decoder gets raw pointers to the options and the core model, so `language` must outlive
  // it.
  auto decoder = std::make_unique<vok::StackDecoder>(&language.options, language.core.get());
  decoder->set_lexicon(language.lexicon.get());
  return decoder;
}

void FillWorkloadLattice(vok::BackTraceTable* table, int frames, int per_frame, int span, int labels,
                         int first_label) {
  // The seed comes from the lattice shape, for example 100 frames of 20 gives 3120, so each shape
  // always yields one lattice.
  std::mt19937 rng(static_cast<unsigned>(frames * 31 + per_frame));
  std::uniform_int_distribution<int> label(first_label, labels - 1), score(-100, 0);
  table->Reset(0);
  for (int t = 1; t <= frames; ++t) {
    // Each pass first ends the frame before, so the records of pass t follow t EndFrame calls; the
    // call after the loop closes the last frame.
    table->EndFrame();
    // Starts lie from t - span up to t - 1, clamped at 0, so each entry spans 1 to `span` frames;
    // for example t = 3 with span 5 draws 0 to 2.
    std::uniform_int_distribution<int> start(std::max(0, t - span), t - 1);
    for (int k = 0; k < per_frame; ++k) {
      // Drawn one by one: the order in which a compiler evaluates arguments
      // is its own, and the lattice must be the same for every compiler.
      const int begin = start(rng);
      const auto entry_score = static_cast<int16_t>(score(rng));
      const auto entry_label = static_cast<uint16_t>(label(rng));
      table->AddRecord(entry_label, entry_score, begin);
    }
  }
  table->EndFrame();
}

std::string DescribeDecode(vok::StackDecoder* decoder, int decode_result) {
  std::string text = "decode " + std::to_string(decode_result) + " theories " +
                     std::to_string(decoder->theories_extended()) + " entries " +
                     std::to_string(decoder->entries_offered()) + "\n";
  vok::NBestList list(50);
  list.Reset(0, 1);
  const int nbest = decoder->GetNBest(&list, -10000);
  text += "nbest " + std::to_string(nbest) + " best " + std::to_string(list.best_score()) + "\n";
  for (int i = 0; i < list.count(); ++i) {
    const vok::Hypothesis& h = list.Get(i);
    text += std::to_string(h.score) + ":";
    for (int k = 0; k < h.count; ++k) text += " " + std::to_string(h.ids[k]);
    text += "\n";
  }
  // With an empty list there is no best sentence to score or find alternatives for.
  if (list.count() == 0) return text;
  // One slot more than kMaxIds, because GetIds puts the count in ids[0] ahead of the ids.
  std::vector<uint16_t> ids(static_cast<std::size_t>(vok::Hypothesis::kMaxIds) + 1);
  list.Get(0).GetIds(ids.data(), static_cast<int>(ids.size()));
  text += "reference " + std::to_string(decoder->GetReferenceScore(ids.data())) + "\n";
  // One alternative record per word position, read back for the first ids[0] positions.
  std::vector<vok::CAlternativeList> records(ids.size() + 1);
  text += "alternatives " + std::to_string(decoder->GetAlternatives(ids.data(), records.data())) + "\n";
  for (int i = 0; i < ids[0]; ++i) {
    const vok::CAlternativeList& record = records[static_cast<std::size_t>(i)];
    for (int k = 0; k < record.count(); ++k)
      text += std::to_string(record.Get(k).word) + "/" + std::to_string(record.Get(k).score) + " ";
    text += "\n";
  }
  return text;
}

uint64_t Digest(const std::string& text) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : text) {
    // The byte is xored in before the multiply, which is the FNV-1a order; the unsigned char cast
    // keeps bytes above 127 from sign-extending.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace vok_testing
