/*
 * Turns 16-bit samples into per-stream feature frames through the engine's front end, and measures
 * and applies a per-dimension normalisation. Setup must have returned true before any other member
 * is called, because those members use front_end_ directly. Extract first checks the expected
 * frame count against the front end's capacity. It then runs the front end over the whole buffer
 * and copies each frame's stream vectors into one contiguous array per stream.
 * MeasureNormalisation pools a mean and a deviation over utterances. Normalise subtracts and
 * divides by them, then optionally multiplies stream 0 by the square projection matrix.
 */
#include "tools/train_acoustic_model/features.h"

#include <algorithm>
#include <cmath>

#include "engine/LIB_C_rHMMDataBase/c_r_front_end.h"

namespace train_acoustic_model {

FeatureExtractor::FeatureExtractor() = default;
FeatureExtractor::~FeatureExtractor() = default;

bool FeatureExtractor::Setup(const std::string& spec_path) {
  // Each call builds a fresh front end, replacing any earlier one.
  front_end_ = std::make_unique<C_rFrontEnd>();
  const int result =
      spec_path.empty() ? front_end_->setup_Std(1) : front_end_->readResourceFile(spec_path.c_str(), 1);
  // On a nonzero result the front end is dropped, so front_end_ is null after a failed Setup.
  if (result != 0) front_end_.reset();
  return result == 0;
}

int FeatureExtractor::SamplingRate() const { return front_end_->get_SamplingRate(); }

double FeatureExtractor::FrameShiftSeconds() const {
  // Samples advanced per frame divided by the sampling rate; for example, 160 samples at 16000 Hz
  // give 0.01 s.
  return static_cast<double>(front_end_->get_NumSamplesFrameAdvance()) / front_end_->get_SamplingRate();
}

std::vector<int> FeatureExtractor::StreamDims() const {
  std::vector<int> dims;
  for (int s = 0; s < front_end_->get_NumStreams(); ++s) dims.push_back(front_end_->get_StreamDim(s));
  return dims;
}

std::optional<Features> FeatureExtractor::Extract(std::span<const std::int16_t> samples, std::string* error) {
  const int length = front_end_->get_NumSamplesPerFrame();
  const int shift = front_end_->get_NumSamplesFrameAdvance();
  const auto count = static_cast<long long>(samples.size());
  // Frames that fit whole into the samples. For example, with length 400, shift 160 and 16000
  // samples this gives 1 + 15600 / 160 = 98; fewer samples than one frame give 0.
  const long long frames = count < length ? 0 : 1 + (count - length) / shift;
  // The check comes before generation, so an over-long utterance is refused with a reason instead
  // of being handed to the front end.
  if (frames > front_end_->get_MaxNumFrame()) {
    if (error)
      *error = std::to_string(frames) + " frames, the front end holds " +
               std::to_string(front_end_->get_MaxNumFrame());
    return std::nullopt;
  }
  front_end_->generate_Feature_Buffer(0, samples.data(), static_cast<int>(samples.size()));
  Features features;
  // The frame count is read back from the front end; the computed count above only served the
  // capacity check.
  features.frames = front_end_->get_numFrame(0);
  if (features.frames <= 0) {
    if (error) *error = "too short for a frame";
    return std::nullopt;
  }
  const std::vector<int> dims = StreamDims();
  for (int dim : dims)
    features.streams.push_back({dim, std::vector<float>(static_cast<std::size_t>(features.frames) * dim)});
  for (int t = 0; t < features.frames; ++t) {
    // For frame t, vectors->vectors[s] supplies dims[s] floats of stream s.
    const C_rStreamVectors* vectors = front_end_->generate_op_frame(0, t);
    for (std::size_t s = 0; s < dims.size(); ++s)
      std::copy_n(vectors->vectors[s], dims[s], features.streams[s].Frame(t));
  }
  return features;
}

// The stream layout is taken from the first utterance, so every utterance must share its stream
// count and dimensions. An empty list gives an empty result.
StreamNormalisation MeasureNormalisation(const std::vector<const Features*>& utterances) {
  StreamNormalisation result;
  if (utterances.empty()) return result;
  const std::size_t streams = utterances.front()->streams.size();
  for (std::size_t s = 0; s < streams; ++s) {
    const int dim = utterances.front()->streams[s].dim;
    std::vector<double> sum(dim), square(dim);
    double count = 0;
    for (const Features* features : utterances) {
      for (int t = 0; t < features->frames; ++t) {
        const float* x = features->streams[s].Frame(t);
        for (int d = 0; d < dim; ++d) {
          sum[d] += x[d];
          square[d] += static_cast<double>(x[d]) * x[d];
        }
      }
      count += features->frames;
    }
    std::vector<float> mean(dim), scale(dim);
    for (int d = 0; d < dim; ++d) {
      const double m = count > 0 ? sum[d] / count : 0.0;
      // Variance is computed as E[x²] − m². For example, values 1 and 3 give sum 4, squares 10 and
      // count 2, so m = 2 and the variance is 5 − 4 = 1. With no frames, the mean becomes 0 and
      // the scale 1.
      const double variance = count > 0 ? square[d] / count - m * m : 1.0;
      mean[d] = static_cast<float>(m);
      // A constant dimension keeps its values (scale 1) rather than blowing up.
      scale[d] = static_cast<float>(variance > 1e-12 ? std::sqrt(variance) : 1.0);
    }
    result.means.push_back(mean);
    result.scales.push_back(scale);
  }
  return result;
}

// normalisation must hold a mean and a scale for every stream and dimension of features.
void Normalise(const StreamNormalisation& normalisation, Features& features) {
  for (std::size_t s = 0; s < features.streams.size(); ++s) {
    StreamFrames& stream = features.streams[s];
    for (int t = 0; t < features.frames; ++t) {
      float* x = stream.Frame(t);
      for (int d = 0; d < stream.dim; ++d)
        x[d] = (x[d] - normalisation.means[s][d]) / normalisation.scales[s][d];
    }
  }
  // The projection applies only to stream 0 and is dim x dim, row by row, so the dimension stays
  // the same.
  if (normalisation.projection.empty() || features.streams.empty()) return;
  StreamFrames& stream = features.streams.front();
  const auto dim = static_cast<std::size_t>(stream.dim);
  // Each output row reads all of x, so results go to a separate buffer and are copied back only
  // after the whole frame is done.
  std::vector<float> projected(dim);
  for (int t = 0; t < features.frames; ++t) {
    float* x = stream.Frame(t);
    for (std::size_t r = 0; r < dim; ++r) {
      float sum = 0.0f;
      for (std::size_t c = 0; c < dim; ++c) sum += normalisation.projection[r * dim + c] * x[c];
      projected[r] = sum;
    }
    std::copy(projected.begin(), projected.end(), x);
  }
}

}  // namespace train_acoustic_model
