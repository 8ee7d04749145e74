// The texts of the installed system in the fonts the system chooses for
// them, under the system of the code page it was installed for: every
// Chinese character of a menu item (the pad's popup menu, the companion's
// tray menu), a message box and a dialog has a glyph in its font (a missing
// one is drawn as an empty box), and every text of the program's dialogs
// fits its control, in the display language of the code page and in
// English (the "Chinese Menu" command's other choice).
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "app/tests/wine/installed_system.h"
#include "app/zezividudu/string_table.h"

namespace {

using namespace program_testing;

struct FontDeleter {
  void operator()(HFONT font) const { DeleteObject(font); }
};
using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

struct ModuleFreer {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using Module = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFreer>;

std::string ProgramText(int language, unsigned id) {
  return std::string(zezividudu::FindString(language, id).value_or(""));
}

// The characters of `text` that `font` has no glyph for.
std::wstring MissingGlyphs(HFONT font, const std::wstring& text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  std::vector<WORD> glyphs(text.size());
  const DWORD converted = GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                                           GGI_MARK_NONEXISTING_GLYPHS);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  if (converted == GDI_ERROR) return text;
  std::wstring missing;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (glyphs[i] == 0xFFFF) missing += text[i];
  return missing;
}

std::string Utf8(const std::wstring& text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), length, nullptr,
                      nullptr);
  return bytes;
}

INT_PTR CALLBACK QuietDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// A dialog of a template of the installed resource library, never shown,
// its texts in `language` as the program puts them there: the string of the
// template's id as the caption, the string of each control's id as its text.
class TemplateDialog {
 public:
  TemplateDialog(HMODULE resources, int id, int language)
      : window_(CreateDialogParamA(resources, MAKEINTRESOURCEA(id), nullptr, QuietDialogProc, 0)) {
    if (window_ == nullptr) return;
    if (const auto caption = zezividudu::FindString(language, static_cast<unsigned>(id)))
      SetWindowTextA(window_, std::string(*caption).c_str());
    for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      const int control = GetDlgCtrlID(child);
      if (control <= 0) continue;
      if (const auto text = zezividudu::FindString(language, static_cast<unsigned>(control)))
        SetWindowTextA(child, std::string(*text).c_str());
    }
  }
  ~TemplateDialog() {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  TemplateDialog(const TemplateDialog&) = delete;
  TemplateDialog& operator=(const TemplateDialog&) = delete;

  HWND hwnd() const { return window_; }
  HFONT font() const { return reinterpret_cast<HFONT>(SendMessageA(window_, WM_GETFONT, 0, 0)); }

 private:
  HWND window_;
};

// How a control lays out its text: the room its frame, box or margins take
// from its width and height, and whether the text wraps; none for controls
// whose text the user types or that have none.
struct TextRoom {
  bool has_text = false;
  int width_taken = 0;
  int height_taken = 0;
  bool wraps = false;
};

bool HasClass(HWND control, const char* class_name) {
  char name[32] = "";
  GetClassNameA(control, name, sizeof name);
  return lstrcmpiA(name, class_name) == 0;
}

// The BS_ type of a button; -1 for any other control.
LONG ButtonType(HWND control) {
  return HasClass(control, "Button") ? GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK : -1;
}

bool IsGroupBox(HWND control) { return ButtonType(control) == BS_GROUPBOX; }
bool IsPushButton(HWND control) {
  return ButtonType(control) == BS_PUSHBUTTON || ButtonType(control) == BS_DEFPUSHBUTTON;
}

TextRoom RoomOf(HWND control) {
  if (HasClass(control, "Static")) {
    const LONG type = GetWindowLongA(control, GWL_STYLE) & SS_TYPEMASK;
    if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) return {true, 0, 0, true};
    return {};
  }
  switch (ButtonType(control)) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
      // The raised frame and the focus rectangle inside it.
      return {true, 8, 4, false};
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
      // The box or circle and the gap before the text.
      return {true, GetSystemMetrics(SM_CXMENUCHECK) + 4, 0, false};
    case BS_GROUPBOX:
      // The text stands in the frame's top line, inset from its corners.
      return {true, 16, 0, false};
    default:
      return {};
  }
}

