/*
 * CPadFrame is the floating writing pad: a bordered popup holding a strip of recognised cells and
 * three bitmap buttons, all sized from font metrics. Recognizer events pass through OnRecogEvent,
 * which updates the strip and layout and then forwards each event to the main frame; the pad's own
 * requests travel the same route as kEventRequest. Button, menu and system commands go through
 * RunCommand. RunCommand edits the shared settings, toggles the frame's panes, runs modal dialogs
 * with capture off, or starts external programs. The pad follows those programs through posted
 * kLaunchWait messages, Wait and Close.
 */
#include "app/program/pad_frame.h"

#include <windowsx.h>

#include <vector>

#include "app/core/char_codes.h"
#include "app/core/pad_commands.h"
#include "app/framework/scopes.h"
#include "app/program/about_dlg.h"
#include "app/program/recognizer_dlg.h"
#include "app/program/setup_dlg.h"
#include "app/program/training_dlg.h"
#include "app/program/wrendle_frame.h"
#include "app/win32/draw_routines.h"
#include "app/win32/resource_module.h"
#include "app/win32/target_window.h"

namespace wrendle::app {
namespace {

constexpr int kCursorPad = 147;
constexpr unsigned kStringMenu = 67;
constexpr unsigned kStringPenMouse = 78;
constexpr unsigned kStringSend = 20;
constexpr int kBitmapMenu = 138, kBitmapMenuPressed = 137;
constexpr int kBitmapSend = 146, kBitmapSendPressed = 145;
constexpr int kStripGap = 2;
constexpr int kRequestCaptureOff = 22;
constexpr int kRequestCaptureOn = 23;
constexpr int kRequestFillMenu = 24;
constexpr int kRequestPen = 21;

Size SystemSize(int x_metric, int y_metric) {
  return {GetSystemMetrics(x_metric), GetSystemMetrics(y_metric)};
}

void MoveControl(HWND control, const Rect& r) {
  if (control != nullptr) MoveWindow(control, r.left, r.top, r.width(), r.height(), TRUE);
}

}  // namespace

CPadFrame::CPadFrame(ProgramContext& context, CWrendleFrame& frame, FrameServices& services, HookOwner& owner)
    : CFloatFrame(context, false, 0),
      frame_(frame),
      services_(services),
      owner_(owner),
      launches_(*this, *this) {}

CPadFrame::~CPadFrame() {
  // Clears the driver's pad target only while it still points here, so a pad that has since
  // replaced this one stays in place.
  if (driver().pad_target() == this) driver().SetPadTarget(nullptr);
}

bool CPadFrame::Create(int x, int y, HWND owner) {
  // The window class carries the pad cursor from the resource module. The window starts as an
  // empty rectangle at (x, y), and LayoutFor in OnCreate gives it its size.
  const std::string window_class = framework::RegisterWindowClass(
      0, LoadCursorA(ResourceModule(), MAKEINTRESOURCEA(kCursorPad)), nullptr, nullptr);
  if (window_class.empty()) return false;
  if (!CreateEx(0, window_class.c_str(), "", WS_POPUP | WS_BORDER, RECT{x, y, x, y}, owner, nullptr))
    return false;
  // The hook owner's InitialWintab gets the new window's handle once the window exists.
  owner_.InitialWintab(reinterpret_cast<platform::WindowHandle>(hwnd()));
  return true;
}

int CPadFrame::OnCreate(CREATESTRUCTA* create) {
  {
    // The metrics of the window's default device-context font fix the cell sizes of the pad and
    // its strip.
    const HDC dc = GetDC(hwnd());
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    ReleaseDC(hwnd(), dc);
    metrics_ = PadMetrics::FromFont(metrics.tmHeight, metrics.tmAveCharWidth);
    average_width_ = metrics.tmAveCharWidth;
  }
  driver().SetPadTarget(this);
  strip_ = std::make_unique<CResultStrip>(driver(), context_.user_map,
                                          StripMetrics{metrics_.cell_width, kStripGap, 10, average_width_},
                                          metrics_.cell_height);
  // The strip starts ten cells wide plus 58 pixels and one cell high; for example, 24-pixel cells
  // give a width of 298. Returning -1 from OnCreate aborts the window's creation.
  if (!strip_->Create(RECT{0, 0, metrics_.cell_width * 10 + 58, metrics_.cell_height}, hwnd(), kStripId))
    return -1;
  const COLORREF colour = context_.settings.pen_color;
  // SetTextColor is static, so the pen colour applies to every strip; the popup list is coloured
  // separately.
  CResultStrip::SetTextColor(colour);
  if (strip_->popup() != nullptr) strip_->popup()->list().SetColor(colour);
  InvalidateRect(strip_->hwnd(), nullptr, TRUE);

  const RECT button = {0, 0, PadMetrics::kButton, PadMetrics::kButton};
  const DWORD style = WS_CHILD | WS_VISIBLE;
  // Each button starts kButton pixels square, and OnSize places it.
  if (!menu_.Create("", style, button, hwnd(), kMenuButtonId) ||
      !pen_mouse_.Create("", style, button, hwnd(), kPenMouseButtonId) ||
      !send_.Create("", style, button, hwnd(), kSendButtonId)) {
    return -1;
  }
  menu_.SetBitmaps(kBitmapMenu, kBitmapMenuPressed, 0);
  send_.SetBitmaps(kBitmapSend, kBitmapSendPressed, 0);
  SetPenMouseBitmaps(context_.settings.pen_mouse);
  ReloadButtonTexts();
  // With zero cells the strip is hidden and the pad takes its empty size.
  LayoutFor(0);
  // The recognizer exists now: the current user's learning files reach it.
  services_.SelectUser(false);
  return CFloatFrame::OnCreate(create);
}

void CPadFrame::OnDestroy() {
  if (driver().pad_target() == this) driver().SetPadTarget(nullptr);
  CFloatFrame::OnDestroy();
}

void CPadFrame::ReloadButtonTexts() {
  const auto text = [&](unsigned id) { return services_.LoadResString(id, -1).value_or(""); };
  SetWindowTextA(menu_.hwnd(), text(kStringMenu).c_str());
  SetWindowTextA(pen_mouse_.hwnd(), text(kStringPenMouse).c_str());
  SetWindowTextA(send_.hwnd(), text(kStringSend).c_str());
}

void CPadFrame::SetPenMouseBitmaps(int mode) {
  pen_mouse_bitmaps_ = PenMouseBitmaps(mode);
  pen_mouse_.SetBitmaps(pen_mouse_bitmaps_.normal, pen_mouse_bitmaps_.pressed, 0);
  InvalidateRect(pen_mouse_.hwnd(), nullptr, TRUE);
}

void CPadFrame::LayoutFor(int n) {
  if (!strip_) return;
  // SW_SHOWNA shows the strip without activating it.
  ShowWindow(strip_->hwnd(), n > 0 ? SW_SHOWNA : SW_HIDE);
  std::int32_t strip_width = 0;
  if (n > 0) {
    const RECT last = strip_->CellRect(n - 1);
    // The strip width is the right edge of the last cell plus kStripGap, or n cell widths when
    // that edge is not positive. For example, three cells whose last one ends at 90 give 92.
    strip_width = last.right > 0 ? last.right + kStripGap : n * metrics_.cell_width;
  }
  // PadWindowSize combines the metrics and strip width with the system edge and border sizes.
  const Size size = PadWindowSize(metrics_, n, strip_width, SystemSize(SM_CXEDGE, SM_CYEDGE),
                                  SystemSize(SM_CXBORDER, SM_CYBORDER));
  SetWindowPos(hwnd(), HWND_TOPMOST, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOACTIVATE);
  RECT strip_client;
  GetClientRect(strip_->hwnd(), &strip_client);
  // If the strip's client area came out shorter than a cell, the pad grows by the shortfall and
  // the strip is set to a full cell height. For example, a 30-pixel cell with a 26-pixel client
  // adds 4 pixels.
  const int missing = metrics_.cell_height - strip_client.bottom;
  if (missing > 0) {
    SetWindowPos(hwnd(), HWND_TOPMOST, 0, 0, size.cx, size.cy + missing, SWP_NOMOVE | SWP_NOACTIVATE);
    SetWindowPos(strip_->hwnd(), nullptr, 0, 0, strip_client.right, metrics_.cell_height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void CPadFrame::OnSize(UINT, int cx, int cy) {
  if (!strip_) return;
  // Controls are placed from the new client size; WM_SIZE arriving before the strip exists moves
  // nothing.
  const PadControls controls = LayoutPadControls(metrics_, {cx, cy});
  MoveControl(menu_.hwnd(), controls.buttons[0]);
  MoveControl(pen_mouse_.hwnd(), controls.buttons[1]);
  MoveControl(send_.hwnd(), controls.buttons[2]);
  MoveControl(strip_->hwnd(), controls.strip);
}

void CPadFrame::OnMove(int, int) {
  Default();
  // After the default move handling, the pad is shown, without activation, only when
  // settings.layout is non-zero; otherwise it is hidden.
  ShowWindow(hwnd(), context_.settings.layout != 0 ? SW_SHOWNA : SW_HIDE);
}

void CPadFrame::OnPaint() {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(hwnd(), &paint);
  DrawClientFrame(dc, hwnd(), 1);
  RECT client;
  GetClientRect(hwnd(), &client);
  // The two grips are 2-pixel bump edges, 6 pixels apart starting at kMargin, each one button high
  // and centred vertically.
  const int top = (client.bottom - PadMetrics::kButton) / 2;
  for (int i = 0; i < 2; ++i) {
    const int left = PadMetrics::kMargin + i * 6;
    RECT grip = {left, top, left + 2, top + PadMetrics::kButton};
    DrawEdge(dc, &grip, EDGE_BUMP, BF_RECT);
  }
  EndPaint(hwnd(), &paint);
}

void CPadFrame::GetFrameRect(RECT& rect, UINT flags) {
  CFloatFrame::GetFrameRect(rect, flags);
  // With Control held, the frame's pane rectangles join the dragged rectangle, so the pad and its
  // panes move together.
  if ((flags & MK_CONTROL) != 0) frame_.UnionPaneRects(rect);
}

void CPadFrame::MoveFrameBy(int dx, int dy, UINT flags) {
  CFloatFrame::MoveFrameBy(dx, dy, flags);
  if ((flags & MK_CONTROL) != 0) frame_.MovePanesBy(dx, dy);
}

std::intptr_t CPadFrame::OnRecogEvent(int code, std::intptr_t a, std::intptr_t b) {
  switch (code) {
    case kEventCellSelected:
    case kEventCellChanged:
      // While a line is being recognised, cell selection and change events stop here and never
      // reach the main frame.
      if (recognising_) return 0;
      break;
    case kEventCellsChanged:
      // Layout waits during recognition; kEventLineDone lays the pad out once at the end.
      if (!recognising_) LayoutFor(driver().cell_count());
      InvalidateRect(strip_->hwnd(), nullptr, TRUE);
      break;
    case kEventPositionMoved:
      strip_->Highlight(static_cast<int>(a));
      break;
    case kEventInk: {
      // b points to a stroke list whose length is found only by parsing it. Only a list that
      // parses is pasted, with its entry_count entries, into the window that GetTargetWindow
      // picks.
      const auto list = StrokeListView::ParseUnbounded(reinterpret_cast<const StrokeEntry*>(b));
      if (list) {
        const std::span<const StrokeEntry> strokes(reinterpret_cast<const StrokeEntry*>(b),
                                                   list->entry_count());
        PasteInk(GetTargetWindow(frame_.hwnd(), context_.hook), hwnd(), strokes, context_.settings.pen_width);
      }
      break;
    }
    case kEventLineDone:
      recognising_ = false;
      LayoutFor(driver().cell_count());
      InvalidateRect(strip_->hwnd(), nullptr, TRUE);
      break;
    case kEventLineStarts:
      recognising_ = true;
      break;
    default:
      break;
  }
  return frame_.OnRecogEvent(code, a, b);
}

// A request reaches the main frame as a kEventRequest event with the request code in a.
void CPadFrame::Request(int code) { OnRecogEvent(kEventRequest, code, 0); }

bool CPadFrame::OnCommand(UINT id, UINT, HWND) { return RunCommand(id, 0); }

void CPadFrame::OnSysCommand(UINT id, LPARAM lparam) {
  // System commands that RunCommand does not handle get the default handling.
  if (!RunCommand(id, lparam)) Default();
}

bool CPadFrame::OnOwnMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (message == kShowPadFrame) {
    *result = 0;
    // wparam 1 shows the pad and turns capture on, and 0 hides it and turns capture off; any other
    // value only returns 0.
    if (wparam == 1) {
      ShowWindow(hwnd(), SW_SHOW);
      Request(kRequestCaptureOn);
    } else if (wparam == 0) {
      ShowWindow(hwnd(), SW_HIDE);
      Request(kRequestCaptureOff);
    }
    return true;
  }
  if (message == kLaunchWait) {
    *result = 0;
    const int kind = static_cast<int>(wparam);
    // Kind 0 is the settle message. A non-zero kind asks launches_ about the process in lparam
    // and, while that process runs, posts itself again.
    if (kind == 0) {
      // Once the program's window is up, the foreground goes back to the
      // window of before the command.
      Sleep(kLaunchSettleMs);
      // StartHidden posts lparam 0, so only SignAndDraw's settle message restores the foreground.
      if (lparam != 0) RestoreForeground();
    } else if (launches_.LookAt(kind, static_cast<ProcessId>(lparam)) == LaunchWatch::Look::kRunning) {
      // Looked at again while the program's message loop runs.
      PostMessage(kLaunchWait, wparam, lparam);
    }
    return true;
  }
  return CFloatFrame::OnOwnMessage(message, wparam, lparam, result);
}

void CPadFrame::ShowAll() { frame_.ShowAll(true); }
void CPadFrame::RequestCaptureOn() { Request(kRequestCaptureOn); }
void CPadFrame::SelectUserAtStartup() { services_.SelectUser(false); }

ProcessWaiter::State CPadFrame::Wait(ProcessId process) {
  // A 1 ms wait polls the process handle: a timeout means still running, signalled means ended,
  // and anything else means failed.
  switch (WaitForSingleObject(reinterpret_cast<HANDLE>(process), 1)) {
    case WAIT_TIMEOUT:
      return State::kRunning;
    case WAIT_OBJECT_0:
      return State::kEnded;
    default:
      return State::kFailed;
  }
}

// ProcessId values are the process handles that StartProgram returned.
void CPadFrame::Close(ProcessId process) { CloseHandle(reinterpret_cast<HANDLE>(process)); }

HANDLE CPadFrame::StartProgram(const std::string& command_line, DWORD flags, WORD show) {
  // CreateProcessA may write into its command line, so it gets a writable, nul-terminated copy.
  std::vector<char> line(command_line.begin(), command_line.end());
  line.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  // With SW_SHOWDEFAULT, the new program's show state is left to it.
  if (show != SW_SHOWDEFAULT) {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = show;
  }
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup,
                      &process)) {
    return nullptr;
  }
  // Only the process handle is kept, and the caller must close it.
  CloseHandle(process.hThread);
  return process.hProcess;
}

void CPadFrame::SignAndDraw() {
  // If the drawing program cannot start, the driver's sign-and-draw flag toggles instead and is
  // saved as settings.inking.
  const HANDLE process = StartProgram(kSignAndDrawProgram, 0);
  if (process == nullptr) {
    driver().set_sign_and_draw(!driver().sign_and_draw());
    context_.settings.inking = driver().sign_and_draw();
    return;
  }
  Request(kRequestCaptureOff);
  MSG message;
  // The queued messages run before the program is watched; a WM_QUIT found among them is posted
  // again so the main loop still sees it.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  // The program closed while the queued messages ran: nothing waits for
  // the drawing program.
  if (hwnd() == nullptr) {
    CloseHandle(process);
    return;
  }
  Request(kRequestCaptureOff);
  frame_.ShowAll(false);
  launches_.Started(reinterpret_cast<ProcessId>(process));
  // The first message restores the foreground after the settle pause, and the second starts
  // watching the process.
  PostMessage(kLaunchWait, 0, reinterpret_cast<LPARAM>(process));
  PostMessage(kLaunchWait, LaunchWatch::kSignAndDraw, reinterpret_cast<LPARAM>(process));
}

void CPadFrame::StartHidden(const std::string& command_line, DWORD flags, int kind) {
  const HANDLE process = StartProgram(command_line, flags);
  if (process == nullptr) return;
  Request(kRequestCaptureOff);
  frame_.ShowAll(false);
  launches_.Started(reinterpret_cast<ProcessId>(process));
  PostMessage(kLaunchWait, 0, 0);
  PostMessage(kLaunchWait, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(process));
}

void CPadFrame::SwitchKernelVariant() {
  Request(kRequestCaptureOff);
  // The question's string id comes from the current settings.
  const std::string question =
      services_.LoadResString(KernelVariantQuestion(context_.settings), -1).value_or("");
  const std::string title = services_.LoadResString(16, -1).value_or("");
  // Any answer but OK turns capture back on and changes nothing.
  if (MessageBoxA(hwnd(), question.c_str(), title.c_str(), MB_OKCANCEL) != IDOK) {
    Request(kRequestCaptureOn);
    return;
  }
  // Never a program beside a cut path: without the whole folder, nothing
  // changes, as with Cancel.
  const std::optional<std::string> folder = RunningProgramFolder();
  if (!folder) {
    Request(kRequestCaptureOn);
    return;
  }
  // The settings toggle before the other program starts, and afterwards the frame is asked to
  // close.
  ToggleKernelVariant(context_.settings);
  frame_.ShowAll(false);
  // The path is quoted so that a folder containing spaces stays one argument. The handle is closed
  // at once because nothing waits on this process.
  const HANDLE process = StartProgram("\"" + *folder + kKernelVariantProgram + "\"", 0, SW_SHOW);
  if (process != nullptr) CloseHandle(process);
  frame_.PostMessage(WM_CLOSE);
}

void CPadFrame::RunSetup() {
  // The registry store lives only while the dialog runs.
  const auto registry = platform::MakeUserRegistryStore();
  CSetupDlg dialog(context_.settings, *registry, RunningProgramFolder(), hwnd());
  // Only OK copies the dialog's settings back and applies them: recognizer settings, pressure, pen
  // colour on the strip and its popup, then a pen request.
  if (dialog.DoModal() != IDOK) return;
  context_.settings = dialog.settings();
  services_.ApplyRecognizerSettings();
  owner_.SetIsPressure(context_.settings.is_pressure);
  CResultStrip::SetTextColor(context_.settings.pen_color);
  if (strip_->popup() != nullptr) strip_->popup()->list().SetColor(context_.settings.pen_color);
  InvalidateRect(strip_->hwnd(), nullptr, TRUE);
  Request(kRequestPen);
}

void CPadFrame::RunTraining() {
  // The selected cell's character and ink, to check and to teach.
  const CCandidateItem* cell = driver().Cell(-1);
  // Without a selected cell, the training dialog gets an empty code and no strokes.
  CTrainingDlg dialog(context_.settings, context_.dispatcher, context_.user_map,
                      cell != nullptr ? CodeBytes(cell->code()) : std::string(),
                      cell != nullptr ? cell->strokes() : std::vector<StrokeEntry>(), hwnd());
  dialog.DoModal();
}

template <typename Run>
void CPadFrame::RunDialog(Run run) {
  // Capture goes off and the pad takes the foreground for the dialog; afterwards the remembered
  // foreground window comes back.
  Request(kRequestCaptureOff);
  RememberForeground();
  SetForegroundWindow(hwnd());
  run();
  RestoreForeground();
  // The program closed while the dialog ran: the frame has left the hook
  // library, and the capture stays off.
  if (hwnd() != nullptr) Request(kRequestCaptureOn);
}

void CPadFrame::TrackMenu() {
  // The popup menu is destroyed when it leaves scope, after TrackPopupMenu has returned.
  framework::CMenu menu;
  if (menu.get() == nullptr) return;
  // The main frame fills the menu through a kRequestFillMenu request that carries the menu handle
  // in b.
  OnRecogEvent(kEventRequest, kRequestFillMenu, reinterpret_cast<std::intptr_t>(menu.get()));
  RECT button;
  GetWindowRect(menu_.hwnd(), &button);
  RememberForeground();
  SetForegroundWindow(hwnd());
  // The menu opens at the menu button's bottom-left corner, and its choice arrives at the pad as
  // WM_COMMAND.
  TrackPopupMenu(menu.get(), TPM_LEFTALIGN | TPM_TOPALIGN, button.left, button.bottom, 0, hwnd(), nullptr);
  RestoreForeground();
  SwallowClickOn(menu_.hwnd());
}

bool CPadFrame::RunCommand(UINT id, LPARAM lparam) {
  Settings& settings = context_.settings;
  // Settings commands come first; ApplySettingsCommand gives a follow-up only for ids it handled,
  // and each of those ends here with true.
  if (const auto follow_up = ApplySettingsCommand(static_cast<int>(id), settings)) {
    if (id == kPadPenMouse) SetPenMouseBitmaps(settings.pen_mouse);
    if (*follow_up == SettingsFollowUp::kSetRecognitionRange) services_.SetRecognitionRange();
    if (*follow_up == SettingsFollowUp::kRequestCaptureOn) Request(kRequestCaptureOn);
    return true;
  }
  switch (id) {
    case kPadSend:
      // Send commits the cells, or restores the history when there are none.
      if (driver().cell_count() > 0) {
        driver().CommitCells();
      } else {
        driver().RestoreHistory();
      }
      return true;
    case kPadMenu:
      TrackMenu();
      return true;
    case kPadSignAndDraw:
      SignAndDraw();
      return true;
    case kPadTrainingEditor:
      // Before the training editor starts, the recognizer language is written into the CodePage
      // section of its profile.
      WritePrivateProfileStringA("CodePage", "Recognizer",
                                 std::to_string(settings.recognizer_language).c_str(),
                                 kTrainingEditorProfile);
      StartHidden(kTrainingEditorCommandLine, kTrainingEditorCreationFlags, LaunchWatch::kTrainingEditor);
      return true;
    case kPadReading:
      StartHidden(ReadingCommandLine(settings), 0, LaunchWatch::kReading);
      return true;
    case kPadRecognizerDialog:
      RunDialog([&] {
        CRecognizerDlg dialog(settings, hwnd());
        dialog.DoModal();
      });
      return true;
    case kPadSelectUser:
      RunDialog([&] { services_.SelectUser(true); });
      return true;
    case kPadSetup:
      RunDialog([&] { RunSetup(); });
      return true;
    case kPadTraining:
      RunDialog([&] { RunTraining(); });
      return true;
    case kPadAbout:
      RunDialog([&] {
        CAboutDlg dialog(services_.LoadResString(16, -1).value_or(""), settings.display_language, hwnd());
        dialog.DoModal();
      });
      return true;
    case kPadKeyboard:
    case kPadSymbols:
    case kPadStrings:
    case kPadPhrases:
    case kPadHomophones: {
      const int pane = id == kPadKeyboard  ? kPaneKeyboard
                       : id == kPadSymbols ? kPaneSymbols
                       : id == kPadStrings ? kPaneStrings
                       : id == kPadPhrases ? kPanePhrases
                                           : kPaneHomophones;
      // Toggles the pane: opens it when IsPaneOpen returns null and closes it otherwise.
      frame_.ShowPane(pane, frame_.IsPaneOpen(pane) == nullptr);
      return true;
    }
    case kPadSpeech:
      // Speech toggles between 0 and 1 only when it is available for the recognizer language; the
      // command counts as handled either way.
      if (speech_.Available(settings.recognizer_language)) settings.speech = settings.speech != 0 ? 0 : 1;
      return true;
    case kPadCursive:
      // Cursive is mode 1, fuzzy mode 2 and full strokes mode 0, each in the current recognizer
      // language; the result is not checked.
      services_.ChangeRecognizer(settings.recognizer_language, 1);
      return true;
    case kPadFuzzyMode:
      services_.ChangeRecognizer(settings.recognizer_language, 2);
      return true;
    case kPadFullStrokes:
      services_.ChangeRecognizer(settings.recognizer_language, 0);
      return true;
    case kPadDisplayLanguage:
      settings.display_language = ToggledDisplayLanguage(settings);
      services_.ApplyDisplayLanguage();
      return true;
    case kPadWindowMode:
      frame_.OnWindowMode();
      return true;
    case kPadKernelVariant:
      SwitchKernelVariant();
      return true;
    case WM_CLOSE:
      frame_.SendMessage(WM_CLOSE);
      return true;
    default:
      break;
  }
  // Ids below 0xF000 that no case above handled return false, and OnSysCommand then gives them the
  // default handling.
  if (id < 0xF000) return false;
  // The low four bits of system command ids are used by the system, so they are masked. Minimise
  // is posted to the frame, and close and every other system command are sent to it.
  switch (id & 0xFFF0) {
    case SC_MINIMIZE:
      frame_.PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
      return true;
    case SC_CLOSE:
      frame_.SendMessage(WM_CLOSE);
      return true;
    default:
      frame_.SendMessage(WM_SYSCOMMAND, id, lparam);
      return true;
  }
}

}  // namespace wrendle::app
