/*
 * Tests start-up, shut-down and the calls around them against a generated engine tree and scripted
 * registry hives. Each TEST_F gets a LibraryOnTree fixture: it changes tree_, machine_ or user_
 * first, then calls library_.InitializeEx, and checks the status, the engine's members and the
 * instance count in SharedSection. The order matters: a change to the tree or registry only counts
 * if it comes before InitializeEx. Tests that start more than once call Destroy between starts, so
 * each start begins from a count of zero and a new engine.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "engine/api/shared_section.h"
#include "engine/api/tests/engine_tree.h"
#include "engine/api/tests/library_on_tree.h"
#include "engine/api/tests/scripted_windows.h"
#include "engine/api/user_settings.h"
#include "engine/api/vok_library.h"

namespace vok::api {
namespace {

using testing::EngineTree;
using testing::ProfileHeader;
using testing::ScriptedWindows;

// Adds no members; every test below works through the tree_, machine_, user_ and library_ that
// LibraryOnTree supplies.
class StartUpTest : public testing::LibraryOnTree {};

// Each row breaks one piece of the complete set-up and names the status InitializeEx must give.
// Only the row with a null arrange starts with kKeyboardRecognizerFlag; every other row starts
// with flags 0.
TEST_F(StartUpTest, OutcomeTable) {
  // what labels the failure messages, arrange changes the fixture just before the start, and
  // status is the expected result of InitializeEx.
  const struct {
    const char* what;
    std::function<void(StartUpTest&)> arrange;
    VokStatus status;
  } cases[] = {
      {"success", [](StartUpTest&) {}, kVokOk},
      {"no InstallPath", [](StartUpTest& t) { t.machine_.DeleteValue(kEngineRegistryKey, "InstallPath"); },
       kVokFolderMissing},
      {"no Data", [](StartUpTest& t) { std::filesystem::remove_all(t.tree_.Path("Data")); },
       kVokFolderMissing},
      {"no Users", [](StartUpTest& t) { std::filesystem::remove_all(t.tree_.Path("Users")); },
       kVokFolderMissing},
      {"no user", [](StartUpTest& t) { std::filesystem::remove_all(t.tree_.Path("Users/ChinaMale")); },
       kVokNoUsers},
      {"User unset", [](StartUpTest& t) { t.machine_.DeleteValue(kEngineRegistryKey, "User"); },
       kVokNoCurrentUser},
      {"User unlisted", [](StartUpTest& t) { t.machine_.WriteText(kEngineRegistryKey, "User", "Nobody"); },
       kVokNoCurrentUser},
      {"no map", [](StartUpTest& t) { std::filesystem::remove(t.tree_.Path("Data/China/HMap")); },
       kVokInternalFailure},
      {"no core language model",
       [](StartUpTest& t) { std::filesystem::remove(t.tree_.Path("Data/China/LM1")); }, kVokSetUpFailed},
      {"lexicon unreadable", [](StartUpTest& t) { t.tree_.WriteFile("Data/China/Lexicon", "lexicon"); },
       kVokFolderMissing},
      {"keyboard recognizer asked for", nullptr, kVokOk},
  };
  // One fixture serves all rows, so each row has to undo what the previous rows changed.
  for (const auto& c : cases) {
    // Shuts down the engine left by an earlier successful row. Without this, InitializeEx would
    // find an engine already started and return it (see the second-start test), and the count and
    // engine checks would see leftovers.
    library_.Destroy();
    // Each case starts from the complete tree.
    tree_.AddDialect("China");
    tree_.AddUser("ChinaMale", ProfileHeader(0x10));
    // InstallPath and User are written again because some rows delete or overwrite them.
    machine_.WriteText(kEngineRegistryKey, "InstallPath", tree_.root());
    machine_.WriteText(kEngineRegistryKey, "User", "ChinaMale");
    // These restore the Data and Users folders that the remove_all rows delete.
    std::filesystem::create_directories(tree_.Path("Data"));
    std::filesystem::create_directories(tree_.Path("Users"));
    // Runs after the restore, so exactly one piece is broken when InitializeEx runs.
    if (c.arrange) c.arrange(*this);
    // For example, the "keyboard recognizer asked for" row has no arrange and gets
    // kKeyboardRecognizerFlag; the "success" row has an empty lambda and gets 0.
    const std::uint32_t flags = c.arrange ? 0 : kKeyboardRecognizerFlag;
    // Writes into the parameter store before start-up; the pen(3) check below then looks at the
    // store after the start, whatever its outcome.
    library_.parameters().Set(0x2003, 0x21, {true, false, false, true, false}, nullptr);
    EXPECT_EQ(library_.InitializeEx(flags), c.status) << c.what;
    EXPECT_EQ(library_.started(), c.status == kVokOk) << c.what;
    // The shared count is 1 only after a successful start; a failed start leaves it at 0.
    EXPECT_EQ(SharedSection().instance_count.load(), c.status == kVokOk ? 1u : 0u) << c.what;
    EXPECT_EQ(library_.parameters().pen(3), 6u) << c.what;  // defaults in every outcome
    EXPECT_EQ(library_.engine() != nullptr, c.status == kVokOk) << c.what;
  }
}

// A user folder where the wave folder cannot be made: the speech recognizer
// has nowhere to store utterances, and start-up says which file is missing.
TEST_F(StartUpTest, AWaveFolderThatCannotBeMadeStopsTheSpeechRecognizer) {
  // A plain file sits at the wave folder's path, so the folder cannot be created there.
  tree_.WriteFile("Users/ChinaMale/WAVE", "a file in the folder's place");
  // Both flags bring in the speech recognizer, and each of them meets the blocked folder.
  for (const std::uint32_t flags : {kDictationFlag, kCommandGrammarsFlag}) {
    EXPECT_EQ(library_.InitializeEx(flags), kVokFileMissing) << flags;
    EXPECT_FALSE(library_.started());
  }
  // The keyboard recognizer needs no wave folder, so the same tree still starts.
  EXPECT_EQ(library_.InitializeEx(kKeyboardRecognizerFlag), kVokOk);
}

TEST_F(StartUpTest, SecondStartCreatesNothingAndRestartWorks) {
  // The lexicon comes with the data set, so the back end asks for none: a
  // start-up on a complete tree prints no error into the host's output.
  ::testing::internal::CaptureStdout();
  // Stdout is captured around the start alone, so any error the back end prints makes the captured
  // text non-empty.
  const VokStatus started = library_.InitializeEx(0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(started, kVokOk);
  CEngine* engine = library_.engine();
  // A second start on a started library returns kVokOk with the same engine and does not add to
  // the count.
  EXPECT_EQ(library_.InitializeEx(0), kVokOk);
  EXPECT_EQ(library_.engine(), engine);
  EXPECT_EQ(SharedSection().instance_count.load(), 1u);
  EXPECT_EQ(library_.Destroy(), 0u);
  EXPECT_EQ(library_.Destroy(), 0u);  // a second shut-down gives back nothing
  // The restart leaves the count at 1, not 2, so the shut-down gave back its count.
  EXPECT_EQ(library_.InitializeEx(0), kVokOk);
  EXPECT_EQ(SharedSection().instance_count.load(), 1u);
}

// Every engine holds its store, queue, homophone map, back end, grammar
// recognizer and data set; the flags add the recognizers (the speech
// recognizer and the grammar manager need acoustic models: the speech
// tests). Its word is -1.
TEST_F(StartUpTest, TheEngineHoldsTheMembersItsFlagsAskFor) {
  const struct {
    std::uint32_t flags;
    bool keyboard, speech;
  } cases[] = {{0, false, false}, {kKeyboardRecognizerFlag, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    ASSERT_EQ(library_.InitializeEx(c.flags), kVokOk);
    const CEngine& engine = *library_.engine();
    EXPECT_NE(engine.resources, nullptr);
    EXPECT_NE(engine.queue, nullptr);
    EXPECT_NE(engine.homophones, nullptr);
    EXPECT_NE(engine.backend, nullptr);
    EXPECT_NE(engine.grammar_recognizer, nullptr);
    EXPECT_NE(engine.data, nullptr);
    EXPECT_EQ(engine.script_converter, nullptr);  // the tree has no character map
    EXPECT_EQ(engine.keyboard != nullptr, c.keyboard);
    EXPECT_EQ(engine.pen, nullptr);
    EXPECT_EQ(engine.speech != nullptr, c.speech);
    EXPECT_EQ(engine.grammars != nullptr, c.speech);
    EXPECT_EQ(engine.word, -1);
    // Shut down after each row, so the next row gets a fresh engine instead of the one already
    // started.
    library_.Destroy();
  }
}

// The grammar recognizer is the controller of kind -1: it turns texts into
// word ids through the lexicon that came with the data set after it was
// made, and a request handed to it yields no result.
TEST_F(StartUpTest, TheGrammarRecognizerIsAControllerThatRunsNoRequest) {
  ASSERT_EQ(library_.InitializeEx(0), kVokOk);
  CRecognizer& recognizer = *library_.engine()->grammar_recognizer;
  EXPECT_EQ(recognizer.kind(), -1);
  VokRequest request;
  // The request's owner is the recognizer itself. After Recognize and TakeResults, both result
  // pointers stay null.
  request.owner = &recognizer;
  recognizer.Recognize(request);
  VokResult* first = nullptr;
  VokResult* second = nullptr;
  recognizer.TakeResults(&first, &second);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
  // "zhong guo ba": the word zhongguo (6), then ba (0).
  EXPECT_EQ(library_.engine()->WordIdsOf("\xd6\xd0\xb9\xfa\xb0\xcb"), (std::vector<std::uint16_t>{6, 0}));
}

// A set-up that fails in its later steps (the engine's members, the data
// set, the recognizers, the wave folder) is torn down as shut-down tears an
// engine down, the user list with it; one that fails at the user stays with
// the list it read.
TEST_F(StartUpTest, AFailedSetUpTearsDownAsShutDownDoes) {
  // user_list says whether the failed library still holds the user list it read. Only the row that
  // fails at the user step keeps it.
  const struct {
    const char* what;
    std::function<void(StartUpTest&)> arrange;
    std::uint32_t flags;
    bool user_list;
  } cases[] = {
      {"no map", [](StartUpTest& t) { std::filesystem::remove(t.tree_.Path("Data/China/HMap")); }, 0, false},
      {"lexicon unreadable", [](StartUpTest& t) { t.tree_.WriteFile("Data/China/Lexicon", "lexicon"); }, 0,
       false},
      {"no wave folder",
       [](StartUpTest& t) { t.tree_.WriteFile("Users/ChinaMale/WAVE", "a file in the folder's place"); },
       kCommandGrammarsFlag, false},
      {"User unlisted", [](StartUpTest& t) { t.machine_.WriteText(kEngineRegistryKey, "User", "Nobody"); }, 0,
       true},
  };
  // Each case on a tree of its own.
  struct Fresh : StartUpTest {
    // The override of TestBody is needed so that this derived fixture can be built by hand inside
    // the loop.
    void TestBody() override {}
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture is built and destroyed on each pass, so one row's arrange never reaches the
    // next row.
    Fresh fresh;
    c.arrange(fresh);
    // Any failing status passes this check; the checks that follow look at what the failure left
    // behind.
    ASSERT_NE(fresh.library_.InitializeEx(c.flags), kVokOk);
    EXPECT_FALSE(fresh.library_.started());
    EXPECT_EQ(fresh.library_.engine(), nullptr);
    EXPECT_EQ(fresh.library_.holds_user_list(), c.user_list);
  }
}

// Shut-down while other threads of the client call the workers: each call
// finds the engine started or not started, never one that is going.
TEST_F(StartUpTest, CallsOfOtherThreadsDuringShutDownFindTheEngineStartedOrNot) {
  // These are all the statuses the worker calls may return while shut-down runs beside them;
  // anything else fails the check at the end.
  const std::set<VokStatus> answers = {kVokOk, kVokNotStarted, kVokNoPenOrKeyboardRecognizer, kVokUnknownWord,
                                       kVokKeyRefused};
  std::atomic<bool> stop{false};
  std::atomic<int> calls{0};
  std::mutex mutex;
  std::set<VokStatus> seen;
  // Each thread calls the six workers plus GetNumPendingResults again and again until stop is set.
  // It merges their statuses into seen under the mutex, because both threads write that one set.
  const auto call = [&] {
    while (!stop.load()) {
      std::uint32_t value = 0;
      std::uint16_t id = 0;
      const VokStatus statuses[] = {library_.KRProcessKey('a'),          library_.KRClearKeys(),
                                    library_.GetParam(0x3001, &value),   library_.StringToWordID("\xb0\xa1", &id),
                                    library_.PRProcessStroke(1, &value), library_.ClearPendingResults()};
      library_.GetNumPendingResults();
      std::lock_guard<std::mutex> lock(mutex);
      seen.insert(std::begin(statuses), std::end(statuses));
      // Counts whole loops across both threads; the main thread waits on this count before
      // shutting down.
      calls.fetch_add(1);
    }
  };
  for (int round = 0; round < 4; ++round) {
    ASSERT_EQ(library_.InitializeEx(kKeyboardRecognizerFlag), kVokOk);
    // stop and calls are reset each round, because the previous round ended with stop true and
    // calls at 20 or more.
    stop = false;
    calls = 0;
    std::thread first(call), second(call);
    while (calls.load() < 20) std::this_thread::yield();
    // The threads have made at least 20 loops by now, so shut-down overlaps their calls. stop is
    // set only after Destroy returns, so the threads keep calling the library after it has shut
    // down.
    library_.Destroy();
    stop = true;
    first.join();
    second.join();
    // Once both threads have joined, a shut-down library reports no pending results.
    EXPECT_EQ(library_.GetNumPendingResults(), 0u);
  }
  for (const VokStatus status : seen) EXPECT_EQ(answers.count(status), 1u) << status;
  // kVokNotStarted must have been seen at least once. This proves that some calls landed after
  // shut-down, and not only before it.
  EXPECT_EQ(seen.count(kVokNotStarted), 1u);
}

// The grammar-id word of the speech recognizer: refused before start-up and
// without a speech recognizer (the word stays as it was).
TEST_F(StartUpTest, TheGrammarWordNeedsTheSpeechRecognizer) {
  // Starts at 5, so any write to the word would show in the check below.
  std::int32_t word = 5;
  EXPECT_EQ(library_.SRSetGrammar(&word, 7), kVokNotStarted);
  ASSERT_EQ(library_.InitializeEx(kKeyboardRecognizerFlag), kVokOk);
  // A start with the keyboard flag only has no speech recognizer, so the grammar call is refused.
  EXPECT_EQ(library_.SRSetGrammar(&word, 7), kVokNoSpeechRecognizer);
  EXPECT_EQ(word, 5);
}

TEST_F(StartUpTest, CurrentUserChangesOnlyWhileNoEngineIsStarted) {
  tree_.AddUser("HongkongMale", ProfileHeader(0x200));
  tree_.AddDialect("Hongkong");
  // A name with no user folder is refused before anything is written.
  EXPECT_EQ(library_.SetCurrentUserChecked("Nobody"), kVokUnknownUser);
  // While nothing is started, the checked setter writes the name into the machine hive's User
  // value.
  EXPECT_EQ(library_.SetCurrentUserChecked("HongkongMale"), kVokOk);
  EXPECT_EQ(machine_.ReadText(kEngineRegistryKey, "User").value_or(""), "HongkongMale");
  ASSERT_EQ(library_.InitializeEx(0), kVokOk);
  // Once an engine is started, both setters refuse.
  EXPECT_EQ(library_.SetCurrentUserChecked("ChinaMale"), kVokUserLocked);
  EXPECT_EQ(library_.SetCurrentUser("ChinaMale"), kVokUserLocked);
  VokUserRecord record{};
  EXPECT_EQ(library_.GetCurrentUserInfo(&record), kVokOk);
  EXPECT_STREQ(record.name, "HongkongMale");
  EXPECT_EQ(record.script, 4u);
  library_.Destroy();
  // Another process holds a started engine.
  SharedSection().instance_count.store(1);
  EXPECT_EQ(library_.SetCurrentUserChecked("ChinaMale"), kVokUserLocked);
  // Put back to zero, so the count does not outlive this test.
  SharedSection().instance_count.store(0);
}

TEST_F(StartUpTest, AbandonedAtProcessExitGivesBackTheCount) {
  ASSERT_EQ(library_.InitializeEx(0), kVokOk);
  // The count drops to 0 without a Destroy call.
  library_.AbandonAtProcessExit();
  EXPECT_EQ(SharedSection().instance_count.load(), 0u);
}

TEST_F(StartUpTest, UsersAndDialects) {
  // Zed joins ChinaMale, so two users are installed.
  tree_.AddUser("Zed", ProfileHeader(0x10));
  ASSERT_EQ(library_.InitializeEx(0), kVokOk);
  std::uint32_t count = 0;
  EXPECT_EQ(library_.GetNumUsers(&count), kVokOk);
  EXPECT_EQ(count, 2u);
  VokUserRecord records[2] = {};
  // A capacity of 1 gets one record back, ChinaMale; a capacity of 0 gets none and still returns
  // kVokOk.
  count = 1;
  EXPECT_EQ(library_.GetUsers(&count, records), kVokOk);
  EXPECT_EQ(count, 1u);
  EXPECT_STREQ(records[0].name, "ChinaMale");
  count = 0;
  EXPECT_EQ(library_.GetUsers(&count, records), kVokOk);
  EXPECT_EQ(count, 0u);
  std::uint32_t dialects[4] = {};
  count = 4;
  EXPECT_EQ(library_.GetInstalledDialects(&count, dialects), kVokOk);
  EXPECT_EQ(count, 1u);
  // The tree holds one dialect, so one entry comes back even though the capacity is 4.
  EXPECT_EQ(dialects[0], 0x10u);
  // -1 ends the folder list.
  const std::int32_t speech_folders[] = {kLexiconFolder, kSpeechF, -1};
  EXPECT_EQ(library_.GetNumInstalledDialectsEx(speech_folders), 0u);
}

// One store for the whole engine: its defaults, those of the shared data set,
// and the dialect folder's "Resources" over them (a key it leaves out keeps
// the engine's value).
TEST_F(StartUpTest, OneStoreOfTheDefaultsAndTheDialectFoldersSettings) {
  // Writes a Resources file into the dialect folder. The dump below must show Search.PhoneBeam as
  // 500 and Vastel.HMMBailOut as 6.0, with every other key at the value the engine gives it.
  tree_.WriteFile("Data/China/Resources", "Search.PhoneBeam 500\nResource Vastel\nHMMBailOut 6.0\n");
  ASSERT_EQ(library_.InitializeEx(0), kVokOk);
  const std::string dump = tree_.Path("dump.txt");
  // Write returns 0 after dumping the store to the file.
  ASSERT_EQ(library_.engine()->resources->Write(dump.c_str()), 0);
  std::ifstream in(dump);
  std::stringstream text;
  text << in.rdbuf();
  std::string expected = R"(System.NBestChoices	50
System.OutputNBestChoices	10
System.Verbosity	0
LMBackend.CoreLMFile	@|Data|China|LM1
LMBackend.ClassBigramWeight	1.0
LMBackend.ClassTrigramWeight	2.0
LMBackend.WordProbWeight	0.5
LMBackend.WordInsertionPenalty	-50
LMBackend.WordProbFloorRate	0.85
LMBackend.ClassTrigramWordPenalty	0
LMBackend.ClassBigramProbFloorRate	0.3
LMBackend.CacheLMHistory	100
LMBackend.CacheLMWeight	0.8
LMBackend.BinaryLexiconFile	@|Data|China/Lexicon
LMBackend.BinaryLexiconFilePI	@|Users/ChinaMale/UserLex
Search.GenWordLattice	1
Search.CharacterCountThreshold	0
Search.StackSearchBeam	300
Search.PhoneBeam	500
Search.PhoneTransBeam	320
Search.PhoneExitBeam	80
Search.SyllableTransBeam	350
Search.FastMatchBeam	1000
Search.FastMatchLookahead	8
Search.LogProbMultiple	13.0
Search.SyllableInsertionPenalty	-50
Search.PhoneInsertionPenalty	-35
Search.HMMSkipState	0
Search.WordInsertionPenalty	0
VA_Search.PhoneBeam	400
VA_Search.PhoneTransBeam	400
VA_Search.PhoneExitBeam	100
VA_Search.WordTransBeam	400
VA_Search.GarbageInsertionPenalty	-200
Keyboard.BinaryFrontendFile	@|Data/Keyboard
CHRecognitionSystem.Run2D	1
HWRSentence.ResultScript	1
HWRSentence.DataFileSC	@|Data|China|HWRSC
HWRSentence.DataFileTC	@|Data|China|HWRTC
HWRSentence.DataFileRom	@|Data|China|HWRRom
HWRSentence.DataFilePun	@|Data|China|HWRPUN
HWRSentence.DataFileAntiGesture	@|Data|China|HWRANTIG
HWRSentence.DataFileGesture	@|Users/ChinaMale/Gestures
Vastel.HMMBailOut	6.0
Vastel.HMMResource	@|Users/ChinaMale/Speech
Vastel.SyllableTable	@|Data|China/Syllable
Vastel.StreamWeights	1.0,0.5
Vastel.LogDensityWeight	12.0
CRecognitionSystem.BinaryPronunciationFile	@|Data|China/Pron
)";
  // '|' stands for the layout's separator; files in a folder join with '/'.
  for (char& c : expected) {
    // For example, "@|Data|China|LM1" becomes the root followed by Data, China and LM1, each
    // joined by kFolderSeparator. The pieces written with '/', such as "China/Lexicon", keep their
    // slash.
    if (c == '|') c = kFolderSeparator;
  }
  // Each pass replaces the first remaining '@' with the tree's root until none is left.
  for (std::size_t at; (at = expected.find('@')) != std::string::npos;) expected.replace(at, 1, tree_.root());
  EXPECT_EQ(text.str(), expected);
}

TEST_F(StartUpTest, AudioLevelPrecedence) {
  ASSERT_EQ(library_.InitializeEx(0), kVokOk);
  std::uint16_t first = 0, second = 0;
  EXPECT_EQ(library_.GetAudioLevels(&first, &second), kVokOk);
  // With no registry value and no Prefs file, the levels are 100 and 2048. The engine writes them
  // back packed as 100 << 16 | 2048, which is 6555648.
  EXPECT_EQ(first, 100);
  EXPECT_EQ(second, 2048);
  EXPECT_EQ(user_.ReadNumber(kEngineRegistryKey, "AudioLevels").value_or(0), (100u << 16) | 2048u);
  // A registry value packed as 7 << 16 | 8 wins over the defaults and reads back as 7 and 8.
  user_.WriteNumber(kEngineRegistryKey, "AudioLevels", (7u << 16) | 8u);
  library_.GetAudioLevels(&first, &second);
  EXPECT_EQ(first, 7);
  EXPECT_EQ(second, 8);
  // The user's Prefs file wins over the registry: Speech.BLevel gives the first level (30) and
  // Speech.Level the second (40).
  tree_.WriteFile("Users/ChinaMale/Prefs", "Speech.BLevel\t30\nSpeech.Level\t40\nOther.Key\tkept\n");
  library_.GetAudioLevels(&first, &second);
  EXPECT_EQ(first, 30);
  EXPECT_EQ(second, 40);
  const std::uint32_t generation = SharedSection().levels_generation.load();
  // Setting the levels adds one to the shared generation and writes the packed value 50 << 16 | 60
  // into the registry.
  EXPECT_EQ(library_.SetAudioLevels(50, 60), kVokOk);
  EXPECT_EQ(SharedSection().levels_generation.load(), generation + 1);
  EXPECT_EQ(user_.ReadNumber(kEngineRegistryKey, "AudioLevels").value_or(0), (50u << 16) | 60u);
  std::ifstream prefs(tree_.Path("Users/ChinaMale/Prefs"));
  std::stringstream text;
  text << prefs.rdbuf();
  // The Prefs file is rewritten with the new levels and keeps keys it does not use, such as
  // Other.Key, and no Prefs.new file is left beside it.
  EXPECT_NE(text.str().find("Other.Key\tkept"), std::string::npos);
  EXPECT_NE(text.str().find("Speech.BLevel\t50"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(tree_.Path("Users/ChinaMale/Prefs.new")));
}

// Another process names another user (or none) while the engine runs: the
// user information follows the registry, the engine keeps its own user (the
// audio levels stay that user's).
TEST_F(StartUpTest, TheRunningEngineKeepsItsUserWhenTheRegistryNamesAnother) {
  tree_.AddUser("ChinaFemale", ProfileHeader(0x10));
  tree_.WriteFile("Users/ChinaMale/Prefs", "Speech.BLevel\t30\nSpeech.Level\t40\n");
  tree_.WriteFile("Users/ChinaFemale/Prefs", "Speech.BLevel\t1\nSpeech.Level\t2\n");
  ASSERT_EQ(library_.InitializeEx(0), kVokOk);
  VokUserRecord user{};
  // Another process switches User to ChinaFemale while the engine runs; GetCurrentUserInfo reads
  // the registry and reports her.
  machine_.WriteText(kEngineRegistryKey, "User", "ChinaFemale");
  ASSERT_EQ(library_.GetCurrentUserInfo(&user), kVokOk);
  EXPECT_STREQ(user.name, "ChinaFemale");
  // The levels still go to the engine's own user, ChinaMale; ChinaFemale's Prefs stay unchanged,
  // as the last check shows.
  EXPECT_EQ(library_.SetAudioLevels(50, 60), kVokOk);
  machine_.WriteText(kEngineRegistryKey, "User", "Nobody");
  // With User naming no user folder, the information call fails, but current_user still holds
  // ChinaMale.
  EXPECT_EQ(library_.GetCurrentUserInfo(&user), kVokNoCurrentUser);
  ASSERT_TRUE(library_.current_user().has_value());
  EXPECT_STREQ(library_.current_user()->name, "ChinaMale");
  std::uint16_t first = 0, second = 0;
  EXPECT_EQ(library_.GetAudioLevels(&first, &second), kVokOk);
  EXPECT_EQ(first, 50);
  EXPECT_EQ(second, 60);
  std::ifstream other(tree_.Path("Users/ChinaFemale/Prefs"));
  std::stringstream text;
  text << other.rdbuf();
  EXPECT_EQ(text.str(), "Speech.BLevel\t1\nSpeech.Level\t2\n");
}

TEST_F(StartUpTest, HomophonesOfTheMap) {
  ASSERT_EQ(library_.InitializeEx(0), kVokOk);
  const char* text = nullptr;
  EXPECT_EQ(library_.PronToHomophonesEx("BA", &text), kVokOk);
  EXPECT_STREQ(text, "\xb0\xcb\xb0\xd3");
  std::uint16_t first = 1, second = 1;
  // The lowercase pronunciation is found, like "BA" above. The character's two bytes come back
  // packed with the lead byte high, 0xC2 and 0xE8 giving 0xC2E8.
  EXPECT_EQ(library_.PronToHomophones("ma", &first, &second), kVokOk);
  EXPECT_EQ(first, 0xC2E8);
  EXPECT_EQ(second, 0);  // a text of one character
  // A pronunciation that is not in the map is refused.
  EXPECT_EQ(library_.PronToHomophonesEx("zzz", &text), kVokTextRefused);
}

TEST(HomophoneMapTest, LinesBeyondTheAnnouncedCountAreIgnored) {
  EngineTree tree;
  // The first line announces one entry, so only the ba line is read and the ma line is ignored.
  tree.WriteFile("map", "1\nba \xb0\xcb\nma \xc2\xe8\n");
  CHomophoneMap map;
  ASSERT_EQ(map.Load(tree.Path("map")), kVokOk);
  EXPECT_EQ(map.size(), 1u);
  // This file has no count line and starts with an entry. Tab and space separators, CRLF endings
  // and a trailing blank line still give two entries. They replace the earlier single entry
  // instead of adding to it.
  tree.WriteFile("counted", "ba\t\xb0\xcb\r\nma \xc2\xe8\r\n\n");
  ASSERT_EQ(map.Load(tree.Path("counted")), kVokOk);
  EXPECT_EQ(map.size(), 2u);
  // A missing file gives kVokInternalFailure.
  EXPECT_EQ(map.Load(tree.Path("missing")), kVokInternalFailure);
}

TEST_F(StartUpTest, FolderHelpers) {
  char wave[260];
  const std::string user = tree_.Path("Users/ChinaMale");
  // Creates the WAVE folder under the user folder and writes its path into the 260-byte buffer.
  EXPECT_EQ(library_.GetUserWavePath(user.c_str(), wave), kVokOk);
  EXPECT_TRUE(std::filesystem::is_directory(wave));
  // The path is 259 characters long, so the wave path made from it cannot fit the buffer.
  const std::string deep = "/" + std::string(258, 'd');
  EXPECT_EQ(library_.GetUserWavePath(deep.c_str(), wave), kVokInternalFailure);
  tree_.WriteFile("Users/ChinaMale/WAVE/1.wav", "x");
  tree_.WriteFile("Users/ChinaMale/WAVE/2.wav", "y");
  // An empty path and a relative path are both refused before anything is deleted.
  EXPECT_EQ(library_.ClearDirectory(""), kVokBadArgument);
  EXPECT_EQ(library_.ClearDirectory("relative/WAVE"), kVokBadArgument);
  EXPECT_EQ(library_.ClearDirectory(wave), kVokOk);
  EXPECT_TRUE(std::filesystem::is_empty(wave));
  // Only the plain files SpeechF and SpeechM2 are counted. Speech.bak and the SpeechFolder
  // directory are not.
  tree_.WriteFile("Data/China/SpeechF", "f");
  tree_.WriteFile("Data/China/SpeechM2", "m");
  tree_.WriteFile("Data/China/Speech.bak", "b");
  std::filesystem::create_directories(tree_.Path("Data/China/SpeechFolder"));
  std::uint32_t size = 0, count = 0;
  EXPECT_EQ(library_.GetAllSpeechFiles(0x10, nullptr, &size, &count), kVokOk);
  // The needed size is 7 + 8 + 4, which is 19 bytes.
  EXPECT_EQ(size, std::strlen("SpeechF") + std::strlen("SpeechM2") + 4);
  std::vector<char> names(size);
  std::uint32_t small = 3;
  // A 3-byte buffer is too small for the names and gets kVokOutOfMemory.
  EXPECT_EQ(library_.GetAllSpeechFiles(0x10, names.data(), &small, &count), kVokOutOfMemory);
  EXPECT_EQ(library_.GetAllSpeechFiles(0x10, names.data(), &size, &count), kVokOk);
  EXPECT_EQ(count, 2u);
  // No dialect 0x100 is installed here, so its speech files are missing.
  EXPECT_EQ(library_.GetAllSpeechFiles(0x100, nullptr, &size, &count), kVokFileMissing);
}

TEST_F(StartUpTest, LaunchToolStatuses) {
  platform::ProcessInformation information{};
  // Before start-up, every tool call returns kVokNotStarted.
  EXPECT_EQ(library_.LaunchTool(1, nullptr, false, &information), kVokNotStarted);
  ASSERT_EQ(library_.InitializeEx(0), kVokOk);
  // Tool 6 is out of range; tool 1 is in range, but its file is missing until the next write.
  EXPECT_EQ(library_.LaunchTool(6, nullptr, false, &information), kVokBadArgument);
  EXPECT_EQ(library_.LaunchTool(1, nullptr, false, &information), kVokToolMissing);
  tree_.WriteFile("Code/Fennoy.exe", "tool");
  const std::string long_arguments(2000, 'a');
  // With the tool's file present, arguments of 2000 characters are still refused.
  EXPECT_EQ(library_.LaunchTool(1, long_arguments.c_str(), false, &information), kVokBadArgument);
}

}  // namespace
}  // namespace vok::api
