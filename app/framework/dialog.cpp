/*
 * Runs a dialog from a resource template, modally through DialogBoxParamA or modelessly through
 * CreateDialogParamA, with a CreationScope held during creation; Create treats a window that
 * hwnd() does not then report as unbound. WindowProc turns WM_INITDIALOG, OK and Cancel into
 * virtual calls and applies the application's dialog colours. A modeless dialog is registered with
 * the application when created and removed when destroyed, so the message loop can pass it
 * keyboard messages. modal_ decides both that registration and how EndDialog closes the window.
 */
#include "app/framework/dialog.h"

#include "app/framework/win_app.h"

namespace wrendle::framework {
namespace {

// The dialog window is subclassed to its CDialog, which handles everything;
// the dialog manager's procedure only gives the default handling.
INT_PTR CALLBACK DefaultDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Templates load from the application's resource handle when an application object exists,
// otherwise from the program's own module.
HINSTANCE ResourceModule() {
  const CWinApp* app = CWinApp::Current();
  return app != nullptr ? app->resource_handle() : CWinApp::Instance();
}

}  // namespace

CDialog::~CDialog() {
  // A modeless dialog destroyed normally has already left the application's list in OnDestroy;
  // removing it again changes nothing, because RemoveModelessDialog erases only matching entries.
  if (!modal_ && hwnd() != nullptr) {
    if (CWinApp* app = CWinApp::Current()) app->RemoveModelessDialog(hwnd());
  }
}

INT_PTR CDialog::DoModal() {
  // A CDialog that already owns a window cannot run a second time; -1 is also DialogBoxParamA's
  // own failure value.
  if (hwnd() != nullptr) return -1;
  modal_ = true;
  CreationScope scope(this);
  return DialogBoxParamA(ResourceModule(), MAKEINTRESOURCEA(template_id_), parent_, &DefaultDialogProc, 0);
}

bool CDialog::Create() {
  if (hwnd() != nullptr) return false;
  modal_ = false;
  HWND dialog = nullptr;
  {
    CreationScope scope(this);
    dialog = CreateDialogParamA(ResourceModule(), MAKEINTRESOURCEA(template_id_), parent_, &DefaultDialogProc, 0);
  }
  // A window was created but not attached to this object, so it is destroyed rather than left
  // unowned, and Create reports failure.
  if (dialog != nullptr && dialog != hwnd()) ::DestroyWindow(dialog);  // never bound
  if (dialog == nullptr || dialog != hwnd()) return false;
  if (CWinApp* app = CWinApp::Current()) app->AddModelessDialog(dialog);
  return true;
}

void CDialog::EndDialog(INT_PTR result) {
  if (hwnd() == nullptr) return;
  if (modal_) {
    ::EndDialog(hwnd(), result);
  } else {
    DestroyWindow();
  }
}

void CDialog::OnDestroy() {
  if (!modal_) {
    if (CWinApp* app = CWinApp::Current()) app->RemoveModelessDialog(hwnd());
  }
  CWnd::OnDestroy();
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      // The dialog manager sets the default focus when the result is TRUE.
      return OnInitDialog() ? TRUE : FALSE;
    case WM_COMMAND:
      // OK acts only on a button-click notification, while any WM_COMMAND carrying IDCANCEL
      // cancels, whatever its notification code.
      if (LOWORD(wparam) == IDOK && HIWORD(wparam) == BN_CLICKED) {
        OnOK();
        return 0;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        OnCancel();
        return 0;
      }
      return CWnd::WindowProc(message, wparam, lparam);
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // The program's dialog colours, when it has set them.
      const CWinApp* app = CWinApp::Current();
      // When SetDialogColors has not been called, the default handling keeps the system colours.
      if (app == nullptr || app->dialog_brush() == nullptr) return CWnd::WindowProc(message, wparam, lparam);
      const auto dc = reinterpret_cast<HDC>(wparam);
      SetTextColor(dc, app->dialog_text());
      SetBkColor(dc, app->dialog_background());
      // The brush paints the background and stays owned by the application, which deletes it when
      // it is replaced or destroyed.
      return reinterpret_cast<LRESULT>(app->dialog_brush());
    }
    default:
      return CWnd::WindowProc(message, wparam, lparam);
  }
}

}  // namespace wrendle::framework
