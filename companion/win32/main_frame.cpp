/*
 * A hidden popup frame lives as a tray icon and, on a left click, shows a menu for starting
 * programs that sit beside it and for switching the pen-input program's mode. OnCreate records
 * this program's folder, whether "Rirudarave.exe" is in it, and the id of the registered
 * "TaskbarCreated" message, then adds the icon, retrying on a timer until the shell accepts it.
 * The menu's entries and the mode decisions come from CompanionMenu and ChooseMode over the shared
 * state_, which OnOwnMessage keeps current from the pen-input window's minimize and restore
 * notices. Every message to that window goes through SendToMainWindow with a timeout, and exit,
 * session end and destroy each close that window before this frame goes.
 */
#include "companion/win32/main_frame.h"

#include <shellapi.h>

#include <vector>

#include "app/framework/win_app.h"
#include "companion/win32/companion_resources.h"
#include "platform/file_access.h"

namespace companion {
namespace {

// While the taskbar does not exist yet (a start at logon), adding the icon
// fails; it is tried again on this timer until it succeeds.
constexpr UINT_PTR kTrayRetryTimer = 1;
// The retry runs every 2 seconds and is stopped in OnTimer only once an add succeeds, or in
// OnDestroy.
constexpr UINT kTrayRetryMilliseconds = 2000;
// How long a message to the pen-input program may take before it counts as
// hung.
constexpr UINT kSendTimeoutMilliseconds = 5000;

// Pairs a menu command id with a bitmap resource id; ShowMenu gives a bitmap only to commands
// listed in kMenuBitmaps, so kMarkwell's item has none.
struct MenuBitmap {
  unsigned command;
  int bitmap;
};
constexpr MenuBitmap kMenuBitmaps[] = {{kWritePadMode, IDB_WRITE_PAD},
                                       {kFullScreenMode, IDB_FULL_SCREEN},
                                       {kInkpost, IDB_INKPOST},
                                       {kReading, IDB_READING},
                                       {kExit, IDB_EXIT}};

// Looks the window up by class alone and returns nullptr when none exists; callers look again each
// time instead of keeping the handle, because the window can come and go at any moment.
HWND FindMainWindow() { return FindWindowA(kMainWindowClass, nullptr); }

// The folder of this program with a trailing backslash; empty when the path
// does not fit (a cut path would start programs elsewhere).
std::string ProgramDirectory() {
  // Example: "C:\App\companion.exe" gives "C:\App\"; a path with no backslash gives npos + 1,
  // which is 0, so the result is empty, as it is when no path is returned.
  const std::optional<std::string> path = platform::RunningProgramFile();
  return path ? path->substr(0, path->find_last_of('\\') + 1) : std::string();
}

}  // namespace

// The icon is loaded once and reused for every NIM_ADD, including the re-adds after a taskbar
// restart.
CMainFrame::CMainFrame()
    : icon_(LoadIconA(wrendle::framework::CWinApp::Instance(), MAKEINTRESOURCEA(IDI_COMPANION))) {}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // Caught before the base class sees it; the wParam of WM_ENDSESSION is nonzero when the session
  // really ends.
  if (message == WM_ENDSESSION) {
    OnEndSession(wparam != FALSE);
    return 0;
  }
  return CFrameWnd::WindowProc(message, wparam, lparam);
}

int CMainFrame::OnCreate(CREATESTRUCTA* create) {
  if (CFrameWnd::OnCreate(create) == -1) return -1;
  // RegisterWindowMessageA returns 0 on failure; OnOwnMessage tests for nonzero so that a failed
  // registration never matches message 0.
  taskbar_created_ = RegisterWindowMessageA("TaskbarCreated");
  directory_ = ProgramDirectory();
  // Checked once at creation, so a reader installed or removed later is not seen until the
  // companion restarts; an empty directory_ counts as absent.
  state_.reader_present =
      !directory_.empty() &&
      GetFileAttributesA((directory_ + "Rirudarave.exe").c_str()) != INVALID_FILE_ATTRIBUTES;
  // Adding fails while no taskbar exists yet; the timer takes over and OnTimer keeps trying.
  if (!AddTrayIcon()) SetTimer(hwnd(), kTrayRetryTimer, kTrayRetryMilliseconds, nullptr);
  return 0;
}

