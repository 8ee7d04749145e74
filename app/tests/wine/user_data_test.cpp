// wrendle32.exe with the real kernel and base dictionaries, started again
// and again as a user would: what the user trained, learned and typed in is
// there at the next start, or the program says that it could not keep it.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/core/format_text.h"
#include "app/core/pad_commands.h"
#include "app/core/predefined_strings.h"
#include "app/tests/wine/program_session.h"
#include "app/tests/wine/read_only_folder.h"
#include "app/tests/wine/sample_ink.h"
#include "app/zezividudu/string_table.h"
#include "dispatcher/zunmain_api.h"

namespace {

using namespace program_testing;
using namespace wrendle::app;

constexpr int kLanguage = 4000;
constexpr int kInkBoxId = 1019;
constexpr int kCandidateListId = 1021;
constexpr int kMessageText = 0xFFFF;
constexpr int kUserNameBox = 1079;  // the Select User dialog's
constexpr RECT kTargetPlace = {40, 300, 840, 720};

// The default user of the language, in slot 1: its learning files are
// "DBS0001.DBS", "SEGM0001.DBS" and "INK0001.DBS".
constexpr char kUserEntries[] = "[Learn]\r\nUserCount=1\r\nUSER0001=cpen,4000,1\r\nCurrentUser=cpen\r\n";

std::string WindowsFile(const std::string& name) {
  return ::platform::JoinPath(::platform::WindowsDirectory(), name);
}

// The full-screen layout with the pad at (700, 40), the kernel alone, no
// pane open, a 300 ms pause; the users of `users`.
std::string Settings(const char* users = kUserEntries) {
  return std::string(
             "[CodePage]\r\nRecognizer=4000\r\nDisplay=4000\r\n[Kernel]\r\nCursive=0\r\n[Layout]\r\n") +
         "Layout=1\r\nMx=700\r\nMy=40\r\nKB_0=0\r\nKB_2=0\r\nxKB_4=40\r\nyKB_4=330\r\n[Pen]\r\nDelay=30\r\n" +
         users;
}

// The lower, empty part of the target window, written over in the
// full-screen layout.
constexpr RECT WritingArea() {
  return {kTargetPlace.left, (kTargetPlace.top + kTargetPlace.bottom) / 2, kTargetPlace.right,
          kTargetPlace.bottom};
}

// A shape unlike any character: a zigzag over a level and an upright line.
std::vector<Stroke> Shape() {
  return {{{0, 0}, {30, 60}, {60, 0}, {90, 60}, {120, 0}},
          {{0, 100}, {60, 102}, {120, 100}},
          {{60, 20}, {61, 80}, {60, 140}}};
}

class UserDataTest : public testing::Test {
 protected:
  void SetUp() override {
    if (GetACP() != 936) GTEST_SKIP() << "runs under the simplified Chinese system";
    Clean();
    testing_support::ClipCursorForTests();
  }
  void TearDown() override {
    if (GetACP() == 936) Clean();
  }
  static void Clean() {
    std::filesystem::remove(IniPath());
    RemoveLearnedFiles();
    for (const char* file : {"wrCHS.map", "wrCHS.max", kPredefinedStringsFile})
      std::filesystem::remove(WindowsFile(file));
  }

  // The training dialog opened from the pad: `text` typed in, the shape
  // written, Train, then Close.
  static testing::AssertionResult TrainShape(const Wrendle& program, const char* text) {
    program.PadCommand(kPadTraining);
    const HWND training = program.WaitForDialog(1043);
    if (training == nullptr) return testing::AssertionFailure() << "no training dialog";
    SendMessageA(GetDlgItem(training, 1041), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    RECT box{};
    GetWindowRect(GetDlgItem(training, kInkBoxId), &box);
    Draw(ScaleInto(Shape(), box));
    if (!WaitFor([&] { return IsWindowEnabled(GetDlgItem(training, 1075)) != FALSE; }))
      return testing::AssertionFailure() << "no ink after the pause";
    Click(GetDlgItem(training, IDOK));  // Train
    std::this_thread::sleep_for(milliseconds(300));
    Click(TrainingCloseButton(training));
    if (!WaitFor([&] { return !IsWindow(training); })) return testing::AssertionFailure() << "still open";
    return testing::AssertionSuccess();
  }

  // The message box of the program, its text read and its OK pressed; empty
  // when none showed.
  static std::string AnswerMessage(const Wrendle& program) {
    const HWND message = program.WaitForWindow(
        [](HWND w) { return HasClass(w, "#32770") && GetDlgItem(w, kMessageText) != nullptr; });
    if (message == nullptr) return {};
    char text[512] = {};
    GetDlgItemTextA(message, kMessageText, text, sizeof text);
    Click(GetDlgItem(message, IDOK));
    WaitFor([&] { return !IsWindow(message); });
    return text;
  }
  static std::string Message(unsigned id, const std::string& path) {
    return FillPlaces(*zezividudu::FindString(kLanguage, id), {path});
  }

  // The program started again: the shape written over the target is a cell
  // of `text`, and the pad's send button types it.
  static void ExpectTheShapeTypesAfterARestart(const wchar_t* text) {
    Target target;
    ASSERT_TRUE(target.PlaceAndFocus(kTargetPlace));
    Wrendle program;
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(target.Focus());
    std::this_thread::sleep_for(milliseconds(500));
    Draw(ScaleInto(Shape(), WritingArea()));
    const HWND strip = GetDlgItem(program.pad(), Wrendle::kStripId);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(strip) != FALSE; })) << "the strip shows the cell";
    std::this_thread::sleep_for(milliseconds(300));
    Click(program.PadButton(Wrendle::kSendButtonId));
    EXPECT_TRUE(target.WaitForText(text)) << "the target holds " << target.EditText().size() << " characters"
                                          << ForeignForeground({target.process_id(), program.process().id()});
    EXPECT_EQ(program.Close(), 0);
  }
};

