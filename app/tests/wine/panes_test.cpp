// The five panes in a recording host that stands in for the main frame,
// driven with the system mouse and keyboard while another window keeps the
// foreground. Screenshots of each pane go to the artifacts folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/core/assoc_phrase_provider.h"
#include "app/core/phone_table.h"
#include "app/core/reading_code.h"
#include "app/core/related_data_writers.h"
#include "app/program/keyboard_pane.h"
#include "app/program/predefined_string_pane.h"
#include "app/program/resource_text.h"
#include "app/program/symbol_pane.h"
#include "app/program/tab_pane.h"
#include "app/tests/wine/controls_fixture.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/window_search.h"

namespace {

using app_testing::ForegroundWindow;
using app_testing::PumpFor;
using app_testing::PumpUntil;
using app_testing::ScreenPixel;
using app_testing::Settle;
using testing_support::DriverThread;
using testing_support::MouseDriver;
using namespace wrendle::app;

// A shown window of this process of the class `name` for which `also` holds.
// The suites beside this one show their menus and dialogs on the same desktop.
HWND OwnWindowOfClass(const char* name, const std::function<bool(HWND)>& also) {
  return testing_support::FindWindowOf(GetCurrentProcessId(), [&](HWND window) {
    return testing_support::HasClass(window, name) && IsWindowVisible(window) && also(window);
  });
}
HWND OwnWindowOfClass(const char* name) {
  return OwnWindowOfClass(name, [](HWND) { return true; });
}

// The predefined strings' editor once it is shown. Only its list tells it
// from the pane, a dialog of the same class that is open beneath it: taken
// for the editor, the pane was cancelled, and the editor waited for ever.
HWND OpenStringEditor() {
  return OwnWindowOfClass("#32770",
                          [](HWND window) { return GetDlgItem(window, CPredefinedStringDlg::kCombo) != nullptr; });
}

// Language code passed to every provider, to LoadResString and to PhoneTableIndex in these tests;
// the host also sets it as the recognizer language so all of them agree.
constexpr int kGb = 4000;
// Four character codes that the phrase file, the phone table and the expectations are built from;
// Text turns each one into the two bytes the panes send and compare.
constexpr std::uint16_t kZhong = 0xD0D6, kGuo = 0xFAB9, kRen = 0xCBC8, kJia = 0xD2BC;

// Builds a two-byte string with the low byte first, then the high byte: code 0x1234 gives the
// bytes 0x34, 0x12. That is the order GetKey and the inserted texts are compared in.
std::string Text(std::uint16_t code) {
  return {static_cast<char>(code & 0xFF), static_cast<char>(code >> 8)};
}

// One recorded InsertText call. The string is built from the text up to its terminator, and the
// length is kept apart so a test can check both.
struct Insert {
  std::string text;
  int length;
};

// A PaneHost that records each call in public members for the tests to assert on. Beyond that it
// only places panes, serves settings and a phrase provider, and closes panes that ask to be
// hidden.
class RecordingHost : public PaneHost {
 public:
  // The member provider reads the phrase file `phrases` for kGb. The closer window is created here
  // too, before any pane can call HidePane.
  explicit RecordingHost(const std::string& phrases) : closer_(*this), phrases_(kGb, phrases) {
    // Texts in the system's language, as the program shows them.
    settings_.system_language = SystemLanguageCode(GetSystemDefaultLangID());
    // The display language follows the system language, so screenshots and resource texts match
    // the machine the tests run on.
    settings_.display_language = settings_.system_language;
    settings_.recognizer_language = kGb;
  }

  // Only the text up to its terminator is copied; the length argument is stored as given.
  void InsertText(const char* text, int length) override { inserts.push_back({text, length}); }
  void SendKeyCodeAtSelection(std::uint16_t code) override { at_selection.push_back(code); }
  void SendKeyCodeAfterSelection(std::uint16_t code) override { after_selection.push_back(code); }
  // Each pad key is kept together with its clear flag: the keyboard test expects Backspace with
  // true and Space with false.
  void PadSendKeyCode(std::uint16_t code, bool clear) override { pad_keys.push_back({code, clear}); }
  // As the main frame does: a pane that asks to be hidden from one of its
  // own handlers goes once that handler has returned.
  void HidePane(int index) override {
    // The index is recorded at once, but the pane is destroyed only when the closer's message is
    // handled. A test must therefore pump messages before it expects the pane to be gone.
    hidden.push_back(index);
    closer_.PostMessage(kClose, static_cast<WPARAM>(index));
  }
  // Destroys pane `index` now.
  void Close(int index) {
    // The null check lets TearDown call Close for every index, including panes never opened.
    // Resetting the slot makes a second Close do nothing.
    if (panes[index] != nullptr) panes[index]->DestroyWindow();
    panes[index] = nullptr;
  }
  // Each index gets its own diagonal offset, so open panes do not cover each other: index 2 goes
  // to (120, 140). The requested size is ignored.
  Point PanePlace(int index, SIZE) const override { return {60 + 30 * index, 60 + 40 * index}; }
  // Counts layout requests; the strings test expects exactly one after a single insert.
  void LayoutPadForEmptyStrip() override { ++layouts; }
  // Only the event code and the first int are kept; the pointer-sized argument is dropped.
  void RaiseEvent(int code, int a, std::intptr_t) override { events.push_back({code, a}); }
  CAssocPhraseProvider* AssocPhraseProvider() override { return &phrases_; }
  // A fixed user name; the strings test builds its profile section from the same name.
  std::string SelectUserAtStartup() override { return "Wang"; }
  Settings& settings() override { return settings_; }

