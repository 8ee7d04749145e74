// wrendle32.exe as a process of its own beside the dispatcher, the fake
// kernels, the hook library and the resource library: the five panes opened
// from the pad's commands and its popup menu, their clicks typed into the
// target program with the send button; the setup, recognizer, training and
// About dialogs opened from the real frame and driven with the system mouse;
// the recognizer mode at its default with the engine installed.
// The related-character files are small fixtures of the project's writers.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/format_text.h"
#include "app/core/pad_commands.h"
#include "app/core/phone_table.h"
#include "app/core/predefined_strings.h"
#include "app/core/reading_code.h"
#include "app/core/related_data_writers.h"
#include "app/core/user_store.h"
#include "app/tests/wine/installed_engine.h"
#include "app/tests/wine/program_session.h"
#include "app/tests/wine/sample_ink.h"
#include "app/zezividudu/string_table.h"
#include "tests/support/screenshot.h"

namespace {

using namespace program_testing;
using namespace wrendle::app;

constexpr int kLanguage = 4000;
constexpr int kInkBoxId = 1019;
constexpr std::uint16_t kZhong = 0xD0D6, kZhongBell = 0xD3D6, kGuo = 0xFAB9, kRen = 0xCBC8;
constexpr RECT kTargetPlace = {40, 500, 640, 760};

std::string Text(std::uint16_t code) {
  return {static_cast<char>(code & 0xFF), static_cast<char>(code >> 8)};
}

// The settings: full-screen with the pad at (700, 40), no pane open and the
// panes' places apart from each other (the defaults overlap), the kernel
// alone.
std::string Settings(const std::string& more = "") {
  return "[CodePage]\r\nRecognizer=4000\r\nDisplay=4000\r\n[Kernel]\r\nCursive=0\r\n[Layout]\r\nLayout=1\r\n"
         "Mx=700\r\nMy=40\r\nKB_0=0\r\nKB_2=0\r\nxKB_0=700\r\nyKB_0=120\r\nxKB_1=40\r\nyKB_1=40\r\n"
         "xKB_2=40\r\nyKB_2=220\r\nxKB_3=950\r\nyKB_3=120\r\nxKB_4=40\r\nyKB_4=330\r\n" +
         more;
}

// The log of the fake modules' calls (WRENDLE_FAKE_KERNEL_LOG) of the
// programs started while it lives.
class FakeModuleLog {
 public:
  FakeModuleLog() {
    std::filesystem::remove(Path());
    SetEnvironmentVariableA("WRENDLE_FAKE_KERNEL_LOG", Path().string().c_str());
  }
  ~FakeModuleLog() {
      std::filesystem::remove(Path());
  }
  FakeModuleLog(const FakeModuleLog&) = delete;
  FakeModuleLog& operator=(const FakeModuleLog&) = delete;

  std::string Text() const { return ReadFile(Path()); }
  // The calls that begin with `verb`, in order.
  std::vector<std::string> Calls(const std::string& verb) const {
    std::istringstream lines(Text());
    std::vector<std::string> calls;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(verb + " ", 0) == 0) calls.push_back(line);
    }
    return calls;
  }

 private:
  static std::filesystem::path Path() { return Folder() / "fake_kernel.log"; }
};

// The strings pane's file in the Windows folder.
std::string StringsPath() {
  return ::platform::JoinPath(::platform::WindowsDirectory(), kPredefinedStringsFile);
}

class ProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove(IniPath());
    RemoveLearnedFiles();
    std::filesystem::remove(StringsPath());
    testing_support::ClipCursorForTests();
    ASSERT_TRUE(target_.PlaceAndFocus(kTargetPlace));
  }
  void TearDown() override {
    std::filesystem::remove(IniPath());
    std::filesystem::remove(StringsPath());
  }

  // Sends what the strip holds and waits for the Edit to hold `text`.
  testing::AssertionResult SendAndExpect(const Wrendle& program, const std::wstring& text) const {
    Click(program.PadButton(Wrendle::kSendButtonId));
    if (target_.WaitForText(text)) return testing::AssertionSuccess();
    char bytes[256] = {};
    WideCharToMultiByte(CP_UTF8, 0, target_.EditText().c_str(), -1, bytes, sizeof bytes, nullptr, nullptr);
    char log[2048] = {};
    WideCharToMultiByte(CP_UTF8, 0, target_.Log().c_str(), -1, log, sizeof log, nullptr, nullptr);
    return testing::AssertionFailure() << "the Edit holds \"" << bytes << "\"; log: " << log;
  }
  static void Shoot(HWND window, const std::string& name) {
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_TRUE(testing_support::SaveScreenshot("program_" + name, &rect));
  }
  static bool Visible(HWND window) { return IsWindow(window) && IsWindowVisible(window); }
  // Settings of a start in the write-pad layout, the frame at a place of
  // its own and a short pause, with `kernel` keys of section Kernel.
  static std::string WritePadSettings(const std::string& kernel = "") {
    return "[CodePage]\r\nRecognizer=4000\r\nDisplay=4000\r\n[Kernel]\r\n" + kernel +
           "[Layout]\r\nLayout=0\r\nPx=700\r\nPy=40\r\nSx=1100\r\nSy=440\r\nKB_0=0\r\nKB_2=0\r\n[Pen]\r\n"
           "Delay=30\r\n";
  }
  // Once the write-pad frame shows, the target in front: `strokes` written
  // into the frame's ink box.
  void WriteIntoTheInkBox(const Wrendle& program, const std::vector<Stroke>& strokes) {
    ASSERT_TRUE(WaitFor([&] { return Visible(program.frame()); }));
    ASSERT_TRUE(target_.Focus());
    RECT box{};
    GetWindowRect(GetDlgItem(program.frame(), kInkBoxId), &box);
    Draw(ScaleInto(strokes, box));
  }
  // The panes and the pad never take the activation from the target.
  void ExpectTheTargetKeepsTheForeground() const { EXPECT_EQ(GetForegroundWindow(), target_.window()); }

  Target target_;
};

// The panes' data beside the program: phrases of "zhong", and "zhong"
// (first tone) as the reading of "zhong" with the bell character first.
class PanesTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    std::ofstream(Folder() / "schar.txt", std::ios::binary)
        << WritePhraseFile({{kZhong, {Text(kGuo), Text(kGuo) + Text(kRen)}}});
    PhoneTableContents table;
    table.readings.resize(kGb2312PhoneCharacters);
    const std::uint16_t zhong1 = CodeOf({15, 2, 12, 0});
    table.readings[static_cast<std::size_t>(*PhoneTableIndex(kLanguage, kZhong))] = {zhong1};
    table.homophones[SyllableOf(zhong1)] = {{kZhongBell, kZhong}, {}, {}, {}, {}};
    const auto bytes = WritePhoneTable(table);
    std::ofstream(Folder() / "GBPhone.Tab", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The first predefined text of the default user: "zhong".
    WritePrivateProfileStringA(PredefinedStringsSection(DefaultUserName(kLanguage), kLanguage).c_str(), "1",
                               Text(kZhong).c_str(), StringsPath().c_str());
  }
  void TearDown() override {
    std::filesystem::remove(Folder() / "schar.txt");
    std::filesystem::remove(Folder() / "GBPhone.Tab");
    ProgramTest::TearDown();
  }

  // The pane dialog holding control `id` and not `absent` (the keyboard's
  // keys share the ids of other panes' buttons).
  static HWND Pane(const Wrendle& program, int id, int absent = 10046) {
    return program.WaitForWindow([=](HWND w) {
      return HasClass(w, "#32770") && GetDlgItem(w, id) != nullptr && GetDlgItem(w, absent) == nullptr;
    });
  }

  // Once the tabbed pane has filled its grid: a screenshot, and a click on
  // its first cell. False when no cell lit up.
  static bool ChooseFirstCell(HWND pane, const std::string& screenshot) {
    std::this_thread::sleep_for(milliseconds(300));
    Shoot(pane, screenshot);
    const std::optional<POINT> cell = FirstCell(pane);
    if (cell) ClickAt(*cell);
    return cell.has_value();
  }
  // The first cell of a tabbed pane: the cell that the pointer, moved down
  // its grid's left column, lights in the highlight colour.
  static std::optional<POINT> FirstCell(HWND pane) {
    RECT tabs{};
    GetWindowRect(GetDlgItem(pane, 18), &tabs);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    testing_support::MouseDriver mouse;
    for (int y = tabs.top + 8; y < tabs.bottom - 4; y += 3) {
      const POINT at = mouse.MoveTo(tabs.left + 14, y);
      std::this_thread::sleep_for(milliseconds(60));
      HDC screen = GetDC(nullptr);
      const bool lit =
          GetPixel(screen, at.x - 2, at.y) == highlight || GetPixel(screen, at.x + 2, at.y + 2) == highlight;
      ReleaseDC(nullptr, screen);
      if (lit) return at;
    }
    return std::nullopt;
  }
};

