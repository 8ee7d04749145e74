/*
 * Exercises the whole grammar. It covers loading the text form (%BEGIN blocks and the bigram
 * forms) and the binary form, and refusing corrupt binary files. It also covers expanding units
 * into one network, segmenting words into lexicon entries, parsing text into token trees, editing
 * units through items and phrases, merging grammars, and matching a unit against a back-trace
 * lattice. Grammars are loaded from files named after the running test. Most checks compare the
 * label sequences a unit accepts, as enumerated by Accepted, rather than node and arc layouts. The
 * fixture's lexicon supplies the words that bigram networks and expansion use.
 */
#include "engine/core/grammar/grammar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/containers/symbol_table.h"
#include "engine/core/files/messages.h"
#include "engine/core/grammar/grammar_owner.h"
#include "engine/core/grammar/testing/grammar_writer.h"
#include "engine/core/search/back_trace_table.h"
#include "engine/core/tests/test_support.h"

namespace {

using vok::CGrammar;
using vok::GrammarUnit;
using Sequences = std::set<std::string>;

// Test texts write each double-byte character as two ASCII letters.
std::string WriteFile(const std::string& name, const std::string& bytes) {
  // The test's name is in the path, so files of different tests never collide; a test writing the
  // same name twice overwrites it.
  const std::string path = ::testing::TempDir() + "grammar_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Every label sequence of up to `limit` labels from the start to the end
// node, names from `words` (a nonterminal by its unit name); empty arcs
// consume nothing.
Sequences Accepted(const GrammarUnit& unit, const vok::SymbolTable& words, const vok::SymbolTable* units,
                   int limit = 5) {
  Sequences accepted;
  std::set<std::pair<const vok::NetworkNode*, std::string>> seen;
  std::function<void(const vok::NetworkNode*, const std::string&, int)> walk =
      [&](const vok::NetworkNode* node, const std::string& text, int n) {
        // Keyed by node and text, so a cycle of empty arcs, which revisits a node with unchanged
        // text, ends the walk. The limit bounds cycles through labelled arcs.
        if (!seen.insert({node, text}).second) return;
        // Reaching the end accepts the text, but the walk goes on, because the end node may have
        // outgoing arcs.
        if (node == unit.end()) accepted.insert(text);
        for (const vok::NetworkTransition* t = node->first_out; t; t = t->next_out) {
          if (t->label == vok::kLabelEmpty) {
            walk(t->target, text, n);
          } else if (n < limit) {
            const std::string name = vok::GrammarLabelName(t->label, &words, units);
            // Names are joined by spaces; a nonterminal stays as one unexpanded name.
            walk(t->target, text.empty() ? name : text + " " + name, n + 1);
          }
        }
      };
  walk(unit.start(), "", 0);
  return accepted;
}

class GrammarTest : public ::testing::Test {
 protected:
  // Double-byte characters are written as two letters, so "beij" is two characters and one lexicon
  // word.
  GrammarTest() : lexicon_(64), owner_(&lexicon_) {
    for (const char* word : {"qu", "beij", "be", "ij", "shan", "ha", "ng", "aa", "bb", "cc", "dd"}) {
      lexicon_.Add(word);
    }
  }

  std::unique_ptr<CGrammar> Load(const std::string& text, vok::GrammarOwner* owner = nullptr) {
    return std::make_unique<CGrammar>(WriteFile("g.txt", text).c_str(), 600, owner);
  }

  Sequences Words(const CGrammar& grammar, int unit, int limit = 5) {
    return Accepted(*grammar.unit(unit), grammar.words(), &grammar.unit_names(), limit);
  }
  // The sequences of a unit whose arcs carry lexicon ids.
  Sequences LexiconWords(const CGrammar& grammar, int unit) {
    // Bigram arcs carry lexicon ids, so names come from the lexicon and no unit table is given.
    return Accepted(*grammar.unit(unit), lexicon_, nullptr);
  }
  Sequences Expanded(CGrammar* grammar, int limit = 5) {
    const GrammarUnit* network = grammar->GetNetwork();
    if (!network) return {"(none)"};
    // Expansion labels arcs with lexicon ids when the grammar has a lexicon, and with its own word
    // ids otherwise.
    const vok::SymbolTable& names = grammar->lexicon_words() ? *grammar->lexicon_words() : grammar->words();
    return Accepted(*network, names, nullptr, limit);
  }

  vok::SymbolTable lexicon_;
  vok::LexiconOwner owner_;
  vok_test::CapturedMessages messages_;
};

const char kCityGrammar[] =
    "# travel\n"
    "%BEGIN <TOP>\n"
    "qu <CITY>\n"
    "%END\n"
    "\n"
    "%BEGIN <CITY>\n"
    "beij | shan\n"
    "%END\n";

TEST_F(GrammarTest, MissingFileMakesAnEmptyGrammarOfThatName) {
  // The argument names no file, so it becomes the name of the single empty unit, and the grammar
  // still counts as ok.
  CGrammar grammar("<NAMES>", 600);
  EXPECT_TRUE(grammar.ok());
  EXPECT_EQ(grammar.unit_count(), 1);
  EXPECT_STREQ(grammar.GetUnitName(0), "<NAMES>");
  EXPECT_STREQ(grammar.unit(0)->name(), "<NAMES>");
  EXPECT_EQ(grammar.unit(0)->TransitionCount(), 0);
  EXPECT_EQ(grammar.GetUnitName(1), nullptr);
}

TEST_F(GrammarTest, UnitIndexesFollowTheBeginLines) {
  auto grammar = Load(kCityGrammar);
  ASSERT_EQ(grammar->unit_count(), 2);
  EXPECT_STREQ(grammar->GetUnitName(0), "<TOP>");
  EXPECT_STREQ(grammar->GetUnitName(1), "<CITY>");
  EXPECT_EQ(Words(*grammar, 0), (Sequences{"qu <CITY>"}));
  EXPECT_EQ(Words(*grammar, 1), (Sequences{"beij", "shan"}));
}

TEST_F(GrammarTest, TextFormEdgeCases) {
  {
    auto grammar = Load("just words\n%BEGIN <A>\na\n%END\n");
    // Words before any %BEGIN produce this error but still leave unit 0, with no name and no arcs.
    EXPECT_NE(messages_.Errors().find("Need %BEGIN to begin a new grammar!"), std::string::npos);
    ASSERT_EQ(grammar->unit_count(), 1);
    EXPECT_STREQ(grammar->unit(0)->name(), "");
    EXPECT_EQ(grammar->unit(0)->TransitionCount(), 0);
  }
  {
    // A second block of one name puts its unit in the name's slot; the next
    // block reads.
    auto grammar = Load("%BEGIN <A>\na\n%END\n%BEGIN <A>\nb\n%END\n%BEGIN <B>\nc\n%END\n");
    ASSERT_EQ(grammar->unit_count(), 2);
    EXPECT_EQ(Words(*grammar, 0), (Sequences{"b"}));
    EXPECT_EQ(Words(*grammar, 1), (Sequences{"c"}));
  }
  {
    // A unit name over 51 characters is refused; so is a body token over 91.
    const std::string long_name(60, 'N');
    auto grammar =
        Load("%BEGIN <A>\na " + std::string(95, 'x') + " b\n%END\n%BEGIN <" + long_name + ">\nz\n%END\n");
    // The 95-x token is dropped, leaving "a b", and the 60-character unit is never created.
    EXPECT_EQ(grammar->unit_count(), 1);
    EXPECT_EQ(Words(*grammar, 0), (Sequences{"a b"}));
    EXPECT_EQ(grammar->unit_names().Find(("<" + long_name + ">").c_str()), -1);
  }
  {
    // Lines are read whole: a body line longer than 512 bytes is one line.
    std::string line;
    for (int i = 0; i < 200; ++i) line += "w" + std::to_string(i) + " ";
    auto grammar = Load("%BEGIN <A>\n" + line + "\n| last\n%END\n");
    // The 200 words on the long line plus "last" make 201. A limit of 1 keeps the walk to one-word
    // sequences.
    EXPECT_EQ(grammar->words().GetCount(), 201);
    EXPECT_TRUE(Words(*grammar, 0, 1).count("last"));
  }
  {
    auto grammar = Load("");
    EXPECT_EQ(grammar->unit_count(), 1);
  }
}

TEST_F(GrammarTest, UnitSlotsEndAt500) {
  std::string text;
  // 502 blocks against 500 slots: the last two names find no slot.
  for (int i = 0; i < 502; ++i) text += "%BEGIN <U" + std::to_string(i) + ">\nw\n%END\n";
  auto grammar = Load(text);
  EXPECT_EQ(grammar->unit_count(), 500);
  EXPECT_EQ(grammar->unit_names().Find("<U500>"), -1);
  // With every slot taken, an item naming a new unit gives -2 and a phrase for a new unit gives
  // -1, while an existing unit still takes the phrase.
  EXPECT_EQ(grammar->AddItem("<MORE>", 0), -2);
  vok::GrammarPhrase* phrase = grammar->NewPhrase();
  ASSERT_EQ(grammar->AppendToPhrase(phrase, "w", 0), 0);
  EXPECT_EQ(grammar->AddPhraseToUnit("<MORE>", phrase), -1);
  EXPECT_EQ(grammar->AddPhraseToUnit("<U499>", phrase), 0);
  grammar->FreePhrase(phrase);
}

TEST_F(GrammarTest, BigramFormsGiveTheirNetworks) {
  // Lower-case header: the character-bigram form, unit name upper-cased.
  auto grammar = Load("%bigram names\naabb\naacc\n# aadd\nbbcc\n", &owner_);
  ASSERT_EQ(grammar->unit_count(), 1);
  EXPECT_STREQ(grammar->GetUnitName(0), "NAMES");
  EXPECT_EQ(grammar->unit_names().Find("NAMES"), 0);
  // Characters are nodes 2.. in order of appearance; arcs carry the
  // characters' lexicon ids, and the grammar has no words of its own.
  EXPECT_EQ(grammar->unit(0)->NodeCount(), 5);
  EXPECT_EQ(grammar->words().GetCount(), 0);
  EXPECT_EQ(grammar->unit(0)->Transition(0)->label, lexicon_.Find("aa"));
  // Each pair seen once: "bb" may begin and end a sequence.
  const Sequences pairs{"aa bb", "aa cc", "bb cc", "aa bb cc", "bb"};
  EXPECT_EQ(LexiconWords(*grammar, 0), pairs);
  // Expansion gives the same sequences as walking the unit directly, since its arcs already carry
  // lexicon ids.
  EXPECT_EQ(Expanded(grammar.get()), pairs);

  // Characters that are no lexicon word, and the separator, are skippable.
  auto separated = Load(
      "%BIGRAM X\naaxx\xA1\xA4"
      "bb\n",
      &owner_);
  // Only aa and bb remain, and exactly one sequence is accepted, so no path runs through the
  // skipped characters.
  EXPECT_EQ(LexiconWords(*separated, 0), (Sequences{"aa bb"}));
  EXPECT_EQ(Accepted(*separated->unit(0), lexicon_, nullptr).size(), 1u);
  // Without a lexicon no character is a word.
  auto without_lexicon = Load("%BIGRAM X\naabb\n");
  // With no lexicon, the unit accepts only the empty sequence.
  EXPECT_EQ(LexiconWords(*without_lexicon, 0), (Sequences{""}));

  // Final-word form: the longest lexicon suffix of two or more characters;
  // a line without one ends in its last character, which carries no word.
  auto final_form = Load("%BIGRAM+END Y\naabeij\nccshan\nddqq\n", &owner_);
  EXPECT_STREQ(final_form->GetUnitName(0), "Y");
  EXPECT_EQ(final_form->words().GetCount(), 0);
  EXPECT_EQ(LexiconWords(*final_form, 0), (Sequences{"aa beij", "cc shan", "dd ??", "aa shan", "cc beij",
                                                     "aa ??", "cc ??", "dd beij", "dd shan"}));
  // Node 2 is the hub from which every final arc leaves, as the set of its labels shows.
  const vok::UnitNode* hub = final_form->unit(0)->Node(2);
  std::set<int32_t> finals;
  for (const vok::NetworkTransition* t = hub->first_out; t; t = t->next_out) finals.insert(t->label);
  EXPECT_EQ(finals, (std::set<int32_t>{lexicon_.Find("beij"), lexicon_.Find("shan"), vok::kLabelNoWord}));
  // The expansion leaves out the arc without a word.
  EXPECT_EQ(Expanded(final_form.get()),
            (Sequences{"aa beij", "cc shan", "aa shan", "cc beij", "dd beij", "dd shan"}));
}

TEST_F(GrammarTest, BigramWithoutANameStops) {
  // The header has no name, so loading stops with a warning and the grammar keeps one empty unit.
  auto grammar = Load("%BIGRAM\naabb\n", &owner_);
  EXPECT_EQ(grammar->unit_count(), 1);
  EXPECT_EQ(grammar->unit(0)->TransitionCount(), 0);
  EXPECT_NE(messages_.Errors().find("WARNING"), std::string::npos);
}

TEST_F(GrammarTest, BinaryMagicWinsOverText) {
  vok_testing::BinaryGrammar description;
  description.words = {"qu"};
  description.unit_names = {"<TOP>"};
  description.units = {{"<TOP>", 2, {{0, -5, 0, 1}}}};
  // Text after the binary data is ignored once the magic is recognised.
  const std::string bytes = vok_testing::WriteBinaryGrammar(description) + "\n%BEGIN <X>\nq\n%END\n";
  CGrammar grammar(WriteFile("g.bin", bytes).c_str(), 600);
  ASSERT_TRUE(grammar.ok());
  ASSERT_EQ(grammar.unit_count(), 1);
  EXPECT_STREQ(grammar.GetUnitName(0), "<TOP>");
  ASSERT_EQ(grammar.unit(0)->TransitionCount(), 1);
  EXPECT_EQ(grammar.unit(0)->Transition(0)->weight, -5);
  // Read tables are the grammar's own: items can still be added.
  EXPECT_EQ(grammar.AddItem("more", 0), 0);
  EXPECT_EQ(grammar.AddItem("<NEW>", 0), 0);
  EXPECT_EQ(grammar.unit_count(), 2);
  // A text file shorter than the magic is text.
  CGrammar text(WriteFile("short.txt", "%BEGIN <S>\n").c_str(), 600);
  EXPECT_STREQ(text.GetUnitName(0), "<S>");
}

TEST_F(GrammarTest, TextAndBinaryFormsGiveEqualNetworksAndParses) {
  auto text = Load(kCityGrammar + std::string("%BEGIN <MORE>\n[ ha ] ng+ <*> qu-$0.5\n%END\n"));
  // The extra unit adds optional, repeated, filler and weighted words to the city example. Written
  // as a binary file, its description must give the same sequences and node counts.
  const vok_testing::BinaryGrammar description = vok_testing::DescribeGrammar(*text);
  CGrammar binary(WriteFile("g.bin", vok_testing::WriteBinaryGrammar(description)).c_str(), 600);
  ASSERT_TRUE(binary.ok());
  ASSERT_EQ(binary.unit_count(), text->unit_count());
  for (int u = 0; u < text->unit_count(); ++u) {
    EXPECT_EQ(Words(binary, u), Words(*text, u));
    EXPECT_EQ(binary.unit(u)->NodeCount(), text->unit(u)->NodeCount());
  }
  // Byte for byte: the grammar read back describes itself the same way.
  EXPECT_EQ(vok_testing::WriteBinaryGrammar(vok_testing::DescribeGrammar(binary)),
            vok_testing::WriteBinaryGrammar(description));
  vok::CParseToken a[CGrammar::kParseTokens];
  vok::CParseToken b[CGrammar::kParseTokens];
  // Both forms must parse "qushan" and give the same first four tokens, by label and by subtree
  // size.
  EXPECT_EQ(text->Parse("qushan", a), 1);
  EXPECT_EQ(binary.Parse("qushan", b), 1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(a[i].label, b[i].label);
    EXPECT_EQ(a[i].subtree_size, b[i].subtree_size);
  }
}

TEST_F(GrammarTest, CorruptBinaryFilesAreRefusedWhole) {
  vok_testing::BinaryGrammar description;
  description.words = {"qu", "beij"};
  description.unit_names = {"<TOP>", "<CITY>"};
  // TOP has three nodes: "qu" from 0 to 2, then a nonterminal for unit 1 from 2 to 1. CITY accepts
  // "beij".
  description.units = {{"<TOP>", 3, {{0, 0, 0, 2}, {static_cast<int32_t>(0x80000001), 0, 2, 1}}},
                       {"<CITY>", 2, {{1, 0, 0, 1}}}};
  vok_testing::BinaryGrammarOffsets at;
  const std::string good = vok_testing::WriteBinaryGrammar(description, &at);
  {
    CGrammar grammar(WriteFile("good.bin", good).c_str(), 600);
    ASSERT_TRUE(grammar.ok());
    EXPECT_EQ(Words(grammar, 0), (Sequences{"qu <CITY>"}));
  }
  struct Patch {
    const char* what;
    std::size_t offset;
    int32_t value;
  };
  // Each patch corrupts one field at an offset recorded by WriteBinaryGrammar; first_arc_target
  // minus 4 is the source id of the first arc.
  const Patch patches[] = {
      {"word count beyond the file", at.word_count, 100000},
      {"negative word count", at.word_count, -7},
      {"unit count zero", at.unit_count, 0},
      {"unit count above the names", at.unit_count, 3},
      {"node count 1", at.node_count[0], 1},
      {"node count beyond the file", at.node_count[0], 1000000},
      {"node id out of order", at.first_node_id[0], 1},
      {"word label beyond the table", at.first_arc_label[0], 2},
      {"nonterminal beyond the units", at.first_arc_label[0], static_cast<int32_t>(0x80000002)},
      {"unknown special label", at.first_arc_label[0], 65532},
      {"target beyond the nodes", at.first_arc_target[0], 3},
      {"negative target", at.first_arc_target[0], -1},
      {"source not its node", at.first_arc_target[0] - 4, 1},
  };
  for (const Patch& patch : patches) {
    std::string bytes = good;
    vok_testing::PatchInt32(&bytes, patch.offset, patch.value);
    CGrammar grammar(WriteFile("bad.bin", bytes).c_str(), 600);
    // Refusal is whole: the grammar ends not ok, with one empty unit and nothing kept from the
    // partly read file.
    EXPECT_FALSE(grammar.ok()) << patch.what;
    EXPECT_EQ(grammar.unit_count(), 1) << patch.what;
    EXPECT_EQ(grammar.unit(0)->TransitionCount(), 0) << patch.what;
  }
  // Every cut of the file is refused.
  for (std::size_t length = 19; length < good.size(); ++length) {
    // Cuts start at the 19-byte magic, so each cut keeps the magic and loses some field after it.
    CGrammar grammar(WriteFile("cut.bin", good.substr(0, length)).c_str(), 600);
    EXPECT_FALSE(grammar.ok()) << length;
  }
  // A unit record whose name differs from its slot's name.
  std::string renamed = good;
  // The name field starts with a 16-bit length, so +3 is the name's second character: "<CITY>"
  // becomes "<XITY>".
  renamed[at.unit_name[1] + 3] = 'X';
  CGrammar grammar(WriteFile("renamed.bin", renamed).c_str(), 600);
  EXPECT_FALSE(grammar.ok());
}

// Here $0.5 gives -28. The reference weight on <CITY>$0.5 is added to the arcs leaving the copied
// unit's start. So beij carries both weights, shan only the reference's, and ng, which is not a
// start arc, nothing.
TEST_F(GrammarTest, ExpansionCopiesUnitsWithTheReferenceWeightOnStartArcs) {
  auto grammar = Load(
      "%BEGIN <TOP>\nqu <CITY>$0.5 ha\n%END\n"
      "%BEGIN <CITY>\nbeij$0.5 ng | shan\n%END\n",
      &owner_);
  EXPECT_EQ(Expanded(grammar.get()), (Sequences{"qu beij ng ha", "qu shan ha"}));
  const GrammarUnit* network = grammar->GetNetwork();
  std::map<std::string, int> weights;
  for (int i = 0; i < network->TransitionCount(); ++i) {
    const vok::UnitTransition* t = network->Transition(i);
    weights[lexicon_.GetName(t->label)] = t->weight;
  }
  EXPECT_EQ(weights["beij"], -56);  // its own -28 and the reference's -28
  EXPECT_EQ(weights["shan"], -28);
  EXPECT_EQ(weights["ng"], 0);
  // Building the network clears changed(), and a second call returns the same network.
  EXPECT_FALSE(grammar->changed());
  EXPECT_EQ(grammar->GetNetwork(), network);  // built once per change
}

TEST_F(GrammarTest, ExpansionFailures) {
  // The log goes to a scratch stream so the message can be read back from its start.
  vok::SetLogStream(vok_test::ScratchStream());
  {
    // Left recursion: expanded 254 times, reported at the 255th.
    auto grammar = Load("%BEGIN <TOP>\n<TOP> qu\n| ha\n%END\n");
    EXPECT_EQ(grammar->GetNetwork(), nullptr);
    std::FILE* log = vok::GetLogStream();
    std::rewind(log);
    char line[128] = {};
    ASSERT_NE(std::fgets(line, sizeof line, log), nullptr);
    // Only the first logged line is read; it names the recursive unit.
    EXPECT_STREQ(line, "Found recursive nonterm <TOP>!\n");
  }
  {
    // A unit named in the file whose body was never read.
    auto grammar = Load("%BEGIN <TOP>\nqu <GONE>\n%END\nstop\n%BEGIN <GONE>\nha\n%END\n");
    // After the stray "stop" line, <GONE> is referenced but never created, so expansion fails.
    EXPECT_EQ(grammar->unit_count(), 1);
    EXPECT_EQ(grammar->GetNetwork(), nullptr);
  }
  std::fclose(vok::GetLogStream());
  vok::SetLogStream(nullptr);
}

TEST_F(GrammarTest, SegmentationIntoLexiconWords) {
  auto grammar = Load("%BEGIN <TOP>\nquha$0.5 beij\n%END\n", &owner_);
  // No segmenter: a word that is no lexicon entry loses its arc.
  EXPECT_EQ(Expanded(grammar.get()), Sequences{});
  // The only path runs through the dropped arc, so nothing is accepted, and the word that could
  // not be split is reported.
  EXPECT_NE(messages_.Output().find("Unable to segment quha\n"), std::string::npos);
  grammar->AttachSegmenter(&lexicon_, 8);
  grammar->AddItem("ng", 0);
  // Once a segmenter is attached, quha becomes the chain qu ha; the added "ng" item gives a second
  // sequence.
  EXPECT_EQ(Expanded(grammar.get()), (Sequences{"qu ha beij", "ng"}));
  const GrammarUnit* network = grammar->GetNetwork();
  for (int i = 0; i < network->TransitionCount(); ++i) {
    const vok::UnitTransition* t = network->Transition(i);
    const std::string word = lexicon_.GetName(t->label);
    EXPECT_EQ(t->weight, word == "ha" ? -28 : 0) << word;  // the last arc of a chain keeps the weight
  }
}

TEST_F(GrammarTest, ParseTokensOfTheCityExample) {
  auto grammar = Load(kCityGrammar);
  vok::CParseToken tokens[CGrammar::kParseTokens];
  // The tokens hold the tree in preorder: <TOP>, its word qu, <CITY>, its word beij, then a token
  // with label -1 that ends the list.
  ASSERT_EQ(grammar->Parse("qubeij", tokens), 1);
  char name[64];
  struct Expect {
    const char* name;
    int children;
    int size;
    const char* text;
  };
  const Expect expected[] = {
      {"<TOP>", 2, 4, "qubeij"}, {"qu", 0, 1, "qu"}, {"<CITY>", 1, 2, "beij"}, {"beij", 0, 1, "beij"}};
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(tokens[i].GetName(name, sizeof name), 0);
    EXPECT_STREQ(name, expected[i].name);
    EXPECT_EQ(tokens[i].child_count, expected[i].children);
    EXPECT_EQ(tokens[i].subtree_size, expected[i].size);
    // A unit token's text is every word below it, joined without spaces.
    ASSERT_EQ(tokens[i].GetText(name, sizeof name), 0);
    EXPECT_STREQ(name, expected[i].text);
  }
  EXPECT_EQ(tokens[4].label, -1);
  vok::CParseToken child;
  int position = 0;
  ASSERT_EQ(tokens[0].GetChild(1, &child, &position), 1);
  // Position 2: <TOP> is at 0 and qu at 1, then comes <CITY>.
  EXPECT_EQ(position, 2);
  EXPECT_EQ(child.GetName(name, sizeof name), 0);
  EXPECT_STREQ(name, "<CITY>");
  // Index 2 is past the last child.
  EXPECT_EQ(tokens[0].GetChild(2, &child, &position), 0);
  // The caller's size holds: a cut text reports -1.
  char small[4];
  EXPECT_EQ(tokens[0].GetText(small, sizeof small), -1);
  EXPECT_STREQ(small, "qub");
  // Texts the grammar does not accept.
  EXPECT_EQ(grammar->Parse("qu", tokens), 0);
  // "qu" stops before <CITY>, "beijqu" has the words in the wrong order, and "qubeijqu" leaves
  // text over. A null token array still parses, just without a tree.
  EXPECT_EQ(grammar->Parse("beijqu", tokens), 0);
  EXPECT_EQ(grammar->Parse("qubeijqu", nullptr), 0);
}

TEST_F(GrammarTest, ParseEdgeCases) {
  auto grammar = Load("%BEGIN <TOP>\n[ qu ] <TAIL>\n%END\n%BEGIN <TAIL>\n[ ha ]\n%END\n");
  vok::CParseToken tokens[CGrammar::kParseTokens];
  // The empty text is the empty sequence; a unit matched by no word stays a
  // unit token.
  ASSERT_EQ(grammar->Parse("", tokens), 1);
  char name[16];
  // qu is optional and absent, so the token after <TOP> is <TAIL>, matched by no word yet still a
  // unit token.
  ASSERT_EQ(tokens[1].GetName(name, sizeof name), 0);
  EXPECT_STREQ(name, "<TAIL>");
  EXPECT_FALSE(tokens[1].IsWord());
  // An optional unit at the end of the text.
  EXPECT_EQ(grammar->Parse("qu", tokens), 1);
  EXPECT_EQ(grammar->Parse("quha", tokens), 1);
  // Over 49 characters.
  auto long_grammar = Load("%BEGIN <TOP>\nqu+\n%END\n");
  std::string text;
  for (int i = 0; i < 49; ++i) text += "qu";
  // 49 two-letter characters is the limit: 49 "qu" parse and a 50th is refused.
  EXPECT_EQ(long_grammar->Parse(text.c_str(), nullptr), 1);
  EXPECT_EQ(long_grammar->Parse((text + "qu").c_str(), nullptr), 0);
}

TEST_F(GrammarTest, ParseFailsWhenTheTreeOutgrowsTheTokens) {
  // 49 words, each four units deep: 1 + 49 x 5 tokens.
  auto grammar = Load(
      "%BEGIN <TOP>\n<A>+\n%END\n%BEGIN <A>\n<B>\n%END\n%BEGIN <B>\n<C>\n%END\n%BEGIN <C>\n<D>\n%END\n"
      "%BEGIN <D>\nqu\n%END\n");
  vok::CParseToken tokens[CGrammar::kParseTokens];
  std::string text;
  for (int i = 0; i < 49; ++i) text += "qu";
  // 246 tokens do not fit the array, so parsing with tokens fails while parsing without a tree
  // succeeds. Two words need only 1 + 2 × 5 = 11 tokens.
  EXPECT_EQ(grammar->Parse(text.c_str(), tokens), 0);
  EXPECT_EQ(grammar->Parse(text.c_str(), nullptr), 1);
  EXPECT_EQ(grammar->Parse("ququ", tokens), 1);
}

TEST_F(GrammarTest, ParseMeetsCyclesAndAmbiguity) {
  // Left recursion reads as far as the text goes; filler loops never match.
  auto grammar = Load("%BEGIN <TOP>\n<TOP> qu\n| ha\n| aa*\n%END\n");
  // "ha" is the base, and each "qu" adds one round of <TOP> qu. "aaqu" is aa* followed by qu. "qu"
  // alone lacks the base alternative.
  EXPECT_EQ(grammar->Parse("haququ", nullptr), 1);
  EXPECT_EQ(grammar->Parse("aaqu", nullptr), 1);
  EXPECT_EQ(grammar->Parse("qu", nullptr), 0);
  // A cycle of empty arcs.
  vok_testing::BinaryGrammar cycle;
  cycle.words = {"qu"};
  cycle.unit_names = {"<TOP>"};
  // Empty arcs 0→2 and 2→0 form a cycle. With the qu arcs 2→1 and 1→0, three qu take the path
  // 0,2,1,0,2,1.
  cycle.units = {
      {"<TOP>", 3, {{vok::kLabelEmpty, 0, 0, 2}, {vok::kLabelEmpty, 0, 2, 0}, {0, 0, 2, 1}, {0, 0, 1, 0}}}};
  CGrammar looped(WriteFile("cycle.bin", vok_testing::WriteBinaryGrammar(cycle)).c_str(), 600);
  ASSERT_TRUE(looped.ok());
  // "qU" is no word, so the text fails without looping through the empty cycle.
  EXPECT_EQ(looped.Parse("ququqU", nullptr), 0);
  EXPECT_EQ(looped.Parse("quququ", nullptr), 1);
  // Every substring a word: the fewest-word reading is tried first.
  auto ambiguous = Load("%BEGIN <TOP>\n<W>+\n%END\n%BEGIN <W>\na | aa | aaa | aaaa\n%END\n");
  std::string text(98, 'a');
  vok::CParseToken tokens[CGrammar::kParseTokens];
  ASSERT_EQ(ambiguous->Parse(text.c_str(), tokens), 1);
  // The fewest words for 98 a's are 24 of aaaa and one aa, 25 in all. Each is a <W> token with its
  // word, so the tree holds at most 1 + 2 × 25 tokens.
  EXPECT_LE(tokens[0].subtree_size, 1 + 2 * 25);
}

TEST_F(GrammarTest, ItemsAndPhrases) {
  CGrammar grammar("<TOP>", 600, &owner_);
  // <*> as an item adds a filler arc.
  EXPECT_EQ(grammar.AddItem("<*>", 0), 0);
  EXPECT_EQ(Words(grammar, 0), (Sequences{"<*>"}));
  EXPECT_EQ(grammar.AddItem("qu", 0x100), 0);
  // The flagged item adds the empty sequence too, beside qu and the <*> item.
  EXPECT_EQ(Words(grammar, 0), (Sequences{"<*>", "qu", ""}));
  vok::GrammarPhrase* phrase = grammar.NewPhrase();
  ASSERT_NE(phrase, nullptr);
  EXPECT_EQ(grammar.AppendToPhrase(phrase, "beij", 0), 0);
  EXPECT_EQ(grammar.AppendToPhrase(phrase, "<CITY>", 0), 0);
  // 92 characters is over the 91-character token limit, so the phrase keeps its two entries.
  EXPECT_EQ(grammar.AppendToPhrase(phrase, std::string(92, 'x').c_str(), 0), -1);
  EXPECT_EQ(phrase->count, 2);
  // <CITY> takes index 1 and <GO> index 2, making three units.
  EXPECT_EQ(grammar.AddPhraseToUnit("<GO>", phrase), 0);
  EXPECT_EQ(grammar.unit_count(), 3);
  EXPECT_EQ(Words(grammar, 2), (Sequences{"beij <CITY>"}));
  // <CITY> was made empty by the reference; <GO> is unused by <TOP>.
  int32_t list[8];
  EXPECT_EQ(grammar.FindEmptyUnits(list, 8), 2);
  EXPECT_EQ(list[0], 2);
  EXPECT_EQ(list[1], 1);  // <CITY> itself
  EXPECT_EQ(list[2], 1);  // the reference from <GO>
  // Removal takes the phrase's arcs, leaving <GO> with none.
  EXPECT_EQ(grammar.RemovePhraseFromUnit("<GO>", phrase), 0);
  EXPECT_EQ(grammar.unit(2)->TransitionCount(), 0);
  grammar.FreePhrase(phrase);
  // Phrases come back from the free list.
  vok::GrammarPhrase* again = grammar.NewPhrase();
  // A freed phrase is handed out again by NewPhrase, emptied.
  EXPECT_EQ(again, phrase);
  EXPECT_EQ(again->count, 0);
  grammar.FreePhrase(again);

  // An unknown unit gives -1.
  EXPECT_EQ(grammar.ClearUnit("<NOPE>"), -1);
  grammar.GetNetwork();
  EXPECT_FALSE(grammar.changed());
  // Clearing a unit marks the grammar changed again after a network was built.
  EXPECT_EQ(grammar.ClearUnit("<TOP>"), 0);
  EXPECT_TRUE(grammar.changed());
  EXPECT_EQ(grammar.unit(0)->TransitionCount(), 0);
}

TEST_F(GrammarTest, RemoveItemKeepsArcsOtherItemsUse) {
  auto grammar = Load("%BEGIN <TOP>\nqu ( ha | ng )\n| beij\n%END\n");
  // "qu" alone is no item; removing it changes nothing.
  EXPECT_EQ(grammar->RemoveItem("qu"), 0);
  // "qu" is only a prefix of items, so nothing matches and every sequence stays.
  EXPECT_EQ(Words(*grammar, 0), (Sequences{"qu ha", "qu ng", "beij"}));
  // "beij" is a whole alternative, so its arc goes and the other two sequences stay.
  EXPECT_EQ(grammar->RemoveItem("beij"), 0);
  EXPECT_EQ(Words(*grammar, 0), (Sequences{"qu ha", "qu ng"}));
  // Filler loops on the start and end node belong to no item: an item added
  // beside them is removed whole, and of two equal items one goes.
  auto filler = Load("%BEGIN <TOP>\nqu*\n%END\n");
  // The count covers the filler loops and the qu arc. Adding then removing must return to it, even
  // for a second "qu" equal to the one in the file.
  const int loops_and_qu = filler->unit(0)->TransitionCount();
  const Sequences accepted = Words(*filler, 0);
  filler->AddItem("ha", 0);
  EXPECT_EQ(filler->RemoveItem("ha"), 0);
  EXPECT_EQ(filler->unit(0)->TransitionCount(), loops_and_qu);
  filler->AddItem("qu", 0);
  EXPECT_EQ(filler->RemoveItem("qu"), 0);
  EXPECT_EQ(filler->unit(0)->TransitionCount(), loops_and_qu);
  EXPECT_EQ(Words(*filler, 0), accepted);
  // An item whose arcs all carry other items too stays, with a message.
  auto shared = Load("%BEGIN <TOP>\n( qu | ha ) ( ng | beij )\n%END\n");
  vok::SetLogStream(vok_test::ScratchStream());
  const Sequences before = Words(*shared, 0);
  vok::GrammarPhrase* qu_ng = shared->NewPhrase();
  ASSERT_EQ(shared->AppendToPhrase(qu_ng, "qu", 0), 0);
  ASSERT_EQ(shared->AppendToPhrase(qu_ng, "ng", 0), 0);
  // qu and ng lie on arcs that qu beij and ha ng also use, so removal returns 0 yet keeps every
  // arc and logs a message.
  EXPECT_EQ(shared->RemovePhraseFromUnit("<TOP>", qu_ng), 0);
  shared->FreePhrase(qu_ng);
  EXPECT_EQ(Words(*shared, 0), before);
  std::fclose(vok::GetLogStream());
  vok::SetLogStream(nullptr);
  // A phrase made item by item is removed whole.
  CGrammar built("<TOP>", 600);
  built.AddItem("qu", 0);
  built.AddItem("ha", 0);
  // RemoveItem takes all of qu's arcs, leaving only ha's single arc.
  EXPECT_EQ(built.RemoveItem("qu"), 0);
  EXPECT_EQ(Words(built, 0), (Sequences{"ha"}));
  EXPECT_EQ(built.unit(0)->TransitionCount(), 1);
  // The empty and filler arcs beside a flagged word are that word's, not
  // another item's: the item goes whole, and what it shares stays.
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, int32_t>> phrase;
  };
  const Case cases[] = {
      {"optional last word", {{"qu", 0}, {"ha", 0x100}}},
      {"optional first word", {{"qu", 0x100}, {"ha", 0}}},
      {"filler instead", {{"qu", 0x10}, {"ha", 0}}},
      {"repeated word", {{"qu", 0}, {"ha", 0x1000}}},
  };
  for (const Case& c : cases) {
    // The base begins with "qu", the first word of every case's phrase.
    auto shared_start = Load("%BEGIN <TOP>\nqu ( ng | beij )\n%END\n");
    vok::GrammarPhrase* phrase = shared_start->NewPhrase();
    for (const auto& [text, flags] : c.phrase)
      ASSERT_EQ(shared_start->AppendToPhrase(phrase, text, flags), 0);
    CGrammar alone("<TOP>", 600);
    vok::GrammarPhrase* same = alone.NewPhrase();
    for (const auto& [text, flags] : c.phrase) ASSERT_EQ(alone.AppendToPhrase(same, text, flags), 0);
    // In an empty unit the phrase must go entirely, flag arcs included: no sequences, no arcs, and
    // only the two first nodes.
    ASSERT_EQ(alone.AddPhraseToUnit("<TOP>", same), 0);
    EXPECT_EQ(alone.RemovePhraseFromUnit("<TOP>", same), 0) << c.name;
    EXPECT_EQ(Words(alone, 0), Sequences{}) << c.name;
    EXPECT_EQ(alone.unit(0)->TransitionCount(), 0) << c.name;
    EXPECT_EQ(alone.unit(0)->NodeCount(), 2) << c.name;
    alone.FreePhrase(same);
    const Sequences accepted_before = Words(*shared_start, 0);
    ASSERT_EQ(shared_start->AddPhraseToUnit("<TOP>", phrase), 0);
    // Beside the shared qu, removal must restore exactly what was accepted before.
    EXPECT_EQ(shared_start->RemovePhraseFromUnit("<TOP>", phrase), 0) << c.name;
    EXPECT_EQ(Words(*shared_start, 0), accepted_before) << c.name;
    shared_start->FreePhrase(phrase);
  }
}

