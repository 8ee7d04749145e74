/*
 * Loads a copy of the settings into the controls, keeps the controls consistent while the user
 * clicks, and writes them back into the copy in OnOK before ending with IDOK. The range boxes map
 * to bits through kRangeBoxes, and OK stays enabled only while OkAllowed accepts the ticked bits.
 * The three scroll bars find their value-to-position conversion through BarOf, which is used at
 * init, while scrolling and at OK. The ink colour lives only in the copy and is painted by the
 * owner-drawn colour button. Logon start is read from the registry at init and written at OK only
 * when its box is enabled and the folder is known.
 */
#include "app/program/setup_dlg.h"

#include <commdlg.h>

#include <string>
#include <vector>

#include "app/core/logon_start.h"
#include "app/core/setup_form.h"
#include "app/program/resource_text.h"
#include "platform/file_access.h"

namespace wrendle::app {
namespace {

// Control identifiers in the dialog template; the range boxes take their identifiers from
// kRangeBoxes instead.
constexpr int kWidthCombo = 1037;
constexpr int kColourButton = 1038;
constexpr int kDelayBar = 1039;
constexpr int kSensitiveBar = 1040;
constexpr int kCharPitchBar = 1041;
constexpr int kDbcsBox = 1044;
constexpr int kSpacingBox = 1093;
constexpr int kImeBox = 1110;
constexpr int kWaitBox = 1119;
constexpr int kGestureBox = 1120;
constexpr int kUnicodeBox = 1129;
constexpr int kLogonBox = 1132;
constexpr int kPressureOn = 1134;
constexpr int kPressureOff = 1135;

// Maps a scroll bar's control id to its ScrollSetting and returns nullptr for any other control,
// which lets OnHScroll ignore other scroll bars. OnInitDialog dereferences the result only for the
// three ids in its own table.
const ScrollSetting* BarOf(int control) {
  switch (control) {
    case kDelayBar:
      return &kDelayScroll;
    case kSensitiveBar:
      return &kSensitiveScroll;
    case kCharPitchBar:
      return &kCharPitchScroll;
    default:
      return nullptr;
  }
}

}  // namespace

// Keeps everything up to and including the last backslash, so "C:\a\b.exe" gives "C:\a\". With no
// backslash, find_last_of returns npos and npos + 1 wraps to 0, so the result is an empty string,
// not nullopt.
std::optional<std::string> RunningProgramFolder() {
  const std::optional<std::string> path = platform::RunningProgramFile();
  if (!path) return std::nullopt;
  return path->substr(0, path->find_last_of('\\') + 1);
}

bool CSetupDlg::Ticked(int control) const { return ::IsDlgButtonChecked(hwnd(), control) == BST_CHECKED; }
void CSetupDlg::Tick(int control, bool ticked) {
  ::CheckDlgButton(hwnd(), control, ticked ? BST_CHECKED : BST_UNCHECKED);
}
void CSetupDlg::ReadTick(int control, bool& setting) const {
  // Templates without the box leave its setting as it was.
  if (GetDlgItem(control) != nullptr) setting = Ticked(control);
}
void CSetupDlg::Show(int control, bool shown) {
  ::ShowWindow(GetDlgItem(control), shown ? SW_SHOW : SW_HIDE);
}

int CSetupDlg::TickedRangeBits() const {
  int bits = 0;
  for (const RangeBox& box : kRangeBoxes) {
    if (Ticked(box.control)) bits |= box.bit;
  }
  return bits;
}

// Runs after init and after every button click, so OK stays disabled while OkAllowed rejects the
// current set of range bits.
void CSetupDlg::UpdateOk() {
  ::EnableWindow(GetDlgItem(IDOK), OkAllowed(TickedRangeBits()));
}

bool CSetupDlg::OnInitDialog() {
  LocalizeDialog(hwnd(), kTemplate, settings_.display_language);
  for (const RangeBox& box : kRangeBoxes) Tick(box.control, (settings_.range & box.bit) != 0);

  const OptionBoxes options = OptionBoxesShown(settings_.system_language, settings_.recognizer_language);
  // Runs only when the template has the IME box. MapWindowPoints treats the RECT as two POINTs to
  // turn its screen coordinates into dialog client coordinates, and the Unicode box is then moved
  // there without being resized.
  if (options.unicode && GetDlgItem(kImeBox) != nullptr) {
    // The Unicode box takes the place of the input-method box.
    RECT place{};
    ::GetWindowRect(GetDlgItem(kImeBox), &place);
    ::MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&place), 2);
    ::SetWindowPos(GetDlgItem(kUnicodeBox), nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  Show(kImeBox, options.use_ime);
  Show(kUnicodeBox, options.unicode);
  Show(kSpacingBox, options.append_space);
  // A hidden box keeps its tick; a box that the template lacks reads
  // unticked, so its bit goes at OK.
  const int shown = ShownRangeBits(settings_.recognizer_language, settings_.cursive);
  for (const RangeBox& box : kRangeBoxes) Show(box.control, (shown & box.bit) != 0);

  // Exactly one of the two pressure radio buttons gets ticked: on when is_pressure is nonzero, off
  // otherwise.
  Tick(settings_.is_pressure != 0 ? kPressureOn : kPressureOff, true);
  HWND combo = GetDlgItem(kWidthCombo);
  // The list items are the strings 1 to kWidthItems, so list index i stands for width i + 1. OnOK
  // adds the 1 back, so index 2 is stored as width 3.
  for (int item = 1; item <= kWidthItems; ++item) {
    ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(item).c_str()));
  }
  ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(WidthSelection(settings_.pen_width)), 0);
  const struct {
    int control;
    int value;
  } bars[] = {{kDelayBar, settings_.delay},
              {kSensitiveBar, settings_.sensitive},
              {kCharPitchBar, settings_.char_pitch}};
  // Each bar takes its range from its ScrollSetting and its position from PositionOf; OnOK turns
  // the position back into a value through ValueAt.
  for (const auto& bar : bars) {
    const ScrollSetting& setting = *BarOf(bar.control);
    ::SetScrollRange(GetDlgItem(bar.control), SB_CTL, setting.minimum, setting.maximum, FALSE);
    ::SetScrollPos(GetDlgItem(bar.control), SB_CTL, setting.PositionOf(bar.value), TRUE);
  }
  Tick(kWaitBox, settings_.wait_recognize);
  Tick(kImeBox, settings_.use_ime);
  Tick(kDbcsBox, settings_.is_dbcs_char);
  Tick(kSpacingBox, settings_.spacing);
  Tick(kUnicodeBox, settings_.post_unicode);
  Tick(kGestureBox, settings_.use_gesture != 0);

  // The box is enabled only when logon start is available and the program folder is known, because
  // ApplyLogonStart in OnOK needs the folder.
  const LogonStartState logon = QueryLogonStart(registry_);
  Tick(kLogonBox, logon.ticked);
  ::EnableWindow(GetDlgItem(kLogonBox), logon.available && program_folder_.has_value());
  UpdateOk();
  return true;
}

