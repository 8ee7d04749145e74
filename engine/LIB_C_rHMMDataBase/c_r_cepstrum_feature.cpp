/*
 * Turns one frame of samples into a cepstrum vector. init builds the mel filter bank, the optional
 * noise filter, the FFT and a table of cosines; makeWork sizes scratch buffers for one caller; and
 * compute, which relies on a successful init, runs the FFT, the power spectrum, noise filtering,
 * the mel energies and a projection onto the cosines.
 */
#include "engine/LIB_C_rHMMDataBase/c_r_cepstrum_feature.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "common/checked_size.h"

int C_rCepstrumFeature::init(const C_rCepstrumOptions& options) {
  options_ = options;
  if (bank_.create(options.mel) != 0) return -1;
  if (options.noiseSpectrumFilter && noise_.init(options.noise) != 0) return -1;
  fft_.emplace(options.mel.fftSize);
  const int filters = bank_.numFilters();
  const float inverse = 1.0f / static_cast<float>(filters);
  // The table holds dimension × filters cosines, for example 13 × 40 = 520. A product that does
  // not fit fails init instead of resizing to a wrapped size.
  const std::optional<std::size_t> cosines = wrendle::CheckedProduct(options.dimension, filters);
  if (!cosines) {
    std::printf("Error : Cepstrum[%d] of %d mel filters does not fit in memory\n", options.dimension,
                filters);
    return -1;
  }
  cosines_.resize(*cosines);
  // Row i is the unscaled DCT-II basis cos(π·i·(m+0.5)/filters). Row 0 is all ones, so the first
  // coefficient is the plain sum of the filter energies.
  for (std::size_t i = 0; i < static_cast<std::size_t>(options.dimension); ++i)
    for (std::size_t m = 0; m < static_cast<std::size_t>(filters); ++m)
      cosines_[i * filters + m] = static_cast<float>(std::cos((m + 0.5) * inverse * i * 3.1415926535));
  return 0;
}

C_rCepstrumWork C_rCepstrumFeature::makeWork() const {
  const std::size_t n = static_cast<std::size_t>(options_.mel.fftSize);
  C_rCepstrumWork work;
  work.re.resize(n);
  work.im.resize(n);
  // Only the first fftSize/2 bins are kept as power, for example 128 of 256.
  work.power.resize(n / 2);
  work.sorted.resize(n / 2);
  work.noise.assign(n / 2, 0.0f);
  work.energies.resize(static_cast<std::size_t>(bank_.numFilters()));
  return work;
}

void C_rCepstrumFeature::compute(std::span<const float> frame, C_rCepstrumWork& work,
                                 std::span<float> cepstrum) const {
  fft_->Transform(frame, work.re, work.im);
  for (std::size_t k = 0; k < work.power.size(); ++k)
    work.power[k] = work.re[k] * work.re[k] + work.im[k] * work.im[k];
  if (options_.noiseSpectrumFilter) noise_.apply(work.power, work.noise, work.sorted);
  bank_.energies(work.power, work.energies);
  const int filters = bank_.numFilters();
  for (int i = 0; i < options_.dimension; ++i) {
    float sum = 0.0f;
    // cepstrum must have room for options_.dimension values; each value is the dot product of the
    // filter energies with one row of the table.
    for (int m = 0; m < filters; ++m) sum += work.energies[m] * cosines_[i * filters + m];
    cepstrum[i] = sum;
  }
}
