// The Select User dialog in this process, from the resource library's
// template, answered from a second thread that finds its windows: the
// refusals of bad and taken names, removal of the current user, the browse
// mode of an import, which only reads the foreign store, and the context a
// dialog keeps while another run starts.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "app/core/settings_file.h"
#include "app/framework/win_app.h"
#include "app/program/select_user_dlg.h"
#include "app/tests/wine/dialog_driver.h"
#include "app/zezividudu/string_table.h"
#include "app/zezividudu/zezividudu_api.h"
#include "tests/support/temporary_directory.h"

namespace {

using namespace wrendle::app;

// Control ids in the Select User template. The driver thread recognizes the dialog by its combo
// box, so each `WaitForDialog(kCombo)` finds the dialog again after a message box closes.
constexpr int kCombo = 1079;
constexpr int kRemove = 1084;
constexpr int kRename = 1085;
constexpr int kNameEdit = 1080;
// Message boxes are told apart from the Select User dialog by a control with this id, and their
// text is read from it.
constexpr int kMessageText = 0xFFFF;
// The same value goes to every UserStore and to the context, so the dialog and the checks agree on
// it.
constexpr int kGb = 4000;

using dialog_driver::Press;
using dialog_driver::Text;
using dialog_driver::WaitForDialog;

// Each test gets an empty temporary folder for the user store. The context's title "test" is the
// caption that the context test compares against.
class SelectUserDialogTest : public testing::Test {
 protected:
  // The dialog template comes from the app's resource handle. MissingTemplateIsNotASuccess points
  // it at the test executable instead, which makes DoModal fail.
  SelectUserDialogTest() { app_.set_resource_handle(GetResourceHandle()); }

  // Builds a new store over the test folder on each call. The checks after a run call it again to
  // see what the dialog left there.
  UserStore Store(bool read_only = false) {
    return UserStore(*profiles_, directory_.path().string(), kGb, read_only);
  }

  // Runs the dialog while `drive` answers it from another thread.
  INT_PTR Run(CSelectUserDlg& dialog, const std::function<void()>& drive) {
    // DoModal runs its message loop on this thread while `drive` answers from another thread.
    // `drive` must close every box it opens, or DoModal does not return.
    return dialog_driver::RunDriven([&] { return dialog.DoModal(); }, drive);
  }

  // The expected refusal text, looked up with language 0.
  static std::string Message(unsigned id) { return std::string(*zezividudu::FindString(0, id)); }

