// The engine library as an outside program uses it: loaded by name ("VOK-P.DLL",
// natively the shared object beside the tests) and used through its exports
// alone. The install tree is made in a folder of its own with the project's
// writers: the China folder with the tree's words, three spoken commands and
// the three characters of "radio", the command models that the native build
// trained from the bundled commands, the keyboard map and the script
// converter's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/api/tests/client/client_window.h"
#include "engine/api/tests/engine_tree.h"
#include "engine/api/tests/spoken_commands.h"
#include "engine/api/vok_exports.h"
#include "engine/api/wave_file.h"
#include "platform/registry_store.h"
#include "platform/shared_library.h"

#if !defined(_WIN32)
#include <cstdlib>
#endif

namespace {

namespace fs = std::filesystem;
using vok_client::ClientWindow;
using vok_client::Message;

constexpr std::uint32_t kKeyboard = 0x10000, kPen = 0x100000, kDictation = 0x1000000, kCommands = 0x2000000;
constexpr std::uint32_t kUser = 0x400;
constexpr std::uint32_t kUtteranceStart = kUser + 100, kResult = kUser + 111, kCommand = kUser + 112,
                        kMultiCommand = kUser + 116, kListeningEnded = kUser + 130;
constexpr auto kPatience = std::chrono::seconds(120);

// Word ids of the tree's lexicon: its seven words, the nine class tokens,
// then the spoken words in this order.
constexpr std::uint16_t kMa3 = 2, kMa1 = 3, kZhongGuo = 6;
constexpr std::uint16_t kCloseId = 17, kNextPageId = 18, kShouId = 19, kRadioId = 22;

using Spoken = vok::api::testing::SpokenCommand;
const Spoken kOpen = vok::api::testing::kOpenCommand;
const Spoken kClose = vok::api::testing::kCloseCommand;
const Spoken kNextPage = vok::api::testing::kNextPageCommand;
const auto& [kShou, kYin, kJi] = vok::api::testing::kRadioCharacters;
const std::string kRadio = std::string(kShou.word) + kYin.word + kJi.word;

// The exports, bound by name.
struct Exports {
#define VOK_EXPORT_ENTRY(name) decltype(&::name) name = nullptr;
#define VOK_EXPORT_LIST(X)                                                                              \
  X(VOKInitializeExP)                                                                                   \
  X(VOKDestroyP)                                                                                        \
  X(VOKGetVersionP)                                                                                     \
  X(VOKSetParamP) X(VOKGetParamP) X(VOKSetNotificationP) X(VOKGetNumUsersP) X(VOKGetCurrentUserInfoP)   \
      X(VOKSetCurrentUserP) X(VOKKRProcessKeyP) X(VOKKRRecognizeP) X(VOKGetWordIDResultP)               \
          X(VOKGetTextResultP) X(VOKDeleteResultP) X(VOKGetCommandResultP) X(VOKGetMultiCommandResultP) \
              X(VOKWordIDToStringP) X(VOKStringToWordIDP) X(VOKStringToPronP) X(VOKConvertScriptP)      \
                  X(VOKNewGrammarP) X(VOKNewGrammarFromFileP) X(VOKAddGrammarP) X(VOKAddGrammarItemExP) \
                      X(VOKRemoveGrammarItemExP) X(VOKClearGrammarUnitP) X(VOKFindEmptyGrammarUnitsP)   \
                          X(VOKCreateGrammarParseResultP) X(VOKRetrieveGrammarParseResultP)             \
                              X(VOKDeleteGrammarParseResultP) X(VOKDeleteGrammarP)                      \
                                  X(VOKSRNewCommandGrammarExP) X(VOKSRAddCommandGrammarItemP)           \
                                      X(VOKUseLexiconAsCommandGrammarP) X(VOKSetWavFileInputP)          \
                                          X(VOKSRStartRecognitionP) X(VOKPlaybackSentenceP)             \
                                              X(VOKDeleteSentencesP) X(VOKAddWordToLexiconP) X(VOKWriteLexiconP) \
                                                  X(__VOKUpdateLM) X(__VOKUpdateCLM) X(__VOKGetToken)   \
                                                      X(__VOKGetAPIInstanceCount)
  VOK_EXPORT_LIST(VOK_EXPORT_ENTRY)
#undef VOK_EXPORT_ENTRY