bool CSetupDlg::OnCommand(UINT id, UINT notify_code, HWND control) {
  // Only button clicks are handled here; other notifications, such as those from the width combo,
  // go to the base dialog.
  if (notify_code != BN_CLICKED) return CDialog::OnCommand(id, notify_code, control);
  const int control_id = static_cast<int>(id);
  if (control_id == kColourButton) {
    ChooseInkColour();
    return true;
  }
  // The DBCS and Unicode boxes exclude each other: ticking one unticks the other. Every click,
  // range boxes included, then ends in UpdateOk.
  if (control_id == kDbcsBox && Ticked(kDbcsBox)) Tick(kUnicodeBox, false);
  if (control_id == kUnicodeBox && Ticked(kUnicodeBox)) Tick(kDbcsBox, false);
  UpdateOk();
  return true;
}

LRESULT CSetupDlg::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_HSCROLL:
      // Scroll bar controls send WM_HSCROLL to the dialog with the bar's handle in lparam; the
      // high word carries the signed thumb position.
      OnHScroll(reinterpret_cast<HWND>(lparam), LOWORD(wparam), static_cast<short>(HIWORD(wparam)));
      return 0;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      // Only the colour button is owner-drawn here; any other owner-drawn item goes to the base
      // procedure.
      if (item->CtlID != kColourButton) break;
      DrawColourButton(*item);
      return TRUE;
    }
    default:
      break;
  }
  return CDialog::WindowProc(message, wparam, lparam);
}

