/*
 * Loads an HMM database from a binary model file and a resource file, then builds per-input-thread
 * scoring state. read_file reads the model through C_rModelFileReader, which reports failure
 * either by throwing or by a false byte-order check. It then builds mixture groups and enters
 * every HMM name in a symbol table whose ids must match the HMM indexes. Last, it creates the
 * threads and applies the resource settings. Any failure after the file opens ends in free_all, so
 * no half-loaded model survives. set_Memory must come before read_file, and the log-add table
 * stays acquired from that memory manager until free_all or a switch of manager.
 */
#include "engine/LIB_C_rHMMDataBase/c_r_hmm_data_base.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/LIB_C_rHMMDataBase/c_r_hmm_log_table.h"
#include "engine/LIB_C_rHMMDataBase/c_r_model_file_reader.h"
#include "engine/LIB_C_rHMMDataBase/c_r_print.h"
#include "engine/LIB_C_rHMMDataBase/sr_exit.h"
#include "engine/core/containers/symbol_table.h"
#include "engine/core/files/file_io.h"
#include "engine/core/files/resources.h"
#include "engine/core/files/text.h"

namespace {

// Marks a stream weight the resource text did not supply; any weight still holding it makes
// readSettings fail.
constexpr float kNotSet = -99.0f;
// Caps the LDA rows, which bounds the values read to kMaxLdaRows times the stream-0 dimension.
constexpr int kMaxLdaRows = 4096;
// A beam other than this value is still stored, only with a printed warning.
constexpr float kTrainingBeam = 999.0f;

// The next blank-separated number of a text file as "%f" reads it in the C
// locale, whatever locale the host set; false when there is none.
bool ReadNumber(std::FILE* file, float* value) {
  char token[64];
  if (std::fscanf(file, "%63s", token) != 1) return false;
  const char* end = token + std::strlen(token);
  // from_chars rejects a leading '+', so it is skipped: "+1.5" reads as 1.5.
  const char* begin = *token == '+' ? token + 1 : token;
  double number = 0.0;
  const auto result = std::from_chars(begin, end, number);
  // The whole token must parse, so "1.5x" fails instead of giving 1.5.
  if (result.ec != std::errc() || result.ptr != end) return false;
  *value = static_cast<float>(number);
  return true;
}

}  // namespace

C_rHMMDataBase::C_rHMMDataBase() = default;

C_rHMMDataBase::~C_rHMMDataBase() { free_all(); }

void C_rHMMDataBase::reset() {
  // free_all releases the log table through memory_, so memory_ is cleared only afterwards.
  free_all();
  memory_ = nullptr;
  keepVariances_ = false;
}

void C_rHMMDataBase::set_Memory(C_rMemory* memory) {
  // The table goes back to the manager it came from before the switch; holdLogTable then acquires
  // it from the new one, and does nothing when that one is null.
  if (holdsLogTable_ && memory != memory_) releaseLogTable();
  memory_ = memory;
  holdLogTable();
}

bool C_rHMMDataBase::holdLogTable() {
  // The flag keeps acquire to at most once per hold, so each release matches one acquire.
  if (!holdsLogTable_ && memory_ != nullptr) holdsLogTable_ = C_rHMMLogTable::acquire(*memory_) != nullptr;
  return holdsLogTable_;
}

void C_rHMMDataBase::releaseLogTable() {
  if (holdsLogTable_) C_rHMMLogTable::release(*memory_);
  holdsLogTable_ = false;
}

void C_rHMMDataBase::free_all() {
  // Released first, while memory_ still points at the manager that supplied the table.
  releaseLogTable();
  threads_.clear();
  names_.reset();
  global_ = C_rGlobal{};
  decoders_.clear();
  pairs_ = C_rCenterVariancePairCB{};
  codeBooks_ = C_rGaussianCodeBookCB{};
  mixtures_ = C_rGMixCB{};
  mixtureGroups_ = C_rMixtureGroups{};
  states_ = C_rStateCB{};
  transProbs_.clear();
  hmms_.clear();
  lda_.clear();
  ldaRows_ = ldaColumns_ = 0;
  loaded_ = false;
  threadsSet_ = false;
}

