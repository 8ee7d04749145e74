// Reading of the model file into the code books, with every count,
// dimension and cross-index checked before it is used.
#include <cmath>
#include <cstdio>

#include "common/checked_size.h"
#include "engine/LIB_C_rHMMDataBase/c_r_hmm_data_base.h"
#include "engine/LIB_C_rHMMDataBase/c_r_model_file_reader.h"
#include "engine/LIB_C_rHMMDataBase/c_r_print.h"
#include "engine/LIB_C_rHMMDataBase/sr_exit.h"

namespace {

// The first text of the file must equal this string exactly, or reading is rejected through
// in.fail.
constexpr const char* kVersion = "HMM_AcousticModel_Ver3.3_dtd_10Sep99";
constexpr int kMaxStreams = 255;
// Also sizes the code buffer in readPairs and caps transition matrices, so a pair's byte-sized
// dimension always fits that buffer.
constexpr int kMaxDim = 255;

}  // namespace

// Sections are read in the order in which they refer to each other. Each range check needs the
// section before it: pairs decode through the decoders that global names, code books check pairs,
// mixtures check code books, states check mixtures and bind code books to streams, and HMMs check
// states and transition matrices. The version text comes before the first magic but is compared
// only after it.
void C_rHMMDataBase::readModel(C_rModelFileReader& in, const char* path) {
  const std::string version = in.readText(1024);
  in.expectMagic("C_rHMMDataBase::read_file", __LINE__);
  if (version != kVersion) {
    C_rPrintf("Error in C_rHMMDataBase::read_file(), resource file [%s] not correct version\n", path);
    in.fail("Found version [%s]\n", version.c_str());
  }
  C_rPrintf("Resource file [%s] created by [%s]\n", path, version.c_str());
  readGlobal(in);
  readDecoders(in);
  readPairs(in);
  readCodeBooks(in);
  readMixtures(in);
  readStates(in);
  readTransProbs(in);
  readHMMs(in);
}

// Layout: stream count, one dimension per stream, three decoder references, the stream names (each
// followed by a magic), then a mean vector and a scale vector for each stream.
void C_rHMMDataBase::readGlobal(C_rModelFileReader& in) {
  in.expectMagic("C_rGlobal::read_bin_Global", __LINE__);
  const int streams = in.readInt32();
  if (streams < 1 || streams > kMaxStreams)
    in.fail("numStream = %d out of range 1..%d\n", streams, kMaxStreams);
  global_.numStreams = streams;
  global_.dims.resize(streams);
  for (int& dim : global_.dims) {
    dim = in.readInt32();
    if (dim > kMaxDim) in.fail("vDim = %d exceeds 255\n", dim);
    if (dim < 1) in.fail("vDim = %d is not a dimension\n", dim);
  }
  // An absent reference leaves its name and index unread; readDecoders rejects it later.
  for (C_rDecoderRef* ref : {&global_.centre, &global_.variance, &global_.weight}) {
    ref->present = in.readInt32() != 0;
    if (ref->present) {
      ref->name = in.readText();
      ref->index = in.readInt32();
    }
  }
  for (int s = 0; s < streams; ++s) {
    global_.streamNames.push_back(in.readText());
    in.expectMagic("C_rGlobal::read_bin_Global", __LINE__);
  }
  for (int s = 0; s < streams; ++s) {
    const int n = in.readInt32();
    // assign_ThreadInput indexes means and scales by the stream's dimension, so each vector must
    // have exactly that many values.
    if (n != global_.dims[s])
      in.fail("Stream %d normalisation has %d values for dimension %d\n", s, n, global_.dims[s]);
    std::vector<float> mean(n), scale(n);
    for (float& v : mean) v = in.readFloat();
    in.expectMagic("C_rGlobal::read_bin_Global", __LINE__);
    for (float& v : scale) {
      v = in.readFloat();
      // assign_ThreadInput divides by each scale, so zero, infinity and NaN are refused here.
      if (!std::isfinite(v) || v == 0.0f) in.fail("Stream %d scale %g cannot normalise\n", s, v);
    }
    in.expectMagic("C_rGlobal::read_bin_Global", __LINE__);
    global_.means.push_back(std::move(mean));
    global_.scales.push_back(std::move(scale));
  }
  in.expectMagic("C_rGlobal::read_bin_Global", __LINE__);
}