  bool Bind(const platform::SharedLibrary& module) {
    bool all = true;
#define VOK_EXPORT_BIND(name)                    \
  name = module.Entry<decltype(&::name)>(#name); \
  if (name == nullptr) {                         \
    ADD_FAILURE() << "no export " #name;         \
    all = false;                                 \
  }
    VOK_EXPORT_LIST(VOK_EXPORT_BIND)
#undef VOK_EXPORT_BIND
    return all;
  }
};

// The install tree, named by "InstallPath" while it lives.
class ClientTree {
 public:
  ClientTree() {
    tree_.AddUser("ChinaMale", vok::api::testing::ProfileHeader(0x10));
    const std::string china = tree_.Path("Data/China");
    fs::create_directories(china);
    std::vector<vok::api::testing::SpokenWord> words;
    for (const Spoken& s : {kOpen, kClose, kNextPage, kShou, kYin, kJi}) words.push_back({s.word, s.pron});
    vok::api::testing::WriteSpokenLanguageFiles(china, words);
    tree_.WriteFile("Data/China/HMap", "1\nba \xb0\xcb\xb0\xd3\n");
    vok::api::testing::WriteKeyboardMap(tree_.Path("Data"));
    vok::api::testing::WriteScriptConverterFiles(tree_.Path("Data"));
    // The trained models: the acoustic models as the user's, the syllable
    // table as the dialect's, their settings without the paths of the
    // folder they were trained into.
    const fs::path models = VOK_CLIENT_MODELS;
    fs::copy_file(models / "Speech", tree_.Path("Users/ChinaMale/Speech"));
    fs::copy_file(models / "Syllable", china + "/Syllable");
    std::ifstream trained(models / "Resources");
    std::string settings;
    for (std::string line; std::getline(trained, line);) {
      if (line.rfind("Vastel.HMMResource", 0) != 0 && line.rfind("Vastel.SyllableTable", 0) != 0)
        settings += line + "\n";
    }
    tree_.WriteFile("Data/China/Resources", settings);
#if defined(_WIN32)
    machine_->WriteText("Software\\TVRN\\VOK-P", "InstallPath", tree_.root());
    platform::MakeUserRegistryStore()->DeleteValue("Software\\TVRN\\VOK-P", "User");
#else
    setenv("WRENDLE_ENGINE_INSTALL_PATH", tree_.root().c_str(), 1);
#endif
  }
  ~ClientTree() {
#if defined(_WIN32)
    machine_->DeleteValue("Software\\TVRN\\VOK-P", "InstallPath");
#endif
  }

  std::string Path(const std::string& relative) const { return tree_.Path(relative); }
  void WriteFile(const std::string& relative, const std::string& bytes) const {
    tree_.WriteFile(relative, bytes);
  }

 private:
  vok::api::testing::EngineTree tree_;
#if defined(_WIN32)
  std::unique_ptr<platform::RegistryStore> machine_ = platform::MakeMachineRegistryStore();
#endif
};

// One result record read through the exports and given back.
struct ReadRecord {
  std::uint32_t count = 0;
  std::vector<std::vector<std::uint16_t>> ids;
  std::vector<std::string> texts;
};

class VokClientTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    ASSERT_TRUE(fs::exists(fs::path(VOK_CLIENT_MODELS) / "Speech"))
        << VOK_CLIENT_MODELS << ": build the native preset's target vok_client_models first";
    tree_ = new ClientTree;
    module_ = platform::SharedLibrary::Open("VOK-P.DLL").release();
    ASSERT_NE(module_, nullptr) << "the engine library does not load by name";
    ASSERT_TRUE(vok_.Bind(*module_));
    ASSERT_EQ(vok_.VOKSetCurrentUserP("ChinaMale"), 0u);
  }
  static void TearDownTestSuite() {
    delete module_;
    delete tree_;
  }

