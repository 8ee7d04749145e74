/*
 * Tests the sentence recognizer against a dialect folder that the suite builds once in a temporary
 * directory and removes when the suite ends. The folder holds a lexicon of every level-1 GB2312
 * character, a flat class bigram model and a small simplified character model written as "HWRSC".
 * One case checks that a line of four strokes gives a non-empty result made only of level-1
 * two-byte codes, and that no strokes give an empty string. Another checks the problems reported
 * for an empty folder and for a traditional request on the simplified folder. A third checks which
 * folder names count as traditional.
 */
#include "tools/recognize_sentence/sentence_recognizer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/SyllableLatticeEngine/testing/language_fixture.h"
#include "engine/core/handwriting/hwr_code_mapping.h"
#include "engine/core/handwriting/hwr_model.h"
#include "engine/core/handwriting/testing/hwr_model_writer.h"
#include "engine/core/tests/test_support.h"
#include "platform/file_access.h"

namespace {

namespace fs = std::filesystem;

// Twelve points from (x0, y0) to (x1, y1), with i / 11 so that the first point is the start and
// the last is exactly the end. For example, Line(0, 0, 40, 40) steps through 0, 3, 7, … 40,
// because integer division rounds down. The initializer gives the y value before the x value.
std::vector<vok::InkPoint> Line(int x0, int y0, int x1, int y1) {
  std::vector<vok::InkPoint> points;
  for (int i = 0; i < 12; ++i) {
    points.push_back(
        {static_cast<int16_t>(y0 + (y1 - y0) * i / 11), static_cast<int16_t>(x0 + (x1 - x0) * i / 11)});
  }
  return points;
}

// A dialect folder with every level-1 GB2312 character as a word of one
// class, a flat class bigram model and a random full-size simplified model.
class SentenceRecognizerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One folder per process: ctest runs the cases of the suite side by side.
    folder_ = new fs::path(fs::path(::testing::TempDir()) /
                           ("sentence_recognizer_" + std::to_string(getpid())) / "China");
    // Makes both the per-process folder and "China" below it; TearDownTestSuite removes the
    // per-process folder.
    fs::create_directories(*folder_);
    // The second field is 0, 1 and 2 for the sentence markers and the unknown word, and 3 for
    // every character. That gives four values, matching the 4 passed to both writers below.
    std::vector<vok_testing::FixtureWord> words = {{"<S>", 0, 50}, {"</S>", 1, 50}, {"<UNK>", 2, 5}};
    for (int index = 0; index < vok::kScLevel1Count; ++index) {
      const int code = vok::ScCode(index);
      // Each code is stored as two bytes, high byte first, which is the byte order Recognize is
      // expected to return.
      words.push_back({std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}, 3, 10});
    }
    ASSERT_TRUE(vok_testing::WriteTextLexicon((*folder_ / "Lexicon.txt").string(), 4, words));
    // A 4 × 4 table of 16 equal entries, so no class sequence is preferred.
    ASSERT_TRUE(
        vok_testing::WriteClassBigramModel((*folder_ / "LM1").string(), 4, std::vector<uint8_t>(16, 10)));
    const auto model =
        vok_testing::WriteHwrCharacterModel(vok_testing::MakeSmallCharacterModel(vok::kScModelTriple, 5));
    ASSERT_TRUE(platform::WriteWholeFile((*folder_ / "HWRSC").string(), model.bytes));
  }
  static void TearDownTestSuite() {
    // Removing the parent also removes the "Hongkong" folder that the second case creates beside
    // "China".
    fs::remove_all(folder_->parent_path());
    delete folder_;
  }

  vok_test::CapturedMessages messages_;
  static fs::path* folder_;
};

fs::path* SentenceRecognizerTest::folder_ = nullptr;

// Two crossing strokes at the left and two strokes 200 units to the right, meant to read as two
// separate characters.
TEST_F(SentenceRecognizerTest, LineOfTwoCharactersGivesASentence) {
  recognize_sentence::SentenceRecognizer recognizer(folder_->string(), true);
  ASSERT_EQ(recognizer.problem(), "");
  EXPECT_EQ(recognizer.models(), (std::vector<std::string>{"HWRSC"}));
  const std::string text = recognizer.Recognize(
      {Line(0, 0, 40, 40), Line(40, 0, 0, 40), Line(200, 0, 240, 20), Line(220, 0, 220, 40)});
  ASSERT_FALSE(text.empty());
  // Every GB2312 character takes two bytes, so an odd size would mean a broken character.
  EXPECT_EQ(text.size() % 2, 0u);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const auto code =
        static_cast<uint16_t>(static_cast<uint8_t>(text[i]) << 8 | static_cast<uint8_t>(text[i + 1]));
    // Every byte pair must map back to a level-1 index, since those are the only words in the
    // lexicon.
    EXPECT_GE(vok::ScIndex(code), 0);
  }
  EXPECT_EQ(recognizer.Recognize({}), "");
}

TEST_F(SentenceRecognizerTest, FoldersWithoutLanguageOrModelsAreReported) {
  const fs::path empty = folder_->parent_path() / "Hongkong";
  fs::create_directories(empty);
  // "Hongkong" is created empty, so loading fails before any model is looked for.
  recognize_sentence::SentenceRecognizer without_language(empty.string(), false);
  EXPECT_NE(without_language.problem().find("no lexicon"), std::string::npos);
  EXPECT_EQ(without_language.Recognize({Line(0, 0, 40, 40)}), "");
  // The simplified folder has no traditional model and no conversion table.
  recognize_sentence::SentenceRecognizer traditional(folder_->string(), false);
  EXPECT_NE(traditional.problem().find("no handwriting model"), std::string::npos);
}

TEST(SentenceRecognizerFolderTest, TraditionalFolders) {
  // The trailing slash in "data/Taiwan/" must not stop the folder name from being recognised.
  EXPECT_TRUE(recognize_sentence::IsTraditionalFolder("data/Hongkong"));
  EXPECT_TRUE(recognize_sentence::IsTraditionalFolder("data/Taiwan/"));
  EXPECT_FALSE(recognize_sentence::IsTraditionalFolder("data/China"));
  EXPECT_FALSE(recognize_sentence::IsTraditionalFolder("data/Guangdong/"));
}

}  // namespace
