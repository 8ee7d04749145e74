/*
 * Collects class-labelled frames into counts, class sums and pooled second moments. From these it
 * derives per-frame within-class and between-class covariances. A Jacobi eigensolver is used twice
 * by `DiscriminantProjection`: first to whiten the within-class spread, then to find the
 * between-class directions in whitened units. The two results are combined into the projection
 * rows. All frames must be added before `Within`, `Between` or the projection are computed.
 */
#include "tools/train_acoustic_model/discriminant.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace train_acoustic_model {

ScatterStatistics::ScatterStatistics(int dim, int classes)
    : dim_(dim),
      counts_(static_cast<std::size_t>(classes), 0.0),
      sums_(static_cast<std::size_t>(classes) * dim, 0.0),
      products_(static_cast<std::size_t>(dim) * dim, 0.0) {}

// `label` indexes `counts_` and `sums_`, so it must lie in [0, classes). Only the lower triangle
// (j ≤ i) of x x' is accumulated, and `Within` mirrors it.
void ScatterStatistics::Add(int label, const float* x) {
  const auto n = static_cast<std::size_t>(dim_);
  counts_[static_cast<std::size_t>(label)] += 1.0;
  double* sum = &sums_[static_cast<std::size_t>(label) * n];
  for (std::size_t i = 0; i < n; ++i) {
    sum[i] += x[i];
    double* row = &products_[i * n];
    for (std::size_t j = 0; j <= i; ++j) row[j] += static_cast<double>(x[i]) * x[j];
  }
  total_ += 1.0;
}

std::vector<double> ScatterStatistics::Within() const {
  const auto n = static_cast<std::size_t>(dim_);
  std::vector<double> within(n * n, 0.0);
  // With no frames, the result is an all-zero matrix.
  if (total_ <= 0.0) return within;
  // Sum of x x' minus, per class, n_c m_c m_c'.
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j <= i; ++j) within[i * n + j] = products_[i * n + j];
  for (std::size_t c = 0; c < counts_.size(); ++c) {
    if (counts_[c] <= 0.0) continue;
    const double* sum = &sums_[c * n];
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j <= i; ++j) within[i * n + j] -= sum[i] * sum[j] / counts_[c];
  }
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j <= i; ++j) within[j * n + i] = within[i * n + j] /= total_;
  return within;
}

std::vector<double> ScatterStatistics::Between() const {
  const auto n = static_cast<std::size_t>(dim_);
  std::vector<double> between(n * n, 0.0), mean(n, 0.0);
  if (total_ <= 0.0) return between;
  for (std::size_t c = 0; c < counts_.size(); ++c)
    for (std::size_t i = 0; i < n; ++i) mean[i] += sums_[c * n + i] / total_;
  for (std::size_t c = 0; c < counts_.size(); ++c) {
    if (counts_[c] <= 0.0) continue;
    std::vector<double> d(n);
    for (std::size_t i = 0; i < n; ++i) d[i] = sums_[c * n + i] / counts_[c] - mean[i];
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) between[i * n + j] += counts_[c] * d[i] * d[j] / total_;
  }
  return between;
}

