/*
 * Builds a bank of overlapping triangular filters over the bins of an FFT power spectrum, then
 * turns a power spectrum into one decibel energy per filter. create checks the options and walks
 * the filter edges from the lower frequency upward. Each filter takes the previous filter's centre
 * as its left edge and the previous right edge as its centre. makeWeights turns each triple of
 * edges into a bin range and triangle weights, and energies reads only those bins. Any failure in
 * create leaves the bank empty, so create must succeed before energies is used.
 */
#include "engine/LIB_C_rHMMDataBase/c_r_mel_filter_bank.h"

#include <cmath>
#include <cstdio>

#include "engine/LIB_C_rHMMDataBase/c_r_print.h"
#include "engine/LIB_C_rHMMDataBase/sr_exit.h"

int C_rMelFilterBank::create(const C_rMelFilterOptions& options) {
  filters_.clear();
  if (options.numFilters < 1 || options.fftSize < 4 || !(options.samplingRate > 0.0f) ||
      !(options.lower >= 0.0f)) {
    C_rPrintf("Error in creating MelFilterBank: NumMelFilters = %d, FftSize = %d, MelFiltersLower = %.5e\n",
              options.numFilters, options.fftSize, options.lower);
    return SR_Exit("Error in C_rMelFilterBank::create");
  }
  // Only the first half of the FFT bins is usable; for example fftSize 512 at 16000 Hz gives 256
  // bins 31.25 Hz wide, and limit becomes 7999 Hz.
  const int numBins = options.fftSize / 2;
  const float binWidth = options.samplingRate / static_cast<float>(options.fftSize);
  const float limit = options.samplingRate * 0.5f - 1.0f;
  float left = options.lower;
  float centre = options.lower + options.linSpacing;
  for (int m = 0; m < options.numFilters; ++m) {
    // The first numLinear - 1 filters step by a fixed width, and the rest multiply by logSpacing.
    // For example numLinear 3 makes filters 0 and 1 linear and filter 2 onward geometric; numLog 0
    // keeps every filter linear.
    const bool linear = m < options.numLinear - 1 || options.numLog == 0;
    const float right = linear ? centre + options.linSpacing : centre * options.logSpacing;
    // A filter edge above the limit stops the whole bank, because its triangle would need bins
    // past the half spectrum.
    if (left > limit || right > limit) {
      C_rPrintf("Error in creating MelFilterBank, error in parameter CepLogSpacing=%.5e\n",
                options.logSpacing);
      C_rPrintf(" m=%d,  leftFreq = %.5e, rightFreq = %.5e > nyquist Freq %.5e\n", m, left, right, limit);
      filters_.clear();
      return SR_Exit("Error in C_rMelFilterBank::create");
    }
    if (centre > limit) centre = limit;
    C_rMelFilter filter;
    filter.left = left;
    filter.centre = centre;
    filter.right = right;
    // makeWeights reports its own error, but create still returns -1 and clears the filters
    // already built.
    if (makeWeights(filter, binWidth, numBins) != 0) {
      filters_.clear();
      return -1;
    }
    filters_.push_back(std::move(filter));
    // Sliding the edges makes neighbouring triangles share two edges, so each bin between two
    // centres feeds both filters.
    left = centre;
    centre = right;
  }
  return 0;
}

// Derives the bin range and triangle weights for one filter from its three edge frequencies. It
// fails if the edges do not rise strictly or if the range is empty or reaches numBins.
int C_rMelFilterBank::makeWeights(C_rMelFilter& filter, float binWidth, int numBins) const {
  const float left = filter.left;
  const float centre = filter.centre;
  const float right = filter.right;
  // The first bin is the first one at or above the left edge. centreBin and lastBin are truncated,
  // which rounds down for these non-negative frequencies. Example: edges 100/200/300 Hz at 31.25
  // Hz give bins 4, 6 and 9, so there are six weights.
  filter.firstBin = static_cast<int>(std::ceil(left / binWidth));
  filter.centreBin = static_cast<int>(centre / binWidth);
  filter.lastBin = static_cast<int>(right / binWidth);
  const bool shaped = left < centre && centre < right;
  if (!shaped || filter.lastBin < filter.firstBin || filter.lastBin >= numBins) {
    C_rPrintf("Error in creating MelFilterBank, filter edges %.5e %.5e %.5e give no bins\n", left, centre,
              right);
    return SR_Exit("Error in C_rMelFilterBank::create");
  }
  filter.weights.assign(static_cast<std::size_t>(filter.lastBin - filter.firstBin + 1), 0.0f);
  // A peak of 2 / (right - left) gives every triangle unit area in frequency. With 100/200/300 Hz
  // that is a peak of 0.01, a rising slope of 1e-4 and a falling slope of -1e-4.
  const float height = 2.0f / (right - left);
  const float rising = height / (centre - left);
  const float falling = height / (centre - right);
  std::size_t slot = 0;
  // The loop starts on the bin at or below the left edge and skips it when it falls short. In the
  // example it skips 93.75 Hz, then writes 125 Hz → 0.0025 and 187.5 Hz → 0.00875 on the rising
  // side, and 218.75 Hz → 0.008125 on the falling side.
  for (float f = std::floor(left / binWidth) * binWidth; f <= right; f += binWidth) {
    if (f < left) continue;
    // Repeated float additions can yield more bin frequencies than the integer bin count; this
    // check stops a write past the weights.
    if (slot == filter.weights.size()) {
      C_rPrintf("Error in creating MelFilterBank, filter %.5e..%.5e needs more than %d weights\n", left,
                right, static_cast<int>(filter.weights.size()));
      return SR_Exit("Error in C_rMelFilterBank::create");
    }
    filter.weights[slot++] = f <= centre ? (f - left) * rising : (f - right) * falling;
  }
  return 0;
}

// power must hold at least lastBin + 1 values for every filter, and out one value per filter.
void C_rMelFilterBank::energies(std::span<const float> power, std::span<float> out) const {
  for (std::size_t m = 0; m < filters_.size(); ++m) {
    const C_rMelFilter& filter = filters_[m];
    float sum = 0.0f;
    for (std::size_t i = 0; i < filter.weights.size(); ++i)
      sum += power[filter.firstBin + i] * filter.weights[i];
    // The floor keeps log10 away from zero, so a silent band gives 10 * log10(kEnergyFloor) rather
    // than minus infinity.
    out[m] = 10.0f * std::log10(sum > kEnergyFloor ? sum : kEnergyFloor);
  }
}