// Adding an item and removing it again leaves the unit as it was: the same
// sequences, nodes and arcs, beside other items or alone, for every flag.
TEST_F(GrammarTest, AddThenRemoveLeavesTheUnitAsItWas) {
  using Phrase = std::vector<std::pair<const char*, int32_t>>;
  // Plain words, several flag values on first, middle and last words, combined flags, the filler
  // item and a flagged unit reference.
  const Phrase phrases[] = {
      {{"qu", 0}},
      {{"qu", 0}, {"ha", 0}, {"ng", 0}},
      {{"qu", 0}, {"ha", 0x100}},
      {{"qu", 0x100}, {"ha", 0}},
      {{"qu", 0x10}, {"ha", 0x10}},
      {{"qu", 0x1000}},
      {{"qu", 0}, {"ha", 0x1000}, {"ng", 0}},
      {{"qu", 0x1100}, {"ha", 0x0110}},
      {{"qu", 0}, {"ha", 0x1}, {"ng", 0}},
      {{"<*>", 0}, {"qu", 0}},
      {{"<CITY>", 0x100}, {"qu", 0}},
  };
  // An empty <TOP>, and one that already holds words the phrases use.
  const char* bases[] = {
      "%BEGIN <TOP>\n%END\n",
      "%BEGIN <TOP>\nqu ha\n| beij*\n| ng-\n%END\n%BEGIN <CITY>\nbeij | shan\n%END\n",
  };
  for (const char* base : bases) {
    for (std::size_t p = 0; p < std::size(phrases); ++p) {
      auto grammar = Load(base);
      // The unit and the words the phrase names exist before it is added.
      vok::GrammarPhrase* phrase = grammar->NewPhrase();
      for (const auto& [text, flags] : phrases[p]) ASSERT_EQ(grammar->AppendToPhrase(phrase, text, flags), 0);
      // Limit 4 bounds the walk through repeated and filler paths.
      const Sequences before = Words(*grammar, 0, 4);
      const int nodes = grammar->unit(0)->NodeCount();
      const int arcs = grammar->unit(0)->TransitionCount();
      ASSERT_EQ(grammar->AddPhraseToUnit("<TOP>", phrase), 0);
      // Adding must change the accepted sequences, or the round trip would show nothing.
      ASSERT_NE(Words(*grammar, 0, 4), before) << p;
      EXPECT_EQ(grammar->RemovePhraseFromUnit("<TOP>", phrase), 0) << p;
      EXPECT_EQ(Words(*grammar, 0, 4), before) << base << " phrase " << p;
      EXPECT_EQ(grammar->unit(0)->NodeCount(), nodes) << base << " phrase " << p;
      EXPECT_EQ(grammar->unit(0)->TransitionCount(), arcs) << base << " phrase " << p;
      grammar->FreePhrase(phrase);
    }
  }
}