std::string Describe(HWND control) {
  char text[256] = "";
  GetWindowTextA(control, text, sizeof text);
  std::ostringstream out;
  out << "control " << GetDlgCtrlID(control) << " \"" << Utf8(Wide(text)) << "\"";
  return out.str();
}

RECT ScreenRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

bool Encloses(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// The part of a group box that the controls it groups stand in: below its
// text, which stands in the frame's top line, and clear of its other lines.
RECT GroupBoxInside(HWND box, HDC dc) {
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  RECT inside = ScreenRect(box);
  inside.left += 2;
  inside.top += metrics.tmHeight;
  inside.right -= 2;
  inside.bottom -= 2;
  return inside;
}

// What does not fit in `dialog`: a text larger than the room its control
// leaves it, a control outside the client area, two controls over one
// another (a group box holds the controls that stand inside it).
std::vector<std::string> LayoutFaults(HWND dialog, HFONT font) {
  std::vector<std::string> faults;
  std::vector<HWND> controls;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    controls.push_back(child);
  RECT client{};
  GetClientRect(dialog, &client);
  MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);

  HDC dc = GetDC(dialog);
  HGDIOBJ old = SelectObject(dc, font);
  for (HWND control : controls) {
    const RECT place = ScreenRect(control);
    if (!Encloses(client, place)) faults.push_back(Describe(control) + " lies outside the dialog");
    const TextRoom room = RoomOf(control);
    char text[256] = "";
    GetWindowTextA(control, text, sizeof text);
    if (!room.has_text || text[0] == 0) continue;
    const int width = place.right - place.left - room.width_taken;
    const int height = place.bottom - place.top - room.height_taken;
    RECT extent{0, 0, room.wraps ? width : 0, 0};
    DrawTextA(dc, text, -1, &extent, DT_CALCRECT | (room.wraps ? DT_WORDBREAK : DT_SINGLELINE));
    if (extent.right > width || (!IsGroupBox(control) && extent.bottom > height)) {
      std::ostringstream out;
      out << Describe(control) << ": text " << extent.right << " x " << extent.bottom << " in a room of "
          << width << " x " << height;
      faults.push_back(out.str());
    }
  }
  for (std::size_t a = 0; a < controls.size(); ++a) {
    for (std::size_t b = a + 1; b < controls.size(); ++b) {
      const RECT first = ScreenRect(controls[a]), second = ScreenRect(controls[b]);
      RECT common{};
      if (!IntersectRect(&common, &first, &second)) continue;
      if ((IsGroupBox(controls[a]) && Encloses(GroupBoxInside(controls[a], dc), second)) ||
          (IsGroupBox(controls[b]) && Encloses(GroupBoxInside(controls[b], dc), first)))
        continue;
      faults.push_back(Describe(controls[a]) + " and " + Describe(controls[b]) + " lie over one another");
    }
  }
  SelectObject(dc, old);
  ReleaseDC(dialog, dc);
  return faults;
}

class InstalledFontsTest : public testing::Test {
 protected:
  void SetUp() override {
    resources_.reset(LoadLibraryA((ProgramFolder() / "zezividudu.dll").string().c_str()));
    ASSERT_NE(resources_, nullptr);
  }
  Module resources_;
};

