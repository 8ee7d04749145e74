// The system as tools/install-under-wine.sh installs it into a prefix of
// its own: wrendle32.exe started from "%ProgramFiles%\Wrendle" with the
// program's default settings (the kernel and the engine combined), the
// engine found through its "InstallPath"; a character written with the
// system mouse reaches wine's notepad, in the full-screen layout (the
// default) and in the write-pad layout, and without the engine library.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tests/wine/installed_system.h"
#include "app/tests/wine/program_session.h"
#include "app/tests/wine/sample_ink.h"
#include "tests/support/screenshot.h"

namespace {

using namespace program_testing;

constexpr int kInkBoxId = 1019;

// The system folder as this program's bitness sees it: a 32-bit program's
// "system32" is the 32-bit one.
std::filesystem::path SystemFolder() {
  char folder[MAX_PATH] = "";
  GetSystemDirectoryA(folder, MAX_PATH);
  return folder;
}

// Wine's notepad, another process of the product's bitness (the hook
// library's mouse hook reaches only processes of its own); its text is what
// the program typed.
class Notepad {
 public:
  Notepad() : process_(SystemFolder() / "notepad.exe", Folder()) {
    // The window is listed while it is being created, before its Edit is:
    // waiting for the Edit too (a slow start, as under emulation, showed it).
    window_ = process_.WaitForWindow(
        [](HWND w) { return HasClass(w, "Notepad") && FindWindowExA(w, nullptr, "Edit", nullptr) != nullptr; });
    if (window_ != nullptr) edit_ = FindWindowExA(window_, nullptr, "Edit", nullptr);
  }
  // The process ends with the object (ChildProcess terminates it): closing
  // would ask whether to save the text.
  Notepad(const Notepad&) = delete;
  Notepad& operator=(const Notepad&) = delete;

  bool started() const { return edit_ != nullptr; }
  DWORD process_id() const { return process_.id(); }
  // Placed at `place`, in front, with the keyboard focus in its text.
  bool PlaceAndFocus(const RECT& place) const {
    SetWindowPos(window_, HWND_TOP, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 0);
    SetForegroundWindow(window_);
    return WaitFor([&] { return GetForegroundWindow() == window_; });
  }
  RECT TextArea() const {
    RECT area{};
    GetWindowRect(edit_, &area);
    return area;
  }
  std::wstring Text() const {
    wchar_t buffer[256] = L"";
    SendMessageW(edit_, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buffer));
    return buffer;
  }
  bool WaitForText(const std::wstring& text) const {
    return WaitFor([&] { return Text() == text; }, milliseconds(15000));
  }

 private:
  ChildProcess process_;
  HWND window_ = nullptr;
  HWND edit_ = nullptr;
};

// A window of 560 x 300 below `above` (or at the top when there is no room).
RECT PlaceBelow(const RECT& above) {
  const int top = above.bottom + 20 + 300 <= GetSystemMetrics(SM_CYSCREEN) ? above.bottom + 20 : 20;
  return {20, top, 580, top + 300};
}

// The program's visible panes (popup dialogs beside the pad).
std::vector<HWND> VisiblePanes(const Wrendle& program) {
  std::vector<HWND> panes;
  // Every window of the program is looked at; none is taken as found.
  testing_support::FindWindowOf(program.process().id(), [&](HWND window) {
    if (IsWindowVisible(window) && HasClass(window, "#32770")) panes.push_back(window);
    return false;
  });
  return panes;
}

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

// The phrase pane: the pane with a tab control (the homophone pane, which
// has one too, is closed by default).
HWND PhrasePane(const std::vector<HWND>& panes) {
  constexpr int kTabControlId = 18;
  for (HWND pane : panes)
    if (GetDlgItem(pane, kTabControlId) != nullptr) return pane;
  return nullptr;
}

// The screen once the windows have painted what the last step changed
// (notepad its text, the pad and the phrase pane their new state).
void SaveSettledScreenshot(const std::string& name) {
  std::this_thread::sleep_for(milliseconds(1000));
  testing_support::SaveScreenshot(InstalledShotName(name));
}

class InstallationTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { testing_support::ClipCursorForTests(); }
  // "One", the first stroke of the bundled sample.
  static std::vector<Stroke> One() { return {ReadSample(WRENDLE_SAMPLE_PATH).front()}; }
  // "Ten", its last two strokes.
  static std::vector<Stroke> Ten() {
    const std::vector<Stroke> sample = ReadSample(WRENDLE_SAMPLE_PATH);
    return {sample.end() - 2, sample.end()};
  }
  // "Grove", of eight strokes, a character of both code pages.
  static std::vector<Stroke> Grove() { return ReadSample(WRENDLE_EIGHT_STROKES_PATH); }

  // Notepad in front below the pad and left of the open panes, its window
  // settled.
  static void PlaceBelowThePad(const Wrendle& program, const Notepad& notepad) {
    RECT place = PlaceBelow(WindowRect(program.pad()));
    for (HWND pane : VisiblePanes(program)) place.right = std::min(place.right, WindowRect(pane).left - 20);
    ASSERT_TRUE(notepad.PlaceAndFocus(place));
    std::this_thread::sleep_for(milliseconds(500));
  }

  // In the full-screen layout: `strokes` written over notepad's text and the
  // pad's strip sent; notepad then holds `text`.
  static void WriteAndSend(const Wrendle& program, const Notepad& notepad, const std::vector<Stroke>& strokes,
                           const std::wstring& text) {
    Draw(ScaleInto(strokes, notepad.TextArea()));
    const HWND strip = GetDlgItem(program.pad(), Wrendle::kStripId);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(strip) != FALSE; }, milliseconds(15000)))
        << "the strip shows the cell";
    Click(program.PadButton(Wrendle::kSendButtonId));
    EXPECT_TRUE(notepad.WaitForText(text)) << ForeignForeground({notepad.process_id(), program.process().id()});
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(strip) == FALSE; })) << "the strip is empty again";
  }
};

// A machine without the engine library, for as long as it lives: the module
// is moved aside in the Windows folder and put back.
class WithoutTheEngine {
 public:
  WithoutTheEngine() { std::filesystem::rename(Module(), Aside()); }
  ~WithoutTheEngine() {
    std::error_code ignored;
    std::filesystem::rename(Aside(), Module(), ignored);
  }
  WithoutTheEngine(const WithoutTheEngine&) = delete;
  WithoutTheEngine& operator=(const WithoutTheEngine&) = delete;

 private:
  static std::filesystem::path Module() {
    return std::filesystem::path(::platform::WindowsDirectory()) / "VOK-P.DLL";
  }
  static std::filesystem::path Aside() { return Module().string() + ".away"; }
};

// Where the dispatcher and the engine look: the program's folder, "VOK-P.DLL"
// in the Windows folder, and the engine's tree named by "InstallPath" in the
// registry view of the product's bitness.
TEST_F(InstallationTest, FilesAndInstallPathAreWhereTheProgramLooks) {
  const bool big5 = InstalledLanguage() == wrendle::kLanguageTraditionalChinese;
  for (const char* file : {"wrendle32.exe", "Zunmain.dll", big5 ? "BZUN32.DLL" : "SZUN32.DLL", "bqothfet.dbs",
                           big5 ? "cchar.txt" : "schar.txt"}) {
    EXPECT_TRUE(std::filesystem::exists(ProgramFolder() / file)) << (ProgramFolder() / file).string();
  }
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(::platform::WindowsDirectory()) / "VOK-P.DLL"));
  char install_path[MAX_PATH] = "";
  DWORD size = sizeof install_path;
  ASSERT_EQ(RegGetValueA(HKEY_LOCAL_MACHINE, "Software\\TVRN\\VOK-P", "InstallPath", RRF_RT_REG_SZ, nullptr,
                         install_path, &size),
            ERROR_SUCCESS);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(install_path) / "Data" / "China" / "Lexicon"))
      << install_path;
}

