// An owner of the hook library for the wine tests. It registers its window
// with JebExHook (window, 1235, 1, 0), reports to the test every WM_PENNOTIFY
// and the StrokeList fetched at PN_CAPTUREEND, and runs the test's commands.
// Usage: hook_test_owner.exe <test window, hex>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "hook/jebhook_api.h"
#include "hook/tests/wine/test_channel.h"

namespace {

using namespace jebhook::wine_test;

// Message number handed to every JebExHook call here, so the library's notifications come back
// through the kPenNotify case of OwnerProc.
constexpr UINT kPenNotify = 1235;
constexpr char kClassName[] = "HookTestOwner";

HWND g_test = nullptr;
HWND g_wait_window = nullptr;
std::vector<HWND> g_windows;  // [0] the main window, then those of "register"
// Runs parallel to g_windows: entry i is the handle JebExHook returned for g_windows[i]. The
// "unhook" command takes that index, and "quit" unhooks every entry.
std::vector<DWORD> g_handles;
// While true, a notify with code 32 and lparam 0 is answered at once by ending the wait. The "auto
// 0" command turns this off so the test can answer it itself.
bool g_auto_end = true;

void Report(const std::string& line) { SendLine(g_test, "owner " + line); }

// Reports name windows by this index. The wait window and any unknown window give -1.
int IndexOf(HWND window) {
  for (std::size_t i = 0; i < g_windows.size(); ++i) {
    if (g_windows[i] == window) return static_cast<int>(i);
  }
  return -1;
}

// Gives 0 until main has stored the main window's hook handle.
DWORD MainHandle() { return g_handles.empty() ? 0 : g_handles[0]; }

// Sizes are counted in bytes and read as x,y pairs of int32. For example, a size of 24 makes 6
// entries, and if 24 bytes come back the report is "data 3" followed by three pairs. The data for
// this counter is cleared after it is reported.
void OnCaptureEnd(int counter) {
  const int size = JebExGetSize(MainHandle(), counter);
  std::vector<std::int32_t> entries(static_cast<std::size_t>(size > 0 ? size / 4 : 0));
  const int got = size > 0 ? JebExGetData(MainHandle(), counter, entries.data(), size) : 0;
  std::string line = "data " + std::to_string(got / 8);
  // Stopping at i + 1 < got / 4 drops a trailing entry that has no partner.
  for (int i = 0; i + 1 < got / 4; i += 2) {
    line += " " + std::to_string(entries[i]) + "," + std::to_string(entries[i + 1]);
  }
  Report(line);
  JebExClearData(MainHandle(), counter);
}

void OnPenNotify(HWND window, WPARAM code, LPARAM lparam) {
  Report("notify " + std::to_string(IndexOf(window)) + " " + std::to_string(code) + " " +
         Hex(static_cast<std::uintptr_t>(lparam)));
  // Code 2 carries the capture counter in lparam, which OnCaptureEnd uses to fetch the data.
  if (code == 32 && lparam == 0 && g_auto_end) JebExSetWaittingRecognize(0, 0, nullptr);
  if (code == 2) OnCaptureEnd(static_cast<int>(lparam));
}

// Each window is a topmost popup. Windows made by "register" are 10x10 and hidden, so they never
// take clicks meant for the others.
HWND CreateOwnerWindow(int x, int y, int width, int height, bool visible) {
  return CreateWindowExA(WS_EX_TOPMOST, kClassName, "owner",
                         WS_POPUP | WS_BORDER | (visible ? WS_VISIBLE : 0), x, y, width, height, nullptr,
                         nullptr, GetModuleHandleA(nullptr), nullptr);
}

void RunCommand(const std::string& command) {
  const std::vector<std::string> words = Words(command);
  if (words.empty()) return;
  const std::string& verb = words[0];
  // A missing word gives 0, and so does a word that is not a number, because atoi returns 0 for
  // it.
  auto number = [&](std::size_t i) { return i < words.size() ? std::atoi(words[i].c_str()) : 0; };
  if (verb == "mode") {
    Report("mode-was " + std::to_string(JebExEnableMouse(MainHandle(), number(1))));
  } else if (verb == "delay") {
    JebExSetDelayEx(MainHandle(), number(1), number(2));
    Report("delay-set");
  } else if (verb == "pen") {
    // The colour word is read as hexadecimal, so "ff" gives 0x0000ff.
    JebExSetPen(MainHandle(), number(1), static_cast<COLORREF>(std::strtoul(words[2].c_str(), nullptr, 16)));
    Report("pen-set");
  } else if (verb == "end") {
    Report("ended " + std::to_string(JebExSetWaittingRecognize(0, 0, nullptr)));
  } else if (verb == "wait") {
    Report("waiting " + std::to_string(JebExSetWaittingRecognize(number(1), number(2), g_wait_window)));
  } else if (verb == "auto") {
    g_auto_end = number(1) != 0;
    Report("auto-set");
  } else if (verb == "register") {
    // Each window gets its own hook with 2 as the third argument, where the main window uses 1.
    // One "registered" line is reported per window.
    for (int i = 0; i < number(1); ++i) {
      HWND window = CreateOwnerWindow(0, 0, 10, 10, false);
      g_windows.push_back(window);
      const DWORD handle = JebExHook(window, kPenNotify, 2, 0);
      g_handles.push_back(handle);
      Report("registered " + Hex(handle));
    }
  } else if (verb == "unhook") {
    const int index = number(1);
    // An index past the end passes handle 0, and the report shows what JebExUnhook returns for it.
    const DWORD handle = index < static_cast<int>(g_handles.size()) ? g_handles[index] : 0;
    Report("unhooked " + std::to_string(JebExUnhook(handle)));
  } else if (verb == "find") {
    Report("found " + Hex(JebExFindHook(nullptr, number(1))));
  } else if (verb == "focus") {
    Report("focus " + HexHandle(JebExGetFocusWnd(MainHandle())));
  } else if (verb == "ime") {
    // With no word after "ime", an empty string is posted.
    Report("ime-taken " + std::to_string(JebPostIMEStringChar(words.size() > 1 ? words[1].c_str() : "")));
  } else if (verb == "ime2") {
    // Two posts at once, before the target can take the first.
    const int first = JebPostIMEStringChar(words[1].c_str());
    const int second = JebPostIMEStringChar(words[2].c_str());
    Report("ime-taken " + std::to_string(first) + " " + std::to_string(second));
  } else if (verb == "request") {
    // A request of the library's message, as another program may post it.
    const auto window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(ParseHex(words[1])));
    // The window handle comes from a hex word, so the test can aim the library's registered
    // message at any window.
    Report("requested " + std::to_string(PostMessageA(window, JebExGetRegMsg(), number(2), 0)));
  } else if (verb == "wintab") {
    Report("wintab " + HexHandle(JebExInitialWintab(g_windows[0])));
  } else if (verb == "pressure") {
    const int set = JebExSetIsPressure(number(1));
    Report("pressure " + std::to_string(set) + " " + std::to_string(JebExGetIsPressure()));
  } else if (verb == "lastpos") {
    POINT p{};
    JebExGetLastPosition(&p);
    Report("lastpos " + std::to_string(p.x) + " " + std::to_string(p.y));
  } else if (verb == "active") {
    Report("active-set " + std::to_string(JebExSetActive(MainHandle(), number(1))));
  } else if (verb == "quit") {
    // Every hook is removed before the message loop ends, so no handle outlives this process.
    for (DWORD handle : g_handles) JebExUnhook(handle);
    g_handles.clear();
    PostQuitMessage(0);
  }
}

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case kPenNotify:
      OnPenNotify(window, wparam, lparam);
      return 0;
    case WM_COPYDATA:
      RunCommand(LineOf(lparam));
      // Returning TRUE tells the sending test that the command was taken.
      return TRUE;
    case WM_LBUTTONDOWN:
      Report(window == g_wait_window ? "press wait" : "press " + std::to_string(IndexOf(window)));
      return 0;
    case WM_MOUSEACTIVATE:
      // Clicks on owner windows do not activate them, so the target keeps its activation while the
      // test presses here.
      return MA_NOACTIVATE;
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  // The test's window handle arrives as hex and is the destination of every Report.
  g_test = reinterpret_cast<HWND>(ParseHex(argv[1]));

  RegisterHelperClass(kClassName, OwnerProc, GRAY_BRUSH);

  // A capture that an owner of an earlier test left on ends now.
  JebExSetWaittingRecognize(0, 0, nullptr);

  HWND main_window = CreateOwnerWindow(460, 60, 160, 120, true);
  g_wait_window = CreateOwnerWindow(460, 220, 80, 40, true);
  g_windows.push_back(main_window);
  // Only the main window is hooked at start. The wait window stays unhooked and is only handed to
  // "wait".
  const DWORD handle = JebExHook(main_window, kPenNotify, 1, 0);
  g_handles.push_back(handle);
  Report("ready " + HexHandle(main_window) + " " + HexHandle(g_wait_window) + " " + Hex(handle));

  // The loop's result becomes the exit code once "quit" posts WM_QUIT.
  return RunMessageLoop();
}
