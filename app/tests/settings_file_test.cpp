/*
 * Checks that SettingsFile turns an INI-backed profile store into a Settings value and back, along
 * with the free helpers RestrictToLanguage, ClampToScreen and SystemLanguageCode. The fixture
 * builds a real store rooted in a temporary directory and a SettingsFile over it. Tests seed raw
 * keys through the store, call Load with a system language and a 1920 by 1080 screen, and after
 * Save read raw keys back with Stored. One test swaps in a recording store to pin the order of the
 * writes and the final flush. Parameterized suites cover point clamping and language id mapping.
 */
#include "app/core/settings_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/temporary_directory.h"

namespace {

using namespace wrendle;
using namespace wrendle::app;

// All screen-dependent defaults and clamps below are worked against this size: 640,360 is a third
// of it and 1280,720 is two thirds.
constexpr platform::ScreenSize kFullHd{1920, 1080};

class SettingsFileTest : public testing::Test {
 protected:
  // Members are built in declaration order, so directory_ exists before store_ opens it, and
  // store_ exists before file_ takes a reference to it. Destruction runs the other way, so the
  // directory stays in place until both are gone.
  SettingsFileTest()
      : store_(platform::MakeIniFileProfileStore(directory_.path().string())), file_(*store_, kProfileName) {}

  // Reads a raw key straight from the store, bypassing SettingsFile. -12345 stands for a missing
  // key, so tests compare against it to prove that a key was written.
  int Stored(const char* section, const std::string& key) const {
    return store_->GetInt(kProfileName, section, key, -12345);
  }

