// The core model in its semi-class form: each word predicted from the class
// of the word before it,
//   P(w | h) = (1 - b(h)) E2(h, w) / E2(h) + b(h) P(w)
// with E2 the expected counts of the listed word bigrams summed over the
// history words of class h, b(h) the class bigram's back-off share of the
// class (ClassNgrams::BigramBackoff) and P(w) the word's unigram by the
// lexicon's counts (never 0: every word has a probability after every class).
//
// Its file lists, per word, the history classes whose probability differs
// from the back-off, as score bytes; every other history backs off to the
// class's mass times the word's weight. The reader takes the log of that
// product as a cost, so both are stored as inverse probabilities: the mass
// 1 / b(h), the weight 1 / P(w).
#pragma once

#include <string>
#include <vector>

#include "engine/core/language_model/testing/lm_file_writers.h"
#include "tools/build_language_data/class_ngrams.h"

namespace vok {
class CoreLM;
}  // namespace vok

namespace build_language_data {

class ClassWordBigram {
 public:
  // `counts`: the lexicon's count of every word; `no_prediction`: the
  // sentence start, never predicted.
  ClassWordBigram(const WordNgrams& ngrams, const std::vector<double>& counts, const std::vector<int>& word_class,
                  const ClassNgrams& classes, int no_prediction);

  int words() const { return static_cast<int>(unigram_.size()); }
  int classes() const { return static_cast<int>(listed_.size()); }
  double Unigram(int w) const { return unigram_[static_cast<std::size_t>(w)]; }
  double Backoff(int h) const;
  // P(w | h).
  double Bigram(int h, int w) const;
  // The listed (history class, word) pairs with their expected counts,
  // sorted by (class, word).
  const std::vector<WordBigram>& pairs() const { return pairs_; }

 private:
  double Probability(const WordBigram& pair) const;

  std::vector<double> unigram_;
  std::vector<double> listed_;    // E2(h)
  std::vector<double> backoff_;   // b(h)
  std::vector<WordBigram> pairs_;
};

// The file of the model: word w's text is `texts[w]` (the lexicon's, in its
// code page), scores quantised with `shift` (that of the lexicon's unigram
// bytes) and a bias that puts `covered_share` of the listed costs within the
// byte. Pairs within `prune_ratio` of their back-off are left to it.
struct SemiClassBigramFile {
  vok_testing::SemiClassBigramModel file;
  int pairs = 0;
};
SemiClassBigramFile BuildSemiClassBigramFile(const ClassWordBigram& model, const std::vector<std::string>& texts,
                                             int shift, double covered_share, double prune_ratio);

// Reads the file back through the product's core model, bound to the
// lexicon whose classes the file was built for: every listed score and a
// back-off of every word. Empty, or what read back wrong.
std::string CheckSemiClassBigramFile(const SemiClassBigramFile& written, const std::vector<int>& word_class,
                                     const vok::CoreLM& reader);

}  // namespace build_language_data