int C_rHMMDataBase::read_file(const char* path, int threads, const vok::Resources& resources) {
  // One model per database; free_all (or reset) clears loaded_ and allows another load.
  if (loaded_) {
    C_rPrintf("C_rHMMDataBase::read_file, a model is already loaded.\n");
    return -1;
  }
  if (memory_ == nullptr) {
    C_rPrintf("C_rHMMDataBase::read_file, no memory manager set.\n");
    return -1;
  }
  if (!holdLogTable()) {
    C_rPrintf("C_rHMMDataBase::read_file, no memory for the log-add table.\n");
    return -1;
  }
  std::FILE* file = vok::FileOpen(path, "rb");
  if (file == nullptr) {
    C_rPrintf("File open [%s] error.\n", path);
    return -1;
  }
  // A wrong byte order returns false; other read errors arrive as exceptions and are caught below.
  bool ok = false;
  try {
    C_rModelFileReader in(file);
    ok = in.readByteOrder("C_rHMMDataBase::read_file", __LINE__);
    if (ok) {
      readModel(in, path);
      C_rBuildMixtureGroups(*memory_, codeBooks_, mixtures_, mixtureGroups_);
    }
  } catch (const C_rModelFileReader::Failure&) {
    ok = false;
  } catch (const std::bad_alloc&) {
    C_rPrintf("Out of memory reading [%s]\n", path);
    ok = false;
  }
  // Closed on every path once the file was opened, success or not.
  vok::FileClose(file);
  if (!ok) {
    free_all();
    return SR_Exit("Error in C_rHMMDataBase::read_file");
  }
  // The name table's ids are the HMM indexes: a name it refuses (too long,
  // or past what its pools hold) would move every later HMM to the wrong id.
  names_ = std::make_unique<vok::SymbolTable>(static_cast<int>(hmms_.size()));
  for (const C_rHMM& hmm : hmms_) {
    // Any mismatch aborts the whole load rather than leaving some names under the wrong id.
    if (names_->AddNew(hmm.name.c_str()) != hmm.index) {
      C_rPrintf("HMM %d: its name of %u bytes cannot enter the HMM name table\n", hmm.index,
                static_cast<unsigned>(hmm.name.size()));
      free_all();
      return SR_Exit("Error in C_rHMMDataBase::read_file");
    }
  }
  // Failures from here on return -1 directly rather than through SR_Exit, still freeing
  // everything.
  loaded_ = true;
  if (set_max_num_thread(threads) != 0 || readSettings(resources) != 0) {
    free_all();
    return -1;
  }
  return 0;
}

int C_rHMMDataBase::readSettings(const vok::Resources& resources) {
  std::string text;
  if (resources.Get("Vastel", "StreamWeights", &text) != 0) {
    C_rPrintf("Error: Expecting Distributions (StreamWeights) field in resource file\n");
    return -1;
  }
  // Weights are split on space, underscore, comma, tab or newline. With two streams, "1.0_0.5"
  // gives 1.0 and 0.5. Values past the stream count are ignored, and too few leave kNotSet, which
  // fails below.
  const int streams = global_.numStreams;
  std::vector<float> weights(streams, kNotSet);
  int taken = 0;
  for (char* p = text.data(); taken < streams;) {
    p += std::strspn(p, " _,\t\n\r");
    if (*p == '\0') break;
    // Read as the C locale reads it, whatever locale the host set.
    weights[taken++] = static_cast<float>(vok::ParseLeadingDouble(p));
    p += std::strcspn(p, " _,\t\n\r");
  }
  for (float w : weights) {
    if (w == kNotSet) {
      C_rPrintf("Error in setting StreamWeights, not initialised. Field [Vastel] StreamWeight missing\n");
      return -1;
    }
    if (!std::isfinite(w)) {
      C_rPrintf("Error in setting StreamWeights, weight %g is not a number\n", w);
      return -1;
    }
  }
  // Every state gets the same per-stream weights, overwriting whatever the model file held; the
  // layout is count rows of streams values.
  for (int i = 0; i < states_.count; ++i)
    for (int s = 0; s < streams; ++s)
      states_.streamWeights[static_cast<std::size_t>(i) * streams + s] = weights[s];

  float density = 0.0f;
  if (resources.GetFloat("Vastel", "LogDensityWeight", &density) != 0) {
    C_rPrintf("Error: Expecting [Vastel] LogDenistyWeight field in resource file\n");
    return -1;
  }
  if (!std::isfinite(density)) {
    C_rPrintf("Error: [Vastel] LogDensityWeight %g is not a number\n", density);
    return -1;
  }
  float beam = 0.0f;
  if (resources.GetRequiredFloat("Vastel", "HMMBailOut", &beam) != 0) {
    C_rPrintf("Error: Expecting [Vastel] HMMBailOut field in resource file\n");
    return -1;
  }
  // Every input thread gets the same density weight and beam.
  for (int t = 0; t < get_NumThreads(); ++t)
    if (set_LogDensityWeight(t, density) != 0 || set_HMMDataBaseBeamWidth(t, beam) != 0) return -1;

  std::string lda;
  // The LDA matrix is optional: a missing or empty key leaves the load successful.
  if (resources.Get("Vastel", "LDA_MatrixFileName", &lda) == 0 && !lda.empty()) return readLDA(lda.c_str());
  return 0;
}