// The predefined-strings pane takes its user from the Select User dialog,
// run in start-up mode as the pane is made: the current user's learning
// files are attached once more.
TEST_F(PanesTest, TheStringsPaneRunsUserSelection) {
  const FakeModuleLog log;
  WriteIni(Settings());
  {
    Wrendle program;
    ASSERT_TRUE(program.started());
    const std::size_t attached = log.Calls("attach").size();
    program.PadCommand(kPadStrings);
    const HWND strings = Pane(program, 10011);
    ASSERT_NE(strings, nullptr) << "the predefined strings pane";
    const std::vector<std::string> calls = log.Calls("attach");
    ASSERT_EQ(calls.size(), attached + 1);
    EXPECT_EQ(calls.back(), "attach DBS0001.DBS") << "the default user, in the first slot";
    EXPECT_EQ(program.Close(), 0);
  }
}

TEST_F(PanesTest, EachPaneOpensFromThePadAndItsClicksReachTheTargetAfterSend) {
  WriteIni(Settings());
  Wrendle program;
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(target_.Focus());
  const PopupMenuState menu = MenuOf(1, 0, kLanguage);

  // The keyboard, from the pad's command: "a".
  program.PadCommand(kPadKeyboard);
  const HWND keyboard = Pane(program, 10046, 0);
  ASSERT_NE(keyboard, nullptr) << "the on-screen keyboard";
  Shoot(keyboard, "pane_keyboard");
  Click(GetDlgItem(keyboard, 10026));
  EXPECT_TRUE(SendAndExpect(program, L"a"));

  // The symbols, from the popup menu: its first symbol.
  ASSERT_TRUE(program.ChooseFromMenu(menu, kPadSymbols));
  const HWND symbols = Pane(program, 10006);
  ASSERT_NE(symbols, nullptr) << "the symbols pane";
  Shoot(symbols, "pane_symbols");
  char first_symbol[8] = {};
  GetWindowTextA(GetDlgItem(symbols, 10000), first_symbol, sizeof first_symbol);
  wchar_t symbol[4] = {};
  MultiByteToWideChar(936, 0, first_symbol, -1, symbol, 4);
  Click(GetDlgItem(symbols, 10000));
  EXPECT_TRUE(SendAndExpect(program, std::wstring(L"a") + symbol));
  Click(GetDlgItem(symbols, IDOK));  // its Exit
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(symbols); })) << "Exit closes the pane";

  // The predefined strings, from the menu: its first text.
  ASSERT_TRUE(program.ChooseFromMenu(menu, kPadStrings));
  const HWND strings = Pane(program, 10011);
  ASSERT_NE(strings, nullptr) << "the predefined strings pane";
  Shoot(strings, "pane_strings");
  target_.Reset();
  ASSERT_TRUE(target_.Focus());
  Click(GetDlgItem(strings, 10000));
  EXPECT_TRUE(SendAndExpect(program, L"\u4e2d"));

  // The phrases of that text, from the pad's command: the pane takes the
  // selected cell as its key; a phrase continues it.
  Click(GetDlgItem(strings, 10000));
  program.PadCommand(kPadPhrases);
  const HWND phrases = Pane(program, 1057);
  ASSERT_NE(phrases, nullptr) << "the phrase pane";
  ASSERT_TRUE(ChooseFirstCell(phrases, "pane_phrases"));
  EXPECT_TRUE(SendAndExpect(program, L"\u4e2d\u4e2d\u56fd"));
  Click(GetDlgItem(phrases, 1057));
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(phrases); })) << "its close button closes it";

  // The homophones of the text, from the menu: the first replaces the cell.
  Click(GetDlgItem(strings, 10000));
  ASSERT_TRUE(program.ChooseFromMenu(menu, kPadHomophones));
  const HWND homophones = Pane(program, 1057);
  ASSERT_NE(homophones, nullptr) << "the homophone pane";
  ASSERT_TRUE(ChooseFirstCell(homophones, "pane_homophones"));
  EXPECT_TRUE(SendAndExpect(program, L"\u4e2d\u4e2d\u56fd\u949f"));
  ExpectTheTargetKeepsTheForeground();

  // Closed with the keyboard, the strings and the homophones open: their
  // flags and places are kept for the next start.
  RECT keyboard_place{};
  GetWindowRect(keyboard, &keyboard_place);
  EXPECT_EQ(program.Close(), 0);
  const char* const open_flags[kPaneCount] = {"0", "1", "0", "1", "1"};
  for (int i = 0; i < kPaneCount; ++i)
    EXPECT_EQ(IniValue("Layout", ("KB_" + std::to_string(i)).c_str()), open_flags[i]) << "pane " << i;
  EXPECT_EQ(IniValue("Layout", "xKB_1"), std::to_string(keyboard_place.left));
  EXPECT_EQ(IniValue("Layout", "yKB_1"), std::to_string(keyboard_place.top));
}

