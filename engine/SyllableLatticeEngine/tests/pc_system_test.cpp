/*
 * Tests the Simplified-to-Traditional converter, which splits text into runs of two-byte
 * characters, decodes each run over a confusion lattice built from a character map, and lets the
 * lexicon back end pick among alternatives by context. The Traditional-to-Simplified direction is
 * checked character by character through the same map. A last test covers the confusion-file
 * system on its own. The fixture writes a binary lexicon and a character map, then points the
 * options at both, so every test must change files or options before it constructs its converter,
 * because construction reads them.
 */
#include "engine/SyllableLatticeEngine/pc_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/SyllableLatticeEngine/confusion_lattice_engine.h"
#include "engine/SyllableLatticeEngine/lm_backend_engine.h"
#include "engine/SyllableLatticeEngine/sc_system.h"
#include "engine/SyllableLatticeEngine/tests/lattice_test_support.h"
#include "engine/core/containers/string_map.h"
#include "engine/core/files/resources.h"
#include "engine/core/lexicon/lexicon.h"

namespace {

using vok::CPCSystem;
using vok::CSCSystem;
using vok::Resources;

// GB2312 (Simplified) and Big5 (Traditional) bytes.
const std::string kTouGb = "\xCD\xB7", kFaGb = "\xB7\xA2", kZhanGb = "\xD5\xB9", kGanGb = "\xB8\xC9",
                  kBuGb = "\xB2\xBF";
const std::string kTouB5 = "\xC0\x59", kFaDevelopB5 = "\xB5\x6F", kFaHairB5 = "\xBE\x76",
                  kZhanB5 = "\xAE\x69", kQianB5 = "\xB0\xAE", kGanB5 = "\xB7\x46", kGanSameB5 = "\xA4\x7A",
                  kBuB5 = "\xB3\xA1";
// The tests expect MapChar to write this pair for a Traditional character that has no Simplified
// form, and ConvertText to drop it from its input.
const std::string kUnmapped = "\xFE\xFE";

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before any converter opens it.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A Traditional lexicon of two words ("hair", "develop") and two of their
// characters, with a binary copy, so that the converter gets a back end.
class ConverterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The converter reads only the binary copy written below, so the language must load before
    // that copy is made.
    ASSERT_TRUE(language_.Load(5, std::vector<uint8_t>(25, 20),
                               vok_test::WithSentenceWords({{kTouB5 + kFaHairB5, 3, 20},
                                                            {kFaDevelopB5 + kZhanB5, 3, 20},
                                                            {kTouB5, 4, 5},
                                                            {kZhanB5, 4, 5}})));
    binary_path_ = vok_test::LatticeTempPath("lexicon.bin");
    ASSERT_EQ(language_.lexicon->WriteBinary(binary_path_.c_str(), 0, 0), 0);
    // Each line holds a Simplified character and then its Traditional alternatives, the first
    // being the one ConvertChar returns. The mixed "\n" and "\r\n" endings and the unterminated
    // last line test each way a line can end.
    char_map_path_ = vok_test::LatticeTempPath("G2bchar.tab");
    // The last line has no line end; "bu" has no alternative.
    WriteText(char_map_path_, kTouGb + kTouB5 + "\n" + kFaGb + kFaDevelopB5 + kFaHairB5 + "\r\n" + kZhanGb +
                                  kZhanB5 + "\n" + kBuGb + "\n" + kGanGb + kQianB5 + kGanB5 + kGanSameB5);
    vok_test::PutSmallLanguageOptions(language_, &options_);
    options_.Put("LMBackend", "BinaryLexiconFile", binary_path_.c_str());
    options_.Put("CPCSystem", "GBToBig5MapFile", char_map_path_.c_str());
  }
  void TearDown() override {
    // term_map_path_ stays empty unless a test sets it, so std::remove can fail on it without
    // effect.
    for (const std::string& path : {binary_path_, char_map_path_, term_map_path_}) std::remove(path.c_str());
  }
  // EXPECT rather than ASSERT, because a gtest ASSERT cannot return from a function that returns a
  // value.
  std::string Convert(CPCSystem* converter, const std::string& text) {
    std::string out;
    EXPECT_EQ(converter->ConvertText(text.c_str(), &out), 0);
    return out;
  }

  vok_test::CapturedMessages messages_;
  vok_test::SmallLanguage language_;
  Resources options_;
  std::string binary_path_, char_map_path_, term_map_path_;
};

