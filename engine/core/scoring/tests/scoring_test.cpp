/*
 * Tests for Scoring and SegmentWords that use only their public calls. Each ScoringTest fixture
 * gets a fresh Scoring and clears recorded errors before and after, so ErrorRecorded checks see
 * only that test's errors. Sentence statistics are read through the Sentence helper after each
 * CompareSentences, while totals and counters build up across the calls of one test. The alignment
 * is checked against a recursive weighted edit distance on random short sentences. The
 * segmentation tests build small symbol tables and read ids[0] as the number of words found.
 */
#include "engine/core/scoring/scoring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/containers/string_map.h"
#include "engine/core/containers/symbol_table.h"
#include "engine/core/files/messages.h"
#include "engine/core/tests/test_support.h"

namespace {

using vok::Scoring;

struct Stats {
  int sub = 0, ins = 0, del = 0, words = 0;
  float percent = 0;
};

Stats Sentence(const Scoring& s) {
  Stats r;
  s.GetSentenceStats(&r.sub, &r.ins, &r.del, &r.words, &r.percent);
  return r;
}

class ScoringTest : public ::testing::Test {
 protected:
  void SetUp() override { vok::ErrorClear(); }
  void TearDown() override { vok::ErrorClear(); }
  Scoring scoring_;
};

// Every case runs on the same object, so totals build up across cases; only the per-sentence
// counts are checked. The "a\tb\r\n" case shows that tabs, carriage returns and newlines separate
// words the way spaces do.
TEST_F(ScoringTest, EdgeCases) {
  struct Case {
    const char* reference;
    const char* hypothesis;
    bool case_sensitive;
    int sub, ins, del, words;
  };
  const Case cases[] = {
      {"a b c", "a x c", false, 1, 0, 0, 3}, {"a b", "a b c", false, 0, 1, 0, 2},
      {"a b c", "a c", false, 0, 0, 1, 3},   {"A", "a", false, 0, 0, 0, 1},
      {"A", "a", true, 1, 0, 0, 1},          {"a\tb\r\n", "a b", false, 0, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.reference << " / " << c.hypothesis);
    ASSERT_EQ(scoring_.CompareSentences(c.reference, c.hypothesis, c.case_sensitive), 0);
    const Stats s = Sentence(scoring_);
    EXPECT_EQ(s.sub, c.sub);
    EXPECT_EQ(s.ins, c.ins);
    EXPECT_EQ(s.del, c.del);
    EXPECT_EQ(s.words, c.words);
  }
}

TEST_F(ScoringTest, PercentAndTotals) {
  ASSERT_EQ(scoring_.CompareSentences("a b c", "a x c", false), 0);
  // One substitution in three words gives 1 x 100 / 3 = 33.3.
  EXPECT_NEAR(Sentence(scoring_).percent, 33.3f, 0.05f);
  ASSERT_EQ(scoring_.CompareSentences("a b c", "a c", false), 0);
  // A single deletion has the deletion cost of 10 and nothing else.
  EXPECT_EQ(scoring_.last_cost(), 10);
  ASSERT_EQ(scoring_.CompareSentences("d", "d", false), 0);
  int sub, ins, del, words;
  float percent;
  // The totals cover all three sentences: 1 substitution + 1 deletion = 2 errors over 3 + 3 + 1 =
  // 7 words, which is 200 / 7, about 28.57 percent; only "d" / "d" has no errors.
  scoring_.GetTotalStats(&sub, &ins, &del, &words, &percent);
  EXPECT_EQ(sub, 1);
  EXPECT_EQ(del, 1);
  EXPECT_EQ(ins, 0);
  EXPECT_EQ(words, 7);
  EXPECT_NEAR(percent, 200.0f / 7.0f, 1e-4);
  EXPECT_EQ(scoring_.sentences(), 3);
  EXPECT_EQ(scoring_.correct_sentences(), 1);
}

// A reference made only of spaces fails before anything is counted, so words stays 0 and percent
// is -1. An empty hypothesis still returns -1 but counts the sentence, with every reference word
// deleted.
TEST_F(ScoringTest, EmptySentences) {
  EXPECT_EQ(scoring_.CompareSentences("  ", "a", false), -1);
  EXPECT_TRUE(vok::ErrorRecorded("errGetRefWordsFailed"));
  EXPECT_EQ(scoring_.sentences(), 0);
  EXPECT_EQ(Sentence(scoring_).percent, -1.0f);
  EXPECT_EQ(scoring_.CompareSentences("a b", "", false), -1);
  EXPECT_TRUE(vok::ErrorRecorded("errGetHypWordsFailed"));
  const Stats s = Sentence(scoring_);
  EXPECT_EQ(s.del, 2);
  EXPECT_EQ(s.words, 2);
  EXPECT_EQ(scoring_.sentences(), 1);
}

// Inserted words are keyed by the hypothesis word with "<INS>", and matched words are paired with
// themselves. The second sentence adds ("b", "<DEL>") after the earlier ("b", "b") link, and "a"
// matched twice reaches count 2.
TEST_F(ScoringTest, ConfusionMapGetsPairs) {
  vok::StringMap map(100);
  scoring_.SetConfusionMap(&map);
  ASSERT_EQ(scoring_.CompareSentences("a b", "a b c", false), 0);
  ASSERT_NE(map.Lookup("c"), nullptr);
  EXPECT_STREQ(map.Lookup("c")->record->value, "<INS>");
  EXPECT_STREQ(map.Lookup("a")->record->value, "a");
  ASSERT_EQ(scoring_.CompareSentences("a b", "a", false), 0);
  const vok::StringMap::ValueLink* b = map.Lookup("b");
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->record->value, "b");
  EXPECT_STREQ(b->next->record->value, "<DEL>");
  EXPECT_EQ(map.Lookup("a")->record->count, 2);
}