  testing_support::TemporaryDirectory directory_;
  std::unique_ptr<platform::ProfileStore> store_;
  SettingsFile file_;
};

// With nothing stored, Load must fall back to defaults: window points at a third of the screen,
// full-screen panes 0 and 2 open, pad panes all closed, and pane i at y 375 plus 22 per index, so
// pane 3 sits at 441.
TEST_F(SettingsFileTest, EmptyFileGivesDefaultsForTheScreen) {
  const Settings s = file_.Load(kNoSystemLanguage, kFullHd);
  EXPECT_EQ((WindowPoint{s.px, s.py}), (WindowPoint{640, 360}));
  EXPECT_EQ((WindowPoint{s.sx, s.sy}), (WindowPoint{640, 360}));
  EXPECT_EQ((WindowPoint{s.mx, s.my}), (WindowPoint{640, 360}));
  for (int i = 0; i < kPaneCount; ++i) {
    EXPECT_EQ(s.full_screen_panes[i].open, i == 0 || i == 2) << i;
    EXPECT_EQ(s.full_screen_panes[i].x, 760) << i;
    EXPECT_EQ(s.full_screen_panes[i].y, 375 + 22 * i) << i;
    EXPECT_FALSE(s.pad_panes[i].open) << i;
    EXPECT_EQ(s.pad_panes[i].y, 375 + 22 * i) << i;
  }
  // The lowest byte is the Red key, as the Save test shows, so this default stores Red 255, Green
  // 0 and Blue 0.
  EXPECT_EQ(s.pen_color, 0x0000FFu);
  EXPECT_EQ(s.pen_width, 5);
  EXPECT_EQ(s.delay, 100);
  EXPECT_EQ(s.sensitive, 120);
  EXPECT_EQ(s.cursive, 2);
  EXPECT_EQ(s.range, 0x8009);
  EXPECT_EQ(s.char_pitch, 50);
  EXPECT_EQ(s.use_gesture, 1);
  EXPECT_EQ(s.recognizer_language, 4000);
  EXPECT_EQ(s.display_language, 0);
  EXPECT_TRUE(s.spacing);
  EXPECT_FALSE(s.is_dbcs_char);
  EXPECT_TRUE(s.auto_learn);
}

// Save splits pen_color into bytes with the lowest as Red: 0x123456 gives Red 0x56, Green 0x34 and
// Blue 0x12, and Load joins them back into 0x123456. Range is written as loaded and reads back
// unchanged, and Inking is written as 0.
TEST_F(SettingsFileTest, SaveWritesEveryKeyAndLoadReadsItBack) {
  Settings s = file_.Load(kLanguageTraditionalChinese, kFullHd);
  s.pen_color = 0x123456;
  s.use_gesture = 0;
  s.pad_panes[4] = {true, 11, 22};
  s.symbol_group = 3;
  ASSERT_TRUE(file_.Save(s));
  EXPECT_EQ(Stored("Kernel", "Range"), 0x8009);
  EXPECT_EQ(Stored("Pen", "Red"), 0x56);
  EXPECT_EQ(Stored("Pen", "Green"), 0x34);
  EXPECT_EQ(Stored("Pen", "Blue"), 0x12);
  EXPECT_EQ(Stored("Char", "Inking"), 0);
  // Save must have written every key listed here; a value still equal to the -12345 sentinel means
  // it was skipped.
  const std::vector<std::pair<const char*, const char*>> keys = {
      {"CodePage", "Display"}, {"CodePage", "Recognizer"}, {"Kernel", "UseGesture"},
      {"Kernel", "Cursive"},   {"Kernel", "CommChar"},     {"Kernel", "CharPitch"},
      {"Layout", "Layout"},    {"Layout", "Px"},           {"Layout", "Py"},
      {"Layout", "Sx"},        {"Layout", "Sy"},           {"Layout", "Mx"},
      {"Layout", "My"},        {"Pen", "Width"},           {"Pen", "Delay"},
      {"Pen", "Sensitive"},    {"Pen", "PenMouse"},        {"Pen", "IsPressure"},
      {"Layout", "SymGrp"},    {"Learn", "Auto"},          {"Char", "Insert"},
      {"Char", "FullShape"},   {"Char", "WaitRecognize"},  {"Char", "UseIME"},
      {"Char", "IsDBCSChar"},  {"Char", "Spacing"},        {"Input Method", "PostUnicode"},
      {"Voice", "Speech"}};
  for (const auto& [section, key] : keys) EXPECT_NE(Stored(section, key), -12345) << section << " " << key;
  for (int i = 0; i < kPaneCount; ++i) {
    // Every pane index must get a Layout key under each of these six prefixes, three for each pane
    // array.
    for (const char* prefix : {"KB_", "xKB_", "yKB_", "PadKB_", "PadxKB_", "PadyKB_"}) {
      EXPECT_NE(Stored("Layout", prefix + std::to_string(i)), -12345) << prefix << i;
    }
  }
  const Settings again = file_.Load(kLanguageTraditionalChinese, kFullHd);
  EXPECT_EQ(again.pen_color, 0x123456u);
  EXPECT_EQ(again.use_gesture, 0);
  EXPECT_TRUE(again.pad_panes[4].open);
  EXPECT_EQ(again.pad_panes[4].x, 11);
  EXPECT_EQ(again.symbol_group, 3);
  EXPECT_EQ(again.range, 0x8009);
}

// The keys are written in their order, and the file is flushed after the
// last of them.
TEST_F(SettingsFileTest, SaveWritesInOrderThenFlushesTheFile) {
  // Reports every key as missing, so Load returns defaults, and logs each write and flush as
  // file:section.key in call order.
  class Recording final : public platform::ProfileStore {
   public:
    std::optional<std::string> GetString(const std::string&, const std::string&,
                                         const std::string&) const override {
      return std::nullopt;
    }
    bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                     const std::string&) override {
      calls.push_back(file + ":" + section + "." + key);
      return true;
    }
    bool DeleteKey(const std::string&, const std::string&, const std::string&) override { return true; }
    bool Flush(const std::string& file) override {
      calls.push_back(file + ":flush");
      return true;
    }
    std::vector<std::string> calls;
  } recording;
  SettingsFile file(recording, kProfileName);
  ASSERT_TRUE(file.Save(file.Load(kNoSystemLanguage, kFullHd)));
  const std::string profile = std::string(kProfileName) + ":";
  // At least eight calls are needed before the first seven and the last two can be indexed.
  ASSERT_GE(recording.calls.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(recording.calls.begin(), recording.calls.begin() + 7),
            (std::vector<std::string>{profile + "CodePage.Display", profile + "CodePage.Recognizer",
                                      profile + "Kernel.Range", profile + "Kernel.UseGesture",
                                      profile + "Kernel.Cursive", profile + "Kernel.CommChar",
                                      profile + "Kernel.CharPitch"}));
  // Voice.Speech must be the last key written, and the flush must follow it with nothing in
  // between.
  EXPECT_EQ(recording.calls[recording.calls.size() - 2], profile + "Voice.Speech");
  EXPECT_EQ(recording.calls.back(), profile + "flush");
}

// Cursive values 7, -1 and 3 all fall back to 2, so 3 already lies outside the accepted range; 0
// is kept as stored.
TEST_F(SettingsFileTest, ModeOutsideItsRangeBecomesTwo) {
  for (const int stored : {7, -1, 3}) {
    store_->WriteString(kProfileName, "Kernel", "Cursive", std::to_string(stored));
    EXPECT_EQ(file_.Load(kNoSystemLanguage, kFullHd).cursive, 2) << stored;
  }
  store_->WriteString(kProfileName, "Kernel", "Cursive", "0");
  EXPECT_EQ(file_.Load(kNoSystemLanguage, kFullHd).cursive, 0);
}

// Under the Simplified Chinese system language, the stored Recognizer 2000 and Display 0 are both
// replaced by 4000, spacing is forced off and is_dbcs_char on. Under Japanese the stored values
// survive.
TEST_F(SettingsFileTest, SystemWithKernelOverridesBothLanguages) {
  store_->WriteString(kProfileName, "CodePage", "Recognizer", "2000");
  store_->WriteString(kProfileName, "CodePage", "Display", "0");
  const Settings simplified = file_.Load(kLanguageSimplifiedChinese, kFullHd);
  EXPECT_EQ(simplified.recognizer_language, 4000);
  EXPECT_EQ(simplified.display_language, 4000);
  EXPECT_FALSE(simplified.spacing);
  EXPECT_TRUE(simplified.is_dbcs_char);
  const Settings japanese = file_.Load(kLanguageJapanese, kFullHd);
  EXPECT_EQ(japanese.recognizer_language, 2000);
  EXPECT_EQ(japanese.display_language, 0);
}

