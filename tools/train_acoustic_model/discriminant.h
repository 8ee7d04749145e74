// A discriminant projection of stream 0: the square matrix the database
// applies to the normalised stream-0 vector before it scores the Gaussians
// (its LDA matrix). Its rows are the directions that best tell the classes
// (the states the model aligns frames with) apart, each scaled so that the
// frames of one class spread by one unit around their class mean; the rows
// of the least discriminant directions are zero when fewer are kept. A
// spherical Gaussian on the projected vector is then a Gaussian with the
// classes' pooled full covariance on the vector itself.
#pragma once

#include <cstddef>
#include <vector>

namespace train_acoustic_model {

// Counts, sums and pooled products of labelled vectors.
class ScatterStatistics {
 public:
  ScatterStatistics(int dim, int classes);
  void Add(int label, const float* x);

  int dim() const { return dim_; }
  double count() const { return total_; }
  // Within-class covariance (pooled over the classes) and between-class
  // covariance (of the class means around the overall mean), dim x dim,
  // row by row, both per frame.
  std::vector<double> Within() const;
  std::vector<double> Between() const;

 private:
  int dim_;
  std::vector<double> counts_;    // per class
  std::vector<double> sums_;      // per class, dim values
  std::vector<double> products_;  // dim x dim, all frames
  double total_ = 0.0;
};

// Eigenvalues (descending) and eigenvectors (row k belongs to value k) of
// the symmetric n x n matrix `a` (row by row), by cyclic Jacobi rotations.
void SymmetricEigen(std::vector<double> a, int n, std::vector<double>* values, std::vector<double>* vectors);

// The projection (dim x dim floats, row by row) from the statistics: the
// `kept` most discriminant directions (all of them when kept >= dim) in the
// units in which the classes spread by one, multiplied by `scale`; the other
// rows zero. Directions in which the frames hardly vary at all are left out
// rather than blown up. Empty when the statistics hold no frames.
std::vector<float> DiscriminantProjection(const ScatterStatistics& statistics, int kept, double scale);

}  // namespace train_acoustic_model
