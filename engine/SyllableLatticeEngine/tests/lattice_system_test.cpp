/*
 * Tests the lattice system, which segments a text into lexicon words and scores the readings with
 * the shared back end's class bigram model. Each test writes a small language of the words XY, Z,
 * X, YZ and W, builds a back end, and constructs systems over it. The Model bytes decide which
 * segmentation of "XYZ" wins. Systems share the back end and its core model, so a change one
 * system makes to model entries is seen by later systems on the same back end.
 */
#include "engine/SyllableLatticeEngine/lattice_system.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/SyllableLatticeEngine/language_system.h"
#include "engine/SyllableLatticeEngine/lm_backend_engine.h"
#include "engine/SyllableLatticeEngine/tests/lattice_test_support.h"
#include "engine/SyllableLatticeEngine/word_lattice_engine.h"
#include "engine/core/files/resources.h"
#include "engine/core/grammar/grammar.h"
#include "engine/core/grammar/grammar_unit.h"
#include "engine/core/search/hypothesis.h"

namespace {

using vok::CLanguageSystem;
using vok::CLatticeSystem;
using vok::CLMBackendEngine;
using vok::Resources;

// Seven classes: 0 to 2 for the sentence tokens and the unknown word, and 3 to 6 for the words.
constexpr int kClasses = 7;

// Classes: 3 "XY", 4 "Z", 5 "X", 6 "YZ"; every other bigram costs 60.
std::vector<uint8_t> Model(uint8_t xy_then_z, uint8_t x_then_yz) {
  // The table is row-major, from class then to class. XY (3) then Z (4) is byte 3 * 7 + 4 = 25,
  // and X (5) then YZ (6) is byte 41. The lower byte is the cheaper transition, since the case of
  // 0 against 200 picks XY Z.
  std::vector<uint8_t> bytes(kClasses * kClasses, 60);
  bytes[3 * kClasses + 4] = xy_then_z;
  bytes[5 * kClasses + 6] = x_then_yz;
  return bytes;
}

class LatticeSystemTest : public ::testing::Test {
 protected:
  void Load(const std::vector<uint8_t>& model) {
    // The old back end is destroyed first, before the language whose files it was built from is
    // replaced.
    back_end_.reset();
    language_ = std::make_unique<vok_test::SmallLanguage>();
    // W shares class 4 with Z.
    ASSERT_TRUE(
        language_->Load(kClasses, model,
                        vok_test::WithSentenceWords(
                            {{"XY", 3, 20}, {"Z", 4, 20}, {"X", 5, 20}, {"YZ", 6, 20}, {"W", 4, 20}})));
    vok_test::PutSmallLanguageOptions(*language_, &options_);
    back_end_ = std::make_unique<CLMBackendEngine>(options_);
    ASSERT_NE(back_end_->lexicon(), nullptr);
  }
  std::vector<std::string> BestWords(const CLatticeSystem& system) const {
    uint16_t ids[16];
    std::vector<std::string> words;
    // ids[0] is the word count and ids[1] onward are the word ids; a failed call leaves the list
    // empty.
    if (system.GetBestWordIDs(ids, 16, nullptr) != 0) return words;
    for (int i = 1; i <= ids[0]; ++i) words.emplace_back(back_end_->lexicon()->WordIDToString(ids[i]));
    return words;
  }

