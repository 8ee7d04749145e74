/*
 * Shows a character provider's groups as tabs over a grid of cells and sends the chosen item
 * through the host. The provider reports a new key through OnListNotify, which sends WM_LISTNOTIFY
 * to the pane. Refresh then asks the provider for that key's groups, SizeAndFill resizes the pane,
 * and Fill builds the tabs. There are two tab controls, one multi-line and one single-line;
 * in_use_ picks the one shown, and each CTabStrip draws the current group's cells over its control
 * once the control has painted. Moving the mouse sets a hover cell and captures the mouse, and a
 * release on that cell calls Choose, which each subclass implements by sending key codes and
 * advancing its provider.
 */
#include "app/program/tab_pane.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "app/core/assoc_phrase_provider.h"
#include "app/core/char_codes.h"
#include "app/core/related_data_files.h"
#include "app/program/resource_text.h"
#include "app/win32/draw_routines.h"

namespace wrendle::app {

namespace {

// A fill starts over while the groups' grids change with the rows of tabs; it
// settles within a few rounds.
constexpr int kMaxFillRounds = 6;
// When the multi-line control needs more rows than this, Fill switches to the single-line control,
// whose arrows scroll through the tabs.
constexpr int kMaxMultiLineRows = 2;

// Reads two bytes as a 16-bit code with the first byte in the low half, so the bytes 0x41, 0x42
// give 0x4241. Every caller must have two bytes readable at text.
std::uint16_t CodeAt(const char* text) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(text[0]) | static_cast<unsigned char>(text[1])
                                                                              << 8);
}

}  // namespace

LRESULT CTabStrip::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    // The control paints itself first. The cells then go over it through a fresh DC whose origin
    // is shifted by the strip's offset in the pane, so that PaintCells can draw in pane
    // coordinates.
    const LRESULT result = CWnd::WindowProc(message, wparam, lparam);
    HDC dc = GetDC(hwnd());
    POINT origin{0, 0};
    MapWindowPoints(hwnd(), GetParent(hwnd()), &origin, 1);
    SetViewportOrgEx(dc, -origin.x, -origin.y, nullptr);
    pane_.PaintCells(dc);
    ReleaseDC(hwnd(), dc);
    return result;
  }
  // The up-down arrows of the single-line control notify their parent, which is this strip; their
  // delta moves the pane's selected tab.
  if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lparam)->code == UDN_DELTAPOS) {
    pane_.MoveSelection(reinterpret_cast<const NMUPDOWN*>(lparam)->iDelta);
    return 0;
  }
  return CWnd::WindowProc(message, wparam, lparam);
}

CTabPane::CTabPane(PaneHost& host, int pane_index, UINT caption_id)
    : CPopupDlg(host, pane_index), caption_id_(caption_id) {}

CTabPane::~CTabPane() {
  if (provider_ != nullptr) provider_->Attach(nullptr);
}

bool CTabPane::OnInitDialog() {
  {
    // Measures one "X" in the dialog font. Each dimension is kept at least 1, so no size derived
    // from it is zero.
    HDC dc = GetDC(hwnd());
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(hwnd(), WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32A(dc, "X", 1, &extent);
    SelectObject(dc, old);
    ReleaseDC(hwnd(), dc);
    char_width_ = std::max<int>(1, extent.cx);
    char_height_ = std::max<int>(1, extent.cy);
  }
  const SIZE full = FullSize();
  // Both tab controls share this rectangle below the caption, 23 characters plus 19 pixels wide,
  // ending 4 pixels above the pane's bottom. With 8-pixel characters, x runs from 4 to 203.
  const RECT tab_rect{4, CaptionHeight(), 23 * char_width_ + 19, full.cy - 4};
  // The first control is multi-line and visible. The second, single-line control starts hidden and
  // is used only when the first needs too many rows.
  const DWORD styles[2] = {WS_CHILD | WS_VISIBLE | TCS_FOCUSNEVER | TCS_MULTILINE, WS_CHILD | TCS_FOCUSNEVER};
  const WPARAM font = static_cast<WPARAM>(::SendMessageA(hwnd(), WM_GETFONT, 0, 0));
  for (int i = 0; i < 2; ++i) {
    strips_[i].CreateEx(0, WC_TABCONTROLA, "TabControl", styles[i], tab_rect, hwnd(),
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTabControlId)));
    tabs_[i] = strips_[i].hwnd();
    ::SendMessageA(tabs_[i], WM_SETFONT, font, FALSE);
  }
  // The close button is 14 by 16 pixels at the top right, ending 19 pixels in from the right edge.
  const RECT close_rect{full.cx - 19 - 14, 5, full.cx - 19, 5 + 16};
  close_.Create("", WS_CHILD | WS_VISIBLE, close_rect, hwnd(), kCloseId);
  close_.SetBitmaps(kCloseBitmap, kClosePressedBitmap, 0);
  UpdateLanguage();
  PlaceAtStoredPosition(full.cx, CaptionHeight(), true);
  // Returning false tells the dialog manager not to set the default focus.
  return false;
}