  wrendle::framework::CWinApp app_;
  testing_support::TemporaryDirectory directory_;
  std::unique_ptr<platform::ProfileStore> profiles_ = platform::MakeSystemProfileStore();
  UserDialogContext context_{*profiles_, kGb, 0, "test"};
};

// The comma is the separator of the stored "name,language,number" entries, as the stored user
// lines show. The refusal message must appear, and after its OK the dialog must still be open to
// be cancelled, with no user added.
TEST_F(SelectUserDialogTest, BadNameIsRefusedWithAMessage) {
  Store().AddUser("Ann");
  CSelectUserDlg dialog(context_, directory_.path().string(), CSelectUserDlg::kInteractive);
  std::string shown;
  const INT_PTR result = Run(dialog, [&] {
    HWND window = WaitForDialog(kCombo);
    ASSERT_NE(window, nullptr);
    SetDlgItemTextA(window, kCombo, "Bob,1");
    Press(window, IDOK);
    HWND message = WaitForDialog(kMessageText, window);
    ASSERT_NE(message, nullptr);
    shown = Text(GetDlgItem(message, kMessageText));
    Press(message, IDOK);
    Press(WaitForDialog(kCombo), IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(shown, Message(190));
  EXPECT_EQ(Store().UserCount(), 1);
}

// The program runs the dialog again in start-up mode while one may be open
// (after a recognizer change, or when the training program ends) with a
// context of that moment: the open dialog keeps the context it was given.
TEST_F(SelectUserDialogTest, TheOpenDialogKeepsItsContextWhenTheCallersChanges) {
  // The context lives on the heap so the driver thread can change it while the dialog is open. The
  // message caption must still read the title the dialog started with.
  auto context = std::make_unique<UserDialogContext>(context_);
  CSelectUserDlg dialog(*context, directory_.path().string(), CSelectUserDlg::kInteractive);
  std::string caption;
  Run(dialog, [&] {
    HWND window = WaitForDialog(kCombo);
    ASSERT_NE(window, nullptr);
    context->title = "another run";
    context->display_language = 2000;
    SetDlgItemTextA(window, kCombo, "Bob,1");
    Press(window, IDOK);
    HWND message = WaitForDialog(kMessageText, window);
    ASSERT_NE(message, nullptr);
    caption = Text(message);
    Press(message, IDOK);
    Press(WaitForDialog(kCombo), IDCANCEL);
  });
  EXPECT_EQ(caption, "test");
}

// "cpen" is both the proposed default name and a name already taken. Confirming the entry unedited
// must be refused and leave both user numbers unchanged.
TEST_F(SelectUserDialogTest, RenameOntoATakenNameChangesNothing) {
  auto store = Store();
  store.AddUser("Ann");
  store.AddUser("cpen");
  store.SetCurrentUser("Ann");
  CSelectUserDlg dialog(context_, directory_.path().string(), CSelectUserDlg::kInteractive);
  std::string shown;
  Run(dialog, [&] {
    HWND window = WaitForDialog(kCombo);
    ASSERT_NE(window, nullptr);
    Press(window, kRename);
    HWND entry = WaitForDialog(kNameEdit);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Text(GetDlgItem(entry, kNameEdit)), "cpen") << "the default name is proposed";
    Press(entry, IDOK);
    HWND message = WaitForDialog(kMessageText, window);
    ASSERT_NE(message, nullptr);
    shown = Text(GetDlgItem(message, kMessageText));
    Press(message, IDOK);
    Press(WaitForDialog(kCombo), IDCANCEL);
  });
  EXPECT_EQ(shown, "\"cpen\" is already in the User List.");
  EXPECT_EQ(Store().FindUser("Ann")->entry.number, 1);
  EXPECT_EQ(Store().FindUser("cpen")->entry.number, 2);
}

// Ann is current and shown in the combo. After the removal is confirmed, the current user must
// become Bob, the only user left.
TEST_F(SelectUserDialogTest, RemovingTheCurrentUserLeavesARealCurrentUser) {
  auto store = Store();
  store.AddUser("Ann");
  store.AddUser("Bob");
  store.SetCurrentUser("Ann");
  CSelectUserDlg dialog(context_, directory_.path().string(), CSelectUserDlg::kInteractive);
  Run(dialog, [&] {
    HWND window = WaitForDialog(kCombo);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Text(GetDlgItem(window, kCombo)), "Ann");
    Press(window, kRemove);
    HWND question = WaitForDialog(kMessageText, window);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(Text(GetDlgItem(question, kMessageText)), "Do you want to remove \"Ann\" from the User List?");
    Press(question, IDOK);
    Press(WaitForDialog(kCombo), IDCANCEL);
  });
  EXPECT_FALSE(Store().FindUser("Ann"));
  EXPECT_EQ(Store().CurrentUser(), "Bob");
}

// Browse mode must not write the store: the profile file is compared byte for byte. Index 1 of the
// combo is Bob, as the chosen name confirms.
TEST_F(SelectUserDialogTest, BrowseModeOnlyReadsTheForeignStore) {
  auto store = Store();
  store.AddUser("Ann");
  store.AddUser("Bob");
  store.SetCurrentUser("Ann");
  const std::string before = directory_.Read(kProfileName);
  CSelectUserDlg dialog(context_, directory_.path().string(), CSelectUserDlg::kBrowse);
  bool export_hidden = false;
  const INT_PTR result = Run(dialog, [&] {
    HWND window = WaitForDialog(kCombo);
    ASSERT_NE(window, nullptr);
    export_hidden = !IsWindowVisible(GetDlgItem(window, 1082));
    SendDlgItemMessageA(window, kCombo, CB_SETCURSEL, 1, 0);
    Press(window, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(export_hidden);
  EXPECT_EQ(dialog.chosen_name(), "Bob");
  EXPECT_EQ(directory_.Read(kProfileName), before);
}

// Start-up mode returns IDOK without any driver, so no window needs answering. The lower-case
// "bob" resolves to the stored "Bob", and that spelling becomes current.
TEST_F(SelectUserDialogTest, StartupModeChoosesTheCurrentUserUnseen) {
  auto store = Store();
  store.AddUser("Ann");
  store.AddUser("Bob");
  store.SetCurrentUser("bob");
  CSelectUserDlg dialog(context_, directory_.path().string(), CSelectUserDlg::kStartup);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.chosen_name(), "Bob");
  EXPECT_EQ(Store().CurrentUser(), "Bob");
}

// With an empty store, start-up mode adds "cpen" as user number 1 and makes it current.
TEST_F(SelectUserDialogTest, StartupModeWithoutUsersAddsTheDefaultUser) {
  CSelectUserDlg dialog(context_, directory_.path().string(), CSelectUserDlg::kStartup);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.chosen_name(), "cpen");
  EXPECT_EQ(Store().FindUser("cpen")->entry.number, 1);
  EXPECT_EQ(Store().CurrentUser(), "cpen");
}

// With no template, DoModal returns -1, and the store stays empty.
TEST_F(SelectUserDialogTest, MissingTemplateIsNotASuccess) {
  app_.set_resource_handle(GetModuleHandleA(nullptr));
  CSelectUserDlg dialog(context_, directory_.path().string(), CSelectUserDlg::kStartup);
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_EQ(Store().UserCount(), 0);
}

}  // namespace
