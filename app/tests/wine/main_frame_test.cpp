// The main frame and the writing pad in the test process, over a recording
// hook library owner and the scripted dispatcher: creation, the stroke
// intake of message 1235, minimising and restoring, the companion's
// messages, the system menu, the pad's commands and the close.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/core/pad_commands.h"
#include "app/core/pane_place.h"
#include "app/core/related_data_writers.h"
#include "app/framework/win_app.h"
#include "app/program/wrendle_frame.h"
#include "app/tests/fakes.h"
#include "app/tests/recording_hook_owner.h"
#include "app/tests/wine/freed_memory_watch.h"
#include "app/tests/wine/test_frame.h"
#include "app/zezividudu/zezividudu_api.h"
#include "platform/system_info.h"
#include "tests/support/executable_directory.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/window_search.h"

namespace {

using app_testing::FakeDispatcher;
using app_testing::PumpFor;
using app_testing::PumpUntil;
using app_testing::RecordingHookOwner;
using namespace wrendle;
using namespace wrendle::app;

// Stands in for the hook library: no focus window, every posted string refused and 0 from the wait
// request. The fixture hands it to the program context, while the calls the tests check are
// recorded by the hook owner.
class NoHook final : public HookLibrary {
 public:
  platform::WindowHandle GetFocusWindow() override { return 0; }
  bool PostImeString(std::string_view) override { return false; }
  int SetWaitingRecognize(int, int, platform::WindowHandle) override { return 0; }
};

// The application's side: strings from a table, the calls recorded.
class FakeServices final : public FrameServices {
 public:
  // Resource strings by id, filled by the fixture: 16 is the caption's base and 59 the character
  // buttons' text. LoadResString gives nullopt for any id not in the map.
  std::map<unsigned, std::string> strings;
  // One entry per call to the application's entry points, in call order, so tests can compare
  // whole sequences such as {"SetRecognitionRange", "ChangeRecognizer 4000,1"}.
  std::vector<std::string> calls;
  std::optional<std::string> LoadResString(unsigned id, int) const override {
    const auto found = strings.find(id);
    if (found == strings.end()) return std::nullopt;
    return found->second;
  }
  // Recorded as "ChangeRecognizer language,mode"; with the fixture's simplified-Chinese language
  // and cursive mode 1 that is "ChangeRecognizer 4000,1". It always answers 1.
  int ChangeRecognizer(int language, int mode) override {
    calls.push_back("ChangeRecognizer " + std::to_string(language) + "," + std::to_string(mode));
    return 1;
  }
  void SetRecognitionRange() override { calls.push_back("SetRecognitionRange"); }
  void ApplyRecognizerSettings() override { calls.push_back("ApplyRecognizerSettings"); }
  void ApplyDisplayLanguage() override { calls.push_back("ApplyDisplayLanguage"); }
  // Logs whether the user was chosen interactively ("SelectUser 1") or not ("SelectUser 0"), and
  // returns the same fixed name either way.
  std::string SelectUser(bool interactive) override {
    calls.push_back(interactive ? "SelectUser 1" : "SelectUser 0");
    return "Wang";
  }
};

// A pane that is a plain popup window.
class TestPane final : public FramePane {
 public:
  // A visible 60 by 40 popup at the screen's origin. The tool-window and no-activate styles keep
  // it from taking activation from the frame or the pad when it is shown.
  TestPane() {
    window_ = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "Static", "pane", WS_POPUP | WS_VISIBLE, 0,
                              0, 60, 40, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  ~TestPane() override { DestroyWindow(window_); }
  HWND hwnd() const override { return window_; }
  // The pane's size is read from its window rectangle, so it stays 60 by 40 unless the frame
  // resizes the window.
  SIZE Room() const override {
    RECT rect{};
    GetWindowRect(window_, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
  }
  // Keys the frame refreshes the pane with, kept for tests to inspect.
  void Refresh(std::uint16_t key) override { keys.push_back(key); }
  void UpdateLanguage() override {}
  void Reload() override {}
  std::vector<std::uint16_t> keys;

 private:
  HWND window_;
};

// Provides the symbols pane only.
class SymbolsOnly final : public PaneFactory {
 public:
  // Only the symbols pane is offered. Any other index, such as the keyboard pane, gets no pane
  // built, even when the settings mark it open.
  bool Provides(int index) const override { return index == kPaneSymbols; }
  // The index is ignored: every pane built is the same plain popup.
  std::unique_ptr<FramePane> Create(int, PaneHost&) override { return std::make_unique<TestPane>(); }
};

// Provides the phrase and the symbols pane.
class PhrasesAndSymbols final : public PaneFactory {
 public:
  // Used where two panes must be stacked, so both the phrase pane and the symbols pane get
  // windows.
  bool Provides(int index) const override { return index == kPanePhrases || index == kPaneSymbols; }
  std::unique_ptr<FramePane> Create(int, PaneHost&) override { return std::make_unique<TestPane>(); }
};

// The companion program's window, recording what it is sent.
class Companion {
 public:
  // Registers a window class under the frame's companion class name and makes a hidden popup of
  // it. A second Companion in the same process fails to register the class again, but the first
  // registration stays, so the window is still created.
  Companion() {
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = &Proc;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = CWrendleFrame::kCompanionClass;
    RegisterClassA(&window_class);
    window_ = CreateWindowExA(0, CWrendleFrame::kCompanionClass, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    // Cleared after creation so that the list starts empty for each companion. A test that creates
    // the frame afterwards sees only what the frame sent.
    messages().clear();
  }
  ~Companion() { DestroyWindow(window_); }
  // A function-local static shared by every Companion, because the window procedure is static and
  // cannot reach an instance.
  static std::vector<UINT>& messages() {
    static std::vector<UINT> received;
    return received;
  }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Only messages at WM_USER and above are kept, so the system's creation and destruction
    // messages never appear and tests can compare against the frame's private messages alone.
    if (message >= WM_USER) messages().push_back(message);
    return DefWindowProcA(window, message, wparam, lparam);
  }
  HWND window_;
};

class MainFrameTest : public testing::Test {
 protected:
  // Members are built in declaration order: the user map needs directory_, the driver needs the
  // dispatcher, the user map and the settings, and the context binds references to all of these.
  // Each one is therefore declared before its user.
  MainFrameTest()
      : user_map_(directory_.path().string(), kLanguageSimplifiedChinese),
        driver_(dispatcher_, user_map_, settings_),
        context_{settings_, user_map_, dispatcher_, hook_, driver_, nullptr} {
    settings_.recognizer_language = kLanguageSimplifiedChinese;
    // Frame place 100,80 with right and bottom edges 120,90: only 20 by 10, below the minimum
    // tracking size, so creation widens it (see the saved-rectangle test). mx,my is the pad's
    // place.
    settings_.px = 100;
    settings_.py = 80;
    settings_.sx = 120;
    settings_.sy = 90;
    settings_.mx = 300;
    settings_.my = 20;
    app_.set_resource_handle(GetResourceHandle());
    // Caption base, which the caption test expects to read "Wrendle-[ ... ]".
    services_.strings[16] = "Wrendle";
    // Seven full-width marks in GB2312: 14 bytes.
    services_.strings[59] = "\xA3\xAC\xA1\xA3\xA3\xBF\xA3\xA1\xA3\xBA\xA3\xBB\xA1\xA2";
  }
  // The frame goes first, and the pump then delivers whatever its destruction posted while the
  // owner, services and settings it refers to are still alive.
  ~MainFrameTest() override {
    frame_.reset();
    PumpFor(20);
  }

  // The layout must be set before the frame is built; 0 is the write-pad layout and 1 is
  // full-screen. Assigning a new frame destroys any previous one only after the new object exists.
  // The 50 ms pump lets posted start-up messages, such as the companion request, arrive.
  bool Create(int layout) {
    settings_.layout = layout;
    frame_ = std::make_unique<CWrendleFrame>(context_, owner_, services_, *pane_factory_);
    const bool created = frame_->Create(nullptr);
    PumpFor(50);
    return created;
  }
  // The calls recorded since the last look.
  std::vector<std::string> TakeCalls() {
    // The swap hands back everything recorded and leaves the owner's list empty for the next look.
    std::vector<std::string> calls;
    calls.swap(owner_.calls);
    return calls;
  }
  // An exact string match anywhere in the list, for calls whose position is not fixed.
  static bool Has(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
  // The owner's registration result as a decimal string. Recorded calls carry it as their first
  // argument, so expected strings are built from it; setting it to 0 makes the registration fail.
  std::string Handle() const { return std::to_string(owner_.hook_result); }

  // Bitmaps and dialog templates come from the resource library.
  wrendle::framework::CWinApp app_;
  // Root of the user map; the phrase test also writes its phrase file here.
  testing_support::TemporaryDirectory directory_;
  Settings settings_;
  CUserMap user_map_;
  FakeDispatcher dispatcher_;
  NoHook hook_;
  RecognitionDriver driver_;
  ProgramContext context_;
  RecordingHookOwner owner_;
  FakeServices services_;
  SymbolsOnly panes_;
  // A pointer so that a test can swap in another factory before calling Create. The frame takes
  // the factory by reference at construction.
  PaneFactory* pane_factory_ = &panes_;
  // Declared last so that it is destroyed before everything it refers to.
  std::unique_ptr<CWrendleFrame> frame_;
};

using Calls = std::vector<std::string>;

TEST_F(MainFrameTest, CreationRegistersAppliesThePenAndTurnsTheCaptureOn) {
  // Pen-mouse mode 2 and pressure 0 show up in the recorded calls as "EnableMouse h,2" and
  // "SetIsPressure 0".
  settings_.pen_mouse = 2;
  settings_.is_pressure = 0;
  ASSERT_TRUE(Create(1));
  const std::string h = Handle();
  const Calls calls = TakeCalls();
  const Calls expected_start = {"Hook 1235,1,0", "EnableMouse " + h + ",2", "SetDelayEx " + h + ",1000,1200",
                                "SetPen " + h + ",5,255", "InitialWintab"};
  ASSERT_GE(calls.size(), expected_start.size());
  // Registration on message 1235 comes first, then the pen set-up, in exactly this order. Only the
  // first five calls are pinned, since control creation adds calls in between.
  EXPECT_EQ(Calls(calls.begin(), calls.begin() + 5), expected_start);
  EXPECT_EQ(calls.back(), "SetIsPressure 0");
  // Capture off while the controls are made, on again in full-screen layout.
  EXPECT_TRUE(Has(calls, "EnableMouse " + h + ",0"));
  // The capture is switched off while the controls are made, and the last EnableMouse before the
  // pressure call restores mode 2.
  EXPECT_EQ(calls[calls.size() - 2], "EnableMouse " + h + ",2");
  EXPECT_FALSE(IsWindowVisible(frame_->hwnd())) << "full-screen: the frame stays hidden";
  ASSERT_NE(frame_->pad(), nullptr);
  EXPECT_TRUE(IsWindowVisible(frame_->pad()->hwnd()));
  // Only the non-interactive user selection reaches the application during creation.
  EXPECT_EQ(services_.calls, (std::vector<std::string>{"SelectUser 0"}))
      << "the pad attaches the user's files";
}

// The pad's two grips are bump edges, as the system draws them, and the
// pad keeps the extents it was created with, as laid out each way.
TEST_F(MainFrameTest, ThePadHasBumpGripsAndItsExtents) {
  ASSERT_TRUE(Create(1));
  const HWND pad = frame_->pad()->hwnd();
  RECT window{};
  GetWindowRect(pad, &window);
  const CFloatFrame::Extents extents = frame_->pad()->extents();
  // The horizontal extents are the pad's window size; the vertical ones are the same two numbers
  // swapped.
  EXPECT_EQ(extents.horizontal_width, window.right - window.left);
  EXPECT_EQ(extents.horizontal_height, window.bottom - window.top);
  EXPECT_EQ(extents.vertical_width, extents.horizontal_height);
  EXPECT_EQ(extents.vertical_height, extents.horizontal_width);

  RedrawWindow(pad, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  PumpFor(100);
  RECT client{};
  GetClientRect(pad, &client);
  // The grips are centred vertically: with a client height of 30 and a button of 24, say, top =
  // (30 - 24) / 2 = 3.
  const int top = (client.bottom - PadMetrics::kButton) / 2;
  const HDC screen = GetDC(pad);
  const HDC drawn = CreateCompatibleDC(screen);
  // A 2-pixel-wide reference drawn the way the system draws a bump edge on button face. Each grip
  // column is compared with it pixel by pixel.
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, 2, PadMetrics::kButton);
  const HGDIOBJ old = SelectObject(drawn, bitmap);
  RECT grip{0, 0, 2, PadMetrics::kButton};
  FillRect(drawn, &grip, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(drawn, &grip, EDGE_BUMP, BF_RECT);
  // The two grips lie at the margin and 6 pixels to its right, each 2 pixels wide and one button
  // high.
  for (const int left : {PadMetrics::kMargin, PadMetrics::kMargin + 6}) {
    for (int x = 0; x < 2; ++x) {
      for (int y = 0; y < PadMetrics::kButton; ++y)
        EXPECT_EQ(GetPixel(screen, left + x, top + y), GetPixel(drawn, x, y)) << left << " " << x << "," << y;
    }
  }
  SelectObject(drawn, old);
  DeleteObject(bitmap);
  DeleteDC(drawn);
  ReleaseDC(pad, screen);
}

TEST_F(MainFrameTest, WindowClassHasTheBrushOfSystemColour12) {
  ASSERT_TRUE(Create(0));
  // A class brush given as a system colour index is stored as the index plus one, so system colour
  // 12 reads back as 13.
  EXPECT_EQ(GetClassLongPtrA(frame_->hwnd(), GCLP_HBRBACKGROUND), 13);
}

TEST_F(MainFrameTest, RefusedRegistrationFailsTheCreation) {
  // A zero registration result means the hook library refused; the frame object still exists but
  // has no window.
  owner_.hook_result = 0;
  EXPECT_FALSE(Create(0));
  EXPECT_EQ(frame_->hwnd(), nullptr);
}

TEST_F(MainFrameTest, SavedRectangleKeptAtTheMinimumTrackingSize) {
  ASSERT_TRUE(Create(0));
  RECT window;
  GetWindowRect(frame_->hwnd(), &window);
  EXPECT_EQ(window.left, 100);
  // Width and height equal the minimum tracking size because the stored 20 by 10 rectangle was
  // smaller. The saved right edge becomes 100 plus that width.
  EXPECT_EQ(window.right - window.left, frame_->min_track().cx);
  EXPECT_EQ(window.bottom - window.top, frame_->min_track().cy);
  EXPECT_EQ(frame_->saved_rect().right, 100 + frame_->min_track().cx);
  EXPECT_TRUE(IsWindowVisible(frame_->hwnd()));
  EXPECT_FALSE(IsWindowVisible(frame_->pad()->hwnd())) << "write-pad: the pad is hidden";
}

TEST_F(MainFrameTest, CharacterButtonsFollowString59) {
  ASSERT_TRUE(Create(0));
  char text[8];
  for (int k = 0; k < 12; ++k) {
    // Twelve buttons with ids 10000 to 10011. String 59 holds seven 2-byte marks, so buttons 0 to
    // 6 get 2 bytes each and buttons 7 to 11 stay empty.
    const HWND button = GetDlgItem(frame_->hwnd(), 10000 + k);
    ASSERT_NE(button, nullptr) << k;
    const int length = GetWindowTextA(button, text, sizeof text);
    EXPECT_EQ(length, k < 7 ? 2 : 0) << k;
  }
}

TEST_F(MainFrameTest, CapturedLineIsFetchedPostedAndRecognized) {
  ASSERT_TRUE(Create(1));
  // One captured line, segmented as a single cell of two strokes, which the dispatcher will
  // recognize as code 0xBBD2.
  owner_.capture = app_testing::Line(2);
  dispatcher_.segmentations.push_back({1, {2}});
  dispatcher_.Will({0xBBD2});
  TakeCalls();
  // The end-of-capture notification carries block 9 in lParam, so the size query and the clearing
  // both name block 9.
  frame_->SendMessage(CWrendleFrame::kPenNotify, StrokeIntake::kCaptureEnd, 9);
  const std::string h = Handle();
  const Calls calls = TakeCalls();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0], "EnableMouse " + h + ",0");
  EXPECT_EQ(calls[1], "GetSize " + h + ",9");
  EXPECT_EQ(calls.back(), "ClearData " + h + ",9");
  // Recognition is deferred to a message posted from the intake, so the dispatcher has not been
  // called when SendMessage returns. PumpUntil then waits for it.
  EXPECT_TRUE(dispatcher_.calls.empty()) << "recognized from the posted message";
  ASSERT_TRUE(PumpUntil([&] { return !dispatcher_.calls.empty(); }));
  ASSERT_EQ(driver_.cell_count(), 1);
  EXPECT_EQ(driver_.Cell(0)->code(), 0xBBD2);
  EXPECT_TRUE(Has(TakeCalls(), "EnableMouse " + h + ",1")) << "capture on again";
}

TEST_F(MainFrameTest, ForgedBlockMessagesRecognizeNothingAndTurnTheCaptureOn) {
  ASSERT_TRUE(Create(1));
  TakeCalls();
  // A fetched notification for a block that was never captured, whether sent (it answers 0) or
  // posted, recognizes nothing. Each one still turns the capture back on, which is why EnableMouse
  // is expected twice.
  EXPECT_EQ(frame_->SendMessage(CWrendleFrame::kPenNotify, StrokeIntake::kFetched, 0x12345678), 0);
  frame_->PostMessage(CWrendleFrame::kPenNotify, StrokeIntake::kFetched, 1);
  PumpFor(50);
  EXPECT_TRUE(dispatcher_.calls.empty());
  const std::string on = "EnableMouse " + Handle() + ",1";
  EXPECT_EQ(TakeCalls(), (Calls{on, on}));
}

// An iconic frame asked to open locks its updates until the restore that it
// posts itself has placed it: meanwhile no other window can be locked.
TEST_F(MainFrameTest, QueryOpenLocksTheFrameUntilItsRestore) {
  ASSERT_TRUE(Create(0));
  const HWND other =
      CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  // Answering 1 lets the iconic frame open. The system allows only one locked window at a time, so
  // locking another window fails while the frame holds the lock.
  EXPECT_EQ(frame_->SendMessage(WM_QUERYOPEN, 0, 0), 1);
  EXPECT_FALSE(LockWindowUpdate(other)) << "the frame holds the lock";
  PumpFor(50);
  EXPECT_TRUE(LockWindowUpdate(other)) << "released by the restore";
  LockWindowUpdate(nullptr);
  DestroyWindow(other);
}

TEST_F(MainFrameTest, EmptyCaptureTurnsTheCaptureOnAtOnce) {
  ASSERT_TRUE(Create(1));
  TakeCalls();
  // With no capture set on the owner there is nothing to fetch: the block is sized and cleared,
  // and the capture comes back on immediately without a posted recognition.
  frame_->SendMessage(CWrendleFrame::kPenNotify, StrokeIntake::kCaptureEnd, 3);
  const std::string h = Handle();
  EXPECT_EQ(TakeCalls(), (Calls{"EnableMouse " + h + ",0", "GetSize " + h + ",3", "ClearData " + h + ",3",
                                "EnableMouse " + h + ",1"}));
}

TEST_F(MainFrameTest, WaitButtonAppearsBesideTheCursorAndGoesOnAPressElsewhere) {
  settings_.wait_recognize = true;
  ASSERT_TRUE(Create(1));
  // With the cursor at 400,300 the button appears at 405,288, that is 5 pixels right of the cursor
  // and 12 above it.
  SetCursorPos(400, 300);
  TakeCalls();
  frame_->SendMessage(CWrendleFrame::kPenNotify, StrokeIntake::kRecognize, 0);
  const HWND button = frame_->wait_button().hwnd();
  EXPECT_TRUE(IsWindowVisible(button));
  RECT rect;
  GetWindowRect(button, &rect);
  EXPECT_EQ(rect.left, 405);
  EXPECT_EQ(rect.top, 288);
  // The owner is told to wait for recognition, and is given the button's window handle.
  EXPECT_EQ(TakeCalls(),
            (Calls{"SetWaittingRecognize 1,0," + std::to_string(reinterpret_cast<std::uintptr_t>(button))}));
  // Notification code 2 hides the button and sends nothing to the hook owner.
  frame_->SendMessage(CWrendleFrame::kPenNotify, StrokeIntake::kRecognize, 2);
  EXPECT_FALSE(IsWindowVisible(button));
  EXPECT_TRUE(TakeCalls().empty()) << "the line goes on";
}

TEST_F(MainFrameTest, CancelledJournalRehooks) {
  ASSERT_TRUE(Create(1));
  TakeCalls();
  // Pen notification code 18 makes the frame re-register, and nothing else is called.
  frame_->SendMessage(CWrendleFrame::kPenNotify, 18, 0);
  EXPECT_EQ(TakeCalls(), (Calls{"Rehook " + Handle() + ",0"}));
}

TEST_F(MainFrameTest, MinimiseTurnsTheCaptureOffAndTellsTheCompanion) {
  // The companion must exist before Create, and its creation-time message is then cleared so that
  // only the minimise message is compared.
  Companion companion;
  ASSERT_TRUE(Create(0));
  PumpFor(20);
  Companion::messages().clear();
  TakeCalls();
  // The frame must mask the low bits of the system command to recognise the minimise.
  frame_->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE | 2, 0);  // low bits are the system's
  const std::string h = Handle();
  const Calls calls = TakeCalls();
  EXPECT_TRUE(Has(calls, "SetActive " + h + ",0"));
  EXPECT_TRUE(Has(calls, "EnableMouse " + h + ",0"));
  EXPECT_EQ(Companion::messages(), (std::vector<UINT>{CWrendleFrame::kPadMinimized}));
  EXPECT_TRUE(IsIconic(frame_->hwnd()));
}

TEST_F(MainFrameTest, RestoreInFullScreenKeepsTheFrameHidden) {
  Companion companion;
  ASSERT_TRUE(Create(1));
  Companion::messages().clear();
  TakeCalls();
  // In full-screen the frame stays hidden after a restore, yet the capture and activity come back
  // on and the companion is told of the restore.
  frame_->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsWindowVisible(frame_->hwnd()));
  const std::string h = Handle();
  const Calls calls = TakeCalls();
  EXPECT_TRUE(Has(calls, "EnableMouse " + h + ",1"));
  EXPECT_TRUE(Has(calls, "SetActive " + h + ",1"));
  EXPECT_EQ(Companion::messages(), (std::vector<UINT>{CWrendleFrame::kPadRestored}));
}

TEST_F(MainFrameTest, CreationAsksTheCompanionForThePadMode) {
  Companion companion;
  ASSERT_TRUE(Create(1));
  // Creation sends exactly one message to the companion, asking it to send the pad mode again.
  EXPECT_EQ(Companion::messages(), (std::vector<UINT>{CWrendleFrame::kResendPadMode}));
}

// layout is the layout at creation, show and mode are the message's wParam and lParam, the two
// flags give the expected visibility afterwards, and layout_after is the expected stored layout.
struct ShowPadCase {
  int layout;
  WPARAM show;
  LPARAM mode;
  bool frame_visible;
  bool pad_visible;
  int layout_after;
};

class ShowPadTest : public MainFrameTest, public testing::WithParamInterface<ShowPadCase> {};

TEST_P(ShowPadTest, Table) {
  const ShowPadCase& c = GetParam();
  ASSERT_TRUE(Create(c.layout));
  frame_->SendMessage(CWrendleFrame::kShowPad, c.show, c.mode);
  PumpFor(20);
  EXPECT_EQ(IsWindowVisible(frame_->hwnd()) != FALSE, c.frame_visible);
  EXPECT_EQ(IsWindowVisible(frame_->pad()->hwnd()) != FALSE, c.pad_visible);
  EXPECT_EQ(settings_.layout, c.layout_after);
}

// Showing with mode 100 selects the write-pad layout (frame shown, pad hidden) and mode 200
// selects full-screen (frame hidden, pad shown), whatever the layout was before. For example
// {1,1,100} ends in layout 0. Showing 0 hides both windows and keeps the layout.
INSTANTIATE_TEST_SUITE_P(Messages, ShowPadTest,
                         testing::Values(ShowPadCase{0, 1, 100, true, false, 0},   // write-pad stays
                                         ShowPadCase{1, 1, 100, true, false, 0},   // to write-pad
                                         ShowPadCase{0, 1, 200, false, true, 1},   // to full-screen
                                         ShowPadCase{1, 1, 200, false, true, 1},   // full-screen stays
                                         ShowPadCase{0, 0, 0, false, false, 0},    // hide write-pad
                                         ShowPadCase{1, 0, 0, false, false, 1}));  // hide full-screen

TEST_F(MainFrameTest, SystemMenuCarriesThePopupMenuWithoutRestoreAndSize) {
  ASSERT_TRUE(Create(0));
  const HMENU menu = GetSystemMenu(frame_->hwnd(), FALSE);
  // WM_INITMENU is sent twice; the item count must not grow between the two, so the menu is
  // rebuilt rather than appended to.
  frame_->SendMessage(WM_INITMENU, reinterpret_cast<WPARAM>(menu));
  const int count = GetMenuItemCount(menu);
  frame_->SendMessage(WM_INITMENU, reinterpret_cast<WPARAM>(menu));
  EXPECT_EQ(GetMenuItemCount(menu), count) << "rebuilt, not appended twice";
  // GetMenuState answers -1 for an item that is not in the menu, so Restore and Size have been
  // removed.
  EXPECT_EQ(GetMenuState(menu, SC_RESTORE, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_EQ(GetMenuState(menu, SC_SIZE, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_NE(GetMenuState(menu, kPadSignAndDraw, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_EQ(GetMenuState(menu, kPadWindowMode, MF_BYCOMMAND), static_cast<UINT>(-1)) << "full-screen only";
  EXPECT_NE(GetMenuState(menu, kPadFullWidth, MF_BYCOMMAND), static_cast<UINT>(-1));
}

TEST_F(MainFrameTest, SystemMenuItemRunsThePadCommand) {
  ASSERT_TRUE(Create(0));
  settings_.full_shape = false;
  // The pad's full-width command sent as a system command to the frame flips the setting from
  // false to true.
  frame_->SendMessage(WM_SYSCOMMAND, kPadFullWidth, 0);
  EXPECT_TRUE(settings_.full_shape);
}

TEST_F(MainFrameTest, WindowModeSwapsFrameAndPad) {
  ASSERT_TRUE(Create(0));
  // The frame's window-mode command switches to full-screen (layout 1), and the pad's command
  // switches back to layout 0.
  frame_->SendMessage(WM_COMMAND, kCommandWindowMode, 0);
  EXPECT_EQ(settings_.layout, 1);
  EXPECT_FALSE(IsWindowVisible(frame_->hwnd()));
  EXPECT_TRUE(IsWindowVisible(frame_->pad()->hwnd()));
  frame_->pad()->SendMessage(WM_COMMAND, kPadWindowMode, 0);
  EXPECT_EQ(settings_.layout, 0);
  EXPECT_TRUE(IsWindowVisible(frame_->hwnd()));
  EXPECT_FALSE(IsWindowVisible(frame_->pad()->hwnd()));
}

TEST_F(MainFrameTest, PaneStateKeptPerLayoutAndUnbuiltPanesKeepTheirFlags) {
  // Each entry holds the open flag and the stored place. The keyboard pane is marked open at 11,12
  // but cannot be built by this factory.
  settings_.full_screen_panes[kPaneKeyboard] = {true, 11, 12};
  settings_.full_screen_panes[kPaneSymbols] = {true, 50, 60};
  ASSERT_TRUE(Create(1));
  ASSERT_NE(frame_->IsPaneOpen(kPaneSymbols), nullptr);
  RECT pane;
  GetWindowRect(frame_->IsPaneOpen(kPaneSymbols)->hwnd(), &pane);
  EXPECT_EQ(pane.left, 50);
  EXPECT_EQ(pane.top, 60);
  EXPECT_EQ(frame_->IsPaneOpen(kPaneKeyboard), nullptr) << "no keyboard pane is built";
  EXPECT_EQ(frame_->IsPaneOpen(7), nullptr);
  // Closing writes back the state of the built symbols pane. The keyboard entry keeps the user's
  // flag and place.
  frame_->SendMessage(WM_CLOSE);
  EXPECT_TRUE(settings_.full_screen_panes[kPaneSymbols].open);
  EXPECT_EQ(settings_.full_screen_panes[kPaneSymbols].x, 50);
  EXPECT_TRUE(settings_.full_screen_panes[kPaneKeyboard].open) << "a user's flag is never overwritten";
  EXPECT_EQ(settings_.full_screen_panes[kPaneKeyboard].x, 11);
}

// Stored places in the pad's rows and over one another: each pane stands
// below the pad and below the pane before it; in write-pad layout, below
// the frame.
TEST_F(MainFrameTest, PanesStandBelowTheWindowsTheyWouldLieOver) {
  PhrasesAndSymbols panes;
  pane_factory_ = &panes;
  // Stored places that overlap the full-screen pad: phrases at 320,30 and symbols at 330,50. The
  // write-pad layout stores symbols at 110,90.
  settings_.full_screen_panes[kPanePhrases] = {true, 320, 30};
  settings_.full_screen_panes[kPaneSymbols] = {true, 330, 50};
  settings_.pad_panes[kPaneSymbols] = {true, 110, 90};
  ASSERT_TRUE(Create(1));
  const auto rect = [](HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
  };
  const RECT pad = rect(frame_->pad()->hwnd());
  const RECT phrases = rect(frame_->IsPaneOpen(kPanePhrases)->hwnd());
  const RECT symbols = rect(frame_->IsPaneOpen(kPaneSymbols)->hwnd());
  // Only the vertical position changes: phrases go to the pad's bottom plus the gap, and symbols
  // to the phrase pane's bottom plus the gap.
  EXPECT_EQ(phrases.left, 320) << "only moved down";
  EXPECT_EQ(phrases.top, pad.bottom + kPaneGap);
  EXPECT_EQ(symbols.left, 330);
  EXPECT_EQ(symbols.top, phrases.bottom + kPaneGap);

  // After the switch to write-pad the symbols pane takes its write-pad place, 110 across, and is
  // pushed below the frame's saved rectangle.
  frame_->SendMessage(WM_COMMAND, kCommandWindowMode, 0);
  ASSERT_EQ(settings_.layout, 0);
  const RECT moved = rect(frame_->IsPaneOpen(kPaneSymbols)->hwnd());
  EXPECT_EQ(moved.left, 110);
  EXPECT_EQ(moved.top, frame_->saved_rect().bottom + kPaneGap);
}

TEST_F(MainFrameTest, CloseWritesTheRectanglesAndUnhooks) {
  // The handle that the owner's FindHook will report, which the close must unhook as well.
  owner_.find_result = 0x55550002;
  ASSERT_TRUE(Create(0));
  SetWindowPos(frame_->hwnd(), nullptr, 140, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(frame_->pad()->hwnd(), nullptr, 333, 44, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT window;
  GetWindowRect(frame_->hwnd(), &window);
  TakeCalls();
  frame_->SendMessage(WM_CLOSE);
  EXPECT_EQ(frame_->hwnd(), nullptr);
  // The frame's left and top go to px,py, its right and bottom edges to sx,sy, and the pad's left
  // and top to mx,my.
  EXPECT_EQ(settings_.px, 140);
  EXPECT_EQ(settings_.py, 90);
  EXPECT_EQ(settings_.sx, window.right);
  EXPECT_EQ(settings_.sy, window.bottom);
  EXPECT_EQ(settings_.mx, 333);
  EXPECT_EQ(settings_.my, 44);
  const Calls calls = TakeCalls();
  const std::string h = Handle();
  // Closing ends with unhooking the frame's own registration, searching for another registration
  // and unhooking the handle found.
  const Calls tail = {"Unhook " + h, "FindHook 0,1", "Unhook " + std::to_string(0x55550002)};
  ASSERT_GE(calls.size(), tail.size());
  EXPECT_EQ(Calls(calls.end() - 3, calls.end()), tail);
  EXPECT_TRUE(Has(calls, "UnhookJR"));
  EXPECT_TRUE(Has(calls, "UnhookMouse 0"));
}

// The pad's Close command, as each way delivers it: the popup menu's item
// (a command), the system menu's item (a system command to the pad, the
// menu's owner) and the bare WM_CLOSE id.
struct PadCloseCase {
  // Name used for the generated test name and for printing.
  const char* name;
  UINT message;
  WPARAM id;
};

// googletest prints parameters through this, so failures show the case's name.
void PrintTo(const PadCloseCase& close, std::ostream* out) { *out << close.name; }

class PadCloseTest : public MainFrameTest, public testing::WithParamInterface<PadCloseCase> {};

TEST_P(PadCloseTest, ClosesTheProgramWithNothingWrittenIntoFreedMemory) {
  ASSERT_TRUE(Create(1));
  const HWND pad = frame_->pad()->hwnd();
  SetWindowPos(pad, nullptr, 333, 44, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  TakeCalls();
  // The watch starts before the close. Its counts are read only after frame_.reset() and the pump,
  // so the deletions of the frame and the pad happen while it is watching.
  app_testing::FreedMemoryWatch watch;
  SendMessageA(pad, GetParam().message, GetParam().id, 0);
  EXPECT_EQ(frame_->hwnd(), nullptr) << "the frame closed";
  EXPECT_FALSE(IsWindow(pad));
  EXPECT_EQ(frame_->pad(), nullptr);
  EXPECT_EQ(settings_.mx, 333) << "the pad's place is kept for the next start";
  EXPECT_EQ(settings_.my, 44);
  EXPECT_TRUE(Has(TakeCalls(), "Unhook " + Handle()));
  frame_.reset();
  PumpFor(20);
  EXPECT_GT(watch.deleted(), 0u) << "the frame and the pad went under the watch";
  EXPECT_EQ(watch.WrittenAfterDelete(), 0u);
}

// The third argument makes each instance's name the case's name.
INSTANTIATE_TEST_SUITE_P(Commands, PadCloseTest,
                         testing::Values(PadCloseCase{"PopupMenuItem", WM_COMMAND, SC_CLOSE},
                                         PadCloseCase{"SystemMenuItem", WM_SYSCOMMAND, SC_CLOSE},
                                         PadCloseCase{"CloseId", WM_COMMAND, WM_CLOSE}),
                         [](const testing::TestParamInfo<PadCloseCase>& param) { return param.param.name; });

// A close that reaches the frame while a dialog of the pad runs (the
// companion's WM_CLOSE, taken by the dialog's message loop) ends the dialog
// and the program; the pad's command then returns without touching what
// went.
TEST_F(MainFrameTest, CloseWhileAPadDialogRunsEndsTheProgram) {
  ASSERT_TRUE(Create(1));
  const HWND pad = frame_->pad()->hwnd();
  app_testing::FreedMemoryWatch watch;
  TakeCalls();
  // The close is queued before the About dialog starts, so it is dispatched by the dialog's own
  // message loop while SendMessageA is still inside the pad's command.
  frame_->PostMessage(WM_CLOSE, 1);
  SendMessageA(pad, WM_COMMAND, kPadAbout, 0);
  EXPECT_EQ(frame_->hwnd(), nullptr) << "the frame closed";
  EXPECT_FALSE(IsWindow(pad));
  EXPECT_EQ(frame_->pad(), nullptr);
  const Calls calls = TakeCalls();
  ASSERT_FALSE(calls.empty());
  // The search for another registration is the last call; nothing follows once the frame has
  // unhooked.
  EXPECT_EQ(calls.back(), "FindHook 0,1") << "nothing reaches the hook library after the frame left it";
  frame_.reset();
  PumpFor(20);
  EXPECT_GT(watch.deleted(), 0u);
  EXPECT_EQ(watch.WrittenAfterDelete(), 0u);
}

TEST_F(MainFrameTest, MinimisedFrameDoesNotSaveItsIconicPlace) {
  ASSERT_TRUE(Create(0));
  RECT before;
  GetWindowRect(frame_->hwnd(), &before);
  // Minimising and restoring before the close must leave px,py at the place the frame had before,
  // not at an iconic position.
  ShowWindow(frame_->hwnd(), SW_MINIMIZE);
  PumpFor(20);
  ShowWindow(frame_->hwnd(), SW_RESTORE);
  PumpFor(20);
  frame_->SendMessage(WM_CLOSE);
  EXPECT_EQ(settings_.px, before.left);
  EXPECT_EQ(settings_.py, before.top);
}

TEST_F(MainFrameTest, PenMouseButtonCyclesModesAndBitmaps) {
  settings_.pen_mouse = 1;
  ASSERT_TRUE(Create(1));
  CPadFrame& pad = *frame_->pad();
  // Each press cycles the pen-mouse mode from 1 to 2, to 0 and back to 1. Each mode has its own
  // bitmap pair and gets exactly one EnableMouse call with the new mode.
  const int modes[] = {2, 0, 1};
  const BitmapPair bitmaps[] = {{179, 180}, {181, 182}, {183, 184}};
  for (int i = 0; i < 3; ++i) {
    TakeCalls();
    pad.SendMessage(WM_COMMAND, kPadPenMouse, 0);
    EXPECT_EQ(settings_.pen_mouse, modes[i]);
    EXPECT_EQ(pad.pen_mouse_bitmaps(), bitmaps[i]);
    EXPECT_EQ(TakeCalls(), (Calls{"EnableMouse " + Handle() + "," + std::to_string(modes[i])}));
  }
}

TEST_F(MainFrameTest, PadSettingsCommandsReachTheApplication) {
  ASSERT_TRUE(Create(1));
  services_.calls.clear();
  CPadFrame& pad = *frame_->pad();
  pad.SendMessage(WM_COMMAND, kPadCommonChars, 0);
  pad.SendMessage(WM_COMMAND, kPadCursive, 0);
  pad.SendMessage(WM_COMMAND, kPadFullStrokes, 0);
  pad.SendMessage(WM_COMMAND, kPadSelectUser, 0);
  // The common-characters command sets the range. Cursive and full strokes change the recognizer
  // to mode 1 and mode 0 in the simplified-Chinese language 4000. The select-user command chooses
  // interactively.
  EXPECT_EQ(services_.calls, (std::vector<std::string>{"SetRecognitionRange", "ChangeRecognizer 4000,1",
                                                       "ChangeRecognizer 4000,0", "SelectUser 1"}));
}

TEST_F(MainFrameTest, SetupFromThePadAppliesItsSettingsOnOk) {
  ASSERT_TRUE(Create(1));
  TakeCalls();
  services_.calls.clear();
  // SendMessageA below blocks in the setup dialog's modal loop, so another thread polls for up to
  // 200 times 50 ms for a visible window of this process with a control of id 1037, and posts OK
  // to it.
  std::thread answer([] {
    for (int i = 0; i < 200; ++i) {
      const HWND dialog = testing_support::FindWindowOf(
          GetCurrentProcessId(), [](HWND w) { return IsWindowVisible(w) && GetDlgItem(w, 1037) != nullptr; });
      if (dialog != nullptr) {
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        return;
      }
      Sleep(50);
    }
  });
  frame_->pad()->SendMessage(WM_COMMAND, kPadSetup, 0);
  answer.join();
  EXPECT_EQ(services_.calls, (std::vector<std::string>{"ApplyRecognizerSettings"}));
  const Calls calls = TakeCalls();
  const std::string h = Handle();
  EXPECT_TRUE(Has(calls, "SetIsPressure 0"));
  EXPECT_TRUE(Has(calls, "SetPen " + h + ",5,255")) << "the pen settings applied";
  EXPECT_TRUE(Has(calls, "SetDelayEx " + h + ",1000,1200"));
  // After OK, the settings are applied to the application and the pen is set up again; the last
  // call turns the capture back on.
  EXPECT_EQ(calls.back(), "EnableMouse " + h + ",1") << "the capture is on again after the dialog";
}

TEST_F(MainFrameTest, SignAndDrawWithoutItsProgramTogglesTheMode) {
  ASSERT_TRUE(Create(1));
  EXPECT_FALSE(driver_.sign_and_draw());
  // The command toggles the driver's mode on, and the pad stays visible.
  frame_->pad()->SendMessage(WM_COMMAND, kPadSignAndDraw, 0);
  EXPECT_TRUE(driver_.sign_and_draw());
  EXPECT_TRUE(IsWindowVisible(frame_->pad()->hwnd()));
}

TEST_F(MainFrameTest, LaunchWaitForAProcessThePadDidNotStartIsIgnored) {
  ASSERT_TRUE(Create(1));
  HANDLE self = nullptr;
  // A duplicate of the test's own process handle, owned by the test, so the check below can tell
  // whether the pad closed it.
  DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
  frame_->pad()->SendMessage(CPadFrame::kLaunchWait, 1, reinterpret_cast<LPARAM>(self));
  PumpFor(300);
  EXPECT_TRUE(IsWindowVisible(frame_->pad()->hwnd()));
  // The running process's handle gives WAIT_TIMEOUT with a zero wait; a handle the pad had closed
  // would make the wait fail.
  EXPECT_NE(WaitForSingleObject(self, 0), WAIT_FAILED) << "a handle it does not own is never closed";
  CloseHandle(self);
}

TEST_F(MainFrameTest, SendButtonCommitsOrRestores) {
  ASSERT_TRUE(Create(1));
  dispatcher_.segmentations.push_back({1, {1}});
  dispatcher_.Will({0xBBD2});
  // One recognized cell, so that the send command has something to commit: the cells are emptied
  // and one history entry is added.
  driver_.RecognizeStrokes(app_testing::Line(1), false);
  ASSERT_EQ(driver_.cell_count(), 1);
  frame_->pad()->SendMessage(WM_COMMAND, kPadSend, 0);
  EXPECT_EQ(driver_.cell_count(), 0);
  EXPECT_EQ(driver_.history_count(), 1);
}

TEST_F(MainFrameTest, CaptionShowsTheFirstCell) {
  ASSERT_TRUE(Create(0));
  dispatcher_.segmentations.push_back({1, {1}});
  dispatcher_.Will({0xBBD2});
  driver_.RecognizeStrokes(app_testing::Line(1), false);
  PumpFor(20);
  char caption[64] = "";
  GetWindowTextA(frame_->hwnd(), caption, sizeof caption);
  // The caption is string 16 followed by the first cell's character. The code's low byte comes
  // first, so 0xBBD2 is shown as the bytes D2 BB.
  EXPECT_STREQ(caption, "Wrendle-[ \xD2\xBB ]");
}

// Ten one-character phrases of the selected cell's character: the phrase
// row shows their first characters a page at a time, and the page buttons
// move the page within them.
TEST_F(MainFrameTest, PhraseRowPagesThroughThePhrasesOfTheSelectedCell) {
  constexpr std::uint16_t kZhong = 0xD0D6, kGuo = 0xFAB9;
  // A two-byte code as text, low byte first.
  const auto text = [](std::uint16_t code) {
    return std::string{static_cast<char>(code & 0xFF), static_cast<char>(code >> 8)};
  };
  std::vector<std::uint16_t> heads;
  std::vector<std::string> entries;
  for (int i = 0; i < 10; ++i) {
    // Shift binds tighter than |, so each head is 0xB0 with (0xA1 + i) in its high byte: ten
    // different heads, each the only entry of a one-character phrase.
    heads.push_back(static_cast<std::uint16_t>(0xB0 | (0xA1 + i) << 8));
    entries.push_back(text(heads.back()));
  }
  std::ofstream(directory_.File("schar.txt"), std::ios::binary) << WritePhraseFile({{kZhong, entries}});
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, previous);
  // Create runs with the temporary directory current. The previous directory is restored at the
  // end, after the frame has gone.
  SetCurrentDirectoryA(directory_.path().string().c_str());
  ASSERT_TRUE(Create(0));
  dispatcher_.segmentations.push_back({1, {1}});
  dispatcher_.Will({kZhong});
  driver_.RecognizeStrokes(app_testing::Line(1), false);
  ASSERT_NE(frame_->AssocPhraseProvider(), nullptr);
  frame_->AssocPhraseProvider()->SetKey(kZhong);

  const CandidateGrid& row = frame_->phrases().grid();
  // The page is one screen of the row, rows times columns, and it must be smaller than the ten
  // phrases for paging to show.
  const int page = row.rows() * row.columns();
  ASSERT_GT(page, 0);
  ASSERT_LT(page, 10) << "more phrases than a page";
  const auto shown = [&] {
    std::vector<std::uint16_t> codes;
    for (int i = 0; i < row.visible_count(); ++i) codes.push_back(*row.CodeAt(i));
    return codes;
  };
  const auto heads_from = [&](int first, int count) {
    return std::vector<std::uint16_t>(heads.begin() + first, heads.begin() + first + count);
  };
  frame_->ShowAssocPage(0);
  EXPECT_EQ(shown(), heads_from(0, page));
  // Forward to the last full page, and no further.
  int offset = 0;
  // With a page of 4 there are three presses: the offset goes to 4, then 6, then stays at 6
  // because 10 - 4 is the last full page. Previous then gives max(0, 10 - 8) = 2.
  for (int press = 0; press < 10 / page + 1; ++press) {
    frame_->SendMessage(WM_COMMAND, kCommandPhraseNext);
    offset = std::min(offset + page, 10 - page);
    EXPECT_EQ(frame_->phrase_offset(), offset) << "press " << press;
  }
  EXPECT_EQ(shown(), heads_from(10 - page, page));
  frame_->SendMessage(WM_COMMAND, kCommandPhrasePrevious);
  EXPECT_EQ(frame_->phrase_offset(), std::max(0, 10 - 2 * page));

  // A key that is not the selected cell's: the row is emptied.
  frame_->AssocPhraseProvider()->SetKey(kGuo);
  frame_->ShowAssocPage(0);
  EXPECT_EQ(row.visible_count(), 0);
  // The frame goes before the working directory is restored.
  frame_.reset();
  SetCurrentDirectoryA(previous);
}

// The Speech command works only while the text-to-speech library (with all
// its entries) and, for GB2312, the code table lie in the program's folder
// or the Windows folder when the pad is made.
TEST_F(MainFrameTest, SpeechCommandTogglesOnlyWithTheSpeechLibraryAndTable) {
  settings_.speech = 0;
  ASSERT_TRUE(Create(1));
  frame_->pad()->SendMessage(WM_COMMAND, kPadSpeech, 0);
  // Without the library in the program's folder or the Windows folder, the toggle leaves speech
  // off.
  EXPECT_EQ(settings_.speech, 0) << "no library";

  const std::filesystem::path windows = platform::WindowsDirectory();
  const std::filesystem::path library = windows / "TALV32SC.DLL", table = windows / "GBB5.TAB";
  std::filesystem::copy_file(testing_support::ExecutableDirectory() / ".." / "speech_full" / "TALV32SC.DLL",
                             library, std::filesystem::copy_options::overwrite_existing);
  // The copied library and the table are in place before the next Create, because the pad looks
  // for them when it is made; this Create replaces the first frame.
  std::ofstream(table, std::ios::binary) << std::string(13526, '\0');
  ASSERT_TRUE(Create(1));
  frame_->pad()->SendMessage(WM_COMMAND, kPadSpeech, 0);
  EXPECT_EQ(settings_.speech, 1);
  frame_->pad()->SendMessage(WM_COMMAND, kPadSpeech, 0);
  EXPECT_EQ(settings_.speech, 0);
  frame_.reset();  // the pad lets go of the library
  std::filesystem::remove(table);
  // The system runs under GB2312 here, so without the table the toggle does nothing again.
  ASSERT_TRUE(Create(1));
  frame_->pad()->SendMessage(WM_COMMAND, kPadSpeech, 0);
  EXPECT_EQ(settings_.speech, 0) << "GB2312 without the table";
  frame_.reset();
  // The library is removed last, after the frame that loaded it has gone.
  std::filesystem::remove(library);
}

}  // namespace
