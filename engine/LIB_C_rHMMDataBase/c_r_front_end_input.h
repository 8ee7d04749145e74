// One input of the front end: the frame being filled, the per-input state of
// each stage and the feature stores of the utterance.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/checked_size.h"
#include "engine/LIB_C_rHMMDataBase/c_r_cepstrum_feature.h"
#include "engine/LIB_C_rHMMDataBase/c_r_pitch_feature.h"
#include "engine/LIB_C_rHMMDataBase/c_r_pre_process.h"

// Frame vectors of one feature, one row per stored frame.
struct C_rFeatureStore {
  // A store holds at most 256 MB of values, whatever the specification asks.
  static constexpr std::size_t kMaxValues = std::size_t{1} << 26;

  int dimension = 0;
  int capacity = 0;
  int count = 0;
  std::vector<float> rows;

  // The values of `frames` rows of `dim`; nothing beyond kMaxValues.
  static std::optional<std::size_t> Values(int dim, int frames) {
    const std::optional<std::size_t> values = wrendle::CheckedProduct(dim, frames);
    if (!values || *values > kMaxValues) return std::nullopt;
    return values;
  }
  // Rows of `frames` vectors; none (capacity 0) when Values refuses them.
  void allocate(int dim, int frames) {
    const std::optional<std::size_t> values = Values(dim, frames);
    dimension = dim;
    capacity = values ? frames : 0;
    count = 0;
    rows.assign(values.value_or(0), 0.0f);
  }
  float* row(int t) { return rows.data() + static_cast<std::size_t>(t) * dimension; }
  const float* row(int t) const { return rows.data() + static_cast<std::size_t>(t) * dimension; }
};

// The observation of one frame, split into streams.
struct C_rStreamVectors {
  int numStreams = 0;
  const int* dims = nullptr;
  const float* const* vectors = nullptr;
};

struct C_rFrontEndInput {
  std::vector<std::int16_t> samples;  // the frame being filled
  int needed = 0;                     // samples still missing from it
  int framesProcessed = 0;
  std::vector<float> raw;        // fftSize values, zero beyond the frame
  std::vector<float> processed;  // pre-processed copy, zero beyond the frame
  C_rPreProcessState preProcess;
  C_rCepstrumWork cepstrumWork;
  C_rPitchWork pitchWork;
  C_rFeatureStore cepstra;
  C_rFeatureStore pitch;
  std::vector<int> pitchBestShift;
  std::vector<float> single;
  std::vector<std::vector<float>> streams;
  std::vector<float*> streamPointers;
  C_rStreamVectors output;
};
