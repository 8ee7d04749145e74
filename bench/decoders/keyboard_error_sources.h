// Where the keyboard system's wrong sentences go wrong, per held-out set:
// - the reference is among the N-best sentences of the search, and the
//   rescoring (the page model beside what the list keeps of the search's
//   scores) put another one first;
// - the reference is not among them, and the page model alone scores it
//   above the sentence chosen: the search (the class bigram, its beams and
//   list length) or the scores the list keeps lost it;
// - the reference is not among them, and the page model too prefers the
//   sentence chosen.
// Beside that, the reference words the lexicon lacks: each reference is cut
// by longest match over the lexicon and a larger word list (the n-gram
// statistics' own words), and the words of two or more characters that only
// the larger list holds are counted.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace vok {
class P2HSystem;
}

namespace bench {

class KeyboardErrorSources {
 public:
  // `larger_words`: lines "id<TAB>word" in UTF-8 (the statistics' word
  // table); words GB2312 cannot spell are left out. An unreadable file
  // leaves the lexicon-cut figures at 0.
  KeyboardErrorSources(vok::P2HSystem& system, const std::string& larger_words);

  // Every converted sentence, in GB2312, right after its conversion (the
  // system's N-best list is read).
  void Add(const std::string& reference, const std::string& chosen);

  struct Counts {
    int sentences = 0;
    int wrong = 0;
    int rescoring = 0;     // wrong, reference among the N-best
    int search = 0;        // wrong, not among them, the page model prefers it
    int model = 0;         // wrong, not among them, the page model prefers the choice
    int unscored = 0;      // wrong, the reference cannot be spelled by lexicon words
    int words = 0;         // reference words (cut over both lists)
    int missing = 0;       // of them, words only the larger list holds
    int sentences_missing = 0;  // sentences with such a word
    int wrong_missing = 0;      // wrong sentences with such a word
  };
  // The counts since the last call, and a fresh start.
  Counts Take();

 private:
  // The best page-model score of any cut of `text` into lexicon words;
  // false when no cut exists.
  bool BestPageScore(const std::string& text, int64_t* score);
  int64_t PageScore(const std::vector<uint16_t>& ids);
  std::vector<std::string> CutOverBoth(const std::string& text) const;

  vok::P2HSystem& system_;
  std::unordered_set<std::string> larger_;
  std::size_t longest_ = 2;
  Counts counts_;
};

}  // namespace bench
