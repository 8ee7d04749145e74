// Dialogs of this process answered from a second thread: found by a control
// they hold, read and pressed with messages.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace dialog_driver {

inline bool IsDialogWith(HWND window, int control) {
  char name[16] = {};
  GetClassNameA(window, name, sizeof name);
  return lstrcmpA(name, "#32770") == 0 && IsWindowVisible(window) && GetDlgItem(window, control) != nullptr;
}

struct DialogSearch {
  int control;
  HWND other_than;
  HWND found;
};

inline BOOL CALLBACK MatchDialog(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<DialogSearch*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId() || window == search->other_than ||
      !IsDialogWith(window, search->control))
    return TRUE;
  search->found = window;
  return FALSE;
}

// A visible dialog of this process with `control`, waited for up to ten seconds.
inline HWND WaitForDialog(int control, HWND other_than = nullptr) {
  for (int i = 0; i < 200; ++i) {
    DialogSearch search{control, other_than, nullptr};
    EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

inline std::string Text(HWND window) {
  char text[512] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

inline void Press(HWND dialog, int button) { PostMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(button), 0); }

// The modal run of `run` while `drive` answers it from another thread.
template <typename Run>
auto RunDriven(Run run, const std::function<void()>& drive) {
  std::thread driver(drive);
  auto result = run();
  driver.join();
  return result;
}

}  // namespace dialog_driver