  // Creates pane `index` as ShowPane does.
  template <typename Pane>
  Pane* Open(int index) {
    // Mirrors ShowPane: constructs the pane on this host, creates its window and stores the
    // pointer in its slot. The 100 ms pump lets the pane appear before the test clicks or takes a
    // screenshot.
    auto* pane = new Pane(*this);
    EXPECT_TRUE(pane->Create());
    panes[index] = pane;
    PumpFor(100);
    return pane;
  }

  std::vector<Insert> inserts;
  std::vector<std::uint16_t> at_selection, after_selection;
  std::vector<std::pair<std::uint16_t, bool>> pad_keys;
  std::vector<int> hidden;
  std::vector<std::pair<int, int>> events;
  int layouts = 0;
  // Indexed by the pane constants; a slot is null while no pane of that index is open.
  CPopupDlg* panes[kPaneCount] = {};
  // Public so a test can set a value such as symbol_group before opening a pane and read what the
  // pane wrote back.
  Settings settings_;

 private:
  // Private message id; its wparam carries the pane index to close.
  static constexpr UINT kClose = WM_USER + 1;
  // A message-only window that closes the panes asked for.
  class Closer : public wrendle::framework::CWnd {
   public:
    explicit Closer(RecordingHost& host) : host_(host) {
      // HWND_MESSAGE makes this a message-only window: it is never shown and only receives the
      // messages that HidePane posts.
      CreateEx(0, "Static", "", 0, RECT{}, HWND_MESSAGE, nullptr);
    }

   protected:
    // Only kClose is handled here; returning false for anything else leaves every other message to
    // default handling.
    bool OnOwnMessage(UINT message, WPARAM wparam, LPARAM, LRESULT* result) override {
      if (message != kClose) return false;
      host_.Close(static_cast<int>(wparam));
      *result = 0;
      return true;
    }

   private:
    RecordingHost& host_;
  };

  Closer closer_;
  CAssocPhraseProvider phrases_;
};

// A recording host whose phrase pane shows a provider of the test's own.
class HostOfProvider : public RecordingHost {
 public:
  // The base still loads `phrases` into its own provider, but panes are handed `provider` instead.
  // The referenced provider must outlive this host; the tests declare it first so it does.
  HostOfProvider(const std::string& phrases, CAssocPhraseProvider& provider)
      : RecordingHost(phrases), provider_(provider) {}
  CAssocPhraseProvider* AssocPhraseProvider() override { return &provider_; }

 private:
  CAssocPhraseProvider& provider_;
};

// Each test gets a fresh temporary folder holding a phrase file and a phone table, makes that
// folder the current directory, and gets a new RecordingHost. The suite-wide target window is
// brought to the front first.
class PanesTest : public testing::Test {
 protected:
  // One foreground window is shared by the whole suite; tests check that clicking panes never
  // takes the foreground away from it.
  static void SetUpTestSuite() { target_ = new ForegroundWindow; }
  static void TearDownTestSuite() {
    delete target_;
    target_ = nullptr;
  }