// The width is the tab area's width plus margins, and the height is ten character rows plus 25.
// With 8 by 16 characters this gives 211 by 185.
SIZE CTabPane::FullSize() const { return {23 * char_width_ + 27, 10 * char_height_ + 25}; }

void CTabPane::UpdateLanguage() {
  caption_ = LoadResString(caption_id_, DisplayLanguage()).value_or("");
  if (hwnd() != nullptr) InvalidateCaption();
}

void CTabPane::AttachProvider(CCharProvider* provider) {
  // The old provider is detached only when it differs from the new one, so attaching the same
  // provider again does not drop it.
  if (provider_ != nullptr && provider_ != provider) provider_->Attach(nullptr);
  provider_ = provider;
  if (provider_ != nullptr) provider_->Attach(this);
}

void CTabPane::OnListNotify(std::uint32_t wparam, std::int32_t lparam) {
  // Sent rather than posted, so the refresh runs before the provider's call returns. Nothing
  // happens before the window exists.
  if (hwnd() != nullptr) ::SendMessageA(hwnd(), WM_LISTNOTIFY, wparam, lparam);
}

void CTabPane::OnProviderDestroyed(const CCharProvider* provider) {
  // Only the attached provider's destruction matters. Afterwards the pane has no groups and, if it
  // has a window, shrinks to its caption.
  if (provider != provider_) return;
  provider_ = nullptr;
  group_count_ = 0;
  if (hwnd() != nullptr) SizeAndFill();
}

void CTabPane::InvalidateCaption() {
  RECT caption{0, 0, FullSize().cx, CaptionHeight()};
  InvalidateRect(hwnd(), &caption, TRUE);
}

void CTabPane::Refresh(std::uint16_t key) {
  InvalidateCaption();
  offset_ = 0;
  // With no provider the group count is 0, so the pane shows only its caption.
  group_count_ = provider_ != nullptr ? provider_->SetKey(key) : 0;
  SizeAndFill();
}