// "uh" is dropped from the hypothesis, which leaves "a b" with no insertion. A leading "uh" in the
// reference is kept, so "uh a" against "a" gives one deletion.
TEST_F(ScoringTest, IgnoredWordsExceptTheFirst) {
  scoring_.SetIgnoredWords({"uh"});
  ASSERT_EQ(scoring_.CompareSentences("a b", "a uh b uh", false), 0);
  EXPECT_EQ(Sentence(scoring_).ins, 0);
  ASSERT_EQ(scoring_.CompareSentences("uh a", "a", false), 0);
  EXPECT_EQ(Sentence(scoring_).del, 1);  // the first word stays
}

// 199 words is the most a sentence may hold; a 200th word is refused, and the refused sentence is
// not counted in sentences().
TEST_F(ScoringTest, LongSentencesAreRefused) {
  std::string words;
  for (int i = 0; i < 199; ++i) words += "w ";
  EXPECT_EQ(scoring_.CompareSentences(words.c_str(), words.c_str(), false), 0);
  words += "w";
  EXPECT_EQ(scoring_.CompareSentences(words.c_str(), "w", false), -1);
  EXPECT_TRUE(vok::ErrorRecorded("errSentenceTooLong"));
  EXPECT_EQ(scoring_.sentences(), 1);
}

// Log output goes to a scratch file that is read back after the stream is reset. The first print
// writes nothing, because with nothing compared percent is -1.
TEST_F(ScoringTest, PrintsThroughTheLog) {
  std::FILE* log = vok_test::ScratchStream();
  ASSERT_NE(log, nullptr);
  vok::SetLogStream(log);
  scoring_.PrintSentenceStats();  // nothing compared: percent -1, nothing printed
  ASSERT_EQ(scoring_.CompareSentences("a b c", "a x c", false), 0);
  scoring_.PrintSentenceStats();
  scoring_.PrintTotalStats();
  vok::SetLogStream(nullptr);
  std::rewind(log);
  char text[256] = {};
  const std::size_t n = std::fread(text, 1, sizeof text - 1, log);
  std::fclose(log);
  EXPECT_EQ(std::string(text, n),
            "ERRORS: 0 ins 0 del 1 sub 3 wds (33.3%)\nTOTALS: 0 ins 0 del 1 sub 3 wds (33.3%)\n");
}

// Weighted edit distance by plain recursion over every alignment.
int BruteForceCost(const std::vector<std::string>& r, std::size_t i, const std::vector<std::string>& h,
                   std::size_t j) {
  // Once the reference is used up, each remaining hypothesis word is an insertion at 10; the next
  // line does the same for deletions.
  if (i == r.size()) return 10 * static_cast<int>(h.size() - j);
  if (j == h.size()) return 10 * static_cast<int>(r.size() - i);
  // The diagonal step costs 0 for equal words and 15 for a substitution. The recursion is
  // exponential, but at most six words per side keeps it small.
  const int diagonal = BruteForceCost(r, i + 1, h, j + 1) + (r[i] == h[j] ? 0 : 15);
  const int deletion = BruteForceCost(r, i + 1, h, j) + 10;
  const int insertion = BruteForceCost(r, i, h, j + 1) + 10;
  return std::min({diagonal, deletion, insertion});
}