// A removal looks its words and unit up and adds nothing: removing what the
// grammar never held leaves its tables as they were, however often.
TEST_F(GrammarTest, RemovingWhatIsNotThereAddsNothing) {
  CGrammar grammar("<TOP>", 600);
  ASSERT_EQ(grammar.AddItem("qu", 0), 0);
  // Each call uses a word the grammar never held, more of them than the word table size. If
  // lookups added entries, the word count would grow, but it stays 1.
  for (int i = 0; i < CGrammar::kWordTableSize + 10; ++i) {
    EXPECT_EQ(grammar.RemoveItem(("w" + std::to_string(i)).c_str()), 0);
  }
  EXPECT_EQ(grammar.RemoveItem("<NOWHERE>"), 0);
  EXPECT_EQ(grammar.words().GetCount(), 1);
  EXPECT_EQ(grammar.unit_count(), 1);
  EXPECT_EQ(grammar.AddItem("ha", 0), 0);
  vok::GrammarPhrase* phrase = grammar.NewPhrase();
  ASSERT_EQ(grammar.AppendToPhrase(phrase, "qu", 0), 0);
  // Removing a phrase from an unknown unit returns 0 and does not create the unit.
  EXPECT_EQ(grammar.RemovePhraseFromUnit("<ELSEWHERE>", phrase), 0);
  grammar.FreePhrase(phrase);
  EXPECT_EQ(grammar.unit_count(), 1);
  EXPECT_EQ(grammar.unit_names().Find("<ELSEWHERE>"), -1);
  EXPECT_EQ(Words(grammar, 0), (Sequences{"qu", "ha"}));
}