// The fonts of the system settings (menus, message boxes, captions) and the
// dialog font hold every character of the program's Chinese texts.
TEST_F(InstalledFontsTest, ChineseTextsHaveTheirGlyphsInTheFontsTheSystemChooses) {
  const int language = InstalledLanguage();
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  const Font menu(CreateFontIndirectW(&metrics.lfMenuFont));
  const Font message(CreateFontIndirectW(&metrics.lfMessageFont));
  const Font caption(CreateFontIndirectW(&metrics.lfCaptionFont));
  const TemplateDialog select_user(resources_.get(), 185, language);
  ASSERT_NE(select_user.hwnd(), nullptr);

  // The companion's tray menu texts in the system's language, as it loads
  // them from its own string table.
  const Module companion(LoadLibraryExA((ProgramFolder() / "SubWrendle.exe").string().c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE));
  ASSERT_NE(companion, nullptr);
  const auto tray_text = [&](unsigned id) {
    wchar_t text[64] = L"";
    LoadStringW(companion.get(), id, text, 64);
    return std::wstring(text);
  };

  struct Case {
    const char* where;
    HFONT font;
    std::wstring text;
  };
  const Case cases[] = {
      {"the pad's popup menu", menu.get(), Wide(ProgramText(language, 74))},
      {"the pad's popup menu", menu.get(), Wide(ProgramText(language, 500))},
      {"the pad's popup menu", menu.get(), Wide(ProgramText(language, 40))},
      {"a message box", message.get(), Wide(ProgramText(language, 70))},
      {"a dialog's caption", caption.get(), Wide(ProgramText(language, 185))},
      {"a dialog", select_user.font(), Wide(ProgramText(language, 1081))},
      {"a dialog", select_user.font(), Wide(ProgramText(language, 1085))},
      {"the tray menu", menu.get(), tray_text(102)},
      {"the tray menu", menu.get(), tray_text(103)},
      {"the tray menu", menu.get(), tray_text(107)},
  };
  for (const Case& c : cases) {
    ASSERT_GT(c.text.size(), 0u) << c.where;
    ASSERT_GT(c.text[0], 0x2E80) << c.where << ": a Chinese text";
    EXPECT_EQ(Utf8(MissingGlyphs(c.font, c.text)), "") << c.where << ": \"" << Utf8(c.text) << "\"";
  }
}

// Every dialog of the resource library, in the code page's language and in
// English, under the dialog font of the installed system.
TEST_F(InstalledFontsTest, DialogTextsFitTheirControls) {
  constexpr int kDialogs[] = {103, 104, 105, 185, 186, 188, 208};
  for (const int language : {InstalledLanguage(), 0}) {
    for (const int id : kDialogs) {
      const TemplateDialog dialog(resources_.get(), id, language);
      ASSERT_NE(dialog.hwnd(), nullptr) << "dialog " << id;
      for (const std::string& fault : LayoutFaults(dialog.hwnd(), dialog.font()))
        ADD_FAILURE() << "dialog " << id << " in language " << language << ": " << fault;
    }
  }
}

// The training dialog's buttons each say what they do once: no two shown
// buttons have the same text. The localised template keeps the Close of
// id 2 beside its own (1095), hidden.
TEST_F(InstalledFontsTest, TrainingDialogShowsEachButtonOnce) {
  const TemplateDialog training(resources_.get(), 104, InstalledLanguage());
  ASSERT_NE(training.hwnd(), nullptr);
  const HWND close = GetDlgItem(training.hwnd(), IDCANCEL);
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(GetWindowLongA(close, GWL_STYLE) & WS_VISIBLE, 0);
  EXPECT_NE(GetDlgItem(training.hwnd(), 1095), nullptr);
  std::vector<std::string> texts;
  for (HWND child = GetWindow(training.hwnd(), GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsPushButton(child) || (GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE) == 0) continue;
    char text[64] = "";
    GetWindowTextA(child, text, sizeof text);
    std::string plain;
    for (const char* c = text; *c != 0; ++c)
      if (*c != '&') plain += *c;
    for (const std::string& seen : texts) EXPECT_NE(seen, plain) << "two buttons say \"" << plain << "\"";
    texts.push_back(plain);
  }
  EXPECT_GE(texts.size(), 4u);
}

}  // namespace
