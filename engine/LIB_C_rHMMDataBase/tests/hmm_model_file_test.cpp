/*
 * Loads model files into a C_rHMMDataBase through the Load helper and checks what comes back. A
 * tiny model built byte by byte must load, score a known value and equal the writer's output in
 * both byte orders. Writer-built files that are patched field by field, truncated or given the
 * wrong version must each fail with a given message and leave no HMMs. Further cases cover missing
 * or malformed settings, the LDA matrix option and features taken straight from the front end.
 * Every load uses the fixture's memory_, which outlives the databases each test makes.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>

#include "engine/LIB_C_rHMMDataBase/c_r_front_end.h"
#include "engine/LIB_C_rHMMDataBase/c_r_hmm_data_base.h"
#include "engine/LIB_C_rHMMDataBase/tests/hmm_test_support.h"
#include "engine/LIB_C_rHMMDataBase/tests/test_signals.h"
#include "engine/core/containers/symbol_table.h"

namespace {

using namespace hmm_test_support;
using w::ByteOrder;

// Four Gaussians per code book and six states, on the two-stream shape of the shared helper; the
// corruption cases name fields by index, so they rely on this exact shape.
w::Model SmallModel() { return hmm_test_support::SmallModel(4, 6); }

// A model of one 2-dimensional stream, one Gaussian and one 3-state HMM,
// assembled field by field in the given byte order, with the names and labels
// the project's writer gives its records.
std::vector<std::uint8_t> HandAssembledModel(ByteOrder order = ByteOrder::kBigEndian) {
  // Holds the file image. Counts, indexes and floats go in as 4-byte words, while pair dimensions
  // and codes go in as single bytes.
  std::vector<std::uint8_t> b;
  // Writes the 32-bit value most significant byte first for big endian and least significant first
  // for little endian; 0x00000002 becomes 00 00 00 02 or 02 00 00 00.
  auto word = [&](std::uint32_t v) {
    if (order == ByteOrder::kBigEndian) {
      for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
    } else {
      for (int shift = 0; shift <= 24; shift += 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
    }
  };
  // A float goes through its exact bit pattern, so it follows the same byte order as every other
  // word.
  auto real = [&](float f) { word(std::bit_cast<std::uint32_t>(f)); };
  // A string is its length word followed by its raw bytes, with no terminator; "cep" takes 4 + 3 =
  // 7 bytes.
  auto text = [&](const std::string& s) {
    word(static_cast<std::uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
  };
  // The same word opens and closes each section and sub-record below, so a reader that drifts by
  // even one byte meets a mismatch there.
  const std::uint32_t magic = 0x12345678;
  word(magic);
  text("HMM_AcousticModel_Ver3.3_dtd_10Sep99");
  word(magic);
  // Global: 1 stream of dimension 2, decoders 0, 0, 1; mean 1, 1; scale 2, 2.
  word(magic);
  word(1);
  word(2);
  // Each decoder reference is a present flag, a table name and an index into the decoder list;
  // these three match the writer test's centre, variance and weight decoders.
  word(1), text("c"), word(0);
  word(1), text("c"), word(0);
  word(1), text("w"), word(1);
  text("cep"), word(magic);
  word(2), real(1.0f), real(1.0f), word(magic), real(2.0f), real(2.0f), word(magic);
  word(magic);
  // Decoders: centre values 0.5 and -1.0, one log weight -0.25.
  word(magic), word(2);
  text("c"), word(2), real(0.5f), real(-1.0f);
  text("w"), word(1), real(-0.25f);
  word(magic);
  // One pair: centre codes 0, 1 (0.5, -1.0), constant 0.75.
  word(magic), word(1);
  // The pair's dimension is one byte, not a word; the pair-dimension test patches exactly this
  // byte.
  text("pair0"), b.push_back(2);
  // The centre codes 0 and 1 pick 0.5 and -1.0 out of the "c" table, giving the mean m used in the
  // scoring test.
  text("constant"), real(0.75f), word(magic), text("centre"), word(2), b.push_back(0), b.push_back(1),
      word(magic);
  text("limit"), real(5.0f), word(magic), text("variance"), word(2), b.push_back(0), b.push_back(0), word(magic);
  word(magic);
  // One code book of that pair, one mixture, one state.
  word(magic), word(1), text("cb0"), word(0), word(1), word(0), word(magic);
  word(magic), word(1), text("mix0"), word(0), word(1), word(magic), text("weights"), word(1), b.push_back(0),
      word(magic), word(0), word(magic);
  word(magic), word(1), text("state0"), word(1), word(magic), text("streamWeights"), word(1), real(1.0f),
      word(magic), word(0), word(magic);
  // One transition matrix of 1 state: stay -0.1, leave -2.3.
  word(magic), word(1), text("t"), word(1), real(-0.1f), real(-2.3f), word(magic);
  // One HMM whose 3 states are all state 0.
  word(magic), word(1), word(magic), text("A"), word(3), word(0), word(0), word(0), word(0), real(0.0f),
      word(magic);
  return b;
}

// memory_ is a fixture member, so it is built before and destroyed after every database that a
// test body points at it with set_Memory.
class HMMModelFileTest : public testing::Test {
 protected:
  C_rMemory memory_;
};

TEST_F(HMMModelFileTest, HandAssembledFileLoadsAndScores) {
  w::File file;
  file.bytes = HandAssembledModel();
  C_rHMMDataBase db;
  Settings settings;
  settings.streamWeights = "2";
  settings.logDensityWeight = "4";
  std::string output;
  ASSERT_EQ(Load(db, memory_, file, settings, 1, &output), 0) << output;
  EXPECT_EQ(db.get_HMMIndex("A"), 0);
  // The one-state matrix holds a stay and a leave probability, and both enter the sparse form.
  EXPECT_EQ(db.get_TransProb(0)->sparse.size(), 2u);
  // x' = ((3 - 1) / 2, (-1 - 1) / 2) = (1, -1); m = (0.5, -1); 2 m.x' = 3;
  // score = (3 - 2 - 0.75) x 4 / 2 = 0.5; with log weight -0.25 and stream
  // weight 2: 0.5.
  Frame frame{{{3.0f, -1.0f}}, {2}, {}};
  ASSERT_EQ(db.assign_ThreadInput(0, 0, frame.view()), 0);
  // HMM A lists state 0 three times, so its position-1 state scores the same as position 0; the
  // writer test below reads position 0.
  EXPECT_FLOAT_EQ(db.get_StateScore(0, 1, 0), 0.5f);
}

TEST_F(HMMModelFileTest, WriterMatchesTheHandAssembledBytes) {
  w::Model model;
  model.dims = {2};
  model.centreDecoder = {true, "c", 0};
  model.varianceDecoder = {true, "c", 0};
  model.weightDecoder = {true, "w", 1};
  model.streamNames = {"cep"};
  model.means = {{1.0f, 1.0f}};
  model.scales = {{2.0f, 2.0f}};
  model.decoders = {{"c", {0.5f, -1.0f}}, {"w", {-0.25f}}};
  model.pairs = {{{0, 1}, 0.75f, 5.0f, {0, 0}}};
  model.codeBooks = {{0, {0}}};
  model.mixtures = {{0, {0}, 0}};
  model.states = {{{1.0f}, {0}}};
  model.transProbs = {{"t", 1, {-0.1f, -2.3f}}};
  model.hmms = {{"A", 3, {0, 0, 0}, 0, 0.0f}};
  // The writer must reproduce the hand-built bytes exactly in each byte order, which ties the
  // writer's field order to the reader's.
  EXPECT_EQ(w::Write(model, ByteOrder::kBigEndian).bytes, HandAssembledModel(ByteOrder::kBigEndian));
  EXPECT_EQ(w::Write(model, ByteOrder::kLittleEndian).bytes, HandAssembledModel(ByteOrder::kLittleEndian));
  C_rHMMDataBase fromWriter;
  // The aggregate fills streamWeights, logDensityWeight, bailOut and lda in that order, giving the
  // same settings as the previous test; loading the little-endian image checks that the reader
  // detects the order itself.
  ASSERT_EQ(Load(fromWriter, memory_, w::Write(model, ByteOrder::kLittleEndian), {"2", "4", "1e30", ""}), 0);
  Frame frame{{{3.0f, -1.0f}}, {2}, {}};
  fromWriter.assign_ThreadInput(0, 0, frame.view());
  EXPECT_FLOAT_EQ(fromWriter.get_StateScore(0, 0, 0), 0.5f);
}

// One patch: the writer's offset name for a 32-bit field, the value to put there, and a fragment
// that the printed output must contain.
struct Corruption {
  const char* name;
  const char* field;
  std::int32_t value;
  const char* message;
};

TEST_F(HMMModelFileTest, CorruptFilesAreRefusedWithoutStopping) {
  const Corruption cases[] = {
      {"magic", "magic", 0x11111111, "Error: magic_number is in error. Location = C_rHMMDataBase::read_file"},
      {"version length", "version.length", 0x7fffffff, "text length"},
      {"no streams", "global.S", 0, "numStream = 0"},
      {"many streams", "global.S", 1000, "numStream = 1000"},
      {"wide stream", "global.dim[1]", 256, "vDim = 256 exceeds 255"},
      {"decoder flag", "global.decoder[0].flag", 0, "text length"},
      {"decoder index", "global.decoder[2].index", 3, "C_rDecoderCB::get_entry( idx=3) out of range."},
      {"mean count", "global.mean[0].n", 38, "normalisation has 38 values"},
      {"global end", "global.end", 7, "Location = C_rGlobal::read_bin_Global"},
      {"decoder count", "decoders.count", 1 << 28, "decoder count"},
      {"decoder size", "decoder[0].M", -4, "decoder entry count -4"},
      {"pair count", "pairs.count", 100000, "centre-variance pair count"},
      {"pair vector", "pair[2].centre.m", 38, "fread_vector error, Vec = centre, v_m = 39, read m = 38"},
      {"empty code book", "codebook[1].G", 0, "Gaussian code book 1 is empty"},
      {"pair index", "codebook[1].pair[2]", 9999,
       "C_rCenterVariancePairCB::get_entry( idx=9999) out of range."},
      {"mixture size", "mixture[3].M", 3, "fread_vector error, Vec = weights, v_m = 3, read m = 4"},
      {"mixture book", "mixture[3].codebook", 17, "C_rGaussianCodeBookCB::get_entry( idx=17) out of range."},
      {"book of another stream", "mixture[3].codebook", 0, "code book 0 has dimension 39, the stream 11"},
      {"state streams", "state[2].S", 300, "numStream exceeds 255."},
      {"state stream count", "state[2].S", 1, "State 2 has 1 streams"},
      {"state mixture", "state[2].mixture[1]", -1, "C_rGMixCB::get_entry( idx=-1) out of range."},
      {"mixture of another stream", "state[2].mixture[1]", 0, "has dimension 39, the stream 11"},
      {"states end", "states.end", 0, "Location = C_rStateCB::read_bin_StateCB"},
      {"transition size", "trans[0].n", 1 << 20, "transition state count"},
      {"hmm magic", "hmm[1].magic", 0x78563412, "Location = C_rHMMCB::read_bin"},
      {"hmm state", "hmm[1].state[2]", 6, "C_rStateCB::get_entry( idx=6) out of range."},
      {"hmm transition", "hmm[1].trans", 1, "C_rTransProbCB::get_entry( idx=1) out of range."},
  };
  // Every case starts from a fresh write, so each load sees exactly one bad field.
  const w::Model model = SmallModel();
  for (ByteOrder order : {ByteOrder::kBigEndian, ByteOrder::kLittleEndian}) {
    for (const Corruption& c : cases) {
      w::File file = w::Write(model, order);
      // The value is stored in the file's own byte order, so the reader decodes the intended
      // number under either order.
      file.PatchInt32(c.field, c.value, order);
      C_rHMMDataBase db;
      std::string output;
      EXPECT_EQ(Load(db, memory_, file, {}, 1, &output), -1) << c.name;
      EXPECT_NE(output.find(c.message), std::string::npos) << c.name << ":\n" << output;
      // A refused file must leave the database empty, not partly filled up to the bad field.
      EXPECT_EQ(db.get_numHMM(), 0) << c.name;
    }
  }
}

// Each of these files parses, but the model inside cannot be scored: there is no weight decoder, a
// mixture has more weights than its code book has Gaussians, or a scale is zero, which would
// divide during normalisation.
TEST_F(HMMModelFileTest, ModelsThatCannotBeScoredAreRefused) {
  std::string output;
  w::Model noWeights = SmallModel();
  noWeights.weightDecoder.present = false;
  C_rHMMDataBase a;
  EXPECT_EQ(Load(a, memory_, w::Write(noWeights, ByteOrder::kBigEndian), {}, 1, &output), -1);
  EXPECT_NE(
      output.find("The resource file has prDecoder OFF.\nThis executable was compiled with flag  HMM_BYTE"),
      std::string::npos)
      << output;

  w::Model uneven = SmallModel();
  // Dropping the last pair of code book 2 and one weight from every mixture already using it keeps
  // those mixtures consistent. Only mixture 1, which is then pointed at book 2 with its original 4
  // weights, is wrong.
  uneven.codeBooks[2].pairs.pop_back();
  for (w::Mixture& m : uneven.mixtures)
    if (m.codeBook == 2) m.weights.pop_back();
  uneven.mixtures[1].codeBook = 2;
  C_rHMMDataBase b;
  EXPECT_EQ(Load(b, memory_, w::Write(uneven, ByteOrder::kBigEndian), {}, 1, &output), -1);
  EXPECT_NE(output.find("Mixture 1 has 4 weights for the 3 Gaussians of code book 2"), std::string::npos)
      << output;

  w::Model zeroScale = SmallModel();
  // This zeroes one scale entry of stream 1, at component 3.
  zeroScale.scales[1][3] = 0.0f;
  C_rHMMDataBase c;
  EXPECT_EQ(Load(c, memory_, w::Write(zeroScale, ByteOrder::kBigEndian), {}, 1, &output), -1);
  EXPECT_NE(output.find("Stream 1 scale 0 cannot normalise"), std::string::npos) << output;
}

TEST_F(HMMModelFileTest, PairDimensionAndCodesAreChecked) {
  const w::Model model = SmallModel();
  w::File file = w::Write(model, ByteOrder::kBigEndian);
  // With the byte raised from 39 to 40, the reader asks for 40 centre codes where the writer wrote
  // 39, which the message reports.
  file.PatchByte("pair[0].D", 40);
  C_rHMMDataBase db;
  std::string output;
  EXPECT_EQ(Load(db, memory_, file, {}, 1, &output), -1);
  EXPECT_NE(output.find("fread_vector error, Vec = centre, v_m = 40, read m = 39"), std::string::npos)
      << output;

  w::Model shortDecoder = model;
  // Cutting the first decoder table to 100 values means the test expects some centre code to point
  // past the table, which must be reported at load.
  shortDecoder.decoders[0].values.resize(100);
  C_rHMMDataBase other;
  EXPECT_EQ(Load(other, memory_, w::Write(shortDecoder, ByteOrder::kBigEndian), {}, 1, &output), -1);
  EXPECT_NE(output.find("centre code"), std::string::npos) << output;
}

TEST_F(HMMModelFileTest, TruncatedFilesAreRefused) {
  const std::vector<std::uint8_t> whole = w::Write(SmallModel(), ByteOrder::kBigEndian).bytes;
  // The lengths cover an empty file, a partial first word, a cut inside the header, cuts deep in
  // the body, and a file one byte short; every prefix must fail.
  for (std::size_t length : {std::size_t{0}, std::size_t{3}, std::size_t{30}, whole.size() / 3,
                             whole.size() / 2, whole.size() - 1}) {
    w::File file;
    file.bytes.assign(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    C_rHMMDataBase db;
    EXPECT_EQ(Load(db, memory_, file), -1) << length;
  }
}

TEST_F(HMMModelFileTest, WrongVersionAndMissingFile) {
  w::Model model = SmallModel();
  model.version = "HMM_AcousticModel_Ver3.3_dtd_10Sep98";
  C_rHMMDataBase db;
  std::string output;
  EXPECT_EQ(Load(db, memory_, w::Write(model, ByteOrder::kLittleEndian), {}, 1, &output), -1);
  EXPECT_NE(output.find("not correct version"), std::string::npos);
  EXPECT_NE(output.find("Found version [HMM_AcousticModel_Ver3.3_dtd_10Sep98]"), std::string::npos);

  vok::Resources resources;
  // read_file is called directly so that the open failure itself is printed, with no temporary
  // file made first.
  Settings{}.Fill(resources);
  C_rHMMDataBase missing;
  missing.set_Memory(&memory_);
  testing::internal::CaptureStdout();
  EXPECT_EQ(missing.read_file("no/such/model.bin", 1, resources), -1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("File open [no/such/model.bin] error."),
            std::string::npos);
}

TEST_F(HMMModelFileTest, HmmStateCountFieldIsIgnored) {
  const w::Model model = SmallModel();
  w::File file = w::Write(model, ByteOrder::kBigEndian);
  // The load still succeeds despite the patch. The assertions pin where the patched value lands:
  // as HMM 1's third state entry, with its transition index left at 0.
  file.PatchInt32("hmm[1].count", 5, ByteOrder::kBigEndian);
  C_rHMMDataBase db;
  ASSERT_EQ(Load(db, memory_, file), 0);
  EXPECT_EQ(db.get_HMM(1)->states[2], 5);
  EXPECT_EQ(db.get_HMM(1)->transProb, 0);
}

// The name table gives the HMM indexes: a name it cannot hold fails the load
// instead of moving every later HMM's name to the wrong model.
TEST_F(HMMModelFileTest, AnHmmNameTheNameTableRefusesFailsTheLoad) {
  w::Model model = SmallModel();
  ASSERT_GE(model.hmms.size(), 2u);
  // One byte over the table's limit; the expected message puts this length at 2047, which is
  // kMaxNameLength + 1.
  model.hmms[0].name = std::string(vok::SymbolTable::kMaxNameLength + 1, 'n');
  C_rHMMDataBase db;
  std::string output;
  EXPECT_EQ(Load(db, memory_, w::Write(model, ByteOrder::kBigEndian), {}, 1, &output), -1);
  EXPECT_NE(output.find("HMM 0: its name of 2047 bytes cannot enter the HMM name table"), std::string::npos)
      << output;
  EXPECT_EQ(db.get_numHMM(), 0);
  // A later HMM's name must not be found either, so nothing from the refused load stays in the
  // table.
  EXPECT_EQ(db.get_HMMIndex(model.hmms[1].name.c_str()), -1);

  // At exactly kMaxNameLength the name is accepted, and every HMM h keeps index h.
  model.hmms[0].name.pop_back();
  C_rHMMDataBase longest;
  ASSERT_EQ(Load(longest, memory_, w::Write(model, ByteOrder::kBigEndian)), 0);
  for (int h = 0; h < static_cast<int>(model.hmms.size()); ++h)
    EXPECT_EQ(longest.get_HMMIndex(model.hmms[h].name.c_str()), h);
}

// 255 streams and 4,210,753 states: a state takes 24 + 8 x 255 bytes of the
// file, and the 4,210,753 x 255 stream weights take 4,294,968,060 bytes,
// which a 32-bit size_t wraps to 764. The file holds one state and then
// zeros, as many as 4,210,753 states of 24 bytes would take.
TEST_F(HMMModelFileTest, AStateCountBeyondTheFileIsRefusedWhateverTheStreams) {
  w::SyntheticShape shape;
  shape.dims.assign(255, 1);
  shape.codeBooksPerStream = 1;
  shape.gaussiansPerCodeBook = 1;
  shape.numStates = 1;
  w::File file = w::Write(w::Synthetic(shape), ByteOrder::kLittleEndian);
  const std::int32_t states = 4210753;
  file.PatchInt32("states.count", states, ByteOrder::kLittleEndian);
  // The count word is 4 bytes, so the zeros follow it directly; the file is then long enough for
  // that many states at 24 bytes each.
  file.bytes.resize(file.offsets.at("states.count") + 4 + std::size_t{24} * states, 0);
  C_rHMMDataBase db;
  std::string output;
  EXPECT_EQ(Load(db, memory_, file, {}, 1, &output), -1);
  // Only a size computed per stream, without the wrap, can reject this count; a size check alone
  // would pass, since the file is long enough for 24-byte states.
  EXPECT_NE(output.find("Error: state count 4210753 does not fit the model file."), std::string::npos)
      << output;
  EXPECT_EQ(db.get_numHMM(), 0);
}

// A Settings built from four strings in field order, with the fragment that the refusal must
// print.
struct SettingsCase {
  const char* name;
  Settings settings;
  const char* message;
};

TEST_F(HMMModelFileTest, MissingSettingsAreRefused) {
  // An empty string leaves its key out of the resources entirely. The "weight not set" and "one
  // weight" rows give two streams an unusable pair of weights or only one weight.
  const SettingsCase cases[] = {
      {"no weights", {"", "1", "10", ""}, "Expecting Distributions (StreamWeights) field"},
      {"weight not set", {"1.0 -99", "1", "10", ""}, "Error in setting StreamWeights, not initialised."},
      {"one weight", {"1.0", "1", "10", ""}, "Error in setting StreamWeights, not initialised."},
      {"no density", {"1 1", "", "10", ""}, "Expecting [Vastel] LogDenistyWeight field"},
      {"density not a number", {"1 1", "nan", "10", ""}, "LogDensityWeight nan is not a number"},
      {"weight not a number", {"1 inf", "1", "10", ""}, "weight inf is not a number"},
      {"no bail-out", {"1 1", "1", "", ""}, "Expecting [Vastel] HMMBailOut field"},
      {"missing LDA", {"1 1", "1", "10", "no/such/lda.txt"}, "Loading LDA matrix from no/such/lda.txt"},
  };
  const w::File file = w::Write(SmallModel(), ByteOrder::kBigEndian);
  for (const SettingsCase& c : cases) {
    C_rHMMDataBase db;
    std::string output;
    EXPECT_EQ(Load(db, memory_, file, c.settings, 1, &output), -1) << c.name;
    EXPECT_NE(output.find(c.message), std::string::npos) << c.name << ":\n" << output;
  }
}

TEST_F(HMMModelFileTest, StreamWeightsReplaceTheFileWeights) {
  const w::Model model = SmallModel();
  const w::File file = w::Write(model, ByteOrder::kBigEndian);
  // In both loads the second weight is 0, so only stream 0 counts; the test relies on "1_0" and
  // "2,0" reading as 1,0 and 2,0. Doubling the stream-0 weight must double the whole state score.
  C_rHMMDataBase unit, weighted;
  ASSERT_EQ(Load(unit, memory_, file, {"1_0", "1", "1e30", ""}), 0);
  ASSERT_EQ(Load(weighted, memory_, file, {"2,0", "1", "1e30", ""}), 0);
  Frame frame = RandomFrame(model.dims, 4);
  unit.assign_ThreadInput(0, 0, frame.view());
  weighted.assign_ThreadInput(0, 0, frame.view());
  EXPECT_FLOAT_EQ(weighted.get_StateScore(1, 1, 0), 2.0f * unit.get_StateScore(1, 1, 0));
}

TEST_F(HMMModelFileTest, LdaMatrixProjectsStreamZero) {
  const w::Model model = SmallModel();
  const w::File file = w::Write(model, ByteOrder::kBigEndian);
  // A permutation that swaps the first two normalised values.
  const std::string path = TempPath("lda_");
  {
    std::ofstream out(path);
    // The matrix file starts with its row and column counts, then lists the values row by row.
    out << "39 39\n";
    for (int r = 0; r < 39; ++r) {
      for (int c = 0; c < 39; ++c)
        out << ((r == 0 && c == 1) || (r == 1 && c == 0) || (r == c && r > 1) ? 1 : 0) << ' ';
      out << '\n';
    }
  }
  C_rHMMDataBase projected, plain;
  Settings settings;
  settings.lda = path;
  std::string output;
  ASSERT_EQ(Load(projected, memory_, file, settings, 1, &output), 0) << output;
  // A successful load prints the matrix shape it read.
  EXPECT_NE(output.find("39 X 39"), std::string::npos);
  EXPECT_TRUE(projected.has_LDA());
  ASSERT_EQ(Load(plain, memory_, file), 0);
  Frame frame = RandomFrame(model.dims, 9);
  projected.assign_ThreadInput(0, 0, frame.view());
  Frame swapped = frame;
  // Swap in the normalised domain: x0' = (x0 - m0) / s0 becomes x1'.
  swapped.vectors[0][0] =
      (frame.vectors[0][1] - model.means[0][1]) / model.scales[0][1] * model.scales[0][0] + model.means[0][0];
  swapped.vectors[0][1] =
      (frame.vectors[0][0] - model.means[0][0]) / model.scales[0][0] * model.scales[0][1] + model.means[0][1];
  plain.assign_ThreadInput(0, 0, swapped.view());
  for (int h = 0; h < plain.get_numHMM(); ++h)
    EXPECT_NEAR(projected.get_StateScore(h, 0, 0), plain.get_StateScore(h, 0, 0), 1e-3) << h;
  std::remove(path.c_str());
}

// The matrix takes the 39 normalised values of stream 0, one per column; a
// row beyond the 39 the Gaussians read adds only to the squared norm. A
// matrix of other columns, or of fewer rows, is refused.
TEST_F(HMMModelFileTest, LdaMatrixSizes) {
  const w::Model model = SmallModel();
  const w::File file = w::Write(model, ByteOrder::kBigEndian);
  // Row r has a single 1 at column r % 39, so square sizes give the identity, and row 39 of a
  // 40-row matrix repeats column 0.
  const auto write_matrix = [](const std::string& path, int rows, int columns) {
    std::ofstream out(path);
    out << rows << ' ' << columns << '\n';
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) out << (r % 39 == c ? 1 : 0) << ' ';
      out << '\n';
    }
  };
  const std::string path = TempPath("lda_sizes_");
  Settings settings;
  settings.lda = path;
  // Shapes with too few columns, too few rows, or too many columns are each refused.
  for (const auto& [rows, columns] : {std::pair{39, 38}, std::pair{38, 39}, std::pair{39, 40}}) {
    write_matrix(path, rows, columns);
    C_rHMMDataBase refused;
    std::string output;
    EXPECT_EQ(Load(refused, memory_, file, settings, 1, &output), -1) << rows << " x " << columns;
    EXPECT_NE(output.find("does not fit stream 0 of dimension 39"), std::string::npos) << output;
  }
  // Row 39 repeats column 0: the norm grows by x0'^2, every Gaussian of
  // stream 0 scores x0'^2 x 1 / 39 lower, and so does each state.
  write_matrix(path, 40, 39);
  C_rHMMDataBase longer, plain;
  std::string output;
  ASSERT_EQ(Load(longer, memory_, file, settings, 1, &output), 0) << output;
  EXPECT_NE(output.find("40 X 39"), std::string::npos);
  ASSERT_EQ(Load(plain, memory_, file), 0);
  Frame frame = RandomFrame(model.dims, 9);
  longer.assign_ThreadInput(0, 0, frame.view());
  plain.assign_ThreadInput(0, 0, frame.view());
  // This is x0' for the frame. With the default density weight of 1 and dimension 39, the score (2
  // m.x - |x|^2 - c) / 39 drops by x0'^2 / 39 for every Gaussian, so each log-sum drops by the
  // same amount.
  const float x0 = (frame.vectors[0][0] - model.means[0][0]) / model.scales[0][0];
  for (int h = 0; h < plain.get_numHMM(); ++h)
    EXPECT_NEAR(longer.get_StateScore(h, 0, 0), plain.get_StateScore(h, 0, 0) - x0 * x0 / 39.0f, 1e-3) << h;
  std::remove(path.c_str());
}

TEST_F(HMMModelFileTest, FrontEndStreamsFeedTheDatabase) {
  C_rFrontEnd frontEnd;
  // Standard front-end setup for one thread.
  ASSERT_EQ(frontEnd.setup_Std(1), 0);
  C_rHMMDataBase db;
  const w::Model model = SmallModel();
  ASSERT_EQ(Load(db, memory_, w::Write(model, ByteOrder::kBigEndian)), 0);
  const auto samples = test_signals::Speech();
  const int frames = frontEnd.generate_Feature_Buffer(0, samples.data(), static_cast<int>(samples.size()));
  ASSERT_GT(frames, 0);
  for (int t = 0; t < frames; ++t) {
    // Each frame goes in as the front end builds it for that thread and time. Every HMM's first
    // state must then score a finite value.
    ASSERT_EQ(db.assign_ThreadInput(0, t, *frontEnd.generate_op_frame(0, t)), 0);
    for (int h = 0; h < db.get_numHMM(); ++h) ASSERT_TRUE(std::isfinite(db.get_StateScore(h, 0, 0)));
  }
}

}  // namespace