void C_rHMMDataBase::readDecoders(C_rModelFileReader& in) {
  in.expectMagic("C_rDecoderCB::read_bin_DecoderCB", __LINE__);
  // readCount is given the fewest bytes one entry takes in the file, as the state count below
  // spells out.
  const int count = in.readCount("decoder", 8);
  decoders_.resize(count);
  for (C_rDecoder& decoder : decoders_) {
    decoder.name = in.readText();
    const int m = in.readCount("decoder entry", 4);
    decoder.table.resize(m);
    for (float& v : decoder.table) v = in.readFloat();
  }
  in.expectMagic("C_rDecoderCB::read_bin_DecoderCB", __LINE__);
  // readPairs and readMixtures index decoders_ with these references unchecked, so each must be
  // present and name a decoder that was read.
  for (const C_rDecoderRef* ref : {&global_.centre, &global_.variance, &global_.weight}) {
    if (!ref->present) {
      C_rPrintf("The resource file has prDecoder OFF.\n");
      in.fail("This executable was compiled with flag  HMM_BYTE\n");
    }
    if (ref->index < 0 || ref->index >= count)
      in.fail("C_rDecoderCB::get_entry( idx=%d) out of range.\n", ref->index);
  }
}

// Each pair is a name, a byte dimension, a text, its constant, centre codes, a text, a limit and
// variance codes. Centres are decoded into one flat array, and pair p spans offsets[p] up to
// offsets[p + 1]. For example, pairs of dimension 39 and 13 give offsets 0, 39, 52.
void C_rHMMDataBase::readPairs(C_rModelFileReader& in) {
  in.expectMagic("C_rCenterVariancePairCB::read_bin", __LINE__);
  const int count = in.readCount("centre-variance pair", 41);
  const std::vector<float>& centre = decoders_[global_.centre.index].table;
  const std::vector<float>& variance = decoders_[global_.variance.index].table;
  pairs_.count = count;
  pairs_.dims.allocate(*memory_, "HMM_C_rCenterVariancePairCB", count);
  pairs_.constants.allocate(*memory_, "HMM_C_rCenterVariancePairCB", count);
  pairs_.disabled.allocate(*memory_, "HMM_C_rCenterVariancePairCB", count);
  // One extra offset holds the total, so the span of the last pair needs no special case.
  pairs_.offsets.allocate(*memory_, "HMM_C_rCenterVariancePairCB", wrendle::CheckedSum(count, 1));
  std::vector<float> centres;
  std::uint8_t codes[kMaxDim];
  for (int p = 0; p < count; ++p) {
    in.readText();
    const int dim = in.readByte();
    in.readText();
    pairs_.constants[p] = in.readFloat();
    in.readByteVector("centre", dim, codes);
    pairs_.dims[p] = dim;
    pairs_.offsets[p] = static_cast<std::int64_t>(centres.size());
    for (int d = 0; d < dim; ++d) {
      // Codes are bytes, so a decoder table needs up to 256 entries to serve every code; shorter
      // tables are checked code by code.
      if (codes[d] >= centre.size()) in.fail("Pair %d centre code %d beyond its decoder\n", p, codes[d]);
      centres.push_back(centre[codes[d]]);
    }
    in.readText();
    const float limit = in.readFloat();
    // evaluateCodeBook scores a disabled pair at kFloorScore.
    pairs_.disabled[p] = limit >= 1e9f ? 1 : 0;
    in.readByteVector("variance", dim, codes);
    // Variance codes are range-checked but not stored.
    for (int d = 0; d < dim; ++d)
      if (codes[d] >= variance.size()) in.fail("Pair %d variance code %d beyond its decoder\n", p, codes[d]);
  }
  pairs_.offsets[count] = static_cast<std::int64_t>(centres.size());
  pairs_.centres.allocate(*memory_, "HMM_C_rCenterVariancePairCB", centres.size());
  std::copy(centres.begin(), centres.end(), pairs_.centres.data());
  in.expectMagic("C_rCenterVariancePairCB::read_bin", __LINE__);
}

