/*
 * Tests a system that turns typed syllable keys into GB2312 text, decoded with the shared back
 * end's class bigram model. SetUp writes the language, a binary syllable table, a text
 * pronunciation file and a text keyboard map, and names them, with their binary copies, in the
 * options. The system reads the text forms, writes the binary copies, and reads those copies on a
 * later start. Convert drives one request in the order StartUtterance, ProcessKey for each key,
 * FinishUtterance and RunBackEnd, then reads every n-best sentence. The tests cover conversion
 * results, loading and fallback, overlong names, trees handed in, and keyboard constants.
 */
#include "engine/SyllableLatticeEngine/p2h_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/SyllableLatticeEngine/keyboard_constants.h"
#include "engine/SyllableLatticeEngine/lm_backend_engine.h"
#include "engine/SyllableLatticeEngine/pl_engine.h"
#include "engine/SyllableLatticeEngine/tests/lattice_test_support.h"
#include "engine/core/containers/string_map.h"
#include "engine/core/files/resources.h"
#include "engine/core/language_model/core_lm.h"
#include "engine/core/lexicon/lex_tree.h"
#include "engine/core/lexicon/syllable_table.h"
#include "engine/core/search/hypothesis.h"

namespace {

using vok::P2HSystem;
using vok::Resources;

// GB2312 words with their pronunciations, in word-id order.
struct Word {
  const char* text;
  const char* pron;
  // The class indexes the bigram bytes set in SetUp; words with no bigram preference share class
  // 7.
  int word_class;
};
// The two SHI4 words, kShiIs and kShiMatter, are told apart only by the bigram model.
const std::string kZhong = "\xD6\xD0", kGuo = "\xB9\xFA", kRen = "\xC8\xCB", kZhe = "\xD5\xE2",
                  kShiIs = "\xCA\xC7", kShiMatter = "\xCA\xC2", kGu = "\xB9\xCA";
// The pronunciation field joins a word's syllables with "-" and its alternative readings with "/",
// as the last word shows.
const std::vector<Word> kWords = {
    {"\xD6\xD0", "ZHONG1", 7},
    {"\xB9\xFA", "GUO2", 7},
    {"\xC8\xCB", "REN2", 7},
    {"\xD6\xD0\xB9\xFA", "ZHONG1-GUO2", 7},
    {"\xD6\xD0\xB9\xFA\xC8\xCB", "ZHONG1-GUO2-REN2", 7},
    {"\xD5\xE2", "ZHE4", 3},
    {"\xCA\xC7", "SHI4", 4},
    {"\xB9\xCA", "GU4", 5},
    {"\xCA\xC2", "SHI4", 6},
    {"\xD6\xD8", "ZHONG4/CHONG2", 7},
};
// Every syllable of kWords, both readings of the last word included.
const char* const kSyllables[] = {"ZHONG1", "GUO2", "REN2", "ZHE4", "SHI4", "GU4", "ZHONG4", "CHONG2"};
// Classes 0 to 2 are the sentence tokens and 3 to 7 the words.
constexpr int kClasses = 8;

void WriteText(const std::string& path, const std::string& text) {
  // Binary mode keeps the GB2312 bytes as they are.
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The keyboard map as an installation keys it: each syllable by its letters
// and by its letters and tone.
std::string KeyboardText() {
  std::string text;
  for (const char* s : kSyllables)
    text += std::string(s) + " " + std::string(s, std::strlen(s) - 1) + " " + s + "\n";
  return text;
}

class KeyboardSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Classes 3 "this", 4 "is", 5 "old", 6 "matter": "is" follows "this",
    // "matter" follows "old"; everything else costs 60.
    std::vector<uint8_t> bytes(kClasses * kClasses, 60);
    // The table is row-major, from class then to class: "this" (3) then "is" (4) is byte 3 * 8 + 4
    // = 28, which is free, while "this" then "matter" is dear.
    bytes[3 * kClasses + 4] = 0;
    bytes[3 * kClasses + 6] = 200;
    // "old" (5) then "matter" (6) is free and "old" then "is" is dear, so ZHESHI and GUSHI pick
    // different SHI4 words.
    bytes[5 * kClasses + 6] = 0;
    bytes[5 * kClasses + 4] = 200;
    std::vector<vok_testing::FixtureWord> words;
    for (const Word& w : kWords) words.push_back({w.text, w.word_class, 20});
    // The three sentence tokens, with classes 0 to 2, come after the words here.
    for (const auto& token : vok_test::WithSentenceWords({})) words.push_back(token);
    ASSERT_TRUE(language_.Load(kClasses, bytes, words));

    syllable_path_ = Path("Syllable");
    vok::SymbolTable names(16);
    for (const char* s : kSyllables) names.Add(s);
    // The syllable table exists only in binary, written from a symbol table of the eight names.
    ASSERT_EQ(vok::CSyllableTable(names).WriteBinary(syllable_path_.c_str()), 0);
    pron_path_ = Path("Pron.txt");
    // A header with the word count and a comment line, then one line per word: its pronunciation,
    // then its text.
    std::string pron = "Pronunciations " + std::to_string(kWords.size()) + "\n# word ids\n";
    for (const Word& w : kWords) pron += std::string(w.pron) + " " + w.text + "\n";
    WriteText(pron_path_, pron);
    keyboard_path_ = Path("Keyboard.txt");
    WriteText(keyboard_path_, KeyboardText());
    // Neither binary copy exists yet; the first system to load writes them.
    binary_pron_path_ = Path("PronBackward");
    binary_keyboard_path_ = Path("Keyboard");

    // An insertion penalty of -100, which the constants test reads back from the decoder.
    vok_test::PutSmallLanguageOptions(language_, &options_, -100);
    options_.Put("P2HSystem", "SyllableFile", syllable_path_.c_str());
    options_.Put("P2HSystem", "PronunciationFile", pron_path_.c_str());
    options_.Put("P2HSystem", "BinaryPronunciationFile", binary_pron_path_.c_str());
    options_.Put("Keyboard", "FrontendFile", keyboard_path_.c_str());
    options_.Put("Keyboard", "BinaryFrontendFile", binary_keyboard_path_.c_str());
    back_end_ = std::make_unique<vok::CLMBackendEngine>(options_);
    ASSERT_NE(back_end_->lexicon(), nullptr);
  }
  void TearDown() override {
    // The _Binary file beside the syllable table is removed too, in case one was written.
    for (const std::string& p : {syllable_path_, pron_path_, keyboard_path_, binary_pron_path_,
                                 binary_keyboard_path_, syllable_path_ + "_Binary"})
      std::remove(p.c_str());
  }
  static std::string Path(const char* name) { return vok_test::LatticeTempPath(name); }