class DialogsTest : public ProgramTest {
 protected:
  // The dialog holding control `control` that `command` of the popup menu
  // opens; null when none showed.
  static HWND FromMenu(const Wrendle& program, unsigned command, int control) {
    if (!program.ChooseFromMenu(MenuOf(1, 0, kLanguage), command)) return nullptr;
    return program.WaitForDialog(control);
  }
};

// Setup from the popup menu: the number box ticked and the logon start
// asked for with the mouse, then OK. The recognizer takes the new range as
// the dialog gives it, without the common-characters bit that the start-up
// added.
TEST_F(DialogsTest, SetupTakesClicksAndOkWritesTheSettingsAndTheRunValue) {
  const FakeModuleLog log;
  constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  HKEY run = nullptr;
  ASSERT_EQ(
      RegCreateKeyExA(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &run, nullptr),
      ERROR_SUCCESS);
  RegDeleteValueA(run, "SubWrendle");
  WriteIni(Settings());
  {
    Wrendle program;
    ASSERT_TRUE(program.started());
    const HWND setup = FromMenu(program, kPadSetup, 1037);
    ASSERT_NE(setup, nullptr) << "the setup dialog";
    EXPECT_NE(IsDlgButtonChecked(setup, 1036), BST_CHECKED);
    Click(GetDlgItem(setup, 1036));
    Click(GetDlgItem(setup, 1132));
    EXPECT_EQ(IsDlgButtonChecked(setup, 1036), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(setup, 1132), BST_CHECKED);
    Shoot(setup, "setup");
    Click(GetDlgItem(setup, IDOK));
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(setup); }));
    EXPECT_TRUE(WaitFor([&] { return Visible(program.pad()); })) << "the pad is back";
    EXPECT_EQ(program.Close(), 0);
  }
  EXPECT_EQ(IniValue("Kernel", "Range"), std::to_string(0x800D)) << "numbers added, the hidden HK bit kept";
  const std::vector<std::string> ranges = log.Calls("range");
  ASSERT_GE(ranges.size(), 2u);
  EXPECT_EQ(ranges.front(), "range " + std::to_string(0xC001)) << "start-up: common characters only";
  EXPECT_EQ(ranges.back(), "range " + std::to_string(0x8005)) << "the HK bit is the kernel's to clear";
  char value[MAX_PATH] = {};
  DWORD size = sizeof value;
  DWORD type = 0;
  ASSERT_EQ(RegQueryValueExA(run, "SubWrendle", nullptr, &type, reinterpret_cast<BYTE*>(value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::string(value), "\"" + (Folder() / "SubWrendle.exe").string() + "\"");
  RegDeleteValueA(run, "SubWrendle");
  RegCloseKey(run);
}

TEST_F(DialogsTest, RecognizerDialogOffersTheKernelsBesideTheProgramAndStoresTheChoice) {
  WriteIni(Settings());
  {
    Wrendle program;
    ASSERT_TRUE(program.started());
    program.PadCommand(kPadRecognizerDialog);
    const HWND dialog = program.WaitForDialog(1063);
    ASSERT_NE(dialog, nullptr) << "the recognizer dialog";
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1063)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1065)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1066)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1067)));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1063), BST_CHECKED);
    Shoot(dialog, "recognizer");
    Click(GetDlgItem(dialog, 1065));
    Click(GetDlgItem(dialog, IDOK));
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    EXPECT_EQ(program.Close(), 0);
  }
  EXPECT_EQ(IniValue("CodePage", "Recognizer"), "2000") << "for the next start";
}

