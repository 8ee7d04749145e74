/*
 * Tests the dictionary-building tool from its inputs to its outputs: stroke medians parsed from
 * JSON and loaded from a folder, code-page mapping in both directions, seeded ink synthesis, the
 * symmetry of segment distances, and base dictionaries built from a handful of characters. The
 * builder tests write the three built files into a temporary folder, load them into kernel::Olzun
 * and recognize ink made with the builder's own style and seed helpers. They therefore rely on
 * DictionaryStyle, DictionarySeed, ProbeVariant and ProbeSeed giving the same samples the builder
 * drew. WriteBaseFiles is shared by two of those tests.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/cell.h"
#include "kernel/cluster_file.h"
#include "kernel/feature_file.h"
#include "kernel/olzun.h"
#include "kernel/segment_distance.h"
#include "kernel/segment_extractor.h"
#include "kernel/segment_list_file.h"
#include "platform/file_access.h"
#include "platform/system_info.h"
#include "tests/support/temporary_directory.h"
#include "tools/build_dictionaries/code_page_map.h"
#include "tools/build_dictionaries/dictionary_builder.h"
#include "tools/build_dictionaries/ink_synthesis.h"
#include "tools/build_dictionaries/stroke_data.h"

namespace {

using build_dictionaries::CodePageMap;
using kernel::CodePage;

// The text has a "strokes" key ahead of "medians", which must be skipped. The second stroke has
// inner spaces, a negative coordinate and a fraction, so the parser must accept JSON whitespace,
// signs and non-integers.
TEST(StrokeDataTest, ParsesMedians) {
  const auto medians = build_dictionaries::ParseMedians(
      R"({"strokes": ["M 1 2 Z"], "medians": [[[121, 393], [193, 372]], [[ 5 ,-6 ], [7.5, 8]]]})");
  ASSERT_TRUE(medians);
  ASSERT_EQ(medians->size(), 2u);
  EXPECT_EQ((*medians)[0].size(), 2u);
  EXPECT_DOUBLE_EQ((*medians)[0][1].x, 193);
  EXPECT_DOUBLE_EQ((*medians)[1][0].y, -6);
  EXPECT_DOUBLE_EQ((*medians)[1][1].x, 7.5);
}

// A "medians" key inside a nested object or inside a string value must not be taken. Only the
// top-level key counts, so the result is the [[[5, 6]]] at the end.
TEST(StrokeDataTest, TakesTheTopLevelMediansOnly) {
  const auto medians = build_dictionaries::ParseMedians(
      R"({"radical": {"medians": [[[1, 2]]]}, "note": "\"medians\": [[[3, 4]]]", "medians": [[[5, 6]]]})");
  ASSERT_TRUE(medians);
  ASSERT_EQ(medians->size(), 1u);
  EXPECT_DOUBLE_EQ((*medians)[0][0].x, 5);
}

TEST(StrokeDataTest, RefusesMalformedMedians) {
  // Every text is refused. The cases are: empty input, a non-object, a missing key, an empty
  // medians array, an empty stroke and a one-coordinate point. Also refused: unbalanced brackets,
  // trailing text, a key only nested or quoted, and a string in place of the array. 3e9 and -16385
  // both lie beyond kMaxMedianCoordinate (16384), and 1e999 overflows a double.
  for (const char* json :
       {"", "[]", R"({"strokes": []})", R"({"medians": []})", R"({"medians": [[[1, 2], [3]]]})",
        R"({"medians": [[]]})", R"({"medians": [[[1, 2]])", R"({"medians": [[[1, 2]]]} x)",
        R"({"radical": {"medians": [[[1, 2]]]}})", R"({"note": "\"medians\": [[[3, 4]]]"})",
        R"({"medians": "[[[1, 2]]]"})", R"({"medians": [[[1, 2], [3e9, 4]]]})", R"({"medians": [[[1, -16385]]]})",
        R"({"medians": [[[1, 2], [3, 1e999]]]})"}) {
    EXPECT_FALSE(build_dictionaries::ParseMedians(json)) << json;
  }
}

TEST(StrokeDataTest, LoadsOneCharacterFilesAndListsTheRejected) {
  testing_support::TemporaryDirectory directory;
  const auto write = [&](const char* name, const char* text) {
    std::ofstream(directory.path() / name, std::ios::binary) << text;
  };
  // "二.json" has a point with one coordinate and must be rejected. "all.json" is not a
  // one-character name and "口.txt" is not .json, so both are skipped without being listed.
  write("十.json", R"({"medians": [[[100, 400], [900, 400]], [[500, 850], [500, -50]]]})");
  write("一.json", R"({"medians": [[[100, 400], [900, 400]]]})");
  write("二.json", R"({"medians": [[[100, 400], [900]]]})");
  write("all.json", R"({"medians": [[[1, 2]]]})");
  write("口.txt", R"({"medians": [[[1, 2]]]})");
  std::vector<std::string> rejected;
  const auto characters = build_dictionaries::LoadStrokeData(directory.path().string(), &rejected);
  // The result is sorted by name, so "一" comes before "十"; UTF-8 byte order follows code-point
  // order here.
  ASSERT_EQ(characters.size(), 2u);
  EXPECT_EQ(characters[0].utf8, "一");
  EXPECT_EQ(characters[1].utf8, "十");
  EXPECT_EQ(characters[1].medians.size(), 2u);
  ASSERT_EQ(rejected.size(), 1u);
  // Only the malformed one-character file is reported, and its entry is a path whose file name is
  // that file's.
  EXPECT_EQ(std::filesystem::path(rejected[0]).filename(), "二.json");
}

TEST(StrokeDataTest, AFolderThatCannotBeReadGivesNoCharacters) {
  testing_support::TemporaryDirectory directory;
  std::ofstream(directory.path() / "一.json", std::ios::binary) << R"({"medians": [[[100, 400], [900, 400]]]})";
  // A missing folder and a path that names a regular file both count as unreadable. Neither gives
  // characters or adds anything to `rejected`.
  for (const std::filesystem::path& folder : {directory.path() / "missing", directory.path() / "一.json"}) {
    std::vector<std::string> rejected;
    EXPECT_TRUE(build_dictionaries::LoadStrokeData(folder.string(), &rejected).empty()) << folder;
    EXPECT_TRUE(rejected.empty());
  }
}

// CodeOf returns the two bytes with the first byte in the low half, so GB2312 D2 BB becomes
// 0xBBD2. ASCII, a character outside the code page and text longer than one character all give
// nullopt.
TEST(CodePageMapTest, CodesInTheCallersForm) {
  struct Case {
    CodePage code_page;
    const char* utf8;
    std::optional<std::uint16_t> code;
  };
  const Case cases[] = {
      {CodePage::kGb2312, "一", 0xBBD2},  // D2 BB
      {CodePage::kBig5, "一", 0x40A4},    // A4 40
      {CodePage::kGb2312, "齄", 0xFEF7},  // last GB2312 character, F7 FE
      {CodePage::kGb2312, "a", std::nullopt},    {CodePage::kGb2312, "們", std::nullopt},  // traditional only
      {CodePage::kBig5, "们", std::nullopt},                                               // simplified only
      {CodePage::kGb2312, "一二", std::nullopt},
  };
  // Code 0 names no character and maps to the empty string.
  EXPECT_EQ(CodePageMap(CodePage::kGb2312).TextOf(0), "");
  for (const Case& c : cases) {
    const CodePageMap map(c.code_page);
    ASSERT_TRUE(map.valid());
    EXPECT_EQ(map.CodeOf(c.utf8), c.code) << c.utf8;
    // Only codes that exist are checked for the round trip back through TextOf.
    if (c.code) {
      EXPECT_EQ(map.TextOf(*c.code), c.utf8);
    }
  }
}

// The ink depends only on medians, style and seed: seed 7 twice gives identical points, and seed 8
// gives different ones. The output must parse as a stroke list with one or two strokes.
TEST(InkSynthesisTest, SameSeedSameInkOtherSeedOtherInk) {
  const std::vector<build_dictionaries::Median> medians = {{{100, 800}, {900, 800}},
                                                           {{500, 850}, {500, -50}}};
  const auto style = build_dictionaries::VeryHastyStyle();
  const auto a = build_dictionaries::SynthesizeInk(medians, style, 7);
  const auto b = build_dictionaries::SynthesizeInk(medians, style, 7);
  const auto c = build_dictionaries::SynthesizeInk(medians, style, 8);
  const auto same = [](const auto& x, const auto& y) {
    return x.size() == y.size() &&
           std::equal(x.begin(), x.end(), y.begin(), [](auto p, auto q) { return p.x == q.x && p.y == q.y; });
  };
  EXPECT_TRUE(same(a, b));
  EXPECT_FALSE(same(a, c));
  const auto view = wrendle::StrokeListView::Parse(a);
  ASSERT_TRUE(view);
  EXPECT_GE(view->stroke_count(), 1u);
  EXPECT_LE(view->stroke_count(), 2u);
}

// The builder compares each pair of a group's segment lists once: the
// re-ranking distance must not depend on which list is the cell's.
TEST(SegmentDistanceTest, SameEitherWayRound) {
  // Four characters, each inked with styles 1, 3, 5 and 7 under a per-character, per-sample seed,
  // give sixteen segment lists.
  const std::vector<std::vector<build_dictionaries::Median>> characters = {
      {{{200, 700}, {800, 700}}, {{100, 100}, {900, 100}}},
      {{{500, 850}, {450, 500}, {100, 0}}, {{500, 450}, {900, 0}}},
      {{{200, 700}, {200, 100}}, {{200, 700}, {800, 700}, {800, 100}}, {{200, 100}, {800, 100}}},
      {{{650, 800}, {250, 750}}, {{150, 450}, {850, 450}}, {{500, 750}, {500, -50}}}};
  std::vector<kernel::SegmentList> lists;
  for (std::size_t c = 0; c < characters.size(); ++c) {
    for (std::size_t n = 0; n < 4; ++n) {
      const auto ink = build_dictionaries::SynthesizeInk(
          characters[c], build_dictionaries::DictionaryStyle(n * 2 + 1), build_dictionaries::DictionarySeed(c, n));
      const auto view = wrendle::StrokeListView::Parse(ink);
      ASSERT_TRUE(view);
      const auto cell = kernel::TakeCell(*view);
      ASSERT_TRUE(cell);
      lists.push_back(
          kernel::ExtractSegments(kernel::SegmentMode::kQuick, cell->points, kernel::kKernelSegmentLimit).segments);
    }
  }
  // Counting the pairs of unequal size proves the symmetry was checked where the sizes differ, not
  // only between lists of equal length.
  std::size_t sizes_differ = 0;
  for (const kernel::SegmentList& a : lists) {
    kernel::SegmentComparer from_a(a);
    for (const kernel::SegmentList& b : lists) {
      kernel::SegmentComparer from_b(b);
      // All 16 × 16 ordered pairs are checked, self-pairs included, comparing a's comparer against
      // b with b's comparer against a.
      EXPECT_EQ(from_a.Distance(b), from_b.Distance(a));
      if (a.size() != b.size()) ++sizes_differ;
    }
  }
  EXPECT_GT(sizes_differ, 0u);
}

// Writes a dictionary's three files into `folder`.
void WriteBaseFiles(const build_dictionaries::BaseDictionary& dictionary, const std::string& folder) {
  // BaseFileNames supplies the file names under which the kernel finds the three files in a
  // folder.
  const kernel::BaseFileNames names;
  platform::WriteWholeFile(platform::JoinPath(folder, names.features), dictionary.features);
  platform::WriteWholeFile(platform::JoinPath(folder, names.segment_lists), dictionary.segment_lists);
  platform::WriteWholeFile(platform::JoinPath(folder, names.clusters), dictionary.clusters);
}

// A few characters of simple strokes; each one's first sample, written again
// under the builder's seed, is found through the cluster masks of the files
// the builder wrote. Accuracy on unseen writing is the benchmark's matter.
TEST(DictionaryBuilderTest, BuiltFilesLoadAndRecognizeTheirCharacters) {
  using build_dictionaries::Median;
  // "們" is outside GB2312 and "乂" is only in Big5, so GB2312 builds four characters and Big5 six.
  const std::vector<build_dictionaries::StrokeCharacter> characters = {
      {"二", {{{200, 700}, {800, 700}}, {{100, 100}, {900, 100}}}},
      {"十", {{{100, 400}, {900, 400}}, {{500, 850}, {500, -50}}}},
      {"人", {{{500, 850}, {450, 500}, {100, 0}}, {{500, 450}, {900, 0}}}},
      {"口", {{{200, 700}, {200, 100}}, {{200, 700}, {800, 700}, {800, 100}}, {{200, 100}, {800, 100}}}},
      {"們", {{{100, 100}, {900, 100}}}},  // not in GB2312: skipped
      // Big5 second level, not in GB2312
      {"乂", {{{150, 750}, {850, 50}}, {{850, 750}, {150, 50}}, {{400, 500}, {500, 400}}}},
  };
  for (const CodePage code_page : {CodePage::kGb2312, CodePage::kBig5}) {
    const CodePageMap map(code_page);
    build_dictionaries::BuildOptions options;
    // Small counts keep the build quick, and with no refining passes each character gets only its
    // base records.
    options.clusters = 3;
    options.jobs = 2;
    options.lists_per_record = 3;
    options.big5_first_level_lists = 2;
    options.big5_second_level_lists = 4;
    options.refining_passes = 0;
    const auto dictionary = build_dictionaries::BuildBaseDictionary(code_page, characters, map, options);
    const std::size_t expected = code_page == CodePage::kGb2312 ? 4 : 6;
    EXPECT_EQ(dictionary.characters, expected);
    // At eight records per character that gives 4 × 8 = 32 records for GB2312 and 6 × 8 = 48 for
    // Big5.
    EXPECT_EQ(dictionary.records, expected * 8);  // two neat and six hasty groups each
    const auto features = kernel::ParseFeatureFile(dictionary.features, code_page);
    ASSERT_TRUE(std::holds_alternative<kernel::FeatureFile>(features));
    const auto lists = kernel::ParseSegmentListFile(dictionary.segment_lists, code_page);
    ASSERT_TRUE(std::holds_alternative<kernel::SegmentListFile>(lists));
    // GB2312: three lists per record, taken from the record's group. Big5:
    // four for the second level, two then two empty ones for the first.
    const kernel::SegmentListFile& list_file = std::get<kernel::SegmentListFile>(lists);
    // Big5 records hold four lists, the second-level count. First-level records fill the two slots
    // beyond big5_first_level_lists with empty lists.
    const std::size_t per_record = code_page == CodePage::kGb2312 ? 3 : 4;
    ASSERT_EQ(list_file.lists_per_record, static_cast<std::int32_t>(per_record));
    const kernel::PagedRecords& records = std::get<kernel::FeatureFile>(features).records;
    ASSERT_EQ(list_file.lists.size(), records.size() * per_record);
    for (std::size_t r = 0; r < records.size(); ++r) {
      const std::uint16_t code = kernel::RecordCode(records.Record(r));
      const bool first_level_big5 =
          code_page == CodePage::kBig5 && kernel::GetCharCategory(code_page, code) == 1;
      for (std::size_t l = 0; l < per_record; ++l) {
        // Lists are stored record by record: list l of record r sits at r * per_record + l. Only
        // slots 2 and 3 of a first-level Big5 record are empty.
        EXPECT_EQ(list_file.lists[r * per_record + l].empty(), first_level_big5 && l >= 2)
            << map.TextOf(code) << " " << l;
      }
    }
    EXPECT_TRUE(std::holds_alternative<kernel::ClusterFile>(
        kernel::ParseClusterFile(dictionary.clusters, code_page)));

    // The built files go through the file system so the kernel loads them as it loads any folder.
    testing_support::TemporaryDirectory directory;
    const std::string folder = directory.path().string();
    WriteBaseFiles(dictionary, folder);
    auto olzun = kernel::Olzun::Create({code_page, folder, folder});
    ASSERT_NE(olzun, nullptr);
    olzun->SetRange(kernel::kRangeChinese);
    // Each character is inked again with style 0 and seed (c, 0), which is the builder's first
    // sample, and must come back as the first candidate.
    for (std::size_t c = 0; c < characters.size(); ++c) {
      // A single level stroke is the quick pass's "one".
      if (!map.CodeOf(characters[c].utf8) || characters[c].medians.size() < 2) continue;
      const auto ink =
          build_dictionaries::SynthesizeInk(characters[c].medians, build_dictionaries::DictionaryStyle(0),
                                            build_dictionaries::DictionarySeed(c, 0));
      std::array<std::uint16_t, 10> codes{};
      // `codes` holds up to ten candidates, and at least one must be found.
      ASSERT_GE(olzun->Recognize(ink, codes, 0), 1) << characters[c].utf8;
      EXPECT_EQ(map.TextOf(codes[0]), characters[c].utf8);
    }
  }
}

// Both code pages built at once share the samples of the characters they
// both hold; each must come out byte for byte as built alone.
TEST(DictionaryBuilderTest, BothCodePagesAtOnceAsEachAlone) {
  // "们" is only in GB2312 and "們" only in Big5. Each page therefore holds four characters, three
  // of which (二, 人, 口) both share.
  const std::vector<build_dictionaries::StrokeCharacter> characters = {
      {"二", {{{200, 700}, {800, 700}}, {{100, 100}, {900, 100}}}},
      {"人", {{{500, 850}, {450, 500}, {100, 0}}, {{500, 450}, {900, 0}}}},
      {"们", {{{300, 850}, {100, 400}}, {{250, 550}, {250, -50}}, {{500, 750}, {500, -50}}}},  // GB2312 only
      {"們", {{{300, 850}, {100, 400}}, {{250, 550}, {250, -50}}, {{500, 800}, {900, 800}}}},  // Big5 only
      {"口", {{{200, 700}, {200, 100}}, {{200, 700}, {800, 700}, {800, 100}}, {{200, 100}, {800, 100}}}},
  };
  build_dictionaries::BuildOptions options;
  options.samples = 8;
  options.clusters = 3;
  options.jobs = 2;
  options.probes = 6;
  options.refining_passes = 1;
  const CodePageMap gb2312(CodePage::kGb2312);
  const CodePageMap big5(CodePage::kBig5);
  const std::array<build_dictionaries::CodePageSource, 2> sources = {
      build_dictionaries::CodePageSource{CodePage::kGb2312, &gb2312},
      build_dictionaries::CodePageSource{CodePage::kBig5, &big5}};
  // The result holds one dictionary per source, in the order of `sources`.
  const auto together = build_dictionaries::BuildBaseDictionaries(sources, characters, options);
  ASSERT_EQ(together.size(), 2u);
  for (std::size_t p = 0; p < sources.size(); ++p) {
    const auto alone =
        build_dictionaries::BuildBaseDictionary(sources[p].code_page, characters, *sources[p].map, options);
    EXPECT_EQ(together[p].characters, 4u);
    EXPECT_EQ(together[p].refining_passes, 1u);
    // The joint build must equal the separate build with the same options: the record count and
    // all three files byte for byte.
    EXPECT_EQ(together[p].records, alone.records);
    EXPECT_EQ(together[p].features, alone.features) << p;
    EXPECT_EQ(together[p].segment_lists, alone.segment_lists) << p;
    EXPECT_EQ(together[p].clusters, alone.clusters) << p;
  }
  // The two pages differ in one character, so their feature files must differ.
  EXPECT_NE(together[0].features, together[1].features);
}

// Characters that differ in the length of a stroke or two: many of their
// hasty probes go to the other one. A refining pass turns the probes each
// character lost into records of its own, so that the refined dictionary
// loses fewer of those same probes.
TEST(DictionaryBuilderTest, RefiningAddsRecordsForTheLostProbes) {
  // 土 and 士 differ only in the lengths of their first and third strokes. 干 and 千 differ only in
  // their first stroke.
  const std::vector<build_dictionaries::StrokeCharacter> characters = {
      {"土", {{{300, 550}, {700, 550}}, {{500, 800}, {500, 100}}, {{250, 100}, {750, 100}}}},
      {"士", {{{250, 550}, {750, 550}}, {{500, 800}, {500, 100}}, {{300, 100}, {700, 100}}}},
      {"干", {{{250, 750}, {750, 750}}, {{150, 450}, {850, 450}}, {{500, 750}, {500, -50}}}},
      {"千", {{{650, 800}, {250, 750}}, {{150, 450}, {850, 450}}, {{500, 750}, {500, -50}}}},
  };
  const CodePage code_page = CodePage::kBig5;
  const CodePageMap map(code_page);
  build_dictionaries::BuildOptions options;
  options.samples = 8;
  options.clusters = 2;
  options.jobs = 2;
  options.probes = 12;
  options.records_per_pass = 3;
  // Each call overwrites options.refining_passes through the captured reference, then builds with
  // every other option unchanged.
  const auto build = [&](int passes) {
    options.refining_passes = passes;
    return build_dictionaries::BuildBaseDictionary(code_page, characters, map, options);
  };
  // The probes of the first pass that a dictionary does not put first.
  const auto lost_probes = [&](const build_dictionaries::BaseDictionary& dictionary) {
    testing_support::TemporaryDirectory directory;
    const std::string folder = directory.path().string();
    WriteBaseFiles(dictionary, folder);
    auto olzun = kernel::Olzun::Create({code_page, folder, folder});
    std::vector<std::size_t> lost(characters.size());
    if (!olzun) {
      ADD_FAILURE() << "the files do not load";
      return lost;
    }
    olzun->SetRange(kernel::kRangeChinese);
    for (std::size_t c = 0; c < characters.size(); ++c) {
      // Probes use the style ProbeVariant(n) and the seed ProbeSeed(0, c, n), so both dictionaries
      // are tested on the same inks.
      for (std::size_t n = 0; n < static_cast<std::size_t>(options.probes); ++n) {
        const auto ink = build_dictionaries::SynthesizeInk(
            characters[c].medians, build_dictionaries::DictionaryStyle(build_dictionaries::ProbeVariant(n)),
            build_dictionaries::ProbeSeed(0, c, n));
        std::array<std::uint16_t, 10> codes{};
        // A probe counts as lost when nothing is recognized or when another character comes first.
        if (olzun->Recognize(ink, codes, 0) < 1 || map.TextOf(codes[0]) != characters[c].utf8) ++lost[c];
      }
    }
    return lost;
  };
  const auto unrefined = build(0);
  const auto refined = build(1);
  const std::vector<std::size_t> before = lost_probes(unrefined);
  const std::vector<std::size_t> after = lost_probes(refined);
  std::size_t added = 0;
  std::size_t lost_before = 0;
  std::size_t lost_after = 0;
  for (std::size_t c = 0; c < characters.size(); ++c) {
    // Each character gains at most records_per_pass records for the probes it lost. With
    // records_per_pass at 3, a character that lost 5 adds 3 and one that lost 1 adds 1.
    added += std::min<std::size_t>(before[c], static_cast<std::size_t>(options.records_per_pass));
    lost_before += before[c];
    lost_after += after[c];
  }
  EXPECT_EQ(refined.refining_passes, 1u);
  // Without any lost probe the refining pass would add nothing and the comparison would prove
  // nothing.
  ASSERT_GT(lost_before, 0u);
  // The refined build must have exactly the unrefined records plus the sum of min(lost, 3) over
  // the characters.
  EXPECT_EQ(refined.records, unrefined.records + added);
  EXPECT_LT(lost_after, lost_before);
}

}  // namespace
