/*
 * Tests VastelSystem::Load end to end on a synthetic big-endian model with named HMMs and a
 * two-syllable table, both written to temporary files of each test's own. SetUp writes both files
 * and fills the common Vastel settings. Each test then adds the resource keys it exercises and
 * checks which of database, front end and syllable table were kept. The cases cover a full load
 * with a refused second call, the required syllable table, refused model paths, the path limit on
 * every file of the multiple route, number parsing under a decimal-comma locale, and the front end
 * specification file.
 */
#include "engine/Vastel/vastel_system.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/LIB_C_rHMMDataBase/testing/synthetic_hmm_model.h"
#include "engine/LIB_C_rHMMDataBase/tests/spec_file.h"
#include "engine/LIB_C_rHMMDataBase/tests/test_signals.h"
#include "engine/LIB_C_rHMMDataBase/tests/unique_path.h"
#include "engine/core/tests/test_support.h"

namespace {

namespace w = hmm_model_writer;

// Test cases run side by side: each has files of its own.
std::string TempPath(const std::string& name) { return unique_path::Make("vastel_" + name); }

// A model whose HMMs carry the names of an initial/final split.
w::Model NamedModel() {
  w::SyntheticShape shape;
  shape.numStates = 15;
  w::Model model = w::Synthetic(shape);
  const char* names[] = {"SIL", "n", "i3", "h", "ao3"};
  // Index i gets names[i], bounded both by the model's HMM count and by the five names.
  for (std::size_t i = 0; i < model.hmms.size() && i < 5; ++i) model.hmms[i].name = names[i];
  return model;
}

class VastelSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    model_ = TempPath("model.bin");
    ASSERT_TRUE(w::Write(NamedModel(), w::ByteOrder::kBigEndian).Save(model_));
    syllables_ = TempPath("Syllable");
    // Two syllables, NI3 and HAO3, whose phones are the names given to HMMs 1 to 4, so
    // syllable_count() is 2.
    std::ofstream(syllables_) << "%BEGIN <SYLLABLE>\nNI3 n i3\nHAO3 h ao3\n%END\n";
    resources_.Put("Vastel", "StreamWeights", "1.0 1.0");
    resources_.Put("Vastel", "LogDensityWeight", "1.0");
    resources_.Put("Vastel", "HMMBailOut", "1e30");
  }
  void TearDown() override {
    // The path with "_Binary" appended is removed as well, so no file under that name outlives the
    // test.
    for (const std::string& path : {model_, syllables_, syllables_ + "_Binary"}) std::remove(path.c_str());
  }

  std::string model_;
  std::string syllables_;
  vok::Resources resources_;
  // Captures the engine's message output; the first test searches it for the database path line.
  vok_test::CapturedMessages messages_;
};

TEST_F(VastelSystemTest, LoadsDatabaseFrontEndAndSyllables) {
  resources_.Put("Vastel", "HMMResource", model_.c_str());
  resources_.Put("Vastel", "SyllableTable", syllables_.c_str());
  VastelSystem system;
  ASSERT_EQ(system.Load(resources_), 0);
  ASSERT_NE(system.database(), nullptr);
  ASSERT_NE(system.front_end(), nullptr);
  ASSERT_NE(system.syllable_table(), nullptr);
  EXPECT_EQ(system.resources(), &resources_);
  EXPECT_EQ(system.syllable_table()->syllable_count(), 2);
  uint16_t models[8];
  ASSERT_EQ(system.syllable_table()->PronToModels("ni3-hao3", models, 8), 0);
  // The last four values are the indices NamedModel gave to n, i3, h and ao3.
  EXPECT_EQ(std::vector<uint16_t>(models, models + 5), (std::vector<uint16_t>{4, 1, 2, 3, 4}));
  ASSERT_EQ(system.syllable_table()->GetSyllableModels(2, models, 8), 2);
  EXPECT_EQ(models[1], 0);  // "SIL"
  EXPECT_NE(messages_.Output().find("Reading HMM acoustic model database  [" + model_ + "]"),
            std::string::npos);
  // A second load is refused and keeps what is there.
  EXPECT_EQ(system.Load(resources_), -1);
  EXPECT_NE(system.syllable_table(), nullptr);
}

