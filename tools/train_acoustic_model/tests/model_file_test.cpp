/*
 * Checks that the trainer's model file is read and scored by the engine's database as the trainer
 * intends. One model is trained per suite from 120 sampled sequences and shared through static
 * pointers. Load turns a model into file contents, writes them in a chosen byte order and reads
 * them back with read_file under fixed settings. The tests compare counts and name lookups,
 * per-frame best scores against FrameScorer (also through an LDA matrix file), and syllable
 * resolution against the model's names. A last test checks that an unreadable model is refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/LIB_C_rHMMDataBase/c_r_hmm_data_base.h"
#include "engine/Vastel/check_hmm_resource_version.h"
#include "engine/core/containers/symbol_table.h"
#include "engine/core/files/resources.h"
#include "engine/core/lexicon/syllable_table.h"
#include "tools/build_language_data/vocabulary.h"
#include "tools/train_acoustic_model/model_file.h"
#include "tools/train_acoustic_model/tests/known_model.h"

namespace {

using namespace train_acoustic_model;
namespace w = hmm_model_writer;
using known_model::kUnits;

// The path includes the suite and test names, so different tests never write the same file.
std::string TempPath(const std::string& name) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  return testing::TempDir() + test->test_suite_name() + "." + test->name() + "." + name;
}

class ModelFile : public testing::Test {
 protected:
  // Training runs once for the whole suite because it is costly. The objects are freed in
  // TearDownTestSuite in reverse order of creation.
  static void SetUpTestSuite() {
    source_ = new known_model::Source(21);
    training_ = new std::vector<Utterance>(source_->Sequences(120));
    model_ = new AcousticModel(known_model::Train(*training_, known_model::SmallOptions()));
  }
  static void TearDownTestSuite() {
    delete model_;
    delete training_;
    delete source_;
  }

  // read_file of the model in the given byte order, with the engine's
  // default settings and the LDA matrix file, if any.
  int Load(C_rHMMDataBase& db, w::ByteOrder order, std::string* path_out = nullptr,
           const AcousticModel& model = *model_, const std::string& lda = "") {
    std::string error;
    // Stream weights 1.0 and 0.5 match the StreamWeights resource given to read_file below.
    const w::Model contents = ModelFileContents(model, std::vector<float>{1.0f, 0.5f}, &error);
    EXPECT_EQ(error, "");
    // Each byte order gets its own file name.
    const std::string path = TempPath(order == w::ByteOrder::kBigEndian ? "big" : "little");
    EXPECT_TRUE(w::Write(contents, order).Save(path));
    if (path_out) *path_out = path;
    vok::Resources resources;
    resources.Put("Vastel", "StreamWeights", "1.0,0.5");
    resources.Put("Vastel", "LogDensityWeight", "12.0");
    resources.Put("Vastel", "HMMBailOut", "5.5");
    if (!lda.empty()) resources.Put("Vastel", "LDA_MatrixFileName", lda.c_str());
    db.set_Memory(&memory_);
    // read_file prints while loading; that output is captured and discarded.
    testing::internal::CaptureStdout();
    const int status = db.read_file(path.c_str(), 1, resources);
    testing::internal::GetCapturedStdout();
    return status;
  }

  // The best state of every frame of `u` is scored by the database as the
  // trainer scores it (within the byte coding of the weights); others may
  // fall under the beam.
  static void ExpectBestScoresAgree(C_rHMMDataBase& db, const AcousticModel& model, Utterance u) {
    // `u` is taken by value, so normalising it here leaves the caller's utterance untouched.
    NormaliseUtterance(model, u);
    FrameScorer scorer(model, u.normalised);
    std::vector<int> dims(known_model::kDims.begin(), known_model::kDims.end());
    const std::vector<float> weights = {1.0f, 0.5f};
    for (int t = 0; t < u.raw.frames; ++t) {
      std::vector<const float*> vectors;
      for (const StreamFrames& stream : u.raw.streams) vectors.push_back(stream.Frame(t));
      // Frame t is fed as thread 0's input: two streams with their dimensions and pointers to this
      // frame's vectors.
      db.assign_ThreadInput(0, t, {2, dims.data(), vectors.data()});
      double best_trainer = -1e300;
      float best_database = -1e38f;
      for (std::size_t h = 0; h < kUnits.size(); ++h) {
        for (int s = 0; s < 3; ++s) {
          // The maximum is taken over all 3 units x 3 states. Only the best scores are compared,
          // because the database may drop weaker states under its bail-out beam.
          best_trainer = std::max(best_trainer, scorer.State(t, model.hmms[h].states[s], weights));
          best_database = std::max(best_database, db.get_StateScore(static_cast<int>(h), s, 0));
        }
      }
      // The tolerance is 5% of the trainer's score plus 0.1: a best score of -40 may differ by up
      // to 2.1.
      EXPECT_NEAR(best_database, best_trainer, 0.05 * std::fabs(best_trainer) + 0.1) << "frame " << t;
    }
  }

  static known_model::Source* source_;
  static std::vector<Utterance>* training_;
  static AcousticModel* model_;
  C_rMemory memory_;
};

known_model::Source* ModelFile::source_ = nullptr;
std::vector<Utterance>* ModelFile::training_ = nullptr;
AcousticModel* ModelFile::model_ = nullptr;

TEST_F(ModelFile, ReadsBackInBothByteOrdersAndScoresHeldOutFramesOfItsOwnUnitsBest) {
  for (w::ByteOrder order : {w::ByteOrder::kBigEndian, w::ByteOrder::kLittleEndian}) {
    C_rHMMDataBase db;
    std::string path;
    // Load returns read_file's status, where 0 means the file was read.
    ASSERT_EQ(Load(db, order, &path), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(CheckHMMResourceVersion(path.c_str()), 1);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(db.get_numHMM(), static_cast<int>(model_->hmms.size()));
    EXPECT_EQ(db.get_numState(), static_cast<int>(model_->states.size()));
    for (std::size_t unit = 0; unit < kUnits.size(); ++unit)
      EXPECT_EQ(db.get_HMMIndex(kUnits[unit].c_str()), model_->HmmIndex(kUnits[unit]));

    int correct = 0, frames = 0;
    for (int i = 0; i < 30; ++i) {
      std::vector<int> truth;
      // Each utterance holds one unit, cycling through 0, 1 and 2. `truth` gets unit x 3 + state
      // for every frame.
      Utterance u = source_->Sample({i % 3}, &truth);
      std::vector<int> dims(known_model::kDims.begin(), known_model::kDims.end());
      for (int t = 0; t < u.raw.frames; ++t) {
        std::vector<const float*> vectors;
        for (const StreamFrames& stream : u.raw.streams) vectors.push_back(stream.Frame(t));
        // The input frame number keeps counting across utterances instead of restarting at t.
        ASSERT_EQ(db.assign_ThreadInput(0, frames, {2, dims.data(), vectors.data()}), 0);
        int best_hmm = -1;
        float best = -1e38f;
        for (std::size_t unit = 0; unit < kUnits.size(); ++unit) {
          for (int s = 0; s < 3; ++s) {
            const float score = db.get_StateScore(model_->HmmIndex(kUnits[unit]), s, 0);
            EXPECT_TRUE(std::isfinite(score));
            if (score > best) {
              best = score;
              best_hmm = static_cast<int>(unit);
            }
          }
        }
        // truth[t] / 3 is the true unit: for example, 7 means unit 2, state 1.
        correct += best_hmm == truth[t] / 3;
        ++frames;
      }
    }
    // At least 90% of all frames must have their own unit's state scored highest.
    EXPECT_GE(correct * 100, frames * 90) << correct << " of " << frames;
    db.free_all();
    std::filesystem::remove(path);
  }
}

TEST_F(ModelFile, DatabaseScoresFollowTheTrainersScores) {
  C_rHMMDataBase db;
  ASSERT_EQ(Load(db, w::ByteOrder::kLittleEndian), 0);
  ExpectBestScoresAgree(db, *model_, source_->Sample({1, 2}));
  db.free_all();
}

// Stream 0 through a discriminant projection: the database reads the
// trainer's LDA matrix file and scores as the trainer does.
TEST_F(ModelFile, TheDatabaseAppliesTheTrainersDiscriminantProjection) {
  // Seed 21 draws the same data as the suite's shared source, but this model is trained separately
  // with a projection.
  known_model::Source source(21);
  std::vector<Utterance> training = source.Sequences(120);
  TrainingOptions options = known_model::SmallOptions();
  // Projecting stream 0 to its own 4 dimensions gives a 4 x 4 matrix of 16 floats.
  options.discriminantDims = known_model::kDims[0];
  const AcousticModel projected = known_model::WithPhoneBooks(training, options);
  ASSERT_EQ(projected.normalisation.projection.size(), 16u);
  const std::string lda = TempPath("LDA");
  // The matrix is written as text and given to the database through LDA_MatrixFileName.
  std::ofstream(lda) << LdaMatrixText(projected.normalisation.projection);

  C_rHMMDataBase db;
  ASSERT_EQ(Load(db, w::ByteOrder::kLittleEndian, nullptr, projected, lda), 0);
  // The best scores can only agree if the database projects stream 0 as the trainer does.
  ExpectBestScoresAgree(db, projected, source.Sample({1, 2}));
  db.free_all();
  std::filesystem::remove(lda);
}

TEST_F(ModelFile, TheVocabularyStagesSyllablesResolveAgainstTheModelsNames) {
  C_rHMMDataBase db;
  ASSERT_EQ(Load(db, w::ByteOrder::kLittleEndian), 0);
  std::vector<std::string> names;
  for (const HmmEntry& hmm : model_->hmms) names.push_back(hmm.name);
  const std::string path = TempPath("Syllable");
  const std::string text = build_language_data::SyllableText({"A1", "MA1"}, &names);
  std::ofstream(path) << text;
  vok::CSyllableTable table(path.c_str(), db.get_HMMNameTable());
  ASSERT_EQ(table.status(), 0);
  std::uint16_t models[16];
  // Each of the two syllables must resolve to at least one model.
  for (int id = 0; id < 2; ++id) EXPECT_GT(table.GetSyllableModels(id, models, 16), 0) << id;
  // MA1 is spelled m a1, both models of the file.
  ASSERT_EQ(table.GetSyllableModels(1, models, 16), 3);
  EXPECT_EQ(models[0], 2);
  EXPECT_EQ(models[1], db.get_HMMIndex("m"));
  EXPECT_EQ(models[2], db.get_HMMIndex("a1"));
  db.free_all();
  std::filesystem::remove(path);
  // The file with the _Binary suffix is deleted as well as the text table.
  std::filesystem::remove(path + "_Binary");
}

TEST_F(ModelFile, AModelTheDatabaseCannotReadIsRefused) {
  AcousticModel broken = *model_;
  // The last HMM's middle state is pointed one past the last state.
  broken.hmms.back().states[1] = static_cast<int>(broken.states.size());
  std::string error;
  const std::string path = TempPath("Speech");
  // Writing must fail, report which HMM is bad, and leave no file behind.
  EXPECT_FALSE(WriteModelFile(broken, std::vector<float>{1.0f, 0.5f}, path, &error));
  EXPECT_EQ(error, "the model cannot be read back: HMM m names a state out of range");
  EXPECT_FALSE(std::filesystem::exists(path));

  AcousticModel wide = *model_;
  // Stream 0 is widened to 256 in both its book and its normalisation, so the only fault left is
  // the dimension, just past the accepted 1 to 255.
  wide.books[0][0].dim = 256;
  wide.normalisation.means[0].resize(256);
  wide.normalisation.scales[0].resize(256, 1.0f);
  ModelFileContents(wide, std::vector<float>{1.0f, 0.5f}, &error);
  EXPECT_EQ(error, "stream 0 has dimension 256 (1 to 255 are read)");

  // After both refusals, the unaltered model still writes without error.
  EXPECT_TRUE(WriteModelFile(*model_, std::vector<float>{1.0f, 0.5f}, path, &error)) << error;
  std::filesystem::remove(path);
}

}  // namespace