  void TearDown() override { vok_.VOKDestroyP(); }

  // Starts the engine with `flags` and makes the window its client's.
  void Start(std::uint32_t flags) {
    ASSERT_EQ(vok_.VOKInitializeExP(flags, 0), 0u) << flags;
    window_ = ClientWindow::Create();
    ASSERT_EQ(vok_.VOKSetNotificationP(window_->Handle()), 0u);
  }

  // A pair of result records, read and deleted; the first's entries.
  ReadRecord Result() {
    const auto message = window_->Wait(kResult, kPatience);
    if (!message) {
      ADD_FAILURE() << "no result";
      return {};
    }
    auto* first = reinterpret_cast<VokResult*>(message->wparam);
    auto* second = reinterpret_cast<VokResult*>(message->lparam);
    ReadRecord read;
    const bool texts = (first->kind & 0xFF & 0x10) != 0;
    std::uint32_t count = 0;
    for (std::int32_t i = 0;; ++i) {
      if (texts) {
        char text[1001] = {};
        if (vok_.VOKGetTextResultP(first, i, 0, &count, text) != 0) break;
        read.texts.emplace_back(text);
      } else {
        std::uint16_t length = 0, ids[200] = {};
        if (vok_.VOKGetWordIDResultP(first, i, 0, &count, &length, ids) != 0) break;
        read.ids.emplace_back(ids, ids + length);
      }
    }
    read.count = count;
    EXPECT_EQ(vok_.VOKDeleteResultP(first), 0u);
    if (second != nullptr) {
      EXPECT_EQ(vok_.VOKDeleteResultP(second), 0u);
    }
    return read;
  }

  // The keys typed one by one and converted: the hypotheses.
  std::vector<std::vector<std::uint16_t>> Convert(const std::string& keys) {
    for (const char key : keys) EXPECT_EQ(vok_.VOKKRProcessKeyP(static_cast<std::uint8_t>(key)), 0u);
    EXPECT_EQ(vok_.VOKKRRecognizeP(), 0u);
    return Result().ids;
  }

  // The waves as one wave file, the engine's input.
  std::string WaveOf(const std::vector<const char*>& waves) {
    std::vector<std::int16_t> all;
    for (const char* wave : waves) {
      vok::api::CWaveFile file;
      EXPECT_TRUE(file.OpenForReading(std::string(VOK_CLIENT_COMMANDS) + "/" + wave)) << wave;
      std::vector<std::int16_t> samples(file.SampleCount());
      samples.resize(file.Read(samples));
      all.insert(all.end(), samples.begin(), samples.end());
    }
    const std::string path = tree_->Path("input.wav");
    vok::api::CWaveFile out;
    EXPECT_TRUE(out.OpenForWriting(path) && out.Append(all) && out.Close());
    return path;
  }

  static inline ClientTree* tree_ = nullptr;
  static inline platform::SharedLibrary* module_ = nullptr;
  static inline Exports vok_;
  std::unique_ptr<ClientWindow> window_;
};