TEST_F(VastelSystemTest, TheSyllableTableIsRequired) {
  resources_.Put("Vastel", "HMMResource", model_.c_str());
  VastelSystem without;
  // Without SyllableTable, Load fails only at its last step, so the database and front end it
  // already stored stay set while the table stays null.
  EXPECT_EQ(without.Load(resources_), -1);
  EXPECT_NE(without.database(), nullptr);
  EXPECT_NE(without.front_end(), nullptr);
  EXPECT_EQ(without.syllable_table(), nullptr);

  // A path that does not open fails the table's status check, which also leaves the table null.
  resources_.Put("Vastel", "SyllableTable", "no/such/Syllable");
  VastelSystem missing;
  EXPECT_EQ(missing.Load(resources_), -1);
  EXPECT_EQ(missing.syllable_table(), nullptr);
}

TEST_F(VastelSystemTest, RefusedResources) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, std::string>> entries;
  };
  const std::string too_long(256, 'x');
  // Every case fails before the database is stored: HMMResource is absent, it is 256 characters
  // (one over kMaxPath), the text syllable file is given as a model so read_file fails, or
  // Multiple_HMMResource is 0, below the minimum of 1.
  const Case cases[] = {
      {"no model", {{"SyllableTable", syllables_}}},
      {"path over 255", {{"HMMResource", too_long}, {"SyllableTable", syllables_}}},
      {"unreadable model", {{"HMMResource", syllables_}, {"SyllableTable", syllables_}}},
      {"multiple count 0",
       {{"Multiple_HMMResource", "0"}, {"HMMResource", model_}, {"SyllableTable", syllables_}}},
  };
  for (const Case& c : cases) {
    // A fresh store for each case, so no key of one case carries over into the next.
    vok::Resources resources;
    resources.Put("Vastel", "StreamWeights", "1.0 1.0");
    for (const auto& [key, value] : c.entries) resources.Put("Vastel", key, value.c_str());
    VastelSystem system;
    EXPECT_EQ(system.Load(resources), -1) << c.name;
    EXPECT_EQ(system.database(), nullptr) << c.name;
    EXPECT_EQ(system.syllable_table(), nullptr) << c.name;
  }
}

// Every file of the multiple path is held to the loader's 255 characters:
// a second file of a longer path (the first file's, written the long way)
// is refused as the first would be.
TEST_F(VastelSystemTest, EveryPathOfTheMultiplePathFitsTheLoader) {
  const std::filesystem::path model(model_);
  std::string long_way = model.parent_path().generic_string() + "/";
  while (long_way.size() <= static_cast<std::size_t>(VastelSystem::kMaxPath)) long_way += "./";
  long_way += model.filename().generic_string();
  // The long path must resolve to the existing model, so a refusal below can only come from its
  // length.
  ASSERT_TRUE(std::filesystem::exists(long_way));
  resources_.Put("Vastel", "SyllableTable", syllables_.c_str());
  resources_.Put("Vastel", "Multiple_HMMResource", "2");
  resources_.Put("Vastel", "HMMResource", model_.c_str());
  resources_.Put("Vastel", "HMMResource_1", model_.c_str());
  {
    VastelSystem fitting;
    // With both paths short, the two-file multiple load succeeds.
    EXPECT_EQ(fitting.Load(resources_), 0);
  }
  resources_.Put("Vastel", "HMMResource_1", long_way.c_str());
  VastelSystem too_long;
  // Only HMMResource_1 is too long, and FurtherPathsFit refuses it before any database is built,
  // which is why database() stays null.
  EXPECT_EQ(too_long.Load(resources_), -1);
  EXPECT_EQ(too_long.database(), nullptr);
}

// Sets a locale whose decimal separator is a comma for its lifetime.
class CommaLocale {
 public:
  CommaLocale() {
    // tools/setup-debian.sh generates de_DE.UTF-8; Windows knows "German".
    set_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr || std::setlocale(LC_ALL, "German") != nullptr;
  }
  // Restores the C locale, not whatever locale was in force before.
  ~CommaLocale() { std::setlocale(LC_ALL, "C"); }
  // set_ alone only says that a locale name was accepted; the decimal point is checked as well,
  // because only a comma makes the test meaningful.
  bool set() const { return set_ && std::strcmp(std::localeconv()->decimal_point, ",") == 0; }

