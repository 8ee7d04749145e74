// A target program for the wine tests: a window with a button that reports
// to the test every mouse message, click, focus change and composition string
// it receives.
// Usage: hook_test_target.exe <test window, hex> [x y width height]
#include <windows.h>

#include <imm.h>

#include <cstdlib>
#include <string>

#include "hook/tests/wine/test_channel.h"
#include "tests/support/mouse_driver.h"

namespace {

using namespace jebhook::wine_test;

constexpr char kClassName[] = "HookTestTarget";
// Control ID given to the button, so WM_COMMAND can tell its clicks apart.
constexpr int kButtonId = 1;

HWND g_test = nullptr;
HWND g_main = nullptr;
HWND g_button = nullptr;
HWND g_bare = nullptr;  // a child without an input context

void Report(const std::string& line) { SendLine(g_test, "target " + line); }

void ReportMouse(const char* what, HWND window, LPARAM lparam) {
  // Mouse coordinates are signed 16-bit values. The short cast keeps a position left of or above
  // the client area negative, so 0xFFFF reads as -1. ClientToScreen then gives screen positions
  // the test can compare.
  POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  ClientToScreen(window, &p);
  Report(std::string(what) + " " + std::to_string(p.x) + " " + std::to_string(p.y));
}

void ReportComposition(HWND window) {
  HIMC context = ImmGetContext(window);
  if (context == nullptr) return;
  // The buffer is zeroed and one byte is held back, and only the returned length is copied. A
  // result of zero or an error code sends no report.
  char text[512] = {};
  const LONG length = ImmGetCompositionStringA(context, GCS_COMPSTR, text, sizeof text - 1);
  ImmReleaseContext(window, context);
  if (length > 0) Report("comp " + std::string(text, static_cast<std::size_t>(length)));
}

void RunCommand(const std::string& command) {
  const auto words = Words(command);
  if (words.empty()) return;
  // The main window is brought to the foreground first, then focus goes to the named child or, by
  // default, to main. GetFocus reports where focus actually landed.
  if (words[0] == "focus") {
    SetForegroundWindow(g_main);
    const std::string which = words.size() > 1 ? words[1] : "main";
    SetFocus(which == "button" ? g_button : which == "bare" ? g_bare : g_main);
    Report("focused " + HexHandle(GetFocus()));
  } else if (words[0] == "clip") {
    // Reports 1 or 0 for whether the cursor clip succeeded.
    Report("clipped " + std::to_string(testing_support::ClipCursorForTests() ? 1 : 0));
  } else if (words[0] == "quit") {
    PostQuitMessage(0);
  }
}

LRESULT CALLBACK TargetProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      ReportMouse("down", window, lparam);
      return 0;
    case WM_LBUTTONUP:
      ReportMouse("up", window, lparam);
      return 0;
    case WM_MOUSEMOVE:
      ReportMouse("move", window, lparam);
      return 0;
    case WM_COMMAND:
      // Only BN_CLICKED from the button counts as a click. Other notifications from it are
      // ignored.
      if (LOWORD(wparam) == kButtonId && HIWORD(wparam) == BN_CLICKED) Report("clicked");
      return 0;
    case WM_IME_COMPOSITION:
      if (lparam & GCS_COMPSTR) ReportComposition(window);
      // After reporting, the message still goes to DefWindowProcA so IME handling carries on as
      // usual.
      return DefWindowProcA(window, message, wparam, lparam);
    case WM_COPYDATA:
      RunCommand(LineOf(lparam));
      return TRUE;
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  g_test = reinterpret_cast<HWND>(ParseHex(argv[1]));

  RegisterHelperClass(kClassName, TargetProc, WHITE_BRUSH);

  RECT place{20, 60, 420, 300};  // left, top, width, height
  // All four numbers must be given, or the default placement stays.
  if (argc >= 6) place = {std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])};
  g_main = CreateWindowExA(0, kClassName, "target", WS_POPUP | WS_VISIBLE, place.left, place.top, place.right,
                           place.bottom, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  g_button = CreateWindowExA(0, "Button", "Press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 100, 30,
                             g_main, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)),
                             GetModuleHandleA(nullptr), nullptr);
  g_bare = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 120, 10, 60, 30, g_main, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  // Removing the input context leaves this child with none, so the test can focus a window that
  // has no context.
  ImmAssociateContext(g_bare, nullptr);
  UpdateWindow(g_main);
  // The ready line gives the test both handles it needs to aim focus and clicks.
  Report("ready " + HexHandle(g_main) + " " + HexHandle(g_button));

  return RunMessageLoop();
}