TEST_F(ConverterTest, ACharacterWithTwoFormsIsResolvedByTheWordsAroundIt) {
  CPCSystem converter(options_);
  ASSERT_NE(converter.sc_system(), nullptr);
  // The same kFaGb becomes kFaHairB5 or kFaDevelopB5 depending on which lexicon word its neighbour
  // completes.
  EXPECT_EQ(Convert(&converter, kTouGb + kFaGb), kTouB5 + kFaHairB5);
  EXPECT_EQ(Convert(&converter, kFaGb + kZhanGb), kFaDevelopB5 + kZhanB5);
  EXPECT_EQ(Convert(&converter, kTouGb + kFaGb + kFaGb + kZhanGb),
            kTouB5 + kFaHairB5 + kFaDevelopB5 + kZhanB5);
  // The first alternative (the commonest) of the character alone.
  char out[3];
  // The output holds two bytes plus the terminator.
  EXPECT_EQ(converter.ConvertChar(kFaGb.c_str(), out), 0);
  EXPECT_EQ(std::string(out), kFaDevelopB5);
  EXPECT_EQ(converter.ConvertChar(kBuGb.c_str(), out), -1);
}

TEST_F(ConverterTest, SimplifiedBytesAreNeverReadAsATraditionalWord) {
  // The GB2312 bytes of "head" spell another Big5 character, a frequent word
  // of the Traditional lexicon: only alternatives may make words.
  vok_test::SmallLanguage language;
  // Here the Simplified bytes are themselves the frequent word, with count 500 against 5, yet the
  // output must still come only from the map's alternatives.
  ASSERT_TRUE(language.Load(5, std::vector<uint8_t>(25, 20),
                            vok_test::WithSentenceWords({{kTouGb, 3, 500}, {kTouB5, 3, 5}})));
  ASSERT_EQ(language.lexicon->WriteBinary(binary_path_.c_str(), 0, 0), 0);
  // This test's language replaces the files set by PutSmallLanguageOptions.
  options_.Put("LMBackend", "LexiconFile", language.lexicon_path.c_str());
  options_.Put("LMBackend", "CoreLMFile", language.model_path.c_str());
  CPCSystem converter(options_);
  EXPECT_EQ(Convert(&converter, kTouGb + kTouGb), kTouB5 + kTouB5);
}

TEST_F(ConverterTest, ConversionEdgeCases) {
  CPCSystem converter(options_);
  // Each case compares the change in this decode count with the number of runs it should decode.
  // Inputs with no mapped character must not decode at all.
  const vok::TimingStats& decodes = converter.sc_system()->timing();
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
    int decoded_runs;
  };
  const Case cases[] = {
      {"letters around one run", "ab" + kTouGb + kFaGb + "c", "ab" + kTouB5 + kFaHairB5 + "c", 1},
      {"letters alone", "plain text.", "plain text.", 0},
      {"a character without alternatives is skipped and the run goes on", kTouGb + kBuGb + kZhanGb,
       kTouB5 + kZhanB5, 1},
      {"the unmapped mark is skipped too", kTouGb + kUnmapped + kZhanGb + "x", kTouB5 + kZhanB5 + "x", 1},
      {"nothing but unmapped characters", kBuGb + kUnmapped, "", 0},
      {"a lone lead byte at the end", "a\xB7", "a\xB7", 0},
      {"the empty text", "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = decodes.utterances();
    EXPECT_EQ(Convert(&converter, c.text), c.expected);
    EXPECT_EQ(decodes.utterances() - before, c.decoded_runs);
  }
}