  // The keys of a request, as the keyboard controller feeds them.
  std::vector<std::string> Convert(P2HSystem* system, const std::string& keys) {
    system->StartUtterance();
    for (char k : keys) {
      // A negative ProcessKey result stops the keys early; the request is still finished and
      // decoded.
      if (system->ProcessKey(static_cast<uint8_t>(k)) < 0) break;
    }
    system->FinishUtterance();
    std::vector<std::string> sentences;
    // If RunBackEnd fails, no sentences are returned, and the callers treat that as a failure.
    if (system->RunBackEnd(false, false) != 0) return sentences;
    for (int n = 0; n < system->nbest()->count(); ++n) {
      char text[256];
      system->GetResultText(n, text, sizeof text, "");
      sentences.emplace_back(text);
    }
    return sentences;
  }

  vok_test::CapturedMessages messages_;
  vok_test::SmallLanguage language_;
  Resources options_;
  std::unique_ptr<vok::CLMBackendEngine> back_end_;
  std::string syllable_path_, pron_path_, keyboard_path_, binary_pron_path_, binary_keyboard_path_;
};

TEST_F(KeyboardSystemTest, KeysToCharacters) {
  P2HSystem system(options_, back_end_.get());
  struct Case {
    const char* keys;
    std::string best;
  };
  // The cases cover capital and small letters, initials only ("ZG"), a tab between syllables, and
  // tone digits, all reaching the expected characters.
  const Case cases[] = {
      {"ZHONGGUO", kZhong + kGuo},   {"zhongguoren", kZhong + kGuo + kRen},
      {"ZG", kZhong + kGuo},                                     // short-hand
      {"ZHONG\tGUO", kZhong + kGuo}, {"ZHESHI", kZhe + kShiIs},  // the homophone that follows "this"
      {"GUSHI", kGu + kShiMatter},                               // the homophone that follows "old"
      {"ZHONG1GUO2", kZhong + kGuo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const std::vector<std::string> sentences = Convert(&system, c.keys);
    ASSERT_FALSE(sentences.empty());
    EXPECT_EQ(sentences[0], c.best);
  }
  // The word for China comes first; its characters one by one follow.
  const std::vector<std::string> china = Convert(&system, "ZHONGGUO");
  ASSERT_GE(china.size(), 2u);
  // A count of 1 means the best hypothesis is the single two-character word, not two words.
  EXPECT_EQ(system.nbest()->Get(0).count, 1);
}

TEST_F(KeyboardSystemTest, AFullBufferOfInitialsConverts) {
  P2HSystem system(options_, back_end_.get());
  std::string keys;
  // 170 repeats of "ZGR" plus one "Z" make 511 keys, all read as initials.
  for (int i = 0; i < 170; ++i) keys += "ZGR";
  keys += "Z";
  ASSERT_EQ(keys.size(), 511u);
  ASSERT_FALSE(Convert(&system, keys).empty());
  const vok::Hypothesis& best = system.nbest()->Get(0);
  // The best reading has 171 words: the three-character word for each "ZGR" and one word for the
  // final "Z".
  ASSERT_EQ(best.count, 171);
  const uint16_t china_people = back_end_->lexicon()->StringToWordID((kZhong + kGuo + kRen).c_str());
  for (int i = 0; i < 170; ++i) ASSERT_EQ(best.ids[i], china_people) << i;
}

TEST_F(KeyboardSystemTest, LoadingWritesTheBinaryFormsAndReadsThemNextTime) {
  vok_test::CapturedLog log;
  Resources verbose;
  // The verbose resources turn on the log lines checked below.
  vok::SetLogResources(&verbose);
  {
    P2HSystem system(options_, back_end_.get());
    EXPECT_EQ(Convert(&system, "ZHONGGUO")[0], kZhong + kGuo);
  }
  // The first start reads every text form and saves both binary copies.
  const std::string first = log.Text();
  for (const char* step : {"\nReading syllable table ...", "\nReading pronunciation file ...Done.\n",
                           "\nReading from ", "\nInstantiating engine ... Done.\n", "\nCPLEngine header\n"}) {
    EXPECT_NE(first.find(step), std::string::npos) << step;
  }
  EXPECT_NE(first.find("\nSaving to " + binary_pron_path_ + " ... Done.\n"), std::string::npos);
  EXPECT_NE(first.find("\nSaving to " + binary_keyboard_path_ + " ... Done.\n"), std::string::npos);
  // Clear starts a fresh log, so the checks below see only the second start.
  log.Clear();
  // With the text files gone, the second system can only load the binary copies.
  std::remove(pron_path_.c_str());
  std::remove(keyboard_path_.c_str());
  P2HSystem system(options_, back_end_.get());
  vok::SetLogResources(nullptr);
  EXPECT_NE(log.Text().find("\nLoading from " + binary_pron_path_ + " ...Done.\n"), std::string::npos);
  EXPECT_NE(log.Text().find("\nLoading from " + binary_keyboard_path_ + " ...Done.\n"), std::string::npos);
  ASSERT_NE(system.pronunciations(), nullptr);
  EXPECT_TRUE(system.pronunciations()->backward());
  EXPECT_EQ(system.syllable_table()->syllable_count(), 8);
  EXPECT_EQ(Convert(&system, "ZHONGGUO")[0], kZhong + kGuo);
}

// A binary keyboard map cut short (a write that stopped part way) is refused
// whole: the map comes from the text file, and the binary copy is written
// again in full.
TEST_F(KeyboardSystemTest, ACutBinaryKeyboardMapFallsBackToTheText) {
  { P2HSystem first(options_, back_end_.get()); }
  // The first system wrote the whole binary map, more than 40 bytes, so writing back half of it
  // gives a cut file.
  const std::string whole = ReadBytes(binary_keyboard_path_);
  ASSERT_GT(whole.size(), 40u);
  WriteText(binary_keyboard_path_, whole.substr(0, whole.size() / 2));
  P2HSystem system(options_, back_end_.get());
  ASSERT_NE(system.keyboard_map(), nullptr);
  // The key count matches that of a StringMap read straight from the text file.
  EXPECT_EQ(system.keyboard_map()->key_count(), vok::StringMap(keyboard_path_.c_str(), 2000).key_count());
  EXPECT_EQ(Convert(&system, "GUSHI")[0], kGu + kShiMatter);
  // The copy is written again and matches the first one byte for byte.
  EXPECT_EQ(ReadBytes(binary_keyboard_path_), whole);
}

// A binary copy that cannot be written is reported, never announced as done;
// the maps read from the text serve.
TEST_F(KeyboardSystemTest, BinaryCopiesThatCannotBeWrittenAreReported) {
  vok_test::CapturedLog log;
  Resources verbose;
  vok::SetLogResources(&verbose);
  // A directory at each binary name plus ".new" makes both copies fail to write.
  for (const std::string* binary : {&binary_pron_path_, &binary_keyboard_path_})
    std::filesystem::create_directory(*binary + ".new");
  {
    P2HSystem system(options_, back_end_.get());
    EXPECT_EQ(Convert(&system, "ZHONGGUO")[0], kZhong + kGuo);
  }
  vok::SetLogResources(nullptr);
  for (const std::string* binary : {&binary_pron_path_, &binary_keyboard_path_}) {
    vok_test::ExpectBinaryCopyRefused(log.Text(), messages_.Errors(), *binary);
    // No binary copy appears under its own name either.
    EXPECT_FALSE(std::filesystem::exists(*binary));
    std::filesystem::remove(*binary + ".new");
  }
}

TEST_F(KeyboardSystemTest, AForwardTreeIsRefused) {
  // The speech system's binary tree is a forward one.
  vok::CLexTree forward(pron_path_.c_str(), *vok::CSyllableTable(syllable_path_.c_str()).syllables(), "-",
                        false);
  // A forward tree is written under the binary pronunciation name. The system refuses it, reads
  // the text, and leaves that file unchanged.
  ASSERT_EQ(forward.WriteBinary(binary_pron_path_.c_str()), 0);
  const std::string stored = ReadBytes(binary_pron_path_);
  P2HSystem system(options_, back_end_.get());
  EXPECT_NE(messages_.Errors().find("forward tree"), std::string::npos);
  ASSERT_NE(system.pronunciations(), nullptr);
  EXPECT_TRUE(system.pronunciations()->backward());  // read from the text
  EXPECT_EQ(ReadBytes(binary_pron_path_), stored);   // and the other system's file kept
  EXPECT_EQ(Convert(&system, "ZHONGGUO")[0], kZhong + kGuo);

  // A forward tree handed in is refused too, and the system falls back to the text file named in
  // the options.
  auto given =
      std::make_unique<vok::CLexTree>(pron_path_.c_str(), *system.syllable_table()->syllables(), "-", false);
  P2HSystem refusing(options_, back_end_.get(), std::move(given));
  ASSERT_NE(refusing.pronunciations(), nullptr);
  EXPECT_TRUE(refusing.pronunciations()->backward());
}

// A name longer than its field is refused, never cut off: the cut-off name
// here is a file of the right kind, which must not be read or written over.
TEST_F(KeyboardSystemTest, FileNamesLongerThanTheirFieldAreRefused) {
  struct Case {
    const char* section;
    const char* key;
    const std::string* file;
  };
  const Case cases[] = {{"P2HSystem", "SyllableFile", &syllable_path_},
                        {"P2HSystem", "PronunciationFile", &pron_path_},
                        {"P2HSystem", "BinaryPronunciationFile", &binary_pron_path_},
                        {"Keyboard", "FrontendFile", &keyboard_path_},
                        {"Keyboard", "BinaryFrontendFile", &binary_keyboard_path_}};
  const std::string cut = ::testing::TempDir() + "cut_";
  // fitting is kFileNameBytes - 1 characters long. Adding "x" gives a name one character too long,
  // and cutting that name to fit would give fitting itself.
  const std::string fitting = cut + std::string(P2HSystem::kFileNameBytes - 1 - cut.size(), 'n');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const bool binary = std::string(c.key).find("Binary") == 0;
    // For binary keys the cut-name file holds placeholder bytes. For text keys it holds a copy of
    // the real file, so reading the cut name would succeed unnoticed.
    const std::string stored = binary ? "kept" : ReadBytes(*c.file);
    WriteText(fitting, stored);
    vok::ErrorClear();
    options_.Put(c.section, c.key, (fitting + "x").c_str());
    P2HSystem system(options_, back_end_.get());
    // The option is restored at once, so only this system sees the long name.
    options_.Put(c.section, c.key, c.file->c_str());
    EXPECT_TRUE(vok::ErrorRecorded("errFileNameTooLong"));
    // The file under the cut name was neither read over nor overwritten.
    EXPECT_EQ(ReadBytes(fitting), stored);
    // When a binary name is refused, the text files still serve; when a text name is refused, its
    // map or tree stays unloaded.
    if (binary) {
      EXPECT_EQ(Convert(&system, "ZHONGGUO")[0], kZhong + kGuo);  // from the text files
    } else if (std::string(c.section) == "Keyboard") {
      EXPECT_EQ(system.keyboard_map(), nullptr);
    } else {
      EXPECT_EQ(system.pronunciations(), nullptr);
    }
    // The copies are removed so that the next case starts from the text files.
    std::remove(binary_pron_path_.c_str());
    std::remove(binary_keyboard_path_.c_str());
  }
  std::remove(fitting.c_str());
  vok::ErrorClear();
}

