/*
 * Checks a key-driven syllable engine that turns typed letters into syllable records in a
 * back-trace table. The fixture holds five toned syllables and a keyboard map that reaches each
 * one both by its letters and by its letters with the tone digit. Every test builds a fresh engine
 * over those shared tables, with or without short-hand mode. Run starts an utterance, feeds a key
 * string and reads the table back as a lattice keyed by frame, which the golden cases compare
 * whole. Other cases check key result codes, the final score, separator and end keys, long input,
 * the key limit and the printed header.
 */
#include "engine/SyllableLatticeEngine/pl_engine.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/SyllableLatticeEngine/tests/lattice_test_support.h"
#include "engine/core/containers/string_map.h"
#include "engine/core/containers/symbol_table.h"
#include "engine/core/files/resources.h"
#include "engine/core/lexicon/lex_tree.h"
#include "engine/core/search/back_trace_table.h"

namespace {

using vok::CPLEngine;

// frame -> (syllable name, start, score).
using Lattice = std::map<int, std::set<std::tuple<std::string, int, int>>>;

// Syllables XI1, XIA4, XIAN1, A1, AN1 keyed by their letters and by letters
// and tone, as the keyboard map of an installation keys them.
class KeyboardEngineTest : public ::testing::Test {
 protected:
  KeyboardEngineTest() : syllables_(64), keyboard_(64) {
    for (const char* name : {"XI1", "XIA4", "XIAN1", "A1", "AN1"}) {
      syllables_.Add(name);
      // The last character is the tone digit, so "XIA4" yields the letters "XIA". The map then
      // holds "XIA" -> XIA4 and "XIA4" -> XIA4, which lets toned keys such as "xian1" reach the
      // same syllables.
      const std::string letters(name, std::strlen(name) - 1);
      keyboard_.Add(letters.c_str(), name, 0);
      keyboard_.Add(name, name, 0);
    }
  }
  // short_hand is set before StartUtterance, so it holds for every key of the run.
  std::unique_ptr<CPLEngine> Engine(bool short_hand) {
    auto engine = std::make_unique<CPLEngine>(&syllables_, &keyboard_, &table_);
    engine->set_short_hand(short_hand);
    return engine;
  }
  // Each record of table_, read by id, lands in the set of its frame as (syllable name, back
  // frame, score). The sets make the comparison ignore record order and merge identical records.
  Lattice Run(CPLEngine* engine, const std::string& keys) {
    engine->StartUtterance();
    engine->ProcessString(keys.c_str());
    Lattice lattice;
    for (int id = 0; id < table_.record_count(); ++id) {
      const vok::BackTraceRecord* r = table_.GetRecord(id);
      lattice[r->frame].emplace(syllables_.GetName(r->label), r->back, r->score);
    }
    return lattice;
  }

