// Loading written model files into databases, and the reference score of a
// state computed in double precision from the model description.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/LIB_C_rHMMDataBase/c_r_hmm_data_base.h"
#include "engine/LIB_C_rHMMDataBase/testing/synthetic_hmm_model.h"
#include "engine/LIB_C_rHMMDataBase/tests/unique_path.h"
#include "engine/core/files/resources.h"

namespace hmm_test_support {

namespace w = hmm_model_writer;

// Unique per call, so concurrent or repeated loads never share a file.
inline std::string TempPath(const char* stem) { return unique_path::Make(stem) + ".bin"; }

// The defaults give two stream weights, matching the two-stream SmallModel, and a bail-out of
// 1e30.
struct Settings {
  std::string streamWeights = "1.0 1.0";
  std::string logDensityWeight = "1.0";
  std::string bailOut = "1e30";
  std::string lda;

  // An empty field is never Put, so the key is absent and read_file's "Expecting ..." refusal for
  // that field shows up.
  void Fill(vok::Resources& resources) const {
    if (!streamWeights.empty()) resources.Put("Vastel", "StreamWeights", streamWeights.c_str());
    if (!logDensityWeight.empty()) resources.Put("Vastel", "LogDensityWeight", logDensityWeight.c_str());
    if (!bailOut.empty()) resources.Put("Vastel", "HMMBailOut", bailOut.c_str());
    if (!lda.empty()) resources.Put("Vastel", "LDA_MatrixFileName", lda.c_str());
  }
};

// read_file of the bytes; the database's output goes to *output.
inline int Load(C_rHMMDataBase& db, C_rMemory& memory, const w::File& file, const Settings& settings = {},
                int threads = 1, std::string* output = nullptr) {
  // The bytes go to a temporary file because read_file takes a path; the file is removed after
  // reading, whatever the outcome.
  const std::string path = TempPath("hmm_model_");
  EXPECT_TRUE(file.Save(path));
  vok::Resources resources;
  settings.Fill(resources);
  db.set_Memory(&memory);
  // Everything read_file prints is captured and returned through output, so tests can match
  // messages without any reaching the console.
  testing::internal::CaptureStdout();
  const int status = db.read_file(path.c_str(), threads, resources);
  const std::string printed = testing::internal::GetCapturedStdout();
  if (output != nullptr) *output = printed;
  std::remove(path.c_str());
  return status;
}

// A model of two streams (39 and 11) with two code books per stream.
inline w::Model SmallModel(int gaussiansPerCodeBook, int numStates) {
  w::SyntheticShape shape;
  shape.gaussiansPerCodeBook = gaussiansPerCodeBook;
  shape.numStates = numStates;
  return w::Synthetic(shape);
}

// Observation of one frame with the given stream dimensions.
struct Frame {
  std::vector<std::vector<float>> vectors;
  std::vector<int> dims;
  std::vector<const float*> pointers;

  // The pointers are rebuilt on every call because a copied Frame, such as the swapped frame in
  // the LDA test, would otherwise still point into the source's vectors. The returned view holds
  // raw pointers into this Frame, so it lasts only while the Frame stays alive and unchanged.
  C_rStreamVectors view() {
    pointers.clear();
    for (auto& v : vectors) pointers.push_back(v.data());
    return {static_cast<int>(vectors.size()), dims.data(), pointers.data()};
  }
};

inline Frame RandomFrame(const std::vector<std::int32_t>& dims, std::uint32_t seed) {
  Frame frame;
  for (std::int32_t dim : dims) {
    std::vector<float> v;
    for (int d = 0; d < dim; ++d) {
      // A linear congruential step. The seed carries across streams, so a seed fixes the whole
      // frame.
      seed = seed * 1664525u + 1013904223u;
      // seed >> 20 keeps the top 12 bits (0..4095); % 400 - 200 gives -200..199, and / 100 gives
      // -2.00..1.99 in steps of 0.01.
      v.push_back(static_cast<float>(static_cast<int>(seed >> 20) % 400 - 200) / 100.0f);
    }
    frame.vectors.push_back(v);
    frame.dims.push_back(dim);
  }
  return frame;
}

// sum over streams of weight x log sum over Gaussians of exp(log weight + score).
inline double BruteForceStateScore(const w::Model& model, int state, const Frame& frame,
                                   const std::vector<double>& streamWeights, double densityWeight) {
  // Everything is computed in double from the model description, not from the loaded database, so
  // it serves as an independent reference.
  double total = 0.0;
  for (std::size_t k = 0; k < model.dims.size(); ++k) {
    const int dim = model.dims[k];
    std::vector<double> x(dim);
    double norm = 0.0;
    for (int d = 0; d < dim; ++d) {
      x[d] = (static_cast<double>(frame.vectors[k][d]) - model.means[k][d]) / model.scales[k][d];
      norm += x[d] * x[d];
    }
    const w::Mixture& mixture = model.mixtures[model.states[state].mixtures[k]];
    const w::CodeBook& book = model.codeBooks[mixture.codeBook];
    double sum = 0.0;
    for (std::size_t g = 0; g < book.pairs.size(); ++g) {
      const w::Pair& pair = model.pairs[book.pairs[g]];
      // Pairs whose limit is 1e9 or more are left out of the sum.
      if (pair.limit >= 1e9f) continue;
      double dot = 0.0;
      for (int d = 0; d < dim; ++d)
        dot += model.decoders[model.centreDecoder.index].values[pair.centre[d]] * x[d];
      // Each Gaussian's score is (2 m.x - |x|^2 - c) x density weight / dimension, where only
      // centre codes are decoded and the variance codes play no part.
      const double score = (2.0 * dot - norm - pair.constant) * densityWeight / dim;
      const double logWeight = model.decoders[model.weightDecoder.index].values[mixture.weights[g]];
      sum += std::exp(logWeight + score);
    }
    total += streamWeights[k] * std::log(sum);
  }
  return total;
}

}  // namespace hmm_test_support