void CMainFrame::OnDestroy() {
  // The pen-input window is closed first with wParam 1, then the retry timer is stopped and the
  // icon removed; NIM_DELETE is sent whether or not the add ever succeeded.
  if (HWND main_window = FindMainWindow()) SendToMainWindow(main_window, WM_CLOSE, 1, 0);
  KillTimer(hwnd(), kTrayRetryTimer);
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = hwnd();
  data.uID = kTrayIconId;
  Shell_NotifyIconA(NIM_DELETE, &data);
  CFrameWnd::OnDestroy();
}

void CMainFrame::OnTimer(UINT_PTR id) {
  // Other timer ids are ignored; the timer is killed only after an add succeeds, so a failing add
  // keeps the retry running.
  if (id == kTrayRetryTimer && AddTrayIcon()) KillTimer(hwnd(), kTrayRetryTimer);
}

bool CMainFrame::AddTrayIcon() {
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = hwnd();
  data.uID = kTrayIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = WM_TRAYNOTIFY;
  data.hIcon = icon_;
  const std::string tip = LoadText(IDS_TIP);
  // lstrcpynA copies at most sizeof szTip characters including the terminator, so a longer tip is
  // cut rather than overrunning the field.
  lstrcpynA(data.szTip, tip.c_str(), sizeof data.szTip);
  // Holds the outcome of the most recent add only; a later failed re-add sets it back to false.
  tray_icon_added_ = Shell_NotifyIconA(NIM_ADD, &data) != FALSE;
  return tray_icon_added_;
}

// Ids not listed return false so the framework handles them; the mode commands share one path
// through ChooseModeCommand.
bool CMainFrame::OnCommand(UINT id, UINT, HWND) {
  switch (id) {
    case kWritePadMode:
    case kFullScreenMode:
      ChooseModeCommand(id);
      return true;
    case kInkpost:
      StartProgram("Inkpost.exe", SW_SHOWDEFAULT);
      return true;
    case kMarkwell:
      StartProgram("Markwell.exe", SW_SHOWDEFAULT);
      return true;
    case kReading:
      StartProgram("Rirudarave.exe", SW_SHOWDEFAULT);
      return true;
    case kExit:
      Exit();
      return true;
    default:
      return false;
  }
}

bool CMainFrame::OnOwnMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  *result = 0;
  // The registered id is known only at run time, so it cannot be a case label and is tested before
  // the switch.
  if (taskbar_created_ != 0 && message == taskbar_created_) {
    // A new taskbar (after explorer restarted) has no icons: add ours again.
    if (!AddTrayIcon()) SetTimer(hwnd(), kTrayRetryTimer, kTrayRetryMilliseconds, nullptr);
    return true;
  }
  switch (message) {
    case WM_TRAYNOTIFY:
      // The callback's lParam carries the mouse message; only a left press or double click opens
      // the menu, and a right click is ignored.
      if (lparam == WM_LBUTTONDOWN || lparam == WM_LBUTTONDBLCLK) {
        SetActiveWindow(hwnd());
        ShowMenu();
      }
      return true;
    case WM_PADMINIMIZED:
      // pad_state is 0 after the pad was minimized and 1 after it was restored; ResentModeCommand
      // reads it when a mode is sent again.
      state_.pad_state = 0;
      return true;
    case WM_PADRESTORED:
      state_.pad_state = 1;
      return true;
    case WM_RESENDPADMODE:
      // The command to send again is derived from state_ alone, then takes the same path as a menu
      // choice.
      ChooseModeCommand(ResentModeCommand(state_));
      return true;
    default:
      static_cast<void>(wparam);
      return false;
  }
}

void CMainFrame::OnEndSession(bool ending) {
  // wParam FALSE: the logoff was cancelled and the session goes on.
  if (!ending) return;
  if (HWND main_window = FindMainWindow()) SendToMainWindow(main_window, WM_CLOSE, 1, 0);
  // Posted rather than handled at once, so the close runs after WM_ENDSESSION has returned.
  PostMessage(WM_CLOSE);
}

