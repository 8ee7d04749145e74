/*
 * Computes the whole-character features of one handwritten character and turns them into codes.
 * Trajectory vectors come from the smoothed trace, resampled and normalised, and image vectors
 * come from blocks of a direction histogram. Each vector is then quantised against its own code
 * book, trajectory codes first.
 */
#include "engine/core/handwriting/hwr_character_features.h"

namespace vok {
namespace {

constexpr int kTrajectoryPoints = 32;

}  // namespace

void TrajectoryFeatures(const InkPoint* trace, int points, HwrCharacterFeatures* features) {
  // Sized for kMaxInkPoints, so a trace must not hold more points than that.
  InkPoint smoothed[kMaxInkPoints];
  SmoothBy5(trace, points, smoothed);
  InkPoint resampled[kTrajectoryPoints];
  const int written = Resample(smoothed, points, resampled, kTrajectoryPoints);
  // When Resample writes fewer than 32 points, the remaining slots repeat the last point written.
  for (int i = written; i < kTrajectoryPoints; ++i) resampled[i] = resampled[written - 1];
  Normalise(resampled, kTrajectoryPoints, 1000);
  for (int g = 0; g < kHwrFtLocations; ++g) {
    for (int p = 0; p < 4; ++p) {
      // Location g takes points 4g to 4g+3, y before x, so location 2 reads points 8 to 11.
      features->trajectory[g][2 * p] = resampled[4 * g + p].y;
      features->trajectory[g][2 * p + 1] = resampled[4 * g + p].x;
    }
  }
}

void ImageFeatures(const int32_t* histogram, HwrCharacterFeatures* features) {
  for (int b = 0; b < kHwrImageBlocks; ++b) {
    HistogramBlock(histogram, b / kHwrImageSub, b % kHwrImageSub, features->image[b]);
  }
}

void QuantiseCharacterFeatures(const HwrCharacterFeatures& features, const int32_t* trajectory_book,
                               const int32_t* image_book, uint8_t* codes) {
  for (int g = 0; g < kHwrFtLocations; ++g) {
    QuantiseInt16(features.trajectory[g], 1, kHwrFtDimension,
                  trajectory_book + g * kHwrCodes * kHwrFtDimension, kHwrCodes, codes + g);
  }
  for (int b = 0; b < kHwrImageBlocks; ++b) {
    // Image codes follow the trajectory codes, at kHwrFtLocations + b.
    QuantiseInt32(features.image[b], 1, kHwrImageDimension, image_book + b * kHwrCodes * kHwrImageDimension,
                  kHwrCodes, codes + kHwrFtLocations + b);
  }
}

void ChineseCharacterFeatures(const InkPoint* trace, int points, HwrCharacterFeatures* features) {
  TrajectoryFeatures(trace, points, features);
  InkPoint smoothed[kMaxInkPoints];
  // The trace is smoothed again here for the histogram, the same way TrajectoryFeatures smoothed
  // its own copy.
  SmoothBy5(trace, points, smoothed);
  int32_t histogram[kHistogramCounters];
  TraceDirectionHistogram(smoothed, points, histogram);
  ImageFeatures(histogram, features);
}

void LatinCharacterFeatures(const InkPoint* trace, int points, const InkPoint* strokes,
                            const int* point_counts, int stroke_count, HwrCharacterFeatures* features) {
  TrajectoryFeatures(trace, points, features);
  int32_t histogram[kHistogramCounters];
  StrokeDirectionHistogram(strokes, point_counts, stroke_count, histogram);
  ImageFeatures(histogram, features);
}

}  // namespace vok
