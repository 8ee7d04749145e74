/*
 * Drives the system layer without a real front end: ScriptedEngine plays a fixed lattice into a
 * back-trace table, and TestSystem hands that engine and its own table to CSystem. A single Run
 * call then goes through start, the inputs, finish, the back-end decode and the statistics, in
 * that order. The tests cover option reading and clamping, the results read out as word ids and as
 * text, the console resource line, and the report and summary texts. They also cover how the
 * language-model back end handles model files that are missing, too long or binary. Each test
 * captures its own messages or log, and a test that sets log resources sets them back to null
 * before it ends.
 */
#include "engine/SyllableLatticeEngine/system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/SyllableLatticeEngine/lm_backend_engine.h"
#include "engine/SyllableLatticeEngine/tests/lattice_test_support.h"
#include "engine/SyllableLatticeEngine/word_lattice_engine.h"
#include "engine/core/files/resources.h"
#include "engine/core/search/back_trace_table.h"
#include "engine/core/search/hypothesis.h"

namespace {

using vok::BackTraceTable;
using vok::CLMBackendEngine;
using vok::CSystem;
using vok::NBestList;
using vok::Resources;

// An engine that plays a fixed lattice: the entries of frame t come with the
// t-th input.
class ScriptedEngine : public vok::LatticeEngine {
 public:
  // One scripted record, passed to AddRecord unchanged: word id, score and start frame.
  struct Entry {
    uint16_t word;
    int16_t score;
    int start;
  };
  ScriptedEngine(BackTraceTable* table, std::vector<std::vector<Entry>> frames)
      : LatticeEngine(table), frames_(std::move(frames)) {}
  // After AdvanceFrame, frames() - 1 is the index of the frame that was just begun, so the first
  // input adds frames_[0]. Inputs past the end of the script still advance a frame but add
  // nothing. If AdvanceFrame fails, -1 is returned before any record is added.
  int ProcessInput() override {
    if (AdvanceFrame() < 0) return -1;
    const std::size_t t = static_cast<std::size_t>(frames() - 1);
    if (t < frames_.size()) {
      for (const Entry& e : frames_[t]) table_->AddRecord(e.word, e.score, e.start);
    }
    return 0;
  }
  // The extra AdvanceFrame, whose result is ignored, moves past the frame that received the last
  // input's records before the base class finishes the utterance.
  int FinishUtterance() override {
    AdvanceFrame();
    return LatticeEngine::FinishUtterance();
  }
  // A fixed figure, so that the tests can predict the system's total as 292 plus the table's use
  // plus 1000.
  int64_t GetMemoryUsage() const override { return 1000; }
  // Counts the calls, so that ConsoleLines can tell whether a resource line reached the engine's
  // options.
  int ReadOptions(const Resources&) override {
    ++reads_;
    return 0;
  }
  int reads_ = 0;

 private:
  std::vector<std::vector<Entry>> frames_;
};

class TestSystem : public CSystem {
 public:
  TestSystem(CLMBackendEngine* back_end, const Resources& resources,
             std::vector<std::vector<ScriptedEngine::Entry>> frames)
      : CSystem(back_end), own_table_(std::make_unique<BackTraceTable>(1000, 10, 1)) {
    // table_ must be set before the engine is built, because the engine is constructed on that
    // table. engine_ must be set before ReadOptions runs. The false marks the first read, which
    // prints any missing options.
    table_ = own_table_.get();
    own_engine_ = std::make_unique<ScriptedEngine>(table_, std::move(frames));
    engine_ = own_engine_.get();
    ReadOptions(resources, false);
  }
  ScriptedEngine* scripted() { return own_engine_.get(); }
  // One utterance of `inputs` items through the back end.
  int Run(int inputs, bool rescore = false) {
    StartUtterance();
    for (int i = 0; i < inputs; ++i) engine_->ProcessInput();
    FinishUtterance();
    // The back end runs only after FinishUtterance, on the table that the scripted inputs filled.
    const int result = RunBackEnd(rescore, true);
    UpdateStatistics();
    return result;
  }

