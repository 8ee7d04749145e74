// The setup, About and recognizer-kernel dialogs in this process, from the
// resource library's templates, driven from a second thread that finds
// their windows: controls shown by language and mode, scroll bars, the OK
// rule, the settings OK stores and the logon start value in a registry in
// memory and in the real per-user registry.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "app/core/char_codes.h"
#include "app/core/logon_start.h"
#include "app/core/settings.h"
#include "app/framework/win_app.h"
#include "app/program/about_dlg.h"
#include "app/program/recognizer_dlg.h"
#include "app/program/resource_text.h"
#include "app/program/setup_dlg.h"
#include "app/program/training_dlg.h"
#include "app/tests/fakes.h"
#include "app/zezividudu/zezividudu_api.h"
#include "tests/support/executable_directory.h"
#include "tests/support/mouse_driver.h"
#include "tests/support/temporary_directory.h"

namespace {

using namespace wrendle;
using namespace wrendle::app;

// Carries the control id to look for; found stays null until FindDialogWithControl meets a match,
// so a null after EnumWindows means no such dialog yet.
struct DialogSearch {
  int control;
  HWND found;
};

// A visible dialog of this process holding the control.
BOOL CALLBACK FindDialogWithControl(HWND window, LPARAM data) {
  auto* s = reinterpret_cast<DialogSearch*>(data);
  char name[16] = {};
  GetClassNameA(window, name, sizeof name);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // Skips windows of other processes, windows not of the standard dialog class, hidden ones and
  // dialogs lacking the control; returning TRUE keeps the enumeration going.
  if (process != GetCurrentProcessId() || lstrcmpA(name, "#32770") != 0 || !IsWindowVisible(window) ||
      GetDlgItem(window, s->control) == nullptr) {
    return TRUE;
  }
  // Returning FALSE stops EnumWindows at the first match, so when several dialogs hold the control
  // the first one enumerated wins.
  s->found = window;
  return FALSE;
}

// Polls up to 200 times at 50 ms, about ten seconds, and gives null if nothing appeared. The
// dialog is created by the modal loop on the other thread, so a single look would race it.
HWND WaitForDialog(int control) {
  for (int i = 0; i < 200; ++i) {
    // A fresh search each round, so a handle found in an earlier round cannot carry over.
    DialogSearch search{control, nullptr};
    EnumWindows(FindDialogWithControl, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

// Reads at most 511 characters plus the terminator; the zeroed buffer makes a failed read an empty
// string.
std::string Text(HWND window) {
  char text[512] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// These helpers look the control up by id on each call; a missing id gives a null handle, and the
// Win32 queries then report false instead of crashing.
bool Shown(HWND dialog, int control) { return IsWindowVisible(GetDlgItem(dialog, control)) != FALSE; }
bool Enabled(HWND dialog, int control) { return IsWindowEnabled(GetDlgItem(dialog, control)) != FALSE; }
bool Ticked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }
// BM_CLICK is sent, not posted, so the click and the command the button sends to its dialog are
// handled before this returns; the checks after a Click see the new state.
void Click(HWND dialog, int control) { SendMessageA(GetDlgItem(dialog, control), BM_CLICK, 0, 0); }
// The bars are separate scroll bar controls, so the position is read with SB_CTL from the bar's
// own window.
int Position(HWND dialog, int bar) { return GetScrollPos(GetDlgItem(dialog, bar), SB_CTL); }
// Sends WM_HSCROLL to the dialog as a scroll bar control would: the bar's handle in lparam, the
// request in the low word and, for thumb requests, the position in the high word, which is only 16
// bits wide.
void ScrollBy(HWND dialog, int bar, int request, int thumb = 0) {
  SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(request, thumb),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, bar)));
}

// The constructor points the application object at the resource library's module before any dialog
// is made, so each test's dialogs load their templates from there.
class DialogTest : public testing::Test {
 protected:
  DialogTest() { app_.set_resource_handle(GetResourceHandle()); }

