/*
 * Plain k-means over vectors stored flat, dimension values per vector. KMeansReal seeds the
 * centres from evenly spaced input vectors. Then, for a fixed number of iterations, it assigns
 * each vector to its nearest centre in parallel (Nearest, squared Euclidean distance) and moves
 * each centre to the mean of its members, reseeding any centre left empty. KMeans rounds the
 * centres to integers.
 */
#include "tools/build_hwr_models/kmeans.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/parallel_for.h"

namespace build_hwr_models {

// Ties keep the lower centre index, since only a strictly smaller distance replaces the best.
std::size_t Nearest(const double* vector, const std::vector<double>& centres, std::size_t dimension) {
  std::size_t best = 0;
  double best_distance = std::numeric_limits<double>::max();
  const std::size_t k = centres.size() / dimension;
  for (std::size_t c = 0; c < k; ++c) {
    double distance = 0;
    for (std::size_t d = 0; d < dimension; ++d) {
      const double diff = vector[d] - centres[c * dimension + d];
      distance += diff * diff;
    }
    if (distance < best_distance) {
      best_distance = distance;
      best = c;
    }
  }
  return best;
}

std::vector<double> KMeansReal(const std::vector<double>& vectors, std::size_t dimension, std::size_t k,
                               int iterations, unsigned jobs, std::vector<std::size_t>* assignment) {
  const std::size_t count = vectors.size() / dimension;
  std::vector<double> centres(k * dimension, 0);
  if (count == 0) return centres;
  for (std::size_t c = 0; c < k; ++c) {
    // Seed c is vector c·count/k: count 100 and k 32 put seed 1 on vector 3 and seed 31 on vector
    // 96; with fewer vectors than centres the seeds repeat, and the duplicates lose every tie and
    // are reseeded as empty.
    const std::size_t from = c * count / k;
    std::copy_n(vectors.begin() + from * dimension, dimension, centres.begin() + c * dimension);
  }
  std::vector<std::size_t> nearest(count, 0);
  for (int iteration = 0; iteration < iterations; ++iteration) {
    // Each job writes only its own nearest[i]; the sums are then built serially.
    wrendle::ParallelFor(count, jobs, [&](std::size_t i) {
      nearest[i] = Nearest(&vectors[i * dimension], centres, dimension);
    });
    std::vector<double> sums(k * dimension, 0);
    std::vector<std::size_t> members(k, 0);
    for (std::size_t i = 0; i < count; ++i) {
      ++members[nearest[i]];
      for (std::size_t d = 0; d < dimension; ++d)
        sums[nearest[i] * dimension + d] += vectors[i * dimension + d];
    }
    for (std::size_t c = 0; c < k; ++c) {
      if (members[c] == 0) {
        // An empty centre restarts on a vector far from its own centre.
        const std::size_t pick = (c * 7919 + static_cast<std::size_t>(iteration) * 104729) % count;
        std::copy_n(vectors.begin() + pick * dimension, dimension, centres.begin() + c * dimension);
        continue;
      }
      for (std::size_t d = 0; d < dimension; ++d) {
        centres[c * dimension + d] = sums[c * dimension + d] / static_cast<double>(members[c]);
      }
    }
  }
  // A last assignment after the final update, so the returned assignment matches the returned
  // centres.
  wrendle::ParallelFor(
      count, jobs, [&](std::size_t i) { nearest[i] = Nearest(&vectors[i * dimension], centres, dimension); });
  if (assignment) *assignment = std::move(nearest);
  return centres;
}

std::vector<int32_t> KMeans(const std::vector<double>& vectors, std::size_t dimension, std::size_t k,
                            int iterations, unsigned jobs) {
  const std::vector<double> centres = KMeansReal(vectors, dimension, k, iterations, jobs, nullptr);
  std::vector<int32_t> rounded(centres.size());
  for (std::size_t i = 0; i < centres.size(); ++i) rounded[i] = static_cast<int32_t>(std::lround(centres[i]));
  return rounded;
}

}  // namespace build_hwr_models