// An item that a full pool stops halfway leaves no arcs behind.
TEST_F(GrammarTest, AnItemThatDoesNotFitLeavesNothing) {
  CGrammar grammar("<TOP>", 1);  // one block: 30 nodes, 100 arcs a unit
  vok::GrammarPhrase* phrase = grammar.NewPhrase();
  for (const char* text : {"qu", "ha", "ng", "beij"}) ASSERT_EQ(grammar.AppendToPhrase(phrase, text, 0), 0);
  int added = 0;
  while (grammar.AddPhraseToUnit("<TOP>", phrase) == 0) ++added;
  EXPECT_EQ(added, 9);  // 3 new nodes each: 2 + 27 of the 30
  EXPECT_EQ(grammar.unit(0)->NodeCount(), 29);
  // Each add makes 4 arcs, 36 in all, well under 100, so nodes are what run out. The failed tenth
  // add leaves no arc.
  EXPECT_EQ(grammar.unit(0)->TransitionCount(), 36);
  // All nine copies accept the same sequence, so the set holds one.
  EXPECT_EQ(Words(grammar, 0), (Sequences{"qu ha ng beij"}));
  grammar.FreePhrase(phrase);
}

TEST_F(GrammarTest, MergingGrammars) {
  auto cities = Load(kCityGrammar);
  CGrammar other_city(
      WriteFile("other.txt", "%BEGIN <MAIN>\nha <CITY>\n%END\n%BEGIN <CITY>\nng\n%END\n").c_str(), 600);
  // The list of grammars to merge ends with null.
  CGrammar* others[] = {cities.get(), &other_city, nullptr};
  vok::SetLogStream(vok_test::ScratchStream());
  CGrammar merged("<ALL>", 600, nullptr, others);
  std::FILE* log = vok::GetLogStream();
  std::rewind(log);
  std::string logged;
  for (int c; (c = std::fgetc(log)) != EOF;) logged.push_back(static_cast<char>(c));
  std::fclose(log);
  vok::SetLogStream(nullptr);
  // Both grammars name <CITY>, and the overlap is logged once.
  EXPECT_EQ(vok_test::Occurrences(logged, "\nName space overlap!\n"), 1);
  // The new unit accepts each merged top unit by reference.
  EXPECT_EQ(Words(merged, 0), (Sequences{"<TOP>", "<MAIN>"}));
  // This grammar's <CITY> (the first merged) is kept.
  const int city = merged.unit_names().Find("<CITY>");
  EXPECT_EQ(Words(merged, city), (Sequences{"beij", "shan"}));
  vok::CParseToken tokens[CGrammar::kParseTokens];
  EXPECT_EQ(merged.Parse("qushan", tokens), 1);
  EXPECT_EQ(merged.Parse("hashan", tokens), 1);
  // The other grammar's <CITY> (ng) was dropped. So "hang" fails, while "hashan" goes through the
  // kept <CITY>.
  EXPECT_EQ(merged.Parse("hang", tokens), 0);
}

