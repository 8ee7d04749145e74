/*
 * Re-estimates the model's mixture weights, code-book centres and stay probabilities from training
 * utterances by uniform segmentation, Viterbi or Baum-Welch. Each utterance's HMMs are laid out as
 * a linear chain of three positions per HMM. Collect scores that chain against the frames and
 * gathers occupancy-weighted counts into per-utterance statistics. Pass runs Collect over batches
 * in parallel, adds the results in utterance order, then rewrites the weights, the centres when
 * update_centres_ is set, and the transitions of model_. ForwardLogLikelihood and ViterbiAlignment
 * reuse the same chain and scoring without changing the model.
 */
#include "tools/train_acoustic_model/reestimation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "common/parallel_for.h"

namespace train_acoustic_model {

namespace {

// The log of probability zero; it marks cells that no path reaches.
constexpr double kNone = -std::numeric_limits<double>::infinity();
// Utterances handled together before their statistics are added in order.
constexpr std::size_t kBatch = 32;

// The utterance's HMMs laid out as one chain of states.
struct Chain {
  std::vector<int> state;          // model state of each position
  std::vector<int> transition;     // transition record of each position
  std::vector<int> slot;           // 0..2 within the HMM
  std::vector<double> stay, move;  // log probabilities
  int size() const { return static_cast<int>(state.size()); }
};

// Each HMM supplies exactly three positions from its first three states. Stay and move are log p
// and log(1 − p); for example, stay 0.6 gives −0.51 and −0.92, and a stay of 1 makes move
// −infinity.
Chain MakeChain(const AcousticModel& model, const std::vector<int>& hmms) {
  Chain chain;
  for (int h : hmms) {
    const HmmEntry& hmm = model.hmms[h];
    const Transitions& tr = model.transitions[hmm.transitions];
    for (int i = 0; i < 3; ++i) {
      chain.state.push_back(hmm.states[i]);
      chain.transition.push_back(hmm.transitions);
      chain.slot.push_back(i);
      chain.stay.push_back(std::log(tr.stay[i]));
      chain.move.push_back(std::log(1.0 - tr.stay[i]));
    }
  }
  return chain;
}

// Statistics of one utterance over the states it uses.
struct CentreSums {
  std::vector<double> occupancy;  // per Gaussian
  std::vector<double> sum;        // per Gaussian, dim values
};
struct UtteranceStatistics {
  // Left false when the utterance adds nothing to the pass. The maps hold only the states, books
  // and records the utterance touches.
  bool used = false;
  double logLikelihood = 0.0;
  int frames = 0;
  std::map<int, std::vector<std::vector<double>>> mixtures;  // state -> per stream, per Gaussian
  std::map<std::pair<int, int>, CentreSums> centres;         // (stream, book) -> sums
  std::map<int, std::array<double, 6>> transitions;          // record -> stay[3], move[3] (value-initialised)
};

// Adds the state's share of frame t: occupancy x the posterior of each of its
// Gaussians within the stream's mixture, to the weights and, with
// `centres`, to the sums of the Gaussians' centres.
void AddFrame(const AcousticModel& model, FrameScorer& scorer, const Features& features,
              UtteranceStatistics& stats, int t, int state, double occupancy, bool centres) {
  // A state's counts are sized on its first visit, one entry per Gaussian of each stream.
  std::vector<std::vector<double>>& counts = stats.mixtures[state];
  const StateMixtures& mixtures = model.states[static_cast<std::size_t>(state)];
  if (counts.empty()) {
    for (const std::vector<float>& weights : mixtures.logWeights) counts.emplace_back(weights.size(), 0.0);
  }
  std::vector<double> posteriors;
  for (int s = 0; s < model.streams(); ++s) {
    scorer.Posteriors(t, state, s, &posteriors);
    std::vector<double>& stream_counts = counts[static_cast<std::size_t>(s)];
    for (std::size_t g = 0; g < posteriors.size(); ++g) stream_counts[g] += occupancy * posteriors[g];
    if (!centres) continue;
    const CodeBook& book = model.Book(s, state);
    // Sums are keyed by stream and book index, so states sharing a book add into the same sums.
    CentreSums& sums = stats.centres[{s, mixtures.books[static_cast<std::size_t>(s)]}];
    if (sums.occupancy.empty()) {
      sums.occupancy.assign(book.size(), 0.0);
      sums.sum.assign(book.size() * static_cast<std::size_t>(book.dim), 0.0);
    }
    const float* x = features.streams[static_cast<std::size_t>(s)].Frame(t);
    for (std::size_t g = 0; g < posteriors.size(); ++g) {
      const double share = occupancy * posteriors[g];
      if (share <= 0.0) continue;
      sums.occupancy[g] += share;
      for (int d = 0; d < book.dim; ++d) sums.sum[g * static_cast<std::size_t>(book.dim) + d] += share * x[d];
    }
  }
}

// b[j][t]: the log likelihood of chain position j at frame t.
std::vector<double> Emissions(const AcousticModel& model, const Chain& chain, FrameScorer& scorer) {
  // Every State call gets a weight of 1 for each stream.
  const std::vector<float> ones(static_cast<std::size_t>(model.streams()), 1.0f);
  const int frames = scorer.frames();
  std::vector<double> b(static_cast<std::size_t>(chain.size()) * frames);
  // Positions of the same state share their scores.
  std::map<int, int> first_position;
  for (int j = 0; j < chain.size(); ++j) {
    // A state met again in the chain, such as a repeated phone, is scored once; later positions
    // copy the first position's row.
    const auto [seen, inserted] = first_position.emplace(chain.state[j], j);
    for (int t = 0; t < frames; ++t) {
      b[static_cast<std::size_t>(j) * frames + t] =
          inserted ? scorer.State(t, chain.state[j], ones)
                   : b[static_cast<std::size_t>(seen->second) * frames + t];
    }
  }
  return b;
}

// These matrices are stored position by position, with each position's frames consecutive.
double& At(std::vector<double>& m, int j, int t, int frames) {
  return m[static_cast<std::size_t>(j) * frames + t];
}
double At(const std::vector<double>& m, int j, int t, int frames) {
  return m[static_cast<std::size_t>(j) * frames + t];
}

// Viterbi over the chain: positions per frame and the path's score.
std::vector<int> BestPath(const Chain& chain, const std::vector<double>& b, int frames, double* score) {
  const int n = chain.size();
  std::vector<double> delta(static_cast<std::size_t>(n) * frames, kNone);
  std::vector<std::uint8_t> moved(delta.size(), 0);
  At(delta, 0, 0, frames) = At(b, 0, 0, frames);
  for (int t = 1; t < frames; ++t) {
    // A position is reachable at frame t only if it is at most t, since there is one move per
    // frame, and at least n − (frames − t), so the end is still reachable. For example, n = 6 and
    // 10 frames give positions 0–2 at t = 2 and 4–5 at t = 8.
    const int first = std::max(0, n - (frames - t));
    const int last = std::min(n - 1, t);
    for (int j = first; j <= last; ++j) {
      const double stay = At(delta, j, t - 1, frames) + chain.stay[j];
      const double move = j > 0 ? At(delta, j - 1, t - 1, frames) + chain.move[j - 1] : kNone;
      // On a tie the path stays.
      const bool from_previous = move > stay;
      At(delta, j, t, frames) = (from_previous ? move : stay) + At(b, j, t, frames);
      moved[static_cast<std::size_t>(j) * frames + t] = from_previous ? 1 : 0;
    }
  }
  *score = At(delta, n - 1, frames - 1, frames) + chain.move[n - 1];
  std::vector<int> path(frames);
  int j = n - 1;
  // Backtracking starts from the last position at the last frame; each moved flag steps one
  // position back.
  for (int t = frames - 1; t >= 0; --t) {
    path[t] = j;
    if (t > 0 && moved[static_cast<std::size_t>(j) * frames + t]) --j;
  }
  return path;
}

UtteranceStatistics Collect(const AcousticModel& model, const TrainingUtterance& u, bool uniform,
                            bool viterbi, bool centres) {
  UtteranceStatistics stats;
  const Features& features = *u.features;
  FrameScorer scorer(model, features);
  const Chain chain = MakeChain(model, u.hmms);
  const int n = chain.size();
  const int T = features.frames;
  // Every position needs at least one frame, so an utterance with fewer frames than positions is
  // not used.
  if (n == 0 || T < n) return stats;
  stats.used = true;
  stats.frames = T;
  auto count_transition = [&](int j, bool stay, double amount) {
    stats.transitions[chain.transition[j]][(stay ? 0 : 3) + chain.slot[j]] += amount;
  };
  if (uniform || viterbi) {
    std::vector<int> path(T);
    if (uniform) {
      // t·n/T is computed in 64 bits. For example, n = 3 and T = 7 give positions 0,0,0,1,1,2,2.
      for (int t = 0; t < T; ++t) path[t] = static_cast<int>(static_cast<long long>(t) * n / T);
    } else {
      const std::vector<double> b = Emissions(model, chain, scorer);
      path = BestPath(chain, b, T, &stats.logLikelihood);
    }
    for (int t = 0; t < T; ++t) {
      AddFrame(model, scorer, features, stats, t, chain.state[path[t]], 1.0, centres);
      // A frame counts as a stay when the next frame keeps its position; the last frame counts as
      // a move out of the chain.
      count_transition(path[t], t + 1 < T && path[t + 1] == path[t], 1.0);
    }
    return stats;
  }
  const std::vector<double> b = Emissions(model, chain, scorer);
  std::vector<double> alpha(static_cast<std::size_t>(n) * T, kNone), beta(alpha.size(), kNone);
  At(alpha, 0, 0, T) = At(b, 0, 0, T);
  for (int t = 1; t < T; ++t) {
    const int first = std::max(0, n - (T - t));
    const int last = std::min(n - 1, t);
    for (int j = first; j <= last; ++j) {
      double sum = At(alpha, j, t - 1, T) + chain.stay[j];
      if (j > 0) sum = LogAdd(sum, At(alpha, j - 1, t - 1, T) + chain.move[j - 1]);
      At(alpha, j, t, T) = sum + At(b, j, t, T);
    }
  }
  // Only the last position may end the utterance, so the other positions at the last frame stay at
  // kNone.
  At(beta, n - 1, T - 1, T) = chain.move[n - 1];
  for (int t = T - 2; t >= 0; --t) {
    const int first = std::max(0, n - (T - t));
    const int last = std::min(n - 1, t);
    for (int j = first; j <= last; ++j) {
      double sum = chain.stay[j] + At(b, j, t + 1, T) + At(beta, j, t + 1, T);
      if (j + 1 < n) sum = LogAdd(sum, chain.move[j] + At(b, j + 1, t + 1, T) + At(beta, j + 1, t + 1, T));
      At(beta, j, t, T) = sum;
    }
  }
  // The same exit term ends alpha and starts beta, so each frame's gammas sum to 1.
  const double total = At(alpha, n - 1, T - 1, T) + chain.move[n - 1];
  stats.logLikelihood = total;
  // A total that is not finite means no path has positive probability, and the utterance is
  // dropped.
  if (!std::isfinite(total)) {
    stats.used = false;
    return stats;
  }
  for (int t = 0; t < T; ++t) {
    const int first = std::max(0, n - (T - t));
    const int last = std::min(n - 1, t);
    for (int j = first; j <= last; ++j) {
      const double gamma = std::exp(At(alpha, j, t, T) + At(beta, j, t, T) - total);
      // Occupancies below 1e-8 are skipped, since they add nearly nothing.
      if (gamma < 1e-8) continue;
      AddFrame(model, scorer, features, stats, t, chain.state[j], gamma, centres);
      if (t + 1 < T) {
        // The stay share is the joint posterior of staying. The move share is the rest of gamma,
        // floored at 0 against rounding; at the last frame all of gamma counts as leaving.
        const double stay =
            std::exp(At(alpha, j, t, T) + chain.stay[j] + At(b, j, t + 1, T) + At(beta, j, t + 1, T) - total);
        count_transition(j, true, stay);
        count_transition(j, false, std::max(0.0, gamma - stay));
      } else {
        count_transition(j, false, gamma);
      }
    }
  }
  return stats;
}

}  // namespace

PassResult Reestimation::UniformSegmentation(const std::vector<TrainingUtterance>& utterances) {
  return Pass(utterances, Mode::kUniform);
}
PassResult Reestimation::Viterbi(const std::vector<TrainingUtterance>& utterances) {
  return Pass(utterances, Mode::kViterbi);
}
PassResult Reestimation::BaumWelch(const std::vector<TrainingUtterance>& utterances) {
  return Pass(utterances, Mode::kBaumWelch);
}

PassResult Reestimation::Pass(const std::vector<TrainingUtterance>& utterances, Mode mode) {
  // The per-state mixture accumulators start empty and take their shape from the first statistics
  // that reach them.
  std::vector<std::vector<std::vector<double>>> mixtures(model_.states.size());
  std::map<std::pair<int, int>, CentreSums> centres;
  std::vector<std::array<double, 6>> transitions(model_.transitions.size());
  for (auto& t : transitions) t.fill(0.0);
  PassResult result;
  double log_likelihood = 0.0;
  // Within a batch each Collect writes only its own element; merging runs serially in utterance
  // order, so the sums do not depend on the number of jobs.
  for (std::size_t start = 0; start < utterances.size(); start += kBatch) {
    const std::size_t count = std::min(kBatch, utterances.size() - start);
    std::vector<UtteranceStatistics> batch(count);
    wrendle::ParallelFor(count, jobs_, [&](std::size_t i) {
      batch[i] = Collect(model_, utterances[start + i], mode == Mode::kUniform, mode == Mode::kViterbi,
                         update_centres_);
    });
    for (UtteranceStatistics& stats : batch) {
      if (!stats.used) continue;
      ++result.utterances;
      result.frames += stats.frames;
      log_likelihood += stats.logLikelihood;
      for (auto& [state, counts] : stats.mixtures) {
        std::vector<std::vector<double>>& sum = mixtures[static_cast<std::size_t>(state)];
        if (sum.empty()) {
          sum = counts;
          continue;
        }
        for (std::size_t s = 0; s < counts.size(); ++s)
          for (std::size_t g = 0; g < counts[s].size(); ++g) sum[s][g] += counts[s][g];
      }
      for (auto& [book, sums] : stats.centres) {
        CentreSums& total = centres[book];
        if (total.occupancy.empty()) {
          total = std::move(sums);
          continue;
        }
        for (std::size_t g = 0; g < sums.occupancy.size(); ++g) total.occupancy[g] += sums.occupancy[g];
        for (std::size_t i = 0; i < sums.sum.size(); ++i) total.sum[i] += sums.sum[i];
      }
      for (const auto& [record, counts] : stats.transitions)
        for (int i = 0; i < 6; ++i) transitions[record][i] += counts[i];
    }
  }
  // Per-frame average over the used utterances, or 0 when none were used.
  result.logLikelihood = result.frames > 0 ? log_likelihood / static_cast<double>(result.frames) : 0.0;

  for (std::size_t state = 0; state < mixtures.size(); ++state) {
    for (std::size_t s = 0; s < mixtures[state].size(); ++s) {
      const std::vector<double>& counts = mixtures[state][s];
      double occupancy = 0.0;
      for (double c : counts) occupancy += c;
      // A state or stream with no occupancy keeps its weights.
      if (occupancy <= 0.0) continue;
      std::vector<double> weights(counts.size());
      double total = 0.0;
      for (std::size_t g = 0; g < counts.size(); ++g)
        total += weights[g] = std::max(counts[g] / occupancy, kWeightFloor);
      for (std::size_t g = 0; g < counts.size(); ++g)
        model_.states[state].logWeights[s][g] = static_cast<float>(std::log(weights[g] / total));
    }
  }
  if (update_centres_) {
    for (const auto& [key, sums] : centres) {
      CodeBook& book =
          model_.books[static_cast<std::size_t>(key.first)][static_cast<std::size_t>(key.second)];
      const auto dim = static_cast<std::size_t>(book.dim);
      for (std::size_t g = 0; g < sums.occupancy.size(); ++g) {
        // A Gaussian with occupancy below kMinCentreOccupancy keeps its old centre.
        if (sums.occupancy[g] < kMinCentreOccupancy) continue;
        for (std::size_t d = 0; d < dim; ++d)
          book.centres[g * dim + d] = static_cast<float>(sums.sum[g * dim + d] / sums.occupancy[g]);
      }
    }
    model_.QuantiseCentres();
  }
  for (std::size_t record = 0; record < transitions.size(); ++record) {
    for (int i = 0; i < 3; ++i) {
      const double stay = transitions[record][i], move = transitions[record][3 + i];
      // Records with no counts keep their values. The clamp keeps both logs finite in the next
      // MakeChain.
      if (stay + move <= 0.0) continue;
      model_.transitions[record].stay[i] =
          std::clamp(stay / (stay + move), kTransitionFloor, 1.0 - kTransitionFloor);
    }
  }
  return result;
}

double ForwardLogLikelihood(const AcousticModel& model, const TrainingUtterance& utterance) {
  // Forward pass only, with no centre sums; an unusable utterance gives kNone.
  const UtteranceStatistics stats = Collect(model, utterance, false, false, false);
  return stats.used ? stats.logLikelihood : kNone;
}

std::vector<int> ViterbiAlignment(const AcousticModel& model, const TrainingUtterance& utterance,
                                  double* score, std::vector<int>* states) {
  const Chain chain = MakeChain(model, utterance.hmms);
  FrameScorer scorer(model, *utterance.features);
  *score = kNone;
  // An empty chain, or fewer frames than positions, gives an empty path with the score left at
  // kNone.
  if (chain.size() == 0 || scorer.frames() < chain.size()) return {};
  const std::vector<double> b = Emissions(model, chain, scorer);
  std::vector<int> path = BestPath(chain, b, scorer.frames(), score);
  if (states) {
    states->resize(path.size());
    for (std::size_t t = 0; t < path.size(); ++t)
      (*states)[t] = chain.state[static_cast<std::size_t>(path[t])];
  }
  // With three positions per HMM, position / 3 gives the index into utterance.hmms; for example,
  // position 7 becomes HMM 2.
  for (int& j : path) j /= 3;
  return path;
}

}  // namespace train_acoustic_model