void SymmetricEigen(std::vector<double> a, int n, std::vector<double>* values, std::vector<double>* vectors) {
  const auto m = static_cast<std::size_t>(n);
  std::vector<double> v(m * m, 0.0);
  for (std::size_t i = 0; i < m; ++i) v[i * m + i] = 1.0;
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0.0, diagonal = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
      diagonal += a[i * m + i] * a[i * m + i];
      for (std::size_t j = i + 1; j < m; ++j) off += a[i * m + j] * a[i * m + j];
    }
    // Sweeps stop after 100, or once the squared off-diagonal mass is negligible next to the
    // squared diagonal.
    if (off <= 1e-24 * diagonal || off == 0.0) break;
    for (std::size_t p = 0; p < m; ++p) {
      for (std::size_t q = p + 1; q < m; ++q) {
        const double apq = a[p * m + q];
        if (apq == 0.0) continue;
        const double theta = (a[q * m + q] - a[p * m + p]) / (2.0 * apq);
        // t is the smaller root of t² + 2θt − 1 = 0, so |t| ≤ 1 and the rotation zeroes a[p][q]
        // with the smallest angle.
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        // A <- J' A J on rows and columns p and q; V <- V J.
        for (std::size_t k = 0; k < m; ++k) {
          const double akp = a[k * m + p], akq = a[k * m + q];
          a[k * m + p] = c * akp - s * akq;
          a[k * m + q] = s * akp + c * akq;
        }
        for (std::size_t k = 0; k < m; ++k) {
          const double apk = a[p * m + k], aqk = a[q * m + k];
          a[p * m + k] = c * apk - s * aqk;
          a[q * m + k] = s * apk + c * aqk;
        }
        for (std::size_t k = 0; k < m; ++k) {
          const double vkp = v[k * m + p], vkq = v[k * m + q];
          v[k * m + p] = c * vkp - s * vkq;
          v[k * m + q] = s * vkp + c * vkq;
        }
      }
    }
  }
  std::vector<std::size_t> order(m);
  std::iota(order.begin(), order.end(), 0);
  // The stable sort orders the diagonal descending. Row k of `vectors` is taken from column
  // order[k] of the accumulated rotations.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t x, std::size_t y) { return a[x * m + x] > a[y * m + y]; });
  values->assign(m, 0.0);
  vectors->assign(m * m, 0.0);
  for (std::size_t k = 0; k < m; ++k) {
    (*values)[k] = a[order[k] * m + order[k]];
    for (std::size_t i = 0; i < m; ++i) (*vectors)[k * m + i] = v[i * m + order[k]];
  }
}

std::vector<float> DiscriminantProjection(const ScatterStatistics& statistics, int kept, double scale) {
  const int n = statistics.dim();
  const auto m = static_cast<std::size_t>(n);
  if (statistics.count() <= 0.0) return {};
  // Whitening of the within-class spread: P = diag(1 / sqrt(w)) V'.
  std::vector<double> w_values, w_vectors;
  SymmetricEigen(statistics.Within(), n, &w_values, &w_vectors);
  // The largest within-class eigenvalue is floored at 1e-30 so the relative cut-off below stays
  // positive.
  const double largest = std::max(w_values.front(), 1e-30);
  std::vector<double> whitening(m * m, 0.0);
  for (std::size_t k = 0; k < m; ++k) {
    // A direction with (next to) no spread carries nothing but rounding.
    if (w_values[k] <= 1e-8 * largest) continue;
    const double f = 1.0 / std::sqrt(w_values[k]);
    for (std::size_t i = 0; i < m; ++i) whitening[k * m + i] = f * w_vectors[k * m + i];
  }
  // The between-class spread in whitened units, P B P', and its directions.
  const std::vector<double> between = statistics.Between();
  // Row k of `whitening` is P's row k, so `pb` is P·B and `pbp` is P·B·P'.
  std::vector<double> pb(m * m, 0.0), pbp(m * m, 0.0);
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t j = 0; j < m; ++j) {
      double s = 0.0;
      for (std::size_t k = 0; k < m; ++k) s += whitening[i * m + k] * between[k * m + j];
      pb[i * m + j] = s;
    }
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t j = 0; j < m; ++j) {
      double s = 0.0;
      for (std::size_t k = 0; k < m; ++k) s += pb[i * m + k] * whitening[j * m + k];
      pbp[i * m + j] = s;
    }
  std::vector<double> b_values, b_vectors;
  SymmetricEigen(pbp, n, &b_values, &b_vectors);
  // Rows: U' P, the most discriminant first.
  std::vector<float> projection(m * m, 0.0f);
  // `kept` is clamped to [0, dim]. With dim 39 and kept 20, rows 20 to 38 stay zero.
  const std::size_t rows = std::min(m, static_cast<std::size_t>(std::max(kept, 0)));
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t j = 0; j < m; ++j) {
      double s = 0.0;
      for (std::size_t k = 0; k < m; ++k) s += b_vectors[r * m + k] * whitening[k * m + j];
      projection[r * m + j] = static_cast<float>(s * scale);
    }
  return projection;
}

}  // namespace train_acoustic_model
