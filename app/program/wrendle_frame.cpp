// The main frame: its controls and their layout, the language and pen
// settings, window and system-menu messages, commands, recognition events,
// the switch between the layouts, and closing. Its popup panes are in
// wrendle_frame_panes.cpp, what the stroke intake asks of it in
// wrendle_frame_intake.cpp.
#include "app/program/wrendle_frame.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/frame_text.h"
#include "app/core/pad_commands.h"
#include "app/core/related_data_files.h"
#include "app/core/strip_layout.h"
#include "app/framework/scopes.h"
#include "app/framework/win_app.h"
#include "app/win32/draw_routines.h"
#include "app/win32/popup_menu.h"
#include "app/win32/resource_module.h"
#include "app/win32/target_window.h"

namespace wrendle::app {
namespace {

constexpr unsigned kStringTitle = 16;
constexpr unsigned kStringCharButtons = 59;
// The cursor id at kCursorPad and the request codes are passed as the a argument of kEventRequest
// to OnRecogEvent.
constexpr int kCursorPad = 147;
constexpr int kRequestPen = 21;
constexpr int kRequestCaptureOff = 22;
constexpr int kRequestCaptureOn = 23;
constexpr int kRequestFillMenu = 24;
// lparam values of kShowPad that name the layout to show.
constexpr WPARAM kShowPadWritePad = 100;
constexpr WPARAM kShowPadFullScreen = 200;
// Both lists start with one row of six cells and differ only in style; OnSize changes the column
// counts.
constexpr int kPhraseRows = 1;
constexpr int kListColumns = 6;
constexpr std::uint32_t kCandidateStyle = 0x8000;
constexpr std::uint32_t kPhraseStyle = 0xC000;

// Ignores a null control and repaints it after moving.
void MoveControl(HWND control, const Rect& r) {
  if (control != nullptr) MoveWindow(control, r.left, r.top, r.width(), r.height(), TRUE);
}

// Changes only the size; position, z-order and activation stay as they are.
void ResizeControl(HWND control, Size size) {
  if (control != nullptr) {
    SetWindowPos(control, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

RECT ToRect(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Each 16-bit code becomes two bytes, low byte first; 0xB0A1 gives A1 then B0.
std::vector<std::uint8_t> CodeBytes(std::span<const std::uint16_t> codes) {
  std::vector<std::uint8_t> bytes;
  for (const std::uint16_t code : codes) {
    bytes.push_back(static_cast<std::uint8_t>(code));
    bytes.push_back(static_cast<std::uint8_t>(code >> 8));
  }
  return bytes;
}

}  // namespace

CWrendleFrame::CWrendleFrame(ProgramContext& context, HookOwner& owner, FrameServices& services,
                             PaneFactory& panes)
    : CRecogFrame(context),
      owner_(owner),
      services_(services),
      pane_factory_(panes),
      intake_(owner, context.settings, *this),
      wait_button_(context.hook) {
  // The driver is limited to 10 cells and sends its results to this frame.
  driver().SetCapacity(10);
  driver().SetMainTarget(this);
}

CWrendleFrame::~CWrendleFrame() {
  // Destroyed here, while the whole object still handles its last messages:
  // OnDestroy unregisters from the hook library.
  if (hwnd() != nullptr) DestroyWindow();
  for (auto& pane : panes_) pane.reset();
  pad_.reset();
  closed_pad_.reset();
  // The main target is cleared only while it is still this frame, so another frame's registration
  // is left alone.
  if (driver().main_target() == this) driver().SetMainTarget(nullptr);
}

bool CWrendleFrame::Create(HICON icon) {
  const std::string window_class = framework::RegisterWindowClass(
      0, nullptr, reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1), icon, kWindowClass);
  if (window_class.empty()) return false;
  const Settings& s = context_.settings;
  // Starts as a 10-by-10 window at the saved position; OnCreate sets the real size.
  return CreateEx(0, window_class.c_str(), "", kStyle, RECT{s.px, s.py, s.px + 10, s.py + 10}, nullptr,
                  nullptr);
}

int CWrendleFrame::OnCreate(CREATESTRUCTA*) {
  Settings& s = context_.settings;
  const auto self = reinterpret_cast<platform::WindowHandle>(hwnd());
  // Creation fails when the hook library refuses the registration; its handle is then given to the
  // stroke intake.
  const HookHandle handle = owner_.Hook(self, kPenNotify, 1, 0);
  if (handle == 0) return -1;
  intake_.set_handle(handle);
  owner_.EnableMouse(handle, s.pen_mouse);
  owner_.SetDelayEx(handle, s.delay * 10, s.sensitive * 10);
  owner_.SetPen(handle, s.pen_width, s.pen_color);
  if (framework::CWinApp* app = framework::CWinApp::Current()) app->set_main_window(this);

  pad_ = std::make_unique<CPadFrame>(context_, *this, services_, owner_);
  // If the pad cannot be created it is dropped, and the frame runs without a pad.
  if (!pad_->Create(s.mx, s.my, hwnd())) pad_.reset();
  wait_button_.Create(hwnd());
  ShowWindow(wait_button_.hwnd(), SW_HIDE);
  // Mouse capture is off while the controls are built; the request at the end turns it on again,
  // but only for the full-screen layout.
  Request(kRequestCaptureOff);
  if (!LayoutControls()) return -1;

  // sx and sy hold the right and bottom edges (see OnClose). The rectangle is clamped to the
  // tracking limits that LayoutControls just set.
  const Rect saved = ClampSavedRect({s.px, s.py, s.sx, s.sy}, min_track_, max_track_);
  saved_ = ToRect(saved);
  // Kept topmost; shown only in the write-pad layout (layout 0).
  SetWindowPos(hwnd(), HWND_TOPMOST, 0, 0, saved.width(), saved.height(),
               SWP_NOMOVE | SWP_NOACTIVATE | (s.layout == 0 ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  for (int i = 0; i < kPaneCount; ++i) {
    ShowPane(i, PaneTable(s)[i].open);
    MovePaneToLayout(i);
  }
  Request(kRequestCaptureOn);
  SwitchTabletContext();
  owner_.SetIsPressure(s.is_pressure);
  SendToCompanion(kResendPadMode);
  return 0;
}

bool CWrendleFrame::LayoutControls() {
  Settings& s = context_.settings;
  {
    // Control sizes follow the window font's height and average character width.
    const HDC dc = GetDC(hwnd());
    TEXTMETRICA text{};
    GetTextMetricsA(dc, &text);
    ReleaseDC(hwnd(), dc);
    metrics_ = FrameMetrics::FromFont(text.tmHeight, text.tmAveCharWidth);
  }
  // AdjustWindowRectEx on an empty rectangle gives the non-client borders, so right minus left is
  // the total horizontal frame and bottom minus top the vertical one.
  RECT extra = {0, 0, 0, 0};
  AdjustWindowRectEx(&extra, static_cast<DWORD>(GetWindowLongPtrA(hwnd(), GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(hwnd(), GWL_EXSTYLE)));
  const FrameControls controls =
      LayoutFrameControls(metrics_, {extra.right - extra.left, extra.bottom - extra.top});
  min_track_ = controls.min_track;
  max_track_ = controls.max_track;

  const COLORREF colour = s.pen_color;
  candidates_ = std::make_unique<CCandidateList>(driver(), context_.user_map, kPhraseRows, kListColumns,
                                                 kCandidateStyle);
  phrases_ =
      std::make_unique<CCandidateList>(driver(), context_.user_map, kPhraseRows, kListColumns, kPhraseStyle);
  if (!candidates_->Create(ToRect(controls.candidates), hwnd(), kCandidateListId) ||
      !phrases_->Create(ToRect(controls.phrases), hwnd(), kPhraseListId)) {
    return false;
  }
  candidates_->SetColor(colour);
  phrases_->SetColor(colour);
  ink_box_ = std::make_unique<CInkBox>(static_cast<std::uint32_t>(s.delay) * 10, s.pen_width, colour);
  ink_box_->set_pressure(s.is_pressure != 0);
  if (!ink_box_->Create(ToRect(controls.ink_box), hwnd(), kInkBoxId)) return false;
  // Each bitmap button's command is also its control id and, in ApplyLanguage, its string id.
  for (std::size_t i = 0; i < bitmap_buttons_.size(); ++i) {
    const BitmapButtonSpec& spec = kFrameBitmapButtons[i];
    if (!bitmap_buttons_[i].Create("", WS_CHILD | WS_VISIBLE, ToRect(controls.bitmap_buttons[i]), hwnd(),
                                   static_cast<UINT>(spec.command))) {
      return false;
    }
    bitmap_buttons_[i].SetBitmaps(spec.normal_bitmap, spec.pressed_bitmap, 0);
    MoveControl(bitmap_buttons_[i].hwnd(), controls.bitmap_buttons[i]);
  }
  // Character buttons take consecutive ids from kFirstCharButton, which OnCommand routes by range.
  for (int k = 0; k < kCharButtonCount; ++k) {
    if (!char_buttons_[k].Create("", WS_CHILD | WS_VISIBLE, ToRect(controls.char_buttons[k]), hwnd(),
                                 static_cast<UINT>(kFirstCharButton + k))) {
      return false;
    }
  }
  // Set before the language calls; OnSize ignores sizes until then.
  controls_made_ = true;
  ApplyLanguage();
  RebuildLanguageData();
  // The system menu is first filled as for the write-pad layout, then the real layout is put back.
  const int layout = s.layout;
  s.layout = 0;
  FillSystemMenu(GetSystemMenu(hwnd(), FALSE));
  s.layout = layout;
  return true;
}

void CWrendleFrame::ApplyLanguage() {
  // -1 selects the display language.
  SetWindowTextA(hwnd(), services_.LoadResString(kStringTitle, -1).value_or("").c_str());
  for (std::size_t i = 0; i < bitmap_buttons_.size(); ++i) {
    const auto text = services_.LoadResString(static_cast<unsigned>(kFrameBitmapButtons[i].command), -1);
    SetWindowTextA(bitmap_buttons_[i].hwnd(), text.value_or("").c_str());
  }
  for (auto& pane : panes_) {
    if (pane) pane->UpdateLanguage();
  }
  if (pad_) pad_->ReloadButtonTexts();
}

void CWrendleFrame::RebuildLanguageData() {
  const int language = context_.settings.recognizer_language;
  // The open phrase pane lets go of the old provider as it goes, and takes
  // the new one in its Reload below.
  phrase_provider_.reset();
  phrase_provider_ =
      std::make_unique<CAssocPhraseProvider>(language, InstalledDataFile(PhraseFileName(language)));
  // The character buttons take their texts from string 59 in the recognizer language, not the
  // display language.
  const std::string characters = services_.LoadResString(kStringCharButtons, language).value_or("");
  const auto texts = CharButtonTexts(characters);
  for (int k = 0; k < kCharButtonCount; ++k) {
    SetWindowTextA(char_buttons_[k].hwnd(), texts[k].text.c_str());
    char_buttons_[k].SetEnabledLook(texts[k].enabled);
  }
  // Old candidates and phrases are cleared, since they belong to the previous language.
  if (candidates_) candidates_->SetCodes({});
  if (phrases_) phrases_->SetCodes({});
  for (auto& pane : panes_) {
    if (pane) pane->Reload();
  }
}

void CWrendleFrame::OnSize(UINT type, int cx, int cy) {
  Default();
  // Ignored while minimised or before the controls exist.
  if (type == SIZE_MINIMIZED || !controls_made_) return;
  const FrameResize resize = ResizeFrameControls(metrics_, cx, cy);
  // Both lists get the same size but their own column counts.
  ResizeControl(candidates_->hwnd(), resize.lists);
  ResizeControl(phrases_->hwnd(), resize.lists);
  candidates_->SetGrid(1, resize.candidate_columns);
  phrases_->SetGrid(1, resize.phrase_columns);
  for (std::size_t i = 0; i < bitmap_buttons_.size(); ++i)
    MoveControl(bitmap_buttons_[i].hwnd(), resize.bitmap_buttons[i]);
  for (int k = 0; k < kCharButtonCount; ++k) MoveControl(char_buttons_[k].hwnd(), resize.char_buttons[k]);
  ResizeControl(ink_box_->hwnd(), resize.ink_box);
  SaveWindowRect();
  InvalidateRect(hwnd(), nullptr, TRUE);
  ActivateRemembered();
}

void CWrendleFrame::SaveWindowRect() {
  // A minimised frame lies at -32000: that place is never kept.
  if (IsIconic(hwnd())) return;
  RECT rect;
  GetWindowRect(hwnd(), &rect);
  // The reported position is checked too, in case the window is not flagged iconic.
  if (IsIconicPosition(rect.left, rect.top)) return;
  saved_ = rect;
}

void CWrendleFrame::OnMove(int, int) {
  Default();
  if (controls_made_ && IsWindowVisible(hwnd())) SaveWindowRect();
  ActivateRemembered();
}

void CWrendleFrame::OnGetMinMaxInfo(MINMAXINFO* info) {
  Default();
  // The minimum tracking size applies only when there is a pad.
  if (pad_) {
    info->ptMinTrackSize.x = min_track_.cx;
    info->ptMinTrackSize.y = min_track_.cy;
  }
}

void CWrendleFrame::OnActivateApp(bool active, DWORD) {
  Default();
  if (active && intake_.handle() != 0) owner_.SetActive(intake_.handle(), 1);
}

bool CWrendleFrame::OnEraseBkgnd(HDC dc) {
  RECT client;
  GetClientRect(hwnd(), &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  return true;
}

int CWrendleFrame::OnMouseActivate(HWND, UINT hit_test, UINT) {
  const HWND foreground = GetForegroundWindow();
  // Remembers the window the user was working in. Only clicks on the caption or system menu
  // activate the frame, so other clicks leave focus where it was.
  if (foreground != hwnd()) remembered_active_ = foreground;
  return hit_test == HTCAPTION || hit_test == HTSYSMENU ? MA_ACTIVATE : MA_NOACTIVATE;
}

void CWrendleFrame::ActivateRemembered() {
  // Does nothing if the remembered window is gone or already in front.
  if (remembered_active_ != nullptr && IsWindow(remembered_active_) &&
      GetForegroundWindow() != remembered_active_) {
    SetForegroundWindow(remembered_active_);
  }
}

void CWrendleFrame::OnLButtonUp(UINT, POINT) { ActivateRemembered(); }

void CWrendleFrame::OnNcLButtonDown(UINT hit_test, POINT) {
  if (hit_test == HTCAPTION) {
    Default();
    ActivateRemembered();
  } else if (hit_test == HTSYSMENU) {
    TrackSystemMenu();
  } else {
    Default();
  }
}

void CWrendleFrame::OnNcRButtonDown(UINT hit_test, POINT) {
  Default();
  // SwallowClickOn runs after the default handling, and on any part of the frame.
  SwallowClickOn(hwnd());
  if (hit_test == HTCAPTION || hit_test == HTSYSMENU) ActivateRemembered();
}

void CWrendleFrame::TrackSystemMenu() {
  const HMENU menu = GetSystemMenu(hwnd(), FALSE);
  FillSystemMenu(menu);
  POINT corner = {0, 0};
  ClientToScreen(hwnd(), &corner);
  // Right-aligned at the client origin; its commands go to the pad when there is one, otherwise to
  // the frame.
  TrackPopupMenu(menu, TPM_RIGHTALIGN, corner.x, corner.y, 0, pad_ ? pad_->hwnd() : hwnd(), nullptr);
  SwallowClickOn(hwnd());
  ActivateRemembered();
}

void CWrendleFrame::OnInitMenu(HMENU menu) {
  if (menu == GetSystemMenu(hwnd(), FALSE)) FillSystemMenu(menu);
}

// Runs before every display, so the program's items are rebuilt from the current state.
void CWrendleFrame::FillSystemMenu(HMENU menu) {
  if (menu == nullptr) return;
  // Back to the system's items: the program's items (ids below 0xF000) and
  // the separators after the last system item go.
  for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
    const UINT id = GetMenuItemID(menu, i);
    if (id != static_cast<UINT>(-1) && id >= 0xF000) continue;
    if (id == 0) {
      bool system_item_after = false;
      for (int j = i + 1; j < GetMenuItemCount(menu); ++j)
        system_item_after |= GetMenuItemID(menu, j) >= 0xF000;
      if (system_item_after) continue;
    }
    DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
  }
  // Restore and size are removed from the system menu.
  DeleteMenu(menu, SC_RESTORE, MF_BYCOMMAND);
  DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
  BuildPopupMenu(menu, MenuState(),
                 [this](unsigned id, int language) { return services_.LoadResString(id, language); });
}

PopupMenuState CWrendleFrame::MenuState() const {
  const Settings& s = context_.settings;
  PopupMenuState state;
  state.layout = s.layout;
  state.mode = s.cursive;
  state.system_language = s.system_language;
  state.recognizer_language = s.recognizer_language;
  state.display_language = s.display_language;
  for (int i = 0; i < kPaneCount; ++i) state.panes_open[i] = panes_[i] != nullptr;
  state.sign_and_draw = driver().sign_and_draw();
  state.auto_learn = s.auto_learn;
  state.wait_recognize = s.wait_recognize;
  state.full_shape = s.full_shape;
  // True when resources come from a module other than the program's own instance.
  state.resource_library = ResourceModule() != framework::CWinApp::Instance();
  return state;
}

LRESULT CWrendleFrame::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_QUERYOPEN) {
    // The restore command releases the lock once it has placed the frame.
    LockWindowUpdate(hwnd());
    // Posted, so the restore runs after this query has returned.
    PostMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    return 1;
  }
  return CRecogFrame::WindowProc(message, wparam, lparam);
}

bool CWrendleFrame::OnOwnMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (message == kPenNotify) {
    intake_.OnStrokeData(wparam, lparam);
    *result = 0;
    return true;
  }
  if (message == kShowPad) {
    OnShowPad(wparam, lparam);
    *result = 0;
    return true;
  }
  if (message == kClosePane) {
    // A pane closes only when lparam matches the window of the pane open at that index, so a
    // message from an earlier pane of that index is ignored.
    const FramePane* pane = IsPaneOpen(static_cast<int>(wparam));
    if (pane != nullptr && pane->hwnd() == reinterpret_cast<HWND>(lparam))
      ShowPane(static_cast<int>(wparam), false);
    *result = 0;
    return true;
  }
  return CRecogFrame::OnOwnMessage(message, wparam, lparam, result);
}

bool CWrendleFrame::OnCommand(UINT id, UINT, HWND) {
  switch (id) {
    case kCommandBackspace:
      // Key codes are sent through the driver to the output target.
      driver().SendKeyCode(0x7F08);
      return true;
    case kCommandDelete:
      driver().SendKeyCode(0x7F2E);
      return true;
    case kCommandEnter:
      driver().SendKeyCode(0x7F0D);
      return true;
    case kCommandSpace:
      driver().SendKeyCode(0x7F20);
      return true;
    case kCommandPhrasePrevious:
    case kCommandPhraseNext: {
      // Page size is rows times columns; with one row of six and offset 6, previous asks for 0 and
      // next for 12.
      const int page = phrases_ ? phrases_->grid().rows() * phrases_->grid().columns() : 0;
      ShowAssocPage(id == kCommandPhrasePrevious ? phrase_offset_ - page : phrase_offset_ + page);
      return true;
    }
    case kCommandSetup:
      if (pad_) pad_->RunCommand(kPadSetup, 0);
      return true;
    case kCommandWindowMode:
      OnWindowMode();
      return true;
    case kPopupMenuCommand:
      OnPopupMenu();
      return true;
    case kInkBoxId:
      OnInkPause();
      return true;
    default:
      break;
  }
  if (id >= kFirstCharButton && id <= kLastCharButton) {
    OnCharButton(id);
    return true;
  }
  // Unhandled commands return false.
  return false;
}

void CWrendleFrame::OnSysCommand(UINT id, LPARAM lparam) {
  const HookHandle handle = intake_.handle();
  // The low four bits of a system command are masked, as Win32 requires.
  switch (id & 0xFFF0) {
    case SC_MINIMIZE:
      // The position is saved while still visible. Then the hook is deactivated and capture turned
      // off, and the companion is told the pad was minimised.
      if (IsWindowVisible(hwnd())) SaveWindowRect();
      if (handle != 0) owner_.SetActive(handle, 0);
      Default();
      Request(kRequestCaptureOff);
      SendToCompanion(kPadMinimized);
      return;
    case SC_RESTORE: {
      {
        const framework::LockWindowUpdateScope lock(hwnd());
        Default();
        Request(kRequestCaptureOn);
        // After a restore the frame shows only in the write-pad layout; in full-screen it stays
        // hidden.
        if (context_.settings.layout != 0) {
          ShowWindow(hwnd(), SW_HIDE);
        } else {
          ShowWindow(hwnd(), SW_SHOWNA);
        }
        if (handle != 0) owner_.SetActive(handle, 1);
      }
      SendToCompanion(kPadRestored);
      return;
    }
    default:
      break;
  }
  // Ids whose top nibble is zero are the program's own menu items and are run by the pad.
  if ((id & 0xF000) == 0 && pad_) {
    pad_->RunCommand(id, lparam);
    return;
  }
  Default();
}

void CWrendleFrame::OnPopupMenu() {
  framework::CMenu menu;
  if (menu.get() == nullptr) return;
  // Filled through the frame's own request handler, the same path kRequestFillMenu takes.
  OnRecogEvent(kEventRequest, kRequestFillMenu, reinterpret_cast<std::intptr_t>(menu.get()));
  RememberForeground();
  SetFocus(hwnd());
  RECT setup;
  GetWindowRect(bitmap_buttons_[0].hwnd(), &setup);
  // Anchored right-aligned below the first bitmap button.
  TrackPopupMenu(menu.get(), TPM_RIGHTALIGN, setup.left, setup.bottom, 0, pad_ ? pad_->hwnd() : hwnd(),
                 nullptr);
  RestoreForeground();
  SwallowClickOn(bitmap_buttons_[0].hwnd());
}

void CWrendleFrame::OnInkPause() {
  std::vector<StrokeEntry> strokes;
  // The strokes are copied before the ink box is cleared and passed to the driver.
  const auto list = ink_box_->Strokes();
  strokes.assign(list.begin(), list.end());
  driver().RecognizeStrokes(strokes, true);
  ink_box_->Clear();
}

void CWrendleFrame::OnCharButton(UINT id) {
  // Holds at most two bytes plus the terminator; a negative length counts as 0.
  char text[3] = "";
  const HWND button = GetDlgItem(hwnd(), static_cast<int>(id));
  if (button == nullptr) return;
  const int length = GetWindowTextA(button, text, sizeof text);
  InsertText(std::string_view(text, static_cast<std::size_t>(std::max(length, 0))), 2);
}

void CWrendleFrame::InsertText(std::string_view text, int length) {
  for (const std::uint16_t code : InsertTextCodes(text, length)) driver().SendKeyCode(code);
  RefreshPane(kPanePhrases, 0);
}

void CWrendleFrame::ShowAssocPage(int offset) {
  // Reset first, so each early return leaves the offset at 0.
  phrase_offset_ = 0;
  if (!phrase_provider_ || !phrases_) return;
  // Phrases are listed only when the provider has the selected code; otherwise the list is
  // emptied.
  if (!phrase_provider_->HoldsKey(SelectedCode())) {
    phrases_->SetCodes({});
    return;
  }
  const int page_size = phrases_->grid().rows() * phrases_->grid().columns();
  const PhrasePage page = PagePhrases(offset, phrase_provider_->EntryCount(), page_size);
  std::vector<std::uint8_t> codes;
  for (int i = page.offset; i < page.offset + page.count; ++i) {
    const std::string head = phrase_provider_->EntryHead(i);
    // Heads shorter than two bytes are skipped, so a page can show fewer than page.count phrases.
    if (head.size() < 2) continue;
    codes.push_back(static_cast<std::uint8_t>(head[0]));
    codes.push_back(static_cast<std::uint8_t>(head[1]));
  }
  phrases_->SetCodes(codes);
  phrase_offset_ = page.offset;
}

std::uint16_t CWrendleFrame::SelectedCode() const {
  // -1 asks the driver for the selected cell; 0 is returned when there is none.
  const CCandidateItem* cell = driver().Cell(-1);
  return cell != nullptr ? cell->code() : 0;
}

std::intptr_t CWrendleFrame::OnRecogEvent(int code, std::intptr_t a, std::intptr_t b) {
  switch (code) {
    case kEventCellChanged: {
      // A new cell refreshes both panes with its code and shows the first phrase page. The caption
      // is set from the capacity and the first cell's label.
      const CCandidateItem* cell = CellFromArg(a);
      const std::uint16_t key = cell != nullptr ? cell->code() : 0;
      RefreshPane(kPanePhrases, key);
      RefreshPane(kPaneHomophones, key);
      ShowAssocPage(0);
      const CCandidateItem* first = driver().Cell(0);
      const std::string text = first != nullptr ? CellLabel(first->code(), context_.user_map) : "";
      const std::string title = services_.LoadResString(kStringTitle, -1).value_or("");
      SetWindowTextA(hwnd(), CellCaption(title, driver().capacity(), text).c_str());
      return 0;
    }
    case kEventGetTarget:
      return reinterpret_cast<std::intptr_t>(GetTargetWindow(hwnd(), context_.hook));
    case kEventLineDone: {
      const CCandidateItem* first = driver().Cell(0);
      if (candidates_) {
        // The candidate list shows the first cell's candidates; with no cell it is emptied.
        candidates_->SetCodes(first != nullptr ? CodeBytes(first->candidates())
                                               : std::vector<std::uint8_t>{});
      }
      ShowAssocPage(0);
      return 0;
    }
    // Requests fall through to the second switch, which dispatches on a.
    case kEventRequest:
      break;
    default:
      return CRecogFrame::OnRecogEvent(code, a, b);
  }
  const HookHandle handle = intake_.handle();
  const Settings& s = context_.settings;
  switch (a) {
    case kRequestPen:
      ApplyPenSettings();
      return 0;
    case kRequestCaptureOff:
      owner_.EnableMouse(handle, 0);
      return 0;
    case kRequestCaptureOn:
      // Capture is on only in the full-screen layout, and only if pen_mouse allows it.
      owner_.EnableMouse(handle, s.layout != 0 ? s.pen_mouse : 0);
      return 0;
    case kRequestFillMenu:
      BuildPopupMenu(reinterpret_cast<HMENU>(b), MenuState(),
                     [this](unsigned id, int language) { return services_.LoadResString(id, language); });
      // Returns 1 once the menu passed in b is filled.
      return 1;
    default:
      return CRecogFrame::OnRecogEvent(code, a, b);
  }
}

// Keeps the hook, the dispatcher, both lists and the ink box in step with the current pen
// settings.
void CWrendleFrame::ApplyPenSettings() {
  const Settings& s = context_.settings;
  const HookHandle handle = intake_.handle();
  owner_.SetPen(handle, s.pen_width, s.pen_color);
  owner_.SetDelayEx(handle, s.delay * 10, s.sensitive * 10);
  context_.dispatcher.CutSetting(s.char_pitch);
  if (candidates_) candidates_->SetColor(s.pen_color);
  if (phrases_) phrases_->SetColor(s.pen_color);
  if (ink_box_) {
    ink_box_->SetPen(s.pen_width, s.pen_color);
    ink_box_->set_pause(static_cast<std::uint32_t>(s.delay) * 10);
    ink_box_->set_pressure(s.is_pressure != 0);
  }
}

void CWrendleFrame::OnWindowMode() {
  Settings& s = context_.settings;
  const HWND foreground = GetForegroundWindow();
  RECT window;
  GetWindowRect(hwnd(), &window);
  // Pane states are stored under the current layout before it flips, so each layout reopens its
  // own panes.
  for (int i = 0; i < kPaneCount; ++i) StorePaneState(i);
  s.layout = s.layout == 0 ? 1 : 0;
  for (int i = 0; i < kPaneCount; ++i) {
    ShowPane(i, PaneTable(s)[i].open);
    MovePaneToLayout(i);
  }
  if (s.layout != 0) {
    // The frame's rectangle is kept only when it is a real on-screen place.
    if (!IsIconic(hwnd()) && !IsIconicPosition(window.left, window.top) && IsWindowVisible(hwnd()))
      saved_ = window;
    SetWindowPos(hwnd(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    if (pad_) ShowWindow(pad_->hwnd(), SW_SHOWNA);
    Request(kRequestCaptureOn);
  } else {
    // Returning to the write pad restores the saved rectangle, hides the pad and turns capture
    // off.
    SetWindowPos(hwnd(), nullptr, saved_.left, saved_.top, saved_.right - saved_.left,
                 saved_.bottom - saved_.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (pad_) ShowWindow(pad_->hwnd(), SW_HIDE);
    Request(kRequestCaptureOff);
  }
  SwitchTabletContext();
  // The window that was in front before the switch is put back in front.
  if (foreground != nullptr && GetForegroundWindow() != foreground) SetForegroundWindow(foreground);
}

void CWrendleFrame::SwitchTabletContext() {
  if (!ink_box_) return;
  // The ink box's tablet context overlaps and is enabled only in the write-pad layout.
  const bool write_pad = context_.settings.layout == 0;
  ink_box_->tablet().Overlap(write_pad);
  ink_box_->tablet().Enable(write_pad);
}

void CWrendleFrame::OnShowPad(WPARAM show, LPARAM layout) {
  const Settings& s = context_.settings;
  if (show == 1) {
    for (auto& pane : panes_) {
      if (pane) ShowWindow(pane->hwnd(), SW_SHOWNA);
    }
    // For example, show 1 with layout 100 while full-screen: the pad is told to show, then
    // OnWindowMode switches to the write pad. Other show values are ignored.
    if (layout == static_cast<LPARAM>(kShowPadWritePad)) {
      if (s.layout == 0) {
        ShowWindow(hwnd(), SW_SHOWNA);
      } else {
        if (pad_) pad_->SendMessage(CPadFrame::kShowPadFrame, 1);
        OnWindowMode();
      }
    } else if (layout == static_cast<LPARAM>(kShowPadFullScreen)) {
      if (s.layout == 0) {
        ShowWindow(hwnd(), SW_SHOWNA);
        OnWindowMode();
      } else if (pad_) {
        pad_->SendMessage(CPadFrame::kShowPadFrame, 1);
      }
    }
  } else if (show == 0) {
    for (auto& pane : panes_) {
      if (pane) ShowWindow(pane->hwnd(), SW_HIDE);
    }
    if (s.layout != 0) {
      if (pad_) pad_->SendMessage(CPadFrame::kShowPadFrame, 0);
    } else {
      ShowWindow(hwnd(), SW_HIDE);
    }
  }
}

void CWrendleFrame::ShowAll(bool show) {
  const bool full_screen = context_.settings.layout != 0;
  // Shows the frame in the write-pad layout or the pad in full-screen; panes follow show alone.
  ShowWindow(hwnd(), show && !full_screen ? SW_SHOWNA : SW_HIDE);
  if (pad_) ShowWindow(pad_->hwnd(), show && full_screen ? SW_SHOWNA : SW_HIDE);
  for (auto& pane : panes_) {
    if (pane) ShowWindow(pane->hwnd(), show ? SW_SHOWNA : SW_HIDE);
  }
}

void CWrendleFrame::SendToCompanion(UINT message) {
  const HWND companion = FindWindowA(kCompanionClass, nullptr);
  if (companion == nullptr) return;
  DWORD_PTR answer = 0;
  // A hung companion is given up after the timeout instead of blocking the frame; with no
  // companion nothing is sent.
  SendMessageTimeoutA(companion, message, 0, 0, SMTO_ABORTIFHUNG, kCompanionTimeoutMs, &answer);
}

void CWrendleFrame::OnClose() {
  Settings& s = context_.settings;
  RememberForeground();
  SetFocus(hwnd());
  // Capture and every hook are released before the rectangles are stored and the windows go.
  Request(kRequestCaptureOff);
  owner_.UnhookJR();
  owner_.UnhookCBT();
  owner_.UnhookMouse(0);
  // Stored as left, top, right and bottom; OnCreate reads them back as a rectangle.
  s.px = saved_.left;
  s.py = saved_.top;
  s.sx = saved_.right;
  s.sy = saved_.bottom;
  if (pad_) {
    RECT pad;
    GetWindowRect(pad_->hwnd(), &pad);
    s.mx = pad.left;
    s.my = pad.top;
  }
  for (int i = 0; i < kPaneCount; ++i) ShowPane(i, false);
  ClosePad();
  DestroyWindow();
}

void CWrendleFrame::ClosePad() {
  if (!pad_) return;
  // The pad object is kept in closed_pad_ so it outlives its window's destruction; the destructor
  // releases it.
  closed_pad_ = std::move(pad_);
  closed_pad_->DestroyWindow();
}

void CWrendleFrame::OnDestroy() {
  Default();
  ClosePad();
  const HookHandle handle = intake_.handle();
  if (handle != 0) owner_.Unhook(handle);
  intake_.set_handle(0);
  // A registration of an earlier instance with the same tag.
  const HookHandle earlier = owner_.FindHook(0, 1);
  if (earlier != 0) owner_.Unhook(earlier);
}

// Output belongs to the pad when there is one, otherwise to the frame.
HWND CWrendleFrame::OutputOwner() const { return pad_ ? pad_->hwnd() : hwnd(); }

}  // namespace wrendle::app
