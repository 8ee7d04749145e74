/*
 * Unit tests for the language-data build stages: pinyin syllable parsing and spelling,
 * pronunciation lookup from dictionary and character-database text, word-count reading, and
 * writing vocabulary and homophone files that the engine's own readers then load. The last test
 * loads the folders built from the real sources and is skipped when they are absent.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/api/homophone_map.h"
#include "engine/core/lexicon/lex_tree.h"
#include "engine/core/lexicon/syllable_table.h"
#include "tools/build_language_data/code_page_text.h"
#include "tools/build_language_data/homophone_map.h"
#include "tools/build_language_data/pinyin.h"
#include "tools/build_language_data/pronunciation_sources.h"
#include "tools/build_language_data/vocabulary.h"
#include "tools/build_language_data/word_frequencies.h"
#include "tools/text_codec/text_codec.h"

namespace {

namespace bld = build_language_data;
using Strings = std::vector<std::string>;

TEST(Pinyin, NumberedAndMarkedForms) {
  struct Case {
    const char* text;
    const char* syllable;  // null: refused
  };
  // "nu:3" becomes NV3, a 5 marks the neutral tone, a lone "r5" is accepted, and forms with no
  // tone digit or a tone of 6 are refused.
  const Case numbered[] = {{"Zhong1", "ZHONG1"}, {"nu:3", "NV3"}, {"de5", "DE5"},   {"r5", "R5"},
                           {"xx", nullptr},      {"A", nullptr},  {"ma6", nullptr}, {",", nullptr}};
  for (const Case& c : numbered) {
    const auto s = bld::SyllableFromNumbered(c.text);
    EXPECT_EQ(s.has_value(), c.syllable != nullptr) << c.text;
    if (s && c.syllable) {
      EXPECT_EQ(*s, c.syllable);
    }
  }
  // Marks give the tone and no mark gives 5, so "lü" is LV5; a digit form such as "a1" is refused
  // here.
  const Case marked[] = {{"zhōng", "ZHONG1"}, {"lǜ", "LV4"},   {"lü", "LV5"},  {"de", "DE5"},
                         {"ǹg", "NG4"},       {"qiū", "QIU1"}, {"a1", nullptr}};
  for (const Case& c : marked) {
    const auto s = bld::SyllableFromMarked(c.text);
    EXPECT_EQ(s.has_value(), c.syllable != nullptr) << c.text;
    if (s && c.syllable) {
      EXPECT_EQ(*s, c.syllable);
    }
  }
}

TEST(Pinyin, SplitAndSpell) {
  struct Case {
    const char* syllable;
    const char* initial;
    const char* final;
  };
  // Syllables with no initial (ER2, M2, A1) split with an empty initial, while Y stays an initial
  // in YU3.
  const Case cases[] = {{"ZHONG1", "zh", "ong1"}, {"SHI4", "sh", "i4"}, {"ER2", "", "er2"},
                        {"M2", "", "m2"},         {"A1", "", "a1"},     {"YU3", "y", "u3"}};
  for (const Case& c : cases) {
    const bld::SyllableParts parts = bld::SplitSyllable(c.syllable);
    EXPECT_EQ(parts.initial, c.initial) << c.syllable;
    EXPECT_EQ(parts.final, c.final) << c.syllable;
  }
  EXPECT_EQ(*bld::SpellSyllable("ZHONG1", nullptr), (Strings{"zh", "ong1"}));
  const Strings context = {"zh(#,ong1)", "ong1(zh,#)", "a1"};
  // Given a list of context names, spelling picks the listed context-dependent names; GUO2 has
  // none listed, so it is refused.
  EXPECT_EQ(*bld::SpellSyllable("ZHONG1", &context), (Strings{"zh(#,ong1)", "ong1(zh,#)"}));
  EXPECT_EQ(*bld::SpellSyllable("A1", &context), (Strings{"a1"}));
  EXPECT_FALSE(bld::SpellSyllable("GUO2", &context).has_value());
}

// A comment line, two readings of one character, erhua as its own r5 syllable, and two words whose
// readings hold the untoned letters B and K.
constexpr const char* kDictionary =
    "# comment\n"
    "中國 中国 [Zhong1 guo2] /China/\n"
    "的 的 [di4] /aim/\n"
    "的 的 [de5] /of/\n"
    "兒子 儿子 [er2 zi5] /son/\n"
    "一點兒 一点儿 [yi1 dian3 r5] /a bit/\n"
    "B超 B超 [B chao1] /ultrasound/\n"
    "三K黨 三K党 [San1 K dang3] /Ku Klux Klan/\n"
    "人 人 [ren2] /person/\n";

// Three kMandarin lines, one of them for a character the dictionary lacks (the test reads it as
// DA4).
constexpr const char* kReadings =
    "U+7684\tkMandarin\tde\n"
    "U+4EBA\tkMandarin\trén\n"
    "U+5927\tkMandarin\tdà\n";

TEST(PronunciationSources, DictionaryAndCharacterReadings) {
  bld::PronunciationSources sources;
  // The comment and the two entries with untoned letters are not taken: 8 entries give 6.
  EXPECT_EQ(sources.AddDictionary(kDictionary), 6);
  EXPECT_EQ(sources.AddCharacterReadings(kReadings), 3);
  // Code points that are no hexadecimal number or lie beyond Unicode are
  // skipped, not taken as another character.
  EXPECT_EQ(
      sources.AddCharacterReadings("U+\tkMandarin\tdà\nU+4E2Dx\tkMandarin\tzhōng\n"
                                   "U+110000\tkMandarin\tzhōng\nU+FFFFFFFFFFFFFFFFF\tkMandarin\tzhōng\n"),
      0);
  using Script = bld::PronunciationSources::Script;
  const auto china = sources.Lookup("中国", Script::kSimplified);
  ASSERT_EQ(china.size(), 1u);
  EXPECT_EQ(china[0], (Strings{"ZHONG1", "GUO2"}));
  EXPECT_EQ(sources.Lookup("中國", Script::kTraditional).size(), 1u);
  // The two scripts are separate maps, so a Traditional spelling finds nothing among the
  // Simplified words.
  EXPECT_TRUE(sources.Lookup("中國", Script::kSimplified).empty());
  // The character database's reading comes first.
  const auto de = sources.Lookup("的", Script::kSimplified);
  ASSERT_EQ(de.size(), 2u);
  // DE5 comes from the character database and goes ahead of the dictionary's first reading, di4.
  EXPECT_EQ(de[0], Strings{"DE5"});
  const std::vector<bld::Pronunciation> da = {{"DA4"}};
  // A character the dictionary lacks gets the database reading alone.
  EXPECT_EQ(sources.Lookup("大", Script::kSimplified), da);
  // Erhua is a syllable of its own.
  const std::vector<bld::Pronunciation> erhua = {{"YI1", "DIAN3", "R5"}};
  EXPECT_EQ(sources.Lookup("一点儿", Script::kSimplified), erhua);
}

TEST(PronunciationSources, ComposedReadingsOfWordsTheDictionaryLacks) {
  bld::PronunciationSources sources;
  sources.AddDictionary(kDictionary);
  sources.AddCharacterReadings(kReadings);
  using Script = bld::PronunciationSources::Script;
  // Composing is off by default, so a word missing from the dictionary has no reading.
  EXPECT_TRUE(sources.Lookup("中国人", Script::kSimplified).empty());
  sources.set_compose_missing_words(true);
  // The longest dictionary word first, a character alone by its database
  // reading ("的" reads DE5, not the dictionary's first reading DI4).
  const std::vector<bld::Pronunciation> composed = {{"ZHONG1", "GUO2", "REN2", "DE5", "ER2", "ZI5"}};
  EXPECT_EQ(sources.Lookup("中国人的儿子", Script::kSimplified), composed);
  EXPECT_EQ(sources.Lookup("中國人", Script::kTraditional),
            (std::vector<bld::Pronunciation>{{"ZHONG1", "GUO2", "REN2"}}));
  // A dictionary word keeps its own readings; a character nothing reads
  // leaves the word unread.
  EXPECT_EQ(sources.Lookup("中国", Script::kSimplified).size(), 1u);
  // 猫 has no reading from either source, so no word holding it can be composed.
  EXPECT_TRUE(sources.Lookup("中国猫", Script::kSimplified).empty());
  EXPECT_TRUE(sources.Lookup("猫", Script::kSimplified).empty());
}

TEST(PronunciationSources, ACharacterKeepsTheReadingsModernTextAttests) {
  bld::PronunciationSources sources;
  // 页 also carries a variant reading, xie2, which modern text does not attest.
  sources.AddDictionary(
      "頁 页 [xie2] /variant of 叶/\n"
      "頁 页 [ye4] /page/\n"
      "行 行 [hang2] /row/\n"
      "行 行 [xing2] /to walk/\n"
      "頁碼 页码 [ye4 ma3] /page number/\n"
      "的 的 [de5] /of/\n"
      "的 的 [di2] /really and truly/\n"
      "的 的 [di4] /aim/\n"
      "目的 目的 [mu4 di4] /purpose/\n"
      "上 上 [shang4] /on top/\n"
      "上 上 [shang5] /on/\n");
  sources.AddCharacterReadings(
      "U+9875\tkHanyuPinlu\tyè(35)\n"
      "U+9875\tkMandarin\tyè\n"
      "U+884C\tkHanyuPinlu\txíng(2943) háng(218)\n"
      "U+884C\tkMandarin\txíng\n"
      "U+7684\tkHanyuPinlu\tde(75596) dì(157) dí(84)\n"
      "U+7684\tkMandarin\tde\n"
      "U+4E0A\tkHanyuPinlu\tshàng(12308) shang(392)\n"
      "U+4E0A\tkMandarin\tshàng\n");
  using Script = bld::PronunciationSources::Script;
  using Readings = std::vector<bld::Pronunciation>;
  EXPECT_EQ(sources.Lookup("页", Script::kSimplified), (Readings{{"YE4"}}));
  // háng has 218 of 3161 uses, about 6.9%, above the twentieth; XING2 comes first as the kMandarin
  // reading.
  EXPECT_EQ(sources.Lookup("行", Script::kSimplified), (Readings{{"XING2"}, {"HANG2"}}));
  EXPECT_EQ(sources.Lookup("页码", Script::kSimplified).size(), 1u);
  // Readings of under a twentieth of the uses (的 read dì or dí, not 行
  // read háng) stay with the words that hold them; the neutral tone stays
  // whatever its share.
  EXPECT_EQ(sources.Lookup("的", Script::kSimplified), (Readings{{"DE5"}}));
  // A word of several characters keeps its dictionary reading, even with a reading its character
  // alone loses.
  EXPECT_EQ(sources.Lookup("目的", Script::kSimplified), (Readings{{"MU4", "DI4"}}));
  // shang has 392 of 12700 uses, about 3%, but it stays as a neutral tone.
  EXPECT_EQ(sources.Lookup("上", Script::kSimplified), (Readings{{"SHANG4"}, {"SHANG5"}}));
}

TEST(WordCounts, BothListFormsMostFrequentFirst) {
  // Space-separated lines with a tag and tab-separated lines are both read, while "bad" and the
  // empty line are skipped; the repeated 中国 ends with 60, and the words are sorted from the
  // largest count down.
  const auto counts = bld::ReadWordCounts("中国 50 ns\n的\t900\n人 70 n\n中国 60 ns\nbad\n\n");
  ASSERT_EQ(counts.size(), 3u);
  EXPECT_EQ(counts[0].word, "的");
  EXPECT_EQ(counts[1].word, "人");
  EXPECT_EQ(counts[2].count, 60);
}

TEST(Vocabulary, GeneratedFilesLoadIntoTheEngine) {
  bld::PronunciationSources sources;
  sources.AddDictionary(kDictionary);
  sources.AddCharacterReadings(kReadings);
  const bld::CodePageText gb("GB2312");
  ASSERT_TRUE(gb.valid());
  // CodePageText gives no GB2312 text for B超, so the lexicon leaves it out.
  EXPECT_FALSE(gb.Convert("B超").has_value());
  const auto counts = bld::ReadWordCounts("的 900\n中国 500\nB超 400\n儿子 300\n人 200\n大 100\n");
  // With a limit of 4 words and B超 dropped, the lexicon takes 的, 中国, 儿子 and 人, leaving 大 out.
  const auto lexicon = bld::SelectLexicon(counts, sources, bld::PronunciationSources::Script::kSimplified, gb,
                                          4, [](const std::string&) { return true; });
  ASSERT_EQ(lexicon.size(), 4u);
  EXPECT_EQ(lexicon[0].text, "\xB5\xC4");  // GB2312 bytes
  // The syllables are sorted and unique: DE5 and DI4 from 的, plus those of 中国, 儿子 and 人, giving 7.
  EXPECT_EQ(bld::LexiconSyllables(lexicon), (Strings{"DE5", "DI4", "ER2", "GUO2", "REN2", "ZHONG1", "ZI5"}));

  const std::string folder = testing::TempDir() + "language_data";
  std::filesystem::create_directories(folder);
  ASSERT_EQ(bld::WriteVocabulary(lexicon, nullptr, folder), "");
  vok::SymbolTable models(64);
  // SIL and the initial and final names that the seven syllables are spelled with.
  for (const char* name : {"SIL", "d", "e5", "i4", "er2", "g", "uo2", "r", "en2", "zh", "ong1", "z", "i5"}) {
    models.Add(name);
  }
  vok::CSyllableTable table((folder + "/Syllable").c_str(), &models);
  ASSERT_EQ(table.status(), 0);
  EXPECT_EQ(table.syllable_count(), 7);
  uint16_t list[16];
  ASSERT_EQ(table.PronToModels("zhong1-guo2", list, 16), 0);
  EXPECT_EQ(list[0], 4);
  vok::CLexTree tree((folder + "/Pron").c_str(), "-");
  ASSERT_EQ(tree.status(), 0);
  EXPECT_EQ(tree.entry_count(), 4);
  // A word with several readings lists them all, separated by blanks.
  EXPECT_STREQ(tree.GetEntryProns(0), "DE5 DI4");
  EXPECT_STREQ(tree.GetEntryPron(1), "ZHONG1-GUO2");
  EXPECT_STREQ(tree.GetEntryPron(2), "ER2-ZI5");

  // The homophone map, read back by the engine's own reader.
  ASSERT_EQ(bld::WriteHomophoneMap(lexicon, folder), "");
  vok::api::CHomophoneMap map;
  ASSERT_EQ(map.Load(folder + "/HMap"), vok::api::kVokOk);
  // Only words of one character count: DE5, DI4 and REN2 give 3 syllables.
  EXPECT_EQ(map.size(), 3u);
  ASSERT_NE(map.Find("DE5"), nullptr);
  // Lookups in either case find the entry, and the value holds GB2312 bytes.
  EXPECT_STREQ(map.Find("ren2"), "\xC8\xCB");
  EXPECT_STREQ(map.Find("de5"), "\xB5\xC4");
  EXPECT_STREQ(map.Find("di4"), "\xB5\xC4");
  EXPECT_EQ(map.Find("zhong1"), nullptr);  // only in a word of two characters
  std::filesystem::remove_all(folder);
}

TEST(HomophoneMap, CharactersGroupedBySyllableMostFrequentFirst) {
  std::vector<bld::LexiconWord> lexicon = {
      {"\xD6\xD0", {{"ZHONG1"}, {"ZHONG4"}}},  // zhong
      {"\xD6\xD0\xB9\xFA", {{"ZHONG1", "GUO2"}}},
      {"\xD6\xD3", {{"ZHONG1"}}},
      {"a", {{"A1"}}},
  };
  // The first line is the count of syllable lines, and each line holds a lowercase syllable and
  // its characters in lexicon order; the two-character word and the single-byte "a" are left out.
  EXPECT_EQ(bld::HomophoneMapText(lexicon), "2\nzhong1 \xD6\xD0\xD6\xD3\nzhong4 \xD6\xD0\n");
  // A syllable of very many characters keeps what a 512-byte line holds.
  std::vector<bld::LexiconWord> many;
  // 400 distinct two-byte codes, 94 to a lead byte starting at B0, all read YI4.
  for (int i = 0; i < 400; ++i)
    many.push_back(
        {std::string{static_cast<char>(0xB0 + i / 94), static_cast<char>(0xA1 + i % 94)}, {{"YI4"}}});
  const std::string text = bld::HomophoneMapText(many);
  const std::string line = text.substr(text.find('\n') + 1);
  // 400 characters take 800 bytes, over the limit, so the line is cut to at most
  // kHomophoneLineBytes before its newline.
  EXPECT_LE(line.size() - 1, bld::kHomophoneLineBytes);
  // The cut keeps the first characters in lexicon order.
  EXPECT_EQ(line.substr(0, 6), std::string("yi4 \xB0\xA1"));
}

}  // namespace

namespace {

// The folders the build generated from the real sources, when it did.
TEST(GeneratedFolders, LoadIntoTheEngine) {
  for (const char* dialect : {"China", "Hongkong"}) {
    const std::string folder = std::string(WRENDLE_LANGUAGE_DATA_DIR) + "/" + dialect;
    // The check is skipped when the build has not generated this folder.
    if (!std::filesystem::exists(folder + "/Pron")) GTEST_SKIP() << "no generated language data";
    vok::CSyllableTable names((folder + "/Syllable").c_str());
    ASSERT_EQ(names.status(), 0) << dialect;
    EXPECT_GT(names.syllable_count(), 1200) << dialect;
    vok::CLexTree tree((folder + "/Pron").c_str(), "-");
    ASSERT_EQ(tree.status(), 0) << dialect;
    // China's words are the statistics' that have a reading, fewer than the
    // limit; Hongkong's fill it.
    EXPECT_GT(tree.entry_count(), 40000) << dialect;
    EXPECT_LE(tree.entry_count(), bld::kDefaultLexiconWords) << dialect;
    EXPECT_EQ(tree.syllables()->GetCount(), names.syllable_count()) << dialect;
    // Every 997th entry is sampled to keep the check short.
    for (int entry = 0; entry < tree.entry_count(); entry += 997) {
      uint16_t list[64];
      const char* pron = tree.GetEntryPron(entry);
      ASSERT_NE(pron, nullptr) << dialect << " " << entry;
      // Each sampled pronunciation must split into syllables that the syllable table knows.
      EXPECT_EQ(names.PronToSyllables(pron, list, 64), 0) << pron;
    }
  }
}

}  // namespace
