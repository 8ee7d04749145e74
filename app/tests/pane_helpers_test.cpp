// The portable parts of the panes: tab layout, key labels, symbol pages,
// predefined texts and the speech test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/core/pane_keys.h"
#include "app/core/predefined_strings.h"
#include "app/core/speech_support.h"
#include "app/core/tab_layout.h"
#include "tests/support/temporary_directory.h"

namespace {

using testing::ElementsAre;
using namespace wrendle::app;

// Collects each tab's offset so that a whole layout can be matched in one ElementsAre.
std::vector<int> Offsets(const std::vector<PaneTab>& tabs) {
  std::vector<int> offsets;
  for (const PaneTab& tab : tabs) offsets.push_back(tab.offset);
  return offsets;
}

// Capacity is 5 x 4 = 20. Group 0 holds 30 cells and gets tabs at offsets 0 and 20, both labelled
// "1" with group 0. Group 1 holds 3 cells and gets one tab at offset 0. VisibleCells is the count
// left from the offset, up to capacity: 30 - 20 = 10, min(30, 20) = 20, and 0 when the offset 20
// is past the 3 cells.
TEST(TabLayoutTest, AGroupOverItsGridGetsContinuationTabsOfTheSameLabel) {
  const GridSize grid{5, 4};
  const auto tabs = LayoutTabs({"1", "2"}, {30, 3}, {grid.capacity(), grid.capacity()});
  ASSERT_EQ(tabs.size(), 3u);
  EXPECT_THAT(Offsets(tabs), ElementsAre(0, 20, 0));
  EXPECT_EQ(tabs[1].label, "1");
  EXPECT_EQ(tabs[1].group, 0);
  EXPECT_EQ(tabs[2].group, 1);
  EXPECT_EQ(VisibleCells(30, 20, grid), 10);
  EXPECT_EQ(VisibleCells(30, 0, grid), 20);
  EXPECT_EQ(VisibleCells(3, 20, grid), 0);
  // Exactly full: no empty continuation.
  EXPECT_EQ(LayoutTabs({"1"}, {20}, {20}).size(), 1u);
  // An empty group still gets one tab, so its label stays reachable.
  EXPECT_EQ(LayoutTabs({"1"}, {0}, {20}).size(), 1u);
}

// Each group is cut by the grid of its own cells: narrow cells of a group
// of one character hold 30 on one tab where phrases of three take two.
TEST(TabLayoutTest, EachGroupIsCutByItsOwnCapacity) {
  // Group "1" has 30 cells within a capacity of 54 and gets one tab. Group "3" has 25 cells within
  // 18 and gets tabs at 0 and 18. Group "9" is empty and still gets one tab. That makes four tabs,
  // and the third is the continuation of "3".
  const auto tabs = LayoutTabs({"1", "3", "9"}, {30, 25, 0}, {54, 18, 54});
  EXPECT_THAT(Offsets(tabs), ElementsAre(0, 0, 18, 0));
  EXPECT_EQ(tabs[2].label, "3");
}

// The sizes are floored: 102 / 20 gives 5 columns and 42 / 10 gives 4 rows. A cell larger than the
// area, or a cell size of zero, still gives at least a 1 x 1 grid. A capacity of 0 in LayoutTabs
// is treated as one cell per tab, so 3 cells make 3 tabs.
TEST(TabLayoutTest, NoGridStillEndsWithOneCellPerTab) {
  const GridSize grid = GridOf(1, 1, 20, 20);
  EXPECT_EQ(grid.columns, 1);
  EXPECT_EQ(grid.rows, 1);
  EXPECT_EQ(LayoutTabs({"1"}, {3}, {0}).size(), 3u);
  EXPECT_EQ(GridOf(102, 42, 20, 10).columns, 5);
  EXPECT_EQ(GridOf(102, 42, 20, 10).rows, 4);
  EXPECT_EQ(GridOf(100, 100, 0, 0).capacity(), 1);
}

// PackTabData must round-trip the group and offset through one 32-bit value. CellAt works from 10
// x 8 cells: (25, 9) is column 2, row 1, so the cell is 1 * 5 + 2 = 7. The same point gives -1
// when only 7 cells exist, and so do x = 55 (column 5 of 5) and a negative x.
TEST(TabLayoutTest, TabDataAndCellsUnderTheMouse) {
  const std::uint32_t data = PackTabData(3, 40);
  EXPECT_EQ(TabDataGroup(data), 3);
  EXPECT_EQ(TabDataOffset(data), 40);
  const GridSize grid{5, 4};
  EXPECT_EQ(CellAt(0, 0, grid, 10, 8, 20), 0);
  EXPECT_EQ(CellAt(25, 9, grid, 10, 8, 20), 7);
  EXPECT_EQ(CellAt(25, 9, grid, 10, 8, 7), -1);
  EXPECT_EQ(CellAt(55, 0, grid, 10, 8, 20), -1);
  EXPECT_EQ(CellAt(-1, 0, grid, 10, 8, 20), -1);
}

// These are the 47 keyboard keys in one fixed order, unshifted and shifted. The index of a
// character in either string is its key number.
const std::string kUnshifted = "`1234567890-=\\qwertyuiop[]asdfghjkl;'zxcvbnm,./";
const std::string kShifted = "~!@#$%^&*()_+|QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>?";

// An empty label shows as '_', so keys left empty by a short string are visible in the joined
// text.
std::string Joined(const std::array<std::string, kKeyboardKeys>& labels) {
  std::string text;
  for (const std::string& label : labels) text += label.empty() ? "_" : label;
  return text;
}

// Caps alone raises only the letters. Shift plus Caps lowers the letters but keeps the shifted
// punctuation.
TEST(KeyboardLabelsTest, ShiftAndCapsTogetherGiveLowerCaseLettersAndShiftedPunctuation) {
  ASSERT_EQ(kUnshifted.size(), 47u);
  ASSERT_EQ(kShifted.size(), 47u);
  EXPECT_EQ(Joined(KeyboardLabels(kUnshifted, kShifted, false, false)), kUnshifted);
  EXPECT_EQ(Joined(KeyboardLabels(kUnshifted, kShifted, true, false)), kShifted);
  EXPECT_EQ(Joined(KeyboardLabels(kUnshifted, kShifted, false, true)),
            "`1234567890-=\\QWERTYUIOP[]ASDFGHJKL;'ZXCVBNM,./");
  EXPECT_EQ(Joined(KeyboardLabels(kUnshifted, kShifted, true, true)),
            "~!@#$%^&*()_+|qwertyuiop{}asdfghjkl:\"zxcvbnm<>?");
  // A short string leaves the keys past its end empty.
  EXPECT_EQ(Joined(KeyboardLabels("`12", kShifted, false, false)), "`12" + std::string(44, '_'));
  // IsLetterKey must be true for exactly the 26 positions whose unshifted character is alphabetic,
  // and false for every other key.
  int letters = 0;
  for (int key = 0; key < kKeyboardKeys; ++key) letters += IsLetterKey(key) ? 1 : 0;
  EXPECT_EQ(letters, 26);
  for (int key = 0; key < kKeyboardKeys; ++key)
    EXPECT_EQ(IsLetterKey(key),
              std::isalpha(static_cast<unsigned char>(kUnshifted[static_cast<std::size_t>(key)])) != 0);
}

// The 30 bytes are 15 two-byte symbols at 6 per page, so there are 3 pages and page 2 starts at
// symbol 12 ("MM"). Keys past the last symbol are disabled and empty, and so is every key of an
// out-of-range page. The menu text joins a page's symbols, doubles an ampersand, and is empty for
// a missing page. 200 bytes would make 17 pages but are capped at 10.
TEST(SymbolPagesTest, ThirtyBytesGiveThreePagesTheLastWithThreeSymbols) {
  const std::string symbols = "AABBCCDDEEFFGGHHIIJJKKLLMMNNOO";
  EXPECT_EQ(SymbolPageCount(symbols), 3);
  const auto last = SymbolKeys(symbols, 2);
  EXPECT_EQ(last[0].text, "MM");
  EXPECT_EQ(last[2].text, "OO");
  EXPECT_TRUE(last[2].enabled);
  EXPECT_FALSE(last[3].enabled);
  EXPECT_EQ(last[5].text, "");
  EXPECT_FALSE(SymbolKeys(symbols, 3)[0].enabled);
  EXPECT_FALSE(SymbolKeys(symbols, -1)[0].enabled);
  EXPECT_EQ(SymbolPageMenuText(symbols, 1), "GGHHIIJJKKLL");
  EXPECT_EQ(SymbolPageMenuText(", & ", 0), ", && ");
  EXPECT_EQ(SymbolPageMenuText(symbols, 5), "");
  // More than ten pages: the rest would take the next category's ids.
  EXPECT_EQ(SymbolPageCount(std::string(200, 'x')), 10);
  EXPECT_EQ(SymbolPageCount(""), 0);
}

// The command is 10008 plus the group, and the group is category * 10 + page: (2, 5) gives group
// 25 and command 10033. Commands 10008 to 10067 map back to groups 0 to 59, and anything outside
// that is nullopt. ClampSymbolGroup sends an out-of-range group to 0, not to the nearest end.
TEST(SymbolPagesTest, GroupsCommandsAndClamping) {
  EXPECT_EQ(SymbolGroupCommand(2, 5), 10033);
  EXPECT_EQ(SymbolGroupOfCommand(10033), 25);
  EXPECT_EQ(SymbolGroupOfCommand(10008), 0);
  EXPECT_EQ(SymbolGroupOfCommand(10067), 59);
  EXPECT_EQ(SymbolGroupOfCommand(10068), std::nullopt);
  EXPECT_EQ(SymbolGroupOfCommand(10007), std::nullopt);
  EXPECT_EQ(ClampSymbolGroup(59), 59);
  EXPECT_EQ(ClampSymbolGroup(60), 0);
  EXPECT_EQ(ClampSymbolGroup(-3), 0);
}

// store_ is declared after folder_, so it is built from a directory that already exists and is
// destroyed before the directory is removed.
class PredefinedStringsTest : public testing::Test {
 protected:
  testing_support::TemporaryDirectory folder_;
  std::unique_ptr<platform::ProfileStore> store_ = platform::MakeIniFileProfileStore(folder_.path().string());
};

// The section name is the user, a dot, and the language number. An empty user is replaced by the
// fixed name "tovan".
TEST_F(PredefinedStringsTest, SectionIsTheUserAndTheSystemLanguage) {
  EXPECT_EQ(PredefinedStringsSection("Wang", 2000), "Wang.2000");
  EXPECT_EQ(PredefinedStringsSection("", 4000), "tovan.4000");
}

// A 200-character value must come back whole. texts()[i] maps to key i + 1, and a key never
// written reads as empty. Save writes only the slots this object changed: slot 1 was not changed
// here, so the outside write of "other" survives. Key "4" was never set and stays absent, and
// changed() is false again after a successful Save.
TEST_F(PredefinedStringsTest, LongTextsReadWholeAndOnlyChangedKeysWritten) {
  const std::string long_text(200, 'a');
  store_->WriteString(kPredefinedStringsFile, "Wang.2000", "1", long_text);
  store_->WriteString(kPredefinedStringsFile, "Wang.2000", "2", "two");
  PredefinedStrings strings(*store_, "Wang.2000");
  strings.Load();
  EXPECT_EQ(strings.texts()[0], long_text);
  EXPECT_EQ(strings.texts()[1], "two");
  EXPECT_EQ(strings.texts()[9], "");
  EXPECT_FALSE(strings.changed());

  auto texts = strings.texts();
  texts[2] = "three";
  texts[6] = "seven";
  strings.SetTexts(texts);
  // Someone else changes key 2 meanwhile: it is not this pane's change.
  store_->WriteString(kPredefinedStringsFile, "Wang.2000", "2", "other");
  ASSERT_TRUE(strings.Save());
  EXPECT_FALSE(strings.changed());
  EXPECT_EQ(store_->GetString(kPredefinedStringsFile, "Wang.2000", "1"), long_text);
  EXPECT_EQ(store_->GetString(kPredefinedStringsFile, "Wang.2000", "2"), "other");
  EXPECT_EQ(store_->GetString(kPredefinedStringsFile, "Wang.2000", "3"), "three");
  EXPECT_EQ(store_->GetString(kPredefinedStringsFile, "Wang.2000", "7"), "seven");
  EXPECT_EQ(store_->GetString(kPredefinedStringsFile, "Wang.2000", "4"), std::nullopt);
}

// Texts that could not be written (a folder in the place of the file's
// replacement) are not lost with the pane that held them: the next pane of
// the same user and language shows them and saves them.
TEST_F(PredefinedStringsTest, TextsThatCouldNotBeSavedComeBackWithTheNextLoad) {
  // "one" is stored before the failing save. The later load must return it next to the unsaved
  // "five", which shows that the kept texts are laid over the stored ones rather than replacing
  // them.
  store_->WriteString(kPredefinedStringsFile, "Wang.2000", "1", "one");
  std::filesystem::create_directory(folder_.File(std::string(kPredefinedStringsFile) + ".new"));
  {
    PredefinedStrings strings(*store_, "Wang.2000");
    strings.Load();
    auto texts = strings.texts();
    texts[4] = "five";
    strings.SetTexts(texts);
    EXPECT_FALSE(strings.Save());
  }
  // The kept texts belong to their section only. A different user's load must not report them as
  // changes.
  PredefinedStrings other_user(*store_, "Li.2000");
  other_user.Load();
  EXPECT_FALSE(other_user.changed());
  std::filesystem::remove(folder_.File(std::string(kPredefinedStringsFile) + ".new"));
  {
    PredefinedStrings strings(*store_, "Wang.2000");
    strings.Load();
    EXPECT_EQ(strings.texts()[0], "one");
    EXPECT_EQ(strings.texts()[4], "five");
    EXPECT_TRUE(strings.changed());
    ASSERT_TRUE(strings.Save());
  }
  EXPECT_EQ(store_->GetString(kPredefinedStringsFile, "Wang.2000", "5"), "five");
  // After the successful save, the kept texts are gone, so a fresh load sees nothing to save.
  PredefinedStrings again(*store_, "Wang.2000");
  again.Load();
  EXPECT_FALSE(again.changed());
}

// SpeechAvailable takes the library flag, the table flag and the language. Without the library the
// answer is always false. Language 2000 needs only the library, and 4000 needs the table as well.
TEST(SpeechSupportTest, AvailableWithTheLibraryAndForGb2312TheTable) {
  EXPECT_FALSE(SpeechAvailable(false, true, 2000));
  EXPECT_TRUE(SpeechAvailable(true, false, 2000));
  EXPECT_FALSE(SpeechAvailable(true, false, 4000));
  EXPECT_TRUE(SpeechAvailable(true, true, 4000));

  // The table counts when a file of that name and size sits in any listed folder, here the second
  // one. A table alone does not make speech available without the library.
  testing_support::TemporaryDirectory empty, with_table;
  std::ofstream(with_table.File(kSpeechTableName), std::ios::binary) << std::string(kSpeechTableSize, '\0');
  const SpeechSupport none({empty.path().string()});
  EXPECT_FALSE(none.table_present());
  EXPECT_FALSE(none.library_loaded());
  const SpeechSupport table({empty.path().string(), with_table.path().string()});
  EXPECT_TRUE(table.table_present());
  EXPECT_FALSE(table.Available(2000));
}

// WRENDLE_SPEECH_STUB_ROOT comes from the build and holds stub library folders. speech_partial
// lacks at least one of the three entries, so it is not loaded. Because the search stops at the
// first folder that has the library, the complete copy listed after it is never tried.
TEST(SpeechSupportTest, TheLibraryCountsOnlyWithAllThreeEntries) {
  const std::string root = WRENDLE_SPEECH_STUB_ROOT;
  const SpeechSupport full({root + "/speech_full"});
  EXPECT_TRUE(full.library_loaded());
  EXPECT_TRUE(full.Available(2000));
  EXPECT_FALSE(full.Available(4000)) << "GB2312 needs the table too";
  EXPECT_FALSE(SpeechSupport({root + "/speech_partial"}).library_loaded());
  // The first folder that has the library decides.
  EXPECT_FALSE(SpeechSupport({root + "/speech_partial", root + "/speech_full"}).library_loaded());
}

}  // namespace
