/*
 * Scores how far apart two lists of segments are, in two variants that share one matching step.
 * Describe keeps at most kMaxComparedSegments segments of each list and gives each one a direction
 * and a length share. MatchRounds pairs segments of `p` with segments of `q` under a cost function
 * that each variant supplies. ReferenceSegmentDistanceA then charges matched pairs by bands of
 * their cost and unmatched segments of `p` by their length. ReferenceSegmentDistanceB also charges
 * unclaimed segments of `q`, and it scales the sum up when the matched segments of `q` do not
 * follow the order of `p`.
 */
#include "kernel/tests/reference_segment_distance.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace kernel_reference {

using kernel::kMaxComparedSegments;
using kernel::SegmentRecord;
namespace {

// The starting price of every segment of `q`, so any cost below it can claim a free segment.
constexpr int kFreeCost = 30000;
// A cap on matching rounds, because a displaced segment of `p` may be displaced again in later
// rounds.
constexpr int kMaxRounds = 1000;

struct Described {
  SegmentRecord segment;
  int direction;
  // The segment's share of the list's total Manhattan length, scaled so that the whole list sums
  // to about 250.
  int rel;
};

std::vector<Described> Describe(std::span<const SegmentRecord> list) {
  const std::size_t n = std::min(list.size(), kMaxComparedSegments);
  int total = 0;
  for (std::size_t i = 0; i < n; ++i) total += list[i].manhattan();
  std::vector<Described> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Integer division truncates, so lengths 30 and 70 give rel 75 and 175. When every length is
    // zero, rel is 0 rather than a division by zero.
    out.push_back({list[i], list[i].direction(), total == 0 ? 0 : 250 * list[i].manhattan() / total});
  }
  return out;
}

int CyclicGap(int a, int b) {
  // Directions lie on a cycle of 8, so directions 7 and 0 are a gap of 1 apart, not 7.
  const int gap = std::abs(a - b) % 8;
  return std::min(gap, 8 - gap);
}

bool ConnectingStroke(const Described& s) {
  // Segments of this kind are never offered a partner by MatchRounds.
  return s.segment.link >= 16 && s.direction >= 1 && s.direction <= 4;
}

int BaseCost(const Described& a, const Described& b) {
  return std::abs(a.rel - b.rel) + std::abs(a.segment.x0 - b.segment.x0) +
         std::abs(a.segment.y0 - b.segment.y0) + std::abs(a.segment.x1 - b.segment.x1) +
         std::abs(a.segment.y1 - b.segment.y1);
}

// Rounds of matching: each unmatched segment of `p` takes the cheapest
// segment of `q` whose holder paid more. Returns the partner in `q` per
// segment of `p` (-1 none) and the cost paid.
template <typename Cost>
void MatchRounds(const std::vector<Described>& p, const std::vector<Described>& q, Cost cost,
                 std::vector<int>& partner, std::vector<int>& paid) {
  partner.assign(p.size(), -1);
  paid.assign(p.size(), 0);
  std::vector<int> holder(q.size(), -1);
  std::vector<int> holder_cost(q.size(), kFreeCost);
  for (int round = 0; round < kMaxRounds; ++round) {
    bool matched_any = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
      // Already matched and connecting segments do not bid. A segment displaced in an earlier
      // round bids again here.
      if (partner[i] >= 0 || ConnectingStroke(p[i])) continue;
      int best = -1;
      int best_cost = 0;
      for (std::size_t j = 0; j < q.size(); ++j) {
        const int c = cost(i, j);
        // The cost must be strictly below the current holder's cost, so on a tie the holder keeps
        // the segment.
        if (c < holder_cost[j] && (best < 0 || c < best_cost)) {
          best = static_cast<int>(j);
          best_cost = c;
        }
      }
      if (best < 0) continue;
      // The displaced segment of `p` loses its partner. Its `paid` value is stale, but it is only
      // read while a partner is set.
      if (holder[best] >= 0) partner[static_cast<std::size_t>(holder[best])] = -1;
      holder[best] = static_cast<int>(i);
      holder_cost[best] = best_cost;
      partner[i] = best;
      paid[i] = best_cost;
      matched_any = true;
    }
    if (!matched_any) return;
    bool all_matched = true;
    for (std::size_t i = 0; i < p.size(); ++i) {
      if (partner[i] < 0 && !ConnectingStroke(p[i])) all_matched = false;
    }
    if (all_matched) return;
  }
}

}  // namespace