  vok_test::CapturedMessages messages_;
  std::unique_ptr<vok_test::SmallLanguage> language_;
  Resources options_;
  std::unique_ptr<CLMBackendEngine> back_end_;
};

TEST_F(LatticeSystemTest, TheBigramChoosesBetweenReadings) {
  struct Case {
    uint8_t xy_then_z;
    uint8_t x_then_yz;
    std::vector<std::string> expected;
  };
  // Each case makes one reading cheap and the other dear.
  const Case cases[] = {{0, 200, {"XY", "Z"}}, {200, 0, {"X", "YZ"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected[0]);
    Load(Model(c.xy_then_z, c.x_then_yz));
    CLatticeSystem system(options_, back_end_.get());
    EXPECT_EQ(system.DecodeText("XYZ", false), 0);
    EXPECT_EQ(BestWords(system), c.expected);
    EXPECT_EQ(system.nbest()->count(), 2);  // both readings are listed
    // Each DecodeText call counts as one utterance.
    EXPECT_EQ(system.timing().utterances(), 1);
  }
}

TEST_F(LatticeSystemTest, TextsTheLexiconCannotCoverOrTheEngineCannotHold) {
  Load(Model(0, 200));
  CLatticeSystem system(options_, back_end_.get());
  EXPECT_EQ(system.DecodeText("XQZ", false), 0);  // the engine took it
  EXPECT_EQ(system.nbest()->count(), 0);          // no reading covers "Q"
  EXPECT_TRUE(BestWords(system).empty());
  // A text of 513 characters is refused with -1.
  EXPECT_EQ(system.DecodeText(std::string(513, 'W').c_str(), false), -1);
  // Both calls count as utterances, the refused one included.
  EXPECT_EQ(system.timing().utterances(), 2);
}

TEST_F(LatticeSystemTest, LoadingGivesTheModelsTheNewWordPenalty) {
  Load(Model(0, 200));
  struct Case {
    int penalty;  // -1: not set
    int expected;
  };
  // The cases run in order on one back end, whose entries keep the last change. After the 100 case
  // lowers them, the 400 case still reads 100, the smaller of 100 and 400. With no penalty set,
  // they read 240.
  for (const Case& c : {Case{-1, 240}, Case{100, 100}, Case{400, 100}}) {
    SCOPED_TRACE(c.penalty);
    if (c.penalty >= 0) options_.PutInt("Search", "NewWordPenalty", c.penalty);
    CLatticeSystem system(options_, back_end_.get());
    // Each model keeps the smaller of its byte and the penalty.
    for (int id = 65500; id <= 65506; ++id) EXPECT_EQ(back_end_->core()->entry(id).unigram, c.expected);
    // Removed so that the next case starts without a penalty.
    options_.Delete("Search", "NewWordPenalty");
  }
}

TEST_F(LatticeSystemTest, OptionsAndHeader) {
  Load(Model(0, 200));
  vok_test::CapturedLog log;
  Resources verbose;
  vok::SetLogResources(&verbose);
  options_.PutInt("Search", "MinNewWordTransProb", -500);
  CLatticeSystem system(options_, back_end_.get());
  vok::SetLogResources(nullptr);
  // Both values come from PutSmallLanguageOptions.
  EXPECT_EQ(system.n_best_choices(), 10);
  EXPECT_EQ(system.stack_search_beam(), 2000);
  // The cast yields nullptr for any other engine type, so the assertion guards the getters below.
  const auto* engine = dynamic_cast<const vok::WordLatticeEngine*>(system.engine());
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->min_new_word_trans_prob(), -500);
  EXPECT_EQ(engine->lexicon(), back_end_->lexicon());
  EXPECT_EQ(system.table()->hypothesis_mode(), 1);
  EXPECT_NE(log.Text().find("\nLattice engine header\n"), std::string::npos);
  EXPECT_EQ(system.LexiconWords(), back_end_->lexicon()->words());
  // SetLexicon(nullptr) reaches the engine too, and LexiconWords then gives nullptr.
  system.SetLexicon(nullptr);
  EXPECT_EQ(engine->lexicon(), nullptr);
  EXPECT_EQ(system.LexiconWords(), nullptr);
}

TEST_F(LatticeSystemTest, TheLanguageSystemDecodesWithItsOwnBeamOnTheSharedBackEnd) {
  Load(Model(0, 200));
  {
    // A language system with its own beam of 300 on the same back end.
    CLanguageSystem language(options_, back_end_.get(), 300);
    EXPECT_EQ(language.stack_search_beam(), 300);
    EXPECT_EQ(language.DecodeText("XYZ", false), 0);
    EXPECT_EQ(BestWords(language), (std::vector<std::string>{"XY", "Z"}));
  }
  // Deleting it leaves the back end and its models to their owner.
  CLatticeSystem system(options_, back_end_.get());
  EXPECT_EQ(system.stack_search_beam(), 2000);
  // W has Z's class 4, and the Z then W byte, 4 * 7 + 4, keeps the default 60, so the reading is
  // XY Z W.
  EXPECT_EQ(system.DecodeText("XYZW", false), 0);
  EXPECT_EQ(BestWords(system), (std::vector<std::string>{"XY", "Z", "W"}));
}

TEST_F(LatticeSystemTest, GrammarWordsAreSegmentedByDecoding) {
  // Model(200, 0) favours X YZ. DecodeWordIds returns the word count; it returns 0 when the words
  // do not fit ids, when the text has no reading, or when the text is empty.
  Load(Model(200, 0));
  CLatticeSystem system(options_, back_end_.get());
  uint16_t ids[4] = {};
  EXPECT_EQ(system.DecodeWordIds("XYZ", ids, 4), 2);
  EXPECT_EQ(ids[0], back_end_->lexicon()->StringToWordID("X"));
  EXPECT_EQ(ids[1], back_end_->lexicon()->StringToWordID("YZ"));
  EXPECT_EQ(system.DecodeWordIds("XYZ", ids, 1), 0);  // does not fit
  EXPECT_EQ(system.DecodeWordIds("XQ", ids, 4), 0);
  EXPECT_EQ(system.DecodeWordIds("", ids, 4), 0);

  const std::string path = vok_test::LatticeTempPath("grammar.txt");
  // One grammar rule is "W XYZ" and one is "XQ". The grammar segments each rule's words by
  // decoding through the system.
  std::ofstream(path) << "%BEGIN <TOP>\nW XYZ\nXQ\n%END\n";
  vok::CGrammar grammar(path.c_str(), 600, &system);
  std::remove(path.c_str());
  const vok::GrammarUnit* network = grammar.GetNetwork();
  ASSERT_NE(network, nullptr);
  std::multiset<std::string> labels;
  for (int i = 0; i < network->TransitionCount(); ++i) {
    const int32_t label = network->Transition(i)->label;
    // Labels from 65500 up, and negative ones, are not lexicon words and are skipped.
    if (label >= 0 && label < 65500) labels.insert(back_end_->lexicon()->WordIDToString(label));
  }
  // "W XYZ" gives W, X and YZ, while "XQ" gives no labels and is reported in the output.
  EXPECT_EQ(labels, (std::multiset<std::string>{"W", "X", "YZ"}));
  EXPECT_NE(messages_.Output().find("Unable to segment XQ\n"), std::string::npos);
}

}  // namespace