void CTabPane::SizeAndFill() {
  const SIZE full = FullSize();
  // Without groups the pane shrinks to its caption height; with groups it takes the full size.
  SetWindowPos(hwnd(), nullptr, 0, 0, full.cx, group_count_ > 0 ? full.cy : CaptionHeight(),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Every fill starts from the multi-line control; Fill switches to the single-line one when the
  // rows overflow.
  in_use_ = 0;
  Fill();
}

void CTabPane::Fill() {
  ClearHover();
  std::vector<std::string> labels;
  std::vector<int> counts;
  for (int group = 0; provider_ != nullptr && group < group_count_; ++group) {
    const char* label = provider_->GetGroupLabel(group, 0);
    labels.push_back(label != nullptr ? label : "");
    // SelectGroup returns the group's item count, which LayoutTabs uses to split a group into
    // continuation tabs.
    counts.push_back(provider_->SelectGroup(group));
  }
  // One tab per group first; then each group's grid, with the cells of its
  // own items under the rows of tabs shown, decides its continuation tabs,
  // until the rows no longer change.
  std::vector<int> capacities(labels.size(), std::numeric_limits<int>::max());
  // Capacities start unlimited, so the first round gives each group a single tab. If the
  // capacities have not settled after kMaxFillRounds rounds, the last layout is kept.
  for (int round = 0; round < kMaxFillRounds; ++round) {
    // Shows the chosen control without activating it and hides the other one.
    ShowWindow(tabs_[in_use_], SW_SHOWNA);
    ShowWindow(tabs_[1 - in_use_], SW_HIDE);
    HWND const tab = tabs_[in_use_];
    TabCtrl_DeleteAllItems(tab);
    const std::vector<PaneTab> tabs = LayoutTabs(labels, counts, capacities);
    for (std::size_t i = 0; i < tabs.size(); ++i) {
      TCITEMA item{};
      item.mask = TCIF_TEXT | TCIF_PARAM;
      item.pszText = const_cast<char*>(tabs[i].label.c_str());
      // Each tab's lParam packs its group and the item offset at which the tab starts;
      // SelectCurrentTab unpacks both.
      item.lParam = static_cast<LPARAM>(PackTabData(tabs[i].group, tabs[i].offset));
      ::SendMessageA(tab, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
    }
    // The switch happens at most once per fill. This round ends without measuring, and the next
    // round lays out the same tabs in the single-line control.
    if (in_use_ == 0 && TabCtrl_GetRowCount(tab) > kMaxMultiLineRows) {
      in_use_ = 1;
      continue;
    }
    std::vector<int> fitted;
    for (std::size_t group = 0; group < labels.size(); ++group) {
      // The group is selected before measuring because GetCellSize can read items:
      // CAssocPhrasePane sizes its cells from item 0.
      provider_->SelectGroup(static_cast<int>(group));
      fitted.push_back(Grid().capacity());
    }
    // Unchanged capacities mean the rows of tabs no longer change, so the layout is final.
    if (fitted == capacities) break;
    capacities = std::move(fitted);
  }
  TabCtrl_SetCurSel(tabs_[in_use_], 0);
  SelectCurrentTab();
}

void CTabPane::SelectCurrentTab() {
  HWND const tab = tabs_[in_use_];
  const int current = TabCtrl_GetCurSel(tab);
  TCITEMA item{};
  item.mask = TCIF_PARAM;
  // Reset first, so that a control with no selection, or a failed query, leaves group 0, offset 0
  // and no items.
  group_ = 0;
  offset_ = 0;
  item_count_ = 0;
  if (current >= 0 &&
      ::SendMessageA(tab, TCM_GETITEMA, static_cast<WPARAM>(current), reinterpret_cast<LPARAM>(&item))) {
    group_ = TabDataGroup(static_cast<std::uint32_t>(item.lParam));
    offset_ = TabDataOffset(static_cast<std::uint32_t>(item.lParam));
    // Checking against group_count_ keeps stale tab data from selecting a group the provider no
    // longer has.
    if (provider_ != nullptr && group_ < group_count_) item_count_ = provider_->SelectGroup(group_);
  }
  ClearHover();
  InvalidateRect(tabs_[in_use_], nullptr, TRUE);
}

RECT CTabPane::GridArea() const {
  RECT area{};
  HWND const tab = tabs_[in_use_];
  if (tab == nullptr) return area;
  GetClientRect(tab, &area);
  // Converts the control's client rectangle into its display area, maps that into pane
  // coordinates, then trims 4 pixels from each side.
  TabCtrl_AdjustRect(tab, FALSE, &area);
  MapWindowPoints(tab, hwnd(), reinterpret_cast<POINT*>(&area), 2);
  InflateRect(&area, -4, -4);
  return area;
}

GridSize CTabPane::Grid() const {
  const RECT area = GridArea();
  // The const_cast lets this const method call the virtual, non-const GetCellSize, so a subclass's
  // cell size applies.
  const SIZE cell = const_cast<CTabPane*>(this)->GetCellSize();
  return GridOf(area.right - area.left, area.bottom - area.top, cell.cx, cell.cy);
}

// Two characters wide plus 4, one line high plus 2: 20 by 18 pixels with 8 by 16 characters.
SIZE CTabPane::GetCellSize() { return {2 * char_width_ + 4, char_height_ + 2}; }

RECT CTabPane::CellRect(int cell) const {
  const GridSize grid = Grid();
  const RECT area = GridArea();
  const SIZE size = const_cast<CTabPane*>(this)->GetCellSize();
  // Cells run left to right, then down, inset 2 pixels across and 1 pixel down; with 5 columns,
  // cell 7 is in column 2 of row 1.
  const int x = (cell % grid.columns) * size.cx + area.left + 2;
  const int y = (cell / grid.columns) * size.cy + area.top + 1;
  return {x, y, x + size.cx, y + size.cy};
}

bool CTabPane::OnEraseBkgnd(HDC dc) {
  CPopupDlg::OnEraseBkgnd(dc);
  RECT caption{0, 0, FullSize().cx, CaptionHeight()};
  RECT client{};
  GetClientRect(hwnd(), &client);
  caption.right = client.right;
  DrawFrame3D(dc, caption, 1, false);
  std::string text = caption_;
  const char* key = provider_ != nullptr ? provider_->GetKey() : nullptr;
  // The key is appended after " : " only when it has at least two bytes and its first code,
  // byte-swapped, is not a user code.
  if (key != nullptr && std::strlen(key) >= 2 && !IsUserCode(SwapBytes(CodeAt(key))))
    text += std::string(" : ") + key;
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(hwnd(), WM_GETFONT, 0, 0)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  TextOutA(dc, (char_height_ + 6) / 3 + 4, 5, text.c_str(), static_cast<int>(text.size()));
  SelectObject(dc, old);
  return true;
}

void CTabPane::PaintCells(HDC dc) {
  if (provider_ == nullptr || group_count_ == 0 || group_ >= group_count_) return;
  // The group is selected again so that the GetItem calls in DrawCell read from it. Cell i shows
  // item offset_ + i.
  item_count_ = provider_->SelectGroup(group_);
  const int visible = VisibleCells(item_count_, offset_, Grid());
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(hwnd(), WM_GETFONT, 0, 0)));
  SetBkMode(dc, TRANSPARENT);
  for (int cell = 0; cell < visible; ++cell) {
    const RECT rect = CellRect(cell);
    if (cell == hover_) {
      FillRect(dc, &rect, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    }
    DrawCell(dc, rect.left, rect.top, offset_ + cell);
  }
  SelectObject(dc, old);
}

void CTabPane::MoveSelection(int delta) {
  const int last = TabCtrl_GetItemCount(tabs_[in_use_]) - 1;
  // The new index is clamped to the existing tabs, and it is 0 when there are none. Posting defers
  // the change until the arrow notification has been handled.
  const int next = std::clamp(TabCtrl_GetCurSel(tabs_[in_use_]) + delta, 0, std::max(0, last));
  ::PostMessageA(hwnd(), WM_LISTSELECT, static_cast<WPARAM>(next), 0);
}

void CTabPane::DrawCell(HDC dc, int x, int y, int item) {
  // Column 0 of an item is the text shown in its cell; Choose sends column 1.
  const char* text = provider_ != nullptr ? provider_->GetItem(item, 0) : nullptr;
  if (text != nullptr) TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
}

void CTabPane::InvalidateCell(int cell) {
  if (cell < 0) return;
  RECT rect = CellRect(cell);
  // Cells are drawn on the tab control, so the rectangle is mapped into its coordinates before it
  // is invalidated.
  MapWindowPoints(hwnd(), tabs_[in_use_], reinterpret_cast<POINT*>(&rect), 2);
  InvalidateRect(tabs_[in_use_], &rect, TRUE);
}

void CTabPane::SetHover(int cell) {
  // Both the old and the new hover cells are repainted; a cell of -1 invalidates nothing.
  if (cell == hover_) return;
  InvalidateCell(hover_);
  hover_ = cell;
  InvalidateCell(hover_);
}

void CTabPane::ClearHover() {
  SetHover(-1);
  if (captured_) {
    captured_ = false;
    // The capture is released only while this pane still holds it.
    if (GetCapture() == hwnd()) ReleaseCapture();
  }
}

void CTabPane::OnMouseMove(UINT, POINT point) {
  if (provider_ == nullptr || group_count_ == 0) return;
  // The point is taken relative to cell 0. CellAt returns a negative value outside the visible
  // cells, which clears the hover and releases the capture.
  const RECT origin = CellRect(0);
  const SIZE size = GetCellSize();
  const int cell = CellAt(point.x - origin.left, point.y - origin.top, Grid(), size.cx, size.cy,
                          VisibleCells(item_count_, offset_, Grid()));
  if (cell < 0) {
    ClearHover();
    return;
  }
  SetHover(cell);
  // Capturing keeps mouse moves arriving after the pointer leaves the pane, so the hover clears
  // once the pointer leaves the cells.
  if (!captured_) {
    captured_ = true;
    SetCapture(hwnd());
  }
}

void CTabPane::OnCaptureChanged(HWND gaining) {
  // When another window takes the capture, the hover is dropped without calling ReleaseCapture.
  if (gaining != hwnd() && captured_) {
    captured_ = false;
    SetHover(-1);
  }
}

void CTabPane::OnLButtonDown(UINT flags, POINT point) {
  // A press on a cell waits for its release; elsewhere it drags the pane.
  if (hover_ >= 0) return;
  CPopupDlg::OnLButtonDown(flags, point);
}

void CTabPane::OnLButtonUp(UINT, POINT point) {
  // A release counts only inside the hovered cell; the chosen item is offset_ plus the cell index.
  if (hover_ < 0) return;
  const RECT rect = CellRect(hover_);
  if (!PtInRect(&rect, point)) return;
  Choose(offset_ + hover_);
}

bool CTabPane::OnCommand(UINT id, UINT notify_code, HWND control) {
  if (id == kCloseId) {
    host_.HidePane(pane_index());
    return true;
  }
  return CPopupDlg::OnCommand(id, notify_code, control);
}

LRESULT CTabPane::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lparam);
    // Only a selection change in the control on show is handled.
    if (header->hwndFrom == tabs_[in_use_] && header->code == TCN_SELCHANGE) {
      SelectCurrentTab();
      return 0;
    }
  }
  return CPopupDlg::WindowProc(message, wparam, lparam);
}

