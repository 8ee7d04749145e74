#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/api/data_folders.h"
#include "engine/api/engine_data.h"
#include "engine/api/shared_section.h"
#include "engine/api/tests/engine_tree.h"
#include "engine/api/tests/library_on_tree.h"
#include "engine/api/tests/scripted_windows.h"
#include "engine/api/vok_library.h"
#include "engine/core/language_model/core_lm.h"
#include "engine/core/lexicon/lexicon.h"
#include "engine/core/lexicon/user_lexicon.h"
#include "platform/named_mutex.h"

namespace vok::api {
namespace {

using testing::EngineTree;
using testing::ProfileHeader;
using testing::ScriptedWindows;

// GB2312: 中 国 中国 八 马, and 丁 that no word holds.
const char* const kZhong = "\xd6\xd0";
const char* const kZhongGuo = "\xd6\xd0\xb9\xfa";
const char* const kBaMa = "\xb0\xcb\xc2\xed";
const char* const kDing = "\xb6\xa1";
constexpr int kWords = 16;  // the tree's words and the class tokens

class LexiconWorkersTest : public testing::LibraryOnTree {
 public:
  void Start() { ASSERT_EQ(library_.InitializeEx(0), kVokOk); }
  void Restart() {
    library_.Destroy();
    Start();
  }
  std::uint16_t Id(const char* word) {
    std::uint16_t id = 0;
    return library_.StringToWordID(word, &id) == kVokOk ? id : 65535;
  }
  std::string UserLexiconPath() const { return tree_.Path("Users/ChinaMale/UserLex"); }
};

TEST_F(LexiconWorkersTest, EveryWorkerNeedsAStartedEngine) {
  std::uint16_t id = 0;
  char buffer[256] = "x";
  VokResult* result = nullptr;
  EXPECT_EQ(library_.StringToWordID(kZhong, &id), kVokNotStarted);
  EXPECT_EQ(library_.WordIDToString(0, buffer), kVokNotStarted);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(library_.StringToPron(kZhong, buffer, 256), kVokNotStarted);
  EXPECT_EQ(library_.CharToProns(kZhong, buffer, 256), kVokNotStarted);
  EXPECT_EQ(library_.AddLexicon("x"), kVokNotStarted);
  EXPECT_EQ(library_.AddWordToLexicon(kBaMa, 0, nullptr), kVokNotStarted);
  EXPECT_EQ(library_.DeleteWordFromLexicon(kZhong), kVokNotStarted);
  EXPECT_EQ(library_.WriteLexicon(), kVokNotStarted);
  EXPECT_EQ(library_.SearchLexicon(kZhong, &result, 16), kVokNotStarted);
}

TEST_F(LexiconWorkersTest, WordIdsAndStrings) {
  Start();
  const struct {
    const char* text;
    VokStatus status;
    std::uint16_t id;
  } lookups[] = {
      {kZhongGuo, kVokOk, 6},
      {kZhong, kVokOk, 4},
      {kDing, kVokUnknownWord, 0},
      {"<S>", kVokBadText, 0},  // single-byte text
      {"\xd6\xd0\xd6\xd0\xd6\xd0\xd6\xd0\xd6\xd0\xd6\xd0\xd6\xd0\xd6\xd0\xd6\xd0", kVokBadText,
       0},                       // 18 bytes
      {"\xd6", kVokBadText, 0},  // a lead byte alone
      {nullptr, kVokBadArgument, 0},
  };
  for (const auto& l : lookups) {
    std::uint16_t id = 0;
    EXPECT_EQ(library_.StringToWordID(l.text, &id), l.status) << (l.text ? l.text : "null");
    if (l.status == kVokOk) {
      EXPECT_EQ(id, l.id);
    }
  }
  EXPECT_EQ(library_.StringToWordID(kZhong, nullptr), kVokBadArgument);
  char buffer[256] = "x";
  EXPECT_EQ(library_.WordIDToString(6, buffer), kVokOk);
  EXPECT_STREQ(buffer, kZhongGuo);
  EXPECT_EQ(library_.WordIDToString(0x10006, buffer), kVokOk);  // the low 16 bits
  EXPECT_EQ(library_.WordIDToString(65535, buffer), kVokUnknownWord);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(library_.WordIDToString(kWords + 5, buffer), kVokUnknownWord);
  EXPECT_EQ(library_.WordIDToString(6, nullptr), kVokBadArgument);
}

TEST_F(LexiconWorkersTest, Pronunciations) {
  Start();
  char buffer[64];
  EXPECT_EQ(library_.StringToPron(kZhongGuo, buffer, sizeof buffer), kVokOk);
  EXPECT_STREQ(buffer, "zhong1-guo2");  // the whole word, in lower case
  EXPECT_EQ(library_.StringToPron("\xb0\xcb\xd6\xd0\xb9\xfa\xc2\xed", buffer, sizeof buffer), kVokOk);
  EXPECT_STREQ(buffer, "ba1-zhong1-guo2-ma3");
  EXPECT_EQ(library_.StringToPron("\xb0\xcb\xb6\xa1", buffer, sizeof buffer), kVokBadText);
  // The text's best reading, not the longest words from the left: with the
  // word guo-ding, zhong-guo-ding reads zhong guo-ding (zhong-guo would leave
  // ding, which is no word).
  ASSERT_EQ(library_.AddWordToLexicon("\xb9\xfa\xb6\xa1", 1, "guo2-ba4"), kVokOk);
  EXPECT_EQ(library_.StringToPron("\xd6\xd0\xb9\xfa\xb6\xa1", buffer, sizeof buffer), kVokOk);
  EXPECT_STREQ(buffer, "zhong1-guo2-ba4");
  EXPECT_EQ(library_.StringToPron(kZhongGuo, buffer, 11), kVokBadArgument);  // "zhong1-guo2" needs 12
  EXPECT_EQ(library_.StringToPron(kZhongGuo, buffer, 0), kVokBadArgument);
  EXPECT_EQ(library_.StringToPron(kZhongGuo, nullptr, 64), kVokBadArgument);
  EXPECT_EQ(library_.CharToProns(kZhong, buffer, sizeof buffer), kVokOk);
  EXPECT_STREQ(buffer, "ZHONG1 ZHONG4");
  EXPECT_EQ(library_.CharToProns(kZhongGuo, buffer, sizeof buffer), kVokBadArgument);
  EXPECT_EQ(library_.CharToProns(kDing, buffer, sizeof buffer), kVokUnknownWord);
}

// A word added and written is there after a restart, under its category's
// classes and with its pronunciation; a deletion written likewise.
TEST_F(LexiconWorkersTest, EditsLiveInTheUserLexiconAcrossStarts) {
  Start();
  EXPECT_EQ(library_.AddWordToLexicon(kBaMa, 0, nullptr), kVokOk);
  EXPECT_EQ(Id(kBaMa), kWords);
  char buffer[64];
  EXPECT_EQ(library_.StringToPron(kBaMa, buffer, sizeof buffer), kVokOk);
  EXPECT_STREQ(buffer, "ba1-ma3");
  EXPECT_EQ(library_.DeleteWordFromLexicon(kZhongGuo), kVokOk);
  EXPECT_EQ(library_.DeleteWordFromLexicon(kDing), kVokUnknownWord);
  EXPECT_FALSE(std::filesystem::exists(UserLexiconPath()));
  EXPECT_EQ(library_.WriteLexicon(), kVokOk);
  ASSERT_TRUE(std::filesystem::exists(UserLexiconPath()));

  Restart();
  EXPECT_EQ(Id(kBaMa), kWords);
  EXPECT_EQ(Id(kZhongGuo), 65535);
  EXPECT_EQ(Id(kZhong), 4);  // the other ids stay
  const vok::CoreLM* core = library_.engine()->backend->core();
  EXPECT_EQ(core->entry(kWords).word_class, core->token_class(vok::CoreLM::kPerson));
  EXPECT_EQ(library_.StringToPron(kBaMa, buffer, sizeof buffer), kVokOk);
  EXPECT_STREQ(buffer, "ba1-ma3");

  // A pronunciation the tree refuses leaves no word behind.
  EXPECT_EQ(library_.AddWordToLexicon("\xb0\xcb\xb0\xcb", 1, "xx9-ba1"), kVokPronunciationRefused);
  EXPECT_EQ(Id("\xb0\xcb\xb0\xcb"), 65535);
  // A given pronunciation in lower case is taken as the syllables it names.
  EXPECT_EQ(library_.AddWordToLexicon("\xb0\xcb\xb0\xcb", 1, "ba4-ba1"), kVokOk);
  EXPECT_EQ(library_.StringToPron("\xb0\xcb\xb0\xcb", buffer, sizeof buffer), kVokOk);
  EXPECT_STREQ(buffer, "ba4-ba1");
  EXPECT_EQ(library_.AddWordToLexicon(kDing, 0, nullptr), kVokUnknownWord);  // no way to spell it
  EXPECT_EQ(library_.AddWordToLexicon("", 0, "ba1"), kVokBadText);
}

// Simplified to Traditional is decoded (the character "fa" has two forms and
// the words around it choose); Traditional to Simplified is looked up.
TEST_F(LexiconWorkersTest, ScriptConversion) {
  testing::WriteScriptConverterFiles(tree_.Path("Data"));
  Start();
  char out[64];
  for (const auto& [simplified, traditional] : testing::ScriptConverterWords()) {
    EXPECT_EQ(library_.ConvertScript(simplified.c_str(), 2, out, 4), kVokOk);
    EXPECT_EQ(std::string(out), traditional);
    EXPECT_EQ(library_.ConvertScript(traditional.c_str(), 4, out, 2), kVokOk);
    EXPECT_EQ(std::string(out), simplified);
    // Single bytes stay where they are.
    EXPECT_EQ(library_.ConvertScript(("a " + simplified + ".").c_str(), 2, out, 4), kVokOk);
    EXPECT_EQ(std::string(out), "a " + traditional + ".");
  }
  EXPECT_EQ(library_.ConvertScript("\xb0\xcb", 2, out, 2), kVokOk);  // same script: a copy
  EXPECT_STREQ(out, "\xb0\xcb");
  EXPECT_EQ(library_.ConvertScript("\xb0\xcb", 2, out, 3), kVokBadScriptPair);
  EXPECT_EQ(library_.ConvertScript("\xb0\xcb", 1, out, 4), kVokBadScriptPair);
  EXPECT_EQ(library_.ConvertScript(nullptr, 2, out, 4), kVokBadArgument);
  EXPECT_EQ(library_.ConvertScript("\xb0\xcb", 2, nullptr, 4), kVokBadArgument);

  // Without the character map there is no converter: a copy still works.
  std::filesystem::remove(tree_.Path("Data/G2bchar.tab"));
  Restart();
  EXPECT_EQ(library_.ConvertScript("\xb0\xcb", 2, out, 4), kVokInternalFailure);
  EXPECT_EQ(library_.ConvertScript("\xb0\xcb", 4, out, 2), kVokInternalFailure);
  EXPECT_EQ(library_.ConvertScript("\xb0\xcb", 4, out, 4), kVokOk);
}

// The converter reads the engine's store, in which its files in the "Data"
// folder are named; the data set still loads the dialect's lexicon, and the
// dialect folder's settings stay over the defaults.
TEST_F(LexiconWorkersTest, TheScriptConverterReadsTheEnginesStore) {
  testing::WriteScriptConverterFiles(tree_.Path("Data"));
  tree_.WriteFile("Data/China/Resources", "LMBackend.WordInsertionPenalty -60\n");
  Start();
  ASSERT_NE(library_.engine()->script_converter, nullptr);
  const vok::Resources& store = *library_.engine()->resources;
  const auto value = [&](const char* section, const char* key) {
    const char* text = store.GetValue(section, key);
    return std::string(text ? text : "");
  };
  // Folders of the layout join with its separator, files in a folder with '/'.
  const std::string data = tree_.root() + kFolderSeparator + "Data";
  EXPECT_EQ(value("CPCSystem", "GBToBig5MapFile"), data + "/G2bchar.tab");
  EXPECT_EQ(value("LMBackend", "BinaryLexiconFile"), data + kFolderSeparator + "China/Lexicon");
  EXPECT_EQ(value("LMBackend", "WordInsertionPenalty"), "-60");
  EXPECT_EQ(Id(kZhongGuo), 6);
  for (const auto& [simplified, traditional] : testing::ScriptConverterWords()) {
    EXPECT_EQ(Id(traditional.c_str()), 65535);  // the converter's words are its own
    char out[16];
    ASSERT_EQ(library_.ConvertScript(simplified.c_str(), 2, out, 4), kVokOk);
    EXPECT_EQ(std::string(out), traditional);
  }
}

TEST_F(LexiconWorkersTest, AUserLexiconFileIsApplied) {
  const std::string path = tree_.Path("words.lex");
  vok::CUserLexicon file(10);
  ASSERT_GE(file.AddWord(kBaMa, "BA1-MA3", 9, 30, 0, 30), 0);
  ASSERT_EQ(file.Write(path.c_str(), 0, 0), 0);
  Start();
  EXPECT_EQ(library_.AddLexicon(path.c_str()), kVokOk);
  EXPECT_EQ(Id(kBaMa), kWords);
  EXPECT_EQ(library_.AddLexicon(tree_.Path("missing.lex").c_str()), kVokUserLexiconMissing);
  std::ofstream(tree_.Path("bad.lex"), std::ios::binary) << "\x05\x00\x00\x00";
  EXPECT_EQ(library_.AddLexicon(tree_.Path("bad.lex").c_str()), kVokUserLexiconMissing);
}

// A word the full user lexicon can't keep is refused and not used either:
// the lexicon holds no word that the next start would not have.
TEST_F(LexiconWorkersTest, AWordTheUserLexiconRefusesIsNotInTheLexicon) {
  vok::CUserLexicon full(CEngineData::kUserLexiconWords);
  for (int i = 0; i < CEngineData::kUserLexiconWords; ++i) {
    const char word[] = {static_cast<char>(0xB0 + i / 94 % 40), static_cast<char>(0xA1 + i % 94),
                         static_cast<char>(0xB0 + i / 94 / 40), '\xA1', '\0'};
    ASSERT_GE(full.AddWord(word, "BA1-MA3", 9, 30, 0, 30), 0) << i;
  }
  ASSERT_EQ(full.Write(UserLexiconPath().c_str(), 0, 0), 0);
  Start();
  EXPECT_EQ(library_.AddWordToLexicon(kBaMa, 0, nullptr), kVokWordRefused);
  EXPECT_EQ(Id(kBaMa), 65535);
}

// A user lexicon that exists but does not read is never written over.
TEST_F(LexiconWorkersTest, AnUnreadableUserLexiconIsKept) {
  const std::string damaged = "\x02\x00\x00\x00\x00\x00\x00\x00garbage";
  tree_.WriteFile("Users/ChinaMale/UserLex", damaged);
  Start();
  EXPECT_EQ(library_.AddWordToLexicon(kBaMa, 0, nullptr), kVokOk);
  EXPECT_EQ(library_.WriteLexicon(), kVokInternalFailure);
  std::ifstream in(UserLexiconPath(), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), damaged);
}

// Edits allow one started engine, two while another holder has "~VOK" open.
TEST_F(LexiconWorkersTest, EditsRefusedWhileOtherEnginesAreStarted) {
  Start();
  SharedSection().instance_count.store(2);
  EXPECT_EQ(library_.AddWordToLexicon(kBaMa, 0, nullptr), kVokLexiconBusy);
  EXPECT_EQ(library_.DeleteWordFromLexicon(kZhong), kVokLexiconBusy);
  {
    const auto other = platform::NamedMutex::Create("~VOK", nullptr);
    EXPECT_EQ(library_.AddWordToLexicon(kBaMa, 0, nullptr), kVokOk);
    SharedSection().instance_count.store(3);
    EXPECT_EQ(library_.DeleteWordFromLexicon(kZhong), kVokLexiconBusy);
  }
  SharedSection().instance_count.store(1);
  EXPECT_EQ(library_.DeleteWordFromLexicon(kZhong), kVokOk);
}

TEST_F(LexiconWorkersTest, SearchByPrefix) {
  Start();
  VokResult* result = nullptr;
  ASSERT_EQ(library_.SearchLexicon(kZhong, &result, 64), kVokOk);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->kind, 65u);
  EXPECT_EQ(result->sequence, 0xFFFFFFFFu);
  ASSERT_EQ(result->count, 2u);
  // 中国 (count 1000) is more probable than 中 (900).
  std::vector<std::uint16_t> ids;
  for (std::uint32_t i = 0; i < result->count; ++i) ids.push_back(result->word_ids[i][0]);
  EXPECT_EQ(ids, (std::vector<std::uint16_t>{6, 4}));
  EXPECT_EQ(library_.records().Delete(result), kVokOk);
  ASSERT_EQ(library_.SearchLexicon(kZhong, &result, 16), kVokOk);
  EXPECT_EQ(result->kind, 17u);
  library_.records().Delete(result);
  EXPECT_EQ(library_.DeleteWordFromLexicon(kZhongGuo), kVokOk);
  ASSERT_EQ(library_.SearchLexicon(kZhong, &result, 64), kVokOk);
  EXPECT_EQ(result->count, 1u);  // the deleted word is left out
  library_.records().Delete(result);
  EXPECT_EQ(library_.SearchLexicon("", &result, 16), kVokBadText);
  EXPECT_EQ(library_.SearchLexicon(kZhong, &result, 32), kVokBadArgument);
  EXPECT_EQ(library_.SearchLexicon(nullptr, &result, 16), kVokBadArgument);
  EXPECT_EQ(library_.SearchLexicon(kZhong, nullptr, 16), kVokBadArgument);
  EXPECT_EQ(library_.SearchLexicon(kDing, &result, 16), kVokOk);
  EXPECT_EQ(result->count, 0u);
  library_.records().Delete(result);
}

// A prefix that more words share than a search answers: the 200 most
// probable of them, each beginning with the prefix.
TEST_F(LexiconWorkersTest, SearchAnswersTwoHundredWordsAtMost) {
  std::vector<std::string> words;
  for (int second = 0xA1; second <= 0xFE && words.size() < 250; ++second) {
    for (int first : {0xB0, 0xB1, 0xB2})
      words.push_back(kZhong + std::string{static_cast<char>(first), static_cast<char>(second)});
  }
  testing::WriteLanguageFiles(tree_.Path("Data/China"), words);
  Start();
  VokResult* result = nullptr;
  ASSERT_EQ(library_.SearchLexicon(kZhong, &result, 64), kVokOk);
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->count, 200u);
  EXPECT_EQ(result->word_ids[0][0], Id(kZhongGuo));
  EXPECT_EQ(result->word_ids[1][0], Id(kZhong));
  for (std::uint32_t i = 0; i < result->count; ++i) {
    char text[256] = {};
    ASSERT_EQ(library_.WordIDToString(result->word_ids[i][0], text), kVokOk);
    EXPECT_EQ(std::strncmp(text, kZhong, 2), 0) << i;
  }
  library_.records().Delete(result);
}

}  // namespace
}  // namespace vok::api
