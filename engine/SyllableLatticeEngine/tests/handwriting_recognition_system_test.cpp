/*
 * Tests a handwriting recognition system built on a shared language-model back end. The fixture
 * writes a small language to disk and loads a back end from it. Each test builds a system, scripts
 * the single-character recognizer's candidates, feeds strokes, and then reads the n-best list, the
 * alternatives or the best text. The calls run in a fixed order: strokes are cleared and added,
 * FinishUtterance closes the input, and RunBackEnd comes before any result is read. Tests that
 * construct the system themselves change options_ first, because the constructor reads file names
 * and settings from them.
 */
#include "engine/SyllableLatticeEngine/handwriting_recognition_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/NetSearchEngine/tests/hwr_test_support.h"
#include "engine/SyllableLatticeEngine/lm_backend_engine.h"
#include "engine/SyllableLatticeEngine/tests/lattice_test_support.h"
#include "engine/core/files/resources.h"
#include "engine/core/lexicon/lex_tree.h"
#include "engine/core/lexicon/syllable_table.h"
#include "engine/core/search/hypothesis.h"
#include "engine/core/tests/test_support.h"

namespace {

using vok::CHRecognitionSystem;
using vok::CLMBackendEngine;
using vok::Resources;
using vok_test::Candidates;
using vok_test::Line;

// Words 3 to 7: five characters, and word 8 the pair of the first two.
constexpr uint16_t kCodes[] = {0xB0A1, 0xB0A2, 0xB0A3, 0xB0A4, 0xB0A5};
// A code the fixture lexicon does not hold. As a candidate it yields no hypothesis, so the first
// test expects four entries from five candidates.
constexpr uint16_t kNotAWord = 0xB0B0;

// The two bytes of a code, high byte first: 0xB0A1 gives the bytes 0xB0 then 0xA1. The lexicon
// words below are written in this form.
std::string Text(uint16_t code) {
  return std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

class HandwritingSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<vok_testing::FixtureWord> words;
    // Each single character is a word of class 3, and the pair is a word of class 4. They follow
    // the three sentence tokens from WithSentenceWords, so kCodes[i] has id 3 + i.
    for (uint16_t code : kCodes) words.push_back({Text(code), 3, 20});
    words.push_back({Text(kCodes[0]) + Text(kCodes[1]), 4, 30});
    // Five classes and a 5 by 5 bigram table of equal bytes, so no pair of classes is cheaper than
    // another.
    ASSERT_TRUE(language_.Load(5, std::vector<uint8_t>(25, 10), vok_test::WithSentenceWords(words)));
    options_.PutInt("System", "NBestChoices", 20);
    options_.PutInt("Search", "StackSearchBeam", 3000);
    // A zero penalty keeps a per-word insertion cost out of the exact scores the tests compare.
    options_.PutInt("LMBackend", "WordInsertionPenalty", 0);
    options_.Put("LMBackend", "LexiconFile", language_.lexicon_path.c_str());
    options_.Put("LMBackend", "CoreLMFile", language_.model_path.c_str());
    // The back end loads the lexicon and core model named just above, and every system built later
    // shares it. The assertion stops a test whose files did not load.
    back_end_ = std::make_unique<CLMBackendEngine>(options_);
    ASSERT_NE(back_end_->lexicon(), nullptr);
  }

  // Hands the system a backward code tree built from the lexicon with "-" between syllables. Tests
  // that read pronunciations from files construct the system with nullptr instead.
  std::unique_ptr<CHRecognitionSystem> MakeSystem() {
    auto system = std::make_unique<CHRecognitionSystem>(
        options_, back_end_.get(), back_end_->lexicon()->BuildCodeTree("-", true), nullptr);
    system->SetRecognitionRange(vok::kHwrRangeSimplified);
    return system;
  }

  // Installs a recognizer that returns the given candidates. The system holds it after the move;
  // the raw pointer stays valid while the system lives and lets a test read how often it was
  // called.
  static vok_test::ScriptedChineseRecognizer* UseSc(CHRecognitionSystem* system,
                                                    std::vector<vok::HwrCandidate> list) {
    auto recognizer = std::make_unique<vok_test::ScriptedChineseRecognizer>(std::move(list));
    auto* raw = recognizer.get();
    system->SetSCRecognizer(std::move(recognizer));
    return raw;
  }

