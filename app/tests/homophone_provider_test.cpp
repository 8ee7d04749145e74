/*
 * Tests the homophone provider and the phone-table format it reads. WritePhoneTable turns
 * PhoneTableContents into bytes: readings per character index, and for each syllable five tone
 * lists of characters. PhoneTable::Parse reads those bytes back, and a damaged table must parse to
 * nothing and give the provider no groups. PhoneTableIndex maps a Big5 or GB2312 code to its
 * character's index, and the label functions spell a reading as pinyin or as Big5 bopomofo.
 * CHomophoneProvider, built from a language and a table path, turns a key character's readings
 * into labelled groups of homophones and hands out their items as byte strings.
 */
#include "app/core/homophone_provider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/core/phone_table.h"
#include "app/core/reading_code.h"
#include "app/core/related_data_writers.h"
#include "tests/support/temporary_directory.h"

namespace {

using testing::ElementsAre;
using namespace wrendle::app;

// Language numbers as the provider and PhoneTableIndex take them; 1000 stands for neither code
// page and gives index 0 for every code.
constexpr int kBig5 = 2000;
constexpr int kGb = 4000;

// Readings: zhong1 (zh + u + eng, tone 0), zhong4, and a syllable whose
// lists are all empty.
constexpr std::uint16_t kZhong1 = CodeOf({15, 2, 12, 0});
// The tone field counts from 0, so 3 is the fourth tone and labels as "zhong(4)". SyllableOf drops
// the tone, so both zhong readings share one homophones entry.
constexpr std::uint16_t kZhong4 = CodeOf({15, 2, 12, 3});
// All five of this syllable's tone lists are left empty, so a character read only this way yields
// no group.
constexpr std::uint16_t kMa3 = CodeOf({3, 0, 1, 2});
// GB2312 characters (lead byte low): zhong, zhong (second form), ma.
constexpr std::uint16_t kChZhong = 0xD0D6;
// Codes keep the lead byte low, so the provider hands this character out as the bytes D6 DA.
constexpr std::uint16_t kChZhong2 = 0xDAD6;
constexpr std::uint16_t kChMa = 0xEBC2;

// Dereferences the optional, so only codes that have a GB2312 index may be passed.
int GbIndex(std::uint16_t character) { return *PhoneTableIndex(kGb, character); }

// The readings vector is sized to the full GB2312 count so that every index is in range. zhong
// gets two readings, the second form gets one and ma gets one, and the zhong syllable's tone-0 and
// tone-3 lists are the only filled ones.
PhoneTableContents SmallContents() {
  PhoneTableContents contents;
  contents.readings.resize(kGb2312PhoneCharacters);
  contents.readings[static_cast<std::size_t>(GbIndex(kChZhong))] = {kZhong1, kZhong4};
  contents.readings[static_cast<std::size_t>(GbIndex(kChZhong2))] = {kZhong4};
  contents.readings[static_cast<std::size_t>(GbIndex(kChMa))] = {kMa3};
  contents.homophones[SyllableOf(kZhong1)] = {{kChZhong}, {}, {}, {kChZhong2, kChZhong}, {}};
  contents.homophones[SyllableOf(kMa3)] = {{}, {}, {}, {}, {}};
  return contents;
}

// Writes the low byte first, as the table format stores its words.
void PutWord(std::vector<std::uint8_t>& bytes, std::uint16_t word) {
  bytes.push_back(static_cast<std::uint8_t>(word));
  bytes.push_back(static_cast<std::uint8_t>(word >> 8));
}
// A 32-bit value goes out as two little-endian words, low word first.
void PutInt(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  PutWord(bytes, static_cast<std::uint16_t>(value));
  PutWord(bytes, static_cast<std::uint16_t>(value >> 16));
}

// Four 16-byte records follow the magic, each holding a count, a zero, a type and an offset; an
// all-zero record ends the header. 4 + 4 × 16 puts the first data at 68.
TEST(PhoneTableTest, TheWriterLaysTheTableOutByteForByte) {
  PhoneTableContents contents;
  contents.readings = {{kZhong1}, {}, {kZhong1, kZhong4}};
  contents.homophones[SyllableOf(kZhong1)] = {{0xB0A1}, {}, {}, {0xB1A1, 0xB2A1}, {}};
  std::vector<std::uint8_t> expected = {'C', 'P', 'C', 'X'};
  // Map of 3 + list of 3 words at 68, one syllable at 80, 10 list words at 82.
  for (const std::uint32_t word : {3u, 0u, 1u, 68u, 1u, 0u, 2u, 80u, 8u, 0u, 3u, 82u, 0u, 0u, 0u, 0u})
    PutInt(expected, word);
  // Character 0's single reading sits in its map word, and 0 means character 1 has none. Character
  // 2's 0x8000 leads to the zero-ended reading list that follows. The syllable word then lands at
  // 68 + 12 = 80.
  for (const std::uint16_t word : {kZhong1, std::uint16_t{0}, std::uint16_t{0x8000}, kZhong1, kZhong4,
                                   std::uint16_t{0}, SyllableOf(kZhong1)})
    PutWord(expected, word);
  // The syllable's five tone lists, each ended by 0, so an empty list is a lone 0.
  for (const std::uint16_t word : {0xB0A1, 0, 0, 0, 0xB1A1, 0xB2A1, 0, 0})
    PutWord(expected, static_cast<std::uint16_t>(word));
  const std::vector<std::uint8_t> written = WritePhoneTable(contents);
  ASSERT_EQ(written, expected);

  // Readings past the map's count, as for index 3, come back empty, and so does a syllable that
  // has no entry.
  const auto table = PhoneTable::Parse(written);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->character_count(), 3);
  EXPECT_THAT(table->Readings(0), ElementsAre(kZhong1));
  EXPECT_TRUE(table->Readings(1).empty());
  EXPECT_THAT(table->Readings(2), ElementsAre(kZhong1, kZhong4));
  EXPECT_TRUE(table->Readings(3).empty());
  EXPECT_THAT(table->Homophones(SyllableOf(kZhong4), 3), ElementsAre(0xB1A1, 0xB2A1));
  EXPECT_TRUE(table->Homophones(SyllableOf(kZhong4), 1).empty());
  EXPECT_TRUE(table->Homophones(SyllableOf(kMa3), 0).empty());
}