TEST_F(GrammarTest, RemoveUnusedSymbolsRelabelsTheArcs) {
  auto grammar = Load("%BEGIN <TOP>\nqu ha ng\n| beij\n%END\n");
  EXPECT_EQ(grammar->RemoveItem("beij"), 0);
  // Only beij is unused, so three words remain; arcs are relabelled, so the remaining sequence
  // reads the same.
  grammar->RemoveUnusedSymbols();
  EXPECT_EQ(grammar->words().GetCount(), 3);
  EXPECT_EQ(grammar->words().Find("beij"), -1);
  EXPECT_EQ(Words(*grammar, 0), (Sequences{"qu ha ng"}));
}

TEST_F(GrammarTest, DumpsNameEveryLabel) {
  auto grammar = Load(kCityGrammar);
  vok::SetLogStream(vok_test::ScratchStream());
  grammar->unit(0)->Dump(&grammar->words(), &grammar->unit_names());
  grammar->unit(0)->Dump(nullptr, nullptr);
  std::FILE* log = vok::GetLogStream();
  std::rewind(log);
  std::string logged;
  for (int c; (c = std::fgetc(log)) != EOF;) logged.push_back(static_cast<char>(c));
  std::fclose(log);
  vok::SetLogStream(nullptr);
  EXPECT_NE(logged.find("Transition: <CITY> (2 -> 1, prob = 0)\n"), std::string::npos);
  EXPECT_NE(logged.find("Transition: ?? (0 -> 2, prob = 0)\n"), std::string::npos);
}

