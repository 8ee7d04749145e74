// The meter control "MORVMETERCTL" and the progress dialog around it.
#include "kernel/module/progress_meter.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "kernel/module/win32/meter_resources.h"
#include "platform/calling_convention.h"

// Declared here so that RegisterMeterClass, which comes before the definition, can set it as the
// class's window procedure.
extern "C" LRESULT WRENDLE_STDCALL MeterWndFn(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

namespace {

// The window class name. It is registered on the first Show and unregistered when the meter is
// destroyed.
constexpr char kMeterClass[] = "MORVMETERCTL";
constexpr int kDefaultRange = 100;
// The meter's own messages. Each setter takes its value in wparam, and each getter returns its
// value.
constexpr UINT kSetRange = WM_USER;
constexpr UINT kGetRange = WM_USER + 1;
constexpr UINT kSetPosition = WM_USER + 2;
constexpr UINT kGetPosition = WM_USER + 3;

// Range and position share the window's four extra bytes, 16 bits each.
struct MeterState {
  // Both values fit in 16 bits. Range is clamped to 1..0xFFFF and position to 0..range before
  // either is stored.
  int range;
  int position;
};

// Range is the high word and position the low word. For example, packed 0x00640032 reads as range
// 100 and position 50.
MeterState LoadState(HWND window) {
  const auto packed = static_cast<std::uint32_t>(GetWindowLongA(window, 0));
  return {static_cast<int>(packed >> 16), static_cast<int>(packed & 0xFFFF)};
}

// UpdateWindow paints the change at once instead of waiting for a queued WM_PAINT.
void StoreState(HWND window, MeterState state) {
  const std::uint32_t packed =
      (static_cast<std::uint32_t>(state.range) << 16) | static_cast<std::uint32_t>(state.position);
  SetWindowLongA(window, 0, static_cast<LONG>(packed));
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
}

// Finds the module that holds this code from the address of one of its functions, so the class and
// dialog belong to the kernel module rather than the host. The reference count is left unchanged.
HMODULE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&ThisModule), &module);
  return module;
}

// The colours come from the parent's WM_CTLCOLORSTATIC answer. The filled part is drawn with text
// and background swapped. The label is drawn twice, each time clipped to one part, so it stays
// readable over both. For example, range 100, position 40 and width 200 give "40%" and a split 80
// pixels from the left.
void Paint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  SendMessageA(GetParent(window), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
               reinterpret_cast<LPARAM>(window));
  const COLORREF text = GetTextColor(dc);
  const COLORREF background = GetBkColor(dc);
  const MeterState state = LoadState(window);
  RECT client;
  GetClientRect(window, &client);
  char label[16];
  std::snprintf(label, sizeof label, "%d%%", state.range > 0 ? state.position * 100 / state.range : 0);
  const int split = state.range > 0
                        ? client.left + (client.right - client.left) * state.position / state.range
                        : client.left;
  RECT done = client;
  done.right = split;
  RECT rest = client;
  rest.left = split;
  SetTextColor(dc, background);
  SetBkColor(dc, text);
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &done, nullptr, 0, nullptr);
  SetTextColor(dc, text);
  SetBkColor(dc, background);
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rest, nullptr, 0, nullptr);
  const HRGN clip_done = CreateRectRgnIndirect(&done);
  SelectClipRgn(dc, clip_done);
  SetTextColor(dc, background);
  SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, label, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  const HRGN clip_rest = CreateRectRgnIndirect(&rest);
  SelectClipRgn(dc, clip_rest);
  SetTextColor(dc, text);
  DrawTextA(dc, label, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip_done);
  DeleteObject(clip_rest);
  EndPaint(window, &paint);
}

void RegisterMeterClass(HINSTANCE module) {
  WNDCLASSA existing;
  // Registers nothing when a class of this name is found for this module or with a null instance.
  if (GetClassInfoA(module, kMeterClass, &existing) || GetClassInfoA(nullptr, kMeterClass, &existing)) return;
  WNDCLASSA meter_class{};
  meter_class.style = CS_VREDRAW | CS_HREDRAW | CS_GLOBALCLASS;
  meter_class.lpfnWndProc = MeterWndFn;
  // Four extra bytes hold the packed range and position.
  meter_class.cbWndExtra = 4;
  meter_class.hInstance = module;
  meter_class.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  meter_class.lpszClassName = kMeterClass;
  RegisterClassA(&meter_class);
}

// Returning TRUE for WM_COMMAND takes every command, including the Cancel button's, without any
// action.
INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_SHOWWINDOW:
      if (wparam) {
        EnableWindow(GetDlgItem(dialog, ZUN_METER_CANCEL), TRUE);
        // Each showing resets the meter to range 100 and position 0.
        SendDlgItemMessageA(dialog, ZUN_METER_CONTROL, kSetRange, kDefaultRange, 0);
        SendDlgItemMessageA(dialog, ZUN_METER_CONTROL, kSetPosition, 0, 0);
      }
      return FALSE;
    case WM_INITDIALOG:
    case WM_COMMAND:
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

extern "C" LRESULT WRENDLE_STDCALL MeterWndFn(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      // A new meter starts at range 100 and position 50.
      SetWindowLongA(window, 0, static_cast<LONG>((kDefaultRange << 16) | 50));
      return 0;
    case kSetRange: {
      MeterState state = LoadState(window);
      state.range = std::clamp(static_cast<int>(wparam), 0, 0xFFFF);
      // A range of zero falls back to 100. The position is then cut to the range: setting range 40
      // when the position is 60 leaves the position at 40.
      if (state.range == 0) state.range = kDefaultRange;
      state.position = std::min(state.position, state.range);
      StoreState(window, state);
      return 0;
    }
    case kGetRange:
      return LoadState(window).range;
    case kSetPosition: {
      MeterState state = LoadState(window);
      // Out-of-range values are clamped to 0..range, not refused.
      state.position = std::clamp(static_cast<int>(wparam), 0, state.range);
      StoreState(window, state);
      return 0;
    }
    case kGetPosition:
      return LoadState(window).position;
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

namespace kernel {

ProgressMeter::ProgressMeter() = default;

ProgressMeter::~ProgressMeter() {
  if (dialog_ == nullptr) return;
  // The dialog and its meter first: a class is not unregistered while a
  // window of it exists, and a class left behind would keep this module's
  // window procedure after the module is unloaded.
  DestroyWindow(static_cast<HWND>(dialog_));
  UnregisterClassA(kMeterClass, ThisModule());
}

// The first call builds the dialog. If creation fails, dialog_ stays null, so every later call
// tries again.
void ProgressMeter::Show(std::size_t done, std::size_t total) {
  if (dialog_ == nullptr) {
    const HMODULE module = ThisModule();
    RegisterMeterClass(module);
    dialog_ =
        CreateDialogParamA(module, MAKEINTRESOURCEA(ZUN_METER_DIALOG), GetActiveWindow(), DialogProc, 0);
    if (dialog_ == nullptr) return;
    ShowWindow(static_cast<HWND>(dialog_), SW_SHOW);
    // This must come after ShowWindow, because WM_SHOWWINDOW resets the range to 100. A total
    // above 0xFFFF is clamped, and a total of zero gives range 100.
    SendDlgItemMessageA(static_cast<HWND>(dialog_), ZUN_METER_CONTROL, kSetRange, static_cast<WPARAM>(total),
                        0);
  }
  SendDlgItemMessageA(static_cast<HWND>(dialog_), ZUN_METER_CONTROL, kSetPosition, static_cast<WPARAM>(done),
                      0);
}

}  // namespace kernel