// Training from the popup menu (full strokes only): a character typed into
// its edit, written into its ink box; Recognize tells what the kernel made
// of it, Train hands the kernel the character's code.
TEST_F(DialogsTest, TrainingTeachesTheKernelTheTypedCharacter) {
  const FakeModuleLog log;
  WriteIni(Settings());
  {
    Wrendle program;
    ASSERT_TRUE(program.started());
    const HWND training = FromMenu(program, kPadTraining, 1043);
    ASSERT_NE(training, nullptr) << "the training dialog";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(training, 1075))) << "Recognize needs text and ink";
    SendMessageA(GetDlgItem(training, 1041), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text(kZhong).c_str()));
    RECT box{};
    GetWindowRect(GetDlgItem(training, 1019), &box);
    const std::vector<Stroke> sample = ReadSample(WRENDLE_SAMPLE_PATH);
    Draw(ScaleInto({sample[0]}, box));
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(GetDlgItem(training, 1075)) != FALSE; }))
        << "Recognize after the pause";
    Shoot(training, "training");
    Click(GetDlgItem(training, 1075));
    const HWND message = program.WaitForWindow(
        [&](HWND w) { return HasClass(w, "#32770") && w != training && GetDlgItem(w, 0xFFFF) != nullptr; });
    ASSERT_NE(message, nullptr) << "what the kernel made of it";
    char text[256] = {};
    GetDlgItemTextA(message, 0xFFFF, text, sizeof text);
    EXPECT_EQ(std::string(text), *zezividudu::FindString(kLanguage, 79)) << "the fake kernel gives nothing";
    Click(GetDlgItem(message, IDOK));
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(message); }));
    Click(GetDlgItem(training, IDOK));  // Train
    std::this_thread::sleep_for(milliseconds(300));
    const HWND close = TrainingCloseButton(training);
    ASSERT_NE(close, nullptr);
    Click(close);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(training); }));
    EXPECT_EQ(program.Close(), 0);
  }
  // Recognize, then Train with the code, its bytes swapped.
  const std::vector<std::string> calls = log.Calls("recognize");
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2].substr(0, 12), "recognize 1 ");
  EXPECT_EQ(calls.back().substr(calls.back().rfind(' ') + 1), std::to_string(0xD6D0));
}

TEST_F(DialogsTest, AboutNamesTheProgramAndItsVersion) {
  WriteIni(Settings());
  Wrendle program;
  ASSERT_TRUE(program.started());
  const HWND about = FromMenu(program, kPadAbout, 1089);
  ASSERT_NE(about, nullptr) << "the About box";
  const std::string name(*zezividudu::FindString(kLanguage, 16));
  char text[256] = {};
  GetDlgItemTextA(about, 1089, text, sizeof text);
  EXPECT_EQ(std::string(text), FillPlaces(*zezividudu::FindString(kLanguage, 93),
                                          {name, *zezividudu::FindString(kLanguage, 94)}));
  GetWindowTextA(about, text, sizeof text);
  EXPECT_EQ(std::string(text), name);
  // The program's dialogs are grey with black text, whatever the system's
  // colours: a pixel of the box's client area beside its text.
  POINT corner{2, 2};
  ClientToScreen(about, &corner);
  const HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetPixel(screen, corner.x, corner.y), RGB(192, 192, 192));
  ReleaseDC(nullptr, screen);
  Shoot(about, "about");
  Click(GetDlgItem(about, IDOK));
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(about); }));
  EXPECT_EQ(program.Close(), 0);
}