// The training dialog gives the text "hello" a user code and teaches the
// kernel the shape written for it; after a restart the shape types the text.
TEST_F(UserDataTest, ACodeTrainedForATextTypesTheTextAfterARestart) {
  WriteIni(Settings());
  {
    Wrendle program;
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(TrainShape(program, "hello"));
    EXPECT_EQ(program.Close(), 0);
  }
  EXPECT_TRUE(std::filesystem::exists(WindowsFile("DBS0001.DBS"))) << "the shape was learned";
  ExpectTheShapeTypesAfterARestart(L"hello");
}

// Another user chosen in the Select User dialog while the program runs: the
// code trained then is that user's, as is the shape, and after a restart
// (the chosen user is current) the shape types the text.
TEST_F(UserDataTest, ACodeTrainedForAUserChosenMeanwhileIsThatUsersAfterARestart) {
  WriteIni(
      Settings("[Learn]\r\nUserCount=2\r\nUSER0001=cpen,4000,1\r\nUSER0002=ann,4000,2\r\n"
               "CurrentUser=cpen\r\n"));
  {
    Wrendle program;
    ASSERT_TRUE(program.started());
    program.PadCommand(kPadSelectUser);
    const HWND select_user = program.WaitForDialog(kUserNameBox);
    ASSERT_NE(select_user, nullptr);
    SendMessageA(GetDlgItem(select_user, kUserNameBox), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("ann"));
    Click(GetDlgItem(select_user, IDOK));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(select_user); }));
    ASSERT_TRUE(TrainShape(program, "hello"));
    EXPECT_EQ(program.Close(), 0);
  }
  EXPECT_EQ(IniValue("Learn", "CurrentUser"), "ann");
  EXPECT_TRUE(std::filesystem::exists(WindowsFile("DBS0002.DBS"))) << "the shape was learned for ann";
  ExpectTheShapeTypesAfterARestart(L"hello");
}

// Another program holds the user's learned feature file open, letting no
// one read it, while the program starts; once it is free again the user
// corrects a character: the file keeps every record it had.
TEST_F(UserDataTest, ALearnedFileHeldOpenAtTheStartKeepsEveryRecordThroughACorrection) {
  // Three characters learned for the user before.
  ASSERT_EQ(ZUNInitRecognition(kLanguage, 0), 1);
  ASSERT_EQ(ZUNAttachLearn("DBS0001.DBS", "SEGM0001.DBS", "INK0001.DBS", nullptr), 1);
  const std::vector<Stroke> sample = ReadSample(WRENDLE_SAMPLE_PATH);
  for (int i = 0; i < 3; ++i) {
    wrendle::StrokeListBuilder strokes;
    strokes.AddStroke(sample[static_cast<std::size_t>(1 + i)]);
    std::array<std::uint16_t, 12> ignored{};
    ZUNRecognition(strokes.Build().data(), ignored.data(), 0xB0A1 + i);
  }
  ZUNFreeRecognition();
  const std::string features = ReadFile(WindowsFile("DBS0001.DBS"));
  const std::string lists = ReadFile(WindowsFile("SEGM0001.DBS"));
  ASSERT_GT(features.size(), 256u);

  Target target;
  ASSERT_TRUE(target.PlaceAndFocus(kTargetPlace));
  WriteIni(Settings());
  HANDLE held = CreateFileA(WindowsFile("DBS0001.DBS").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Wrendle program;
  CloseHandle(held);
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(target.Focus());
  std::this_thread::sleep_for(milliseconds(500));

  // "Two" over the target, its cell's second candidate chosen, then sent:
  // the corrected cell is learned.
  Draw(ScaleInto({sample[1], sample[2]}, WritingArea()));
  const HWND strip = GetDlgItem(program.pad(), Wrendle::kStripId);
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(strip) != FALSE; })) << "the strip shows the cell";
  std::this_thread::sleep_for(milliseconds(300));
  RECT pad{};
  GetWindowRect(program.pad(), &pad);
  ClickAt({pad.right - 22, (pad.top + pad.bottom) / 2});
  const HWND popup =
      program.WaitForWindow([](HWND w) { return HasClass(w, "#32770") && GetDlgItem(w, kCandidateListId); });
  ASSERT_NE(popup, nullptr) << "the cell's candidates";
  ClickCandidate(GetDlgItem(popup, kCandidateListId), 5, 2, 1);
  ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(popup); }));
  Click(program.PadButton(Wrendle::kSendButtonId));
  EXPECT_TRUE(WaitFor([&] { return !target.EditText().empty(); })) << "the corrected cell was sent";
  EXPECT_EQ(program.Close(), 0);

  EXPECT_EQ(ReadFile(WindowsFile("DBS0001.DBS")), features);
  EXPECT_EQ(ReadFile(WindowsFile("SEGM0001.DBS")), lists);
}