// Lattice matching against a plain enumeration of every backward walk.
struct LatticeWord {
  int start;
  int end;
  uint16_t label;
  int16_t score;
};

void BruteWalk(const GrammarUnit& unit, const vok::NetworkNode* node, int frame, int score,
               const std::vector<LatticeWord>& words, std::map<int, int>* hits, std::map<int, int>* best,
               std::set<const vok::NetworkNode*>* closure_seen) {
  // Reaching the start ends a walk: count a hit at this frame and keep the best score for it.
  if (node == unit.start()) {
    ++(*hits)[frame];
    if (!best->count(frame) || (*best)[frame] < score) (*best)[frame] = score;
    return;
  }
  // Start reachable backwards through empty and filler arcs.
  std::set<const vok::NetworkNode*> seen{node};
  std::vector<const vok::NetworkNode*> stack{node};
  bool reaches = false;
  while (!stack.empty()) {
    const vok::NetworkNode* at = stack.back();
    stack.pop_back();
    if (at == unit.start()) reaches = true;
    for (int i = 0; i < unit.TransitionCount(); ++i) {
      const vok::UnitTransition* t = unit.Transition(i);
      if (t->target == at && (t->label == vok::kLabelEmpty || t->label == vok::kLabelFiller) &&
          seen.insert(t->source).second) {
        stack.push_back(t->source);
      }
    }
  }
  // A start reached through empty and filler arcs without a word counts a hit but records no
  // score, so such frames expect kEmptyScore.
  if (reaches) ++(*hits)[frame];
  // For every word ending at this frame, follow empty arcs back from the node. Then any arc with
  // the word's label, or a filler arc, consumes the word and continues from its start frame with
  // the score added.
  for (const LatticeWord& word : words) {
    if (word.end != frame) continue;
    std::set<const vok::NetworkNode*> empty_seen{node};
    std::vector<const vok::NetworkNode*> nodes{node};
    while (!nodes.empty()) {
      const vok::NetworkNode* at = nodes.back();
      nodes.pop_back();
      for (int i = 0; i < unit.TransitionCount(); ++i) {
        const vok::UnitTransition* t = unit.Transition(i);
        if (t->target != at) continue;
        if (t->label == word.label || t->label == vok::kLabelFiller) {
          BruteWalk(unit, t->source, word.start, score + word.score, words, hits, best, closure_seen);
        } else if (t->label == vok::kLabelEmpty && empty_seen.insert(t->source).second) {
          nodes.push_back(t->source);
        }
      }
    }
  }
}

