// The Select User dialog: picks the current user of the recognizer
// language and attaches its learning files, adds, renames and removes
// users, and copies a user's learning files to or from another folder.
#pragma once

#include <string>

#include "app/core/user_store.h"
#include "app/framework/dialog.h"

namespace wrendle::app {

struct UserDialogContext {
  platform::ProfileStore& profiles;
  int recognizer_language;
  int display_language;
  std::string title;  // caption of the dialog's questions
};

class CSelectUserDlg : public framework::CDialog {
 public:
  // Start-up mode chooses without being seen; browse mode only picks a name
  // of a foreign store and writes nothing there.
  enum Mode { kStartup = 0, kBrowse = -1, kInteractive = 1 };
  static constexpr UINT kTemplate = 185;

  CSelectUserDlg(const UserDialogContext& context, std::string folder, int mode, HWND parent = nullptr);

  const std::string& chosen_name() const { return name_; }
  // Ending unseen in start-up mode the dialog still gives its list the focus
  // first, as any dialog does. With the program's windows up, the hook
  // library would take that list for the window that text is written to (it
  // records the focus of every window but its owner's); such a run gives
  // none.
  void GiveNoFocus() { gives_focus_ = false; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  bool OnCommand(UINT id, UINT notify_code, HWND control) override;

 private:
  HWND Combo() const { return GetDlgItem(kCombo); }
  int FillUserList();
  std::string ComboText() const;
  std::string SelectedName() const;
  int FindItem(const std::string& name) const;
  void Attach(const std::string& name);
  int Ask(unsigned string_id, const std::string& name) const;
  void Tell(unsigned string_id, const std::string& name = "") const;
  void OnRemove();
  // After the current user's removal: attaches the user that is current now.
  void AttachAfterRemoval();
  void OnRename();
  void OnExport();
  void OnImport();

  static constexpr int kCombo = 1079;

  // A copy: a run of the dialog started while this one is open (start-up
  // mode, after a recognizer change or a training program) brings a context
  // of its own, and this one must outlive nothing.
  const UserDialogContext context_;
  UserStore store_;
  int mode_;
  std::string name_;
  bool gives_focus_ = true;
};

}  // namespace wrendle::app