// A code book lists pair indexes in one flat array laid out the same way as the pair centres. Its
// stream stays -1 until readStates binds it, and maxSize records the largest book.
void C_rHMMDataBase::readCodeBooks(C_rModelFileReader& in) {
  in.expectMagic("C_rGaussianCodeBookCB::read_bin", __LINE__);
  const int count = in.readCount("Gaussian code book", 12);
  codeBooks_.count = count;
  codeBooks_.sizes.allocate(*memory_, "HMM_C_rGaussianCodeBookCB", count);
  codeBooks_.offsets.allocate(*memory_, "HMM_C_rGaussianCodeBookCB", wrendle::CheckedSum(count, 1));
  codeBooks_.streams.allocate(*memory_, "HMM_C_rGaussianCodeBookCB", count);
  std::vector<int> pairs;
  for (int b = 0; b < count; ++b) {
    in.readText();
    in.readInt32();
    const int size = in.readCount("Gaussian", 4);
    // readStates takes a book's dimension from its first pair, so a book must have at least one.
    if (size < 1) in.fail("Gaussian code book %d is empty\n", b);
    codeBooks_.sizes[b] = size;
    codeBooks_.offsets[b] = static_cast<std::int64_t>(pairs.size());
    codeBooks_.streams[b] = -1;
    codeBooks_.maxSize = std::max(codeBooks_.maxSize, size);
    for (int g = 0; g < size; ++g) {
      const int pair = in.readInt32();
      if (pair < 0 || pair >= pairs_.count)
        in.fail("C_rCenterVariancePairCB::get_entry( idx=%d) out of range.\n", pair);
      // pairs[offsets[b]] is the first pair of this book, pushed when g was 0, so every pair is
      // compared with that one.
      if (g > 0 && pairs_.dims[pair] != pairs_.dims[pairs[codeBooks_.offsets[b]]])
        in.fail("Gaussian code book %d mixes dimensions\n", b);
      pairs.push_back(pair);
    }
  }
  codeBooks_.offsets[count] = static_cast<std::int64_t>(pairs.size());
  codeBooks_.pairs.allocate(*memory_, "HMM_C_rGaussianCodeBookCB", pairs.size());
  std::copy(pairs.begin(), pairs.end(), codeBooks_.pairs.data());
  in.expectMagic("C_rGaussianCodeBookCB::read_bin", __LINE__);
}

// Each mixture is a name, an int, one weight code per Gaussian and a code book index. The codes
// are decoded through the weight decoder into one flat log-weight array with count + 1 offsets.
void C_rHMMDataBase::readMixtures(C_rModelFileReader& in) {
  in.expectMagic("C_rGMixCB::read_bin", __LINE__);
  const int count = in.readCount("mixture", 32);
  const std::vector<float>& weight = decoders_[global_.weight.index].table;
  mixtures_.count = count;
  mixtures_.codeBooks.allocate(*memory_, "HMM_C_rGMixCB", count);
  mixtures_.offsets.allocate(*memory_, "HMM_C_rGMixCB", wrendle::CheckedSum(count, 1));
  std::vector<float> logWeights;
  std::vector<std::uint8_t> codes;
  for (int m = 0; m < count; ++m) {
    in.readText();
    in.readInt32();
    const int size = in.readCount("mixture weight", 1);
    codes.resize(size);
    in.readByteVector("weights", size, codes.data());
    const int book = in.readInt32();
    if (book < 0 || book >= codeBooks_.count)
      in.fail("C_rGaussianCodeBookCB::get_entry( idx=%d) out of range.\n", book);
    // Weights pair up with the Gaussians of the book by position, so the counts must match.
    if (size != codeBooks_.sizes[book])
      in.fail("Mixture %d has %d weights for the %d Gaussians of code book %d\n", m, size,
              codeBooks_.sizes[book], book);
    mixtures_.codeBooks[m] = book;
    mixtures_.offsets[m] = static_cast<std::int64_t>(logWeights.size());
    for (std::uint8_t c : codes) {
      if (c >= weight.size()) in.fail("Mixture %d weight code %d beyond its decoder\n", m, c);
      logWeights.push_back(weight[c]);
    }
  }
  mixtures_.offsets[count] = static_cast<std::int64_t>(logWeights.size());
  mixtures_.logWeights.allocate(*memory_, "HMM_C_rGMixCB", logWeights.size());
  std::copy(logWeights.begin(), logWeights.end(), mixtures_.logWeights.data());
  in.expectMagic("C_rGMixCB::read_bin", __LINE__);
}

