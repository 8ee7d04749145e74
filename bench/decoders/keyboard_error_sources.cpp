/*
 * Sorts each wrongly converted sentence into one cause and tallies reference words the lexicon
 * lacks. The constructor loads the larger word list into `larger_` and sets `longest_`, which caps
 * match lengths in both `CutOverBoth` and `BestPageScore`. `Add` cuts the reference over both
 * lists, then looks for the reference in the system's current N-best list. If it is absent, `Add`
 * compares two page-model scores: the best cut of the reference into lexicon words
 * (`BestPageScore`) and the top hypothesis's own word ids (`PageScore`). Both scorings run between
 * one `StartUtterance`/`EndUtterance` pair. `Take` hands over the tallies and resets them.
 */
#include "bench/decoders/keyboard_error_sources.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <map>
#include <utility>

#include "engine/SyllableLatticeEngine/lm_backend_engine.h"
#include "engine/SyllableLatticeEngine/p2h_system.h"
#include "engine/core/language_model/page_lm.h"
#include "engine/core/lexicon/lexicon.h"
#include "engine/core/search/hypothesis.h"
#include "tools/text_codec/text_codec.h"

namespace bench {

namespace {

// Every `StringToWordID` result here is compared with this value, and a match is treated as no
// lexicon word.
constexpr uint16_t kNoWord = 65535;

}  // namespace

KeyboardErrorSources::KeyboardErrorSources(vok::P2HSystem& system, const std::string& larger_words)
    : system_(system) {
  const tools::TextCodec to_gb("UTF-8", "GB2312");
  std::ifstream in(larger_words);
  for (std::string line; std::getline(in, line);) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    // The word is the text after the first tab; a line whose word cannot be converted is skipped.
    const auto gb = to_gb.Convert(std::string_view(line).substr(tab + 1));
    // Whole double-byte characters only.
    if (!gb || gb->size() < 4 || gb->size() % 2 != 0 ||
        std::any_of(gb->begin(), gb->end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
      continue;
    // Lengths are in GB2312 bytes, two per character, so a four-character word sets `longest_` to
    // 8. Lexicon words longer than the longest listed word are never tried by either cut.
    longest_ = std::max(longest_, gb->size());
    larger_.insert(*gb);
  }
}

// Greedy longest match: at each position, lengths from min(`longest_`, remaining) down to 4 bytes
// are tried, two at a time. A piece in either list is taken; otherwise one character (2 bytes) is.
// Example: with `longest_` 8 and 6 bytes left, lengths 6 and then 4 are tried before one character
// is taken. The text is assumed to be whole double-byte characters.
std::vector<std::string> KeyboardErrorSources::CutOverBoth(const std::string& text) const {
  const vok::CLexicon* lexicon = system_.back_end()->lexicon();
  std::vector<std::string> words;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t taken = 2;
    for (std::size_t length = std::min(longest_, text.size() - pos); length >= 4; length -= 2) {
      const std::string piece = text.substr(pos, length);
      if (larger_.count(piece) != 0 || lexicon->StringToWordID(piece.c_str()) != kNoWord) {
        taken = length;
        break;
      }
    }
    words.push_back(text.substr(pos, taken));
    pos += taken;
  }
  return words;
}

// First word scored by bigram from the start token, the second by trigram padded with the start
// token, later ones by plain trigrams. For ids {a,b,c}: bigram(s,a)+trigram(s,a,b)+trigram(a,b,c),
// the same history `BestPageScore` uses, so the two sums compare.
int64_t KeyboardErrorSources::PageScore(const std::vector<uint16_t>& ids) {
  vok::PageLM* page = system_.back_end()->page();
  const int start = page->token_id(vok::PageLM::kStart);
  int64_t sum = 0;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    sum += i == 0 ? page->GetBigramScore(start, ids[0])
                  : page->GetTrigramScore(i == 1 ? start : ids[i - 2], ids[i - 1], ids[i]);
  }
  return sum;
}