// The fixed seed makes the 400 rounds repeatable. ins - del must equal the length difference,
// because each hypothesis word is matched, substituted or inserted, and each reference word is
// matched, substituted or deleted.
TEST_F(ScoringTest, MatchesBruteForceEditDistance) {
  std::mt19937 random(8106);
  const char* vocabulary[] = {"a", "b", "c", "d"};
  for (int round = 0; round < 400; ++round) {
    std::vector<std::string> ref(1 + random() % 6);
    std::vector<std::string> hyp(1 + random() % 6);
    std::string ref_text, hyp_text;
    for (auto& w : ref) {
      w = vocabulary[random() % 4];
      ref_text += w + " ";
    }
    for (auto& w : hyp) {
      w = vocabulary[random() % 4];
      hyp_text += w + " ";
    }
    SCOPED_TRACE(ref_text + "/ " + hyp_text);
    ASSERT_EQ(scoring_.CompareSentences(ref_text.c_str(), hyp_text.c_str(), true), 0);
    const Stats s = Sentence(scoring_);
    const int expected = BruteForceCost(ref, 0, hyp, 0);
    EXPECT_EQ(scoring_.last_cost(), expected);
    EXPECT_EQ(10 * s.ins + 10 * s.del + 15 * s.sub, expected);
    EXPECT_EQ(s.ins - s.del, static_cast<int>(hyp.size()) - static_cast<int>(ref.size()));
    EXPECT_LE(s.sub + s.del, static_cast<int>(ref.size()));
  }
}

// Trace of "abcab" with a maximum length of 3: at 0 the longest known word is "abc", then "ab" at
// 3. In "xabz", "x" matches nothing and the search steps one byte; "ab" is found and "z" is left
// over.
TEST(SegmentWordsTest, GreedyLongestMatch) {
  vok::SymbolTable words(4);
  words.Add("ab");
  words.Add("abc");
  uint16_t ids[16];
  ASSERT_EQ(vok::SegmentWords(words, 3, "abcab", ids, 16), 0);
  ASSERT_EQ(ids[0], 2);
  EXPECT_EQ(ids[1], words.Find("abc"));
  EXPECT_EQ(ids[2], words.Find("ab"));
  ASSERT_EQ(vok::SegmentWords(words, 3, "xabz", ids, 16), 0);
  ASSERT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], words.Find("ab"));
  ASSERT_EQ(vok::SegmentWords(words, 3, "", ids, 16), 0);
  EXPECT_EQ(ids[0], 0);
}

// One-byte candidates are never looked up, so "a" is never found even though it is in the table.
TEST(SegmentWordsTest, SingleBytesAreNeverLookedUp) {
  vok::SymbolTable words(4);
  words.Add("a");
  uint16_t ids[4];
  vok::SegmentWords(words, 3, "aaa", ids, 4);
  EXPECT_EQ(ids[0], 0);
}

TEST(SegmentWordsTest, NeverSplitsADoubleByteCharacter) {
  // GB2312: \xB0\xA1 and \xB0\xA2 are two characters; the bytes \xA1\xB0
  // across their boundary form a known "word" that a byte-wise step would
  // match.
  vok::SymbolTable words(8);
  words.Add("\xA1\xB0");
  words.Add("\xB0\xA2");
  uint16_t ids[8];
  // From 0 the candidates are whole characters, "\xB0\xA1\xB0\xA2" and "\xB0\xA1", and neither is
  // known. The search then steps a whole character to 2, where "\xB0\xA2" matches, so the
  // "\xA1\xB0" that straddles the boundary is never tried.
  ASSERT_EQ(vok::SegmentWords(words, 4, "\xB0\xA1\xB0\xA2", ids, 8), 0);
  ASSERT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], words.Find("\xB0\xA2"));
  // A three-byte candidate would cut the second character: not tried.
  words.Add("\xB0\xA1\xB0");
  ASSERT_EQ(vok::SegmentWords(words, 3, "\xB0\xA1\xB0\xA2", ids, 8), 0);
  ASSERT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], words.Find("\xB0\xA2"));
  // Mixed text: ASCII bytes step one at a time.
  words.Add("x\xB0");
  // "x\xB0" would end in the middle of a character, so it is not tried; after "x" the next step
  // finds "\xB0\xA2".
  ASSERT_EQ(vok::SegmentWords(words, 4, "x\xB0\xA2", ids, 8), 0);
  ASSERT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], words.Find("\xB0\xA2"));
}

// 400 bytes are cut to 255: 127 copies of "ab" fill 254 bytes and the lone "a" that is left
// matches nothing. With a capacity of 4, only 3 ids fit after the count.
TEST(SegmentWordsTest, BoundsTextAndIds) {
  vok::SymbolTable words(4);
  words.Add("ab");
  std::string text;
  for (int i = 0; i < 200; ++i) text += "ab";
  uint16_t ids[200];
  ASSERT_EQ(vok::SegmentWords(words, 2, text.c_str(), ids, 200), 0);
  EXPECT_EQ(ids[0], 127);  // 255 bytes kept
  uint16_t few[4];
  ASSERT_EQ(vok::SegmentWords(words, 2, text.c_str(), few, 4), 0);
  EXPECT_EQ(few[0], 3);
}

}  // namespace
