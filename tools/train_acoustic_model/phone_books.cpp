// The phones' own code books: from the alignment of the model trained on the
// shared code books, each phone's frames are clustered into its code book of
// every stream, after the normalisation was rescaled to the phones' pooled
// deviation.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "common/parallel_for.h"
#include "tools/train_acoustic_model/acoustic_training.h"
#include "tools/train_acoustic_model/discriminant.h"
#include "tools/train_acoustic_model/reestimation.h"

namespace train_acoustic_model {

namespace {

// Refers to a frame by utterance and index instead of copying the vector. Reads through it
// therefore see whatever the utterance's normalised features hold at that moment, including values
// renormalised after the alignment.
struct AlignedFrame {
  const Utterance* utterance;
  int t;
  int state;
};

// Every frame of the utterances with the state the context-free model aligns
// it with, grouped by the HMM of that state in the order of the utterances.
std::vector<std::vector<AlignedFrame>> AlignByHmm(const AcousticModel& model,
                                                  const std::vector<Utterance*>& utterances, unsigned jobs) {
  // A state listed by several HMMs belongs to the first HMM that lists it; for example, a state in
  // HMMs 2 and 5 maps to 2.
  std::vector<int> hmm_of_state(model.states.size(), -1);
  for (std::size_t h = 0; h < model.hmms.size(); ++h)
    for (int s : model.hmms[h].states)
      if (hmm_of_state[static_cast<std::size_t>(s)] < 0)
        hmm_of_state[static_cast<std::size_t>(s)] = static_cast<int>(h);
  // Each utterance writes only its own slot, so the parallel alignments never share an entry.
  std::vector<std::vector<int>> aligned(utterances.size());  // empty: not aligned
  wrendle::ParallelFor(utterances.size(), jobs, [&](std::size_t i) {
    const Utterance* u = utterances[i];
    const TrainingUtterance sequence{&u->normalised, PhoneSequence(model, u->labels)};
    if (sequence.hmms.empty()) return;
    double score = 0.0;
    std::vector<int> states;
    // An alignment that yields no path, such as one with fewer frames than chain positions, leaves
    // the slot empty, and the utterance is skipped.
    if (!ViterbiAlignment(model, sequence, &score, &states).empty()) aligned[i] = std::move(states);
  });
  std::vector<std::vector<AlignedFrame>> frames(model.hmms.size());
  // Grouping runs after the parallel pass, so each HMM's frames come in utterance order and then
  // frame order, whatever the number of jobs.
  for (std::size_t i = 0; i < utterances.size(); ++i) {
    const Utterance* u = utterances[i];
    const std::vector<int>& states = aligned[i];
    if (states.empty()) continue;
    for (int t = 0; t < u->normalised.frames; ++t) {
      const int state = states[static_cast<std::size_t>(t)];
      frames[static_cast<std::size_t>(hmm_of_state[static_cast<std::size_t>(state)])].push_back(
          {u, t, state});
    }
  }
  return frames;
}

// Per stream and dimension, the deviation of the frames from their HMM's
// mean, pooled over the HMMs (in the current normalised units).
std::vector<std::vector<double>> PooledDeviation(const AcousticModel& model,
                                                 const std::vector<std::vector<AlignedFrame>>& by_hmm) {
  // Sums each HMM's squared deviations from its own mean and divides by all aligned frames, giving
  // a within-HMM deviation. For example, frames 1 and 3 in one HMM add 2, frames 10 and 10 in
  // another add 0, and 4 frames give sqrt(2/4) ≈ 0.71.
  std::vector<std::vector<double>> squares;
  double count = 0;
  for (const std::vector<float>& means : model.normalisation.means) squares.emplace_back(means.size(), 0.0);
  for (const std::vector<AlignedFrame>& frames : by_hmm) {
    if (frames.empty()) continue;
    for (int s = 0; s < model.streams(); ++s) {
      const int dim = static_cast<int>(squares[static_cast<std::size_t>(s)].size());
      std::vector<double> sum(static_cast<std::size_t>(dim), 0.0), square(static_cast<std::size_t>(dim), 0.0);
      for (const AlignedFrame& f : frames) {
        const float* x = f.utterance->normalised.streams[static_cast<std::size_t>(s)].Frame(f.t);
        for (int d = 0; d < dim; ++d) {
          sum[static_cast<std::size_t>(d)] += x[d];
          square[static_cast<std::size_t>(d)] += static_cast<double>(x[d]) * x[d];
        }
      }
      const double n = static_cast<double>(frames.size());
      for (int d = 0; d < dim; ++d) {
        const double mean = sum[static_cast<std::size_t>(d)] / n;
        squares[static_cast<std::size_t>(s)][static_cast<std::size_t>(d)] +=
            square[static_cast<std::size_t>(d)] - n * mean * mean;
      }
    }
    count += static_cast<double>(frames.size());
  }
  for (std::vector<double>& stream : squares)
    for (double& v : stream) v = count > 0 ? std::sqrt(std::max(v / count, 1e-6)) : 1.0;
  return squares;
}

// Stream 0's discriminant projection from the aligned frames, classes the
// states, in the units that make its spherical Gaussians score -0.5 x the
// squared distance; the shared code books of stream 0 move with it.
void ProjectStreamZero(AcousticModel& model, const std::vector<std::vector<AlignedFrame>>& by_hmm, int kept) {
  const int dim = static_cast<int>(model.normalisation.means.front().size());
  // The classes are model states rather than HMMs, one per state index.
  ScatterStatistics statistics(dim, static_cast<int>(model.states.size()));
  for (const std::vector<AlignedFrame>& frames : by_hmm)
    for (const AlignedFrame& f : frames) statistics.Add(f.state, f.utterance->normalised.streams.front().Frame(f.t));
  // factor = sqrt(2 · weight / dim); for example, weight 10 and dim 20 give 1. Its reciprocal is
  // passed to DiscriminantProjection.
  const double factor = std::sqrt(2.0 * model.logDensityWeight / static_cast<double>(dim));
  model.normalisation.projection = DiscriminantProjection(statistics, kept, 1.0 / factor);
  const std::vector<float>& m = model.normalisation.projection;
  // With no projection, the shared centres of stream 0 stay as they are.
  if (m.empty()) return;
  const auto n = static_cast<std::size_t>(dim);
  // Only the books already in stream 0 are present at this point. Each centre goes through the
  // same matrix as the vectors, so centres and projected frames stay in one space. Results go to a
  // new buffer because every row reads the whole old centre.
  for (CodeBook& book : model.books.front()) {
    std::vector<float> centres(book.centres.size());
    for (std::size_t g = 0; g < book.size(); ++g)
      for (std::size_t r = 0; r < n; ++r) {
        float sum = 0.0f;
        for (std::size_t c = 0; c < n; ++c) sum += m[r * n + c] * book.Centre(g)[c];
        centres[g * n + r] = sum;
      }
    book.centres = std::move(centres);
  }
}

}  // namespace

std::vector<double> TrainPhoneBooks(AcousticModel& model, const std::vector<Utterance*>& utterances,
                                    const TrainingOptions& options, std::ostream& log) {
  // The alignment uses the model and features as they stand, before any rescaling below.
  std::vector<std::vector<AlignedFrame>> by_hmm = AlignByHmm(model, utterances, options.jobs);

  // Scores of -0.5 x the squared distance in units of the pooled deviation:
  // the database scores log density weight / dimension x the squared distance.
  const std::vector<std::vector<double>> deviation = PooledDeviation(model, by_hmm);
  // Runs after the pooled deviation, which stays in the units the alignment used.
  if (options.discriminantDims > 0) ProjectStreamZero(model, by_hmm, options.discriminantDims);
  // With a projection, stream 0's units come from the projection, so its scales are left as they
  // are.
  for (int s = options.discriminantDims > 0 ? 1 : 0; s < model.streams(); ++s) {
    std::vector<float>& scales = model.normalisation.scales[static_cast<std::size_t>(s)];
    // Multiplying the scale by the deviation and the factor makes the pooled deviation 1/factor in
    // the new units. For example, scale 2, deviation 0.5, weight 8 and 16 dims give a factor of 1
    // and a new scale of 1.
    const double factor = std::sqrt(2.0 * model.logDensityWeight / static_cast<double>(scales.size()));
    for (std::size_t d = 0; d < scales.size(); ++d)
      scales[d] = static_cast<float>(scales[d] * deviation[static_cast<std::size_t>(s)][d] * factor);
  }
  // Must precede the clustering, because the frames in by_hmm are read through the utterances and
  // so pick up the new units.
  wrendle::ParallelFor(utterances.size(), options.jobs,
                       [&](std::size_t i) { NormaliseUtterance(model, *utterances[i]); });

  int phones = 0;
  KMeansOptions kmeans;
  kmeans.jobs = options.jobs;
  for (std::size_t h = 0; h < by_hmm.size(); ++h) {
    const std::vector<AlignedFrame>& frames = by_hmm[h];
    if (frames.empty()) continue;
    ++phones;
    // Frames per Gaussian set the book size, clamped to between 1 and phoneGaussians. For example,
    // 1000 frames at 50 per Gaussian give 20, capped to 16 when phoneGaussians is 16; 30 frames
    // give 0, raised to 1.
    kmeans.size = static_cast<std::size_t>(
        std::clamp(static_cast<int>(frames.size()) / options.framesPerGaussian, 1, options.phoneGaussians));
    for (int s = 0; s < model.streams(); ++s) {
      const auto dim =
          static_cast<std::size_t>(model.normalisation.means[static_cast<std::size_t>(s)].size());
      std::vector<float> data;
      data.reserve(frames.size() * dim);
      for (const AlignedFrame& f : frames) {
        const float* x = f.utterance->normalised.streams[static_cast<std::size_t>(s)].Frame(f.t);
        data.insert(data.end(), x, x + dim);
      }
      std::vector<CodeBook>& books = model.books[static_cast<std::size_t>(s)];
      // The new book's index is the count taken before push_back.
      const int book = static_cast<int>(books.size());
      books.push_back(TrainCodeBook(data, static_cast<int>(dim), kmeans));
      // The states' weights from the nearest centres of their own frames.
      std::vector<std::size_t> nearest(frames.size());
      wrendle::ParallelFor(frames.size(), options.jobs,
                           [&](std::size_t i) { nearest[i] = NearestCentre(books.back(), &data[i * dim]); });
      for (int state : model.hmms[h].states) {
        std::vector<double> counts(books.back().size(), 0.0);
        for (std::size_t i = 0; i < frames.size(); ++i)
          if (frames[i].state == state) counts[nearest[i]] += 1.0;
        double total = 0.0;
        for (double& c : counts) total += c = std::max(c, 0.0) + kWeightFloor;
        StateMixtures& mixtures = model.states[static_cast<std::size_t>(state)];
        // Every state of the HMM points to the HMM's new book in this stream.
        mixtures.books[static_cast<std::size_t>(s)] = book;
        std::vector<float>& weights = mixtures.logWeights[static_cast<std::size_t>(s)];
        weights.resize(counts.size());
        for (std::size_t g = 0; g < counts.size(); ++g)
          weights[g] = static_cast<float>(std::log(counts[g] / total));
      }
    }
  }
  // Called once, after every new book of every phone is in place.
  model.QuantiseCentres();
  log << "code books of their own for " << phones << " phones, at most " << options.phoneGaussians
      << " Gaussians each\n";

  std::vector<TrainingUtterance> sequences;
  // Sequences are built from the renormalised features; utterances that give no HMMs are left out.
  for (const Utterance* u : utterances) {
    std::vector<int> hmms = PhoneSequence(model, u->labels);
    if (!hmms.empty()) sequences.push_back({&u->normalised, std::move(hmms)});
  }
  Reestimation reestimation(model, options.jobs, true);
  std::vector<double> curve;
  for (int i = 1; i <= options.phoneIterations; ++i) {
    const PassResult r = reestimation.BaumWelch(sequences);
    ReportPass(log, "Baum-Welch (phones)", i, r);
    // Each entry is the pass's log likelihood per frame, one per iteration, so the curve is empty
    // when phoneIterations is 0.
    curve.push_back(r.logLikelihood);
  }
  return curve;
}

}  // namespace train_acoustic_model
