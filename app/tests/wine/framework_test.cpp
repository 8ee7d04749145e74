// The program's window framework: binding, handler dispatch in message
// order, frames, dialogs from templates, DC and GDI object scopes, the
// application object and its profile wrappers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/framework/dialog.h"
#include "app/framework/frame_wnd.h"
#include "app/framework/gdi.h"
#include "app/framework/win_app.h"
#include "app/tests/wine/framework_test_resources.h"
#include "app/tests/wine/test_frame.h"
#include "tests/support/temporary_directory.h"

namespace {

using namespace wrendle::framework;
using app_testing::PumpFor;
using testing::Contains;
using testing::ElementsAre;

// Registers a window class with double-click messages, the arrow cursor and the window-colour
// background (COLOR_WINDOW + 1, the Win32 convention for a system colour brush) and returns the
// class name that the tests pass to Create.
std::string FrameClass() {
  return RegisterWindowClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                             reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr);
}

// Logs the handlers it receives, in order.
class RecordingFrame final : public CFrameWnd {
 public:
  // One entry per handler, in the order the handlers ran; tests clear it between phases so that
  // entries from creation or sizing don't mix with the ones they check.
  std::vector<std::string> log;
  bool bound_before_create = false;
  int create_result = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override {
    // WM_NCCREATE comes before WM_CREATE, so this records whether FromHandle already maps the
    // handle to this object before OnCreate runs; the message then goes on to the base for normal
    // dispatch.
    if (message == WM_NCCREATE) bound_before_create = FromHandle(hwnd()) == this;
    return CFrameWnd::WindowProc(message, wparam, lparam);
  }
  int OnCreate(CREATESTRUCTA* create) override {
    log.push_back(std::string("create ") + create->lpszName);
    // A -1 from WM_CREATE makes window creation fail under Win32, which
    // OnCreateFailureFailsTheCreation relies on; 0 lets it go on.
    return create_result;
  }
  void OnDestroy() override {
    log.push_back("destroy");
    CFrameWnd::OnDestroy();
  }
  // Only logs and does not delete, since these frames live on the stack; it comes after "destroy"
  // as the last handler of a window.
  void PostNcDestroy() override { log.push_back("post-nc-destroy"); }
  void OnTimer(UINT_PTR id) override {
    log.push_back("timer " + std::to_string(id));
    // Kills the timer so it fires once; otherwise PumpFor would log "timer 5" again and again and
    // the exact ElementsAre check would fail.
    KillTimer(hwnd(), id);
  }
  void OnSize(UINT, int cx, int cy) override {
    log.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy));
  }
  int OnMouseActivate(HWND, UINT hit_test, UINT) override {
    log.push_back("mouse-activate " + std::to_string(hit_test));
    // The hit test arrives as HTCLIENT, which is 1, so the log reads "mouse-activate 1".
    return MA_NOACTIVATE;
  }
  void OnLButtonDown(UINT flags, POINT point) override {
    // The flags are MK_LBUTTON, which is 1, and the point is decoded as signed: MAKELPARAM(-3, 40)
    // stores 0xFFFD, which is logged as "-3,40".
    log.push_back("lbutton-down " + std::to_string(flags) + " " + std::to_string(point.x) + "," +
                  std::to_string(point.y));
  }
  void OnRButtonUp(UINT, POINT point) override { log.push_back("rbutton-up " + std::to_string(point.x)); }
  bool OnCommand(UINT id, UINT, HWND) override {
    // Only command 42 is handled; a false return leaves other ids to the framework's default
    // handling.
    if (id != 42) return false;
    log.push_back("command 42");
    return true;
  }
  bool OnOwnMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override {
    // WM_USER + 99 is declined to test the fall-through to default handling; every other message
    // that reaches here is logged in decimal and answered with 7.
    if (message == WM_USER + 99) return false;
    log.push_back("own " + std::to_string(message) + " " + std::to_string(wparam) + " " +
                  std::to_string(lparam));
    *result = 7;
    return true;
  }
};

