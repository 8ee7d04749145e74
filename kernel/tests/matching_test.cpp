/*
 * Tests the matching kernel: ScoredList's bounded ordering, the dictionary's segment-count filter
 * and final distance limit, how learned dictionaries load, the two segment distances, and
 * reranking by segments. The dictionary tests write feature, segment-list and cluster files into a
 * temporary directory with the kernel's own writers, then load them through RecognitionDictionary.
 * Each expectation therefore covers both the file format and the matching. The reranking tests get
 * their stored lists and codes from lookups over a map instead of files.
 */
#include <gtest/gtest.h>

#include <map>

#include "kernel/recognition_dictionary.h"
#include "kernel/scored_list.h"
#include "kernel/segment_distance.h"
#include "kernel/segment_reranker.h"
#include "kernel/tests/synthetic_dictionary.h"
#include "platform/file_access.h"
#include "platform/system_info.h"
#include "tests/support/temporary_directory.h"

namespace {

using kernel::CodePage;
using kernel::ScoredEntry;
using kernel::ScoredList;
using kernel::SegmentList;
using kernel::SegmentRecord;

// Flattens the list into (score, record) pairs in stored order, so a whole list can be checked
// with one EXPECT_EQ.
std::vector<std::pair<std::int32_t, std::int32_t>> Pairs(const ScoredList& list) {
  std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
  for (const ScoredEntry& entry : list.entries()) pairs.push_back({entry.score, entry.record});
  return pairs;
}

// With capacity 3, the first three inserts fill the list as (3, 2), (5, 1), (5, 3), and its worst
// score is 5.
TEST(ScoredListTest, KeepsLowestScoresWithEarlierFirstOnTies) {
  ScoredList list(3);
  list.Insert(5, 1);
  list.Insert(3, 2);
  // On a tie the earlier insert stays ahead, so record 1 precedes record 3 although both score 5.
  list.Insert(5, 3);
  list.Insert(5, 4);  // not strictly better than the worst
  EXPECT_EQ(Pairs(list), (std::vector<std::pair<std::int32_t, std::int32_t>>{{3, 2}, {5, 1}, {5, 3}}));
  // A score of 4 beats the worst 5 and goes between 3 and the 5s. The last entry, record 3, is
  // pushed out and the earlier-inserted record 1 is kept.
  list.Insert(4, 5);
  EXPECT_EQ(Pairs(list), (std::vector<std::pair<std::int32_t, std::int32_t>>{{3, 2}, {4, 5}, {5, 1}}));
}

// A list of capacity zero must drop every insert instead of keeping one entry.
TEST(ScoredListTest, CapacityZeroKeepsNothing) {
  ScoredList list(0);
  list.Insert(1, 1);
  EXPECT_TRUE(list.empty());
}

// Dictionaries written into a temporary folder and loaded from there.
class DictionaryMatchTest : public ::testing::Test {
 protected:
  // Builds a path to a named file inside this fixture's temporary directory.
  std::string Path(const std::string& name) const {
    return platform::JoinPath(directory_.path().string(), name);
  }