void CSetupDlg::OnHScroll(HWND bar, int request, int thumb) {
  const ScrollSetting* setting = BarOf(::GetDlgCtrlID(bar));
  if (setting == nullptr) return;
  // Scroll computes the new position from the current one, the request and the thumb. A scroll bar
  // control does not move itself, so the position is set here.
  const int position =
      Scroll(*setting, ::GetScrollPos(bar, SB_CTL), static_cast<ScrollRequest>(request), thumb);
  ::SetScrollPos(bar, SB_CTL, position, TRUE);
}

void CSetupDlg::DrawColourButton(const DRAWITEMSTRUCT& item) const {
  // A brush of the current ink colour is created for each paint and deleted after the fill; the
  // black frame uses a stock brush, which is not deleted.
  HBRUSH brush = ::CreateSolidBrush(settings_.pen_color);
  ::FillRect(item.hDC, &item.rcItem, brush);
  ::DeleteObject(brush);
  ::FrameRect(item.hDC, &item.rcItem, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
}

void CSetupDlg::ChooseInkColour() {
  // Static, so the custom colours picked in the chooser remain across openings for the rest of the
  // run.
  static COLORREF custom[16] = {};
  CHOOSECOLORA choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = hwnd();
  choose.rgbResult = settings_.pen_color;
  choose.lpCustColors = custom;
  // CC_RGBINIT opens the chooser at the current colour; CC_PREVENTFULLOPEN keeps the custom-colour
  // section closed.
  choose.Flags = CC_RGBINIT | CC_PREVENTFULLOPEN;
  if (!::ChooseColorA(&choose)) return;  // cancel keeps the colour
  // Only the copy changes. The button is invalidated so that it repaints in the new colour.
  settings_.pen_color = choose.rgbResult;
  ::InvalidateRect(GetDlgItem(kColourButton), nullptr, TRUE);
}

void CSetupDlg::OnOK() {
  settings_.range = RangeAfterOk(TickedRangeBits());
  // Pressure is stored as on unless the off button is ticked.
  settings_.is_pressure = Ticked(kPressureOff) ? 0 : 1;
  settings_.pen_width = static_cast<int>(::SendMessageA(GetDlgItem(kWidthCombo), CB_GETCURSEL, 0, 0)) + 1;
  settings_.delay = kDelayScroll.ValueAt(::GetScrollPos(GetDlgItem(kDelayBar), SB_CTL));
  settings_.sensitive = kSensitiveScroll.ValueAt(::GetScrollPos(GetDlgItem(kSensitiveBar), SB_CTL));
  settings_.char_pitch = kCharPitchScroll.ValueAt(::GetScrollPos(GetDlgItem(kCharPitchBar), SB_CTL));
  ReadTick(kWaitBox, settings_.wait_recognize);
  ReadTick(kImeBox, settings_.use_ime);
  ReadTick(kDbcsBox, settings_.is_dbcs_char);
  ReadTick(kSpacingBox, settings_.spacing);
  ReadTick(kUnicodeBox, settings_.post_unicode);
  // use_gesture is an int, so it passes through a bool for ReadTick and is stored back as 0 or 1.
  bool use_gesture = settings_.use_gesture != 0;
  ReadTick(kGestureBox, use_gesture);
  settings_.use_gesture = use_gesture ? 1 : 0;
  if (::IsWindowEnabled(GetDlgItem(kLogonBox)) && program_folder_) {
    ApplyLogonStart(registry_, Ticked(kLogonBox), *program_folder_);
  }
  EndDialog(IDOK);
}

}  // namespace wrendle::app