int C_rHMMDataBase::readLDA(const char* path) {
  C_rPrintf("\nLoading LDA matrix from %s ... ", path);
  std::FILE* file = vok::FileOpen(path, "r");
  if (file == nullptr) return -1;
  int rows = 0, columns = 0;
  bool ok = std::fscanf(file, "%d %d", &rows, &columns) == 2;
  const int dim = global_.dims[0];
  if (ok) C_rPrintf("%d X %d\n", rows, columns);
  // The matrix takes stream 0's normalised values, one per column, and must
  // give its Gaussians a value for each of their dimensions; the squared
  // norm runs over every row.
  if (ok && (columns != dim || rows < dim || rows > kMaxLdaRows)) {
    C_rPrintf("LDA matrix %d X %d does not fit stream 0 of dimension %d\n", rows, columns, dim);
    ok = false;
  }
  std::vector<float> values;
  // Reading stops at the first unreadable or non-finite value, and the partial values are dropped.
  for (int i = 0; ok && i < rows * columns; ++i) {
    float v = 0.0f;
    ok = ReadNumber(file, &v) && std::isfinite(v);
    values.push_back(v);
  }
  vok::FileClose(file);
  if (!ok) {
    C_rPrintf("Error reading LDA matrix [%s]\n", path);
    return -1;
  }
  // The matrix is replaced only after a complete, valid read; on failure the previous one stays.
  lda_ = std::move(values);
  ldaRows_ = rows;
  ldaColumns_ = columns;
  // Each thread's stream-0 observation grows to one value per LDA row. With rows 48 and dimension
  // 39, it holds 48 values instead of 39.
  for (auto& t : threads_) t->observation[0].assign(static_cast<std::size_t>(rows), 0.0f);
  return 0;
}

