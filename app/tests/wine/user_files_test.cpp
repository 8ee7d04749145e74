// The Select User dialog in this process over the real dispatcher, kernel
// and base dictionaries, its store the Windows folder's "WRENDLE.INI" as the
// program's: what becomes of a user's learning files when the current user
// is removed or imported over and the kernel then learns, and exports to a
// folder that can't be written or whose Big5 name ends in the byte 0x5C.
// Answered from a second thread that finds the dialogs, the file dialog of
// the export and import among them.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/format_text.h"
#include "app/core/settings_file.h"
#include "app/core/user_store.h"
#include "app/framework/win_app.h"
#include "app/program/select_user_dlg.h"
#include "app/tests/wine/dialog_driver.h"
#include "app/tests/wine/program_session.h"
#include "app/tests/wine/read_only_folder.h"
#include "app/zezividudu/string_table.h"
#include "app/zezividudu/zezividudu_api.h"
#include "common/stroke_list.h"
#include "dispatcher/zunmain_api.h"
#include "tests/support/temporary_directory.h"

namespace {

using namespace wrendle::app;
using dialog_driver::Press;
using dialog_driver::Text;
using dialog_driver::WaitForDialog;

constexpr int kGb = 4000;
constexpr int kCombo = 1079;
constexpr int kImport = 1081;
constexpr int kExport = 1082;
constexpr int kRemove = 1084;
constexpr int kMessageText = 0xFFFF;
// The file name fields of the file dialog's two templates.
constexpr int kFileNameCombo = 1148;
constexpr int kFileNameEdit = 1152;

std::string WindowsFile(const std::string& name) {
  return platform::JoinPath(platform::WindowsDirectory(), name);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The record count in the header of a learned file; -1 without a header.
int RecordCount(const std::string& path) {
  const std::string bytes = ReadBytes(path);
  if (bytes.size() < 32) return -1;
  const auto byte = [&](std::size_t i) { return static_cast<int>(static_cast<unsigned char>(bytes[i])); };
  return byte(28) | byte(29) << 8 | byte(30) << 16 | byte(31) << 24;
}

// A character the kernel learns: a few strokes that differ with `n`.
std::vector<wrendle::StrokeEntry> Character(int n) {
  wrendle::StrokeListBuilder builder;
  builder.AddStroke({{10, 10}, {60 + 10 * n, 12}, {110, 14}});
  builder.AddStroke({{60, 0}, {58, 50 + 5 * n}, {62, 120}});
  builder.AddStroke({{20, 60 + 3 * n}, {100, 70}});
  return builder.Build();
}

// Answers the file dialog that a button of `window` opened with `file`.
void AnswerFileDialog(HWND window, const std::string& file) {
  HWND picker = WaitForDialog(kFileNameEdit, window);
  int field = kFileNameEdit;
  if (picker == nullptr) {
    picker = WaitForDialog(kFileNameCombo, window);
    field = kFileNameCombo;
  }
  ASSERT_NE(picker, nullptr) << "the file dialog";
  SetDlgItemTextA(picker, field, file.c_str());
  Press(picker, IDOK);
}

class UserFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    if (GetACP() != 936) GTEST_SKIP() << "runs under the simplified Chinese system";
    app_.set_resource_handle(GetResourceHandle());
    CleanWindowsFolder();
    ASSERT_EQ(ZUNInitRecognition(kGb, 0), 1) << "the kernel and its base dictionaries beside the tests";
  }
  void TearDown() override {
    if (GetACP() != 936) return;
    ZUNFreeRecognition();
    CleanWindowsFolder();
  }
  static void CleanWindowsFolder() {
    std::filesystem::remove(program_testing::IniPath());
    program_testing::RemoveLearnedFiles();
  }

  UserStore Own() { return UserStore(*profiles_, platform::WindowsDirectory(), kGb); }

  // The dialog in `mode` on the Windows folder, answered by `drive`.
  INT_PTR Run(int mode, const std::function<void()>& drive = {}) {
    CSelectUserDlg dialog(context_, platform::WindowsDirectory(), mode);
    if (!drive) return dialog.DoModal();
    return dialog_driver::RunDriven([&] { return dialog.DoModal(); }, drive);
  }