TEST_F(ConverterTest, LongTextsAreDecodedInRuns) {
  CPCSystem converter(options_);
  std::string text, expected;
  for (int i = 0; i < 5000; ++i) {
    text += i % 2 ? kZhanGb : kTouGb;
    expected += i % 2 ? kZhanB5 : kTouB5;
  }
  const int before = converter.sc_system()->timing().utterances();
  EXPECT_EQ(Convert(&converter, text), expected);
  // 5000 alternating characters are expected to take the integer quotient of 5000 by
  // kSegmentCharacters decodes, not one decode per character.
  EXPECT_EQ(converter.sc_system()->timing().utterances() - before, 5000 / CPCSystem::kSegmentCharacters);
}

TEST_F(ConverterTest, TraditionalToSimplifiedCharacterByCharacter) {
  CPCSystem converter(options_);
  std::string out;
  EXPECT_EQ(converter.MapText("ASCII letters 123", &out), 0);
  EXPECT_EQ(out, "ASCII letters 123");
  out.clear();
  EXPECT_EQ(converter.MapText((kTouB5 + kFaHairB5 + "!" + kFaDevelopB5 + kBuB5).c_str(), &out), 0);
  // Both Traditional forms of "fa" map back to kFaGb, and kBuB5, absent from the map, becomes
  // kUnmapped.
  EXPECT_EQ(out, kTouGb + kFaGb + "!" + kFaGb + kUnmapped);
  char simplified[3];
  // Even when MapChar fails it fills the buffer with kUnmapped.
  EXPECT_EQ(converter.MapChar(kBuB5.c_str(), simplified), -1);
  EXPECT_EQ(std::string(simplified), kUnmapped);
  // The last line had no line end: its last alternative is there.
  EXPECT_EQ(converter.MapChar(kGanSameB5.c_str(), simplified), 0);
  EXPECT_EQ(std::string(simplified), kGanGb);
}

TEST_F(ConverterTest, CharacterMapLines) {
  CPCSystem converter(options_);
  const vok::CLexicon& lexicon = *converter.back_end()->lexicon();
  // Characters the lexicon lacked became words; the one without
  // alternatives added nothing.
  EXPECT_NE(lexicon.StringToWordID(kFaHairB5.c_str()), vok::CLexicon::kNoWord);
  EXPECT_NE(lexicon.StringToWordID(kGanSameB5.c_str()), vok::CLexicon::kNoWord);
  const vok::StringMap& confusion = *converter.sc_system()->confusion_engine()->confusion_map();
  // The map has five lines, and the line with no alternatives adds no key, which leaves 4.
  EXPECT_EQ(confusion.key_count(), 4);
  EXPECT_EQ(confusion.Lookup(kBuGb.c_str()), nullptr);
  int alternatives = 0;
  // kGanGb's values form a linked chain, one per alternative on its line, each with a record count
  // of 0.
  for (auto* v = confusion.Lookup(kGanGb.c_str()); v; v = v->next) {
    ++alternatives;
    EXPECT_EQ(v->record->count, 0);
  }
  EXPECT_EQ(alternatives, 3);

  // Lines counted, malformed ones (odd, ASCII, overlong) skipped and reported.
  WriteText(char_map_path_, kTouGb + "\n" + kZhanGb + kZhanB5 + "x\n" + "ab\n" + kBuGb + kBuB5 + "  \n" +
                                std::string(16002, '\xB0') + "\n");
  // The options still name the rewritten file, so this converter loads the new lines. LoadCharMap
  // counts all 5 lines, including the three it rejects. The line with trailing spaces after kBuB5
  // is not rejected.
  CPCSystem reread(options_);
  EXPECT_EQ(reread.LoadCharMap(char_map_path_.c_str()), 5);
  EXPECT_NE(messages_.Errors().find("3 malformed lines"), std::string::npos);
  EXPECT_EQ(reread.LoadCharMap("no-such-file"), -1);
  char out[3];
  // This mapping comes from that trailing-space line, so the spaces did not spoil it.
  EXPECT_EQ(reread.MapChar(kBuB5.c_str(), out), 0);
  EXPECT_EQ(std::string(out), kBuGb);
}