int C_rHMMDataBase::set_max_num_thread(int n) {
  // The thread buffers are sized from the loaded model, so they are built once and never resized.
  if (threadsSet_) {
    C_rPrintf("Can only set max_num_thread once in C_rHMMDataBase::set_max_num_thread\n");
    return SR_Exit("Error");
  }
  if (n < 1 || n > 1024) {
    C_rPrintf("C_rHMMDataBase::set_max_num_thread, %d threads out of range 1..1024\n", n);
    return SR_Exit("Error");
  }
  C_rPrintf("Setting C_rHMMDataBase max_num_thread = %d\n", n);
  const int streams = global_.numStreams;
  // Every buffer is sized from the counts of the loaded model, so this must run after readModel.
  // keptScores and keptIndices hold one entry per Gaussian across all code books, and the
  // best-score trackers start at kFloorScore.
  for (int i = 0; i < n; ++i) {
    auto t = std::make_unique<C_rInputThread>();
    for (int s = 0; s < streams; ++s) t->observation.emplace_back(global_.dims[s], 0.0f);
    t->norms.assign(streams, 0.0f);
    t->projection.assign(global_.dims[0], 0.0f);
    t->densityScale.assign(streams, 0.0f);
    t->bestGaussian.assign(streams, kFloorScore);
    t->gaussianThreshold.assign(streams, kFloorScore);
    t->bestComponent.assign(streams, kFloorScore);
    t->fallback.assign(streams, kFloorScore);
    t->stateCache.allocate(*memory_, "THREAD_HMM_C_rInputThread", states_.count);
    t->codeBookStamp.allocate(*memory_, "THREAD_HMM_C_rInputThread", codeBooks_.count);
    t->keptCount.allocate(*memory_, "THREAD_HMM_C_rInputThread", codeBooks_.count);
    t->keptScores.allocate(*memory_, "THREAD_HMM_C_rInputThread", codeBooks_.pairs.size());
    t->keptIndices.allocate(*memory_, "THREAD_HMM_C_rInputThread", codeBooks_.pairs.size());
    t->mixtureStamp.allocate(*memory_, "THREAD_HMM_C_rInputThread", mixtures_.count);
    t->mixtureScore.allocate(*memory_, "THREAD_HMM_C_rInputThread", mixtures_.count);
    t->summedStamp.allocate(*memory_, "THREAD_HMM_C_rInputThread", mixtures_.count);
    t->summedTotals.allocate(*memory_, "THREAD_HMM_C_rInputThread", mixtures_.count);
    t->summedBest.allocate(*memory_, "THREAD_HMM_C_rInputThread", mixtures_.count);
    t->scratch.assign(codeBooks_.maxSize, 0.0f);
    t->passMixtures.reserve(C_rMixtureGroups::kLanes);
    threads_.push_back(std::move(t));
  }
  threadsSet_ = true;
  return 0;
}

C_rInputThread* C_rHMMDataBase::thread(int idx, const char* function) {
  // Out-of-range indexes are reported under the caller's function name and give null.
  if (!SR_CheckInputIndex(idx, static_cast<int>(threads_.size()), function)) return nullptr;
  return threads_[idx].get();
}

const C_rInputThread* C_rHMMDataBase::get_InputThread(int idx) const {
  // The const accessor returns null without printing anything.
  return idx >= 0 && idx < static_cast<int>(threads_.size()) ? threads_[idx].get() : nullptr;
}

const C_rHMM* C_rHMMDataBase::get_HMM(int hmm) const {
  return hmm >= 0 && hmm < static_cast<int>(hmms_.size()) ? &hmms_[hmm] : nullptr;
}

const C_rTransProb* C_rHMMDataBase::get_TransProb(int index) const {
  return index >= 0 && index < static_cast<int>(transProbs_.size()) ? &transProbs_[index] : nullptr;
}

int C_rHMMDataBase::set_HMMDataBaseBeamWidth(int idx, float value) {
  C_rInputThread* t = thread(idx, "C_rHMMDataBase::set_HMMDataBaseBeamWidth");
  if (t == nullptr) return -1;
  // Written as !(value >= 0) so that NaN is rejected along with negatives.
  if (!(value >= 0.0f)) {
    C_rPrintf("Error in set_HMMDataBaseBeamWidth.\n");
    C_rPrintf("Value should be 0 -> 999\n");
    return SR_Exit("Error");
  }
  if (value != kTrainingBeam) {
    C_rPrintf("During Training, The beam = 999. All values calculated, no BailOut\n");
    C_rPrintf(" We will use BeamWidth = %.5e for TRAINING\n", value);
    C_rPrintf("Warning at %s, Line %d, havent set v_BeamWidth to 999 for training.\n", __FILE__, __LINE__);
  }
  t->beam = value;
  return 0;
}

int C_rHMMDataBase::set_LogDensityWeight(int idx, float weight) {
  C_rInputThread* t = thread(idx, "C_rHMMDataBase::set_LogDensityWeight");
  if (t == nullptr) return -1;
  for (int s = 0; s < global_.numStreams; ++s)
    t->densityScale[s] = weight / static_cast<float>(global_.dims[s]);
  return 0;
}

// Before a successful load there is no name table, so every lookup gives -1.
int C_rHMMDataBase::get_HMMIndex(const char* name) const { return names_ ? names_->Find(name) : -1; }
