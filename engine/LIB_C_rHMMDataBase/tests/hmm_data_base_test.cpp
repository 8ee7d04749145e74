/*
 * Checks that the HMM database loads a small generated model in either byte order and scores
 * states like a brute-force log-sum-exp. It also checks that scores are cached per frame number,
 * that each input thread keeps its own settings and results even when run in parallel, and that
 * bail-out and bad requests behave as expected. Two further tests cover the lifetime of the shared
 * log-add table and the transition matrices with their sparse form. Scores are read through
 * AllScores, which walks three states of every HMM.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "engine/LIB_C_rHMMDataBase/c_r_hmm_data_base.h"
#include "engine/LIB_C_rHMMDataBase/c_r_hmm_log_table.h"
#include "engine/LIB_C_rHMMDataBase/tests/hmm_test_support.h"
#include "engine/core/containers/symbol_table.h"

namespace {

using namespace hmm_test_support;
using w::ByteOrder;

w::Model SmallModel() { return hmm_test_support::SmallModel(16, 12); }

// Scores are listed in HMM order and then state order, so two lists compare entry by entry.
std::vector<float> AllScores(C_rHMMDataBase& db, int thread = 0) {
  std::vector<float> scores;
  for (int h = 0; h < db.get_numHMM(); ++h)
    for (int s = 0; s < 3; ++s) scores.push_back(db.get_StateScore(h, s, thread));
  return scores;
}

class HMMDataBaseTest : public testing::Test {
 protected:
  C_rMemory memory_;
};

TEST_F(HMMDataBaseTest, BothByteOrdersLoadAndScoreIdentically) {
  const w::Model model = SmallModel();
  C_rHMMDataBase big, little;
  std::string output;
  // Output is captured only for the big-endian load, whose header names the creating tool.
  ASSERT_EQ(Load(big, memory_, w::Write(model, ByteOrder::kBigEndian), {}, 1, &output), 0) << output;
  ASSERT_EQ(Load(little, memory_, w::Write(model, ByteOrder::kLittleEndian)), 0);
  EXPECT_NE(output.find("created by [HMM_AcousticModel_Ver3.3_dtd_10Sep99]"), std::string::npos);
  EXPECT_EQ(big.get_numHMM(), 4);
  EXPECT_EQ(big.get_numState(), 12);
  EXPECT_EQ(big.get_HMMIndex("SIL"), 0);
  EXPECT_EQ(big.get_HMMIndex("hmm3"), 3);
  EXPECT_EQ(big.get_HMMIndex("nothing"), -1);
  EXPECT_STREQ(big.get_HMMNameTable()->GetName(2), "hmm2");
  // Both byte orders must give bit-identical scores on each random frame.
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    Frame frame = RandomFrame(model.dims, seed);
    ASSERT_EQ(big.assign_ThreadInput(0, 0, frame.view()), 0);
    ASSERT_EQ(little.assign_ThreadInput(0, 0, frame.view()), 0);
    EXPECT_EQ(AllScores(big), AllScores(little));
  }
}

TEST_F(HMMDataBaseTest, WideBeamEqualsBruteForceLogSumExp) {
  const w::Model model = SmallModel();
  C_rHMMDataBase db;
  Settings settings;
  settings.streamWeights = "0.7, 1.3";
  settings.logDensityWeight = "2.5";
  ASSERT_EQ(Load(db, memory_, w::Write(model, ByteOrder::kBigEndian), settings), 0);
  for (std::uint32_t seed : {5u, 6u, 7u, 8u}) {
    Frame frame = RandomFrame(model.dims, seed);
    // Each seed uses a new frame number, so no score is reused from the cache.
    ASSERT_EQ(db.assign_ThreadInput(0, static_cast<int>(seed), frame.view()), 0);
    for (int h = 0; h < db.get_numHMM(); ++h) {
      for (int s = 0; s < 3; ++s) {
        const double expected = BruteForceStateScore(model, model.hmms[h].states[s], frame, {0.7, 1.3}, 2.5);
        // The tolerance is 0.2% of the expected score plus 0.02 absolute.
        EXPECT_NEAR(db.get_StateScore(h, s, 0), expected, 2e-3 * std::fabs(expected) + 0.02) << h << " " << s;
      }
    }
  }
}

TEST_F(HMMDataBaseTest, StateScoreIsComputedOncePerFrame) {
  C_rHMMDataBase db;
  const w::Model model = SmallModel();
  ASSERT_EQ(Load(db, memory_, w::Write(model, ByteOrder::kBigEndian)), 0);
  Frame frame = RandomFrame(model.dims, 11);
  db.assign_ThreadInput(0, 0, frame.view());
  // The first read is a miss that scores the state; the second read of the same frame is a hit.
  const float first = db.get_StateScore(1, 2, 0);
  EXPECT_EQ(db.get_StateScore(1, 2, 0), first);
  EXPECT_EQ(db.get_InputThread(0)->cacheMisses, 1u);
  EXPECT_EQ(db.get_InputThread(0)->cacheHits, 1u);
  const auto evaluations = db.get_InputThread(0)->codeBookEvaluations;
  // The same data under a new frame number is scored again, because the cache is keyed by frame
  // number. Codebook evaluations therefore double.
  db.assign_ThreadInput(0, 1, frame.view());
  EXPECT_EQ(db.get_StateScore(1, 2, 0), first);
  EXPECT_EQ(db.get_InputThread(0)->cacheMisses, 2u);
  EXPECT_EQ(db.get_InputThread(0)->codeBookEvaluations, 2 * evaluations);
}

TEST_F(HMMDataBaseTest, TwoEqualComponentsAddLnTwo) {
  w::Model model = SmallModel();
  // Components 0 and 1 become identical in both Gaussian and weight, and every other component is
  // weighted down.
  for (w::CodeBook& book : model.codeBooks) book.pairs[1] = book.pairs[0];
  for (w::Mixture& mixture : model.mixtures) {
    mixture.weights[1] = mixture.weights[0];
    for (std::size_t g = 2; g < mixture.weights.size(); ++g) mixture.weights[g] = 255;  // log weight -12.75
  }
  for (w::Pair& pair : model.pairs) pair.constant = 0.0f;
  // The model is cut to one stream of one dimension, with mean 0 and scale 1, so that x = 0 lands
  // on each Gaussian's centre.
  model.dims = {1};
  model.means = {{0.0f}};
  model.scales = {{1.0f}};
  model.streamNames = {"only"};
  std::vector<w::Pair> pairs;
  for (w::Pair pair : model.pairs) {
    pair.centre.resize(1);
    pair.variance.resize(1);
    pairs.push_back(pair);
  }
  model.pairs = pairs;
  for (w::State& state : model.states) {
    state.mixtures.resize(1);
    state.streamWeights.resize(1);
  }
  C_rHMMDataBase db;
  Settings settings;
  settings.streamWeights = "1";
  // A bail-out of 999 sets the widest beam, so no component is dropped.
  settings.bailOut = "999";
  ASSERT_EQ(Load(db, memory_, w::Write(model, ByteOrder::kLittleEndian), settings), 0);
  Frame frame{{{0.0f}}, {1}, {}};
  db.assign_ThreadInput(0, 0, frame.view());
  // x = 0: every Gaussian scores 0; the far ones fall outside the table.
  const w::Mixture& mixture = model.mixtures[model.states[0].mixtures[0]];
  const float logWeight = model.decoders[2].values[mixture.weights[0]];
  // The two equal terms add to logWeight + ln(1 + e^0), so the expected value is logWeight + ln 2,
  // the table's first entry.
  EXPECT_FLOAT_EQ(db.get_StateScore(0, 0, 0), logWeight + C_rHMMLogTable::table()[0]);
  EXPECT_FLOAT_EQ(C_rHMMLogTable::table()[0], std::log(2.0f));
}

TEST_F(HMMDataBaseTest, DensityWeightAndBeamApplyToEveryThread) {
  C_rHMMDataBase db;
  const w::Model model = SmallModel();
  Settings settings;
  settings.logDensityWeight = "3.0";
  settings.bailOut = "20";
  // Three input threads share one set of settings.
  ASSERT_EQ(Load(db, memory_, w::Write(model, ByteOrder::kBigEndian), settings, 3), 0);
  ASSERT_EQ(db.get_NumThreads(), 3);
  Frame frame = RandomFrame(model.dims, 21);
  for (int t = 0; t < 3; ++t) {
    db.assign_ThreadInput(t, 0, frame.view());
    // Every thread gets the configured beam of 20.
    EXPECT_EQ(db.get_InputThread(t)->beam, 20.0f);
  }
  const std::vector<float> first = AllScores(db, 0);
  // The same frame gives the same scores on every thread.
  EXPECT_EQ(AllScores(db, 1), first);
  EXPECT_EQ(AllScores(db, 2), first);
}

TEST_F(HMMDataBaseTest, ThreadsScoreTheirOwnInputsInParallel) {
  C_rHMMDataBase db;
  const w::Model model = SmallModel();
  ASSERT_EQ(Load(db, memory_, w::Write(model, ByteOrder::kBigEndian), {}, 2), 0);
  auto run = [&](int thread, std::uint32_t seed) {
    std::vector<float> all;
    for (int f = 0; f < 20; ++f) {
      Frame frame = RandomFrame(model.dims, seed + f);
      db.assign_ThreadInput(thread, f, frame.view());
      const auto scores = AllScores(db, thread);
      all.insert(all.end(), scores.begin(), scores.end());
    }
    return all;
  };
  // Run one after another first, so the parallel runs have a reference to match.
  const auto expect0 = run(0, 100), expect1 = run(1, 200);
  std::vector<float> got0, got1;
  std::thread a([&] { got0 = run(0, 100); });
  std::thread b([&] { got1 = run(1, 200); });
  a.join();
  b.join();
  // Equal results show that neither thread disturbs the other's frames or cached scores.
  EXPECT_EQ(got0, expect0);
  EXPECT_EQ(got1, expect1);
}

TEST_F(HMMDataBaseTest, BailOutUsesTheFallbackOnceBelowTheThreshold) {
  C_rHMMDataBase narrow, wide;
  const w::Model model = SmallModel();
  Settings settings;
  // A bail-out of 0 leaves no beam.
  settings.bailOut = "0";
  ASSERT_EQ(Load(narrow, memory_, w::Write(model, ByteOrder::kBigEndian), settings), 0);
  ASSERT_EQ(Load(wide, memory_, w::Write(model, ByteOrder::kBigEndian)), 0);
  Frame frame = RandomFrame(model.dims, 31);
  narrow.assign_ThreadInput(0, 0, frame.view());
  wide.assign_ThreadInput(0, 0, frame.view());
  const std::vector<float> a = AllScores(narrow), b = AllScores(wide);
  // With no beam, only Gaussians as good as a stream's best survive: scores
  // can only fall, and the frame's best state keeps a finite score.
  float best = -1e38f;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_LE(a[i], b[i] + 1e-3f) << i;
    best = std::max(best, a[i]);
  }
  EXPECT_GT(best, -1e30f);
}

TEST_F(HMMDataBaseTest, BadRequestsFailWithoutStopping) {
  C_rHMMDataBase db;
  const w::Model model = SmallModel();
  ASSERT_EQ(Load(db, memory_, w::Write(model, ByteOrder::kBigEndian)), 0);
  testing::internal::CaptureStdout();
  Frame frame = RandomFrame(model.dims, 1);
  // With one thread, only index 0 is valid.
  EXPECT_EQ(db.assign_ThreadInput(1, 0, frame.view()), -1);
  // Bad thread, HMM or state indices each return kFloorScore instead of a score.
  EXPECT_EQ(db.get_StateScore(0, 0, 4), C_rHMMDataBase::kFloorScore);
  EXPECT_EQ(db.get_StateScore(99, 0, 0), C_rHMMDataBase::kFloorScore);
  EXPECT_EQ(db.get_StateScore(0, 3, 0), C_rHMMDataBase::kFloorScore);
  // Dimensions that do not match the model, too few streams, or a NaN value are each refused.
  Frame wrong = RandomFrame({39, 12}, 1);
  EXPECT_EQ(db.assign_ThreadInput(0, 0, wrong.view()), -1);
  Frame one = RandomFrame({39}, 1);
  EXPECT_EQ(db.assign_ThreadInput(0, 0, one.view()), -1);
  Frame notANumber = RandomFrame(model.dims, 1);
  notANumber.vectors[1][4] = std::nanf("");
  EXPECT_EQ(db.assign_ThreadInput(0, 0, notANumber.view()), -1);
  // A negative beam is refused and the message names the range 0 to 999.
  EXPECT_EQ(db.set_HMMDataBaseBeamWidth(0, -1.0f), -1);
  // The thread count can be set only once, and Load has already set it.
  EXPECT_EQ(db.set_max_num_thread(2), -1);
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_NE(output.find("Error in idx = 1, valid range = 0..0"), std::string::npos);
  EXPECT_NE(output.find("Input Thread idx [1] is unitialised"), std::string::npos);
  EXPECT_NE(output.find("Value should be 0 -> 999"), std::string::npos);
  EXPECT_NE(output.find("Can only set max_num_thread once"), std::string::npos);
}

// The log-add table is made when the first database gets its memory
// manager, shared while any database holds it, and freed by the last
// free_all.
TEST_F(HMMDataBaseTest, TheLogTableLivesWhileADatabaseHoldsIt) {
  // The table is shared by every database in the process, so this test needs all earlier tests'
  // databases to be freed.
  ASSERT_EQ(C_rHMMLogTable::table(), nullptr) << "a database of another test still holds the table";
  const w::Model model = SmallModel();
  auto first = std::make_unique<C_rHMMDataBase>();
  first->set_Memory(&memory_);
  const float* table = C_rHMMLogTable::table();
  ASSERT_NE(table, nullptr);
  EXPECT_FLOAT_EQ(table[0], std::log(2.0f));
  C_rHMMDataBase second;
  ASSERT_EQ(Load(*first, memory_, w::Write(model, ByteOrder::kBigEndian)), 0);
  ASSERT_EQ(Load(second, memory_, w::Write(model, ByteOrder::kBigEndian)), 0);
  EXPECT_EQ(C_rHMMLogTable::table(), table);
  Frame frame = RandomFrame(model.dims, 3);
  first->assign_ThreadInput(0, 0, frame.view());
  const std::vector<float> expected = AllScores(*first);
  // The first database releases its hold, but the second still holds the table, so it stays.
  first->free_all();
  first.reset();
  EXPECT_EQ(C_rHMMLogTable::table(), table);
  second.assign_ThreadInput(0, 0, frame.view());
  EXPECT_EQ(AllScores(second), expected);
  second.free_all();
  // The last free_all releases the table.
  EXPECT_EQ(C_rHMMLogTable::table(), nullptr);
  // A database given its memory manager again makes a new one.
  second.set_Memory(&memory_);
  EXPECT_NE(C_rHMMLogTable::table(), nullptr);
}

TEST_F(HMMDataBaseTest, TransitionMatricesAndTheirSparseForm) {
  C_rHMMDataBase db;
  const w::Model model = SmallModel();
  ASSERT_EQ(Load(db, memory_, w::Write(model, ByteOrder::kLittleEndian)), 0);
  const C_rTransProb* t = db.get_TransProb(db.get_HMM(1)->transProb);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->n, 3);
  // Three states are stored with a row stride of four, so 3 × 4 = 12 entries, with entry (i, j) at
  // i * 4 + j.
  ASSERT_EQ(t->matrix.size(), 12u);
  EXPECT_FLOAT_EQ(t->matrix[0 * 4 + 1], -0.693f);
  EXPECT_FLOAT_EQ(t->matrix[1 * 4 + 0], 99.99f);
  EXPECT_EQ(t->sparse.size(), 6u);
  // The sparse form is built once.
  C_rTransProb copy = *t;
  testing::internal::CaptureStdout();
  // The copy already carries the sparse form, so building it again is refused and the sparse list
  // is left as it was.
  EXPECT_EQ(copy.generateSparseRepresentation(), -1);
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_NE(output.find("C_rTransProb::generateSparseRepresentation should only be called once()\n"),
            std::string::npos);
  EXPECT_EQ(copy.sparse.size(), 6u);
}

}  // namespace