TEST_F(KeyboardSystemTest, GivenPronunciationsAreUsed) {
  // A backward tree built in memory from the syllables and pronunciations; with no pronunciation
  // file named, the system uses it as given.
  auto tree = std::make_unique<vok::CLexTree>(static_cast<int>(kWords.size()), "-", true);
  for (const char* s : kSyllables) tree->AddSyllable(s);
  for (const Word& w : kWords) tree->AddProns(w.pron, false);
  const vok::CLexTree* given = tree.get();
  options_.Delete("P2HSystem", "PronunciationFile");
  P2HSystem system(options_, back_end_.get(), std::move(tree));
  // The system keeps the very object it was handed.
  EXPECT_EQ(system.pronunciations(), given);
  EXPECT_EQ(system.syllable_table()->syllable_count(), 8);
  EXPECT_EQ(Convert(&system, "ZHESHI")[0], kZhe + kShiIs);
}

TEST_F(KeyboardSystemTest, MissingFilesLeaveEveryKeyUnknown) {
  // With no file names, keys convert to nothing: 'Z' is an unknown key yet still counts as input,
  // and '\n' ends the keys.
  Resources bare;
  bare.PutInt("System", "NBestChoices", 10);
  bare.PutInt("Search", "StackSearchBeam", 300);
  P2HSystem system(bare, back_end_.get());
  system.StartUtterance();
  EXPECT_EQ(system.ProcessKey('Z'), vok::CPLEngine::kUnknownKey);
  EXPECT_EQ(system.input_count(), 1);
  EXPECT_EQ(system.ProcessKey('\n'), vok::CPLEngine::kEndOfKeys);
  EXPECT_EQ(system.pronunciations(), nullptr);
  EXPECT_EQ(system.process_input(), 0);
  // ProcessInput and DoShortHand are read at construction from the P2HSystem section.
  bare.PutInt("P2HSystem", "ProcessInput", 7);
  bare.PutInt("P2HSystem", "DoShortHand", 0);
  P2HSystem configured(bare, back_end_.get());
  EXPECT_EQ(configured.process_input(), 7);
  EXPECT_FALSE(configured.keyboard_engine()->short_hand());
}

TEST_F(KeyboardSystemTest, KeyboardConstants) {
  P2HSystem system(options_, back_end_.get());
  struct Case {
    const char* keys;
    int beam;
    int choices;
  };
  // In these cases, keys with a tone digit, a tab, or a single letter give a beam of 500 and 120
  // choices; longer plain letters give 400 and 30.
  const Case cases[] = {
      {"zhong1", 500, 120}, {"ZHONG1\t", 500, 120}, {"z", 500, 120},
      {"ZHONG", 400, 30},   {"zhongguo", 400, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    vok::ApplyKeyboardConstants(&system, c.keys);
    EXPECT_EQ(system.stack_search_beam(), c.beam);
    EXPECT_EQ(system.n_best_choices(), c.choices);
  }
  // After these calls the core model's weights are 0.5 and 1.0, and the decoder keeps the -100
  // insertion penalty from SetUp.
  EXPECT_FLOAT_EQ(back_end_->core()->word_prob_weight(), 0.5f);
  EXPECT_FLOAT_EQ(back_end_->core()->class_bigram_weight(), 1.0f);
  EXPECT_EQ(back_end_->decoder()->word_insertion_penalty(), -100);
}

}  // namespace