  // Learns character `n` as the code 0xB0A1 + n, with the current user's files.
  static void Learn(int n) {
    std::array<std::uint16_t, 12> ignored{};
    ZUNRecognition(Character(n).data(), ignored.data(), 0xB0A1 + n);
  }

  static std::string Message(unsigned id) { return std::string(*zezividudu::FindString(0, id)); }

  wrendle::framework::CWinApp app_;
  std::unique_ptr<platform::ProfileStore> profiles_ = platform::MakeSystemProfileStore();
  UserDialogContext context_{*profiles_, kGb, 0, "test"};
};

// Ann (slot 1) is removed while she is the current user: the kernel takes
// Bob, so that its next learning writes no files of slot 1, which Cy, added
// next, takes without a trace of Ann.
TEST_F(UserFilesTest, RemovedCurrentUserLeavesNothingForTheNextUserOfHerSlot) {
  {
    auto own = Own();
    ASSERT_EQ(own.AddUser("Ann"), 1);
    ASSERT_EQ(own.AddUser("Bob"), 2);
    own.SetCurrentUser("Ann");
  }
  ASSERT_EQ(Run(CSelectUserDlg::kStartup), IDOK);
  Learn(0);
  ASSERT_EQ(RecordCount(WindowsFile("DBS0001.DBS")), 1) << "Ann's files";

  Run(CSelectUserDlg::kInteractive, [&] {
    HWND window = WaitForDialog(kCombo);
    ASSERT_NE(window, nullptr);
    Press(window, kRemove);
    HWND question = WaitForDialog(kMessageText, window);
    ASSERT_NE(question, nullptr);
    Press(question, IDOK);
    Press(WaitForDialog(kCombo), IDCANCEL);
  });
  EXPECT_FALSE(std::filesystem::exists(WindowsFile("DBS0001.DBS")));
  Learn(1);
  EXPECT_FALSE(std::filesystem::exists(WindowsFile("DBS0001.DBS")));
  EXPECT_FALSE(std::filesystem::exists(WindowsFile("SEGM0001.DBS")));
  EXPECT_FALSE(std::filesystem::exists(WindowsFile("INK0001.DBS")));
  EXPECT_EQ(RecordCount(WindowsFile("DBS0002.DBS")), 1) << "Bob learned it";
  EXPECT_EQ(Own().CurrentUser(), "Bob");
  EXPECT_EQ(Own().AddUser("Cy"), 1);
  EXPECT_FALSE(std::filesystem::exists(WindowsFile("DBS0001.DBS")));
}

// Ann imported from another folder over herself, the current user: the
// kernel learns on from the three imported records.
TEST_F(UserFilesTest, ImportOverTheCurrentUserThenLearningKeepsTheImportedRecords) {
  testing_support::TemporaryDirectory folder;
  {
    // Three records learned under slot 9, laid out there as Ann's (slot 1).
    ASSERT_EQ(ZUNAttachLearn("DBS0009.DBS", "SEGM0009.DBS", "INK0009.DBS", nullptr), 1);
    for (int n = 0; n < 3; ++n) Learn(n);
    UserStore there(*profiles_, folder.path().string(), kGb);
    ASSERT_EQ(there.AddUser("Ann"), 1);
    for (const char* name : {"DBS", "SEGM", "INK"})
      std::filesystem::copy_file(WindowsFile(std::string(name) + "0009.DBS"),
                                 folder.path() / (std::string(name) + "0001.DBS"));
    ASSERT_EQ(RecordCount(folder.File("DBS0001.DBS")), 3);
  }
  ASSERT_EQ(Own().AddUser("Ann"), 1);
  ASSERT_EQ(Run(CSelectUserDlg::kStartup), IDOK);
  Learn(5);
  ASSERT_EQ(RecordCount(WindowsFile("DBS0001.DBS")), 1);

  Run(CSelectUserDlg::kInteractive, [&] {
    HWND window = WaitForDialog(kCombo);
    ASSERT_NE(window, nullptr);
    Press(window, kImport);
    AnswerFileDialog(window, folder.File(kProfileName));
    HWND browse = WaitForDialog(kCombo, window);
    ASSERT_NE(browse, nullptr) << "the users of the folder";
    Press(browse, IDOK);
    HWND question = WaitForDialog(kMessageText, window);
    ASSERT_NE(question, nullptr) << "Ann is there already";
    Press(question, IDOK);
    Sleep(300);
    Press(WaitForDialog(kCombo), IDCANCEL);
  });
  ASSERT_EQ(RecordCount(WindowsFile("DBS0001.DBS")), 3) << "imported";
  Learn(6);
  EXPECT_EQ(RecordCount(WindowsFile("DBS0001.DBS")), 4);
  EXPECT_EQ(RecordCount(WindowsFile("SEGM0001.DBS")), 4);
}