TEST_F(GrammarTest, MatchLatticeAgreesWithEveryWalk) {
  vok::SymbolTable words(16);
  vok::SymbolTable units(4);
  const char* bodies[] = {
      "%BEGIN <N>\n( aa | bb ) [ cc ] dd\n%END\n",
      "%BEGIN <N>\naa <*> bb\n| cc+\n| [ dd ]\n%END\n",
      "%BEGIN <N>\n( aa | aa bb | bb ) cc?\n%END\n",
  };
  for (const char* body : bodies) {
    auto grammar = Load(body);
    const GrammarUnit& unit = *grammar->unit(0);
    const int aa = grammar->words().Find("aa");
    const int bb = grammar->words().Find("bb");
    const int cc = grammar->words().Find("cc");
    const int dd = grammar->words().Find("dd");
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      // Words of a random lattice over frames 0 to 8.
      std::vector<LatticeWord> lattice;
      uint32_t state = seed * 2654435761u;
      auto next = [&state](int n) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<uint32_t>(n));
      };
      vok::BackTraceTable table(200, 50, 1);
      table.Reset(0);
      table.AddStart();
      table.EndFrame();
      for (int f = 1; f <= 8; ++f) {
        const int n = next(4);
        std::set<std::pair<int, int>> used;
        for (int k = 0; k < n; ++k) {
          const int labels[] = {aa, bb, cc, dd};
          const int label = labels[next(4)];
          const int start = next(f);
          // Labels the grammar lacks (Find gives -1) and repeated label-and-start pairs are
          // skipped.
          if (label < 0 || !used.insert({label, start}).second) continue;
          const auto score = static_cast<int16_t>(-next(50));
          table.AddRecord(static_cast<uint16_t>(label), score, start);
          lattice.push_back({start, f, static_cast<uint16_t>(label), 0});
        }
        table.EndFrame();
        // Scores as the frame list gives them: relative to the frame's best.
        const std::vector<vok::SortedRecord> list = table.FrameList(f);
        for (LatticeWord& word : lattice) {
          if (word.end != f) continue;
          for (const vok::SortedRecord& r : list) {
            if (r.label == word.label && r.back == word.start) word.score = r.score;
          }
        }
      }
      for (int f = 0; f <= 8; ++f) {
        std::map<int, int> hits;
        std::map<int, int> best;
        std::set<const vok::NetworkNode*> seen;
        BruteWalk(unit, unit.end(), f, 0, lattice, &hits, &best, &seen);
        int expected_total = 0;
        for (const auto& [frame, count] : hits) expected_total += count;
        uint16_t frames[16] = {};
        int16_t scores[16] = {};
        // The count is the number of walks, summed over start frames.
        EXPECT_EQ(unit.MatchLattice(f, table, frames, scores, 16), expected_total)
            << body << seed << " " << f;
        int listed = 0;
        // The map yields frames in ascending order; the listed frames must follow that order, with
        // frames[0] holding how many there are.
        for (const auto& [frame, count] : hits) {
          if (count == 0) continue;
          ++listed;
          ASSERT_LE(listed, frames[0]);
          EXPECT_EQ(frames[listed], frame);
          EXPECT_EQ(scores[listed], best.count(frame) ? best[frame] : vok::kEmptyScore);
        }
        EXPECT_EQ(frames[0], listed);
      }
    }
  }
}

