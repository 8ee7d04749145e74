/*
 * Implements the process's application object. The constructor publishes it through a file-level
 * pointer that Current returns, and RunApplication runs InitInstance, Run and ExitInstance in that
 * order. Run pumps the thread's messages and offers each one first to the registered modeless
 * dialogs. The dialog brush and colours kept here are read by dialog windows, and the profile
 * calls forward to a system profile store under profile_name_.
 */
#include "app/framework/win_app.h"

#include <algorithm>

namespace wrendle::framework {
namespace {

// Holds the most recently constructed application; only that same object's destructor clears it.
CWinApp* g_app = nullptr;

}  // namespace

CWinApp::CWinApp(std::string profile_name)
    : profile_name_(std::move(profile_name)), profile_(platform::MakeSystemProfileStore()) {
  g_app = this;
}

CWinApp::~CWinApp() {
  // An older object destroyed after a newer one took over leaves the pointer alone.
  if (g_app == this) g_app = nullptr;
  if (dialog_brush_ != nullptr) DeleteObject(dialog_brush_);
}

void CWinApp::SetDialogColors(COLORREF background, COLORREF text) {
  const HBRUSH brush = CreateSolidBrush(background);
  // If the brush cannot be made, the earlier brush and colours stay in force.
  if (brush == nullptr) return;
  if (dialog_brush_ != nullptr) DeleteObject(dialog_brush_);
  dialog_brush_ = brush;
  dialog_background_ = background;
  dialog_text_ = text;
}

CWinApp* CWinApp::Current() { return g_app; }

HINSTANCE CWinApp::Instance() { return GetModuleHandleA(nullptr); }

bool CWinApp::Enable3dControls() {
  // Reads the subsystem version from the PE headers of the loaded image: e_lfanew in the DOS
  // header is the offset of the NT headers from the image base.
  const auto* image = reinterpret_cast<const BYTE*>(Instance());
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  return nt->OptionalHeader.MajorSubsystemVersion >= 4;
}

void CWinApp::AddModelessDialog(HWND dialog) { modeless_dialogs_.push_back(dialog); }

void CWinApp::RemoveModelessDialog(HWND dialog) {
  modeless_dialogs_.erase(std::remove(modeless_dialogs_.begin(), modeless_dialogs_.end(), dialog),
                          modeless_dialogs_.end());
}

int CWinApp::Run() {
  MSG message;
  for (;;) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    // GetMessageA returns 0 for WM_QUIT, whose wParam becomes the exit code.
    if (got == 0) {
      exit_code_ = static_cast<int>(message.wParam);
      return exit_code_;
    }
    // -1 signals an error; the loop ends with whatever exit code is already stored.
    if (got == -1) return exit_code_;
    // any_of stops at the first dialog whose IsDialogMessageA takes the message, and a taken
    // message skips translation and dispatch.
    const bool for_dialog = std::any_of(modeless_dialogs_.begin(), modeless_dialogs_.end(),
                                        [&](HWND dialog) { return IsDialogMessageA(dialog, &message) != FALSE; });
    if (for_dialog) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

int CWinApp::GetProfileInt(const std::string& section, const std::string& key, int default_value) const {
  return profile_->GetInt(profile_name_, section, key, default_value);
}

bool CWinApp::WriteProfileInt(const std::string& section, const std::string& key, int value) {
  // The integer is stored as decimal text; GetProfileInt reads it back through the store's GetInt.
  return profile_->WriteString(profile_name_, section, key, std::to_string(value));
}

std::string CWinApp::GetProfileString(const std::string& section, const std::string& key,
                                      const std::string& default_value) const {
  // A missing entry yields default_value.
  return profile_->GetString(profile_name_, section, key).value_or(default_value);
}

bool CWinApp::WriteProfileString(const std::string& section, const std::string& key, const std::string& value) {
  return profile_->WriteString(profile_name_, section, key, value);
}

int RunApplication(CWinApp& app) {
  // No exception leaves the program's entry point.
  try {
    // Run's return value is dropped here; the exit code reaches the caller through ExitInstance,
    // which by default returns the exit_code_ that Run set.
    if (app.InitInstance()) app.Run();
    return app.ExitInstance();
  } catch (...) {
    // Any exception from the three calls becomes exit code 1.
    return 1;
  }
}

}  // namespace wrendle::framework