bool KeyboardErrorSources::BestPageScore(const std::string& text, int64_t* score) {
  vok::PageLM* page = system_.back_end()->page();
  const vok::CLexicon* lexicon = system_.back_end()->lexicon();
  const int start = page->token_id(vok::PageLM::kStart);
  // Per character boundary, the best score of each pair of last words.
  using State = std::pair<int, int>;
  // Indexed by characters, not bytes; the piece starting at boundary `at` begins at byte 2*at.
  std::vector<std::map<State, int64_t>> best(text.size() / 2 + 1);
  best[0][{start, start}] = 0;
  for (std::size_t at = 0; at + 1 < best.size(); ++at) {
    for (const auto& [state, so_far] : best[at]) {
      for (std::size_t chars = 1; chars <= longest_ / 2 && at + chars < best.size(); ++chars) {
        const std::string piece = text.substr(2 * at, 2 * chars);
        const uint16_t word = lexicon->StringToWordID(piece.c_str());
        if (word == kNoWord) continue;
        const int64_t lm = at == 0 ? page->GetBigramScore(start, word)
                                   : page->GetTrigramScore(state.first, state.second, word);
        // The new state shifts the pair to (previous word, this word); when two cuts reach the
        // same boundary with the same last two words, only the higher score is kept.
        const auto [slot, made] = best[at + chars].try_emplace({state.second, word}, so_far + lm);
        if (!made) slot->second = std::max(slot->second, so_far + lm);
      }
    }
  }
  // No lexicon cut reaches the end of the text; `*score` is left untouched.
  if (best.back().empty()) return false;
  *score = std::numeric_limits<int64_t>::min();
  for (const auto& [state, value] : best.back()) *score = std::max(*score, value);
  return true;
}

void KeyboardErrorSources::Add(const std::string& reference, const std::string& chosen) {
  ++counts_.sentences;
  const vok::CLexicon* lexicon = system_.back_end()->lexicon();
  bool missing = false;
  for (const std::string& word : CutOverBoth(reference)) {
    ++counts_.words;
    // Single-character pieces are never counted, so only words of two or more characters that the
    // lexicon lacks add to `missing`.
    if (word.size() >= 4 && lexicon->StringToWordID(word.c_str()) == kNoWord) {
      ++counts_.missing;
      missing = true;
    }
  }
  if (missing) ++counts_.sentences_missing;
  // A right sentence adds only to the lexicon tallies above.
  if (reference == chosen) return;
  ++counts_.wrong;
  if (missing) ++counts_.wrong_missing;
  const vok::NBestList* list = system_.nbest();
  for (int n = 0; n < list->count(); ++n) {
    char text[1024];
    // A zero return is taken as success; an exact match means the search kept the reference and
    // the rescoring ranked another sentence first.
    if (system_.GetResultText(n, text, sizeof text, "") == 0 && reference == text) {
      ++counts_.rescoring;
      return;
    }
  }
  vok::PageLM* page = system_.back_end()->page();
  int64_t reference_score = 0;
  page->StartUtterance();
  // An empty N-best list skips `BestPageScore` entirely; either failure counts the sentence as
  // unscored.
  const bool scored = list->count() > 0 && BestPageScore(reference, &reference_score);
  int64_t chosen_score = 0;
  if (scored) {
    uint16_t ids[vok::Hypothesis::kMaxIds];
    // A negative count from `GetIds` yields an empty id vector and a score of 0.
    const int n = list->Get(0).GetIds(ids, vok::Hypothesis::kMaxIds);
    chosen_score = PageScore(std::vector<uint16_t>(ids, ids + std::max(n, 0)));
  }
  page->EndUtterance();
  if (!scored) {
    ++counts_.unscored;
  } else if (reference_score > chosen_score) {
    ++counts_.search;
  } else {
    ++counts_.model;
  }
}

KeyboardErrorSources::Counts KeyboardErrorSources::Take() { return std::exchange(counts_, Counts{}); }

}  // namespace bench