TEST_F(VokClientTest, EachRecognizerFlagStartsItsRecognizer) {
  struct Case {
    std::uint32_t flags;
    bool keyboard, pen, speech;
  };
  const Case cases[] = {
      {0, false, false, false},        {kKeyboard, true, false, false},
      {kPen, false, true, false},      {kDictation, false, false, true},
      {kCommands, false, false, true}, {kKeyboard | kPen | kDictation | kCommands, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    ASSERT_EQ(vok_.VOKInitializeExP(c.flags, 0), 0u);
    EXPECT_EQ(vok_.__VOKGetAPIInstanceCount(), 1u);
    std::uint32_t value = 0;
    EXPECT_EQ(vok_.VOKGetParamP(0x3001, &value), c.keyboard ? 0u : 20480u);
    EXPECT_EQ(vok_.VOKGetParamP(0x2003, &value), c.pen ? 0u : 20480u);
    EXPECT_EQ(vok_.VOKGetParamP(0x1000, &value), c.speech ? 0u : 12288u);
    std::int32_t grammar = -1;
    EXPECT_EQ(vok_.VOKNewGrammarP(&grammar), c.speech ? 0u : 8192u);
    EXPECT_EQ(vok_.VOKDestroyP(), 0u);
  }
}

TEST_F(VokClientTest, TheUserAndTheParameters) {
  Start(kKeyboard | kDictation);
  VokUserRecord user{};
  ASSERT_EQ(vok_.VOKGetCurrentUserInfoP(&user), 0u);
  EXPECT_STREQ(user.name, "ChinaMale");
  EXPECT_EQ(user.dialect, 0x10u);
  EXPECT_EQ(user.script, 2u);
  EXPECT_EQ(vok_.VOKSetCurrentUserP("ChinaMale"), 4129u);  // not while started
  const char* version = nullptr;
  EXPECT_EQ(vok_.VOKGetVersionP(&version), 400u);
  EXPECT_STREQ(version, "4.0.0");
  std::uint32_t value = 0;
  ASSERT_EQ(vok_.VOKGetParamP(0x1002, &value), 0u);
  EXPECT_EQ(value, 2u);  // the default phone beam 320
  EXPECT_EQ(vok_.VOKSetParamP(0x1002, 7), 0u);
  ASSERT_EQ(vok_.VOKGetParamP(0x1002, &value), 0u);
  EXPECT_EQ(value, 7u);
  EXPECT_EQ(vok_.VOKSetParamP(0x1002, 11), 4352u);
  EXPECT_EQ(vok_.VOKSetParamP(0x3001, 0), 0u);
  ASSERT_EQ(vok_.VOKGetParamP(0x3001, &value), 0u);
  EXPECT_EQ(value, 0u);
}

TEST_F(VokClientTest, TypedKeysBecomeText) {
  Start(kKeyboard);
  const auto hypotheses = Convert("zhongguo");
  ASSERT_FALSE(hypotheses.empty());
  EXPECT_EQ(hypotheses[0], std::vector<std::uint16_t>{kZhongGuo});
  char word[256] = {};
  ASSERT_EQ(vok_.VOKWordIDToStringP(hypotheses[0][0], word), 0u);
  EXPECT_STREQ(word, "\xd6\xd0\xb9\xfa");
  char pron[64] = {};
  ASSERT_EQ(vok_.VOKStringToPronP("\xb0\xcb\xd6\xd0\xb9\xfa", pron, sizeof pron), 0u);
  EXPECT_STREQ(pron, "ba1-zhong1-guo2");
}

// The tools' language-model update: the user passed over ma3 for ma1, and
// the next conversion of "ma" puts ma1 first. Before start-up both updates
// fail with -1.
TEST_F(VokClientTest, AnUpdateOfTheLanguageModelChangesTheNextConversion) {
  const char* const chosen[] = {"\xc2\xe8"};
  EXPECT_EQ(vok_.__VOKUpdateLM(chosen, 1), 0xFFFFFFFFu);
  EXPECT_EQ(vok_.__VOKUpdateCLM("\xc2\xe8"), 0xFFFFFFFFu);
  Start(kKeyboard);
  auto hypotheses = Convert("ma");
  ASSERT_GE(hypotheses.size(), 2u);
  EXPECT_EQ(hypotheses[0], std::vector<std::uint16_t>{kMa3});
  EXPECT_EQ(hypotheses[1], std::vector<std::uint16_t>{kMa1});
  const char* const choice[] = {"\xc2\xed", "\xc2\xe8"};
  ASSERT_EQ(vok_.__VOKUpdateLM(choice, 2), 0u);
  hypotheses = Convert("ma");
  ASSERT_FALSE(hypotheses.empty());
  EXPECT_EQ(hypotheses[0], std::vector<std::uint16_t>{kMa1});
}

TEST_F(VokClientTest, ScriptConversionBothWays) {
  Start(0);
  char out[64] = {};
  for (const auto& [simplified, traditional] : vok::api::testing::ScriptConverterWords()) {
    ASSERT_EQ(vok_.VOKConvertScriptP(simplified.c_str(), 2, out, 4), 0u);
    EXPECT_EQ(std::string(out), traditional);
    ASSERT_EQ(vok_.VOKConvertScriptP(traditional.c_str(), 4, out, 2), 0u);
    EXPECT_EQ(std::string(out), simplified);
  }
  EXPECT_EQ(vok_.VOKConvertScriptP("ab", 2, out, 3), 4358u);
}

TEST_F(VokClientTest, GrammarsAreMadeEditedParsedAndDeleted) {
  tree_->WriteFile("commands.grm", std::string("%BEGIN <TOP>\n<CMD>\n%END\n%BEGIN <CMD>\n") + kOpen.word +
                                       "\n| " + kClose.word + "\n%END\n");
  Start(kCommands);
  std::int32_t grammar = -1;
  ASSERT_EQ(vok_.VOKNewGrammarFromFileP(tree_->Path("commands.grm").c_str(), &grammar), 0u);
  ASSERT_EQ(vok_.VOKAddGrammarItemExP(grammar, "<CMD>", kNextPage.word), 0u);
  std::int32_t handle = -1;
  ASSERT_EQ(vok_.VOKCreateGrammarParseResultP(grammar, kNextPage.word, &handle), 0u);
  char text[100] = {};
  std::int32_t index = -1, child = -1;
  ASSERT_EQ(vok_.VOKRetrieveGrammarParseResultP(handle, "<CMD>", text, 0, 200, &index, &child), 0u);
  EXPECT_STREQ(text, kNextPage.word);
  EXPECT_EQ(index, 1);
  char name[128] = {};
  ASSERT_EQ(vok_.__VOKGetToken(handle, 0, sizeof name, name), 0u);
  EXPECT_STREQ(name, "<TOP>");
  EXPECT_EQ(vok_.VOKDeleteGrammarParseResultP(handle), 0u);

  ASSERT_EQ(vok_.VOKRemoveGrammarItemExP(grammar, "<CMD>", kNextPage.word), 0u);
  EXPECT_NE(vok_.VOKCreateGrammarParseResultP(grammar, kNextPage.word, &handle), 0u);
  // Another grammar merged in is one more alternative of the top unit.
  tree_->WriteFile("next.grm", std::string("%BEGIN <NEXT>\n") + kNextPage.word + "\n%END\n");
  std::int32_t other = -1;
  ASSERT_EQ(vok_.VOKNewGrammarFromFileP(tree_->Path("next.grm").c_str(), &other), 0u);
  ASSERT_EQ(vok_.VOKAddGrammarP(grammar, other), 0u);
  EXPECT_EQ(vok_.VOKCreateGrammarParseResultP(grammar, kNextPage.word, &handle), 0u);
  EXPECT_EQ(vok_.VOKClearGrammarUnitP(grammar, "<CMD>"), 0u);
  char empty[64] = {};
  ASSERT_EQ(vok_.VOKFindEmptyGrammarUnitsP(grammar, empty, sizeof empty), 0u);
  EXPECT_STREQ(empty, "<CMD>");
  EXPECT_EQ(vok_.VOKDeleteGrammarP(grammar), 0u);
  EXPECT_EQ(vok_.VOKDeleteGrammarP(grammar), 8194u);
}

// Spoken commands from a wave file: two through a command grammar (notification
// 112 with the item), one through the lexicon as a grammar (116 with the word
// ids, best first), one dictated (a word-id result); then the stored
// utterances played and deleted.
TEST_F(VokClientTest, CommandGrammarsAndDictationFromAWaveFile) {
  Start(kDictation | kCommands);
  std::int32_t command = -1, lexicon = -1;
  ASSERT_EQ(vok_.VOKSRNewCommandGrammarExP(0x11, &command), 0u);
  ASSERT_EQ(vok_.VOKSRAddCommandGrammarItemP(command, 100, kOpen.word, 1), 0u);
  ASSERT_EQ(vok_.VOKSRAddCommandGrammarItemP(command, 101, kClose.pron, 1), 0u);
  std::uint32_t words = 0;
  ASSERT_EQ(vok_.VOKUseLexiconAsCommandGrammarP(0x11, &lexicon, &words), 0u);
  EXPECT_EQ(words, 22u);
  const std::int32_t route[] = {command, command, lexicon, -1};
  std::vector<std::uint32_t> items;
  std::vector<std::uint32_t> first_words;
  window_->set_sent_handler([&](const Message& m) {
    if (m.message == kUtteranceStart) {
      *reinterpret_cast<std::int32_t*>(m.lparam) = route[std::min<std::uintptr_t>(m.wparam, 3)];
    } else if (m.message == kCommand) {
      std::uint32_t record[3] = {};
      EXPECT_EQ(vok_.VOKGetCommandResultP(reinterpret_cast<const void*>(m.wparam), record), 0u);
      items.push_back(record[2]);
    } else if (m.message == kMultiCommand) {
      std::uint32_t count = 0, record[3] = {};
      EXPECT_EQ(vok_.VOKGetMultiCommandResultP(reinterpret_cast<const void*>(m.wparam), 0, &count, record),
                0u);
      first_words.push_back(record[2]);
    }
  });
  ASSERT_EQ(vok_.VOKSetWavFileInputP(WaveOf({kOpen.wave, kClose.wave, kClose.wave, kNextPage.wave}).c_str()),
            0u);
  ASSERT_EQ(vok_.VOKSRStartRecognitionP(1), 0u);
  for (const std::uint32_t answer : {kCommand, kCommand, kMultiCommand}) {
    ASSERT_TRUE(window_->Wait(kUtteranceStart, kPatience).has_value());
    ASSERT_TRUE(window_->Wait(answer, kPatience).has_value());
  }
  ASSERT_TRUE(window_->Wait(kUtteranceStart, kPatience).has_value());
  const ReadRecord dictated = Result();
  EXPECT_EQ(vok_.VOKSRStartRecognitionP(0), 0u);
  ASSERT_TRUE(window_->Wait(kListeningEnded, kPatience).has_value());
  EXPECT_EQ(items, (std::vector<std::uint32_t>{100, 101}));
  EXPECT_EQ(first_words, std::vector<std::uint32_t>{kCloseId});
  ASSERT_FALSE(dictated.ids.empty());
  EXPECT_EQ(dictated.ids[0], std::vector<std::uint16_t>{kNextPageId});

  // A stored utterance answers 4352, one never recorded 0; only -1 deletes
  // every stored utterance.
  EXPECT_EQ(vok_.VOKPlaybackSentenceP(0, 1), 4352u);
  EXPECT_EQ(vok_.VOKPlaybackSentenceP(50, 1), 0u);
  EXPECT_EQ(vok_.VOKDeleteSentencesP(-2), 4352u);
  EXPECT_EQ(vok_.VOKPlaybackSentenceP(0, 1), 4352u);
  EXPECT_EQ(vok_.VOKDeleteSentencesP(-1), 0u);
  EXPECT_EQ(vok_.VOKPlaybackSentenceP(0, 1), 0u);
}

// "Radio" is dictated as its three characters until the word is added to the
// lexicon (its pronunciation taken from its characters), then as the word.
TEST_F(VokClientTest, AWordAddedToTheLexiconIsDictated) {
  Start(kDictation);
  window_->set_sent_handler([](const Message& m) {
    if (m.message == kUtteranceStart) *reinterpret_cast<std::int32_t*>(m.lparam) = -1;
  });
  const auto dictate = [&] {
    EXPECT_EQ(vok_.VOKSetWavFileInputP(WaveOf({vok::api::testing::kRadioWave}).c_str()), 0u);
    EXPECT_EQ(vok_.VOKSRStartRecognitionP(1), 0u);
    EXPECT_TRUE(window_->Wait(kUtteranceStart, kPatience).has_value());
    const ReadRecord read = Result();
    EXPECT_EQ(vok_.VOKSRStartRecognitionP(0), 0u);
    EXPECT_TRUE(window_->Wait(kListeningEnded, kPatience).has_value());
    return read.ids.empty() ? std::vector<std::uint16_t>{} : read.ids[0];
  };
  const auto begins = [](const std::vector<std::uint16_t>& sentence, std::vector<std::uint16_t> words) {
    return sentence.size() >= words.size() && std::equal(words.begin(), words.end(), sentence.begin());
  };
  EXPECT_TRUE(begins(dictate(), {kShouId, kShouId + 1, kShouId + 2}));
  ASSERT_EQ(vok_.VOKAddWordToLexiconP(kRadio.c_str(), 3, nullptr), 0u);
  std::uint16_t id = 0;
  ASSERT_EQ(vok_.VOKStringToWordIDP(kRadio.c_str(), &id), 0u);
  EXPECT_EQ(id, kRadioId);
  char pron[64] = {};
  ASSERT_EQ(vok_.VOKStringToPronP(kRadio.c_str(), pron, sizeof pron), 0u);
  EXPECT_STREQ(pron, "shou1-yin1-ji1");
  EXPECT_TRUE(begins(dictate(), {kRadioId}));
}

// The user's lexicon as an outside program grows it: one word written at
// one start; at the next, read back, a hundred more are added (their
// pronunciations from their characters) and written; at the third start all
// hundred and one are words of the lexicon.
TEST_F(VokClientTest, AUserLexiconOfOneWordTakesAHundredMoreAcrossStarts) {
  const std::string user_lexicon = tree_->Path("Users/ChinaMale/UserLex");
  fs::remove(user_lexicon);
  // Words of the radio's three characters, two and more of them long.
  const std::string characters[] = {kShou.word, kYin.word, kJi.word};
  std::vector<std::string> words;
  for (int length = 2; words.size() < 101; ++length) {
    int combinations = 1;
    for (int i = 0; i < length; ++i) combinations *= 3;
    for (int n = 0; n < combinations && words.size() < 101; ++n) {
      std::string word;
      for (int i = 0, rest = n; i < length; ++i, rest /= 3) word += characters[rest % 3];
      words.push_back(word);
    }
  }
  Start(0);
  ASSERT_EQ(vok_.VOKAddWordToLexiconP(words[0].c_str(), 3, nullptr), 0u);
  ASSERT_EQ(vok_.VOKWriteLexiconP(), 0u);
  ASSERT_EQ(vok_.VOKDestroyP(), 0u);

  Start(0);
  for (std::size_t i = 1; i < words.size(); ++i)
    EXPECT_EQ(vok_.VOKAddWordToLexiconP(words[i].c_str(), 3, nullptr), 0u) << "word " << i;
  ASSERT_EQ(vok_.VOKWriteLexiconP(), 0u);
  ASSERT_EQ(vok_.VOKDestroyP(), 0u);

  Start(0);
  int found = 0;
  for (const std::string& word : words) {
    std::uint16_t id = 0;
    if (vok_.VOKStringToWordIDP(word.c_str(), &id) == 0u) ++found;
  }
  EXPECT_EQ(found, 101);
  ASSERT_EQ(vok_.VOKDestroyP(), 0u);
  fs::remove(user_lexicon);
}

// A user folder where no wave folder can be made: the speech recognizer has
// nowhere to store utterances, and the start says which file is missing.
TEST_F(VokClientTest, AWaveFolderThatCannotBeMadeIsAMissingFile) {
  fs::remove_all(tree_->Path("Users/ChinaMale/WAVE"));
  tree_->WriteFile("Users/ChinaMale/WAVE", "a file in the folder's place");
  EXPECT_EQ(vok_.VOKInitializeExP(kCommands, 0), 4112u);
  EXPECT_EQ(vok_.__VOKGetAPIInstanceCount(), 0u);
  fs::remove(tree_->Path("Users/ChinaMale/WAVE"));
  EXPECT_EQ(vok_.VOKInitializeExP(kCommands, 0), 0u);
}

}  // namespace
