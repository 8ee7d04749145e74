// The system as tools/install-under-wine.sh installs it into a prefix of
// its own: wrendle32.exe started from "%ProgramFiles%\Wrendle" with the
// program's default settings (the kernel and the engine combined), the
// engine found through its "InstallPath"; a character written with the
// system mouse reaches wine's notepad, in the full-screen layout (the
// default) and in the write-pad layout, and without the engine library.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tests/wine/program_session.h"
#include "app/tests/wine/sample_ink.h"
#include "tests/support/screenshot.h"

namespace {

using namespace program_testing;

constexpr int kInkBoxId = 1019;

std::filesystem::path ProgramFolder() {
  char program_files[MAX_PATH] = "";
  GetEnvironmentVariableA("ProgramFiles", program_files, MAX_PATH);
  return std::filesystem::path(program_files) / "Wrendle";
}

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
  // "Country", of eight strokes.
  static std::vector<Stroke> Country() { return ReadSample(WRENDLE_EIGHT_STROKES_PATH); }

  // Notepad in front below the pad, its window settled.
  static void PlaceBelowThePad(const Wrendle& program, const Notepad& notepad) {
    RECT pad{};
    GetWindowRect(program.pad(), &pad);
    ASSERT_TRUE(notepad.PlaceAndFocus(PlaceBelow(pad)));
    std::this_thread::sleep_for(milliseconds(500));
  }

  // In the full-screen layout: `strokes` written over notepad's text and the
  // pad's strip sent; notepad then holds `text`. `written` names a
  // screenshot of the ink before the strip shows the cell.
  static void WriteAndSend(const Wrendle& program, const Notepad& notepad, const std::vector<Stroke>& strokes,
                           const std::wstring& text, const char* written = nullptr) {
    Draw(ScaleInto(strokes, notepad.TextArea()));
    if (written != nullptr) {
      std::this_thread::sleep_for(milliseconds(300));
      testing_support::SaveScreenshot(written);
    }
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
  for (const char* file : {"wrendle32.exe", "Zunmain.dll", "SZUN32.DLL", "bqothfet.dbs", "schar.txt"}) {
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
// strip, and its send button types it.
TEST_F(InstallationTest, FullScreenCharacterReachesNotepad) {
  std::filesystem::remove(IniPath());
  Wrendle program(ProgramFolder());
  ASSERT_TRUE(program.started()) << "the program starts without a dialog";
  EXPECT_FALSE(IsWindowVisible(program.frame())) << "the default layout is full-screen";
  Notepad notepad;
  ASSERT_TRUE(notepad.started());
  PlaceBelowThePad(program, notepad);

  WriteAndSend(program, notepad, One(), L"\u4e00", "installation_full_screen_written");
  testing_support::SaveScreenshot("installation_full_screen");
  EXPECT_EQ(program.Close(), 0);
}

// A new user without the engine library: the default settings ask for the
// kernel and the engine combined, the program starts all the same, and the
// kernel takes every cell, the two strokes of "ten" as the eight of
// "country", each written over notepad and sent with the pad's button.
TEST_F(InstallationTest, WithoutTheEngineTheKernelTakesEveryCharacter) {
  std::filesystem::remove(IniPath());
  WithoutTheEngine no_engine;
  Wrendle program(ProgramFolder());
  ASSERT_TRUE(program.started()) << "the program starts without a dialog";
  Notepad notepad;
  ASSERT_TRUE(notepad.started());
  PlaceBelowThePad(program, notepad);

  WriteAndSend(program, notepad, Ten(), L"\u5341");
  WriteAndSend(program, notepad, Country(), L"\u5341\u56fd");
  testing_support::SaveScreenshot("installation_without_engine");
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
  testing_support::SaveScreenshot("installation_write_pad");
  EXPECT_EQ(program.Close(), 0);
}

}  // namespace