// The pad's Close, chosen from its popup menu with the keyboard and as the
// frame's system menu gives it (a system command to the pad, the menu's
// owner): the program ends cleanly and writes its settings, the pad's place
// among them.
TEST_F(ProgramTest, ClosedFromThePadTheProgramEndsAndKeepsThePadsPlace) {
  for (const bool system_menu : {false, true}) {
    SCOPED_TRACE(system_menu ? "system menu" : "popup menu");
    WriteIni(Settings());
    Wrendle program;
    ASSERT_TRUE(program.started());
    SetWindowPos(program.pad(), nullptr, 610, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (system_menu) {
      PostMessageA(program.pad(), WM_SYSCOMMAND, SC_CLOSE, 0);
    } else {
      ASSERT_TRUE(program.ChooseFromMenu(MenuOf(1, 0, kLanguage), kMenuClose));
    }
    EXPECT_EQ(program.process().WaitForExit(), 0);
    EXPECT_EQ(IniValue("Layout", "Mx"), "610");
    EXPECT_EQ(IniValue("Layout", "My"), "70");
  }
}

// The recognizer mode left at its default (combined) with the engine
// library installed: written into the ink box, a character of few strokes
// is the engine's and reaches the target; one of more strokes than the
// threshold (4) goes to the kernel, which the log shows.
TEST_F(ProgramTest, DefaultRecognizerModeGivesFewStrokesToTheEngineAndMoreToTheKernel) {
  const InstalledEngine engine;
  const FakeModuleLog log;
  WriteIni(WritePadSettings());
  {
    Wrendle program;
    ASSERT_TRUE(program.started()) << "the combined recognizer starts with the engine";
    const std::vector<Stroke> sample = ReadSample(WRENDLE_SAMPLE_PATH);
    ASSERT_EQ(sample.size(), 5u) << "one, two, ten";
    WriteIntoTheInkBox(program, {sample[1], sample[2]});
    EXPECT_TRUE(WaitFor([&] { return !target_.EditText().empty(); })) << "the engine's first candidate";
    EXPECT_TRUE(log.Calls("recognize").empty()) << "the kernel saw nothing";
    WriteIntoTheInkBox(program, sample);
    EXPECT_TRUE(WaitFor([&] {
      const std::vector<std::string> calls = log.Calls("recognize");
      return !calls.empty() && calls.front().substr(0, 12) == "recognize 5 ";
    })) << log.Text();
    EXPECT_EQ(program.Close(), 0);
  }
  EXPECT_EQ(IniValue("Kernel", "Cursive"), "2");
}

// Gestures turned off in the settings are off from the start: the engine
// path consults the gesture module only while the dispatcher's flag, which
// starts at 1, says so, and the start-up gives it the setting.
TEST_F(ProgramTest, GesturesTurnedOffInTheSettingsAreOffFromTheStart) {
  const InstalledEngine engine;
  const FakeModuleLog log;
  WriteIni(WritePadSettings("Cursive=1\r\nUseGesture=0\r\n"));
  {
    Wrendle program;
    ASSERT_TRUE(program.started());
    const std::vector<Stroke> sample = ReadSample(WRENDLE_SAMPLE_PATH);
    WriteIntoTheInkBox(program, {sample[1], sample[2]});
    EXPECT_TRUE(WaitFor([&] { return !target_.EditText().empty(); })) << "the engine's first candidate";
    EXPECT_EQ(program.Close(), 0);
  }
  EXPECT_TRUE(log.Calls("gesture").empty()) << log.Text();
}

}  // namespace
