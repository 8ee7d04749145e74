/*
 * Tests the grammar builder. Personal names from a jieba-style word list become a bigram name
 * grammar, a pronunciation list becomes a spelling grammar, and the files generated into the
 * language-data folder must load into the engine. Text goes through one shared GB2312 converter,
 * and grammars are written to the test temp folder and loaded with vok::CGrammar. NetworkAccepts
 * walks the expanded network of a grammar loaded with a lexicon to check which character sequences
 * it accepts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/containers/symbol_table.h"
#include "engine/core/grammar/grammar.h"
#include "engine/core/grammar/grammar_owner.h"
#include "tools/build_grammars/grammar_sources.h"
#include "tools/build_language_data/code_page_text.h"
#include "tools/build_language_data/vocabulary.h"

namespace {

const build_language_data::CodePageText& Gb2312() {
  // Static, so the converter is built once and shared by every test.
  static const build_language_data::CodePageText converter("GB2312");
  return converter;
}

// Gives an empty string for text that is not in GB2312.
std::string Gb(const std::string& utf8) { return Gb2312().Convert(utf8).value_or(std::string()); }

std::string WriteGrammar(const std::string& name, const std::string& text) {
  // The file name is appended straight onto gtest's temp folder path.
  const std::string path = ::testing::TempDir() + "build_grammars_" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Whether the grammar's expanded network, whose arcs carry lexicon ids,
// accepts the double-byte text character by character.
bool NetworkAccepts(vok::CGrammar& grammar, const vok::SymbolTable& lexicon, const std::string& text) {
  const vok::GrammarUnit* network = grammar.GetNetwork();
  if (!network) return false;
  std::vector<int32_t> ids;
  // Every two bytes form one double-byte character, looked up as a lexicon id; an odd final byte
  // is dropped.
  for (std::size_t at = 0; at + 1 < text.size(); at += 2)
    ids.push_back(lexicon.Find(text.substr(at, 2).c_str()));
  // Simulates the network as a set of states: `now` holds every node reachable after `position`
  // characters.
  std::vector<const vok::NetworkNode*> now{network->start()};
  for (std::size_t position = 0;; ++position) {
    // Empty arcs consume nothing.
    for (std::size_t i = 0; i < now.size(); ++i)
      for (const vok::NetworkTransition* t = now[i]->first_out; t; t = t->next_out)
        if (t->label == vok::kLabelEmpty && std::find(now.begin(), now.end(), t->target) == now.end())
          now.push_back(t->target);
    // The text is accepted when the end node is reachable once every character is consumed.
    if (position == ids.size()) return std::find(now.begin(), now.end(), network->end()) != now.end();
    std::vector<const vok::NetworkNode*> next;
    for (const vok::NetworkNode* node : now)
      for (const vok::NetworkTransition* t = node->first_out; t; t = t->next_out)
        if (t->label == ids[position] && std::find(next.begin(), next.end(), t->target) == next.end())
          next.push_back(t->target);
    // With no matching arc `next` is empty, so the walk runs on with no states and returns false
    // at the end.
    now.swap(next);
  }
}

TEST(BuildGrammars, PersonalNamesBecomeABigramGrammarOfSurnameAndGivenName) {
  ASSERT_TRUE(Gb2312().valid());
  // Only "nr" lines count as names, so "北京" (ns) is ignored. With 2 as the argument, only 王 and 李
  // begin two names each, which leaves the four names of 王 and 李.
  const std::string jieba =
      "王小明 30 nr\n王芳 50 nr\n李明 20 nr\n李小红 10 nr\n张三 5 nr\n一个愿挨 3 nr\n北京 100 ns\n王 9 nr\n";
  const auto names = build_grammars::PersonalNames(jieba, Gb, 2);
  // Surnames begin at least two names; the most frequent name comes first.
  ASSERT_EQ(names.size(), 4u);
  // 王芳 has the highest count, 50, so it comes first.
  EXPECT_EQ(names[0].surname + names[0].given, Gb("王芳"));
  const std::string text = build_grammars::NameGrammar(names, "CNAME");
  vok::SymbolTable lexicon(64);
  // The lexicon holds the name characters plus the separator, whose ids label the network's arcs.
  for (const char* c : {"王", "李", "小", "明", "芳", "红"}) lexicon.Add(Gb(c).c_str());
  lexicon.Add("\xA1\xA4");
  vok::LexiconOwner owner(&lexicon);
  vok::CGrammar grammar(WriteGrammar("CName", text).c_str(), 600, &owner);
  ASSERT_TRUE(grammar.ok());
  EXPECT_STREQ(grammar.GetUnitName(0), "CNAME");
  // Any surname with any given name seen; the separator may be left out.
  EXPECT_TRUE(NetworkAccepts(grammar, lexicon, Gb("李芳")));
  EXPECT_TRUE(NetworkAccepts(grammar, lexicon, Gb("王小红")));
  EXPECT_TRUE(NetworkAccepts(grammar, lexicon, Gb("王") + "\xA1\xA4" + Gb("小红")));
  // 张 was dropped as a surname, so 张三 fails. A surname alone fails because a given name is
  // required.
  EXPECT_FALSE(NetworkAccepts(grammar, lexicon, Gb("张三")));
  EXPECT_FALSE(NetworkAccepts(grammar, lexicon, Gb("王")));
}

TEST(BuildGrammars, SpellingGrammarNamesEachCharacterByAWordHoldingIt) {
  std::string pron = "Pronunciations 6\n# comment\n";
  // The list has a header line with its count and a comment line, then one entry per word.
  for (const char* word : {"的", "北", "京", "北京", "南京", "上"}) pron += "X1 " + Gb(word) + "\n";
  const auto words = build_language_data::PronunciationWords(pron);
  ASSERT_EQ(words.size(), 6u);
  const std::string text = build_grammars::SpellGrammar(words, 10, Gb("的"), "<SPELL>");
  vok::CGrammar grammar(WriteGrammar("Spell", text).c_str(), 600);
  ASSERT_TRUE(grammar.ok());
  vok::CParseToken tokens[vok::CGrammar::kParseTokens];
  // The text parses as a single token whose subtree size is 4.
  ASSERT_EQ(grammar.Parse(Gb("北京的京").c_str(), tokens), 1);
  EXPECT_EQ(tokens[0].subtree_size, 4);
  EXPECT_EQ(grammar.Parse(Gb("北京的北").c_str(), nullptr), 1);
  // "上" is in no longer word; "的" names no character of its own.
  EXPECT_EQ(grammar.Parse(Gb("的上").c_str(), nullptr), 0);
  EXPECT_EQ(grammar.unit(0)->TransitionCount(), 6);
}

// The grammar files the build made from the real sources, when it did: both
// forms load into the engine for each dialect, and a name and a spelling
// of the Big5 folder parse.
TEST(BuildGrammars, GeneratedFilesLoadIntoTheEngine) {
  for (const char* dialect : {"China", "Hongkong"}) {
    const std::string folder = std::string(WRENDLE_LANGUAGE_DATA_DIR) + "/" + dialect + "/Grammars";
    // The skip inside the loop ends the whole test when the grammars have not been generated.
    if (!std::filesystem::exists(folder + "/CName")) GTEST_SKIP() << "no generated grammars";
    vok::CGrammar names((folder + "/CName").c_str(), 600);
    ASSERT_TRUE(names.ok()) << dialect;
    EXPECT_STREQ(names.GetUnitName(0), "CNAME") << dialect;
    vok::CGrammar spell((folder + "/Spell").c_str(), 600);
    ASSERT_TRUE(spell.ok()) << dialect;
    // More than a thousand transitions shows the spelling grammar came from the real vocabulary.
    EXPECT_GT(spell.unit(0)->TransitionCount(), 1000) << dialect;
  }
  const std::string hongkong = std::string(WRENDLE_LANGUAGE_DATA_DIR) + "/Hongkong/Grammars";
  const build_language_data::CodePageText big5("BIG5");
  // 鄧小平, over a lexicon of its characters, and "我們 的 我".
  const std::string name = *big5.Convert("\xE9\x84\xA7\xE5\xB0\x8F\xE5\xB9\xB3");
  vok::SymbolTable lexicon(8);
  // The lexicon holds only the name's two-byte characters.
  for (std::size_t at = 0; at < name.size(); at += 2) lexicon.Add(name.substr(at, 2).c_str());
  vok::LexiconOwner owner(&lexicon);
  vok::CGrammar names((hongkong + "/CName").c_str(), 600, &owner);
  EXPECT_TRUE(NetworkAccepts(names, lexicon, name));
  vok::CGrammar spell((hongkong + "/Spell").c_str(), 600);
  // The Big5 text must give exactly one parse.
  EXPECT_EQ(spell.Parse(big5.Convert("\xE6\x88\x91\xE5\x80\x91\xE7\x9A\x84\xE6\x88\x91")->c_str(), nullptr),
            1);
}

}  // namespace