TEST_F(ConverterTest, TermsWinOverTheCharacters) {
  term_map_path_ = vok_test::LatticeTempPath("terms.txt");
  // A term line is a Simplified term, a space, and its Traditional term. The blank line is not
  // counted as malformed; "bad line" is, giving the single malformed line checked below.
  WriteText(term_map_path_, kGanGb + kBuGb + " " + kGanB5 + kBuB5 + "\n\nbad line\n");
  WriteText(char_map_path_, kGanGb + kQianB5 + kGanB5 + kGanSameB5 + "\n" + kBuGb + kBuB5 + "\n");
  options_.Put("CPCSystem", "GBToBig5TermMapFile", term_map_path_.c_str());
  CPCSystem converter(options_);
  // The term's form wins over the per-character alternatives listed first in the map.
  EXPECT_EQ(Convert(&converter, kGanGb + kBuGb), kGanB5 + kBuB5);
  // The term the lexicon lacked entered it in the core model's class of
  // "<UNK>".
  const vok::CLexicon& lexicon = *converter.back_end()->lexicon();
  const uint16_t term = lexicon.StringToWordID((kGanB5 + kBuB5).c_str());
  ASSERT_NE(term, vok::CLexicon::kNoWord);
  // Without this check, the next expectation could not tell the unknown class apart from
  // kNewWordCoreClass.
  ASSERT_NE(converter.back_end()->GetCoreUnknownClass(), CPCSystem::kNewWordCoreClass);
  EXPECT_EQ(lexicon.core_lm()->entry(term).word_class, converter.back_end()->GetCoreUnknownClass());
  EXPECT_NE(messages_.Errors().find("1 malformed lines"), std::string::npos);
  EXPECT_EQ(converter.LoadTermMap(term_map_path_.c_str()), 3);
}

TEST_F(ConverterTest, WithoutABackEnd) {
  // Without a binary lexicon the converter builds no back end.
  options_.Delete("LMBackend", "BinaryLexiconFile");
  CPCSystem converter(options_);
  EXPECT_EQ(converter.back_end(), nullptr);
  std::string out;
  // Only the single bytes come out, and the caller learns of the loss.
  EXPECT_EQ(converter.ConvertText(("ab" + kTouGb + "c").c_str(), &out), -1);
  EXPECT_EQ(out, "abc");
  out.clear();
  EXPECT_EQ(converter.ConvertText("only letters", &out), 0);
  char character[3];
  EXPECT_EQ(converter.ConvertChar(kTouGb.c_str(), character), -1);
  // The Traditional side needs no back end.
  EXPECT_EQ(converter.MapChar(kTouB5.c_str(), character), 0);
  EXPECT_EQ(std::string(character), kTouGb);
}

// A name longer than its field is refused, never cut off to the name of
// another file (here a map that would convert "tou").
TEST_F(ConverterTest, FileNamesLongerThanTheirFieldAreRefused) {
  const std::string cut = ::testing::TempDir() + "cut_";
  // fitting fills the field exactly, leaving room for the terminator. Appending "x" makes the name
  // one byte too long, and cutting it back would name this real file.
  const std::string fitting = cut + std::string(CPCSystem::kFileNameBytes - 1 - cut.size(), 'n');
  WriteText(fitting, kTouGb + kTouB5 + "\n");
  for (const char* key : {"GBToBig5MapFile", "GBToBig5TermMapFile"}) {
    SCOPED_TRACE(key);
    vok::ErrorClear();
    options_.Put("CPCSystem", key, (fitting + "x").c_str());
    CPCSystem converter(options_);
    EXPECT_TRUE(vok::ErrorRecorded("errFileNameTooLong"));
    // Had the name been cut, this file's mapping would have let ConvertChar succeed.
    if (std::string(key) == "GBToBig5MapFile") {
      char out[3];
      EXPECT_EQ(converter.ConvertChar(kTouGb.c_str(), out), -1);
    }
    // The key is cleared so the next iteration's converter sees only its own long name.
    options_.Put("CPCSystem", key, "");
  }
  vok::ErrorClear();
  // The confusion file of the plain system is held to the same limit and stays empty.
  options_.Put("CSCSystem", "ConfusionFile", (fitting + "x").c_str());
  vok::CLMBackendEngine back_end(options_);
  CSCSystem system(options_, &back_end);
  EXPECT_TRUE(vok::ErrorRecorded("errFileNameTooLong"));
  EXPECT_STREQ(system.confusion_file(), "");
  std::remove(fitting.c_str());
  vok::ErrorClear();
}