TEST(FrameworkTest, ObjectIsBoundBeforeTheFirstMessagesAndHandlersRunInOrder) {
  RecordingFrame frame;
  ASSERT_TRUE(frame.Create(FrameClass().c_str(), "title", WS_OVERLAPPEDWINDOW, RECT{10, 10, 210, 110}));
  EXPECT_TRUE(frame.bound_before_create);
  EXPECT_EQ(CWnd::FromHandle(frame.hwnd()), &frame);
  ASSERT_FALSE(frame.log.empty());
  EXPECT_EQ(frame.log.front(), "create title");

  frame.log.clear();
  // The first four sends each go to a dedicated handler; the three after them go to OnOwnMessage.
  frame.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-3, 40));
  frame.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 6));
  frame.SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(frame.hwnd()),
                    MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  frame.SendMessage(WM_COMMAND, 42, 0);
  EXPECT_EQ(frame.SendMessage(1235, 2, 17), 7);
  // Logged in decimal as "own 5653 53462 256": 0x1615 is 5653, 0xD0D6 is 53462 and 0x100 is 256.
  EXPECT_EQ(frame.SendMessage(0x1615, 0xD0D6, 0x100), 7);
  // WM_USER is 0x400 (1024), so WM_USER + 400 is logged as message 1424.
  EXPECT_EQ(frame.SendMessage(WM_USER + 400, 1, 100), 7);
  frame.SendMessage(WM_USER + 99, 0, 0);  // left to the default handling
  // The timer message is posted, not sent, so it arrives only while PumpFor dispatches and lands
  // last in the log.
  SetTimer(frame.hwnd(), 5, 1, nullptr);
  PumpFor(100);
  EXPECT_THAT(frame.log, ElementsAre("lbutton-down 1 -3,40", "rbutton-up 5", "mouse-activate 1", "command 42",
                                     "own 1235 2 17", "own 5653 53462 256", "own 1424 1 100", "timer 5"));

  frame.log.clear();
  // WM_CLOSE's default handling destroys the window; afterwards the object must have dropped its
  // handle.
  frame.SendMessage(WM_CLOSE);
  EXPECT_THAT(frame.log, ElementsAre("destroy", "post-nc-destroy"));
  EXPECT_EQ(frame.hwnd(), nullptr);
}

TEST(FrameworkTest, OnCreateFailureFailsTheCreation) {
  RecordingFrame frame;
  frame.create_result = -1;
  EXPECT_FALSE(frame.Create(FrameClass().c_str(), "failing", WS_POPUP, RECT{0, 0, 10, 10}));
  EXPECT_EQ(frame.hwnd(), nullptr);
}

TEST(FrameworkTest, SizeHandlerGetsTheClientSize) {
  RecordingFrame frame;
  ASSERT_TRUE(frame.Create(FrameClass().c_str(), "sized", WS_POPUP, RECT{0, 0, 10, 10}));
  frame.log.clear();
  // A WS_POPUP window without a border has a client area equal to its window size, so 120 by 80
  // arrives unchanged as "size 120x80".
  SetWindowPos(frame.hwnd(), nullptr, 0, 0, 120, 80, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_THAT(frame.log, Contains("size 120x80"));
}

// A system control bound to an object keeps its own behaviour as Default().
class CountingEdit final : public CWnd {
 public:
  int chars = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override {
    // Counts before forwarding: the text "xy" shows that the edit's own procedure still ran
    // through the base.
    if (message == WM_CHAR) ++chars;
    return CWnd::WindowProc(message, wparam, lparam);
  }
};

TEST(FrameworkTest, SystemControlsAreSubclassed) {
  RecordingFrame parent;
  ASSERT_TRUE(parent.Create(FrameClass().c_str(), "parent", WS_POPUP, RECT{0, 0, 200, 100}));
  CountingEdit edit;
  ASSERT_TRUE(edit.CreateEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 20}, parent.hwnd(),
                            reinterpret_cast<HMENU>(1)));
  edit.SendMessage(WM_CHAR, 'x');
  edit.SendMessage(WM_CHAR, 'y');
  char text[16] = "";
  GetWindowTextA(edit.hwnd(), text, sizeof text);
  EXPECT_STREQ(text, "xy");
  EXPECT_EQ(edit.chars, 2);
}