bool CTabPane::OnOwnMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (message == WM_LISTNOTIFY) {
    // The new key is the low 16 bits of wparam.
    Refresh(static_cast<std::uint16_t>(wparam & 0xFFFF));
    *result = 0;
    return true;
  }
  if (message == WM_LISTSELECT) {
    TabCtrl_SetCurSel(tabs_[in_use_], static_cast<int>(wparam));
    SelectCurrentTab();
    *result = 0;
    return true;
  }
  return CPopupDlg::OnOwnMessage(message, wparam, lparam, result);
}

void CTabPane::OnDestroy() {
  if (provider_ != nullptr) provider_->Attach(nullptr);
  provider_ = nullptr;
  CPopupDlg::OnDestroy();
}

CAssocPhrasePane::CAssocPhrasePane(PaneHost& host) : CTabPane(host, kPanePhrases, kCaptionId) {}

bool CAssocPhrasePane::OnInitDialog() {
  const bool result = CTabPane::OnInitDialog();
  // The provider is attached only after base initialization has created the tab controls.
  AttachProvider(host_.AssocPhraseProvider());
  return result;
}

void CAssocPhrasePane::Reload() {
  AttachProvider(host_.AssocPhraseProvider());
  Refresh(0);
}

SIZE CAssocPhrasePane::GetCellSize() {
  SIZE size = CTabPane::GetCellSize();
  // The cell width fits the first item of the current group: the byte length rounded down to even,
  // times the character width, plus 4. With 8-pixel characters, 6 bytes give 52 and 5 bytes give
  // 36.
  const char* first = provider() != nullptr && group_count_ > 0 ? provider()->GetItem(0, 0) : nullptr;
  if (first != nullptr && first[0] != '\0')
    size.cx = char_width() * static_cast<int>(std::strlen(first) / 2) * 2 + 4;
  return size;
}