// Which key is honoured flips with the system language: Traditional Chinese reads Char.UseIME and
// ignores PostUnicode, while no system language does the reverse, even though both keys hold 1.
TEST_F(SettingsFileTest, InputMethodAndUnicodeKeysDependOnTheSystemLanguage) {
  store_->WriteString(kProfileName, "Char", "UseIME", "1");
  store_->WriteString(kProfileName, "Input Method", "PostUnicode", "1");
  const Settings chinese = file_.Load(kLanguageTraditionalChinese, kFullHd);
  EXPECT_TRUE(chinese.use_ime);
  EXPECT_FALSE(chinese.post_unicode);
  const Settings other = file_.Load(kNoSystemLanguage, kFullHd);
  EXPECT_FALSE(other.use_ime);
  EXPECT_TRUE(other.post_unicode);
}

// CurrentUser falls back to a fixed name until Learn.CurrentUser is stored, then returns the
// stored text as written, case included.
TEST_F(SettingsFileTest, CurrentUserDefaultsToOdrin) {
  EXPECT_EQ(file_.CurrentUser(), "odrin");
  store_->WriteString(kProfileName, "Learn", "CurrentUser", "Ann");
  EXPECT_EQ(file_.CurrentUser(), "Ann");
}

// A default Settings, whose recognizer language is not Korean, passes through unchanged. With
// Korean, full_shape is cleared and only the phrase and homophone panes close, in both pane
// arrays.
TEST(RestrictToLanguageTest, KoreanClosesPhraseAndHomophonePanesAndFullWidth) {
  Settings s;
  for (auto& pane : s.full_screen_panes) pane.open = true;
  for (auto& pane : s.pad_panes) pane.open = true;
  s.full_shape = true;
  Settings unchanged = s;
  RestrictToLanguage(unchanged);
  EXPECT_TRUE(unchanged.full_shape);
  s.recognizer_language = kLanguageKorean;
  RestrictToLanguage(s);
  EXPECT_FALSE(s.full_shape);
  for (int i = 0; i < kPaneCount; ++i) {
    const bool closed = i == kPanePhrases || i == kPaneHomophones;
    EXPECT_EQ(s.full_screen_panes[i].open, !closed) << i;
    EXPECT_EQ(s.pad_panes[i].open, !closed) << i;
  }
}

// One clamp expectation: the point given and the point ClampToScreen should return for the full HD
// screen.
struct ClampCase {
  WindowPoint in;
  WindowPoint out;
};

class ClampToScreenTest : public testing::TestWithParam<ClampCase> {};

TEST_P(ClampToScreenTest, KeepsPointsInsideAndMovesOthers) {
  EXPECT_EQ(ClampToScreen(GetParam().in, kFullHd), GetParam().out);
}

// 1859,1049 is the last point kept, so x must stay below 1860 and y below 1050, which is 60 and 30
// short of the screen. Any point past that, or negative, moves to 1280,720, while 0,0 stays.
INSTANTIATE_TEST_SUITE_P(Points, ClampToScreenTest,
                         testing::Values(ClampCase{{0, 0}, {0, 0}}, ClampCase{{1859, 1049}, {1859, 1049}},
                                         ClampCase{{1860, 10}, {1280, 720}},
                                         ClampCase{{10, 1050}, {1280, 720}}, ClampCase{{-1, 10}, {1280, 720}},
                                         ClampCase{{10, -5}, {1280, 720}}));

// Pairs a Windows language id with the code SystemLanguageCode must return for it.
struct LanguageCase {
  unsigned language_id;
  int code;
};

class SystemLanguageCodeTest : public testing::TestWithParam<LanguageCase> {};

TEST_P(SystemLanguageCodeTest, MapsWindowsLanguageIds) {
  EXPECT_EQ(SystemLanguageCode(GetParam().language_id), GetParam().code);
}

// Five ids map to 2000, and one id each maps to 4000, 1000 and 3000. Ids outside these, such as
// 0x0409 and 0x0407, give 0.
INSTANTIATE_TEST_SUITE_P(Ids, SystemLanguageCodeTest,
                         testing::Values(LanguageCase{0x0804, 4000}, LanguageCase{0x0404, 2000},
                                         LanguageCase{0x0C04, 2000}, LanguageCase{0x1004, 2000},
                                         LanguageCase{0x1404, 2000}, LanguageCase{0x0411, 1000},
                                         LanguageCase{0x0412, 3000}, LanguageCase{0x0409, 0},
                                         LanguageCase{0x0407, 0}));

}  // namespace