void CMainFrame::ShowMenu() {
  // Refreshes whether the pen-input window exists before CompanionMenu builds the entries from
  // state_.
  NoteMainWindow(state_, FindMainWindow() != nullptr);
  HMENU menu = CreatePopupMenu();
  std::vector<HBITMAP> bitmaps;
  for (const MenuEntry& entry : CompanionMenu(state_)) {
    // The lead-byte test lets FitMenuText cut the text to kMenuTextBuffer without splitting a
    // double-byte character.
    const std::string text = FitMenuText(LoadText(entry.id), kMenuTextBuffer, [](char c) {
      return IsDBCSLeadByte(static_cast<BYTE>(c)) != FALSE;
    });
    UINT flags = MF_STRING;
    if (entry.checked) flags |= MF_CHECKED;
    if (entry.greyed) flags |= MF_GRAYED;
    AppendMenuA(menu, flags, entry.id, text.c_str());
    for (const MenuBitmap& item : kMenuBitmaps) {
      if (item.command != entry.id) continue;
      HBITMAP bitmap = LoadBitmapA(wrendle::framework::CWinApp::Instance(), MAKEINTRESOURCEA(item.bitmap));
      // The menu does not own these bitmaps; they are kept here so they can be deleted after the
      // menu is destroyed.
      bitmaps.push_back(bitmap);
      SetMenuItemBitmaps(menu, entry.id, MF_BYCOMMAND, bitmap, bitmap);
    }
  }
  POINT cursor{};
  GetCursorPos(&cursor);
  // Making this hidden window the foreground window lets the menu close when the user clicks
  // elsewhere.
  SetForegroundWindow(hwnd());
  // TrackPopupMenu blocks until the menu closes; without TPM_RETURNCMD the chosen item arrives as
  // WM_COMMAND and reaches OnCommand.
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, cursor.x, cursor.y, 0, hwnd(), nullptr);
  // The menu goes away properly only when the window gets a message after it.
  PostMessage(WM_NULL);
  DestroyMenu(menu);
  for (HBITMAP bitmap : bitmaps) DeleteObject(bitmap);
}

void CMainFrame::ChooseModeCommand(unsigned command) {
  HWND main_window = FindMainWindow();
  // ChooseMode picks one of three outcomes: send WM_SHOWPAD with a layout to the running window,
  // start "Wrendle32.exe", or do nothing.
  const ModeAction action = ChooseMode(state_, command, main_window != nullptr);
  switch (action.kind) {
    case ModeAction::kShowPad:
      SendToMainWindow(main_window, WM_SHOWPAD, 1, action.layout);
      break;
    case ModeAction::kStartProgram:
      StartProgram("Wrendle32.exe", SW_SHOWNORMAL);
      break;
    case ModeAction::kNothing:
      break;
  }
}

void CMainFrame::Exit() {
  HWND main_window = FindMainWindow();
  // The question differs depending on whether the pen-input window is open when Exit starts.
  const std::string question = LoadText(main_window != nullptr ? IDS_EXIT_WITH_PROGRAM : IDS_EXIT_ALONE);
  // Cancel or closing the box returns and keeps everything running; only OK goes on.
  if (MessageBoxA(hwnd(), question.c_str(), kCompanionClass, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
    return;
  // The window may have gone while the question was open.
  if (main_window != nullptr && IsWindow(main_window)) SendToMainWindow(main_window, WM_CLOSE, 1, 0);
  PostMessage(WM_CLOSE);
}

void CMainFrame::StartProgram(const char* file_name, int show) {
  // Always by full path in this program's folder: a bare name would be
  // looked for in the current folder and along the search path.
  if (directory_.empty()) return;
  const std::string path = directory_ + file_name;
  // The working folder is also the program's folder; the result of ShellExecuteA is not checked,
  // so a missing file fails silently.
  ShellExecuteA(hwnd(), "open", path.c_str(), nullptr, directory_.c_str(), show);
}

void CMainFrame::SendToMainWindow(HWND main_window, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR ignored = 0;
  // SMTO_ABORTIFHUNG makes the call return at once when the target is already hung; otherwise it
  // waits at most 5 seconds, and the reply is discarded.
  SendMessageTimeoutA(main_window, message, wparam, lparam, SMTO_ABORTIFHUNG | SMTO_NORMAL,
                      kSendTimeoutMilliseconds, &ignored);
}

std::string CMainFrame::LoadText(unsigned id) const {
  char text[512] = {};
  const int length = LoadStringA(wrendle::framework::CWinApp::Instance(), id, text, sizeof text);
  // LoadStringA returns 0 for a missing string, giving an empty result; longer strings are cut to
  // the 511 characters the buffer holds.
  return std::string(text, static_cast<std::size_t>(length > 0 ? length : 0));
}

}  // namespace companion