// States are stored row-major, count by streams. With 3 streams, stream 1 of state 2 sits at 2 * 3
// + 1 = 7 in both streamWeights and mixtures.
void C_rHMMDataBase::readStates(C_rModelFileReader& in) {
  in.expectMagic("C_rStateCB::read_bin_StateCB", __LINE__);
  const int streams = global_.numStreams;
  // A state takes 24 bytes and 8 for each stream: its name, stream count,
  // the weights' vector record and a mixture index per stream.
  const int count = in.readCount("state", 24 + 8 * static_cast<std::int64_t>(streams));
  states_.count = count;
  states_.streamWeights.allocate(*memory_, "HMM_C_rStateCB", count, streams);
  states_.mixtures.allocate(*memory_, "HMM_C_rStateCB", count, streams);
  for (int i = 0; i < count; ++i) {
    in.readText();
    const int s = in.readInt32();
    if (s > kMaxStreams) {
      C_rPrintf("numStream exceeds 255. \n");
      in.fail("Error in function C_rStateCB::read_bin_StateCB\n");
    }
    // Every state must use exactly the model's stream count, since the rows above have fixed
    // width.
    if (s != streams) in.fail("State %d has %d streams, the model %d\n", i, s, streams);
    in.readFloatVector("streamWeights", s, &states_.streamWeights[static_cast<std::size_t>(i) * streams]);
    for (int k = 0; k < s; ++k) {
      const int mixture = in.readInt32();
      if (mixture < 0 || mixture >= mixtures_.count)
        in.fail("C_rGMixCB::get_entry( idx=%d) out of range.\n", mixture);
      const int book = mixtures_.codeBooks[mixture];
      // A book's dimension is that of its first pair, which readCodeBooks made common to all of
      // its pairs.
      const int dim = pairs_.dims[codeBooks_.pairs[codeBooks_.offsets[book]]];
      if (dim != global_.dims[k])
        in.fail("State %d stream %d: code book %d has dimension %d, the stream %d\n", i, k, book, dim,
                global_.dims[k]);
      // A book is bound to the one stream whose observation it is scored against. A second state
      // using it on another stream is refused.
      if (codeBooks_.streams[book] != -1 && codeBooks_.streams[book] != k)
        in.fail("Code book %d serves streams %d and %d\n", book, codeBooks_.streams[book], k);
      codeBooks_.streams[book] = k;
      states_.mixtures[static_cast<std::size_t>(i) * streams + k] = mixture;
    }
  }
  in.expectMagic("C_rStateCB::read_bin_StateCB", __LINE__);
}

// Each matrix is n rows of n + 1 columns, with the last column used for leaving. Only the upper
// triangle j >= i is read, row by row. For n = 3 that is 4 + 3 + 2 = 9 values of 12.
void C_rHMMDataBase::readTransProbs(C_rModelFileReader& in) {
  in.expectMagic("C_rTransProbCB::read_bin", __LINE__);
  const int count = in.readCount("transition matrix", 8);
  transProbs_.resize(count);
  for (C_rTransProb& t : transProbs_) {
    t.name = in.readText();
    t.n = in.readCount("transition state", 4);
    if (t.n > kMaxDim) in.fail("Transition matrix [%s] has %d states\n", t.name.c_str(), t.n);
    // Entries below the diagonal keep 99.99, which the sparse form drops because it is above zero.
    t.matrix.assign(static_cast<std::size_t>(t.n) * (t.n + 1), 99.99f);
    for (int i = 0; i < t.n; ++i)
      for (int j = i; j <= t.n; ++j) t.matrix[static_cast<std::size_t>(i) * (t.n + 1) + j] = in.readFloat();
    t.generateSparseRepresentation();
  }
  in.expectMagic("C_rTransProbCB::read_bin", __LINE__);
}

// Collects, row by row, every entry at or below zero as (row, column, value). A second call is
// refused and returns the SR_Exit result without rebuilding.
int C_rTransProb::generateSparseRepresentation() {
  if (sparseBuilt) {
    C_rPrintf("C_rTransProb::generateSparseRepresentation should only be called once()\n");
    return SR_Exit("Error");
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= n; ++j)
      if (const float v = matrix[static_cast<std::size_t>(i) * (n + 1) + j]; v <= 0.0f) sparse.push_back({i, j, v});
  sparseBuilt = true;
  return 0;
}

// Each HMM starts with its own magic and gets its position as its index. The number of states read
// is set by the size of hmm.states; every state and the transition matrix must index entries
// already read.
void C_rHMMDataBase::readHMMs(C_rModelFileReader& in) {
  in.expectMagic("C_rHMMCB::read_bin", __LINE__);
  const int count = in.readCount("HMM", 32);
  hmms_.resize(count);
  for (int h = 0; h < count; ++h) {
    C_rHMM& hmm = hmms_[h];
    in.expectMagic("C_rHMMCB::read_bin", __LINE__);
    hmm.index = h;
    hmm.name = in.readText();
    // Read and ignored.
    in.readInt32();
    for (int& state : hmm.states) {
      state = in.readInt32();
      if (state < 0 || state >= states_.count)
        in.fail("C_rStateCB::get_entry( idx=%d) out of range.\n", state);
    }
    hmm.transProb = in.readInt32();
    if (hmm.transProb < 0 || hmm.transProb >= static_cast<int>(transProbs_.size()))
      in.fail("C_rTransProbCB::get_entry( idx=%d) out of range.\n", hmm.transProb);
    // Read and ignored.
    in.readFloat();
  }
  in.expectMagic("C_rHMMCB::read_bin", __LINE__);
}
