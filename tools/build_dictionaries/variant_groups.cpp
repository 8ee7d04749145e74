/*
 * Splits one character's sample feature vectors into at most `count` groups by k-medoids. It first
 * fills a symmetric matrix of squared-difference sums. It then seeds the medoids with the vector
 * of least total distance, then greedily with whichever vector lies farthest from every medoid
 * chosen so far. Next it alternates two steps for at most kMaxRounds rounds: assigning each vector
 * to its nearest medoid, and moving each medoid to the member with the least distance sum within
 * its group. Every tie goes to the lower index, so the same input always gives the same groups.
 */
#include "tools/build_dictionaries/variant_groups.h"

#include <algorithm>
#include <limits>

#include "kernel/feature_distance.h"

namespace build_dictionaries {
namespace {

// Caps the exchange rounds; the loop also stops as soon as a round moves no medoid.
constexpr int kMaxRounds = 20;

// Index of the least value; the first on ties.
template <typename Values>
std::size_t ArgMin(const Values& values) {
  return static_cast<std::size_t>(std::min_element(values.begin(), values.end()) - values.begin());
}

}  // namespace

std::vector<VariantGroup> GroupVariants(std::span<const std::span<const std::uint8_t>> vectors,
                                        std::size_t count) {
  const std::size_t n = vectors.size();
  if (n == 0 || count == 0) return {};
  // The n × n matrix is row-major, and its diagonal stays zero from value-initialisation. Each
  // pair is computed once and mirrored, using the length of vectors[i], so all vectors must share
  // one length.
  std::vector<std::int64_t> distance(n * n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      distance[i * n + j] = distance[j * n + i] =
          kernel::SquaredDifferenceSum(vectors[i].data(), vectors[j].data(), vectors[i].size());
    }
  }
  const auto d = [&](std::size_t i, std::size_t j) { return distance[i * n + j]; };

  // spread[i] sums vector i's distances to all others. For example, with d01 = 1, d02 = 4 and d12
  // = 9 the spreads are 5, 10 and 13, so vector 0 starts.
  std::vector<std::int64_t> spread(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) spread[i] += d(i, j);
  }
  std::vector<std::size_t> medoids = {ArgMin(spread)};
  std::vector<std::int64_t> nearest(n);
  for (std::size_t i = 0; i < n; ++i) nearest[i] = d(i, medoids[0]);
  // nearest[i] is vector i's distance to its closest medoid. Continuing the example with count 2:
  // nearest is 0, 1 and 4, so vector 2 becomes the second medoid.
  while (medoids.size() < count) {
    const std::size_t farthest =
        static_cast<std::size_t>(std::max_element(nearest.begin(), nearest.end()) - nearest.begin());
    // When every vector equals some medoid, nothing is left to separate and fewer than `count`
    // groups are made.
    if (nearest[farthest] == 0) break;
    medoids.push_back(farthest);
    for (std::size_t i = 0; i < n; ++i) nearest[i] = std::min(nearest[i], d(i, farthest));
  }

  std::vector<std::size_t> owner(n);
  // owner[i] is a position in `medoids`, not a sample index. A vector equally near two medoids
  // goes to the earlier one.
  for (int round = 0; round < kMaxRounds; ++round) {
    for (std::size_t i = 0; i < n; ++i) {
      std::vector<std::int64_t> to_medoids;
      for (const std::size_t m : medoids) to_medoids.push_back(d(i, m));
      owner[i] = ArgMin(to_medoids);
    }
    bool changed = false;
    // The strict < keeps the lowest index on ties. A group that owns no vector keeps its current
    // medoid.
    for (std::size_t g = 0; g < medoids.size(); ++g) {
      std::size_t best = medoids[g];
      std::int64_t best_sum = std::numeric_limits<std::int64_t>::max();
      for (std::size_t candidate = 0; candidate < n; ++candidate) {
        if (owner[candidate] != g) continue;
        std::int64_t sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
          if (owner[i] == g) sum += d(candidate, i);
        }
        if (sum < best_sum) {
          best_sum = sum;
          best = candidate;
        }
      }
      if (best != medoids[g]) {
        medoids[g] = best;
        changed = true;
      }
    }
    // If no medoid moved, the next assignment would be identical, so stopping loses nothing.
    if (!changed) break;
  }

  // Membership is recomputed because `owner` was set before the last medoid update.
  std::vector<VariantGroup> groups(medoids.size());
  for (std::size_t g = 0; g < medoids.size(); ++g) groups[g].medoid = medoids[g];
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<std::int64_t> to_medoids;
    for (const std::size_t m : medoids) to_medoids.push_back(d(i, m));
    groups[ArgMin(to_medoids)].members.push_back(i);
  }
  // A medoid equal to an earlier one loses all its members to that one.
  std::erase_if(groups, [](const VariantGroup& group) { return group.members.empty(); });
  return groups;
}

}  // namespace build_dictionaries