  // The files written in these tests reuse this layout's bounds and divisors, so loading finds
  // them consistent with the base layout.
  kernel::DictionaryLayout layout_ = kernel_testing::TestLayout(CodePage::kBig5);
  testing_support::TemporaryDirectory directory_;
};

// Builds count identical segments ending at (40, 40); the segment-count filter test depends only
// on the length of the list.
SegmentList ListOf(std::size_t count) {
  SegmentList list;
  for (std::size_t i = 0; i < count; ++i) list.push_back({1, static_cast<std::uint8_t>(i + 1), 40, 40, 0});
  return list;
}

TEST_F(DictionaryMatchTest, SegmentCountFilterKeepsTheToleranceAndNoMore) {
  // The cell has 12 segments: the tolerance is max(12 / 2, 5) = 6.
  const std::vector<std::size_t> counts = {18, 19, 6, 5, 12};
  std::vector<kernel::FeatureRecord> records;
  std::vector<SegmentList> lists;
  std::vector<std::int32_t> members;
  // Record k gets all-zero features, segment count counts[k] and its own code, and every record
  // joins the single cluster.
  for (std::size_t k = 0; k < counts.size(); ++k) {
    records.push_back({std::vector<std::uint8_t>(224, 0), static_cast<std::uint16_t>(0x40A4 + (k << 8))});
    lists.push_back(ListOf(counts[k]));
    members.push_back(static_cast<std::int32_t>(k));
  }
  platform::WriteWholeFile(Path("f.dbs"), kernel::WriteFeatureFile(CodePage::kBig5, layout_.bounds,
                                                                   layout_.fine_divisors, records));
  platform::WriteWholeFile(Path("s.dbs"), kernel::WriteSegmentListFile(CodePage::kBig5, 1, 5, 1, lists));
  const std::vector<kernel::ClusterDefinition> clusters = {{std::vector<std::uint8_t>(80, 0), members}};
  platform::WriteWholeFile(Path("c.dbs"), kernel::WriteClusterFile(CodePage::kBig5, layout_.coarse_divisors,
                                                                   5, 100, 15, clusters));
  auto loaded =
      kernel::RecognitionDictionary::LoadBase(CodePage::kBig5, {Path("f.dbs"), Path("s.dbs")}, Path("c.dbs"));
  // std::get throws std::bad_variant_access if loading returned a LoadError, which fails the test.
  auto& dictionary = std::get<std::unique_ptr<kernel::RecognitionDictionary>>(loaded);

  // The cell's features equal every record's, so all records score alike and the result keeps them
  // in record order; only the segment-count filter decides which ones appear.
  kernel::CellDescription cell{std::vector<std::uint8_t>(224, 0), std::vector<std::uint8_t>(80, 0), 12};
  ScoredList result(kernel::kResultSize);
  kernel::MatchTrace trace;
  dictionary->Match(cell, result, &trace);
  // All five records pass the cluster mask. The filter drops 19 and 5, which differ from 12 by 7,
  // and keeps 18 and 6, which differ by exactly 6, and 12.
  EXPECT_EQ(trace.in_mask, 5u);
  EXPECT_EQ(trace.after_segment_filter, 3u);
  std::vector<std::int32_t> found;
  for (const ScoredEntry& entry : result.entries()) found.push_back(entry.record);
  EXPECT_EQ(found, (std::vector<std::int32_t>{0, 2, 4}));
}

TEST_F(DictionaryMatchTest, FinalDistanceLimitHoldsEvenForTheOnlyRecord) {
  // 224 x 68^2 = 1035776 lies below 0x100000, 224 x 69^2 = 1066464 above.
  const std::vector<kernel::FeatureRecord> records = {{std::vector<std::uint8_t>(224, 69), 0x40A4},
                                                      {std::vector<std::uint8_t>(224, 68), 0x41A4}};
  platform::WriteWholeFile(Path("l.dbs"), kernel::WriteFeatureFile(CodePage::kBig5, layout_.bounds,
                                                                   layout_.fine_divisors, records));
  // lsg.dbs is not written in this test.
  auto loaded = kernel::RecognitionDictionary::LoadLearned(layout_, {Path("l.dbs"), Path("lsg.dbs")});
  auto& dictionary = std::get<std::unique_ptr<kernel::RecognitionDictionary>>(loaded);
  // The all-zero cell lies at 224 x v^2 from a record of constant value v, so record 0 is over the
  // limit and record 1 alone remains.
  kernel::CellDescription cell{std::vector<std::uint8_t>(224, 0), std::vector<std::uint8_t>(80, 0), 3};
  ScoredList result(kernel::kResultSize);
  dictionary->Match(cell, result);
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result.entries()[0].record, 1);
  // The reported score is the distance shifted right by 5: 1035776 >> 5 = 32368.
  EXPECT_EQ(result.entries()[0].score, 1035776 >> 5);
}

TEST_F(DictionaryMatchTest, LearnedDictionaryWithDifferentDivisorsIsAMismatch) {
  auto divisors = layout_.fine_divisors;
  // A change to one fine divisor is enough for LoadLearned to refuse the file with kMismatch, even
  // though the file holds no records.
  divisors[0] = 99;
  platform::WriteWholeFile(Path("l.dbs"),
                           kernel::WriteFeatureFile(CodePage::kBig5, layout_.bounds, divisors, {}));
  auto loaded = kernel::RecognitionDictionary::LoadLearned(layout_, {Path("l.dbs"), Path("lsg.dbs")});
  ASSERT_TRUE(std::holds_alternative<kernel::LoadError>(loaded));
  EXPECT_EQ(std::get<kernel::LoadError>(loaded), kernel::LoadError::kMismatch);
}

TEST_F(DictionaryMatchTest, EmptyLearnedDictionaryAddsNothing) {
  // Neither file exists, yet loading succeeds with zero records. Matching must then leave the
  // entry already in the result untouched.
  auto loaded = kernel::RecognitionDictionary::LoadLearned(layout_, {Path("none.dbs"), Path("nonesg.dbs")});
  auto& dictionary = std::get<std::unique_ptr<kernel::RecognitionDictionary>>(loaded);
  EXPECT_EQ(dictionary->record_count(), 0u);
  ScoredList result(kernel::kResultSize);
  result.Insert(7, 3);
  dictionary->Match({std::vector<std::uint8_t>(224, 0), std::vector<std::uint8_t>(80, 0), 3}, result);
  EXPECT_EQ(Pairs(result), (std::vector<std::pair<std::int32_t, std::int32_t>>{{7, 3}}));
}

// Three joined strokes: right along the top, back left and down to height 30 + rise, then right
// and down. A nonzero rise moves the middle joint, so the list differs a little from Zigzag(0).
SegmentList Zigzag(int rise) {
  return {{10, 10, 70, 10, 1},
          {70, 10, 10, static_cast<std::uint8_t>(30 + rise), 17},
          {10, static_cast<std::uint8_t>(30 + rise), 70, 70, 16}};
}

