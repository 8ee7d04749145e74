/*
 * Scores held-out documents word by word, both under the in-memory model in double precision and
 * through the engine's readers, so the two can be compared as average costs in the engine's log
 * unit. HeldOutDocuments gives a sorted path list, and EvaluateHeldOut walks every other entry of
 * it from its `first` index. Each document is cut into sentences of word ids, and each sentence
 * gets the end token. A two-word history that starts at the start token then drives every unigram,
 * bigram and trigram lookup. StartUtterance and EndUtterance bracket the whole run on the page
 * reader, and the sums become per-word averages at the end.
 */
#include "tools/build_language_data/held_out.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/language_model/core_lm.h"
#include "engine/core/language_model/log_score.h"
#include "engine/core/language_model/page_lm.h"
#include "engine/core/language_model/semi_class_bigram.h"
#include "tools/build_language_data/source_text.h"

namespace build_language_data {

namespace {

// A stored byte's cost, undoing the quantisation as the writer chose it (a
// bias above 255 stands shifted).
double ByteCost(int byte, int32_t bias, int shift) {
  // A bias above 255 is held in unshifted units and is brought down first. For example, byte 10
  // with bias 100 and shift 4 gives (10 + 100) << 4 = 1760, while bias 512 gives b = 32 and (10 +
  // 32) << 4 = 672.
  const int64_t b = bias > 255 ? (bias >> shift) : bias;
  return static_cast<double>((byte + b) << shift);
}

// A zero probability costs a fixed 1e9 instead of infinity, so the sums stay finite, though one
// such word outweighs the rest.
double Cost(double p) { return p > 0 ? -std::log(p) * vok::kLogScale : 1e9; }

}  // namespace

// Inverts Cost: an average cost c gives exp(c / kLogScale), the reciprocal of the geometric-mean
// probability per word.
double HeldOutFigures::Perplexity(double cost) { return std::exp(cost / vok::kLogScale); }

std::vector<std::string> HeldOutDocuments(const std::string& list_text) {
  std::vector<std::string> paths;
  std::istringstream lines(list_text);
  // Blank lines are dropped; duplicate paths are kept and evaluated twice.
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) paths.push_back(line);
  // Sorting makes the even/odd split depend only on the set of paths, not on their order in the
  // list.
  std::sort(paths.begin(), paths.end());
  return paths;
}

HeldOutFigures EvaluateHeldOut(const std::vector<std::string>& paths, std::size_t first,
                               const LanguageModel& model, WordCutter* cutter, vok::CoreLM* core,
                               vok::PageLM* page) {
  HeldOutFigures f;
  const int start = model.token(kStartToken);
  const int end = model.token(kEndToken);
  const int unknown = model.token(kUnknownToken);
  // The start token is never predicted, so its count is left out of the unigram denominator.
  double unigram_total = 0;
  for (int w = 0; w < model.words; ++w)
    if (w != start) unigram_total += model.counts[static_cast<std::size_t>(w)];
  const int s = core->bigram_shift();
  page->StartUtterance();
  // Stepping by 2 keeps each document wholly in one set, chosen by the parity of `first`.
  for (std::size_t d = first; d < paths.size(); d += 2) {
    const auto text = ReadSourceText(paths[d]);
    // Unreadable documents are skipped without being counted.
    if (!text) continue;
    ++f.documents;
    std::vector<std::vector<int>> sentences;
    cutter->AddSentences(*text, &sentences);
    // The sentence is taken by value, so appending the end token leaves `sentences` unchanged.
    for (std::vector<int> sentence : sentences) {
      ++f.sentences;
      sentence.push_back(end);
      // At the first word the history holds the start token twice, so only bigram lookups make
      // sense there (see i == 0 below).
      int w1 = start, w2 = start;
      for (std::size_t i = 0; i < sentence.size(); ++i) {
        const int w = sentence[i];
        ++f.words;
        if (w == unknown) ++f.unknown;
        const int cc = model.core_class[static_cast<std::size_t>(w)];
        const int c1 = model.page_class[static_cast<std::size_t>(w1)];
        const int c2 = model.page_class[static_cast<std::size_t>(w2)];
        const int c3 = model.page_class[static_cast<std::size_t>(w)];
        f.unigram += Cost(model.counts[static_cast<std::size_t>(w)] / unigram_total);
        // Class bigram times the word's share of its class count.
        f.bigram += Cost(model.core->Bigram(model.core_class[static_cast<std::size_t>(w2)], cc) *
                         model.InClass(w, false));
        if (model.word_page) {
          f.trigram += Cost(i == 0 ? model.word_page->Bigram(w2, w) : model.word_page->Trigram(w1, w2, w));
        } else {
          const double p3 = i == 0 ? model.page->Bigram(c2, c3) : model.page->Trigram(c1, c2, c3);
          f.trigram += Cost(p3 * model.InClass(w, true));
        }

        if (model.semi_core)
          f.semi_bigram += Cost(model.semi_core->Bigram(model.core_class[static_cast<std::size_t>(w2)], w));

        // The engine figures go through the readers' stored bytes, so their floors and saturation
        // show in these sums.
        const vok::CoreLM::WordEntry e = core->entry(w);
        f.engine_unigram += ByteCost(e.unigram, core->unigram_bias(), core->unigram_shift());
        if (const vok::SemiClassBigram* semi = core->semi_class_bigram()) {
          // The semi-class reader takes its bias off before the shift.
          vok::CoreLM::WordTerms terms;
          core->GetWordScore(core->ScoringClass(w2), w, &terms);
          // A score of -k gives (k << shift) + bias.
          f.engine_bigram += static_cast<double>((int64_t{-terms.bigram} << semi->shift()) + semi->bias());
        } else {
          f.engine_bigram += ByteCost(core->table_byte(core->ScoringClass(w2), core->ScoringClass(w)),
                                      core->bigram_bias(), s) +
                             ByteCost(e.in_class, core->in_class_bias(), core->in_class_shift());
        }
        int level = 0;
        if (page->semi_class()) {
          // Semi-class scores count steps of 2^8 log units.
          const int score = i == 0 ? page->GetBigramScore(w2, w) : page->GetTrigramScore(w1, w2, w);
          f.engine_trigram += -static_cast<double>(score) * 256.0;
        } else {
          // The class readers return a negated byte, so it is negated back before ByteCost;
          // `level` is only an output that is not used here.
          const int requantised = i == 0 ? page->ClassBigram(page->WordClass(w2), page->WordClass(w), &level)
                                         : page->ClassTrigram(page->WordClass(w1), page->WordClass(w2),
                                                              page->WordClass(w), &level);
          f.engine_trigram +=
              ByteCost(-requantised, page->bias(2), page->shift(2)) +
              ByteCost(page->entry(w).in_class, core->in_class_bias(), core->in_class_shift());
        }
        // Slides the two-word history.
        w1 = w2;
        w2 = w;
      }
    }
  }
  page->EndUtterance();
  // With no words read, dividing by 1 leaves every average at 0 instead of dividing by zero.
  const double n = std::max<int64_t>(1, f.words);
  for (double* cost :
       {&f.unigram, &f.bigram, &f.trigram, &f.semi_bigram, &f.engine_unigram, &f.engine_bigram, &f.engine_trigram})
    *cost /= n;
  return f;
}

}  // namespace build_language_data
