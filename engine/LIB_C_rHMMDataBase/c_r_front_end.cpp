/*
 * Turns 16-bit audio into feature vectors, frame by frame, for one or more inputs. setup_Std or
 * readResourceFile fills a parameter set, records its spec text and calls configure, which may
 * succeed only once. applyParameters then reads the frame timing, the single-vector layout, the
 * streams and the feature sizes, builds the pre-processor and the cepstrum and pitch features, and
 * gives each input its own buffers. Samples arrive live through insert_LiveWaveData or all at once
 * through generate_Feature_Buffer, and processFrame stores the basic features of each frame.
 * get_SingleOpVector and generate_op_frame then assemble one frame's single vector, with deltas
 * taken from the stored cepstra, and split it into streams.
 */
#include "engine/LIB_C_rHMMDataBase/c_r_front_end.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/LIB_C_rHMMDataBase/c_r_print.h"
#include "engine/LIB_C_rHMMDataBase/sr_exit.h"

namespace {

constexpr const char* kFrontEnd = "FrontEnd";
constexpr const char* kMelFilter = "MelFilter";
constexpr const char* kAbsent = "";

struct BuiltIn {
  const char* section;
  const char* key;
  const char* value;
};

// The settings used by setup_Std. SingleOpVector sums to 13+13+13+11 = 50, which matches
// SingleOpVectorDim. In that order it puts the cepstrum entries at 0..38 and pitch at 39..49.
// Stream-0's 39 positions all lie in 0..38 and Stream-1 takes 39..49, all below 50 as readStreams
// requires.
constexpr BuiltIn kBuiltIn[] = {
    {kFrontEnd, "SamplingRate", "11025"},
    {kFrontEnd, "NumSamplesFrameAdvance", "110"},
    {kFrontEnd, "NumSamplesPerFrame", "165"},
    {kFrontEnd, "MaxNumFrame", "1500"},
    {kFrontEnd, "NumStreams", "2"},
    {kFrontEnd, "Stream-0",
     "1,13,2,3,0,14,4,26,5,15,16,27,17,18,6,28,29,30,7,31,19,20,8,9,32,33,21,34,35,22,10,11,23,12,36,24,37,"
     "25,38"},
    {kFrontEnd, "Stream-1", "39,40,41,42,43,44,45,46,47,48,49"},
    {kFrontEnd, "BasicFeature", "Cepstrum[13],Pitch[11]"},
    {kFrontEnd, "DeriveFeature", "Cepstrum::DeltaCepstrum[13],  Cepstrum::DeltaDeltaCepstrum[13]"},
    {kFrontEnd, "SingleOpVector",
     "Cepstrum[13], Cepstrum::DeltaCepstrum[13], Cepstrum::DeltaDeltaCepstrum[13], Pitch[11]"},
    {kFrontEnd, "SingleOpVectorDim", "50"},
    {kFrontEnd, "DcOffsetConstant", "0.9999"},
    {kFrontEnd, "Preemphasis", "0.97"},
    {kFrontEnd, "Window", "Hamming"},
    {kMelFilter, "FftSize", "256"},
    {kMelFilter, "NumMelFilters", "40"},
    {kMelFilter, "MelFiltersNumLog", "27"},
    {kMelFilter, "MelFiltersNumLinear", "13"},
    {kMelFilter, "MelFiltersUpper", "5512.5"},
    {kMelFilter, "MelFiltersLower", "133.333000"},
    {kMelFilter, "MelFiltersLogSpacing", "1.0625"},
    {kMelFilter, "MelFiltersLinSpacing", "66.666664"},
    {kMelFilter, "NoiseSpectrumFilter", "0"},
};

// Keys written back as the specification text, per section.
constexpr const char* kSpecFrontEndKeys[] = {
    "SamplingRate", "NumSamplesFrameAdvance", "NumSamplesPerFrame", "MaxNumFrame", "NumStreams", "Stream-0",
    "Stream-1"};
// Only these keys and the front-end keys above go into the spec text; the feature lists and the
// pre-processing values do not.
constexpr const char* kSpecMelKeys[] = {"FftSize",
                                        "NumMelFilters",
                                        "MelFiltersNumLog",
                                        "MelFiltersNumLinear",
                                        "MelFiltersUpper",
                                        "MelFiltersLower",
                                        "MelFiltersLogSpacing",
                                        "MelFiltersLinSpacing",
                                        "NoiseSpectrumFilter"};

// Splits on any separator character and drops empty pieces, so a run of separators counts as one:
// "Cepstrum[13],Pitch[11]" gives Cepstrum, 13, Pitch, 11.
std::vector<std::string> Tokens(const std::string& text, const char* separators) {
  std::vector<std::string> tokens;
  std::string current;
  for (char c : text) {
    if (std::strchr(separators, c) != nullptr) {
      if (!current.empty()) tokens.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) tokens.push_back(current);
  return tokens;
}

bool ParseInt(const std::string& text, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // The whole token must be read as a number within ±1000000, so "13x" and "" both fail.
  if (end == text.c_str() || *end != '\0' || v < -1000000 || v > 1000000) return false;
  value = static_cast<int>(v);
  return true;
}

// Name and dimension pairs of a feature list such as "Cepstrum[13],Pitch[11]".
bool ParseFeatureList(const std::string& text, std::vector<std::pair<std::string, int>>& list) {
  // ':' is not a separator, so "Cepstrum::DeltaCepstrum" stays one name. An odd number of tokens
  // means a name without a dimension, and the list fails.
  const std::vector<std::string> tokens = Tokens(text, " ,\n\t\r[];");
  if (tokens.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < tokens.size(); i += 2) {
    int dim = 0;
    if (!ParseInt(tokens[i + 1], dim)) return false;
    list.emplace_back(tokens[i], dim);
  }
  return true;
}

int Fail(const char* message) {
  C_rPrintf("%s\n", message);
  return -1;
}

}  // namespace

int C_rFrontEnd::setup_Std(int inputs) {
  C_rParameterSet parameters;
  for (const BuiltIn& entry : kBuiltIn) parameters.Put(entry.section, entry.key, entry.value);
  // The spec text is built before configure runs, so it is recorded even when configuration fails.
  buildSpecText(parameters);
  return configure(parameters, inputs);
}

int C_rFrontEnd::readResourceFile(const char* path, int inputs) {
  C_rParameterSet parameters(path);
  buildSpecText(parameters);
  return configure(parameters, inputs);
}

void C_rFrontEnd::buildSpecText(C_rParameterSet& parameters) {
  std::string frontEnd = "[FrontEnd]\n";
  // A missing key is written with an empty value, as "Stream-1 = ;".
  for (const char* key : kSpecFrontEndKeys)
    frontEnd += std::string(key) + " = " + parameters.GetString(kFrontEnd, key, kAbsent) + ";\n";
  std::string mel = "[MelFilter]\n";
  for (const char* key : kSpecMelKeys)
    mel += std::string(key) + " = " + parameters.GetString(kMelFilter, key, kAbsent) + ";\n";
  specText_ = frontEnd + "\n\n" + mel;
}

int C_rFrontEnd::configure(C_rParameterSet& parameters, int inputs) {
  // A second configuration of the same object is refused through SR_Exit, whatever that returns.
  if (configured_) {
    C_rPrintf("Re-assignment error in C_rCache_CepstrumFeature::allocate_CacheMemory.\n");
    return SR_Exit("Error");
  }
  if (inputs < 1 || inputs > 1024) {
    C_rPrintf("Error in C_rFrontEnd, number of inputs = %d\n", inputs);
    return -1;
  }
  // A set-up that fails part way leaves nothing of itself behind, so that
  // the front end can be set up again.
  if (applyParameters(parameters, inputs) != 0) {
    clearConfiguration();
    return -1;
  }
  configured_ = true;
  return 0;
}

void C_rFrontEnd::clearConfiguration() {
  // Resets everything that applyParameters and its helpers may have set, so a later configure
  // starts as on a fresh object. positions_ goes back to -1 because readLayout relies on that to
  // detect repeats, and cacheDepth_ and holdBack_ return to the minimums that readFeatures raises.
  samplingRate_ = maxNumFrame_ = storeFrames_ = frameLength_ = frameShift_ = overlap_ = fftSize_ = 0;
  singleDim_ = 0;
  cacheDepth_ = 1;
  holdBack_ = 0;
  layout_.clear();
  streamDims_.clear();
  streamPositions_.clear();
  std::fill(std::begin(positions_), std::end(positions_), -1);
  preProcess_ = C_rPreProcess();
  cepstrum_.reset();
  pitch_.reset();
  inputs_.clear();
}

int C_rFrontEnd::applyParameters(C_rParameterSet& parameters, int inputs) {
  samplingRate_ = parameters.GetInt(kFrontEnd, "SamplingRate", -1);
  maxNumFrame_ = parameters.GetInt(kFrontEnd, "MaxNumFrame", 1500);
  storeFrames_ = parameters.GetInt(kFrontEnd, "MaxNumFrame", 500);
  frameLength_ = parameters.GetInt(kFrontEnd, "NumSamplesPerFrame", -1);
  frameShift_ = parameters.GetInt(kFrontEnd, "NumSamplesFrameAdvance", -1);
  if (samplingRate_ <= 0) return Fail("Error : C_rFrontEnd::readResourceFile, SamplingRate not set.");
  if (frameLength_ <= 0) return Fail("Error :  C_rFrontEnd::readResourceFile, NumSamplesPerFramee not set.");
  if (frameShift_ <= 0) return Fail("Error : C_rFrontEnd::readResourceFile, NumSamplesFrameAdvance not set.");
  // A shift no longer than the frame keeps overlap_ from going negative; with the built-in 165 and
  // 110 it is 55.
  if (frameShift_ > frameLength_)
    return Fail("Error : C_rFrontEnd::readResourceFile, NumSamplesFrameAdvance exceeds NumSamplesPerFrame.");
  if (maxNumFrame_ <= 0 || storeFrames_ <= 0)
    return Fail("Error : C_rFrontEnd::readResourceFile, MaxNumFrame must be positive.");
  overlap_ = frameLength_ - frameShift_;

  // readLayout must run first: readStreams checks positions against singleDim_, and readFeatures
  // checks dimensions against layout_.
  if (readLayout(parameters) != 0 || readStreams(parameters) != 0) return -1;
  int cepstrumDim = 0;
  int pitchDim = 0;
  if (readFeatures(parameters, cepstrumDim, pitchDim) != 0) return -1;
  // Every input stores MaxNumFrame vectors of each basic feature.
  for (const auto& [name, dim] : {std::pair{"Cepstrum", cepstrumDim}, std::pair{"Pitch", pitchDim}}) {
    // A store too large for dim × storeFrames_ values fails here, before createInput allocates
    // anything, for example 13 × 1500 for the built-in cepstrum.
    if (dim > 0 && !C_rFeatureStore::Values(dim, storeFrames_)) {
      std::printf("Error : C_rFrontEnd::readResourceFile, MaxNumFrame = %d too large for %s[%d].\n",
                  storeFrames_, name, dim);
      return -1;
    }
  }

  C_rPreProcessOptions pre;
  pre.frameLength = frameLength_;
  pre.frameShift = frameShift_;
  pre.dcOffsetConstant = parameters.GetFloat(kFrontEnd, "DcOffsetConstant", 0.9999f);
  pre.preemphasis = parameters.GetFloat(kFrontEnd, "Preemphasis", 0.97f);
  pre.window = parameters.GetString(kFrontEnd, "Window", "Hamming");
  if (preProcess_.initPreProcess(pre) != 0) return -1;

  fftSize_ = parameters.GetInt(kMelFilter, "FftSize", 256);
  // processFrame copies frameLength_ samples into buffers of fftSize_ entries, so the FFT size
  // must cover a frame: 256 ≥ 165 with the built-in values.
  if (!RealFft::IsValidSize(fftSize_) || fftSize_ < frameLength_) {
    C_rPrintf("Error : FftSize = %d must be a power of two of at least NumSamplesPerFrame = %d\n", fftSize_,
              frameLength_);
    return -1;
  }
  // A feature is built only when BasicFeature gives it a positive dimension. Otherwise cepstrum_
  // or pitch_ stays empty, and processFrame and createInput skip it.
  if (cepstrumDim > 0) {
    C_rCepstrumOptions options;
    if (readCepstrumOptions(parameters, cepstrumDim, options) != 0) return -1;
    cepstrum_.emplace();
    if (cepstrum_->init(options) != 0) return -1;
  }
  if (pitchDim > 0) {
    pitch_.emplace();
    if (pitch_->init(static_cast<float>(samplingRate_), fftSize_, pitchDim) != 0) return -1;
  }
  // Inputs are created last because createInput sizes their buffers from cepstrum_, pitch_, the
  // streams and singleDim_.
  inputs_.clear();
  for (int i = 0; i < inputs; ++i) {
    inputs_.push_back(std::make_unique<C_rFrontEndInput>());
    createInput(*inputs_.back());
  }
  return 0;
}

int C_rFrontEnd::readLayout(C_rParameterSet& parameters) {
  std::vector<std::pair<std::string, int>> list;
  // An empty or unreadable list fails before the sum is checked.
  if (!ParseFeatureList(parameters.GetString(kFrontEnd, "SingleOpVector", kAbsent), list) || list.empty())
    return Fail("Error : C_rFrontEnd::readResourceFile, SingleOpVector not set.");
  singleDim_ = parameters.GetInt(kFrontEnd, "SingleOpVectorDim", -1);
  int sum = 0;
  // Negative dimensions count as zero in the sum; the loop below then rejects them.
  for (const auto& [name, dim] : list) sum += std::max(dim, 0);
  if (sum != singleDim_) {
    C_rPrintf("Check sum of SingleOpVector dim, and SingleOpVector does not match.\n");
    return -1;
  }
  int position = 0;
  for (const auto& [name, dim] : list) {
    Feature feature;
    if (name == "Cepstrum") {
      feature = Feature::kCepstrum;
    } else if (name == "Cepstrum::DeltaCepstrum") {
      feature = Feature::kDeltaCepstrum;
    } else if (name == "Cepstrum::DeltaDeltaCepstrum") {
      feature = Feature::kDeltaDeltaCepstrum;
    } else if (name == "Pitch") {
      feature = Feature::kPitch;
    } else {
      C_rPrintf("Error : SingleOpVector entry %s (feature not supported)\n", name.c_str());
      return -1;
    }
    // positions_ must hold -1 for every feature on entry. A feature that already has a position is
    // a repeat.
    if (dim <= 0 || positions_[static_cast<int>(feature)] >= 0) {
      C_rPrintf("Error : SingleOpVector entry %s[%d] repeated or empty\n", name.c_str(), dim);
      return -1;
    }
    // Offsets follow the order of the list, so the built-in layout puts Cepstrum at 0,
    // DeltaCepstrum at 13, DeltaDeltaCepstrum at 26 and Pitch at 39.
    positions_[static_cast<int>(feature)] = position;
    layout_.push_back({feature, dim});
    position += dim;
  }
  return 0;
}

int C_rFrontEnd::readStreams(C_rParameterSet& parameters) {
  const int numStreams = parameters.GetInt(kFrontEnd, "NumStreams", -1);
  if (numStreams <= 0 || numStreams > 255)
    return Fail("Error : C_rFrontEnd::readResourceFile, numStreams not set.");
  for (int s = 0; s < numStreams; ++s) {
    char key[32];
    // Keys are read from Stream-0 up to Stream-(NumStreams−1). A missing one fails, and any beyond
    // that count are ignored.
    std::snprintf(key, sizeof key, "Stream-%d", s);
    const std::vector<std::string> tokens =
        Tokens(parameters.GetString(kFrontEnd, key, kAbsent), " ,\n\t\r;");
    if (tokens.empty()) {
      C_rPrintf("Expecting %s assignment.\n", key);
      return Fail("Error :  C_rFrontEnd::readResourceFile, stream not set");
    }
    std::vector<int> positions;
    for (std::size_t e = 0; e < tokens.size(); ++e) {
      int position = -1;
      // Each entry is a position in the single vector, so it must lie in 0..singleDim_−1. A
      // position may repeat or be left out.
      if (!ParseInt(tokens[e], position) || position < 0 || position >= singleDim_) {
        C_rPrintf(" %s, entry %d = %d idx out of range. Valid range is 0..%d\n", key, static_cast<int>(e),
                  position, singleDim_ - 1);
        return Fail("Error : C_rFrontEnd::readResourceFile idx out of range");
      }
      positions.push_back(position);
    }
    streamDims_.push_back(static_cast<int>(positions.size()));
    streamPositions_.push_back(std::move(positions));
  }
  return 0;
}

int C_rFrontEnd::readFeatures(C_rParameterSet& parameters, int& cepstrumDim, int& pitchDim) {
  std::vector<std::pair<std::string, int>> basic;
  std::vector<std::pair<std::string, int>> derived;
  if (!ParseFeatureList(parameters.GetString(kFrontEnd, "BasicFeature", kAbsent), basic) ||
      !ParseFeatureList(parameters.GetString(kFrontEnd, "DeriveFeature", kAbsent), derived))
    return Fail("Error :  C_rFrontEnd::readResourceFile, feature list not readable.");
  // Index 0 is Cepstrum, 1 DeltaCepstrum, 2 DeltaDeltaCepstrum and 3 Pitch; the layout check below
  // casts Feature values to the same indices. A name given twice keeps its last dimension.
  int dims[4] = {0, 0, 0, 0};
  for (std::size_t i = 0; i < basic.size() + derived.size(); ++i) {
    const bool isBasic = i < basic.size();
    const auto& [name, dim] = isBasic ? basic[i] : derived[i - basic.size()];
    int feature = -1;
    // Cepstrum and Pitch are accepted only as basic features, and the two deltas only as derived
    // ones; anything else ends through SR_Exit.
    if (isBasic && name == "Cepstrum") feature = 0;
    if (isBasic && name == "Pitch") feature = 3;
    if (!isBasic && name == "Cepstrum::DeltaCepstrum") feature = 1;
    if (!isBasic && name == "Cepstrum::DeltaDeltaCepstrum") feature = 2;
    if (feature < 0) {
      C_rPrintf("Error : Basic Feature [%d] = %s, (feature not supported)\n", static_cast<int>(i),
                name.c_str());
      return SR_Exit("Error :  C_rFrontEnd::readResourceFile.");
    }
    if (dim <= 0) {
      C_rPrintf("Error : Feature [%d] = %s, dim = %d (dimension error)\n", static_cast<int>(i), name.c_str(),
                dim);
      return SR_Exit("Error :  C_rFrontEnd::readResourceFile.");
    }
    dims[feature] = dim;
  }
  // A derived feature has the cepstrum's dimension; every entry of the single
  // vector must be computed with the dimension it is given there.
  for (int f = 1; f <= 2; ++f) {
    if (dims[f] != 0 && dims[f] != dims[0]) {
      C_rPrintf("Error : derived feature dim = %d, Cepstrum dim = %d (dimension error)\n", dims[f], dims[0]);
      return SR_Exit("Error :  C_rFrontEnd::readResourceFile.");
    }
  }
  // Each layout entry must be a computed feature of the same size. A layout feature missing from
  // both lists has dims 0 and fails, while a computed feature left out of the layout is still
  // stored.
  for (const LayoutEntry& entry : layout_) {
    if (dims[static_cast<int>(entry.feature)] != entry.dimension) {
      C_rPrintf("Error : SingleOpVector dim = %d does not match the computed feature (dim %d)\n",
                entry.dimension, dims[static_cast<int>(entry.feature)]);
      return SR_Exit("Error :  C_rFrontEnd::readResourceFile.");
    }
  }
  cepstrumDim = dims[0];
  pitchDim = dims[3];
  // A delta reads the frame two ahead and a delta-delta the frame three ahead. get_numFrame
  // therefore withholds the newest 3 or 4 frames, and cacheDepth_ only grows, up to 7 when both
  // are present.
  if (dims[1] > 0) {
    cacheDepth_ = std::max(cacheDepth_, 6);
    holdBack_ = std::max(holdBack_, 3);
  }
  if (dims[2] > 0) {
    cacheDepth_ = std::max(cacheDepth_, 7);
    holdBack_ = std::max(holdBack_, 4);
  }
  return 0;
}

int C_rFrontEnd::readCepstrumOptions(C_rParameterSet& parameters, int dimension,
                                     C_rCepstrumOptions& options) {
  options.dimension = dimension;
  C_rMelFilterOptions& mel = options.mel;
  mel.samplingRate = static_cast<float>(samplingRate_);
  mel.fftSize = fftSize_;
  mel.numFilters = parameters.GetInt(kMelFilter, "NumMelFilters", 40);
  mel.numLog = parameters.GetInt(kMelFilter, "MelFiltersNumLog", 27);
  mel.numLinear = parameters.GetInt(kMelFilter, "MelFiltersNumLinear", 13);
  mel.upper = parameters.GetFloat(kMelFilter, "MelFiltersUpper", 5512.5f);
  mel.lower = parameters.GetFloat(kMelFilter, "MelFiltersLower", 133.333f);
  mel.logSpacing = parameters.GetFloat(kMelFilter, "MelFiltersLogSpacing", 1.0625f);
  mel.linSpacing = parameters.GetFloat(kMelFilter, "MelFiltersLinSpacing", 66.666664f);
  // Only the value 1 turns the noise filter on.
  options.noiseSpectrumFilter = parameters.GetInt(kMelFilter, "NoiseSpectrumFilter", 0) == 1;
  C_rNoiseSpectrumOptions& noise = options.noise;
  // The noise options are read even when filtering is off. Keys that are not in the built-in table
  // take these defaults.
  noise.adaptConstFast = parameters.GetFloat(kMelFilter, "fAdaptConstFast", 0.75f);
  noise.adaptConstSlow = parameters.GetFloat(kMelFilter, "fAdaptConstSlow", 0.9375f);
  noise.minSpectralPercentage = parameters.GetFloat(kMelFilter, "fMinSpectralPercentage", 7.82f);
  noise.maxSpectralPercentage = parameters.GetFloat(kMelFilter, "fMaxSpectralPercentage", 27.4f);
  noise.speechPercentageTotal = parameters.GetFloat(kMelFilter, "fSpeechPercentageTotal", 40.0f);
  noise.noiseMaxSNR = parameters.GetFloat(kMelFilter, "fNoiseMaxSNR", 80.0f);
  return 0;
}

void C_rFrontEnd::createInput(C_rFrontEndInput& in) const {
  in.samples.assign(static_cast<std::size_t>(frameLength_), 0);
  in.raw.assign(static_cast<std::size_t>(fftSize_), 0.0f);
  in.processed.assign(static_cast<std::size_t>(fftSize_), 0.0f);
  if (cepstrum_) {
    in.cepstrumWork = cepstrum_->makeWork();
    in.cepstra.allocate(cepstrum_->dimension(), storeFrames_);
  }
  if (pitch_) {
    in.pitchWork = pitch_->makeWork();
    in.pitch.allocate(pitch_->dimension(), storeFrames_);
    in.pitchBestShift.assign(static_cast<std::size_t>(storeFrames_), 0);
  }
  in.single.assign(static_cast<std::size_t>(singleDim_), 0.0f);
  in.streams.clear();
  in.streamPointers.clear();
  for (int dim : streamDims_) in.streams.emplace_back(static_cast<std::size_t>(dim), 0.0f);
  // The pointers are taken only after every stream exists, and output points into streamDims_ and
  // streamPointers. None of these vectors may be resized while the input is in use, because
  // generate_op_frame writes through them.
  for (auto& stream : in.streams) in.streamPointers.push_back(stream.data());
  in.output.numStreams = static_cast<int>(streamDims_.size());
  in.output.dims = streamDims_.data();
  in.output.vectors = in.streamPointers.data();
  // A new input needs a whole frame of samples before its first frame is processed.
  in.needed = frameLength_;
  in.framesProcessed = 0;
}

C_rFrontEndInput* C_rFrontEnd::input(int idx, const char* function) {
  // The non-const overload reuses the const one, so both check the index the same way.
  return const_cast<C_rFrontEndInput*>(static_cast<const C_rFrontEnd*>(this)->input(idx, function));
}

const C_rFrontEndInput* C_rFrontEnd::input(int idx, const char* function) const {
  // An index outside 0..inputs−1 gives nullptr, which each caller turns into -1 or nullptr.
  if (!SR_CheckInputIndex(idx, static_cast<int>(inputs_.size()), function)) return nullptr;
  return inputs_[idx].get();
}

int C_rFrontEnd::resetEnvironment(int idx) {
  C_rFrontEndInput* in = input(idx, "C_rFrontEnd::resetEnvironment");
  if (in == nullptr) return -1;
  // Only the counts are reset here; the stored rows and working buffers keep their values until
  // resetBuffer.
  in->framesProcessed = 0;
  in->cepstra.count = 0;
  in->pitch.count = 0;
  return 0;
}

int C_rFrontEnd::resetBuffer(int idx) {
  C_rFrontEndInput* in = input(idx, "C_rFrontEnd::resetBuffer");
  if (in == nullptr) return -1;
  // Cleared in place: the buffers stay those allocated at set-up.
  auto zero = [](std::vector<float>& v) { std::fill(v.begin(), v.end(), 0.0f); };
  std::fill(in->samples.begin(), in->samples.end(), std::int16_t{0});
  in->needed = frameLength_;
  in->framesProcessed = 0;
  zero(in->raw);
  zero(in->processed);
  // Clears the value the pre-processor carries from one frame to the next, so the next signal does
  // not start from the old one.
  in->preProcess.carry = 0.0f;
  zero(in->cepstrumWork.noise);
  zero(in->pitchWork.previous);
  zero(in->pitchWork.current);
  in->pitchWork.rowsSet = false;
  zero(in->cepstra.rows);
  zero(in->pitch.rows);
  in->cepstra.count = 0;
  in->pitch.count = 0;
  zero(in->single);
  for (auto& stream : in->streams) zero(stream);
  return 0;
}

int C_rFrontEnd::insert_LiveWaveData(int idx, const std::int16_t* samples, int count) {
  C_rFrontEndInput* in = input(idx, "C_rFrontEnd::insert_LiveWaveData");
  if (in == nullptr || count < 0 || (count > 0 && samples == nullptr)) return -1;
  while (count > 0) {
    // Takes only what the current frame still needs. With frameLength 165 and shift 110, 400
    // samples give a frame at 165 and then one at each further 110, three frames in all, with 15
    // samples kept and 95 still needed.
    const int take = std::min(count, in->needed);
    const int filled = frameLength_ - in->needed;
    std::copy(samples, samples + take, in->samples.begin() + filled);
    samples += take;
    count -= take;
    in->needed -= take;
    if (in->needed == 0) {
      processFrame(*in, in->samples.data());
      // After each frame, its last frameLength−frameShift samples (55 with the built-in values)
      // move to the front and start the next frame.
      std::copy(in->samples.begin() + frameShift_, in->samples.end(), in->samples.begin());
      in->needed = frameShift_;
    }
  }
  return get_numFrame(idx);
}

int C_rFrontEnd::generate_Feature_Buffer(int idx, const std::int16_t* samples, int count) {
  // Both resets come first; resetEnvironment's index check also guards the direct inputs_[idx]
  // below.
  if (resetEnvironment(idx) != 0 || resetBuffer(idx) != 0) return -1;
  if (count < 0 || (count > 0 && samples == nullptr)) return -1;
  C_rFrontEndInput& in = *inputs_[idx];
  // A frame starts every frameShift_ samples while a whole frame remains, and a shorter tail is
  // dropped. For example, 400 samples give frames at 0, 110 and 220.
  for (int start = 0; count - start >= frameLength_; start += frameShift_) processFrame(in, samples + start);
  return get_numFrame(idx);
}

int C_rFrontEnd::get_numFrame(int idx) const {
  const C_rFrontEndInput* in = input(idx, "C_rFrontEnd::get_numFrame");
  if (in == nullptr) return -1;
  int frames = in->framesProcessed;
  if (cepstrum_) frames = std::min(frames, in->cepstra.count);
  if (pitch_) frames = std::min(frames, in->pitch.count);
  // Frames counted while a store was full are not reported, and the newest holdBack_ frames are
  // withheld. With the built-in 4, ten stored frames report 6 and three report 0.
  return std::max(frames - holdBack_, 0);
}

void C_rFrontEnd::processFrame(C_rFrontEndInput& in, const std::int16_t* frame) {
  // Only the first frameLength_ of the fftSize_ entries are written here.
  for (int i = 0; i < frameLength_; ++i) in.raw[i] = static_cast<float>(frame[i]);
  // The frame is counted even when a full store drops its features.
  ++in.framesProcessed;
  if (cepstrum_) {
    if (in.cepstra.count >= in.cepstra.capacity) {
      C_rPrintf("Out of Buffer memory in C_rCepstrumFeature::generate_BasicFeature()\n");
      C_rPrintf("max idx = %d reached.\n", in.cepstra.capacity);
    } else {
      // The cepstrum is computed from the pre-processed samples; pitch, below, is computed from
      // the raw ones.
      preProcess_.process(in.raw, in.processed, in.preProcess);
      cepstrum_->compute(in.processed, in.cepstrumWork,
                         std::span<float>(in.cepstra.row(in.cepstra.count), in.cepstra.dimension));
      ++in.cepstra.count;
    }
  }
  if (pitch_) {
    if (in.pitch.count >= in.pitch.capacity) {
      C_rPrintf("Out of Buffer memory in C_rPitchFeature::generate_BasicFeature()\n");
      C_rPrintf("max idx = %d reached.\n", in.pitch.capacity);
    } else {
      in.pitchBestShift[in.pitch.count] = pitch_->compute(
          in.raw, in.pitchWork, std::span<float>(in.pitch.row(in.pitch.count), in.pitch.dimension));
      ++in.pitch.count;
    }
  }
}

void C_rFrontEnd::delta(const C_rFeatureStore& c, int t, float* out) const {
  const int total = c.count;
  const int dim = c.dimension;
  // Fewer than 5 stored frames give a zero delta. Otherwise the result is row(t+2) − row(t−2),
  // clamped at the ends: with 10 frames, t=1 uses rows 3 and 0, and t=8 or t=9 uses rows 9 and 5.
  if (total < 5) {
    std::fill(out, out + dim, 0.0f);
    return;
  }
  int plus = t + 2, minus = t - 2;
  if (t < 3) {
    minus = 0;
  } else if (t >= total - 2) {
    plus = total - 1;
    minus = total - 5;
  }
  for (int d = 0; d < dim; ++d) out[d] = c.row(plus)[d] - c.row(minus)[d];
}

void C_rFrontEnd::deltaDelta(const C_rFeatureStore& c, int t, float* out) const {
  const int total = c.count;
  const int dim = c.dimension;
  // Fewer than 7 frames give zeros. t is clamped to total−4 so that row(t+3) stays in range. With
  // 10 frames, t=9 becomes 6 and gives (row 9 − row 7) + (row 3 − row 5), and t=0 gives row 3 −
  // row 1.
  if (total < 7) {
    std::fill(out, out + dim, 0.0f);
    return;
  }
  if (t >= total - 4) t = total - 4;
  const int far = std::max(t - 3, 0);
  const int near = std::max(t - 1, 0);
  for (int d = 0; d < dim; ++d)
    out[d] = (c.row(t + 3)[d] - c.row(t + 1)[d]) + (c.row(far)[d] - c.row(near)[d]);
}

bool C_rFrontEnd::buildSingle(C_rFrontEndInput& in, int t) {
  // t must be a stored frame of every feature present. A bad t goes through SR_Exit and gives the
  // caller nullptr.
  if (cepstrum_ && (t < 0 || t >= in.cepstra.count)) {
    C_rPrintf("Out of range error in C_rCepstrumFeature:: read_BasicFeature(%d), idx valid = 0..%d\n", t,
              in.cepstra.count - 1);
    SR_Exit("Error");
    return false;
  }
  if (pitch_ && (t < 0 || t >= in.pitch.count)) {
    C_rPrintf("Out of range error in C_rPitchFeature:: read_BasicFeature(%d), idx valid = 0..%d\n", t,
              in.pitch.count - 1);
    SR_Exit("Error");
    return false;
  }
  float* out = in.single.data();
  // Each entry is written at a running offset that matches the positions_ set by readLayout,
  // because readFeatures checked that each entry's size equals its feature's.
  for (const LayoutEntry& entry : layout_) {
    switch (entry.feature) {
      case Feature::kCepstrum:
        std::copy(in.cepstra.row(t), in.cepstra.row(t) + entry.dimension, out);
        break;
      case Feature::kDeltaCepstrum:
        delta(in.cepstra, t, out);
        break;
      case Feature::kDeltaDeltaCepstrum:
        deltaDelta(in.cepstra, t, out);
        break;
      case Feature::kPitch:
        std::copy(in.pitch.row(t), in.pitch.row(t) + entry.dimension, out);
        break;
    }
    out += entry.dimension;
  }
  return true;
}

const float* C_rFrontEnd::get_SingleOpVector(int idx, int t) {
  C_rFrontEndInput* in = input(idx, "C_rFrontEnd::get_SingleOpVector");
  if (in == nullptr || !buildSingle(*in, t)) return nullptr;
  return in->single.data();
}

const C_rStreamVectors* C_rFrontEnd::generate_op_frame(int idx, int t) {
  C_rFrontEndInput* in = input(idx, "C_rFrontEnd::generate_op_frame");
  if (in == nullptr || !buildSingle(*in, t)) return nullptr;
  // Copies entries of the single vector into each stream in the order its Stream-s key lists them.
  // The returned data belongs to the input and is overwritten by the next call for the same index.
  for (std::size_t s = 0; s < streamPositions_.size(); ++s)
    for (std::size_t e = 0; e < streamPositions_[s].size(); ++e)
      in->streams[s][e] = in->single[streamPositions_[s][e]];
  return &in->output;
}