// A Windows folder the user may not write: the predefined text typed in is
// kept by the program when its pane closes, and the user is told; it is
// written once the folder can be written. The settings and a trained code
// that can't be written at the end are told too, and the settings file
// stays as it was.
TEST_F(UserDataTest, AReadOnlyWindowsFolderLosesNoPredefinedTextAndSaysWhatItCouldNotWrite) {
  WriteIni(Settings());
  const std::string settings_before = ReadFile(IniPath());
  Wrendle program;
  ASSERT_TRUE(program.started());
  std::optional<ReadOnlyFolder> read_only(std::in_place, ::platform::WindowsDirectory());
  if (!read_only->made()) {
    read_only.reset();
    program.Close();
    GTEST_SKIP() << "the host can't make a folder read-only here";
  }
  const std::string strings_path = WindowsFile(kPredefinedStringsFile);
  const auto open_pane = [&] {
    program.PadCommand(kPadStrings);
    return program.WaitForWindow([](HWND w) {
      return HasClass(w, "#32770") && GetDlgItem(w, 10011) != nullptr && GetDlgItem(w, 10046) == nullptr;
    });
  };
  const auto button_text = [](HWND pane) {
    char text[64] = {};
    GetWindowTextA(GetDlgItem(pane, 10000), text, sizeof text);
    return std::string(text);
  };

  // The first text typed into the editor, then the pane closed.
  HWND pane = open_pane();
  ASSERT_NE(pane, nullptr) << "the predefined strings pane";
  Click(GetDlgItem(pane, 10000));  // empty: the editor opens on it
  const HWND editor = program.WaitForDialog(1117);
  ASSERT_NE(editor, nullptr) << "the editor";
  SetDlgItemTextA(editor, 1116, "zhong");
  Click(GetDlgItem(editor, IDOK));
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(editor); }));
  EXPECT_EQ(button_text(pane), "zhong");
  Click(GetDlgItem(pane, IDOK));  // its Exit
  EXPECT_EQ(AnswerMessage(program), Message(192, strings_path));
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(pane); }));

  // Open again, the pane has the text; the folder writable, it keeps it.
  pane = open_pane();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(button_text(pane), "zhong");
  read_only.reset();
  Click(GetDlgItem(pane, IDOK));
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(pane); }));
  char stored[64] = {};
  GetPrivateProfileStringA("cpen.4000", "1", "", stored, sizeof stored, strings_path.c_str());
  EXPECT_STREQ(stored, "zhong");

  // Read-only again, a code trained for a text: neither it nor the settings
  // can be written at the end, and the program says so.
  read_only.emplace(::platform::WindowsDirectory());
  ASSERT_TRUE(read_only->made());
  ASSERT_TRUE(TrainShape(program, "hello"));  // its Close does not write the code map
  PostMessageA(program.frame(), WM_CLOSE, 0, 0);
  EXPECT_EQ(AnswerMessage(program), Message(191, IniPath()));
  EXPECT_EQ(AnswerMessage(program), Message(194, WindowsFile("wrCHS.map")));
  EXPECT_EQ(program.process().WaitForExit(), 0);
  read_only.reset();
  EXPECT_EQ(ReadFile(IniPath()), settings_before);
}

}  // namespace