 private:
  std::unique_ptr<BackTraceTable> own_table_;
  std::unique_ptr<ScriptedEngine> own_engine_;
};

std::unique_ptr<Resources> BaseOptions() {
  auto r = std::make_unique<Resources>();
  // NBestChoices and StackSearchBeam are the options whose absence a first read reports. The
  // insertion penalty is the one option the back end's constructor is given in every test here.
  r->PutInt("System", "NBestChoices", 20);
  r->PutInt("Search", "StackSearchBeam", 300);
  r->PutInt("LMBackend", "WordInsertionPenalty", -50);
  return r;
}

class SystemTest : public ::testing::Test {
 protected:
  vok_test::CapturedMessages messages_;
};

TEST_F(SystemTest, OptionsAndTheirDefaults) {
  auto options = BaseOptions();
  // No back end and an empty script are enough to test option reading on its own.
  TestSystem system(nullptr, *options, {});
  EXPECT_EQ(system.n_best_choices(), 20);
  EXPECT_EQ(system.output_n_best_choices(), 20);  // NBestChoices on a first read
  EXPECT_EQ(system.stack_max_extend(), 5000);
  EXPECT_EQ(system.stack_search_beam(), 300);
  EXPECT_EQ(system.use_class_trigram(), 0);
  EXPECT_STREQ(system.control_file(), "");

  // This second read is a reload, so NBestChoices changes to 30 while output_n_best_choices keeps
  // the 20 it took on the first read.
  options->PutInt("System", "NBestChoices", 30);
  options->Put("System", "ControlFile", std::string(150, 'c').c_str());
  system.ReadOptions(*options, true);
  EXPECT_EQ(system.output_n_best_choices(), 20);  // a reload keeps it
  // A ControlFile of 150 characters is kept only up to its first 99.
  EXPECT_EQ(std::string(system.control_file()), std::string(99, 'c'));

  struct Case {
    const char* section;
    const char* key;
    int value;
    int expected;
  };
  // The clamping ranges come out as 1 to 400 for NBestChoices and 0 to 32767 for StackSearchBeam
  // and StackMaxExtend. For example, 900 choices give 400, and a beam of -5 gives 0.
  const Case cases[] = {
      {"System", "NBestChoices", 0, 1},
      {"System", "NBestChoices", 900, 400},
      {"Search", "StackSearchBeam", 40000, 32767},
      {"Search", "StackSearchBeam", -5, 0},
      {"Search", "StackMaxExtend", 70000, 32767},
      {"Search", "StackMaxExtend", -1, 0},
  };
  for (const Case& c : cases) {
    auto r = BaseOptions();
    r->PutInt(c.section, c.key, c.value);
    TestSystem clamped(nullptr, *r, {});
    // Picks the accessor that matches the key under test.
    const int got = std::string(c.key) == "NBestChoices"
                        ? clamped.n_best_choices()
                        : (std::string(c.key) == "StackSearchBeam" ? clamped.stack_search_beam()
                                                                   : clamped.stack_max_extend());
    EXPECT_EQ(got, c.expected) << c.key << " " << c.value;
  }
}

TEST_F(SystemTest, MissingOptionsArePrintedOnAFirstRead) {
  Resources empty;
  TestSystem system(nullptr, empty, {});
  const std::string out = messages_.Output();
  // Both missing options are printed in the form of errors, yet ErrorCount stays 0. A reload of
  // the same empty store returns -1 and prints nothing new.
  EXPECT_NE(out.find("ERROR -1: System: Parameter \"NBestChoices\" not set!\n"), std::string::npos);
  EXPECT_NE(out.find("ERROR -1: Search: Parameter \"StackSearchBeam\" not set!\n"), std::string::npos);
  EXPECT_EQ(vok::ErrorCount(), 0);
  EXPECT_EQ(system.ReadOptions(empty, true), -1);
  EXPECT_EQ(messages_.Output(), out);  // a reload prints nothing
  EXPECT_EQ(vok::ErrorCount(), 0);
}

TEST_F(SystemTest, WithoutABackEnd) {
  auto options = BaseOptions();
  TestSystem system(nullptr, *options, {{{3, 0, 0}}});
  // Without a back end, Run and both alternative calls return -1, while GetBestText returns 0 and
  // overwrites the "junk" with an empty string.
  EXPECT_EQ(system.Run(1), -1);
  EXPECT_EQ(system.GetAlternatives(nullptr, nullptr), -1);
  EXPECT_EQ(system.RescoreNBest(nullptr, nullptr), -1);
  char text[16] = "junk";
  EXPECT_EQ(system.GetBestText(text, sizeof text, ""), 0);
  EXPECT_STREQ(text, "");
  // 292 + table + engine.
  EXPECT_EQ(system.GetMemoryUsage(), 292 + system.table()->MemoryUse() + 1000);
}

class DecodingSystemTest : public SystemTest {
 protected:
  void SetUp() override {
    // Writes a small language with three words, whose lexicon and model paths are then given to
    // the back end through the options.
    ASSERT_TRUE(language_.Load(
        5, std::vector<uint8_t>(25, 10),
        vok_test::WithSentenceWords({{"\xB0\xA1\xB0\xA2", 3, 20}, {"\xB0\xA3", 4, 20}, {"\xB0\xA4", 4, 5}})));
    options_ = BaseOptions();
    options_->Put("LMBackend", "LexiconFile", language_.lexicon_path.c_str());
    options_->Put("LMBackend", "CoreLMFile", language_.model_path.c_str());
    back_end_ = std::make_unique<CLMBackendEngine>(*options_);
    // A non-null lexicon shows that the back end found both files.
    ASSERT_NE(back_end_->lexicon(), nullptr);
  }
  vok_test::SmallLanguage language_;
  std::unique_ptr<Resources> options_;
  std::unique_ptr<CLMBackendEngine> back_end_;
};

TEST_F(DecodingSystemTest, ResultsAsTextAndIds) {
  // Frame 1: word 3 (0-1); frame 2: word 4 or 5 (1-2).
  TestSystem system(back_end_.get(), *options_, {{{3, 0, 0}}, {{4, 0, 1}, {5, -10, 1}}});
  ASSERT_EQ(system.Run(2), 0);
  ASSERT_EQ(system.nbest()->count(), 2);
  uint16_t ids[4] = {9, 9, 9, 9};
  ASSERT_EQ(system.GetBestWordIDs(ids, 4, nullptr), 0);
  EXPECT_EQ(std::vector<uint16_t>(ids, ids + 3), (std::vector<uint16_t>{2, 3, 4}));
  // When a request fails, ids[0] is set to 0, and this happens both when n is out of range and
  // when a capacity of 2 cannot hold the three ids.
  EXPECT_EQ(system.GetResultWordIDs(2, ids, 4, nullptr), -1);  // n = count
  EXPECT_EQ(ids[0], 0);
  EXPECT_EQ(system.GetResultWordIDs(-1, ids, 4, nullptr), -1);
  EXPECT_EQ(system.GetResultWordIDs(0, ids, 2, nullptr), -1);  // does not fit
  EXPECT_EQ(ids[0], 0);

  char text[32];
  ASSERT_EQ(system.GetBestText(text, sizeof text, "/"), 0);
  EXPECT_STREQ(text, "\xB0\xA1/\xB0\xA2/\xB0\xA3/");
  ASSERT_EQ(system.GetResultText(0, text, 8, "/"), 0);  // cut after the first word
  EXPECT_STREQ(text, "\xB0\xA1/\xB0\xA2/");
  // A buffer of 3 bytes cannot hold even the first word, so the call returns -1 and leaves the
  // text empty.
  EXPECT_EQ(system.GetResultText(0, text, 3, "/"), -1);
  EXPECT_STREQ(text, "");
  // Unlike GetResultWordIDs, an n past the count is not an error here: the result is 0 and an
  // empty text.
  ASSERT_EQ(system.GetResultText(5, text, sizeof text, ""), 0);
  EXPECT_STREQ(text, "");

  // The copy takes its limit of 20 from the system's list, replacing the 10 it was built with.
  NBestList copy(10);
  system.GetNBestList(&copy);
  EXPECT_EQ(copy.count(), 2);
  EXPECT_EQ(copy.limit(), 20);
  EXPECT_EQ(copy.best_score(), system.nbest()->best_score());

  std::vector<vok::CAlternativeList> records(3);
  // After the failed calls above, ids[0] is 0, so a null spoken sequence goes in, and that is
  // refused with -1.
  ASSERT_EQ(system.GetAlternatives(ids[0] == 0 ? nullptr : ids, records.data()), -1);
  const uint16_t spoken[] = {2, 3, 4};
  ASSERT_EQ(system.GetAlternatives(spoken, records.data()), 0);
  EXPECT_EQ(records[1].count(), 2);
  // Once a back end is present, its memory use is added to the figure checked in WithoutABackEnd.
  EXPECT_EQ(system.GetMemoryUsage(), 292 + system.table()->MemoryUse() + 1000 + back_end_->GetMemoryUsage());
}

TEST_F(DecodingSystemTest, EmptyTableGivesNoSentence) {
  TestSystem system(back_end_.get(), *options_, {{{3, 0, 0}}});
  ASSERT_EQ(system.Run(1), 0);
  // After a successful run, emptying the table makes a second back-end pass fail, and that pass
  // leaves the N-best list empty.
  system.table()->Reset(0);
  EXPECT_EQ(system.RunBackEnd(false, true), -1);
  EXPECT_EQ(system.nbest()->count(), 0);
  // An utterance without input is the empty sentence.
  ASSERT_EQ(system.Run(0), 0);
  EXPECT_EQ(system.nbest()->Get(0).count, 0);
}

TEST_F(DecodingSystemTest, ConsoleLines) {
  TestSystem system(back_end_.get(), *options_, {});
  // Each line gets its own scratch stream, which is rewound before reading and closed afterwards.
  auto feed = [&](const char* line) {
    std::FILE* input = vok_test::ScratchStream();
    std::fputs(line, input);
    std::rewind(input);
    const int result = system.ReadResourceLine(options_.get(), input);
    std::fclose(input);
    return result;
  };
  // -q returns -1 and -n returns -2. A blank line returns 0 without adding sections or reaching
  // the engine.
  EXPECT_EQ(feed("-q\n"), -1);
  EXPECT_EQ(feed("-n\n"), -2);
  const int sections = options_->SectionCount();
  EXPECT_EQ(feed("\n"), 0);
  EXPECT_EQ(options_->SectionCount(), sections);
  EXPECT_EQ(system.scripted()->reads_, 0);
  // Option lines change NBestChoices and StackSearchBeam and reach the engine's options once.
  // output_n_best_choices keeps its first-read value.
  EXPECT_EQ(feed("-Search.StackSearchBeam 200 -System.NBestChoices 7\n"), 0);
  EXPECT_EQ(system.stack_search_beam(), 200);
  EXPECT_EQ(system.n_best_choices(), 7);
  EXPECT_EQ(system.output_n_best_choices(), 20);
  EXPECT_EQ(system.scripted()->reads_, 1);
  EXPECT_EQ(feed(""), -1);  // end of input quits
  EXPECT_NE(messages_.Output().find("\nResources> "), std::string::npos);

  // An overlong line is taken up to its first kilobyte; the rest of it, here a
  // "-q", is dropped rather than read as the next line.
  std::FILE* input = vok_test::ScratchStream();
  // The 3000 spaces push the "-q" past the first kilobyte, so the -n that follows is what the next
  // read sees.
  std::fputs(("-Search.StackSearchBeam 150" + std::string(3000, ' ') + "-q\n-n\n").c_str(), input);
  std::rewind(input);
  EXPECT_EQ(system.ReadResourceLine(options_.get(), input), 0);
  EXPECT_EQ(system.stack_search_beam(), 150);
  // Getting -2 here, rather than -1 for the "-q", shows that the tail of the long line was
  // dropped.
  EXPECT_EQ(system.ReadResourceLine(options_.get(), input), -2);
  std::fclose(input);
}

TEST_F(DecodingSystemTest, ReportTexts) {
  vok_test::CapturedLog log;
  Resources verbose;
  verbose.PutInt("System", "Verbosity", 2);
  // Verbosity 2 in the log resources lets the report and summary texts through to the captured
  // log.
  vok::SetLogResources(&verbose);
  TestSystem system(back_end_.get(), *options_, {{{3, 0, 0}}, {{4, 0, 1}}});
  log.Clear();
  system.PrintReport();
  const std::string rule(56, '=');
  // Before any run, the report is only its header and a rule of 56 '=' characters.
  EXPECT_EQ(log.Text(), "\nSystem Report\n" + rule + "\n");
  ASSERT_EQ(system.Run(2), 0);
  log.Clear();
  system.PrintSummary();
  // Every number is replaced by #, so that timings and counts do not affect the comparison.
  const std::string summary = std::regex_replace(log.Text(), std::regex("[0-9]+(\\.[0-9]+)?"), "#");
  EXPECT_EQ(summary.rfind("\nSystem summary:\n", 0), 0u);
  EXPECT_NE(summary.find("Lattice engine summary:\n"), std::string::npos);
  EXPECT_NE(summary.find("Stack decode summary:\n"), std::string::npos);
  log.Clear();
  system.PrintReport();
  const std::string report = std::regex_replace(log.Text(), std::regex("[0-9]+(\\.[0-9]+)?"), "#");
  EXPECT_NE(report.find("Number parsed in lattice = # (# percent)\n"), std::string::npos);
  EXPECT_NE(report.find("\nLattice engine report\n"), std::string::npos);
  EXPECT_NE(report.find("\nStack Search Engine Report\n"), std::string::npos);
  // With engine sections present, the report still ends with the same rule.
  EXPECT_EQ(report.substr(report.size() - rule.size() - 1), rule + "\n");
  vok::SetLogResources(nullptr);
}

// System.Verbosity of a system's options is the engine's verbosity: 1 keeps
// the summary to the system's own lines, and a store without it leaves the
// verbosity as it was. The word results list through the lexicon's printer.
TEST_F(DecodingSystemTest, VerbosityAndWordResults) {
  vok_test::CapturedLog log;
  Resources store;
  store.PutInt("System", "Verbosity", 2);
  vok::SetLogResources(&store);
  // The system's own Verbosity of 1 replaces the 2 in the log store when the system reads its
  // options.
  options_->PutInt("System", "Verbosity", 1);
  TestSystem system(back_end_.get(), *options_, {{{3, 0, 0}}, {{4, 0, 1}}});
  EXPECT_EQ(vok::LogVerbosity(), 1);
  auto without = BaseOptions();
  // A reload from options without Verbosity leaves the level at 1.
  system.ReadOptions(*without, true);
  EXPECT_EQ(vok::LogVerbosity(), 1);
  ASSERT_EQ(system.Run(2), 0);
  log.Clear();
  system.PrintSummary();
  EXPECT_EQ(log.Text().rfind("\nSystem summary:\n", 0), 0u);
  EXPECT_EQ(log.Text().find("Lattice engine summary:"), std::string::npos);
  log.Clear();
  system.PrintResults(1, nullptr, nullptr, nullptr, nullptr);
  // Numbers, together with the spaces in front of them, become #, so the check keeps only the
  // layout and the words of the first result.
  const std::string listing = std::regex_replace(log.Text(), std::regex(" *-?[0-9]+"), "#");
  EXPECT_EQ(listing.rfind("\nUtt:   score (  clm)\n#:# (#): \xB0\xA1\xB0\xA2 \xB0\xA3 \n", 0), 0u) << listing;
  vok::SetLogResources(nullptr);
  // Clearing the log resources brings the verbosity back to 0.
  EXPECT_EQ(vok::LogVerbosity(), 0);
}

TEST(LMBackendEngineTest, MissingModelsAreReportedNotDereferenced) {
  vok_test::CapturedMessages messages;
  Resources options;
  options.PutInt("LMBackend", "WordInsertionPenalty", 0);
  // With neither LexiconFile nor CoreLMFile set, construction reports both and leaves the lexicon
  // null. Every later call then fails with -1 instead of touching a model.
  CLMBackendEngine back_end(options);
  EXPECT_EQ(back_end.lexicon(), nullptr);
  EXPECT_NE(messages.Output().find("Parameter \"LexiconFile\" not set!"), std::string::npos);
  EXPECT_NE(messages.Output().find("Parameter \"CoreLMFile\" not set!"), std::string::npos);
  EXPECT_EQ(back_end.Load(options), -1);
  BackTraceTable table(10, 10, 1);
  // The record goes in between two frame ends, so the table holds one finished frame with one
  // word.
  table.EndFrame();
  table.AddRecord(3, 0, 0);
  table.EndFrame();
  EXPECT_EQ(back_end.Decode(&table, nullptr, 100, 100), -1);
  EXPECT_TRUE(vok::ErrorRecorded("errNoLanguageModel"));
  NBestList list(10);
  EXPECT_EQ(back_end.GetNBest(&list, 1), -1);
  // 65535, the largest uint16_t, is what both class queries give when no model is loaded.
  EXPECT_EQ(back_end.GetCorePersonClass(), 65535);
  EXPECT_EQ(back_end.GetCoreUnknownClass(), 65535);
  // A default-constructed back end refuses to decode or give alternatives in the same way.
  CLMBackendEngine nothing;
  EXPECT_EQ(nothing.Decode(&table, nullptr, 100, 100), -1);
  EXPECT_EQ(nothing.GetAlternatives(nullptr, nullptr), -1);
}

// A model name longer than its field is refused, never cut off: cut to the
// field, this one would name the real model.
TEST(LMBackendEngineTest, ModelNamesLongerThanTheirFieldAreRefused) {
  vok_test::CapturedMessages messages;
  vok_test::SmallLanguage language;
  ASSERT_TRUE(language.Load(5, std::vector<uint8_t>(25, 10), vok_test::WithSentenceWords({{"a", 3, 2}})));
  std::string padded = language.model_path;
  // The path must be shorter than the field, so that padding can bring it to exactly the field's
  // length.
  const std::size_t field = CLMBackendEngine::kFileNameBytes - 1;
  ASSERT_LT(padded.size(), field);
  const std::size_t folder_end = padded.find_last_of("/\\");
  ASSERT_NE(folder_end, std::string::npos);
  // Repeats the last separator until the path fills the field. For example, a 40-character path in
  // a 63-character field gets 23 more separators. Repeated separators still name the same file.
  padded.insert(folder_end, field - padded.size(), padded[folder_end]);
  Resources options;
  options.PutInt("LMBackend", "WordInsertionPenalty", 0);
  options.Put("LMBackend", "LexiconFile", language.lexicon_path.c_str());
  // One character over the field is enough for the back end to leave the core model null and
  // report errFileNameTooLong.
  options.Put("LMBackend", "CoreLMFile", (padded + "x").c_str());
  {
    CLMBackendEngine back_end(options);
    EXPECT_EQ(back_end.core(), nullptr);
    EXPECT_NE(messages.Output().find("errFileNameTooLong"), std::string::npos);
  }
  options.Put("LMBackend", "CoreLMFile", padded.c_str());
  // At exactly the field's length, the padded name loads the model.
  CLMBackendEngine fitting(options);
  EXPECT_NE(fitting.core(), nullptr);
}

// The back end's options for a lexicon read from its text form with its
// binary copy at `binary`.
void PutBinaryLexiconOptions(const vok_test::SmallLanguage& language, const std::string& binary,
                             Resources* options) {
  options->PutInt("LMBackend", "WordInsertionPenalty", 0);
  options->Put("LMBackend", "LexiconFile", language.lexicon_path.c_str());
  options->Put("LMBackend", "CoreLMFile", language.model_path.c_str());
  options->Put("LMBackend", "BinaryLexiconFile", binary.c_str());
}

TEST(LMBackendEngineTest, WritesAndReadsTheBinaryLexicon) {
  vok_test::CapturedMessages messages;
  vok_test::SmallLanguage language;
  ASSERT_TRUE(language.Load(5, std::vector<uint8_t>(25, 10), vok_test::WithSentenceWords({{"a", 3, 2}})));
  const std::string binary = vok_test::LatticeTempPath("lexicon.bin");
  // Removing the binary first makes the first back end write the binary instead of finding an old
  // one.
  std::remove(binary.c_str());
  Resources options;
  PutBinaryLexiconOptions(language, binary, &options);
  {
    CLMBackendEngine back_end(options);
    ASSERT_NE(back_end.lexicon(), nullptr);
    EXPECT_EQ(back_end.GetCoreUnknownClass(), 2);
  }
  // With the text lexicon gone, the second back end can only load from the binary written above,
  // and "a" must keep id 3.
  options.Put("LMBackend", "LexiconFile", "no-such-file");
  CLMBackendEngine from_binary(options);
  ASSERT_NE(from_binary.lexicon(), nullptr);
  EXPECT_EQ(from_binary.lexicon()->StringToWordID("a"), 3);
  std::remove(binary.c_str());
}

TEST(LMBackendEngineTest, ABinaryLexiconThatCannotBeWrittenIsReported) {
  vok_test::CapturedMessages messages;
  vok_test::CapturedLog log;
  vok::Resources verbose;
  vok::SetLogResources(&verbose);
  vok_test::SmallLanguage language;
  ASSERT_TRUE(language.Load(5, std::vector<uint8_t>(25, 10), vok_test::WithSentenceWords({{"a", 3, 2}})));
  const std::string binary = vok_test::LatticeTempPath("lexicon.bin");
  std::remove(binary.c_str());
  // A directory in the way of the binary's ".new" name stops the write. The lexicon must still
  // load from its text form, and the helper checks the log and errors for the refusal.
  std::filesystem::create_directory(binary + ".new");
  Resources options;
  PutBinaryLexiconOptions(language, binary, &options);
  CLMBackendEngine back_end(options);
  vok::SetLogResources(nullptr);
  ASSERT_NE(back_end.lexicon(), nullptr);
  vok_test::ExpectBinaryCopyRefused(log.Text(), messages.Errors(), binary);
  std::filesystem::remove(binary + ".new");
}

}  // namespace