// apply damages the written bytes in place; name becomes the suffix of the instantiated test.
struct Corruption {
  const char* name;
  void (*apply)(std::vector<std::uint8_t>&);
};

// Writes a 32-bit little-endian value at a byte offset; at + 4 must not exceed the size.
void SetInt(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

class CorruptPhoneTableTest : public testing::TestWithParam<Corruption> {};

// The provider loads the damaged file itself, so every damage that defeats Parse must also give
// zero groups, zero items and no item string.
TEST_P(CorruptPhoneTableTest, GivesNoTableAndNoGroups) {
  std::vector<std::uint8_t> bytes = WritePhoneTable(SmallContents());
  GetParam().apply(bytes);
  EXPECT_FALSE(PhoneTable::Parse(bytes));
  testing_support::TemporaryDirectory folder;
  const std::string path = folder.File("GBPhone.Tab");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  CHomophoneProvider provider(kGb, path);
  EXPECT_EQ(provider.SetKey(kChZhong), 0);
  EXPECT_EQ(provider.SelectGroup(0), 0);
  EXPECT_EQ(provider.GetItem(0, 0), nullptr);
}

// 4 + 2 × 16 + 8 is the third record's type field, and 4 + 3 × 16 + 8 cuts the end record in half.
// Offset 4 is the map's count, and 4 + 16 + 12 is the reading list's offset, set so near 2^32 that
// adding to it wraps.
INSTANTIATE_TEST_SUITE_P(
    Damage, CorruptPhoneTableTest,
    testing::Values(
        Corruption{"Magic", [](std::vector<std::uint8_t>& b) { b[3] = 'Y'; }},
        Corruption{"MissingType", [](std::vector<std::uint8_t>& b) { SetInt(b, 4 + 2 * 16 + 8, 0); }},
        Corruption{"NoEndRecord", [](std::vector<std::uint8_t>& b) { b.resize(4 + 3 * 16 + 8); }},
        Corruption{"MapPastTheEnd", [](std::vector<std::uint8_t>& b) { SetInt(b, 4, 0x7FFFFFFF); }},
        Corruption{"OffsetPastTheEnd",
                   [](std::vector<std::uint8_t>& b) { SetInt(b, 4 + 16 + 12, 0xFFFFFFF0); }},
        Corruption{"ListPastTheEnd",
                   [](std::vector<std::uint8_t>& b) {
                     // zhong's map word becomes 0xFFFF, which carries the 0x8000 bit and leads
                     // past the end of the reading list.
                     const std::size_t at = 68 + 2 * static_cast<std::size_t>(GbIndex(kChZhong));
                     b[at] = 0xFF;
                     b[at + 1] = 0xFF;
                   }},
        Corruption{"NoTerminator", [](std::vector<std::uint8_t>& b) { b.resize(b.size() - 2); }},
        Corruption{"Empty", [](std::vector<std::uint8_t>& b) { b.clear(); }}),
    [](const testing::TestParamInfo<Corruption>& damage) { return std::string(damage.param.name); });

// Every code of both code pages against a rank counted in the order of the
// Chinese ranges.
TEST(PhoneTableIndexTest, EveryCodeOfBothCodePagesMatchesItsRank) {
  // Keys are built as lead | trail << 8, so the lead byte is the low byte, as in the codes the
  // provider takes.
  std::map<int, int> big5_rank, gb_rank;
  int rank = 0;
  // Each Big5 lead takes trails 0x40–0x7E and 0xA1–0xFE, 63 + 94 = 157 of them, but lead 0xC6
  // takes only the first 63.
  auto big5_trails = [](int lead, auto add) {
    for (int trail = 0x40; trail <= 0x7E; ++trail) add(lead, trail);
    if (lead != 0xC6)
      for (int trail = 0xA1; trail <= 0xFE; ++trail) add(lead, trail);
  };
  auto add_big5 = [&](int lead, int trail) { big5_rank[lead | trail << 8] = rank++; };
  // The first Big5 range, leads A4–C6; the second starts again at C9 after a gap.
  for (int lead = 0xA4; lead <= 0xC6; ++lead) big5_trails(lead, add_big5);
  for (int lead = 0xC9; lead <= 0xF9; ++lead) big5_trails(lead, add_big5);
  EXPECT_EQ(rank, kBig5PhoneCharacters);
  rank = 0;
  // GB2312 rows B0–F7 take trails A1–FE, except row D7, which ends at F9.
  for (int lead = 0xB0; lead <= 0xF7; ++lead)
    for (int trail = 0xA1; trail <= (lead == 0xD7 ? 0xF9 : 0xFE); ++trail)
      gb_rank[lead | trail << 8] = rank++;
  EXPECT_EQ(rank, kGb2312PhoneCharacters);

  // Beyond the ranks: a Big5 lead of the second range with a trail byte
  // outside both trail ranges gives 5400, and GB2312 D7FA (past the last
  // character of its row) gives 3755.
  for (int code = 0; code < 0x10000; ++code) {
    const auto character = static_cast<std::uint16_t>(code);
    const int lead = code & 0xFF, trail = code >> 8;
    const auto big5 = big5_rank.find(code);
    const auto gb = gb_rank.find(code);
    std::optional<int> big5_index = big5 == big5_rank.end() ? std::nullopt : std::optional(big5->second);
    // A second-range lead whose trail falls outside both trail ranges still gets an index rather
    // than none.
    if (!big5_index && lead >= 0xC9 && lead <= 0xF9) big5_index = 5400;
    std::optional<int> gb_index = gb == gb_rank.end() ? std::nullopt : std::optional(gb->second);
    if (lead == 0xD7 && trail == 0xFA) gb_index = 3755;
    ASSERT_EQ(PhoneTableIndex(kBig5, character), big5_index) << std::hex << code;
    ASSERT_EQ(PhoneTableIndex(kGb, character), gb_index) << std::hex << code;
    // Every code, valid or not, gives 0 under the unknown language.
    ASSERT_EQ(PhoneTableIndex(1000, character), 0);
  }
  // Leads A4–C5 make 34 × 157 = 5338, and C6's 63 trails end at 5338 + 62 = 5400 for 0x7EC6, so
  // 0x40C9 follows as 5401.
  EXPECT_EQ(PhoneTableIndex(kBig5, 0x40A4), 0);
  EXPECT_EQ(PhoneTableIndex(kBig5, 0x7EC6), 5400);
  EXPECT_EQ(PhoneTableIndex(kBig5, 0x40C9), 5401);
  // Thirty-nine full rows of 94 plus row D7's 89 make 3755, the index of D8A1.
  EXPECT_EQ(PhoneTableIndex(kGb, 0xA1D8), 3755);
  // A trail of 0x80 under a first-range lead gives no index, while the same trail under
  // second-range lead D0 gives 5400.
  EXPECT_EQ(PhoneTableIndex(kBig5, 0x80A4), std::nullopt);
  EXPECT_EQ(PhoneTableIndex(kBig5, 0x80D0), 5400);
  EXPECT_EQ(PhoneTableIndex(kGb, 0xFAD7), 3755);
  EXPECT_EQ(PhoneTableIndex(kGb, 0xFBD7), std::nullopt);
}

// These cases check that a zero initial is written with y or w, that ü is written l:u or n:ue
// after l and n but plain u after x, and that the neutral tone carries no number.
TEST(ReadingLabelTest, PinyinFollowsTheSpellingRules) {
  struct Case {
    ReadingFields fields;
    const char* label;
  };
  const Case cases[] = {
      {{12, 3, 9, 0}, "juan(1)"},   {{0, 1, 12, 1}, "ying(2)"},   {{15, 0, 0, 3}, "zhi(4)"},
      {{15, 2, 12, 0}, "zhong(1)"}, {{12, 3, 12, 2}, "jiong(3)"}, {{8, 1, 8, 1}, "liu(2)"},
      {{9, 2, 6, 3}, "gui(4)"},     {{8, 2, 10, 0}, "lun(1)"},    {{2, 1, 10, 0}, "pin(1)"},
      {{0, 2, 10, 1}, "wen(2)"},    {{0, 1, 10, 0}, "yin(1)"},    {{0, 3, 10, 0}, "yun(1)"},
      {{0, 3, 12, 2}, "yong(3)"},   {{0, 2, 0, 0}, "wu(1)"},      {{0, 2, 6, 0}, "wei(1)"},
      {{0, 1, 0, 0}, "yi(1)"},      {{0, 1, 8, 1}, "you(2)"},     {{8, 3, 0, 3}, "l:u(4)"},
      {{7, 3, 4, 3}, "n:ue(4)"},    {{14, 3, 4, 1}, "xue(2)"},    {{3, 0, 1, 4}, "ma"},
      {{0, 0, 13, 1}, "er(2)"},     {{9, 2, 12, 0}, "gong(1)"},   {{0, 3, 9, 1}, "yuan(2)"},
  };
  for (const Case& c : cases) EXPECT_EQ(PinyinLabel(CodeOf(c.fields)), c.label) << c.label;
  // An initial field past the known ones, or a tone field of 5, gives an empty label.
  EXPECT_EQ(PinyinLabel(CodeOf({22, 0, 0, 0})), "");
  EXPECT_EQ(PinyinLabel(CodeOf({1, 0, 1, 5})), "");
}

TEST(ReadingLabelTest, BopomofoIsBig5SymbolsWithTheToneMark) {
  struct Case {
    ReadingFields fields;
    std::string label;
  };
  const Case cases[] = {
      {{15, 2, 12, 0}, "\xA3\xA4\xA3\xB9\xA3\xB6"},          // zh u eng, first tone unmarked
      {{1, 0, 1, 1}, "\xA3\x74\xA3\xAB\xA3\xBD"},            // b a, second tone
      {{21, 3, 13, 2}, "\xA3\xAA\xA3\xBA\xA3\xB7\xA3\xBE"},  // s ü er, third tone
      {{11, 1, 0, 3}, "\xA3\x7E\xA3\xB8\xA3\xBF"},           // h i, fourth tone
      {{12, 0, 0, 4}, "\xA3\xA1\xA3\xBB"},                   // j, neutral
  };
  for (const Case& c : cases) EXPECT_EQ(BopomofoLabel(CodeOf(c.fields)), c.label);
  // An unknown final gives an empty label.
  EXPECT_EQ(BopomofoLabel(CodeOf({0, 0, 14, 0})), "");
}

// Each test writes its table to a file in its own temporary folder, and the provider reads it from
// there.
class HomophoneProviderTest : public testing::Test {
 protected:
  void Write(const PhoneTableContents& contents) {
    const auto bytes = WritePhoneTable(contents);
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  testing_support::TemporaryDirectory folder_;
  std::string path_ = folder_.File("GBPhone.Tab");
};

// One group is made for each of the key's readings whose tone list has characters; zhong's two
// readings give two groups.
TEST_F(HomophoneProviderTest, ReadingsWithCharactersBecomeGroups) {
  Write(SmallContents());
  CHomophoneProvider provider(kGb, path_);
  ASSERT_EQ(provider.SetKey(kChZhong), 2);
  EXPECT_STREQ(provider.GetGroupLabel(0, 0), "zhong(1)");
  EXPECT_STREQ(provider.GetGroupLabel(1, 0), "zhong(4)");
  // A group index past the last group gives no label.
  EXPECT_EQ(provider.GetGroupLabel(2, 0), nullptr);
  // GetKey gives the key's bytes low byte first.
  EXPECT_STREQ(provider.GetKey(), "\xD6\xD0");
  // SetKey selected group 0.
  EXPECT_STREQ(provider.GetItem(0, 0), "\xD6\xD0");
  EXPECT_EQ(provider.GetItem(1, 0), nullptr);
  // SelectGroup returns the chosen group's item count, and an index past the groups gives 0.
  ASSERT_EQ(provider.SelectGroup(1), 2);
  EXPECT_STREQ(provider.GetItem(0, 0), "\xD6\xDA");
  EXPECT_EQ(provider.SelectGroup(2), 0);
  // The same key again keeps the groups; ma's only list is empty.
  EXPECT_EQ(provider.SetKey(kChZhong), 2);
  EXPECT_EQ(provider.SetKey(kChMa), 0);
  // 0x4141 has no GB2312 index, and 0xFED7 lies past the end of row D7, so neither gives a group.
  EXPECT_EQ(provider.SetKey(0x4141), 0);
  EXPECT_EQ(provider.SetKey(0xFED7), 0);
}

// A Big5 provider labels its groups with BopomofoLabel where a GB2312 one uses pinyin.
TEST_F(HomophoneProviderTest, Big5LabelsInBopomofo) {
  PhoneTableContents contents;
  contents.readings.resize(kBig5PhoneCharacters);
  const int index = *PhoneTableIndex(kBig5, 0xA4A4);
  contents.readings[static_cast<std::size_t>(index)] = {kZhong1};
  contents.homophones[SyllableOf(kZhong1)] = {{0xA4A4}, {}, {}, {}, {}};
  Write(contents);
  CHomophoneProvider provider(kBig5, path_);
  ASSERT_EQ(provider.SetKey(0xA4A4), 1);
  EXPECT_EQ(std::string(provider.GetGroupLabel(0, 0)), BopomofoLabel(kZhong1));
}

// 1500 items are cut to kMaxItems, and kChMa, placed at 1023, is the last item still reachable.
TEST_F(HomophoneProviderTest, AtMost1024ItemsAndAppendTellsTheOthers) {
  PhoneTableContents contents = SmallContents();
  std::vector<std::uint16_t> many(1500, kChZhong2);
  many[1023] = kChMa;
  contents.homophones[SyllableOf(kZhong1)][0] = many;
  Write(contents);
  CHomophoneProvider provider(kGb, path_);
  ASSERT_EQ(provider.SetKey(kChZhong), 2);
  EXPECT_EQ(provider.SelectGroup(0), CHomophoneProvider::kMaxItems);

  class Sink : public ProviderSink {
   public:
    void OnListNotify(std::uint32_t wparam, std::int32_t) override { keys.push_back(wparam); }
    void OnProviderDestroyed(const CCharProvider*) override {}
    std::vector<std::uint32_t> keys;
  } sink;
  CCharProvider other;
  struct Listener : CCharProvider {
    void NotifyList(std::uint16_t code) override { codes.push_back(code); }
    std::vector<std::uint16_t> codes;
  } listener;
  provider.Attach(&sink);
  // AppendItem returns 0 and passes the item's code to NotifyList of another CCharProvider, the
  // listener here, while the provider's own sink hears nothing.
  EXPECT_EQ(provider.AppendItem(1023), 0);
  EXPECT_THAT(listener.codes, ElementsAre(kChMa));
  EXPECT_TRUE(sink.keys.empty());
  // Its own notice carries no key.
  provider.NotifyList(kChMa);
  EXPECT_THAT(sink.keys, ElementsAre(0u));
  // The sink was declared after the provider, so it is destroyed first; detaching it first keeps
  // the provider from holding a pointer to it.
  provider.Attach(nullptr);
}

// The count of the homophone lists' record says nothing the reader needs:
// the lists run on to the file's end whatever it holds.
TEST_F(HomophoneProviderTest, AnyCountInTheListsRecordGivesTheHomophones) {
  // The third record's count is overwritten with each value, from 0 up to 0xFFFFFFFF, and the
  // lists must read the same every time.
  for (const std::uint32_t count : {0u, 3u, 10u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(count);
    std::vector<std::uint8_t> bytes = WritePhoneTable(SmallContents());
    SetInt(bytes, 4 + 2 * 16, count);
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    CHomophoneProvider provider(kGb, path_);
    ASSERT_EQ(provider.SetKey(kChZhong), 2);
    ASSERT_EQ(provider.SelectGroup(1), 2);
    EXPECT_STREQ(provider.GetItem(0, 0), "\xD6\xDA");
  }
}

// No file exists yet; once it is written, the next SetKey reads it, and the second form's single
// reading gives one group.
TEST_F(HomophoneProviderTest, AMissingTableIsTriedAgain) {
  CHomophoneProvider provider(kGb, path_);
  EXPECT_EQ(provider.SetKey(kChZhong), 0);
  Write(SmallContents());
  EXPECT_EQ(provider.SetKey(kChZhong2), 1);
  // A language that is neither code page gives no groups even with a valid table on disk.
  EXPECT_EQ(CHomophoneProvider(1000, path_).SetKey(kChZhong), 0);
}

}  // namespace
