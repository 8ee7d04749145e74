/*
 * Builds the core model's semi-class form and its file from the listed word bigrams. The
 * constructor normalises the lexicon's counts into unigrams, folds each bigram's history word into
 * its class, merges the pairs into one sorted list, sums each class's listed weight and takes each
 * class's back-off from the class model. Bigram then finds a pair by binary search or backs off.
 * BuildSemiClassBigramFile turns the model into inverse probabilities and quantised bytes, leaving
 * pairs close to their back-off out. CheckSemiClassBigramFile compares a file read back through
 * the engine's core model with the structure it was written from, byte by byte.
 */
#include "tools/build_language_data/class_word_bigram.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/core/language_model/core_lm.h"
#include "engine/core/language_model/log_score.h"
#include "tools/build_language_data/log_costs.h"

namespace build_language_data {

namespace {

// The stored inverse of a probability; a probability of 0 (the sentence
// start, never predicted) takes a cost far beyond the last byte.
float Inverse(double p) { return p > 1e-30 ? static_cast<float>(1.0 / p) : 1e30f; }

// The reader's byte for a cost: the bias taken off, then the shift.
int Quantised(int64_t cost, int32_t bias, int shift) {
  // Costs below the bias clamp to byte 0 and large costs saturate at 255. For example, with bias
  // 1000 and shift 3, cost 3000 gives (2000 >> 3) = 250, and cost 5000 gives 500, which caps to
  // 255.
  const int64_t above = cost < bias ? 0 : cost - bias;
  return static_cast<int>(std::min<int64_t>(above >> shift, 255));
}

}  // namespace

ClassWordBigram::ClassWordBigram(const WordNgrams& ngrams, const std::vector<double>& counts,
                                 const std::vector<int>& word_class, const ClassNgrams& classes,
                                 int no_prediction)
    : unigram_(counts),
      listed_(static_cast<std::size_t>(classes.classes()), 0.0),
      backoff_(static_cast<std::size_t>(classes.classes()), 1.0) {
  // The sentence start's count is zeroed before the total is taken, so the other words share all
  // the mass. Counts {5, 3, 2} with no_prediction 0 become {0, 0.6, 0.4}. When every count is
  // zero, every unigram is 0.
  unigram_[static_cast<std::size_t>(no_prediction)] = 0;
  const double total = std::accumulate(unigram_.begin(), unigram_.end(), 0.0);
  for (double& p : unigram_) p = total > 0 ? p / total : 0.0;
  pairs_.reserve(ngrams.bigrams.size());
  for (const WordBigram& b : ngrams.bigrams)
    pairs_.push_back({word_class[static_cast<std::size_t>(b.first)], b.second, b.weight});
  SortAndMerge(&pairs_, [](const WordBigram& b) { return std::pair(b.first, b.second); });
  // listed_[h] is E2(h), the summed weight of class h's pairs, and it is the denominator in
  // Probability.
  for (const WordBigram& p : pairs_) listed_[static_cast<std::size_t>(p.first)] += p.weight;
  for (int h = 0; h < this->classes(); ++h) backoff_[static_cast<std::size_t>(h)] = classes.BigramBackoff(h);
}

double ClassWordBigram::Backoff(int h) const {
  // A class without listed pairs predicts by the unigram alone, as the class
  // bigram does.
  return listed_[static_cast<std::size_t>(h)] > 0 ? backoff_[static_cast<std::size_t>(h)] : 1.0;
}

double ClassWordBigram::Probability(const WordBigram& pair) const {
  const double b = Backoff(pair.first);
  // For example, with b = 0.2, a pair weight of 3, E2(h) = 10 and P(w) = 0.01, this gives 0.8 ·
  // 0.3 + 0.2 · 0.01 = 0.242.
  return (1 - b) * pair.weight / listed_[static_cast<std::size_t>(pair.first)] + b * Unigram(pair.second);
}

double ClassWordBigram::Bigram(int h, int w) const {
  const auto it = std::lower_bound(
      pairs_.begin(), pairs_.end(), std::pair(h, w),
      [](const WordBigram& b, const std::pair<int, int>& key) { return std::pair(b.first, b.second) < key; });
  // Finding a pair requires pairs_ to stay sorted by (class, word) as the constructor left it; an
  // unlisted pair gets the back-off share of the unigram.
  if (it != pairs_.end() && it->first == h && it->second == w) return Probability(*it);
  return Backoff(h) * Unigram(w);
}

SemiClassBigramFile BuildSemiClassBigramFile(const ClassWordBigram& model,
                                             const std::vector<std::string>& texts, int shift,
                                             double covered_share, double prune_ratio) {
  SemiClassBigramFile out;
  vok_testing::SemiClassBigramModel& f = out.file;
  f.classes = model.classes();
  f.shift = shift;
  f.words.resize(static_cast<std::size_t>(model.words()));
  for (int w = 0; w < model.words(); ++w) {
    f.words[static_cast<std::size_t>(w)].text = texts[static_cast<std::size_t>(w)];
    f.words[static_cast<std::size_t>(w)].weight = Inverse(model.Unigram(w));
  }
  // There is one mass per class. A class whose back-off is 0 gets the 1e30 mass.
  for (int h = 0; h < model.classes(); ++h) f.masses.push_back(Inverse(model.Backoff(h)));
  struct Kept {
    int h, w;
    int64_t cost;
  };
  std::vector<Kept> kept;
  std::vector<int64_t> costs;
  for (const WordBigram& pair : model.pairs()) {
    const double p = model.Bigram(pair.first, pair.second);
    // A pair is kept only when its probability reaches prune_ratio times what the back-off alone
    // would give. For example, with a ratio of 1.5 and a back-off value of 0.002, p = 0.0025 falls
    // below 0.003 and is left to the back-off.
    if (p < prune_ratio * model.Backoff(pair.first) * model.Unigram(pair.second)) continue;
    kept.push_back({pair.first, pair.second, Cost(p)});
    costs.push_back(kept.back().cost);
  }
  // The bias that puts the share of the listed costs within the byte, as
  // the older form's table chooses its own (never below 0).
  if (!costs.empty())
    f.bias =
        static_cast<int32_t>(std::max<int64_t>(0, Quantile(costs, covered_share) - (int64_t{255} << shift)));
  for (const Kept& k : kept)
    f.words[static_cast<std::size_t>(k.w)].scores[static_cast<uint16_t>(k.h)] =
        static_cast<uint8_t>(Quantised(k.cost, f.bias, shift));
  out.pairs = static_cast<int>(kept.size());
  return out;
}

std::string CheckSemiClassBigramFile(const SemiClassBigramFile& written, const std::vector<int>& word_class,
                                     const vok::CoreLM& reader) {
  const vok_testing::SemiClassBigramModel& f = written.file;
  // The reader must load as a semi-class bigram with the same class count before any word is
  // compared.
  if (!reader.semi_class_bigram() || reader.class_count() != f.classes)
    return "the core model does not read as a semi-class bigram";
  vok::CoreLM::WordTerms terms{};
  for (std::size_t w = 0; w < f.words.size(); ++w) {
    const auto fail = [&](int h) {
      return "semi-class bigram (" + std::to_string(h) + ", " + std::to_string(w) + ") reads back wrong";
    };
    const vok_testing::SemiClassBigramModel::Word& word = f.words[w];
    // A word whose scoring class differs from the one the file was built for is reported with
    // history -1.
    if (reader.ScoringClass(static_cast<int>(w)) != word_class[w]) return fail(-1);
    for (const auto& [h, byte] : word.scores) {
      reader.GetWordScore(h, static_cast<int>(w), &terms);
      // The reader reports the bigram term as the negated byte.
      if (terms.bigram != -byte) return fail(h);
    }
    // The first history the word does not list takes the back-off.
    int h = 0;
    while (word.scores.count(static_cast<uint16_t>(h))) ++h;
    // A word that lists every class has no back-off to check.
    if (h >= f.classes) continue;
    // The product is rebuilt from the stored float mass and weight, as the reader has them, and
    // then quantised with the file's own bias and shift.
    const double product = double{f.masses[static_cast<std::size_t>(h)]} * double{word.weight};
    reader.GetWordScore(h, static_cast<int>(w), &terms);
    if (terms.bigram != -Quantised(vok::LogValue(product), f.bias, f.shift)) return fail(h);
  }
  return std::string();
}

}  // namespace build_language_data