TEST(FrameworkTest, ObjectDestroysItsWindow) {
  HWND window = nullptr;
  {
    RecordingFrame frame;
    ASSERT_TRUE(frame.Create(FrameClass().c_str(), "scoped", WS_POPUP, RECT{0, 0, 10, 10}));
    // The handle is kept so the window can be checked after the object's destructor has run.
    window = frame.hwnd();
  }
  EXPECT_FALSE(IsWindow(window));
}

// A heap window that closes itself from its own command handler and deletes
// itself after its last message, as the panes do.
class SelfClosingWindow final : public CFrameWnd {
 public:
  explicit SelfClosingWindow(std::vector<std::string>& log) : log_(log) {}
  ~SelfClosingWindow() override { log_.push_back("deleted"); }

 protected:
  bool OnCommand(UINT, UINT, HWND) override {
    // After DestroyWindow, hwnd() is already null, yet the object must survive until this handler
    // returns; the test expects "handler after destroy" before "deleted".
    DestroyWindow();
    // Still this object's handler: its members must be there.
    log_.push_back(hwnd() == nullptr ? "handler after destroy" : "still bound");
    return true;
  }
  void PostNcDestroy() override { delete this; }

 private:
  std::vector<std::string>& log_;
};

TEST(FrameworkTest, WindowClosedFromItsOwnHandlerGoesOnceTheHandlerReturned) {
  std::vector<std::string> log;
  auto* window = new SelfClosingWindow(log);
  ASSERT_TRUE(window->Create(FrameClass().c_str(), "self", WS_POPUP, RECT{0, 0, 10, 10}));
  const HWND handle = window->hwnd();
  // Sent by raw handle rather than through the object, because the object is gone when the call
  // returns.
  SendMessageA(handle, WM_COMMAND, 7, 0);
  EXPECT_THAT(log, ElementsAre("handler after destroy", "deleted"));
  EXPECT_FALSE(IsWindow(handle));
}
TEST(FrameworkTest, MainWindowDestructionEndsTheMessageLoop) {
  CWinApp app;
  auto* frame = new RecordingFrame;
  ASSERT_TRUE(frame->Create(FrameClass().c_str(), "main", WS_POPUP, RECT{0, 0, 10, 10}));
  // Once set as the main window, destroying the frame ends Run's loop with 0 and clears
  // main_window.
  app.set_main_window(frame);
  frame->PostMessage(WM_CLOSE);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.main_window(), nullptr);
  EXPECT_EQ(frame->hwnd(), nullptr);
  // RecordingFrame does not delete itself in PostNcDestroy, so the test frees the heap object.
  delete frame;
}

class InitCheckingApp final : public CWinApp {
 public:
  std::vector<std::string> calls;
  bool init_result = true;
  bool InitInstance() override {
    calls.push_back("init");
    // Queues WM_QUIT with code 3, so Run's loop ends at once and RunApplication returns 3 when
    // init succeeds.
    PostQuitMessage(3);
    return init_result;
  }
  int Run() override {
    calls.push_back("run");
    return CWinApp::Run();
  }
  int ExitInstance() override {
    calls.push_back("exit");
    return CWinApp::ExitInstance();
  }
};

// The image of a program of this build is marked for Windows 4.0 or later,
// where the system draws its controls in three dimensions.
TEST(FrameworkTest, ThreeDimensionalControlsAreTheSystems) {
  EXPECT_TRUE(CWinApp::Enable3dControls());
}