  // Clears earlier ink first, so each call gives the strokes of one new request.
  static void Write(CHRecognitionSystem* system, const std::vector<std::vector<vok::InkPoint>>& strokes) {
    system->ClearStrokes();
    for (const auto& s : strokes) system->AddStroke(s.data(), static_cast<int>(s.size()));
  }

  // Takes the first word id of each hypothesis, in list order; with segmentation off, each
  // hypothesis has only that one word.
  static std::vector<uint16_t> FirstWords(const vok::NBestList& list) {
    std::vector<uint16_t> words;
    for (int i = 0; i < list.count(); ++i) words.push_back(list.Get(i).ids[0]);
    return words;
  }

  // A syllable file and a text pronunciation file of two entries (b0a1, and
  // b0a1-b0a2) named in the options, with the binary copy at `binary`.
  void UseTextPronunciations(const std::string& syllables, const std::string& text,
                             const std::string& binary) {
    std::FILE* f = std::fopen(syllables.c_str(), "w");
    std::fputs("%BEGIN <SYLLABLE>\nb0a1\nb0a2\n%END\n", f);
    std::fclose(f);
    f = std::fopen(text.c_str(), "w");
    std::fputs("pron 2\nskipped\nb0a1\nb0a1-b0a2\n", f);
    std::fclose(f);
    // The system's constructor reads these names, so this must run before the test builds a
    // system.
    options_.Put("CHRecognitionSystem", "SyllableFile", syllables.c_str());
    options_.Put("CHRecognitionSystem", "PronunciationFile", text.c_str());
    options_.Put("CHRecognitionSystem", "BinaryPronunciationFile", binary.c_str());
  }

  // Captures the messages reported while the fixture lives; the blocked-copy test reads the errors
  // from it.
  vok_test::CapturedMessages messages_;
  vok_test::SmallLanguage language_;
  Resources options_;
  std::unique_ptr<CLMBackendEngine> back_end_;
};