  vok::SymbolTable syllables_;
  vok::StringMap keyboard_;
  vok::BackTraceTable table_{1000, 50, 1};
};

// The tab separator adds a frame that repeats the previous frame's records, and the next syllable
// starts there: A1 starts at frame 3 in "XI\tAN". A leading or repeated tab adds no frame, while a
// trailing one does. A tone key likewise repeats frame 4 as frame 5, and a key that extends
// nothing leaves the table without records.
TEST_F(KeyboardEngineTest, LatticeGoldens) {
  struct Case {
    const char* name;
    std::string keys;
    bool short_hand;
    Lattice expected;
  };
  // In complete mode a syllable enters only once all its letters are typed: after "XIA", frame 3
  // holds XIA4 from 0 and A1 from 2, the latter 200 below. In short-hand a syllable whose letters
  // only begin with the keys also enters, 160 below a completed one, and scores stay relative to
  // the step's best. At frame 1 nothing is complete, so all three read 0. At frame 3, AN1 reads
  // -200 - 160 = -360.
  const Case cases[] = {
      {"complete key sequences",
       "XIAN",
       false,
       {{2, {{"XI1", 0, 0}}},
        {3, {{"XIA4", 0, 0}, {"A1", 2, -200}}},
        {4, {{"XIAN1", 0, 0}, {"AN1", 2, -200}}}}},
      {"short-hand",
       "XIAN",
       true,
       {{1, {{"XI1", 0, 0}, {"XIA4", 0, 0}, {"XIAN1", 0, 0}}},
        {2, {{"XI1", 0, 0}, {"XIA4", 0, -160}, {"XIAN1", 0, -160}}},
        {3, {{"XIA4", 0, 0}, {"A1", 2, -200}, {"XIAN1", 0, -160}, {"AN1", 2, -360}}},
        {4, {{"XIAN1", 0, 0}, {"AN1", 2, -200}}}}},
      {"a separator between two key sequences",
       "XI\tAN",
       false,
       {{2, {{"XI1", 0, 0}}}, {3, {{"XI1", 0, 0}}}, {4, {{"A1", 3, 0}}}, {5, {{"AN1", 3, 0}}}}},
      {"separators with nothing to separate are no frames",
       "\tXI\t\tAN\t",
       false,
       {{2, {{"XI1", 0, 0}}},
        {3, {{"XI1", 0, 0}}},
        {4, {{"A1", 3, 0}}},
        {5, {{"AN1", 3, 0}}},
        {6, {{"AN1", 3, 0}}}}},
      {"a separator after an incomplete sequence, short-hand",
       "X\tA",
       true,
       {{1, {{"XI1", 0, 0}, {"XIA4", 0, 0}, {"XIAN1", 0, 0}}},
        {2, {{"XI1", 0, 0}, {"XIA4", 0, 0}, {"XIAN1", 0, 0}}},
        {3, {{"A1", 2, 0}, {"AN1", 2, -160}}}}},
      {"toned keys and lower case",
       "xian1",
       false,
       {{2, {{"XI1", 0, 0}}},
        {3, {{"XIA4", 0, 0}, {"A1", 2, -200}}},
        {4, {{"XIAN1", 0, 0}, {"AN1", 2, -200}}},
        {5, {{"XIAN1", 0, 0}, {"AN1", 2, -200}}}}},
      {"a key that extends nothing stops the lattice", "XXI", false, {}},
  };
  // SCOPED_TRACE tags any failure with the case name, and each case gets its own engine.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto engine = Engine(c.short_hand);
    EXPECT_EQ(Run(engine.get(), c.keys), c.expected);
  }
}

TEST_F(KeyboardEngineTest, KeyResults) {
  auto engine = Engine(false);
  engine->StartUtterance();
  EXPECT_EQ(engine->best_score(), 0);  // the first key starts a theory with score 0
  EXPECT_EQ(engine->ProcessKey('x'), CPLEngine::kKeyTaken);
  EXPECT_EQ(engine->theory_count(), 1);
  // This is the frame count after the first key: the baseline the unknown keys must leave
  // unchanged.
  const int frames = engine->frames();
  struct Case {
    uint8_t key;
    int expected;
  };
  // An upper-case letter outside the map, a byte above ASCII and a space are all refused.
  for (const Case& c : {Case{'Q', CPLEngine::kUnknownKey}, Case{0xB0, CPLEngine::kUnknownKey},
                        Case{' ', CPLEngine::kUnknownKey}}) {
    EXPECT_EQ(engine->ProcessKey(c.key), c.expected) << int{c.key};
    EXPECT_EQ(engine->frames(), frames);  // unknown keys change nothing
    EXPECT_EQ(engine->theory_count(), 1);
  }
  // Both a newline and a zero byte report the end of keys. The letter after them is still taken,
  // and complete_count then reads 1.
  EXPECT_EQ(engine->ProcessKey('\n'), CPLEngine::kEndOfKeys);
  EXPECT_EQ(engine->ProcessKey(0), CPLEngine::kEndOfKeys);
  EXPECT_EQ(engine->ProcessKey('I'), CPLEngine::kKeyTaken);
  EXPECT_EQ(engine->complete_count(), 1);
  // The finish runs once: a second one (the system's after ProcessString)
  // adds no frame.
  engine->FinishUtterance();
  const int finished = table_.frames_completed();
  engine->FinishUtterance();
  EXPECT_EQ(table_.frames_completed(), finished);
  // After the finish, even a mapped key reports the end of keys.
  EXPECT_EQ(engine->ProcessKey('A'), CPLEngine::kEndOfKeys);
}

// The finish leaves the last key step's best score as the table's final
// score: 0 after a step that entered syllables (scores are relative to each
// step's best), the empty score after one that entered none.
TEST_F(KeyboardEngineTest, TheFinalScoreIsTheLastStepsBest) {
  const struct {
    const char* keys;
    int32_t final_score;
  } cases[] = {{"XIA", 0}, {"XIX", vok::kEmptyScore}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    auto engine = Engine(false);
    Run(engine.get(), c.keys);
    EXPECT_EQ(table_.final_score(), c.final_score);
  }
}

