/*
 * Assigns words to classes with the exchange algorithm, raising a class bigram criterion: the sum
 * of N log N over class pairs, less each class's outgoing weight times the log of its history mass
 * and its incoming weight times the log of its predicted mass. ExchangeClasses seeds the free
 * words by frequency rank and builds an Exchange, which keeps class pair counts in both row orders
 * together with per-class sums. In each pass, batches of words choose their best class in parallel
 * against frozen counts and are then moved one at a time. ClassBigramCriterion recomputes the
 * criterion from scratch with the library logarithm.
 */
#include "tools/build_language_data/word_classes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/parallel_for.h"

namespace build_language_data {

namespace {

// ln x for x > 0 to about 1e-9: the exponent, and 2 atanh((m - 1) / (m + 1))
// for the mantissa m in [sqrt(1/2), sqrt(2)). The criterion takes billions of
// logarithms; the library's is several times slower.
inline double FastLog(double x) {
  // Example: x = 3 has exponent 1 and m = 1.5. Since m is above sqrt 2, m becomes 0.75 and the
  // exponent 2, so z = -1/7, and 2 ln 2 + 2 atanh(-1/7) ≈ 1.3863 - 0.2877 = 1.0986.
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
  // Setting the exponent field to 1023 keeps x's mantissa bits with m in [1, 2). Only positive
  // normal x fits this, and F and G pass only values above 1e-12.
  bits = (bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull;
  double m;
  std::memcpy(&m, &bits, sizeof m);
  if (m > 1.4142135623730951) {
    m *= 0.5;
    ++exponent;
  }
  const double z = (m - 1) / (m + 1);
  const double z2 = z * z;
  // The atanh series z + z^3/3 + ... stops at z^9. With |z| at most about 0.172, the first dropped
  // term, 2 z^11 / 11, stays under 1e-9.
  const double series = 1 + z2 * (1.0 / 3 + z2 * (1.0 / 5 + z2 * (1.0 / 7 + z2 * (1.0 / 9))));
  return exponent * 0.6931471805599453 + 2 * z * series;
}

// x log x, 0 for x <= 0 (rounding leaves tiny negative counts behind).
inline double F(double x) { return x > 1e-12 ? x * FastLog(x) : 0.0; }
// a log b, 0 when either is not above 0.
inline double G(double a, double b) { return a > 1e-12 && b > 1e-12 ? a * FastLog(b) : 0.0; }

// The masses of every word: given, or the bigrams' totals.
WordMasses MassesOf(std::size_t words, const std::vector<WordBigram>& bigrams, const WordMasses* given) {
  // A given set is used only when both of its vectors cover every word. Otherwise each word's
  // masses are its bigram weight as first word and as second word, so history equals the out
  // weight and predicted equals the in weight.
  if (given && given->history.size() == words && given->predicted.size() == words) return *given;
  WordMasses m{std::vector<double>(words, 0.0), std::vector<double>(words, 0.0)};
  for (const WordBigram& b : bigrams) {
    m.history[static_cast<std::size_t>(b.first)] += b.weight;
    m.predicted[static_cast<std::size_t>(b.second)] += b.weight;
  }
  return m;
}

// Bigram weights by word in both directions.
struct Adjacency {
  std::vector<int64_t> start;  // per word, into neighbours; one more at the end
  std::vector<std::pair<int32_t, double>> neighbours;

  // A counting sort: start[w + 1] first counts word w's bigrams, the prefix sum turns counts into
  // offsets, and fill places each neighbour. Example with 3 words and bigrams (0,1), (2,1), (0,2)
  // filed by first word: counts [0,2,0,1] become [0,2,2,3], so word 0's neighbours 1 and 2 sit at
  // slots 0 and 1 and word 2's neighbour 1 at slot 2. With by_first false, bigrams are filed under
  // the second word and the neighbour is the first.
  Adjacency(int words, const std::vector<WordBigram>& bigrams, bool by_first) : start(words + 1, 0) {
    for (const WordBigram& b : bigrams) ++start[static_cast<std::size_t>(by_first ? b.first : b.second) + 1];
    for (int w = 0; w < words; ++w) start[w + 1] += start[w];
    neighbours.resize(bigrams.size());
    std::vector<int64_t> fill(start.begin(), start.end() - 1);
    for (const WordBigram& b : bigrams) {
      const int from = by_first ? b.first : b.second;
      neighbours[static_cast<std::size_t>(fill[from]++)] = {by_first ? b.second : b.first, b.weight};
    }
  }
  const std::pair<int32_t, double>* begin(int w) const { return neighbours.data() + start[w]; }
  const std::pair<int32_t, double>* end(int w) const { return neighbours.data() + start[w + 1]; }
};

// Holds one assignment and every count the criterion's changes need. BestClass only reads these
// counts; Move alone changes them, keeping pairs_, transposed_, the class sums and members_ in
// step with word_class_.
class Exchange {
 public:
  Exchange(int classes, int first_free, std::vector<int> word_class, const std::vector<WordBigram>& bigrams,
           WordMasses masses)
      : c_(static_cast<std::size_t>(classes)),
        first_free_(first_free),
        word_class_(std::move(word_class)),
        right_(static_cast<int>(word_class_.size()), bigrams, true),
        left_(static_cast<int>(word_class_.size()), bigrams, false),
        out_(word_class_.size(), 0.0),
        in_(word_class_.size(), 0.0),
        masses_(std::move(masses)),
        pairs_(c_ * c_, 0.0),
        transposed_(c_ * c_, 0.0),
        class_out_(c_, 0.0),
        class_in_(c_, 0.0),
        class_history_(c_, 0.0),
        class_predicted_(c_, 0.0),
        members_(c_, 0) {
    // The class pair counts and the per-word and per-class sums all come from the starting
    // assignment.
    for (const int k : word_class_) ++members_[static_cast<std::size_t>(k)];
    for (const WordBigram& b : bigrams) {
      out_[static_cast<std::size_t>(b.first)] += b.weight;
      in_[static_cast<std::size_t>(b.second)] += b.weight;
      Add(Of(b.first), Of(b.second), b.weight);
    }
    for (std::size_t w = 0; w < word_class_.size(); ++w) {
      const std::size_t k = static_cast<std::size_t>(word_class_[w]);
      class_out_[k] += out_[w];
      class_in_[k] += in_[w];
      class_history_[k] += masses_.history[w];
      class_predicted_[k] += masses_.predicted[w];
    }
  }

  void Run(const std::vector<int>& movable, const ExchangeOptions& options) {
    const std::size_t batch = static_cast<std::size_t>(std::max(1, options.batch));
    const int threads = std::max(1, options.threads);
    // There is one Scratch per thread, each copied from a zeroed one; BestClass leaves its right
    // and left arrays zero again when it returns.
    std::vector<Scratch> scratch(static_cast<std::size_t>(threads), Scratch(c_));
    std::vector<int> targets(batch);
    for (int pass = 0; pass < options.passes; ++pass) {
      for (std::size_t first = 0; first < movable.size(); first += batch) {
        const std::size_t n = std::min(batch, movable.size() - first);
        // Thread t takes batch entries t, t + threads and so on. Each thread writes only its own
        // targets slots and its own scratch, while every thread reads counts that no move changes
        // until the batch has chosen.
        wrendle::ParallelFor(scratch.size(), static_cast<unsigned>(scratch.size()), [&](std::size_t t) {
          for (std::size_t i = t; i < n; i += scratch.size())
            targets[i] = BestClass(movable[first + i], &scratch[t]);
        });
        // Moves run in order after the whole batch has chosen, so words in one batch don't see
        // each other's moves.
        for (std::size_t i = 0; i < n; ++i) Move(movable[first + i], targets[i]);
      }
    }
  }

  const std::vector<int>& word_class() const { return word_class_; }

 private:
  // Per-thread arrays over the classes.
  struct Scratch {
    // right and left must be all zero when BestClass starts; touched lists the classes it made
    // nonzero, so only those entries need clearing.
    explicit Scratch(std::size_t classes) : right(classes, 0.0), left(classes, 0.0), gain(classes, 0.0) {}
    std::vector<double> right, left, gain;
    std::vector<int> touched;
  };

  int Of(int w) const { return word_class_[static_cast<std::size_t>(w)]; }
  double& Pair(std::size_t c1, std::size_t c2) { return pairs_[c1 * c_ + c2]; }
  // Every change goes through Add so the two layouts stay equal: row c2 of transposed_ is column
  // c2 of pairs_.
  void Add(int c1, int c2, double n) {
    pairs_[static_cast<std::size_t>(c1) * c_ + static_cast<std::size_t>(c2)] += n;
    transposed_[static_cast<std::size_t>(c2) * c_ + static_cast<std::size_t>(c1)] += n;
  }

  // The class that most raises the criterion for word w, against the present
  // counts (which still hold w in its class o, so the terms of o are taken
  // as if w were out of it).
  int BestClass(int w, Scratch* s) const {
    const std::size_t o = static_cast<std::size_t>(Of(w));
    // A word alone in its class stays there, so no class is ever emptied.
    if (members_[o] <= 1) return static_cast<int>(o);  // classes never empty
    std::vector<double>& r = s->right;
    std::vector<double>& l = s->left;
    std::vector<double>& g = s->gain;
    s->touched.clear();
    // r[k] gathers w's arcs into class k, l[k] the arcs from class k into w, and self w's loop.
    // The loop is kept apart because it follows w into whatever class w joins.
    double self = 0;
    const auto touch = [&](std::size_t k) {
      // A class is listed the first time either of its sums becomes nonzero.
      if (r[k] == 0 && l[k] == 0) s->touched.push_back(static_cast<int>(k));
    };
    for (auto p = right_.begin(w); p != right_.end(w); ++p) {
      if (p->first == w) {
        self += p->second;
        continue;
      }
      const std::size_t k = static_cast<std::size_t>(Of(p->first));
      touch(k);
      r[k] += p->second;
    }
    for (auto p = left_.begin(w); p != left_.end(w); ++p) {
      if (p->first == w) continue;
      const std::size_t k = static_cast<std::size_t>(Of(p->first));
      touch(k);
      l[k] += p->second;
    }
    const double out = out_[static_cast<std::size_t>(w)];
    const double in = in_[static_cast<std::size_t>(w)];
    const double history = masses_.history[static_cast<std::size_t>(w)];
    const double predicted = masses_.predicted[static_cast<std::size_t>(w)];
    // Each gain is measured against w taken out of every class. This first term is the change in
    // the subtracted terms when w's weights and masses join class t. g is rewritten whole here, so
    // it needs no reset.
    for (std::size_t t = 0; t < c_; ++t)
      g[t] = G(class_out_[t], class_history_[t]) - G(class_out_[t] + out, class_history_[t] + history) +
             G(class_in_[t], class_predicted_[t]) - G(class_in_[t] + in, class_predicted_[t] + predicted);
    for (const int kk : s->touched) {
      const std::size_t k = static_cast<std::size_t>(kk);
      if (k == o) continue;
      const double* column = transposed_.data() + k * c_;  // N(t, k) over t
      const double* row = pairs_.data() + k * c_;          // N(k, t) over t
      // Moving w into t adds r[k] to N(t, k). The t = k entry is undone because the diagonal step
      // below counts it. Example: N(t, k) = 2 and r[k] = 1 give 3 ln 3 - 2 ln 2 ≈ 1.91.
      if (r[k] > 0) {
        const double n = r[k];
        for (std::size_t t = 0; t < c_; ++t) g[t] += F(column[t] + n) - F(column[t]);
        g[k] -= F(column[k] + n) - F(column[k]);  // the diagonal term takes it
      }
      if (l[k] > 0) {
        const double n = l[k];
        for (std::size_t t = 0; t < c_; ++t) g[t] += F(row[t] + n) - F(row[t]);
        g[k] -= F(row[k] + n) - F(row[k]);
      }
    }
    // Arcs between w and the rest of its own class: N(t, o) and N(o, t) lose
    // the arcs of w first.
    if (r[o] > 0 || l[o] > 0) {
      // l[t] is what class t sends to w, which leaves N(t, o) once w is out. Any g[o] computed
      // here or in the diagonal is replaced by stay below.
      const double* column = transposed_.data() + o * c_;
      const double* row = pairs_.data() + o * c_;
      for (std::size_t t = 0; t < c_; ++t) {
        if (r[o] > 0) {
          const double base = column[t] - l[t];
          g[t] += F(base + r[o]) - F(base);
        }
        if (l[o] > 0) {
          const double base = row[t] - r[t];
          g[t] += F(base + l[o]) - F(base);
        }
      }
    }
    // The diagonal: N(t, t) takes every arc between w and t, and its loop.
    const auto diagonal = [&](std::size_t t) {
      const double d = pairs_[t * c_ + t];
      g[t] += F(d + r[t] + l[t] + self) - F(d);
    };
    // Without a loop, only the touched classes have a diagonal that changes; with a loop, every
    // class's diagonal changes.
    if (self > 0) {
      for (std::size_t t = 0; t < c_; ++t) diagonal(t);
    } else {
      for (const int t : s->touched) diagonal(static_cast<std::size_t>(t));
    }
    // Staying in o, exactly: what taking w out of o would lose.
    double stay = G(class_out_[o] - out, class_history_[o] - history) - G(class_out_[o], class_history_[o]) +
                  G(class_in_[o] - in, class_predicted_[o] - predicted) -
                  G(class_in_[o], class_predicted_[o]);
    // N(o, k) and N(k, o) still hold w's arcs, so the counts without w are these less r[k] or
    // l[k].
    for (const int kk : s->touched) {
      const std::size_t k = static_cast<std::size_t>(kk);
      if (k == o) continue;
      if (r[k] > 0) stay += F(pairs_[o * c_ + k]) - F(pairs_[o * c_ + k] - r[k]);
      if (l[k] > 0) stay += F(pairs_[k * c_ + o]) - F(pairs_[k * c_ + o] - l[k]);
    }
    // N(o, o) holds w's arcs to and from the rest of its class plus its loop.
    const double d = pairs_[o * c_ + o];
    stay += F(d) - F(d - r[o] - l[o] - self);
    g[o] = stay;

    // Only classes from first_free_ on are candidates, so fixed classes never receive a word. A
    // target must beat the best so far by a relative 1e-9, so ties and rounding noise leave w in
    // o.
    std::size_t best = o;
    for (std::size_t t = static_cast<std::size_t>(first_free_); t < c_; ++t)
      if (g[t] > g[best] + 1e-9 * std::fabs(g[best])) best = t;
    // Clears only the touched entries, restoring all-zero scratch for the next word.
    for (const int k : s->touched) r[static_cast<std::size_t>(k)] = l[static_cast<std::size_t>(k)] = 0;
    return static_cast<int>(best);
  }

  void Move(int w, int to) {
    const int from = Of(w);
    // The same guard as in BestClass is needed again, because targets were chosen against counts
    // from before the batch and earlier moves may have shrunk the class.
    if (from == to || members_[static_cast<std::size_t>(from)] <= 1) return;
    --members_[static_cast<std::size_t>(from)];
    ++members_[static_cast<std::size_t>(to)];
    for (auto p = right_.begin(w); p != right_.end(w); ++p) {
      // The loop moves from cell (from, from) to cell (to, to); the left list skips it so it moves
      // only once.
      if (p->first == w) {
        Add(from, from, -p->second);
        Add(to, to, p->second);
      } else {
        Add(from, Of(p->first), -p->second);
        Add(to, Of(p->first), p->second);
      }
    }
    for (auto p = left_.begin(w); p != left_.end(w); ++p) {
      if (p->first == w) continue;
      Add(Of(p->first), from, -p->second);
      Add(Of(p->first), to, p->second);
    }
    const std::size_t k = static_cast<std::size_t>(w);
    class_out_[static_cast<std::size_t>(from)] -= out_[k];
    class_out_[static_cast<std::size_t>(to)] += out_[k];
    class_in_[static_cast<std::size_t>(from)] -= in_[k];
    class_in_[static_cast<std::size_t>(to)] += in_[k];
    class_history_[static_cast<std::size_t>(from)] -= masses_.history[k];
    class_history_[static_cast<std::size_t>(to)] += masses_.history[k];
    class_predicted_[static_cast<std::size_t>(from)] -= masses_.predicted[k];
    class_predicted_[static_cast<std::size_t>(to)] += masses_.predicted[k];
    word_class_[static_cast<std::size_t>(w)] = to;
  }

  std::size_t c_;
  int first_free_;
  std::vector<int> word_class_;
  Adjacency right_;
  Adjacency left_;
  std::vector<double> out_;  // a word's weights as the first word
  std::vector<double> in_;   // and as the second
  WordMasses masses_;
  std::vector<double> pairs_;       // N(c1, c2), row c1
  std::vector<double> transposed_;  // the same, row c2
  // Sums of out_, in_ and the two masses over each class's words; members_ counts the words in
  // each class.
  std::vector<double> class_out_;
  std::vector<double> class_in_;
  std::vector<double> class_history_;
  std::vector<double> class_predicted_;
  std::vector<int> members_;
};

}  // namespace

std::vector<int> ExchangeClasses(int classes, const std::vector<int>& fixed_class,
                                 const std::vector<int>& order, const std::vector<WordBigram>& bigrams,
                                 const ExchangeOptions& options, const WordMasses* masses) {
  int first_free = 0;
  // Fixed classes run from 0 to the largest fixed number, and the free classes follow. A word with
  // a negative fixed class is free.
  for (const int c : fixed_class) first_free = std::max(first_free, c + 1);
  std::vector<int> word_class = fixed_class;
  const int free_classes = classes - first_free;
  if (free_classes < 1) return word_class;
  // The most frequent words start in classes of their own (together they
  // would hold much of the bigram weight and hardly ever leave), the others
  // in bands of falling frequency over all free classes.
  const int64_t free_words = static_cast<int64_t>(order.size());
  // Example: with 4 free classes and 10 ranked words, ranks 0 to 3 get classes first_free + 0 to
  // 3, and ranks 4 to 9 get (rank - 4) * 4 / 6, that is 0, 0, 1, 2, 2, 3. max(1, ...) only keeps
  // the divisor nonzero when no word comes after own.
  const int64_t own = std::min<int64_t>(free_classes, free_words);
  for (int64_t rank = 0; rank < free_words; ++rank)
    word_class[static_cast<std::size_t>(order[static_cast<std::size_t>(rank)])] =
        first_free +
        static_cast<int>(rank < own ? rank
                                    : (rank - own) * free_classes / std::max<int64_t>(1, free_words - own));
  for (int& c : word_class)
    if (c < 0) c = first_free;  // a free word missing from the order
  Exchange exchange(classes, first_free, std::move(word_class), bigrams,
                    MassesOf(fixed_class.size(), bigrams, masses));
  // A negative options.movable moves every ranked word. Otherwise only the first options.movable
  // words of order can move, and the rest keep their starting band.
  const std::size_t movable =
      options.movable < 0 ? order.size() : std::min(order.size(), static_cast<std::size_t>(options.movable));
  exchange.Run(std::vector<int>(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(movable)),
               options);
  return exchange.word_class();
}

double ClassBigramCriterion(int classes, const std::vector<int>& word_class,
                            const std::vector<WordBigram>& bigrams, const WordMasses* given) {
  const std::size_t c = static_cast<std::size_t>(classes);
  const WordMasses masses = MassesOf(word_class.size(), bigrams, given);
  // Each word_class entry must lie in [0, classes).
  std::vector<double> pairs(c * c, 0.0), out(c, 0.0), in(c, 0.0), history(c, 0.0), predicted(c, 0.0);
  for (std::size_t w = 0; w < word_class.size(); ++w) {
    history[static_cast<std::size_t>(word_class[w])] += masses.history[w];
    predicted[static_cast<std::size_t>(word_class[w])] += masses.predicted[w];
  }
  for (const WordBigram& b : bigrams) {
    const std::size_t c1 = static_cast<std::size_t>(word_class[static_cast<std::size_t>(b.first)]);
    const std::size_t c2 = static_cast<std::size_t>(word_class[static_cast<std::size_t>(b.second)]);
    pairs[c1 * c + c2] += b.weight;
    out[c1] += b.weight;
    in[c2] += b.weight;
  }
  double criterion = 0;
  // Cuts at zero instead of 1e-12 and uses std::log, so its value can differ slightly from sums
  // built with FastLog.
  const auto g = [](double a, double b) { return a > 0 && b > 0 ? a * std::log(b) : 0.0; };
  for (const double n : pairs) criterion += g(n, n);
  for (std::size_t k = 0; k < c; ++k) criterion -= g(out[k], history[k]) + g(in[k], predicted[k]);
  return criterion;
}

}  // namespace build_language_data