// The default layout: the character written over notepad goes to the pad's
// strip, the phrase pane shows its phrases, and the pad's send button types
// it. The pad and the two panes open by default stand apart, the panes
// below the pad's rows (its strip widens it to the right); the pad's menu
// opens over them.
TEST_F(InstallationTest, FullScreenCharacterReachesNotepadWithThePanesApart) {
  std::filesystem::remove(IniPath());
  Wrendle program(ProgramFolder());
  ASSERT_TRUE(program.started()) << "the program starts without a dialog";
  EXPECT_FALSE(IsWindowVisible(program.frame())) << "the default layout is full-screen";
  const RECT pad = WindowRect(program.pad());
  // The panes show once the start-up has run its last step.
  WaitFor([&] { return VisiblePanes(program).size() == 2; });
  const std::vector<HWND> panes = VisiblePanes(program);
  ASSERT_EQ(panes.size(), 2u) << "the phrase and the symbols pane";
  const HWND phrases = PhrasePane(panes);
  ASSERT_NE(phrases, nullptr);
  const int caption_only = WindowRect(phrases).bottom - WindowRect(phrases).top;
  Notepad notepad;
  ASSERT_TRUE(notepad.started());
  PlaceBelowThePad(program, notepad);

  Draw(ScaleInto(One(), notepad.TextArea()));
  std::this_thread::sleep_for(milliseconds(300));
  testing_support::SaveScreenshot(InstalledShotName("installation_full_screen_written"));
  const HWND strip = GetDlgItem(program.pad(), Wrendle::kStripId);
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(strip) != FALSE; }, milliseconds(15000)))
      << "the strip shows the cell";
  EXPECT_TRUE(WaitFor([&] { return WindowRect(phrases).bottom - WindowRect(phrases).top > caption_only; }))
      << "the phrase pane grows to show the phrases of the character";

  std::vector<RECT> windows = {WindowRect(program.pad())};
  for (HWND pane : panes) {
    const RECT rect = WindowRect(pane);
    EXPECT_TRUE(rect.top >= pad.bottom || rect.bottom <= pad.top || rect.right <= pad.left)
        << "a pane in the pad's rows";
    windows.push_back(rect);
  }
  for (std::size_t a = 0; a < windows.size(); ++a) {
    for (std::size_t b = a + 1; b < windows.size(); ++b) {
      RECT common{};
      EXPECT_FALSE(IntersectRect(&common, &windows[a], &windows[b])) << "windows " << a << " and " << b;
    }
  }

  Click(program.PadButton(Wrendle::kSendButtonId));
  EXPECT_TRUE(notepad.WaitForText(L"\u4e00"))
      << ForeignForeground({notepad.process_id(), program.process().id()});
  SaveSettledScreenshot("installation_full_screen");
  ASSERT_NE(program.OpenPadMenu(), nullptr);
  SaveSettledScreenshot("installation_pad_menu");
  PressKey(VK_ESCAPE);
  EXPECT_EQ(program.Close(), 0);
}

// A new user without the engine library: the default settings ask for the
// kernel and the engine combined, the program starts all the same, and the
// kernel takes every cell, the two strokes of "ten" as the eight of
// "grove", each written over notepad and sent with the pad's button.
TEST_F(InstallationTest, WithoutTheEngineTheKernelTakesEveryCharacter) {
  std::filesystem::remove(IniPath());
  WithoutTheEngine no_engine;
  Wrendle program(ProgramFolder());
  ASSERT_TRUE(program.started()) << "the program starts without a dialog";
  Notepad notepad;
  ASSERT_TRUE(notepad.started());
  PlaceBelowThePad(program, notepad);

  WriteAndSend(program, notepad, Ten(), L"\u5341");
  WriteAndSend(program, notepad, Grove(), L"\u5341\u6797");
  testing_support::SaveScreenshot(InstalledShotName("installation_without_engine"));
  EXPECT_EQ(program.Close(), 0);
  EXPECT_EQ(IniValue("Kernel", "Cursive"), "2") << "the combined recognizer it was asked for";
}

// The write-pad layout, the one setting changed: the character written in
// the ink box arrives in notepad at once.
TEST_F(InstallationTest, WritePadCharacterReachesNotepad) {
  std::filesystem::remove(IniPath());
  WriteIni("[Layout]\r\nLayout=0\r\n");
  Wrendle program(ProgramFolder());
  ASSERT_TRUE(program.started()) << "the program starts without a dialog";
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(program.frame()) != FALSE; })) << "write-pad: the frame shows";
  RECT frame{};
  GetWindowRect(program.frame(), &frame);
  Notepad notepad;
  ASSERT_TRUE(notepad.started());
  ASSERT_TRUE(notepad.PlaceAndFocus(PlaceBelow(frame)));
  std::this_thread::sleep_for(milliseconds(500));

  RECT box{};
  GetWindowRect(GetDlgItem(program.frame(), kInkBoxId), &box);
  Draw(ScaleInto(One(), box));
  EXPECT_TRUE(notepad.WaitForText(L"\u4e00")) << ForeignForeground({notepad.process_id(), program.process().id()});
  SaveSettledScreenshot("installation_write_pad");
  EXPECT_EQ(program.Close(), 0);
}

}  // namespace
