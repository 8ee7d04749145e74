/*
 * Computes one pitch vector per frame. A weighted power spectrum is transformed back into
 * correlations over a fixed lag band. Each output entry is the covariance between this frame's row
 * of correlations and the previous frame's row, shifted by one lag offset. init fixes the band and
 * the weights. makeWork sizes the buffers each caller owns, including the previous row carried
 * between frames, so compute stays const and must follow init.
 */
#include "engine/LIB_C_rHMMDataBase/c_r_pitch_feature.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/LIB_C_rHMMDataBase/c_r_print.h"
#include "engine/LIB_C_rHMMDataBase/sr_exit.h"

int C_rPitchFeature::init(float samplingRate, int fftSize, int dimension) {
  fftSize_ = fftSize;
  dimension_ = dimension;
  // At 11025 Hz the band is 64 up to min(129, fftSize / 2); with fftSize 256 that gives lags
  // 64..128, which is 64 lags.
  minLag_ = static_cast<int>(0.00588f * samplingRate);
  const int maxLag = std::min(static_cast<int>(0.01176f * samplingRate), fftSize / 2);
  numLags_ = maxLag - minLag_;
  // Every shift needs at least two lag pairs for its covariance.
  const int widestShift = std::max((dimension - 1) / 2, dimension - 1 - (dimension - 1) / 2);
  if (dimension < 1 || numLags_ - widestShift < 2) {
    C_rPrintf("Error in C_rPitchFeature: lags %d..%d too few for Pitch[%d]\n", minLag_, maxLag, dimension);
    return SR_Exit("Error in C_rPitchFeature::init");
  }
  fft_.emplace(fftSize);
  const float twoPi = 6.28318530718f;
  weights_.resize(static_cast<std::size_t>(fftSize / 2));
  for (int k = 0; k < fftSize / 2; ++k)
    weights_[k] = 2.0f + 2.0f * std::cos(twoPi * static_cast<float>(k) / static_cast<float>(fftSize));
  return 0;
}

C_rPitchWork C_rPitchFeature::makeWork() const {
  C_rPitchWork work;
  work.re.resize(static_cast<std::size_t>(fftSize_));
  work.im.resize(static_cast<std::size_t>(fftSize_));
  work.v.resize(static_cast<std::size_t>(fftSize_));
  work.previous.assign(static_cast<std::size_t>(numLags_), 0.0f);
  work.current.assign(static_cast<std::size_t>(numLags_), 0.0f);
  return work;
}

int C_rPitchFeature::compute(std::span<const float> frame, C_rPitchWork& work, std::span<float> pitch) const {
  const int n = fftSize_;
  const int half = n / 2;
  fft_->Transform(frame, work.re, work.im);
  std::vector<float>& v = work.v;
  v[0] = 0.0f;
  float sum = 0.0f;
  for (int k = 1; k < half; ++k) {
    // The value is mirrored into v[n - k] so the second transform sees a symmetric spectrum; v[0]
    // stays 0.
    v[k] = v[n - k] = (work.re[k] * work.re[k] + work.im[k] * work.im[k]) * weights_[k];
    sum += v[k];
  }
  v[half] = work.re[half];
  const float s = 4.0f * sum;
  // A silent frame leaves both rows unchanged, so its output repeats the comparison from the last
  // frame that had energy.
  if (s != 0.0f) {
    for (float& value : v) value /= static_cast<float>(n);
    fft_->Transform(v, work.re, work.im);
    work.previous.swap(work.current);
    const float scale = 2.0f * (1.0f / s);
    for (int j = 0; j < numLags_; ++j) work.current[j] = work.re[minLag_ + j] * scale;
    // On the first frame with energy, the previous row is a copy of the current one.
    if (!work.rowsSet) work.previous = work.current;
    work.rowsSet = true;
  }
  int best = 0;
  for (int d = 0; d < dimension_; ++d) {
    const int shift = d - (dimension_ - 1) / 2;
    float sx = 0.0f, sy = 0.0f, sxy = 0.0f;
    int count = 0;
    // The loop covers the overlap of the two rows under this shift, which is numLags - |shift|
    // pairs. init guarantees at least two, so c - 1 is never zero.
    for (int j = std::max(0, -shift); j < numLags_ && j + shift < numLags_; ++j) {
      const float x = work.previous[j + shift];
      const float y = work.current[j];
      sx += x;
      sy += y;
      sxy += x * y;
      ++count;
    }
    const float c = static_cast<float>(count);
    pitch[d] = (sxy - sx * sy / c) / (c - 1.0f) * 1e8f;
    // On a tie the lower index wins.
    if (pitch[d] > pitch[best]) best = d;
  }
  return best;
}
