/*
 * Removes a noise estimate from a power spectrum. Each frame, a noise level is taken from a band
 * of sorted bin powers, and a speech level from the largest bins that together pass a share of the
 * total power. While their ratio stays below noiseMaxSNR, a per-bin noise magnitude estimate
 * carried in noise adapts toward the frame. Each bin's magnitude then has its noise removed and is
 * written back squared. init must accept the options before apply is used; power, noise and sorted
 * must have equal length.
 */
#include "engine/LIB_C_rHMMDataBase/c_r_noise_spectrum_filter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/LIB_C_rHMMDataBase/c_r_print.h"
#include "engine/LIB_C_rHMMDataBase/sr_exit.h"

int C_rNoiseSpectrumFilter::init(const C_rNoiseSpectrumOptions& options) {
  // The band is accepted only when 0 ≤ min ≤ max < 100.
  const bool band = options.minSpectralPercentage >= 0.0f &&
                    options.minSpectralPercentage <= options.maxSpectralPercentage &&
                    options.maxSpectralPercentage < 100.0f;
  if (!band || !(options.speechPercentageTotal >= 0.0f)) {
    C_rPrintf(
        "Error in C_rNoiseSpectrumFilter: fMinSpectralPercentage = %.5e, fMaxSpectralPercentage = %.5e, "
        "fSpeechPercentageTotal = %.5e\n",
        options.minSpectralPercentage, options.maxSpectralPercentage, options.speechPercentageTotal);
    return SR_Exit("Error in C_rNoiseSpectrumFilter::init");
  }
  options_ = options;
  return 0;
}

void C_rNoiseSpectrumFilter::apply(std::span<float> power, std::span<float> noise,
                                   std::span<float> sorted) const {
  const int k = static_cast<int>(power.size());
  std::copy(power.begin(), power.end(), sorted.begin());
  // Element 0 is left out of the sort and keeps power[0].
  std::sort(sorted.begin() + 1, sorted.begin() + k);

  // For example, with 257 bins and a band of 10 to 30 percent, low is 25 and high is 77, so 53
  // sorted values are averaged; high never passes the last bin.
  const int low = static_cast<int>(k * options_.minSpectralPercentage / 100.0f);
  const int high = std::min(static_cast<int>(k * options_.maxSpectralPercentage / 100.0f), k - 1);
  float noiseSum = 0.0f;
  for (int i = low; i <= high; ++i) noiseSum += sorted[i];
  const float noiseLevel = noiseSum / static_cast<float>(high - low + 1);

  float total = 0.0f;
  for (int i = 0; i < k; ++i) total += sorted[i];
  // For example, a total of 1000 with a 20 percent speech share gives 200; top values of 150 and
  // 80 pass it after two bins, giving a speech level of 115.
  const float speechShare = options_.speechPercentageTotal / 100.0f * total;
  float speechSum = 0.0f;
  int added = 0;
  // Stops at the list's start: with a share of 100 % or a silent frame the
  // sum never passes the share.
  for (int i = k - 1; i >= 0 && !(speechSum > speechShare); --i) {
    speechSum += sorted[i];
    ++added;
  }
  const float speechLevel = speechSum / static_cast<float>(added);
  // The noise estimate adapts only in frames with a positive noise level and a speech-to-noise
  // ratio below noiseMaxSNR.
  const bool adapt = noiseLevel > 0.0f && speechLevel / noiseLevel < options_.noiseMaxSNR;

  for (int i = 0; i < k; ++i) {
    const float magnitude = std::sqrt(power[i]);
    if (adapt) {
      // c weights the old estimate; a bin at or above its estimate uses adaptConstSlow, and a bin
      // below it uses adaptConstFast.
      const float c = magnitude >= noise[i] ? options_.adaptConstSlow : options_.adaptConstFast;
      noise[i] = (1.0f - c) * magnitude + c * noise[i];
    }
    // A magnitude below its noise estimate gives a negative difference, so its squared result is
    // the power of that gap.
    const float cleaned = magnitude - noise[i];
    power[i] = cleaned * cleaned;
  }
}