  // Runs the dialog while `drive` answers it from another thread; `drive`
  // gets the dialog (null when it never showed) and must end it.
  template <typename Dialog>
  INT_PTR Run(Dialog& dialog, int control, const std::function<void(HWND)>& drive) {
    // The driver captures by reference; that holds only because join below runs before Run
    // returns.
    std::thread driver([&] {
      // A null handle means no dialog with the control showed within the wait; the driver then
      // ends without calling drive.
      HWND window = WaitForDialog(control);
      if (window == nullptr) return;
      drive(window);
      // If drive left the dialog open, a posted IDCANCEL ends the modal loop so DoModal returns
      // and join does not wait forever; posting keeps the driver from blocking on the dialog
      // thread.
      if (IsWindow(window)) PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    });
    // DoModal runs the dialog's message loop on this thread while the driver works on the other;
    // the result is the id that ended the dialog.
    const INT_PTR result = dialog.DoModal();
    driver.join();
    return result;
  }

  wrendle::framework::CWinApp app_;
};

// Shared starting settings; the tests compare what OK stores against these values.
Settings SetupSettings() {
  Settings settings;
  settings.system_language = kLanguageSimplifiedChinese;
  settings.display_language = kLanguageSimplifiedChinese;
  settings.recognizer_language = kLanguageSimplifiedChinese;
  settings.cursive = 0;
  settings.range = 0x8000 | 0x1 | 0x8;  // the HK bit is hidden for GB
  settings.pen_width = 35;
  settings.delay = 100;
  settings.sensitive = 120;
  settings.char_pitch = 50;
  settings.is_pressure = 1;
  return settings;
}

TEST_F(DialogTest, SetupShowsEditsAndStores) {
  platform::MemoryRegistryStore registry;
  CSetupDlg dialog(SetupSettings(), registry, std::string("C:\\Program Files\\Wrendle\\"));
  // 1039 is the delay scroll bar, so the search only matches the setup dialog.
  const INT_PTR result = Run(dialog, 1039, [&](HWND window) {
    char width[8] = {};
    GetDlgItemTextA(window, 1037, width, sizeof width);
    EXPECT_STREQ(width, "20");
    EXPECT_TRUE(Shown(window, 1034));
    EXPECT_FALSE(Shown(window, 1051));  // not Big5
    EXPECT_FALSE(Shown(window, 1131));  // mode 0
    EXPECT_FALSE(Shown(window, 1129));  // a Chinese system
    EXPECT_TRUE(Shown(window, 1093));
    EXPECT_TRUE(Ticked(window, 1134));
    EXPECT_TRUE(Enabled(window, 1132));
    EXPECT_FALSE(Ticked(window, 1132));

    // The delay bar runs in negative positions: delay 100 starts at -100, a page right moves it by
    // 10 to -90, and OK stores that as delay 90.
    EXPECT_EQ(Position(window, 1039), -100);
    ScrollBy(window, 1039, SB_PAGERIGHT);
    EXPECT_EQ(Position(window, 1039), -90);
    EXPECT_EQ(Position(window, 1041), -50);
    // The thumb position travels as a WORD, so -1 goes out as 0xFFFF in the high word and the bar
    // ends at -1; OK then stores char_pitch 99.
    ScrollBy(window, 1041, SB_THUMBPOSITION, static_cast<WORD>(-1));
    EXPECT_EQ(Position(window, 1041), -1);

    // Unticking the only shown box leaves OK: the hidden HK box is ticked.
    Click(window, 1034);
    EXPECT_TRUE(Enabled(window, IDOK));
    // 1035 starts unticked, so this click adds 0x2; with 1034 cleared the stored range becomes
    // 0x8000 | 0x8 | 0x2, the hidden 0x8 kept.
    Click(window, 1035);
    EXPECT_TRUE(Enabled(window, IDOK));
    // Clicking 1135 leaves is_pressure 0, as checked below, and ticking 1132 makes OK write the
    // run value.
    Click(window, 1135);
    Click(window, 1132);
    Click(window, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  const Settings& stored = dialog.settings();
  EXPECT_EQ(stored.pen_width, 20);
  EXPECT_EQ(stored.delay, 90);
  EXPECT_EQ(stored.char_pitch, 99);
  // sensitive keeps 120 because its bar is never moved.
  EXPECT_EQ(stored.sensitive, 120);
  EXPECT_EQ(stored.range, 0x8000 | 0x8 | 0x2);
  EXPECT_EQ(stored.is_pressure, 0);
  // The memory store gets the quoted path of the executable in the given folder; the folder's
  // trailing backslash lets the file name be appended directly.
  EXPECT_EQ(registry.ReadText(kRunKey, kRunValueName), "\"C:\\Program Files\\Wrendle\\SubWrendle.exe\"");
}

// With no hidden box ticked, unticking every range box disables OK.
TEST_F(DialogTest, SetupOkNeedsATickedRangeBox) {
  platform::MemoryRegistryStore registry;
  Settings settings = SetupSettings();
  // Only 0x1 of the box bits is set, so unticking 1034 leaves no range bit and OK turns off;
  // ticking 1036 adds 0x4 and brings it back, with 0x8000 kept.
  settings.range = 0x8000 | 0x1;
  CSetupDlg dialog(settings, registry, std::string("C:\\Wrendle\\"));
  const INT_PTR result = Run(dialog, 1039, [&](HWND window) {
    Click(window, 1034);
    EXPECT_FALSE(Enabled(window, IDOK));
    Click(window, 1036);
    EXPECT_TRUE(Enabled(window, IDOK));
    Click(window, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.settings().range, 0x8000 | 0x4);
}

// An unknown system language shows 1129, the traditional recognizer shows the Big5 box 1051,
// cursive 2 shows 1131, and the locked run key goes with 1132 disabled.
TEST_F(DialogTest, SetupOnAnotherSystemLanguageAndWithoutTheRunKey) {
  Settings settings = SetupSettings();
  settings.system_language = kNoSystemLanguage;
  settings.recognizer_language = kLanguageTraditionalChinese;
  settings.cursive = 2;
  settings.is_dbcs_char = true;
  platform::MemoryRegistryStore registry;
  registry.Lock(kRunKey);
  CSetupDlg dialog(settings, registry, std::string("C:\\W\\"));
  const INT_PTR result = Run(dialog, 1039, [&](HWND window) {
    EXPECT_TRUE(Shown(window, 1129));
    EXPECT_TRUE(Shown(window, 1051));
    EXPECT_TRUE(Shown(window, 1131));
    EXPECT_FALSE(Enabled(window, 1132));
    // The two output options exclude each other.
    EXPECT_TRUE(Ticked(window, 1044));
    // 1129 and 1044 act as a pair: ticking one clears the other, checked both ways.
    Click(window, 1129);
    EXPECT_FALSE(Ticked(window, 1044));
    Click(window, 1044);
    EXPECT_FALSE(Ticked(window, 1129));
    Click(window, IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
}

// Uses the real per-user registry: the run value is deleted first so the check sees only what this
// dialog wrote, and the second dialog removes it again.
TEST_F(DialogTest, SetupWritesTheRealRunValue) {
  const auto registry = platform::MakeUserRegistryStore();
  registry->DeleteValue(kRunKey, kRunValueName);
  // The expected value is built from this folder, so the test cannot go on without it.
  const std::optional<std::string> folder = RunningProgramFolder();
  ASSERT_TRUE(folder);
  CSetupDlg dialog(SetupSettings(), *registry, folder);
  // Run waits on 1132, the logon box itself; the registry is checked rather than the result.
  Run(dialog, 1132, [&](HWND window) {
    Click(window, 1132);
    Click(window, IDOK);
  });
  HKEY key = nullptr;
  // Read back through the raw API, so the check does not rest on the store's own reading.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  char value[MAX_PATH + 8] = {};
  DWORD size = sizeof value;
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueExA(key, kRunValueName, nullptr, &type, reinterpret_cast<BYTE*>(value), &size),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::string(value), "\"" + *folder + "SubWrendle.exe\"");

  // The same settings now open with 1132 ticked because the run value exists; unticking it and
  // pressing OK removes the value, so ReadText gives nothing.
  CSetupDlg untick(SetupSettings(), *registry, folder);
  Run(untick, 1132, [&](HWND window) {
    EXPECT_TRUE(Ticked(window, 1132));
    Click(window, 1132);
    Click(window, IDOK);
  });
  EXPECT_FALSE(registry->ReadText(kRunKey, kRunValueName));
}

TEST_F(DialogTest, AboutNamesTheProgramAndItsVersion) {
  CAboutDlg dialog("Wrendle Pen Input", 0);
  std::string caption, version;
  // 1089 is the version static; the caption is the name passed in, and the version line adds the
  // version text to that name.
  Run(dialog, 1089, [&](HWND window) {
    caption = Text(window);
    version = Text(GetDlgItem(window, 1089));
    Click(window, IDOK);
  });
  EXPECT_EQ(caption, "Wrendle Pen Input");
  EXPECT_EQ(version, "Wrendle Pen Input Version 2.63");
}

// Every child takes the string of its control id, OK (1) and Cancel (2)
// included; a child without a string, or without an id, keeps its text.
TEST(LocalizeDialogTest, EveryChildTakesTheStringOfItsId) {
  // A popup Static window serves as the parent whose caption and children are relabelled.
  const HWND dialog = CreateWindowExA(0, "Static", "caption", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(dialog, nullptr);
  // -1 is the id of unnumbered statics; 1090 has no string, so both keep their template text.
  for (const int id : {IDOK, IDCANCEL, 1089, 1090, -1}) {
    CreateWindowExA(0, "Button", "template", WS_CHILD, 0, 0, 10, 10, dialog,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
  }
  // 188 is the id that gives the caption; 65535 is listed so the child with id -1 would take
  // "never" if its id were read as 16 bits, and the expectation shows it keeps its text.
  const std::map<unsigned, std::string> strings = {
      {188, "Localised"}, {1, "&Train"}, {2, "&Close"}, {1089, "Version"}, {65535, "never"}};
  // The lookup gives nullopt for ids without a string, which is what leaves 1090 unchanged.
  LocalizeDialog(dialog, 188, [&](unsigned id) -> std::optional<std::string> {
    const auto found = strings.find(id);
    if (found == strings.end()) return std::nullopt;
    return found->second;
  });
  EXPECT_EQ(Text(dialog), "Localised");
  EXPECT_EQ(Text(GetDlgItem(dialog, IDOK)), "&Train");
  EXPECT_EQ(Text(GetDlgItem(dialog, IDCANCEL)), "&Close");
  EXPECT_EQ(Text(GetDlgItem(dialog, 1089)), "Version");
  EXPECT_EQ(Text(GetDlgItem(dialog, 1090)), "template");
  EXPECT_EQ(Text(GetDlgItem(dialog, -1)), "template");
  DestroyWindow(dialog);
}

// Each case writes empty files named after the kernel libraries beside the test executable, opens
// the dialog, checks the enabled buttons, then removes its files so the next case sees only its
// own list.
TEST_F(DialogTest, RecognizerChoicesFollowTheKernelFiles) {
  struct Case {
    std::vector<const char*> files;
    bool simplified, traditional;
  };
  // No files enables nothing; the simplified library alone enables 1063; all three enable 1065 as
  // well.
  const Case cases[] = {{{}, false, false},
                        {{"SZUN32.DLL"}, true, false},
                        {{"SZUN32.DLL", "BZUN32.DLL", "RUDI32.DLL"}, true, true}};
  for (const Case& c : cases) {
    std::vector<std::filesystem::path> made;
    for (const char* name : c.files) {
      made.push_back(testing_support::ExecutableDirectory() / name);
      // The temporary stream writes and closes the file at the end of this statement, before the
      // dialog looks for it.
      std::ofstream(made.back()) << "stand-in";
    }
    Settings settings;
    settings.recognizer_language = kLanguageTraditionalChinese;
    settings.display_language = 1234;  // no button of its own
    CRecognizerDlg dialog(settings);
    bool localised = false;
    // Waits on 1063, which every case's template holds whether or not it is enabled.
    const INT_PTR result = Run(dialog, 1063, [&](HWND window) {
      EXPECT_EQ(Enabled(window, 1063), c.simplified);
      EXPECT_EQ(Enabled(window, 1065), c.traditional);
      EXPECT_FALSE(Enabled(window, 1066));  // Japanese and Korean never
      EXPECT_FALSE(Enabled(window, 1067));
      // The recognizer language is traditional, so 1065 is ticked only when its button is enabled.
      EXPECT_EQ(Ticked(window, 1065), c.traditional);
      // 1058 exists only in a localised template; the checks below depend on which template the
      // resource library gives.
      localised = GetDlgItem(window, 1058) != nullptr;
      if (localised) {
        // A localised template: a display language without a button of its
        // own ticks 1058.
        EXPECT_TRUE(Ticked(window, 1058));
        EXPECT_FALSE(Enabled(window, 1061));
        EXPECT_FALSE(Enabled(window, 1062));
        Click(window, 1060);
      }
      // With the simplified library present, 1063 changes the recognizer language the dialog
      // writes back into this settings object.
      if (c.simplified) Click(window, 1063);
      Click(window, IDOK);
    });
    // OK ends with the cancel result, the choices stored.
    EXPECT_EQ(result, IDCANCEL);
    if (c.simplified) {
      EXPECT_EQ(settings.recognizer_language, kLanguageSimplifiedChinese);
    }
    // Without a localised template the display language keeps 1234; with one, the 1060 click
    // stores traditional Chinese.
    EXPECT_EQ(settings.display_language, localised ? kLanguageTraditionalChinese : 1234);
    for (const auto& path : made) std::filesystem::remove(path);
  }
}

// A visible message box of this process owned by `owner`.
struct OwnedSearch {
  HWND owner;
  HWND found;
};

// No process check here; matching on the owner ties the box to the dialog.
BOOL CALLBACK FindOwnedDialog(HWND window, LPARAM data) {
  auto* s = reinterpret_cast<OwnedSearch*>(data);
  char name[16] = {};
  GetClassNameA(window, name, sizeof name);
  if (lstrcmpA(name, "#32770") != 0 || !IsWindowVisible(window) || GetWindow(window, GW_OWNER) != s->owner)
    return TRUE;
  s->found = window;
  return FALSE;
}

// Presses a button of `dialog` without waiting for it (it may open a
// message box), then reads the message box it opens and closes it; empty
// when none came.
std::string PressForMessage(HWND dialog, int button) {
  // Posted with BN_CLICKED and the button's handle, as a real click sends it; posting returns at
  // once, so this thread can find the box while the dialog thread sits inside it.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
  // Looks for about five seconds, 100 rounds of 50 ms.
  for (int i = 0; i < 100; ++i) {
    OwnedSearch search{dialog, nullptr};
    EnumWindows(FindOwnedDialog, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
      const std::string text = Text(GetDlgItem(search.found, 0xFFFF));
      // A posted IDOK closes the box; the loop then waits up to two seconds for its window to go.
      PostMessageA(search.found, WM_COMMAND, IDOK, 0);
      for (int j = 0; j < 100 && IsWindow(search.found); ++j) Sleep(20);
      // The dialog goes on with the button's command once the box is gone
      // (it enables and disables its buttons after the box returns): a sent
      // message is handled only when that command is through.
      SendMessageTimeoutA(dialog, WM_NULL, 0, 0, SMTO_NORMAL, 5000, nullptr);
      return text;
    }
    Sleep(50);
  }
  // Empty when no box owned by the dialog came within the wait.
  return {};
}

// Waits until the control is enabled (or the time is up).
bool WaitEnabled(HWND dialog, int control) {
  // Polls about five seconds: the control changes on the dialog thread, for instance after the
  // pause, so one look would race it.
  for (int i = 0; i < 100; ++i) {
    if (Enabled(dialog, control)) return true;
    Sleep(50);
  }
  return false;
}

// Adds a user map in a temporary folder, a dispatcher whose answers are scripted in advance, and
// settings with a short pause and a thin blue pen.
class TrainingTest : public DialogTest {
 protected:
  TrainingTest() {
    // The reread later sets the same user name to find what was saved.
    map_.SetUser("writer");
    settings_.display_language = 0;
    settings_.delay = 30;  // a 300 ms pause
    settings_.pen_width = 3;
    settings_.pen_color = RGB(0, 0, 255);
  }

  // A stroke in the dialog's ink box, drawn with the system mouse.
  static void DrawInBox(HWND dialog) {
    RECT box{};
    GetWindowRect(GetDlgItem(dialog, CTrainingDlg::kInkBoxId), &box);
    testing_support::MouseDriver mouse;
    mouse.MoveTo(box.left + 30, box.top + 30);
    Sleep(60);
    mouse.Press();
    Sleep(60);
    // Five moves of 12 by 8 pixels end the stroke 60 right and 40 below its start; the training
    // call is expected to carry at least three points of it.
    for (int i = 1; i <= 5; ++i) {
      mouse.MoveTo(box.left + 30 + 12 * i, box.top + 30 + 8 * i);
      Sleep(60);
    }
    mouse.Release();
    Sleep(60);
  }

  testing_support::TemporaryDirectory folder_;
  // Declared after folder_ because members are built in declaration order, so the directory exists
  // before the map is built on its path.
  CUserMap map_{folder_.path().string()};
  Settings settings_;
  app_testing::FakeDispatcher dispatcher_;
};

TEST_F(TrainingTest, RecognizeSaysWhatTheRecognizerMadeOfTheInkAndTrainTeachesIt) {
  testing_support::ClipCursorForTests();
  // Answers in call order: a list headed by 0x40A4, whose bytes low first match the edit's text; a
  // list headed by x; then a plain 0 and a 14, both shown as can't recognize.
  dispatcher_.Will({0x40A4, 'x'});
  dispatcher_.Will({'x'});
  dispatcher_.WillReturn(0);
  dispatcher_.WillReturn(14);  // a gesture: no candidate array to read
  // No opener strokes, so Recognize starts disabled until ink is drawn.
  CTrainingDlg dialog(settings_, dispatcher_, map_, "\xA4\x40", {});
  std::vector<std::string> messages;
  bool still_open_after_train = false;
  Run(dialog, 1075, [&](HWND window) {
    EXPECT_EQ(Text(GetDlgItem(window, 1041)), "\xA4\x40");
    RECT box{}, place{};
    GetWindowRect(GetDlgItem(window, CTrainingDlg::kInkBoxId), &box);
    GetWindowRect(GetDlgItem(window, 1043), &place);
    EXPECT_TRUE(EqualRect(&box, &place)) << "the ink box lies over static 1043";
    EXPECT_FALSE(Enabled(window, 1075)) << "no ink yet";
    EXPECT_FALSE(Enabled(window, 1042));
    // 1094 exists only in a localised template; the checks on it run only then.
    const bool localised = GetDlgItem(window, 1094) != nullptr;

    DrawInBox(window);
    // An ASSERT failing here leaves only the drive lambda; Run still posts Cancel after it.
    ASSERT_TRUE(WaitEnabled(window, 1075)) << "the pause enables Recognize";
    // Rewrite is enabled just after Recognize.
    EXPECT_TRUE(WaitEnabled(window, 1042));
    // The first answer matches the edit, so the box says OK and Recognize turns off until the ink
    // or text changes.
    messages.push_back(PressForMessage(window, 1075));
    EXPECT_FALSE(Enabled(window, 1075)) << "until the next change";
    if (localised) {
      EXPECT_FALSE(Enabled(window, 1094)) << "recognized right: no second training";
    }

    for (int i = 0; i < 3; ++i) {
      // Setting the same text still sends an edit change, which enables Recognize again.
      SetDlgItemTextA(window, 1041, "\xA4\x40");  // an edit change runs the update rule
      ASSERT_TRUE(Enabled(window, 1075));
      // Calls two to four answer x, 0 and 14; only the x answer counts as wrong and enables
      // training again in a localised template.
      messages.push_back(PressForMessage(window, 1075));
      if (i == 0 && localised) {
        EXPECT_TRUE(Enabled(window, 1094)) << "recognized wrong: train again";
      }
    }

    // OK trains here instead of closing: the fifth dispatcher call, learning the swapped code, and
    // the dialog stays visible, as recorded after the 300 ms sleep.
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
    Sleep(300);
    still_open_after_train = IsWindowVisible(window) != FALSE;
    if (localised) {
      EXPECT_FALSE(Enabled(window, 1094));
    }

    // An empty edit disables Recognize even with ink present; putting the text back enables it.
    SetDlgItemTextA(window, 1041, "");
    EXPECT_FALSE(Enabled(window, 1075)) << "no text";
    SetDlgItemTextA(window, 1041, "\xA4\x40");
    EXPECT_TRUE(Enabled(window, 1075));
    // Posted, then given 200 ms on the dialog thread before the check.
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(1042, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, 1042)));
    Sleep(200);
    EXPECT_FALSE(Enabled(window, 1075)) << "Rewrite cleared the ink";
  });
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0], "Result is : \xA4\x40\nRecognized OK!!!");
  EXPECT_EQ(messages[1], "Result is : x\nRecognized Error!!!");
  EXPECT_EQ(messages[2], "Error, can't recognize!!!");
  EXPECT_EQ(messages[3], "Error, can't recognize!!!");
  EXPECT_TRUE(still_open_after_train);

  // Four recognitions with learn code 0, then one training call.
  ASSERT_EQ(dispatcher_.calls.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dispatcher_.calls[i].learn_code, 0);
  EXPECT_EQ(dispatcher_.calls[4].learn_code, 0xA440) << "the character with its two bytes swapped";
  // The training call carries the ink drawn in the box: one stroke with at least three sampled
  // points.
  const auto view = wrendle::StrokeListView::Parse(dispatcher_.calls[4].strokes);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->stroke_count(), 1u);
  EXPECT_GE(view->strokes()[0].points.size(), 3u);
}

TEST_F(TrainingTest, ALongerTextTrainsAUserCodeThatCloseSaves) {
  // Opener strokes count as ink, so Recognize is enabled at once without drawing.
  const auto strokes = wrendle::StrokeListBuilder().AddStroke({{10, 10}, {40, 50}, {80, 20}}).Build();
  dispatcher_.Will({'h'});
  std::string message;
  // 99 marks a value the driver never set, so a lambda that did not run shows up.
  std::size_t codes_after_recognize = 99;
  {
    // The saved text below is hello, so the spaces around the opener text are trimmed; the inner
    // scope ends the dialog before the map checks.
    CTrainingDlg dialog(settings_, dispatcher_, map_, " hello ", strokes);
    Run(dialog, 1075, [&](HWND window) {
      ASSERT_TRUE(Enabled(window, 1075)) << "the opener's strokes are ink";
      message = PressForMessage(window, 1075);
      codes_after_recognize = map_.entries().size();
      PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
      Sleep(300);
      PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    });
  }
  EXPECT_EQ(message, "Result is : h\nRecognized Error!!!");
  EXPECT_EQ(codes_after_recognize, 0u) << "only training gives a text a user code";
  ASSERT_EQ(map_.entries().size(), 1u);
  // The single entry's key is the user code the training call learned.
  const int code = static_cast<int>(map_.entries().begin()->first);
  ASSERT_EQ(dispatcher_.calls.size(), 2u);
  EXPECT_EQ(dispatcher_.calls[1].learn_code, code);
  // modified false after close means the map was written; a reread from the same folder and user
  // finds the text.
  EXPECT_FALSE(map_.modified()) << "Close saved the map";
  CUserMap reread(folder_.path().string());
  reread.SetUser("writer");
  std::string text;
  EXPECT_GT(reread.GetText(code, &text), 0);
  EXPECT_EQ(text, "hello");

  // Opened on a cell of that user code, the edit shows its text, selected.
  const std::uint16_t cell = SwapBytes(static_cast<std::uint16_t>(code));
  // For a code 0xABCD the cell is 0xCDAB, and the text is byte AB then byte CD, the code's high
  // byte first.
  CTrainingDlg again(settings_, dispatcher_, map_,
                     std::string{static_cast<char>(cell & 0xFF), static_cast<char>(cell >> 8)}, strokes);
  std::string shown;
  DWORD selection = 0;
  Run(again, 1075, [&](HWND window) {
    shown = Text(GetDlgItem(window, 1041));
    selection = static_cast<DWORD>(SendMessageA(GetDlgItem(window, 1041), EM_GETSEL, 0, 0));
  });
  EXPECT_EQ(shown, "hello");
  // EM_GETSEL packs the start in the low word and the end in the high word: 0 to 5 selects all of
  // hello.
  EXPECT_EQ(selection, MAKELONG(0, 5));
}

}  // namespace