// Neither an empty map nor null tables stop the tab from being taken, or newline and zero from
// ending the keys; only letters are refused.
TEST_F(KeyboardEngineTest, TheSeparatorAndTheEndKeyWorkWhateverTheMapHolds) {
  vok::StringMap empty(4);
  CPLEngine engine(&syllables_, &empty, &table_);
  engine.StartUtterance();
  EXPECT_EQ(engine.ProcessKey('X'), CPLEngine::kUnknownKey);
  EXPECT_EQ(engine.ProcessKey('\t'), CPLEngine::kKeyTaken);
  EXPECT_EQ(engine.ProcessKey('\n'), CPLEngine::kEndOfKeys);
  CPLEngine without(nullptr, nullptr, &table_);
  without.StartUtterance();
  EXPECT_EQ(without.ProcessKey('X'), CPLEngine::kUnknownKey);
  EXPECT_EQ(without.ProcessKey(0), CPLEngine::kEndOfKeys);
}

TEST_F(KeyboardEngineTest, LongShortHandInputKeepsEnteringSyllables) {
  // Every key an initial: each syllable is a new one. Scores relative to
  // each step's best never run out.
  auto engine = Engine(true);
  const Lattice lattice = Run(engine.get(), std::string(1500, 'X'));
  // There is one frame per key, frames 1 to 1500. Each holds XI1, XIA4 and XIAN1 started one frame
  // earlier, since each X begins the letters of all three.
  ASSERT_EQ(lattice.size(), 1500u);
  EXPECT_EQ(lattice.at(1500).size(), 3u);
  for (const auto& [frame, entries] : lattice) {
    for (const auto& [name, start, score] : entries) {
      EXPECT_EQ(start, frame - 1);
      EXPECT_EQ(score, 0);
    }
  }
}

TEST_F(KeyboardEngineTest, KeysStopWhereTheTableEnds) {
  auto engine = Engine(true);
  engine->StartUtterance();
  // Each of the first kMaxKeys keys is taken and the next one ends the keys. The finish then fills
  // the table to its last frame, and frame kMaxKeys still holds a best record.
  for (int i = 0; i < CPLEngine::kMaxKeys; ++i) ASSERT_EQ(engine->ProcessKey('X'), CPLEngine::kKeyTaken) << i;
  EXPECT_EQ(engine->ProcessKey('X'), CPLEngine::kEndOfKeys);
  engine->FinishUtterance();
  EXPECT_EQ(table_.frames_completed(), vok::BackTraceTable::kMaxFrame);
  EXPECT_GE(table_.BestRecordInFrame(CPLEngine::kMaxKeys), 0);
}

TEST_F(KeyboardEngineTest, Header) {
  // The log is captured, and logging resources are installed only around PrintHeader, then
  // cleared.
  vok_test::CapturedLog log;
  vok::Resources verbose;
  vok::SetLogResources(&verbose);
  auto engine = Engine(true);
  engine->PrintHeader();
  vok::SetLogResources(nullptr);
  // Ten key sequences; the tree holds the root, X-I-A-N-1 with the branches
  // of XI1 and XIA4, and A-N-1 with the branch of A1.
  EXPECT_EQ(engine->key_symbols().GetCount(), 10);
  EXPECT_EQ(engine->key_tree().node_count(), 1 + 5 + 2 + 3 + 1);
  const auto memory = engine->GetMemoryUsage();
  const std::string rule27(27, '-'), rule26(26, '-');
  char expected[512];
  // The expected layout is a title, a 27-dash rule, four labels left-aligned in 12 columns with
  // their values (12 nodes, 10 symbols, the -160 frame penalty, the memory usage), then a 26-dash
  // rule.
  std::snprintf(expected, sizeof expected,
                "\nCPLEngine header\n%s\n%-12s    %d\n%-12s    %d\n%-12s    %d\n%-12s    %d\n%s\n",
                rule27.c_str(), "# Nodes:", 12, "# Symbols:", 10, "Frame penalty", -160,
                "Memory usage:", static_cast<int>(memory), rule26.c_str());
  EXPECT_EQ(log.Text(), expected);
}

}  // namespace
