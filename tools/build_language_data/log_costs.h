// Costs of probabilities in the engine's log units, and the quantile the
// model writers choose their byte scales from.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/language_model/log_score.h"

namespace build_language_data {

// -LogValue(p): the cost of a probability.
inline int64_t Cost(double p) { return -int64_t{vok::LogValue(p)}; }

// The cost below which `share` of the costs lie; 0 for none.
inline int64_t Quantile(std::vector<int64_t> costs, double share) {
  if (costs.empty()) return 0;
  const auto at = static_cast<std::size_t>(share * static_cast<double>(costs.size() - 1));
  std::nth_element(costs.begin(), costs.begin() + static_cast<std::ptrdiff_t>(at), costs.end());
  return costs[at];
}

}  // namespace build_language_data