 private:
  bool set_;
};

// A host that set a locale with a decimal comma: the front end's
// specification file and the database's settings read as in the C locale
// ("1.0625" is not 1, "0.5" not 0), so the features and the state scores of
// the same samples are the same.
TEST_F(VastelSystemTest, NumbersReadTheSameUnderADecimalCommaLocale) {
  const std::string spec = TempPath("front_end.spec");
  std::ofstream(spec) << spec_file::Text({});
  resources_.Put("Vastel", "HMMResource", model_.c_str());
  resources_.Put("Vastel", "SyllableTable", syllables_.c_str());
  resources_.Put("Vastel", "StreamWeights", "1.0,0.5");
  resources_.Put("FrontEnd", "FrontEndSpecFile", spec.c_str());
  VastelSystem plain;
  // The reference system is loaded before the locale changes.
  ASSERT_EQ(plain.Load(resources_), 0);
  CommaLocale comma;
  // With no comma locale available, the test fails rather than passes silently.
  ASSERT_TRUE(comma.set()) << "no locale with a decimal comma on this machine (run tools/setup-debian.sh)";
  VastelSystem under_comma;
  ASSERT_EQ(under_comma.Load(resources_), 0) << messages_.Output();

  const auto samples = test_signals::Chirp(11025, 150.0, 3000.0, 8000.0);
  const int count = static_cast<int>(samples.size());
  const int frames = plain.front_end()->generate_Feature_Buffer(0, samples.data(), count);
  ASSERT_GT(frames, 0);
  // Both systems must produce the same number of frames before their features are compared value
  // by value.
  ASSERT_EQ(under_comma.front_end()->generate_Feature_Buffer(0, samples.data(), count), frames);
  const int dim = plain.front_end()->get_SingleOpVectorDim();
  for (int t = 0; t < frames; ++t) {
    const float* a = plain.front_end()->get_SingleOpVector(0, t);
    const float* b = under_comma.front_end()->get_SingleOpVector(0, t);
    ASSERT_EQ(std::vector<float>(a, a + dim), std::vector<float>(b, b + dim)) << t;
  }
  // Every seventh frame, comparing the scores of the first three states of every HMM on input
  // thread 0.
  for (int t = 0; t < frames; t += 7) {
    ASSERT_EQ(plain.database()->assign_ThreadInput(0, t, *plain.front_end()->generate_op_frame(0, t)), 0);
    ASSERT_EQ(
        under_comma.database()->assign_ThreadInput(0, t, *under_comma.front_end()->generate_op_frame(0, t)),
        0);
    for (int hmm = 0; hmm < plain.database()->get_numHMM(); ++hmm)
      for (int state = 0; state < 3; ++state)
        ASSERT_EQ(plain.database()->get_StateScore(hmm, state, 0),
                  under_comma.database()->get_StateScore(hmm, state, 0))
            << t << " " << hmm << " " << state;
  }
  // The spec file is removed here because TearDown does not know its path.
  std::remove(spec.c_str());
}

TEST_F(VastelSystemTest, FrontEndSpecFile) {
  resources_.Put("Vastel", "HMMResource", model_.c_str());
  resources_.Put("Vastel", "SyllableTable", syllables_.c_str());
  resources_.Put("FrontEnd", "FrontEndSpecFile", "no/such/spec");
  VastelSystem single;
  // The missing spec file fails Load after the database was stored, so the database remains while
  // the front end stays null.
  EXPECT_EQ(single.Load(resources_), -1);
  EXPECT_NE(single.database(), nullptr);
  EXPECT_EQ(single.front_end(), nullptr);
  // The multiple path always takes the built-in set-up.
  resources_.Put("Vastel", "Multiple_HMMResource", "1");
  VastelSystem multiple;
  // The same unreadable FrontEndSpecFile is ignored on this route, and a count of 1 reads only
  // HMMResource, so the load succeeds.
  EXPECT_EQ(multiple.Load(resources_), 0);
  EXPECT_NE(multiple.front_end(), nullptr);
  EXPECT_EQ(multiple.syllable_table()->syllable_count(), 2);
}

}  // namespace