void CAssocPhrasePane::Choose(int item) {
  ClearHover();
  CCharProvider* const phrases = provider();
  if (phrases == nullptr) return;
  std::string text;
  {
    KeepWhileSending sending;
    const char* chosen = phrases->GetItem(item, 1);
    if (chosen == nullptr) return;
    text = chosen;
    // A byte with its high bit set starts a two-byte code, which is sent along with the following
    // byte; other bytes are skipped. For the bytes B0 A1 61, the one code sent is 0xA1B0.
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
      if ((static_cast<unsigned char>(text[at]) & 0x80) == 0) continue;
      host_.SendKeyCodeAfterSelection(CodeAt(text.c_str() + at));
      ++at;
    }
  }
  offset_ = 0;
  // AppendItem returns the new group count. When there are groups, the pane refills in place;
  // otherwise, if the text has at least two bytes, its last two bytes become the new key.
  group_count_ = phrases->AppendItem(item);
  if (group_count_ > 0) {
    InvalidateCaption();
    SizeAndFill();
  } else if (text.size() >= 2) {
    Refresh(CodeAt(text.c_str() + text.size() - 2));
  }
}

CHomophonePane::CHomophonePane(PaneHost& host) : CTabPane(host, kPaneHomophones, kCaptionId) {}

bool CHomophonePane::OnInitDialog() {
  const bool result = CTabPane::OnInitDialog();
  Reload();
  return result;
}

void CHomophonePane::Reload() {
  const int language = RecognizerLanguage();
  // The old provider is detached before the unique_ptr replaces and destroys it.
  AttachProvider(nullptr);
  own_provider_ =
      std::make_unique<CHomophoneProvider>(language, InstalledDataFile(PhoneTableFileName(language)));
  AttachProvider(own_provider_.get());
  Refresh(0);
}

void CHomophonePane::Choose(int item) {
  ClearHover();
  if (!own_provider_) return;
  {
    KeepWhileSending sending;
    const char* chosen = own_provider_->GetItem(item, 1);
    // An item shorter than two bytes sends nothing and leaves the provider unchanged.
    if (chosen == nullptr || std::strlen(chosen) < 2) return;
    host_.SendKeyCodeAtSelection(CodeAt(chosen));
  }
  // After sending, the provider takes the choice and the pane clears its key.
  own_provider_->AppendItem(item);
  Refresh(0);
}

}  // namespace wrendle::app
