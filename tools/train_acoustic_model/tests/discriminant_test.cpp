/*
 * Tests the symmetric eigen decomposition and the discriminant projection built on it.
 * SymmetricEigen is run on three matrices and must return values in descending order, with vector
 * k stored as row k of `vectors`, satisfying A v = lambda v and forming an orthonormal set. The
 * fixture draws labelled 4-dimensional frames and gathers their ScatterStatistics. It then passes
 * the returned row-major kDim x kDim matrix back over the frames and measures the within-class and
 * between-class scatter again. A second test checks that keeping fewer directions leaves the
 * leading rows unchanged and zeroes the rest.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tools/train_acoustic_model/discriminant.h"

namespace {

using namespace train_acoustic_model;

TEST(SymmetricEigen, DecomposesIntoOrthonormalVectorsWithDescendingValues) {
  struct Case {
    const char* what;
    int n;
    std::vector<double> a;
  };
  std::mt19937 random(3);
  std::normal_distribution<double> normal;
  // A symmetric 6 x 6 matrix: each lower-triangle draw is mirrored, so dense[i*6+j] equals
  // dense[j*6+i]. The fixed seed makes every run identical.
  std::vector<double> dense(36);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j <= i; ++j) dense[i * 6 + j] = dense[j * 6 + i] = normal(random);
  const Case cases[] = {
      {"already diagonal, unsorted", 3, {1, 0, 0, 0, 3, 0, 0, 0, 2}},
      {"repeated value", 3, {2, 1, 0, 1, 2, 0, 0, 0, 3}},
      {"dense 6 x 6", 6, dense},
  };
  for (const Case& c : cases) {
    const auto n = static_cast<std::size_t>(c.n);
    std::vector<double> values, vectors;
    SymmetricEigen(c.a, c.n, &values, &vectors);
    ASSERT_EQ(values.size(), n) << c.what;
    // Ties are allowed, so the repeated eigenvalue passes with GE.
    for (std::size_t k = 0; k + 1 < n; ++k) EXPECT_GE(values[k], values[k + 1]) << c.what;
    for (std::size_t k = 0; k < n; ++k) {
      // A v = lambda v.
      for (std::size_t i = 0; i < n; ++i) {
        double av = 0.0;
        // (A v_k)_i, with vector k read from vectors[k*n .. k*n+n).
        for (std::size_t j = 0; j < n; ++j) av += c.a[i * n + j] * vectors[k * n + j];
        EXPECT_NEAR(av, values[k] * vectors[k * n + i], 1e-9) << c.what << ", vector " << k;
      }
      for (std::size_t l = 0; l < n; ++l) {
        double dot = 0.0;
        // The dot product of rows k and l must be 1 on the diagonal and 0 everywhere else.
        for (std::size_t i = 0; i < n; ++i) dot += vectors[k * n + i] * vectors[l * n + i];
        EXPECT_NEAR(dot, k == l ? 1.0 : 0.0, 1e-9) << c.what << ", vectors " << k << " and " << l;
      }
    }
  }
  std::vector<double> values, vectors;
  // On a diagonal input the values need no rounding, so {1, 3, 2} must sort exactly to {3, 2, 1}.
  SymmetricEigen({1, 0, 0, 0, 3, 0, 0, 0, 2}, 3, &values, &vectors);
  EXPECT_EQ(values, (std::vector<double>{3, 2, 1}));
}

// Four classes far apart along x and barely in y and z, with far more
// spread in y than in x, z correlated with y, and a fourth value that never
// changes.
class Discriminant : public testing::Test {
 protected:
  static constexpr int kDim = 4;
  struct Frame {
    int label;
    float x[kDim];
  };

  void SetUp() override {
    std::mt19937 random(11);
    std::normal_distribution<float> normal;
    for (int i = 0; i < 6000; ++i) {
      const int label = i % 4;
      // Odd labels shift y by only 0.5 against a spread of 4, so y separates the classes weakly
      // while varying strongly.
      const float y = 0.5f * (label % 2) + 4.0f * normal(random);
      const float z = 0.5f * y + (label == 2 ? 0.3f : 0.0f) + normal(random);
      // The class means of x are 0, 2, 4 and 6, each with noise of spread 0.3. The fourth value is
      // always 5, so it has no scatter of either kind.
      frames_.push_back({label, {2.0f * label + 0.3f * normal(random), y, z, 5.0f}});
    }
  }

  ScatterStatistics Statistics() const {
    ScatterStatistics statistics(kDim, 4);
    for (const Frame& f : frames_) statistics.Add(f.label, f.x);
    return statistics;
  }

  // The statistics of the frames through the projection.
  ScatterStatistics Projected(const std::vector<float>& m) const {
    ScatterStatistics statistics(kDim, 4);
    for (const Frame& f : frames_) {
      // Zeroed because each entry is accumulated as y = m x, with m row-major.
      float y[kDim] = {};
      for (int r = 0; r < kDim; ++r)
        for (int c = 0; c < kDim; ++c) y[r] += m[r * kDim + c] * f.x[c];
      statistics.Add(f.label, y);
    }
    return statistics;
  }

  std::vector<Frame> frames_;
};

TEST_F(Discriminant, ClassesSpreadByTheScaleAndTheMostDiscriminantDirectionComesFirst) {
  const double scale = 0.5;
  const std::vector<float> m = DiscriminantProjection(Statistics(), kDim, scale);
  ASSERT_EQ(m.size(), static_cast<std::size_t>(kDim * kDim));
  // A constant dimension has zero variance, so scaling by its inverse could produce infinities;
  // this checks that none appear.
  for (float v : m) ASSERT_TRUE(std::isfinite(v));
  const ScatterStatistics projected = Projected(m);
  const std::vector<double> within = projected.Within(), between = projected.Between();
  // Whitened: the classes spread by `scale` in every direction that varies,
  // independently; the constant value gives a row of zeros, not a huge one.
  for (int r = 0; r < kDim; ++r)
    for (int c = 0; c < kDim; ++c)
      EXPECT_NEAR(within[r * kDim + c], r == c && r < 3 ? scale * scale : 0.0, 1e-3) << r << "," << c;
  for (int c = 0; c < kDim; ++c) EXPECT_EQ(m[3 * kDim + c], 0.0f);
  // The first row carries all of the classes' separation, and it is x.
  EXPECT_GT(between[0], 100.0 * between[1 * kDim + 1]);
  EXPECT_GT(between[0], 100.0 * between[2 * kDim + 2]);
  // The first row must weight x more than ten times as much as y.
  EXPECT_GT(std::fabs(m[0]), 10.0 * std::fabs(m[1]));
}

TEST_F(Discriminant, KeptDirectionsAreTheMostDiscriminantAndTheRestZero) {
  const std::vector<float> all = DiscriminantProjection(Statistics(), kDim, 1.0);
  // The same statistics, but keeping only one direction: the matrix is still kDim x kDim.
  const std::vector<float> one = DiscriminantProjection(Statistics(), 1, 1.0);
  ASSERT_EQ(one.size(), all.size());
  for (int c = 0; c < kDim; ++c) EXPECT_FLOAT_EQ(one[c], all[c]);
  // Every entry after the first row must be exactly zero.
  for (std::size_t i = kDim; i < one.size(); ++i) EXPECT_EQ(one[i], 0.0f) << i;
  // Statistics with no frames added give an empty matrix rather than a projection.
  EXPECT_TRUE(DiscriminantProjection(ScatterStatistics(kDim, 4), kDim, 1.0).empty());
}

}  // namespace