// An export to a folder the user may not write says so.
TEST_F(UserFilesTest, ExportToAFolderThatCannotBeWrittenSaysSo) {
  testing_support::TemporaryDirectory folder;
  ASSERT_EQ(Own().AddUser("Ann"), 1);
  ASSERT_EQ(Run(CSelectUserDlg::kStartup), IDOK);
  Learn(0);
  const program_testing::ReadOnlyFolder read_only(folder.path().string());
  if (!read_only.made()) GTEST_SKIP() << "the host can't make a folder read-only here";
  std::string shown;
  Run(CSelectUserDlg::kInteractive, [&] {
    HWND window = WaitForDialog(kCombo);
    ASSERT_NE(window, nullptr);
    Press(window, kExport);
    AnswerFileDialog(window, folder.File(kProfileName));
    // The dialog is closed whatever came before, so that a failure ends.
    if (HWND message = WaitForDialog(kMessageText, window)) {
      shown = Text(GetDlgItem(message, kMessageText));
      Press(message, IDOK);
    }
    Press(WaitForDialog(kCombo), IDCANCEL);
  });
  EXPECT_EQ(shown, FillPlaces(Message(193), {"Ann"})) << "the failed export is told";
}

// A folder whose Big5 name ends in the character A5 5C: the export goes into
// it, not beside it into its parent.
TEST(Big5FolderTest, ExportGoesIntoAFolderWhoseNameEndsInTheByte5C) {
  if (GetACP() != 950) GTEST_SKIP() << "runs under the traditional Chinese system";
  wrendle::framework::CWinApp app;
  app.set_resource_handle(GetResourceHandle());
  testing_support::TemporaryDirectory parent;
  const std::string folder = parent.path().string() + "\\x\xA5\x5C";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder << ": error " << GetLastError();
  std::filesystem::remove(program_testing::IniPath());
  const auto profiles = platform::MakeSystemProfileStore();
  UserStore own(*profiles, platform::WindowsDirectory(), 2000);
  ASSERT_EQ(own.AddUser("Ann"), 1);
  std::ofstream(WindowsFile("DBS0001.DBS"), std::ios::binary) << "Ann's features";
  const UserDialogContext context{*profiles, 2000, 0, "test"};
  CSelectUserDlg dialog(context, platform::WindowsDirectory(), CSelectUserDlg::kInteractive);
  dialog_driver::RunDriven([&] { return dialog.DoModal(); },
                           [&] {
                             HWND window = WaitForDialog(kCombo);
                             ASSERT_NE(window, nullptr);
                             Press(window, kExport);
                             AnswerFileDialog(window, folder + "\\" + kProfileName);
                             Sleep(500);
                             Press(WaitForDialog(kCombo), IDCANCEL);
                           });
  EXPECT_EQ(ReadBytes(folder + "\\DBS0001.DBS"), "Ann's features");
  UserStore there(*profiles, folder, 2000, true);
  EXPECT_TRUE(there.FindUser("Ann"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(parent.path()), {}), 1)
      << "nothing beside the folder";
  std::filesystem::remove(program_testing::IniPath());
  std::filesystem::remove(WindowsFile("DBS0001.DBS"));
}

}  // namespace