TEST_F(ConverterTest, AFullCharacterMapReportsWhatItRefused) {
  options_.Delete("LMBackend", "BinaryLexiconFile");
  // 8,193 lines of two alternatives each: one more than the map's 16,384 keys.
  std::string lines;
  int made = 0;
  // Codes are generated in order from 0x81/0x40. Each line takes kTouGb followed by two new codes,
  // and both loops stop once 2 * 8193 codes are written.
  for (int lead = 0x81; lead <= 0xFE && made < 2 * 8193; ++lead)
    for (int trail = 0x40; trail <= 0xFE && made < 2 * 8193; ++trail, ++made) {
      if (made % 2 == 0) lines += kTouGb;
      lines += {static_cast<char>(lead), static_cast<char>(trail)};
      if (made % 2 == 1) lines += "\n";
    }
  WriteText(char_map_path_, lines);
  CPCSystem converter(options_);
  // The map stops at capacity and reports the count of entries it refused instead of failing
  // silently.
  EXPECT_EQ(converter.char_map().key_count(), converter.char_map().key_capacity());
  EXPECT_NE(messages_.Errors().find("full maps refused 2 entries"), std::string::npos);
}

TEST(CSCSystemTest, ConfusionFileAndAddedConfusions) {
  vok_test::CapturedMessages messages;
  vok_test::SmallLanguage language;
  ASSERT_TRUE(language.Load(5, std::vector<uint8_t>(25, 20),
                            vok_test::WithSentenceWords({{kTouB5 + kZhanB5, 3, 5}})));
  const std::string confusion = vok_test::LatticeTempPath("confusion.txt");
  WriteText(confusion, kTouB5 + " " + kTouGb + "\n");  // the map's text form: value, then its keys
  Resources options;
  vok_test::PutSmallLanguageOptions(language, &options);
  options.Put("CSCSystem", "ConfusionFile", confusion.c_str());
  vok::CLMBackendEngine back_end(options);
  CSCSystem system(options, &back_end);
  // The file is removed right after construction, so the later decodes rely on what construction
  // read.
  std::remove(confusion.c_str());
  EXPECT_STREQ(system.confusion_file(), confusion.c_str());
  const std::string text = kTouGb + kZhanGb;
  EXPECT_EQ(system.Decode(text.c_str()), 0);
  // With one character lacking alternatives, the lattice yields no sentence.
  EXPECT_EQ(system.nbest()->count(), 0);  // the second character has no alternative yet
  // A confusion added at run time takes part in the next decode.
  EXPECT_EQ(system.AddConfusion(kZhanGb.c_str(), kZhanB5.c_str(), 0), 0);
  EXPECT_EQ(system.Decode(text.c_str()), 0);
  char best[16];
  // Two two-byte characters need 5 bytes with the terminator, well within 16.
  ASSERT_EQ(system.GetBestText(best, sizeof best, ""), 0);
  EXPECT_EQ(std::string(best), kTouB5 + kZhanB5);
  // A 100-byte alternative is refused.
  EXPECT_EQ(system.AddConfusion(kZhanGb.c_str(), std::string(100, 'B').c_str(), 0), -1);
  EXPECT_EQ(system.ReadOptions(options, true), 0);
}

}  // namespace