int ReferenceSegmentDistanceA(std::span<const SegmentRecord> p_list, std::span<const SegmentRecord> q_list) {
  const std::vector<Described> p = Describe(p_list);
  const std::vector<Described> q = Describe(q_list);
  auto cost = [&](std::size_t i, std::size_t j) {
    // Directions more than one step apart get a flat price of 160, whatever their positions.
    if (CyclicGap(p[i].direction, q[j].direction) > 1) return 160;
    int c = BaseCost(p[i], q[j]);
    if (p[i].direction != q[j].direction) c = static_cast<int>(c * 1.2);
    if (j < p.size() && p[j].direction % 2 == 1) c = static_cast<int>(c * 1.2);
    return c;
  };
  std::vector<int> partner;
  std::vector<int> paid;
  MatchRounds(p, q, cost, partner, paid);
  int sum = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (partner[i] >= 0) {
      const int k = paid[i];
      // Cost bands: for example, k = 50 adds 20 and k = 70 adds 35, while a cost below 10 adds
      // nothing.
      if (k >= 61) {
        sum += static_cast<int>(k * 0.5);
      } else if (k >= 41) {
        sum += static_cast<int>(k * 0.4);
      } else if (k >= 10) {
        sum += static_cast<int>(k * 0.2);
      }
      continue;
    }
    // Unmatched segments, connecting strokes included, are charged by length. A length of 10
    // normally costs 45.
    const int length = p[i].segment.manhattan();
    double factor = 4.5;
    // With link 17 or more, directions 1 to 4 are connecting strokes and cost only half their
    // length. Direction 5 costs double its length, but only in lists of more than five segments.
    if (p[i].segment.link >= 17) {
      if (p[i].direction >= 1 && p[i].direction <= 4) {
        factor = 0.5;
      } else if (p.size() > 5 && p[i].direction == 5) {
        factor = 2.0;
      }
    }
    sum += static_cast<int>(length * factor);
  }
  return sum;
}

int ReferenceSegmentDistanceB(std::span<const SegmentRecord> p_list, std::span<const SegmentRecord> q_list) {
  const std::vector<Described> p = Describe(p_list);
  const std::vector<Described> q = Describe(q_list);
  auto cost = [&](std::size_t i, std::size_t j) {
    const int gap = CyclicGap(p[i].direction, q[j].direction);
    const int c = BaseCost(p[i], q[j]);
    // Mismatched directions are not priced out as in variant A. They only make the cost dearer, by
    // 20% for one step and 80% for more.
    if (gap == 1) return static_cast<int>(c * 1.2);
    if (gap > 1) return static_cast<int>(c * 1.8);
    return c;
  };
  std::vector<int> partner;
  std::vector<int> paid;
  MatchRounds(p, q, cost, partner, paid);
  double sum = 0;
  std::vector<int> partner_of_q(q.size(), -1);
  for (std::size_t i = 0; i < p.size(); ++i) {
    // Connecting strokes add nothing here, whether or not they were matched.
    if (ConnectingStroke(p[i])) continue;
    if (partner[i] >= 0) {
      const int k = paid[i];
      // A cost of 41 or more counts in full, and a lower cost counts at half.
      sum += k >= 41 ? k : static_cast<int>(k * 0.5);
      // Each segment of `q` has at most one holder, so this inverse map never has two entries for
      // the same segment.
      partner_of_q[static_cast<std::size_t>(partner[i])] = static_cast<int>(i);
    } else {
      sum += 2 * (p[i].segment.manhattan() + p[i].rel);
    }
  }
  int out_of_order = 0;
  int latest = -1;
  bool broken_sequence = false;
  for (std::size_t j = 0; j < q.size(); ++j) {
    const int mine = partner_of_q[j];
    if (mine < 0) {
      // A segment of `q` that no one claimed costs its length plus its share once. An unmatched
      // segment of `p` costs twice that.
      sum += q[j].segment.manhattan() + q[j].rel;
      continue;
    }
    if (mine < latest) ++out_of_order;
    latest = std::max(latest, mine);
    // For example, partners 0, 2, 1 give one out-of-order step (1 after 2) and also a broken
    // sequence, since 2 does not follow 0 by one.
    if (j > 0 && partner_of_q[j - 1] >= 0 && mine != partner_of_q[j - 1] + 1) broken_sequence = true;
  }
  // Each of the two penalties multiplies the sum by 1.5, and the result is truncated to an integer
  // each time.
  if (out_of_order > 3) sum = static_cast<int>(sum * 1.5);
  if (broken_sequence) sum = static_cast<int>(sum * 1.5);
  return static_cast<int>(sum);
}

}  // namespace kernel_reference
