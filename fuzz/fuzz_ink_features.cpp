// The handwriting ink features on arbitrary points: the first byte splits the
// rest into strokes, the remaining bytes are {y, x} pairs of int16.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/core/handwriting/hwr_ink_features.h"

// The first input byte picks the stroke count and every following group of four bytes becomes one
// point, so an input of 1 + 4k bytes yields k points.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // Gives 1 to 8 strokes; for example, a first byte of 13 gives 1 + 13 % 8 = 6.
  const int strokes_wanted = 1 + data[0] % 8;
  ++data;
  --size;
  std::array<vok::InkPoint, vok::kMaxInkPoints> points{};
  // Each point takes four bytes and the count is capped at the points array's capacity, so
  // trailing bytes short of a whole point are ignored.
  const int n = static_cast<int>(std::min<std::size_t>(size / 4, vok::kMaxInkPoints));
  for (int i = 0; i < n; ++i) {
    // Both coordinates are little-endian, low byte first, with y before x.
    points[i] = {static_cast<std::int16_t>(data[4 * i] | data[4 * i + 1] << 8),
                 static_cast<std::int16_t>(data[4 * i + 2] | data[4 * i + 3] << 8)};
  }
  if (n < 1) return 0;
  // Capping at n keeps every stroke at least one point long.
  const int strokes = std::min(strokes_wanted, n);
  std::array<int, vok::kMaxJoinStrokes> counts{};
  // Spreads the n points as evenly as possible with the remainder going to the first strokes, so
  // the counts sum to n; for example, n = 10 and 3 strokes gives 4, 3, 3.
  for (int s = 0; s < strokes; ++s) counts[s] = n / strokes + (s < n % strokes ? 1 : 0);

  std::array<vok::InkPoint, vok::kMaxInkPoints> joined{};
  const int joined_count = vok::JoinStrokes(points.data(), counts.data(), strokes, joined.data());
  std::array<std::int32_t, vok::kHistogramCounters> histogram{};
  vok::StrokeDirectionHistogram(points.data(), counts.data(), strokes, histogram.data());
  vok::TraceDirectionHistogram(points.data(), n, histogram.data());
  std::array<std::int32_t, vok::kHistogramBlockSize> block{};
  vok::HistogramBlock(histogram.data(), 4, 4, block.data());
  std::array<vok::InkPoint, vok::kMaxInkPoints> smooth{};
  vok::SmoothBy3(points.data(), n, smooth.data());
  vok::SmoothBy5(points.data(), n, smooth.data());
  std::array<vok::InkPoint, 32> resampled{};
  // data was advanced past the stroke byte, so this reads the first byte of the first point,
  // giving 1 to 32 resampled points, which fits the 32-point array.
  const int m = 1 + data[0] % 32;
  vok::Resample(points.data(), n, resampled.data(), m);
  vok::Normalise(resampled.data(), m, 1000);
  std::array<std::int32_t, 32 * 8> book{};
  // Fills the codebook with 32 vectors of 8 values in -1000..1000; for example, i = 1 gives 37 -
  // 1000 = -963.
  for (std::size_t i = 0; i < book.size(); ++i) book[i] = static_cast<std::int32_t>(i * 37 % 2001) - 1000;
  std::array<std::uint8_t, vok::kMaxObservationSteps> codes{};
  std::array<std::int16_t, 64> groups{};
  for (int i = 0; i < m; ++i) {
    groups[2 * i] = resampled[i].y;
    groups[2 * i + 1] = resampled[i].x;
  }
  // Groups of 8 int16 values each take four resampled points, so m below 4 passes zero groups.
  vok::QuantiseInt16(groups.data(), m / 4, 8, book.data(), 32, codes.data());
  // The step codes run only when the join produced points.
  if (joined_count > 0) {
    const int steps = vok::ObservationTrace(joined.data(), joined_count);
    if (steps > 0) vok::StepCodes(joined.data(), steps, book.data(), codes.data());
  }
  return 0;
}
