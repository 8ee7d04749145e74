/*
 * Builds a back-off word trigram model from expected n-gram counts, writes it as a semi-class
 * trigram file, reads that file back through a page model reader to check it, and scores the most
 * frequent triples for a page cache. The constructor normalises the unigrams and sums each
 * history's listed mass. It then derives the bigram back-offs from the leftovers and groups the
 * sorted triples by history to get their listed mass and back-off. Bigram and Trigram
 * binary-search bigrams_ and trigrams_, so both must stay sorted as the header states.
 * CheckWordTrigramFile and WordTrigramCacheRecords each wrap their reader calls in StartUtterance
 * and EndUtterance.
 */
#include "tools/build_language_data/word_trigram_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <tuple>

#include "engine/core/language_model/log_score.h"
#include "engine/core/language_model/page_lm.h"
#include "tools/build_language_data/log_costs.h"

namespace build_language_data {

namespace {

// A cost in units of 2^shift, rounded, at most `limit`.
int64_t Scaled(int64_t cost, int shift, int64_t limit) {
  // Adding half before the shift rounds to nearest, and shift 0 needs no rounding: cost 300 with
  // shift 2 gives (300 + 2) >> 2 = 75. Negative costs clamp to 0.
  const int64_t half = shift > 0 ? int64_t{1} << (shift - 1) : 0;
  return std::clamp<int64_t>((cost + half) >> shift, 0, limit);
}

}  // namespace

WordTrigramModel::WordTrigramModel(const WordNgrams& ngrams, int no_prediction)
    : unigram_(ngrams.unigrams.size(), 0.0),
      bigram_listed_(ngrams.unigrams.size(), 0.0),
      bigram_backoff_(ngrams.unigrams.size(), 1.0),
      bigrams_(ngrams.bigrams),
      trigrams_(ngrams.trigrams) {
  // The no-prediction word is left out of the total, so its unigram stays 0 and the others sum to
  // 1; when the total is 0 every unigram stays 0.
  double total = 0;
  for (std::size_t w = 0; w < unigram_.size(); ++w)
    if (static_cast<int>(w) != no_prediction) total += ngrams.unigrams[w];
  for (std::size_t w = 0; w < unigram_.size(); ++w)
    if (static_cast<int>(w) != no_prediction && total > 0) unigram_[w] = ngrams.unigrams[w] / total;
  // Each bigram's first word must index a unigram, since the listed mass is summed per history
  // word.
  for (const WordBigram& b : bigrams_) bigram_listed_[static_cast<std::size_t>(b.first)] += b.weight;
  double leftover_total = 0, leftover_log = 0;
  for (std::size_t w = 0; w < unigram_.size(); ++w) {
    const double leftover = ngrams.leftovers[w];
    const double history = bigram_listed_[w] + leftover;
    // Histories with no listed bigram, or a non-positive or NaN count, keep the initial back-off
    // 1.0, so Bigram gives them the plain unigram.
    if (!(history > 0) || !(bigram_listed_[w] > 0)) continue;
    // The back-off is the leftover's share of the history: listed 9 and leftover 1 give 0.1, and
    // leftover 0 is raised to kMinimumBackoff.
    bigram_backoff_[w] = std::max(kMinimumBackoff, leftover / history);
    leftover_total += leftover;
    leftover_log += leftover * std::log(bigram_backoff_[w]);
  }
  // The average is the leftover-weighted geometric mean of the back-offs: leftovers 1 and 1 with
  // back-offs 0.1 and 0.4 give sqrt(0.04) = 0.2. With no leftover it stays 1.0.
  if (leftover_total > 0) average_bigram_backoff_ = std::exp(leftover_log / leftover_total);

  // Each history's listed mass and back-off, from the pair that leads to it.
  trigram_listed_.assign(trigrams_.size(), 0.0);
  trigram_backoff_.assign(trigrams_.size(), kMinimumBackoff);
  // Because trigrams_ is sorted, each history's triples are contiguous, and [begin, end) spans one
  // history.
  for (std::size_t begin = 0; begin < trigrams_.size();) {
    std::size_t end = begin;
    double listed = 0;
    for (; end < trigrams_.size() && trigrams_[end].first == trigrams_[begin].first &&
           trigrams_[end].second == trigrams_[begin].second;
         ++end)
      listed += trigrams_[end].weight;
    // The history's count is the weight of the listed pair (w1, w2), or 0 when that pair is not
    // listed.
    const std::ptrdiff_t pair = FindBigram(trigrams_[begin].first, trigrams_[begin].second);
    const double history = pair >= 0 ? bigrams_[static_cast<std::size_t>(pair)].weight : 0.0;
    // Bigram weight 20 with 15 listed in triples gives back-off 0.25; a missing pair, or one whose
    // weight does not exceed the listed mass, gets kMinimumBackoff.
    const double backoff =
        history > listed ? std::max(kMinimumBackoff, 1.0 - listed / history) : kMinimumBackoff;
    for (std::size_t t = begin; t < end; ++t) {
      trigram_listed_[t] = listed;
      trigram_backoff_[t] = backoff;
    }
    begin = end;
  }
}

// lower_bound needs bigrams_ sorted by (first, second); a hit must match both words, or -1 is
// returned.
std::ptrdiff_t WordTrigramModel::FindBigram(int w1, int w2) const {
  const auto it = std::lower_bound(
      bigrams_.begin(), bigrams_.end(), std::pair(w1, w2),
      [](const WordBigram& b, const std::pair<int, int>& key) { return std::pair(b.first, b.second) < key; });
  if (it == bigrams_.end() || it->first != w1 || it->second != w2) return -1;
  return it - bigrams_.begin();
}

// May return trigrams_.size() when every triple lies below the key, so callers check the bound
// before indexing.
std::size_t WordTrigramModel::LowerTrigram(int w1, int w2, int w3) const {
  const auto key = std::tuple(w1, w2, w3);
  const auto it = std::lower_bound(trigrams_.begin(), trigrams_.end(), key,
                                   [](const WordNgrams::Trigram& t, const std::tuple<int, int, int>& k) {
                                     return std::tuple(t.first, t.second, t.third) < k;
                                   });
  return static_cast<std::size_t>(it - trigrams_.begin());
}

double WordTrigramModel::Bigram(int w1, int w2) const {
  const std::size_t h = static_cast<std::size_t>(w1);
  const double listed = bigram_listed_[h];
  // A history with no listed pair has nothing to interpolate and scores the unigram alone.
  if (!(listed > 0)) return Unigram(w2);
  const std::ptrdiff_t pair = FindBigram(w1, w2);
  // An unlisted pair gets only the back-off share of the unigram.
  const double own = pair >= 0 ? bigrams_[static_cast<std::size_t>(pair)].weight / listed : 0.0;
  return (1 - bigram_backoff_[h]) * own + bigram_backoff_[h] * Unigram(w2);
}

double WordTrigramModel::ListedTrigram(std::size_t t) const {
  const WordNgrams::Trigram& g = trigrams_[t];
  const double b3 = trigram_backoff_[t];
  // The triple's own share uses the mass listed under its history, and the rest backs off to the
  // bigram of its last two words.
  return (1 - b3) * g.weight / trigram_listed_[t] + b3 * Bigram(g.second, g.third);
}

double WordTrigramModel::Trigram(int w1, int w2, int w3) const {
  const std::size_t at = LowerTrigram(w1, w2, w3);
  // Any triple found with the same history carries that history's back-off, even when its third
  // word differs.
  if (at < trigrams_.size() && trigrams_[at].first == w1 && trigrams_[at].second == w2) {
    if (trigrams_[at].third == w3) return ListedTrigram(at);
    return trigram_backoff_[at] * Bigram(w2, w3);
  }
  // The history's triples may all lie before w3.
  if (at > 0 && trigrams_[at - 1].first == w1 && trigrams_[at - 1].second == w2)
    return trigram_backoff_[at - 1] * Bigram(w2, w3);
  // A history with no listed triple scores the plain bigram, without any back-off factor.
  return Bigram(w2, w3);
}

std::vector<WordNgrams::Trigram> WordTrigramModel::KeptTrigrams(double ratio) const {
  std::vector<WordNgrams::Trigram> kept;
  for (std::size_t t = 0; t < trigrams_.size(); ++t) {
    const WordNgrams::Trigram& g = trigrams_[t];
    const double p = ListedTrigram(t);
    const double q = Bigram(g.second, g.third);
    // Keeps p outside [q / ratio, q * ratio]: with ratio 2 and q 0.1, p must exceed 0.2 or fall
    // below 0.05. The stored weight becomes p.
    if (p > ratio * q || p * ratio < q) kept.push_back({g.first, g.second, g.third, p});
  }
  return kept;
}

WordTrigramFile BuildWordTrigramFile(const WordTrigramModel& model, const std::vector<std::string>& texts,
                                     const std::vector<int>& word_class, int classes, double prune_ratio) {
  const int n = model.words();
  const double average = model.average_bigram_backoff();
  // The shift: the unigram level's costs in 16 bits.
  int64_t largest = 0;
  for (int w = 0; w < n; ++w)
    if (model.Unigram(w) > 0) largest = std::max(largest, Cost(model.Unigram(w) * average));
  int shift = 0;
  while (shift < WordTrigramFile::kMaxShift && (largest >> shift) > 65535) ++shift;

  WordTrigramFile out;
  vok_testing::SemiClassTrigramModel& f = out.file;
  f.version = 2;
  f.classes = classes;
  f.shift = shift;
  f.words.resize(static_cast<std::size_t>(n));
  f.class_words.assign(static_cast<std::size_t>(classes), 0);
  for (int w = 0; w < n; ++w) {
    vok_testing::SemiClassTrigramModel::Word& word = f.words[static_cast<std::size_t>(w)];
    word.text = texts[static_cast<std::size_t>(w)];
    word.unigram = static_cast<uint16_t>(
        model.Unigram(w) > 0 ? Scaled(Cost(model.Unigram(w) * average), shift, 65535) : 65535);
    // If several words share a class, the class's entry ends up as the highest-numbered of them.
    f.class_words[static_cast<std::size_t>(word_class[static_cast<std::size_t>(w)])] =
        static_cast<uint16_t>(w);
  }
  const auto class_of = [&](int w) { return static_cast<uint16_t>(word_class[static_cast<std::size_t>(w)]); };
  // Each word's histories, most probable first, as many as its group table
  // holds; the others take the unigram level.
  std::vector<std::vector<std::pair<double, int>>> histories(static_cast<std::size_t>(n));
  for (const WordBigram& b : model.bigrams())
    histories[static_cast<std::size_t>(b.second)].emplace_back(b.weight, b.first);
  for (int w = 0; w < n; ++w) {
    auto& h = histories[static_cast<std::size_t>(w)];
    const std::size_t keep = std::min<std::size_t>(h.size(), WordTrigramFile::kMaxGroups);
    // Descending by (weight, history word), so only the kMaxGroups heaviest histories get a group.
    std::partial_sort(h.begin(), h.begin() + static_cast<std::ptrdiff_t>(keep), h.end(), std::greater<>());
    h.resize(keep);
    auto& groups = f.words[static_cast<std::size_t>(w)].groups;
    for (const auto& [weight, w1] : h)
      groups[class_of(w1)].bigram = static_cast<uint16_t>(Scaled(Cost(model.Bigram(w1, w)), shift, 65535));
  }
  // A triple whose pair has a group keeps its own byte, as many as a group
  // holds (the most probable).
  std::vector<WordNgrams::Trigram> kept = model.KeptTrigrams(prune_ratio);
  // Stable sort by probability, descending, so the most probable triples fill each group's
  // kMaxRecords first.
  std::stable_sort(kept.begin(), kept.end(), [](const WordNgrams::Trigram& a, const WordNgrams::Trigram& b) {
    return a.weight > b.weight;
  });
  for (const WordNgrams::Trigram& t : kept) {
    auto& groups = f.words[static_cast<std::size_t>(t.third)].groups;
    const auto group = groups.find(class_of(t.second));
    // A triple needs a group for its middle word's class under its last word; otherwise it is left
    // to the back-off.
    if (group == groups.end() || group->second.records.size() >= WordTrigramFile::kMaxRecords) continue;
    // Bytes are in units of 2^(shift + 8): with shift 2, cost 5000 gives (5000 + 512) >> 10 = 5.
    // The limit of 256 marks costs past the byte's range, which the next line drops.
    const int64_t byte = Scaled(Cost(t.weight), shift + 8, 256);
    if (byte > 255) continue;
    group->second.records[class_of(t.first)] = static_cast<uint8_t>(byte);
    ++out.trigrams;
  }
  return out;
}

std::string CheckWordTrigramFile(const WordTrigramFile& written, vok::PageLM* reader) {
  const vok_testing::SemiClassTrigramModel& f = written.file;
  // The reader's scores are negated costs in units of 2^kMaxShift. A record byte therefore reads
  // as byte << shift, and a 16-bit level as value >> (kMaxShift - shift). With shift 3, byte 5
  // reads -40 and level 1000 reads -31.
  const int down = WordTrigramFile::kMaxShift - f.shift;
  std::string error;
  // The back-off levels go through the reader's floating-point powers and
  // logarithms: one unit either way.
  const auto check = [&](int a, int b, int w, int expected, bool exact, const char* what) {
    const int score = reader->GetClassTrigramScore(a, b, w);
    if (exact ? score != expected : std::abs(score - expected) > 1)
      error = std::string(what) + " (" + std::to_string(a) + ", " + std::to_string(b) + ", word " +
              std::to_string(w) + ") reads back wrong";
  };
  reader->StartUtterance();
  // The check stops after the first word whose reads fail, so the error names that word.
  for (std::size_t w = 0; w < f.words.size() && error.empty(); ++w) {
    const auto& groups = f.words[w].groups;
    const int word = static_cast<int>(w);
    std::vector<uint16_t> checked;
    if (!groups.empty()) {
      // Samples the first, middle and last group classes; a word with a single group checks it
      // three times.
      checked = {groups.begin()->first,
                 std::next(groups.begin(), static_cast<std::ptrdiff_t>(groups.size() / 2))->first,
                 groups.rbegin()->first};
    }
    for (const uint16_t b : checked) {
      const vok_testing::SemiClassTrigramModel::Group& g = groups.at(b);
      if (!g.records.empty()) {
        check(g.records.begin()->first, b, word, -(g.records.begin()->second << f.shift), true, "trigram");
        check(g.records.rbegin()->first, b, word, -(g.records.rbegin()->second << f.shift), true, "trigram");
      }
      // The smallest class with no record in the group, so the lookup must fall to the group's
      // bigram level.
      int a = 0;
      while (g.records.count(static_cast<uint16_t>(a))) ++a;
      check(a, b, word, -(g.bigram >> down), false, "trigram back-off");
    }
    // The smallest class with no group for this word forces the unigram level; it is skipped when
    // every class has a group.
    int b = 0;
    while (groups.count(static_cast<uint16_t>(b))) ++b;
    if (b < f.classes) check(0, b, word, -(f.words[w].unigram >> down), false, "bigram back-off");
  }
  reader->EndUtterance();
  return error;
}

std::vector<vok_testing::PageCacheRecord> WordTrigramCacheRecords(const WordTrigramModel& model,
                                                                  const std::vector<int>& word_class,
                                                                  vok::PageLM* reader, int n) {
  std::vector<WordNgrams::Trigram> keys = model.trigrams();
  // A negative n gives no records, and n above the triple count is capped at that count.
  const std::size_t count = std::min(keys.size(), static_cast<std::size_t>(std::max(n, 0)));
  // Only the first `count` entries are ordered, by expected count descending; these are the
  // triples scored.
  std::partial_sort(
      keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(count), keys.end(),
      [](const WordNgrams::Trigram& a, const WordNgrams::Trigram& b) { return a.weight > b.weight; });
  const auto class_of = [&](int w) { return static_cast<uint16_t>(word_class[static_cast<std::size_t>(w)]); };
  std::vector<vok_testing::PageCacheRecord> records;
  reader->StartUtterance();
  for (std::size_t i = 0; i < count; ++i) {
    const WordNgrams::Trigram& t = keys[i];
    const int score = reader->GetClassTrigramScore(class_of(t.first), class_of(t.second), t.third);
    records.push_back({static_cast<uint16_t>(score),
                       {class_of(t.first), class_of(t.second), static_cast<uint16_t>(t.third)}});
  }
  reader->EndUtterance();
  return records;
}

}  // namespace build_language_data