// With segmentation off, each candidate that is a lexicon word becomes a one-word hypothesis, kept
// in the recognizer's order.
TEST_F(HandwritingSystemTest, SegmentationOffListsTheWordsInRecognizerOrder) {
  auto system = MakeSystem();
  system->SetSegmentation(0);
  // Five candidates, the third not a word; the last scores beyond 16 bits.
  auto list = Candidates({kCodes[2], kCodes[0], kNotAWord, kCodes[4], kCodes[1]});
  list[4].score = 0x7FFFFFFF;
  UseSc(system.get(), list);
  Write(system.get(), {Line(0, 0, 40, 40)});
  ASSERT_EQ(system->FinishUtterance(), 0);
  EXPECT_EQ(system->RunBackEnd(false, false), 0);
  const vok::NBestList& nbest = *system->nbest();
  // Traced: kCodes[2] has id 5 and kCodes[0] id 3. kNotAWord is dropped, then kCodes[4] gives id 7
  // and kCodes[1] id 4, so the order is 5, 3, 7, 4.
  EXPECT_EQ(FirstWords(nbest), (std::vector<uint16_t>{5, 3, 7, 4}));
  EXPECT_EQ(nbest.Get(0).score, -180);
  EXPECT_EQ(nbest.Get(2).score, -234);
  EXPECT_EQ(nbest.Get(3).score, -27767);
  for (int i = 0; i < nbest.count(); ++i) EXPECT_EQ(nbest.Get(i).count, 1);

  // A count-prefixed word list holding one word, id 5, which heads the n-best list.
  const uint16_t best[] = {1, 5};
  vok::CAlternativeList records[3];
  // A stale entry in the second record. The call leaves that record empty, because the best list
  // has only one word.
  records[1].Add(9, 0);
  ASSERT_EQ(system->GetAlternatives(best, records), 0);
  // The one word's alternatives are the first words of all four n-best entries, in the same order.
  ASSERT_EQ(records[0].count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(records[0].Get(i).word, FirstWords(nbest)[i]);
  EXPECT_EQ(records[1].count(), 0);
  // A list of zero words is refused with -1.
  const uint16_t none[] = {0};
  EXPECT_EQ(system->GetAlternatives(none, records), -1);
}

// A later request's n-best holds only its own candidates. After five candidates, a request of two
// gives ids 6 and 7 and nothing left over from the first.
TEST_F(HandwritingSystemTest, SegmentationOffReadsOnlyThisRequestsCandidates) {
  auto system = MakeSystem();
  system->SetSegmentation(0);
  UseSc(system.get(), Candidates({kCodes[0], kCodes[1], kCodes[2], kCodes[3], kCodes[4]}));
  Write(system.get(), {Line(0, 0, 40, 40)});
  system->FinishUtterance();
  EXPECT_EQ(system->nbest()->count(), 5);
  UseSc(system.get(), Candidates({kCodes[3], kCodes[4]}));
  Write(system.get(), {Line(0, 0, 40, 40)});
  system->FinishUtterance();
  EXPECT_EQ(FirstWords(*system->nbest()), (std::vector<uint16_t>{6, 7}));
}

// No SetSegmentation call is made here, so the system segments. The two strokes, 70 units apart
// horizontally, are read as two cells.
TEST_F(HandwritingSystemTest, SegmentationOnDecodesTheLatticeIntoWords) {
  auto system = MakeSystem();
  // Both cells read the first two characters, in either order.
  auto* sc = UseSc(system.get(), Candidates({kCodes[0], kCodes[1]}));
  Write(system.get(), {Line(0, 0, 30, 40), Line(100, 0, 130, 40)});
  ASSERT_EQ(system->FinishUtterance(), 0);
  ASSERT_EQ(system->RunBackEnd(false, false), 0);
  // Two recognizer calls, one for each of the two cells.
  EXPECT_EQ(sc->calls, 2);
  ASSERT_GT(system->nbest()->count(), 0);
  char text[32];
  ASSERT_EQ(system->GetBestText(text, sizeof text, ""), 0);
  // The decoded text is the two characters in writing order, which the lexicon also holds as a
  // single word.
  EXPECT_EQ(std::string(text), Text(kCodes[0]) + Text(kCodes[1]));
}

// The system is idle while it holds no strokes. A zero-point stroke or a null point array is
// refused with -1 and adds no input, and ClearStrokes returns the system to idle.
TEST_F(HandwritingSystemTest, IdleUntilAStrokeArrives) {
  auto system = MakeSystem();
  EXPECT_EQ(system->IsIdle(), 1);
  const auto stroke = Line(0, 0, 40, 40);
  EXPECT_EQ(system->AddStroke(stroke.data(), 0), -1);
  EXPECT_EQ(system->AddStroke(nullptr, 10), -1);
  EXPECT_EQ(system->input_count(), 0);
  EXPECT_EQ(system->IsIdle(), 1);
  EXPECT_EQ(system->AddStroke(stroke.data(), static_cast<int>(stroke.size())), 0);
  EXPECT_EQ(system->input_count(), 1);
  EXPECT_EQ(system->IsIdle(), 0);
  system->ClearStrokes();
  EXPECT_EQ(system->IsIdle(), 1);
  EXPECT_EQ(system->input_count(), 0);
}

TEST_F(HandwritingSystemTest, OptionsReachTheRecognizerRecord) {
  // These options are read at construction, so they are set before MakeSystem. HorizontalWriting 0
  // shows up both as the system's horizontal_writing and as the record's writing_direction.
  options_.PutInt("CHRecognitionSystem", "HorizontalWriting", 0);
  options_.PutInt("CHRecognitionSystem", "InitSegmentDelta", 20);
  options_.PutInt("CHRecognitionSystem", "SegmentDelta", 5);
  options_.PutInt("HWRSentence", "ResultScript", 2);
  auto system = MakeSystem();
  const vok::HWRRecognizerRecord& record = *system->hwr_engine()->record();
  EXPECT_EQ(system->horizontal_writing(), 0);
  EXPECT_EQ(record.settings.writing_direction, 0);
  EXPECT_EQ(record.settings.initial_segment_delta, 20);
  EXPECT_EQ(record.settings.segment_delta, 5);
  EXPECT_EQ(record.result_script(), 2);
  EXPECT_EQ(system->hwr_engine()->TrackLimits(7).vertical, 55);
}

// A binary pronunciation file is accepted only when it holds a backward tree. A forward tree
// leaves no pronunciations and records errForwardPronunciations. A backward tree written over the
// same name loads with one entry per lexicon entry.
TEST_F(HandwritingSystemTest, PronunciationFilesAreReadBackward) {
  const std::string binary = vok_test::LatticeTempPath("pen.bin");
  {
    // The tree goes out of scope once written, so the system reads only the file.
    auto tree = back_end_->lexicon()->BuildCodeTree("-", false);
    ASSERT_EQ(tree->WriteBinary(binary.c_str()), 0);
  }
  options_.Put("CHRecognitionSystem", "BinaryPronunciationFile", binary.c_str());
  {
    // Passing nullptr for the tree makes the system read the binary file named in the options.
    CHRecognitionSystem forward(options_, back_end_.get(), nullptr, nullptr);
    EXPECT_EQ(forward.pronunciations(), nullptr);
    EXPECT_TRUE(vok::ErrorRecorded("errForwardPronunciations"));
  }
  // Clears the error recorded by the forward case before the backward one runs.
  vok::ErrorClear();
  {
    auto tree = back_end_->lexicon()->BuildCodeTree("-", true);
    ASSERT_EQ(tree->WriteBinary(binary.c_str()), 0);
  }
  CHRecognitionSystem backward(options_, back_end_.get(), nullptr, nullptr);
  ASSERT_NE(backward.pronunciations(), nullptr);
  EXPECT_TRUE(backward.pronunciations()->backward());
  EXPECT_EQ(backward.pronunciations()->entry_count(), back_end_->lexicon()->entry_count());
  std::remove(binary.c_str());
}

// A tree handed to the constructor gets the same check as one read from a file. A forward tree is
// refused with the error; a backward tree is kept and no error is recorded.
TEST_F(HandwritingSystemTest, AForwardTreeHandedInIsRefused) {
  vok::ErrorClear();
  CHRecognitionSystem forward(options_, back_end_.get(), back_end_->lexicon()->BuildCodeTree("-", false),
                              nullptr);
  EXPECT_EQ(forward.pronunciations(), nullptr);
  EXPECT_TRUE(vok::ErrorRecorded("errForwardPronunciations"));
  vok::ErrorClear();
  CHRecognitionSystem backward(options_, back_end_.get(), back_end_->lexicon()->BuildCodeTree("-", true),
                               nullptr);
  ASSERT_NE(backward.pronunciations(), nullptr);
  EXPECT_TRUE(backward.pronunciations()->backward());
  EXPECT_FALSE(vok::ErrorRecorded("errForwardPronunciations"));
}

// With no binary file present, the system reads the syllable and text pronunciation files and
// builds a backward tree of two entries. It also writes the binary copy, and the second system,
// with the text file gone, can only have read that copy.
TEST_F(HandwritingSystemTest, TextPronunciationsAreReadBackwardAndSavedAsBinary) {
  // The names fit the system's 100-byte file-name fields in any temporary folder.
  const std::string syllables = ::testing::TempDir() + "hw_text_pron.syl";
  const std::string text = ::testing::TempDir() + "hw_text_pron.txt";
  const std::string binary = ::testing::TempDir() + "hw_text_pron.bin";
  // A binary copy left by an earlier run would be read instead of the text, so it is removed
  // first.
  std::remove(binary.c_str());
  UseTextPronunciations(syllables, text, binary);
  {
    CHRecognitionSystem system(options_, back_end_.get(), nullptr, nullptr);
    ASSERT_NE(system.pronunciations(), nullptr);
    EXPECT_TRUE(system.pronunciations()->backward());
    EXPECT_EQ(system.pronunciations()->entry_count(), 2);
  }
  // The next start reads the binary form it wrote.
  std::remove(text.c_str());
  CHRecognitionSystem again(options_, back_end_.get(), nullptr, nullptr);
  ASSERT_NE(again.pronunciations(), nullptr);
  EXPECT_EQ(again.pronunciations()->entry_count(), 2);
  // In a backward tree the entry b0a1-b0a2 hangs from the root, node 0, by its last syllable, so
  // the root has a child for b0a2.
  const uint16_t second = again.pronunciations()->FindSyllable("b0a2");
  const int node = again.pronunciations()->FindChild(0, second);
  EXPECT_GE(node, 0);  // backward: the last syllable first
  // The cleanup also removes the syllable file's _Binary companion, in case one was written beside
  // it.
  for (const std::string& path : {syllables, binary, syllables + "_Binary"}) std::remove(path.c_str());
}

// A syllable table without a pronunciation file stays the system's, and
// its names are the engine's.
TEST_F(HandwritingSystemTest, ASyllableFileAloneGivesTheSyllableTable) {
  const std::string syllables = ::testing::TempDir() + "hw_syllables_only.syl";
  const std::string text = ::testing::TempDir() + "hw_syllables_only.txt";
  UseTextPronunciations(syllables, text, "");
  // The binary name is empty, and this clears the pronunciation name that UseTextPronunciations
  // set, so only the syllable file is named.
  options_.Put("CHRecognitionSystem", "PronunciationFile", "");
  CHRecognitionSystem system(options_, back_end_.get(), nullptr, nullptr);
  EXPECT_EQ(system.pronunciations(), nullptr);
  ASSERT_NE(system.syllable_table(), nullptr);
  EXPECT_EQ(system.syllable_table()->syllable_count(), 2);
  // The header goes to the captured log while the verbose resources are set. They are detached
  // before the local goes out of scope, so the logger keeps no pointer to it.
  vok_test::CapturedLog log;
  Resources verbose;
  vok::SetLogResources(&verbose);
  system.hwr_engine()->PrintHeader();
  vok::SetLogResources(nullptr);
  // The header counts the two syllables of the file.
  EXPECT_NE(log.Text().find("# Syllables:    2\n"), std::string::npos) << log.Text();
  for (const std::string& path : {syllables, text, syllables + "_Binary"}) std::remove(path.c_str());
}

// A directory at the binary name plus ".new" makes writing the copy fail. The pronunciations read
// from the text are still kept, and the log and the errors both show the refusal.
TEST_F(HandwritingSystemTest, ABinaryCopyThatCannotBeWrittenIsReported) {
  const std::string syllables = ::testing::TempDir() + "hw_blocked_pron.syl";
  const std::string text = ::testing::TempDir() + "hw_blocked_pron.txt";
  const std::string binary = ::testing::TempDir() + "hw_blocked_pron.bin";
  // Removed so that the system reads the text and then tries to write the copy.
  std::remove(binary.c_str());
  std::filesystem::create_directory(binary + ".new");
  UseTextPronunciations(syllables, text, binary);
  vok_test::CapturedLog log;
  Resources verbose;
  vok::SetLogResources(&verbose);
  CHRecognitionSystem system(options_, back_end_.get(), nullptr, nullptr);
  vok::SetLogResources(nullptr);
  ASSERT_NE(system.pronunciations(), nullptr);
  vok_test::ExpectBinaryCopyRefused(log.Text(), messages_.Errors(), binary);
  std::filesystem::remove(binary + ".new");
  for (const std::string& path : {syllables, text, syllables + "_Binary"}) std::remove(path.c_str());
}

TEST_F(HandwritingSystemTest, FileNamesLongerThanTheirFieldAreRefused) {
  // The temporary folder plus kFileNameBytes letters cannot fit the field. Each key gets this name
  // in turn; the system then loads no pronunciations and records errFileNameTooLong.
  const std::string too_long = ::testing::TempDir() + std::string(CHRecognitionSystem::kFileNameBytes, 'p');
  for (const char* key : {"BinaryPronunciationFile", "SyllableFile", "PronunciationFile"}) {
    SCOPED_TRACE(key);
    vok::ErrorClear();
    options_.Put("CHRecognitionSystem", key, too_long.c_str());
    CHRecognitionSystem system(options_, back_end_.get(), nullptr, nullptr);
    EXPECT_EQ(system.pronunciations(), nullptr);
    EXPECT_TRUE(vok::ErrorRecorded("errFileNameTooLong"));
    // Cleared again, so that in the next pass only that pass's key is too long.
    options_.Put("CHRecognitionSystem", key, "");
  }
  vok::ErrorClear();
}

}  // namespace