TEST_F(GrammarTest, MatchLatticeLimits) {
  auto grammar = Load("%BEGIN <N>\naa\n%END\n");
  vok::BackTraceTable table(200, 50, 1);
  table.Reset(0);
  table.AddStart();
  table.EndFrame();
  for (int f = 1; f <= 3; ++f) {
    // Each frame f gets an "aa" record from every earlier start frame.
    for (int s = 0; s < f; ++s) table.AddRecord(0, 0, s);
    table.EndFrame();
  }
  uint16_t frames[3] = {};
  int16_t scores[3] = {};
  // Frame 3 has three matches, from starts 0, 1 and 2, and the result counts all three. The three
  // slots hold only the length and two frames.
  EXPECT_EQ(grammar->unit(0)->MatchLattice(3, table, frames, scores, 3), 3);
  EXPECT_EQ(frames[0], 2);  // the list holds what fits
  EXPECT_EQ(frames[1], 0);
  EXPECT_EQ(frames[2], 1);
  // A frame beyond the table or below zero gives no match.
  EXPECT_EQ(grammar->unit(0)->MatchLattice(2000, table, frames, scores, 3), 0);
  EXPECT_EQ(grammar->unit(0)->MatchLattice(-1, table, frames, scores, 3), 0);
}

}  // namespace

namespace {

TEST_F(GrammarTest, PoolLimitsFailCleanly) {
  // One block per pool: 30 nodes and 100 transitions a unit.
  CGrammar grammar("<TOP>", 1);
  int added = 0;
  while (added < 200 && grammar.AddItem(("w" + std::to_string(added)).c_str(), 0) == 0) ++added;
  // Each item adds one arc, so 100 items fill the block's transitions and the 101st fails.
  EXPECT_EQ(added, 100);
  EXPECT_EQ(grammar.unit(0)->TransitionCount(), 100);
  // Expansion that outgrows the pools gives no network.
  auto nested = std::make_unique<CGrammar>(
      WriteFile(
          "nested.txt",
          "%BEGIN <TOP>\n<A> <A> <A> <A>\n%END\n%BEGIN <A>\n<B> <B> <B>\n%END\n%BEGIN <B>\nqu ha ng\n%END\n")
          .c_str(),
      1);
  vok::SetLogStream(vok_test::ScratchStream());
  // The nesting makes 4 × 3 × 3 = 36 words in sequence, more than one block of 30 nodes can chain,
  // so no network is built.
  EXPECT_EQ(nested->GetNetwork(), nullptr);
  std::fclose(vok::GetLogStream());
  vok::SetLogStream(nullptr);
}

TEST_F(GrammarTest, MergeReportsNamesThatFindNoSlot) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += "%BEGIN <U" + std::to_string(i) + ">\nw\n%END\n";
  auto full = Load(text);
  auto other = std::make_unique<CGrammar>(WriteFile("o.txt", "%BEGIN <NEW>\nqu\n%END\n").c_str(), 600);
  vok::SetLogStream(vok_test::ScratchStream());
  // All 500 slots are taken, so <NEW> finds none and AddGrammar gives -1. The word table, which
  // has room, still takes "qu" after "w".
  EXPECT_EQ(full->AddGrammar(*other), -1);
  std::fclose(vok::GetLogStream());
  vok::SetLogStream(nullptr);
  EXPECT_EQ(full->unit_count(), 500);
  EXPECT_EQ(full->words().Find("qu"), 1);  // words still merge
}

}  // namespace