TEST(FrameworkTest, ApplicationRunsInitLoopAndExit) {
  InitCheckingApp app;
  EXPECT_EQ(RunApplication(app), 3);
  EXPECT_THAT(app.calls, ElementsAre("init", "run", "exit"));
}

TEST(FrameworkTest, FailedInitSkipsTheLoop) {
  InitCheckingApp app;
  app.init_result = false;
  RunApplication(app);
  EXPECT_THAT(app.calls, ElementsAre("init", "exit"));
  MSG quit;
  // When init fails, the loop never takes the queued WM_QUIT, so it is removed here to keep it
  // from ending a later test's loop.
  PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

TEST(FrameworkTest, ProfileWrappers) {
  testing_support::TemporaryDirectory directory;
  // The profile calls read and write this INI file in a temporary directory, so 5 comes back as
  // the default before any write.
  CWinApp app(directory.File("wrendle.ini"));
  EXPECT_EQ(app.GetProfileInt("Pen", "Width", 5), 5);
  ASSERT_TRUE(app.WriteProfileInt("Pen", "Width", 7));
  ASSERT_TRUE(app.WriteProfileString("Learn", "CurrentUser", "ann"));
  EXPECT_EQ(app.GetProfileInt("Pen", "Width", 5), 7);
  EXPECT_EQ(app.GetProfileString("Learn", "CurrentUser", "odrin"), "ann");
  EXPECT_EQ(app.GetProfileString("Learn", "Missing", "odrin"), "odrin");
}

// ------------------------------------------------------------ dialogs

class TestDialog final : public CDialog {
 public:
  explicit TestDialog(HWND parent = nullptr) : CDialog(kTestDialog, parent) {}
  std::vector<std::string> log;
  bool press_ok = true;

 protected:
  bool OnInitDialog() override {
    log.push_back("init");
    SetDlgItemTextA(hwnd(), kTestDialogEdit, "from init");
    // Posted, not sent, so IDOK is handled only after OnInitDialog has returned and the edit
    // already holds "from init".
    if (press_ok) PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return true;
  }
  void OnOK() override {
    char text[32] = "";
    GetDlgItemTextA(hwnd(), kTestDialogEdit, text, sizeof text);
    log.push_back(std::string("ok ") + text);
    // The base ends the dialog; DoModal then returns IDOK and the handle is cleared.
    CDialog::OnOK();
  }
  bool OnOwnMessage(UINT message, WPARAM, LPARAM, LRESULT* result) override {
    if (message != WM_USER + 1) return false;
    log.push_back("own");
    *result = 1;
    return true;
  }
};

TEST(FrameworkTest, ModalDialogFromItsTemplate) {
  TestDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_THAT(dialog.log, ElementsAre("init", "ok from init"));
  EXPECT_EQ(dialog.hwnd(), nullptr);
}

TEST(FrameworkTest, MissingTemplateFailsTheModalDialog) {
  class Missing final : public CDialog {
   public:
    // No template has id 9999, so DoModal reports -1.
    Missing() : CDialog(9999) {}
  } dialog;
  EXPECT_EQ(dialog.DoModal(), -1);
}

TEST(FrameworkTest, ModelessDialogLivesUntilEnded) {
  CWinApp app;
  TestDialog dialog;
  dialog.press_ok = false;
  ASSERT_TRUE(dialog.Create());
  EXPECT_TRUE(IsWindow(dialog.hwnd()));
  EXPECT_EQ(dialog.SendMessage(WM_USER + 1), 1);
  // Ending a modeless dialog destroys it and clears its handle.
  dialog.EndDialog(IDOK);
  EXPECT_EQ(dialog.hwnd(), nullptr);
  EXPECT_THAT(dialog.log, ElementsAre("init", "own"));
}

// The application's dialog colours reach the dialogs, their static texts
// and their buttons; without them the system's stay.
TEST(FrameworkTest, DialogsTakeTheApplicationsColours) {
  CWinApp app;
  TestDialog dialog;
  dialog.press_ok = false;
  ASSERT_TRUE(dialog.Create());
  const HDC dc = GetDC(dialog.hwnd());
  const auto answer = [&](UINT message) {
    return reinterpret_cast<HBRUSH>(dialog.SendMessage(message, reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(dialog.GetDlgItem(IDOK))));
  };
  // This is the brush answered before the application has colours, kept to show that
  // SetDialogColors replaces it.
  const HBRUSH system = answer(WM_CTLCOLORDLG);
  app.SetDialogColors(RGB(192, 192, 192), RGB(0, 0, 0));
  ASSERT_NE(app.dialog_brush(), nullptr);
  EXPECT_NE(app.dialog_brush(), system);
  for (const UINT message : {WM_CTLCOLORDLG, WM_CTLCOLORSTATIC, WM_CTLCOLORBTN}) {
    // The text colour is reset to red before each message, so reading black afterwards shows that
    // this message's handler set it.
    SetTextColor(dc, RGB(255, 0, 0));
    const HBRUSH brush = answer(message);
    LOGBRUSH colour{};
    ASSERT_EQ(GetObjectA(brush, sizeof colour, &colour), static_cast<int>(sizeof colour)) << message;
    EXPECT_EQ(colour.lbColor, RGB(192, 192, 192)) << message;
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0)) << message;
  }
  ReleaseDC(dialog.hwnd(), dc);
  dialog.EndDialog(IDOK);
}