  void SetUp() override {
    // kZhong maps to one phrase of one character and two of two characters; kGuo maps to two
    // phrases of one character each.
    const std::string phrases =
        WritePhraseFile({{kZhong, {Text(kGuo), Text(kGuo) + Text(kRen), Text(kGuo) + Text(kJia)}},
                         {kGuo, {Text(kJia), Text(kRen)}}});
    // Written in binary mode so the phrase bytes reach the file unchanged.
    std::ofstream(folder_.File("schar.txt"), std::ios::binary) << phrases;
    PhoneTableContents table;
    // Every character gets an empty reading list except kGuo. Dereferencing PhoneTableIndex
    // assumes kGuo has an index in the table.
    table.readings.resize(kGb2312PhoneCharacters);
    const std::uint16_t guo2 = CodeOf({9, 2, 2, 1});  // g u o, second tone
    table.readings[static_cast<std::size_t>(*PhoneTableIndex(kGb, kGuo))] = {guo2};
    // Only the second of the syllable's five lists is filled, with kGuo and one other code, so the
    // homophone pane shows a single tab.
    table.homophones[SyllableOf(guo2)] = {{}, {kGuo, 0xFAD6}, {}, {}, {}};
    const auto bytes = WritePhoneTable(table);
    std::ofstream(folder_.File("GBPhone.Tab"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The previous directory is saved so TearDown can restore it after the temporary folder goes
    // away.
    GetCurrentDirectoryA(MAX_PATH, previous_folder_);
    SetCurrentDirectoryA(folder_.path().string().c_str());
    host_ = std::make_unique<RecordingHost>(folder_.File("schar.txt"));
    // Reactivating the target before each test makes ExpectTargetKeepsTheFocus meaningful,
    // whatever the previous test left in front.
    target_->Activate();
  }
  void TearDown() override {
    // Closes directly instead of through HidePane, so nothing is left waiting in the queue.
    for (int i = 0; i < kPaneCount; ++i) host_->Close(i);
    // Parks the cursor at (20, 700), away from where panes are placed from (60, 60) on.
    MouseDriver().MoveTo(20, 700);
    PumpFor(100);
    // The pump runs before the host goes, so the panes' pending messages are handled while their
    // host still exists.
    host_.reset();
    SetCurrentDirectoryA(previous_folder_);
  }

  // The mouse runs on a driver thread while this thread keeps pumping, because the panes live on
  // this thread and handle the input only while it dispatches messages. Waits at most 5 s, then
  // another 150 ms for the click's effects.
  static void Click(POINT at) {
    DriverThread driver([at](MouseDriver& mouse) {
      mouse.MoveTo(at.x, at.y);
      Settle();
      mouse.Press();
      Sleep(100);
      mouse.Release();
      Settle();
    });
    PumpUntil([&] { return driver.done(); }, 5000);
    driver.Join();
    PumpFor(150);
  }
  // Screen coordinates of the window's centre, rounded down by integer division.
  static POINT CentreOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }
  static POINT ClientPoint(HWND window, POINT point) {
    ClientToScreen(window, &point);
    return point;
  }
  // The system language code goes into the file name so runs in different languages keep separate
  // screenshots.
  static void Shoot(HWND window, const std::string& name) {
    RECT rect{};
    GetWindowRect(window, &rect);
    const int language = SystemLanguageCode(GetSystemDefaultLangID());
    EXPECT_TRUE(testing_support::SaveScreenshot("pane_" + name + "_" + std::to_string(language), &rect));
  }
  // Reads at most 255 characters; longer captions are cut off.
  static std::string WindowText(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
  }
  void ExpectTargetKeepsTheFocus() const { EXPECT_EQ(GetForegroundWindow(), target_->get()); }

  static ForegroundWindow* target_;
  testing_support::TemporaryDirectory folder_;
  char previous_folder_[MAX_PATH] = {};
  std::unique_ptr<RecordingHost> host_;
};

ForegroundWindow* PanesTest::target_ = nullptr;

// Keys are found by offset from kFirstKey: +26 is "a", +1 is "1" and +14 is "q", as the first
// assertion and later ones confirm.
TEST_F(PanesTest, KeyboardTypesShiftedKeysOnceAndCapsWithShiftGivesLowerCase) {
  auto* pane = host_->Open<CKeyboardPane>(kPaneKeyboard);
  const HWND key_a = pane->GetDlgItem(CKeyboardPane::kFirstKey + 26);
  const HWND key_1 = pane->GetDlgItem(CKeyboardPane::kFirstKey + 1);
  const HWND key_q = pane->GetDlgItem(CKeyboardPane::kFirstKey + 14);
  ASSERT_EQ(WindowText(key_a), "a");
  Shoot(pane->hwnd(), "keyboard");
  Click(CentreOf(key_a));
  ASSERT_EQ(host_->inserts.size(), 1u);
  EXPECT_EQ(host_->inserts[0].text, "a");
  EXPECT_EQ(host_->inserts[0].length, 1);

  // Shift is one-shot: after one key it releases and key 1 shows "1" again.
  Click(CentreOf(pane->GetDlgItem(CKeyboardPane::kShift)));
  EXPECT_TRUE(pane->shift());
  EXPECT_EQ(WindowText(key_1), "!");
  Shoot(pane->hwnd(), "keyboard_shift");
  Click(CentreOf(key_1));
  ASSERT_EQ(host_->inserts.size(), 2u);
  EXPECT_EQ(host_->inserts[1].text, "!");
  EXPECT_FALSE(pane->shift()) << "Shift is released after one key";
  EXPECT_EQ(WindowText(key_1), "1");

  // Caps turns letters upper case, and Shift pressed as well turns them back to lower case while
  // digits still show their shifted symbols.
  Click(CentreOf(pane->GetDlgItem(CKeyboardPane::kCaps)));
  EXPECT_EQ(WindowText(key_q), "Q");
  Click(CentreOf(pane->GetDlgItem(CKeyboardPane::kShift)));
  EXPECT_EQ(WindowText(key_q), "q") << "Caps and Shift together";
  EXPECT_EQ(WindowText(key_1), "!");

  // Backspace and Space go to the pad as key codes, not as inserted text.
  Click(CentreOf(pane->GetDlgItem(CKeyboardPane::kBackspace)));
  Click(CentreOf(pane->GetDlgItem(CKeyboardPane::kSpace)));
  ASSERT_EQ(host_->pad_keys.size(), 2u);
  EXPECT_EQ(host_->pad_keys[0], (std::pair<std::uint16_t, bool>(0x7F08, true)));
  EXPECT_EQ(host_->pad_keys[1], (std::pair<std::uint16_t, bool>(0x20, false)));
  ExpectTargetKeepsTheFocus();
  // OK asks the host to hide the pane, recorded as one entry for the keyboard index.
  Click(CentreOf(pane->GetDlgItem(IDOK)));
  EXPECT_EQ(host_->hidden, std::vector<int>{kPaneKeyboard});
}

// A pane dragged by its client area follows the mouse for up to 131072 ms:
// held for more than ten seconds, it still goes where it is dropped.
TEST_F(PanesTest, ADragHeldPastTenSecondsStillMovesThePane) {
  // Drags by the pane's own client area and holds the button for 10.5 s before the last move.
  auto* pane = host_->Open<CKeyboardPane>(kPaneKeyboard);
  RECT before{};
  GetWindowRect(pane->hwnd(), &before);
  // Topmost so WindowFromPoint finds the pane and not the target window; the flags keep its place
  // and size and do not activate it.
  SetWindowPos(pane->hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // A point of the pane's own client area, between its keys.
  RECT client{};
  GetClientRect(pane->hwnd(), &client);
  POINT start{-1, -1};
  // Scans rows, then columns, for the first client point whose window is the pane itself rather
  // than one of its key buttons, and stops at the first hit.
  for (int y = 0; y < client.bottom && start.x < 0; ++y) {
    for (int x = 0; x < client.right && start.x < 0; ++x) {
      const POINT at = ClientPoint(pane->hwnd(), {x, y});
      if (WindowFromPoint(at) == pane->hwnd()) start = at;
    }
  }
  // Fails if every client point lies on a child control.
  ASSERT_GE(start.x, 0);
  DriverThread driver([start](MouseDriver& mouse) {
    mouse.MoveTo(start.x, start.y);
    Settle();
    mouse.Press();
    Sleep(100);
    mouse.MoveTo(start.x + 20, start.y + 10);
    Sleep(10500);
    mouse.MoveTo(start.x + 40, start.y + 30);
    Settle();
    mouse.Release();
    Settle();
  });
  // The limit of 20 s covers the 10.5 s hold plus the settling steps.
  PumpUntil([&] { return driver.done(); }, 20000);
  driver.Join();
  PumpFor(150);
  RECT after{};
  GetWindowRect(pane->hwnd(), &after);
  // The net move equals the last mouse offset from the press point, (40, 30); the intermediate
  // move to (20, 10) must not be what sticks.
  EXPECT_EQ(after.left - before.left, 40);
  EXPECT_EQ(after.top - before.top, 30);
}

TEST_F(PanesTest, SymbolGroupChosenInTheMenuRelabelsTheKeysAndIsKept) {
  host_->settings_.symbol_group = 77;  // out of range: group 0
  auto* pane = host_->Open<CSymbolPane>(kPaneSymbols);
  EXPECT_EQ(host_->settings_.symbol_group, 0);
  // The resource string holds the symbols two bytes each. At least 24 bytes are needed, because
  // the key is checked at offset 0 for group 0 and at offset 12 for group 1.
  const std::string symbols = LoadResString(59, kGb).value_or("");
  ASSERT_GE(symbols.size(), 24u);
  const HWND first = pane->GetDlgItem(CSymbolPane::kFirstKey);
  EXPECT_EQ(WindowText(first), symbols.substr(0, 2));
  Shoot(pane->hwnd(), "symbols");
  Click(CentreOf(first));
  ASSERT_EQ(host_->inserts.size(), 1u);
  EXPECT_EQ(host_->inserts[0].text, symbols.substr(0, 2));
  EXPECT_EQ(host_->inserts[0].length, 2);

  // The menu: first category, its second page, by the keyboard.
  const POINT menu_key = CentreOf(pane->GetDlgItem(CSymbolPane::kMenuKey));
  bool menu_seen = false;
  // The driver captures by reference: menu_seen is written on the driver thread and read only
  // after Join. It waits up to 50 × 50 ms for a menu window of class "#32768" to appear.
  DriverThread driver([&](MouseDriver& mouse) {
    mouse.MoveTo(menu_key.x, menu_key.y);
    Settle();
    mouse.Press();
    Sleep(80);
    mouse.Release();
    for (int wait = 0; wait < 50 && OwnWindowOfClass("#32768") == nullptr; ++wait) Sleep(50);
    menu_seen = OwnWindowOfClass("#32768") != nullptr;
    // Each key is sent as a press and a release in one SendInput call, 150 ms apart so the menu
    // handles one before the next.
    for (const WORD key : {VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}) {
      INPUT input[2] = {};
      input[0].type = input[1].type = INPUT_KEYBOARD;
      input[0].ki.wVk = input[1].ki.wVk = key;
      input[1].ki.dwFlags = KEYEVENTF_KEYUP;
      SendInput(2, input, sizeof(INPUT));
      Sleep(150);
    }
  });
  PumpUntil([&] { return driver.done(); }, 8000);
  driver.Join();
  PumpFor(200);
  EXPECT_TRUE(menu_seen);
  // The chosen group is written back to the settings, so it is kept for the next time the pane
  // opens.
  EXPECT_EQ(host_->settings_.symbol_group, 1);
  EXPECT_EQ(WindowText(first), symbols.substr(12, 2));
  ExpectTargetKeepsTheFocus();
}

TEST_F(PanesTest, APhraseCellSendsItsCharactersInOrderAndNarrows) {
  auto* pane = host_->Open<CAssocPhrasePane>(kPanePhrases);
  // Refresh loads kZhong's phrases into the pane's grid and tabs.
  pane->Refresh(kZhong);
  PumpFor(150);
  ASSERT_NE(pane->provider(), nullptr);
  Shoot(pane->hwnd(), "phrases");
  // Group "2" holds guo-ren and guo-jia; the first tab is group "1" (guo).
  const RECT cell = pane->CellRect(0);
  const POINT at = ClientPoint(pane->hwnd(), {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
  {
    // The driver only moves the mouse, without pressing, so that the cell is hovered.
    DriverThread driver([at](MouseDriver& mouse) { mouse.MoveTo(at.x, at.y); });
    PumpUntil([&] { return driver.done(); }, 3000);
  }
  PumpFor(200);
  EXPECT_EQ(pane->hovered_cell(), 0);
  const POINT corner = ClientPoint(pane->hwnd(), {cell.left + 1, cell.bottom - 2});
  // A pixel just inside the cell's bottom-left corner must be the system highlight colour while
  // the cell is hovered.
  EXPECT_EQ(ScreenPixel(corner), GetSysColor(COLOR_HIGHLIGHT));
  Shoot(pane->hwnd(), "phrases_hover");
  Click(at);
  EXPECT_EQ(host_->after_selection, std::vector<std::uint16_t>{kGuo});
  // "guo" typed: the two longer phrases remain, one group of one character.
  EXPECT_STREQ(pane->provider()->GetKey(), (Text(kZhong) + Text(kGuo)).c_str());
  EXPECT_EQ(TabCtrl_GetItemCount(pane->tab_control()), 1);
  ExpectTargetKeepsTheFocus();
}

TEST_F(PanesTest, ALongerPhraseSendsEveryCharacterInOrderAndALastCharacterWithoutPhrasesShrinksThePane) {
  auto* pane = host_->Open<CAssocPhrasePane>(kPanePhrases);
  pane->Refresh(kZhong);
  PumpFor(100);
  // The wparam is a tab index: 1 selects the second tab.
  SendMessageA(pane->hwnd(), WM_LISTSELECT, 1, 0);  // the tab of two characters
  PumpFor(100);
  const RECT cell = pane->CellRect(0);
  Click(ClientPoint(pane->hwnd(), {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2}));
  EXPECT_EQ(host_->after_selection, (std::vector<std::uint16_t>{kGuo, kRen}));
  // Nothing continues "guo ren": the pane takes "ren" as its key, which has
  // no phrases, and keeps only its caption line.
  EXPECT_STREQ(pane->provider()->GetKey(), Text(kRen).c_str());
  RECT client{};
  GetClientRect(pane->hwnd(), &client);
  // Less than 40 pixels of client height means only the caption line is left.
  EXPECT_LT(client.bottom, 40);
  Shoot(pane->hwnd(), "phrases_empty");
}

TEST_F(PanesTest, MoreTabsThanTwoRowsHoldTurnTheSingleLineControlOn) {
  // Nine groups of 150 phrases each: more tabs than two rows hold.
  std::vector<std::string> entries;
  // Nine lengths of 150 phrases each, 1350 in all. Characters are built from a low byte 0xB0 + (n
  // + c) % 39 and a high byte 0xA1 + (n / 39 + c * 7) % 94: for n = 40 and c = 1 that gives 0xB2
  // and 0xA9.
  for (int length = 1; length <= 9; ++length) {
    for (int n = 0; n < 150; ++n) {
      std::string entry;
      for (int c = 0; c < length; ++c)
        entry +=
            Text(static_cast<std::uint16_t>((0xB0 + (n + c) % 39) | (0xA1 + (n / 39 + c * 7) % 94) << 8));
      entries.push_back(entry);
    }
  }
  std::ofstream(folder_.File("many.txt"), std::ios::binary) << WritePhraseFile({{kZhong, entries}});
  // A provider of the test's own with a separate host, so host_ keeps the small phrase file.
  CAssocPhraseProvider many(kGb, folder_.File("many.txt"));
  HostOfProvider host(folder_.File("schar.txt"), many);
  auto* pane = host.Open<CAssocPhrasePane>(kPanePhrases);
  pane->Refresh(kZhong);
  PumpFor(150);
  EXPECT_TRUE(pane->single_line());
  // More than nine tabs means at least one group was split across several tabs.
  EXPECT_GT(TabCtrl_GetItemCount(pane->tab_control()), 9);
  Shoot(pane->hwnd(), "phrases_single_line");
  // The pane is closed while `many` still exists; locals are destroyed in reverse order, host
  // first, then the provider.
  host.Close(kPanePhrases);
  PumpFor(50);
}

// The phrase pane's cells are as wide as the phrases of the group on show,
// so each group has a grid of its own: every phrase of every group lies on
// exactly one of the group's tabs. Group "1" holds 30 phrases of one
// character and group "3" phrases of three; a phrase of ten characters makes
// a group "9" that lists nothing, and a narrow one.
TEST_F(PanesTest, EveryPhraseOfEveryGroupLiesOnExactlyOneTab) {
  // Character n has low byte 0xB0 + n % 39 and high byte 0xA1 + n / 39: n = 40 gives 0xB1 and
  // 0xA2.
  const auto character = [](int n) {
    return Text(static_cast<std::uint16_t>((0xB0 + n % 39) | (0xA1 + n / 39) << 8));
  };
  // Phrase n takes characters n × length up to n × length + length − 1, so the phrases of one call
  // share no character: phrases(5, 3) uses characters 0 to 14.
  const auto phrases = [&](int count, int length) {
    std::vector<std::string> entries;
    for (int n = 0; n < count; ++n) {
      std::string entry;
      for (int c = 0; c < length; ++c) entry += character(n * length + c);
      entries.push_back(entry);
    }
    return entries;
  };
  struct KeyCase {
    std::uint16_t key;
    std::vector<std::string> entries;
  };
  // kZhong gets 30 phrases of one character and 5 of three; kGuo gets 30 of one, 25 of three and
  // one of ten.
  std::vector<KeyCase> keys = {{kZhong, phrases(30, 1)}, {kGuo, phrases(30, 1)}};
  for (const std::string& entry : phrases(5, 3)) keys[0].entries.push_back(entry);
  for (const std::string& entry : phrases(25, 3)) keys[1].entries.push_back(entry);
  keys[1].entries.push_back(phrases(1, 10).front());
  std::map<std::uint16_t, std::vector<std::string>> lines;
  for (const KeyCase& key : keys) lines[key.key] = key.entries;
  std::ofstream(folder_.File("widths.txt"), std::ios::binary) << WritePhraseFile(lines);
  CAssocPhraseProvider widths(kGb, folder_.File("widths.txt"));
  HostOfProvider host(folder_.File("schar.txt"), widths);
  auto* pane = host.Open<CAssocPhrasePane>(kPanePhrases);

  for (const KeyCase& key : keys) {
    SCOPED_TRACE(key.key);
    pane->Refresh(key.key);
    PumpFor(150);
    // For each group, how many tabs show each of its items; only groups that have a tab get an
    // entry.
    std::map<int, std::vector<int>> shown;  // times each item of a group is shown
    const int tabs = TabCtrl_GetItemCount(pane->tab_control());
    for (int tab = 0; tab < tabs; ++tab) {
      // Selecting the tab first lets the grid take that group's cell width, so the capacity read
      // below belongs to this tab.
      SendMessageA(pane->hwnd(), WM_LISTSELECT, static_cast<WPARAM>(tab), 0);
      TCITEMA item{};
      item.mask = TCIF_PARAM;
      ASSERT_TRUE(SendMessageA(pane->tab_control(), TCM_GETITEMA, static_cast<WPARAM>(tab),
                               reinterpret_cast<LPARAM>(&item)));
      // The tab's lParam packs the group and the index of the first item it shows.
      const int group = TabDataGroup(static_cast<std::uint32_t>(item.lParam));
      const int offset = TabDataOffset(static_cast<std::uint32_t>(item.lParam));
      const int count = pane->provider()->SelectGroup(group);
      // try_emplace creates a zeroed vector of count entries only on the group's first tab; later
      // tabs of the same group add to it.
      std::vector<int>& times = shown.try_emplace(group, count, 0).first->second;
      // Counts the items this tab covers: from its offset up to the grid's capacity or the end of
      // the group, whichever comes first.
      for (int i = offset; i < count && i < offset + pane->grid().capacity(); ++i)
        ++times[static_cast<std::size_t>(i)];
    }
    // A 0 means an item shown on no tab, a 2 means tabs that overlap.
    for (const auto& [group, times] : shown) {
      for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_EQ(times[i], 1) << "group " << group << " item " << i;
    }
  }
  Shoot(pane->hwnd(), "phrases_widths");
  host.Close(kPanePhrases);
  PumpFor(50);
}

TEST_F(PanesTest, AHomophoneCellFeedsThePhrasePane) {
  auto* phrases = host_->Open<CAssocPhrasePane>(kPanePhrases);
  auto* homophones = host_->Open<CHomophonePane>(kPaneHomophones);
  homophones->Refresh(kGuo);
  PumpFor(150);
  // One tab, because the phone table gives kGuo's syllable a single filled list.
  ASSERT_EQ(TabCtrl_GetItemCount(homophones->tab_control()), 1);
  Shoot(homophones->hwnd(), "homophones");
  const RECT cell = homophones->CellRect(0);
  Click(ClientPoint(homophones->hwnd(), {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2}));
  EXPECT_EQ(host_->at_selection, std::vector<std::uint16_t>{kGuo});
  // The phrase pane took the character as its key and shows its phrases.
  EXPECT_STREQ(phrases->provider()->GetKey(), Text(kGuo).c_str());
  EXPECT_EQ(TabCtrl_GetItemCount(phrases->tab_control()), 1);
  // The keep flag is clear again: the next key is taken.
  EXPECT_EQ(phrases->provider()->SetKey(kZhong), 2);
  ExpectTargetKeepsTheFocus();
}

TEST_F(PanesTest, APaneClosedBeforeItsProviderLeavesNoPointerBehind) {
  host_->Open<CAssocPhrasePane>(kPanePhrases);
  // While the pane is open the provider reports it as attached; after Close and a pump the pointer
  // must be null.
  EXPECT_NE(host_->AssocPhraseProvider()->attached(), nullptr);
  host_->Close(kPanePhrases);
  PumpFor(50);
  EXPECT_EQ(host_->AssocPhraseProvider()->attached(), nullptr);
}

// A bare file name makes the profile functions use the Windows directory, the same file that the
// test reads later by full path. "<missing>" tells an absent key from an empty one.
std::string ProfileValue(const std::string& section, const std::string& key) {
  char value[512] = {};
  GetPrivateProfileStringA(section.c_str(), key.c_str(), "<missing>", value, sizeof value,
                           "WrendleStrings.ini");
  return value;
}

TEST_F(PanesTest, PredefinedEditsOfThreeAndSevenAreBothKeptAndCancelTouchesNothing) {
  // The section depends on the user returned by SelectUserAtStartup and on the system language.
  const std::string section = PredefinedStringsSection("Wang", host_->settings_.system_language);
  // A null key deletes the whole section, so each run starts with only key "1" set.
  WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, "WrendleStrings.ini");
  WritePrivateProfileStringA(section.c_str(), "1", "hello", "WrendleStrings.ini");
  auto* pane = host_->Open<CPredefinedStringPane>(kPaneStrings);
  Shoot(pane->hwnd(), "strings");
  Click(CentreOf(pane->GetDlgItem(CPredefinedStringPane::kFirstText)));
  ASSERT_EQ(host_->inserts.size(), 1u);
  EXPECT_EQ(host_->inserts[0].text, "hello");
  EXPECT_EQ(host_->inserts[0].length, 5);
  EXPECT_EQ(host_->layouts, 1);

  // Empty button 3 opens the editor there: text 3, then 7 through the list.
  const POINT third = CentreOf(pane->GetDlgItem(CPredefinedStringPane::kFirstText + 2));
  std::string first_shown;
  // If the editor does not appear within 60 × 50 ms, the driver returns and first_shown stays
  // empty, so the expectation below fails instead of hanging.
  DriverThread driver([&](MouseDriver& mouse) {
    mouse.MoveTo(third.x, third.y);
    Settle();
    mouse.Press();
    Sleep(80);
    mouse.Release();
    HWND editor = nullptr;
    for (int wait = 0; wait < 60 && editor == nullptr; ++wait) {
      Sleep(50);
      editor = OpenStringEditor();
    }
    if (editor == nullptr) return;
    const HWND combo = GetDlgItem(editor, CPredefinedStringDlg::kCombo);
    // A zero-based index: "2" means the list opened on text 3, the button that was clicked.
    first_shown = std::to_string(SendMessageA(combo, CB_GETCURSEL, 0, 0));
    SetDlgItemTextA(editor, CPredefinedStringDlg::kEdit, "three");
    // CB_SETCURSEL sends no CBN_SELCHANGE notification, so the change is sent by hand to make the
    // editor switch to text 7.
    SendMessageA(combo, CB_SETCURSEL, 6, 0);
    SendMessageA(editor, WM_COMMAND, MAKEWPARAM(CPredefinedStringDlg::kCombo, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
    SetDlgItemTextA(editor, CPredefinedStringDlg::kEdit, "seven");
    SendMessageA(editor, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  PumpUntil([&] { return driver.done(); }, 8000);
  driver.Join();
  PumpFor(100);
  EXPECT_EQ(first_shown, "2");
  // Index 2 is text 3 and index 6 is text 7, zero-based.
  EXPECT_EQ(pane->strings().texts()[2], "three");
  EXPECT_EQ(pane->strings().texts()[6], "seven");
  EXPECT_EQ(host_->events, (std::vector<std::pair<int, int>>{{1024, 22}, {1024, 23}}));
  // The file is checked only after the pane is closed.
  host_->Close(kPaneStrings);
  PumpFor(50);
  EXPECT_EQ(ProfileValue(section, "3"), "three");
  EXPECT_EQ(ProfileValue(section, "7"), "seven");
  EXPECT_EQ(ProfileValue(section, "1"), "hello");
  EXPECT_EQ(ProfileValue(section, "2"), "<missing>") << "unchanged keys are not written";

  // Cancel: the file stays as it is.
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  // The full path of the file ProfileValue reads by bare name.
  const std::filesystem::path file = std::filesystem::path(windows) / "WrendleStrings.ini";
  std::ifstream before_stream(file, std::ios::binary);
  // Reads the whole file as bytes so the comparison after Cancel is exact.
  const std::string before((std::istreambuf_iterator<char>(before_stream)), std::istreambuf_iterator<char>());
  pane = host_->Open<CPredefinedStringPane>(kPaneStrings);
  // Clicking the pane's edit control also opens the editor; "dropped" is typed and then cancelled.
  const POINT edit = CentreOf(pane->GetDlgItem(CPredefinedStringPane::kEdit));
  DriverThread cancel([&](MouseDriver& mouse) {
    mouse.MoveTo(edit.x, edit.y);
    Settle();
    mouse.Press();
    Sleep(80);
    mouse.Release();
    HWND editor = nullptr;
    for (int wait = 0; wait < 60 && editor == nullptr; ++wait) {
      Sleep(50);
      editor = OpenStringEditor();
    }
    if (editor == nullptr) return;
    SetDlgItemTextA(editor, CPredefinedStringDlg::kEdit, "dropped");
    SendMessageA(editor, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  PumpUntil([&] { return cancel.done(); }, 8000);
  cancel.Join();
  PumpFor(100);
  host_->Close(kPaneStrings);
  PumpFor(50);
  std::ifstream after_stream(file, std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(after_stream)), std::istreambuf_iterator<char>());
  // Cancel must leave the file byte for byte as it was.
  EXPECT_EQ(after, before);
  EXPECT_EQ(ProfileValue(section, "1"), "hello");
}

// The application object and the resource library for every test of the
// binary.
testing::Environment* const g_environment =
    testing::AddGlobalTestEnvironment(new app_testing::ControlsEnvironment);

}  // namespace