TEST(SegmentDistanceTest, IdenticalListsAreAtZeroAndOthersFurther) {
  // Right, down, then down and left: no connecting stroke among them.
  const SegmentList a = {{10, 10, 70, 10, 1}, {70, 10, 70, 70, 17}, {70, 70, 30, 90, 16}};
  EXPECT_EQ(kernel::SegmentDistanceA(a, a), 0);
  EXPECT_EQ(kernel::SegmentDistanceB(a, a), 0);
  // The zigzag's middle stroke runs left with joins on both sides: on the
  // walked side it takes no part in the matching, and, unmatched, adds half
  // its length, (60 + 20) / 2.
  EXPECT_EQ(kernel::SegmentDistanceA(Zigzag(0), Zigzag(0)), 40);
  // Such a stroke joined only before it adds four and a half times its length.
  EXPECT_EQ(kernel::SegmentDistanceA(SegmentList{{70, 10, 10, 30, 16}}, a), 360);
  // Unlike A, which gives exactly 40, distance B for the identical zigzags is above zero.
  EXPECT_GT(kernel::SegmentDistanceB(Zigzag(0), Zigzag(0)), 0);
  const SegmentList b = {{40, 5, 40, 75, 0}};
  EXPECT_GT(kernel::SegmentDistanceA(a, b), 0);
  // Under distance B, a single vertical stroke is further from a than Zigzag(10) is.
  EXPECT_GT(kernel::SegmentDistanceB(a, b), kernel::SegmentDistanceB(a, Zigzag(10)));
  // With an empty first list, A gives zero while B gives a positive distance.
  EXPECT_EQ(kernel::SegmentDistanceA({}, a), 0);
  EXPECT_GT(kernel::SegmentDistanceB({}, a), 0);
}

// Candidates whose stored lists and codes come from maps.
class RerankTest : public ::testing::Test {
 protected:
  // Bundles the code page, the value 5, a list lookup and a code lookup that gives 0x40A4 for
  // every record. The list lookup returns an empty span for records missing from lists_; otherwise
  // it returns a span into lists_ through the captured this, so lists_ must stay unchanged while
  // the context is in use.
  kernel::RerankContext Context(CodePage code_page) {
    return {code_page, 5,
            [this](std::int32_t record) {
              const auto found = lists_.find(record);
              return found == lists_.end() ? std::span<const SegmentList>()
                                           : std::span<const SegmentList>(found->second);
            },
            [](std::int32_t) { return std::uint16_t{0x40A4}; }};
  }

  std::map<std::int32_t, std::vector<SegmentList>> lists_;
  // The cell is Zigzag(0), so record 12, which stores that same list, is nearest by segments.
  const SegmentList cell_ = Zigzag(0);
};

TEST_F(RerankTest, CandidateWithMatchingSegmentsMovesToTheTop) {
  lists_ = {{10, {{{40, 5, 40, 75, 0}}}}, {11, {Zigzag(20)}}, {12, {Zigzag(0)}}};
  for (const CodePage code_page : {CodePage::kBig5, CodePage::kGb2312}) {
    std::vector<ScoredEntry> table = {{100, 10}, {110, 11}, {120, 12}};
    // In both code pages the call returns 2, record 12 moves from last to first, and record 10,
    // which holds one vertical stroke, ends last.
    EXPECT_EQ(kernel::RerankBySegments(table, cell_, Context(code_page)), 2u);
    EXPECT_EQ(table[0].record, 12);
    EXPECT_EQ(table[2].record, 10);
  }
}

TEST_F(RerankTest, NothingMovesInTheCasesThatKeepTheOrder) {
  lists_ = {{10, {{{40, 5, 40, 75, 0}}}},
            {11, {Zigzag(20)}},
            {12, {Zigzag(0)}},
            {1086, {{{40, 5, 40, 75, 0}}}},
            {1292, {Zigzag(0)}}};
  // Each case must keep its order: a single candidate, a top record with no stored lists, the
  // nearest already first, records 1086 and 1292 at the ends, and a second score of zero.
  const std::vector<std::pair<const char*, std::vector<ScoredEntry>>> cases = {
      {"one candidate", {{100, 10}}},
      {"top without lists", {{100, 99}, {110, 11}, {120, 12}}},
      {"best already first", {{100, 12}, {110, 11}, {120, 10}}},
      {"kept pair", {{100, 1086}, {110, 11}, {120, 1292}}},
      {"second scores zero", {{0, 10}, {0, 11}, {120, 12}}},
  };
  for (const auto& [name, original] : cases) {
    std::vector<ScoredEntry> table = original;
    kernel::RerankBySegments(table, cell_, Context(CodePage::kBig5));
    for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].record, original[i].record) << name;
  }
  std::vector<ScoredEntry> table = {{100, 10}, {110, 11}, {120, 12}};
  // With an empty cell list the call returns 0.
  EXPECT_EQ(kernel::RerankBySegments(table, {}, Context(CodePage::kBig5)), 0u);
}

}  // namespace