// ---------------------------------------------------------------- GDI

TEST(FrameworkTest, GdiObjectsAreDeletedAndDeselected) {
  HPEN raw = nullptr;
  {
    CPen pen(CreatePen(PS_SOLID, 3, RGB(255, 0, 0)));
    raw = pen.get();
    ASSERT_EQ(GetObjectType(raw), static_cast<DWORD>(OBJ_PEN));
    CClientDC screen(nullptr);
    CMemoryDC memory(screen.get());
    const HGDIOBJ before = GetCurrentObject(memory.get(), OBJ_PEN);
    {
      // The scope restores the previously selected pen at its end; a selected pen could not be
      // deleted cleanly.
      CSelectObject selected(memory.get(), pen.get());
      EXPECT_EQ(GetCurrentObject(memory.get(), OBJ_PEN), raw);
    }
    EXPECT_EQ(GetCurrentObject(memory.get(), OBJ_PEN), before);
    // The move empties the source, so only the moved-to pen deletes the handle, once.
    CPen moved(std::move(pen));
    EXPECT_EQ(pen.get(), nullptr);
    EXPECT_EQ(moved.get(), raw);
  }
  EXPECT_EQ(GetObjectType(raw), 0u);
}

TEST(FrameworkTest, PaintScopeValidatesTheWindow) {
  class Painter final : public CFrameWnd {
   public:
    int paints = 0;

   protected:
    void OnPaint() override {
      // The paint scope begins painting; its end validates the update region, so the second
      // UpdateWindow sends no WM_PAINT.
      CPaintDC dc(hwnd());
      ++paints;
      CBrush brush(CreateSolidBrush(RGB(0, 128, 128)));
      FillRect(dc.get(), &dc.paint_rect(), brush.get());
    }
  } painter;
  ASSERT_TRUE(painter.Create(FrameClass().c_str(), "paint", WS_POPUP, RECT{0, 0, 50, 50}, nullptr, nullptr,
                             WS_EX_NOACTIVATE));
  // Shown afterwards: created visible, the popup takes wine 2 s to map.
  ShowWindow(painter.hwnd(), SW_SHOWNOACTIVATE);
  // Invalidating with erase makes UpdateWindow send WM_PAINT at once, before it returns.
  InvalidateRect(painter.hwnd(), nullptr, TRUE);
  UpdateWindow(painter.hwnd());
  const int after_first = painter.paints;
  EXPECT_GE(after_first, 1);
  UpdateWindow(painter.hwnd());
  EXPECT_EQ(painter.paints, after_first) << "EndPaint validated the window";
}

}  // namespace
