/*
 * Application start-up and shutdown. InitInstance runs a fixed sequence: single-instance mutex,
 * common controls, settings, start-up user choice, user code map, recognizer, resources and
 * language, recognition range and gesture, main frame, then hidden text windows. Any failure
 * returns false before startup_completed_ is set. The frame calls back through FrameServices to
 * change recognizer, language or user, and these methods keep settings_, the user map and the
 * recognizer engine in step. ExitInstance writes settings and the user map only after a completed
 * start-up, and shows a message box when a write fails.
 */
#include "app/program/wrendle_app.h"

#include <commctrl.h>

#include "app/program/recognizer_dlg.h"
#include "app/program/resource_text.h"
#include "app/win32/jebhook_library.h"
#include "app/win32/tablet_context.h"
#include "app/zezividudu/zezividudu_api.h"
#include "dispatcher/zunmain_api.h"
#include "platform/system_info.h"
#include "platform/text_compare.h"

namespace wrendle::app {
namespace {

// Every instance creates this same named mutex; a later instance finds that it already exists.
constexpr char kInstanceMutex[] = "Prevent Active Wrendle Instance";
// The class name by which a later instance finds the running instance's main window.
constexpr char kMainWindowClass[] = "ZEZIRAREVI";
constexpr unsigned kStringTitle = 16;
constexpr unsigned kStringFullWidth = 52;
constexpr unsigned kStringNoKernel = 70;
constexpr unsigned kStringKernelLoadFails = 71;
constexpr unsigned kStringSettingsNotSaved = 191;
constexpr unsigned kStringUserCodesNotSaved = 194;
constexpr int kIconMain = 31234;
// OR'd into the recognition range when comm_char is positive.
constexpr int kCommonCharacters = 0x4000;
constexpr size_t kAppNameSize = 64;

// Restores the running instance's window only when it is minimised; otherwise nothing is done.
void ActivateRunningInstance() {
  HWND window = FindWindowA(kMainWindowClass, nullptr);
  if (window != nullptr && IsIconic(window)) ::SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
}

}  // namespace

CWrendleApp::CWrendleApp()
    : CWinApp(kProfileName),
      settings_file_(profile_store(), kProfileName),
      hook_(MakeJebHookLibrary()),
      hook_owner_(MakeJebHookOwner()) {}

CWrendleApp::~CWrendleApp() {
  // The frame is destroyed before the mutex is released.
  main_frame_.reset();
  if (instance_mutex_ != nullptr) CloseHandle(instance_mutex_);
}

std::optional<std::string> CWrendleApp::LoadResString(unsigned id, int language) const {
  return app::LoadResString(id, language == -1 ? settings_.display_language : language);
}

int CWrendleApp::ShowMessage(unsigned string_id, UINT type) const {
  // A missing string shows an empty message.
  const std::string text = LoadResString(string_id).value_or("");
  return ::MessageBoxA(main_frame_ ? main_frame_->hwnd() : nullptr, text.c_str(), app_name_.c_str(), type);
}

void CWrendleApp::TellNotSaved(unsigned string_id, const std::string& path) const {
  // With "%s" as the fallback, only the path is shown when the string is missing.
  const std::string text = FormatWith(LoadResString(string_id).value_or("%s"), path);
  ::MessageBoxA(main_frame_ ? main_frame_->hwnd() : nullptr, text.c_str(), app_name_.c_str(),
                MB_OK | MB_ICONWARNING);
}

void CWrendleApp::ReportUserMapDamage() const {
  if (user_map_->damage().empty()) return;
  ::MessageBoxA(main_frame_ ? main_frame_->hwnd() : nullptr, user_map_->damage().c_str(), app_name_.c_str(),
                MB_OK | MB_ICONWARNING);
}

bool CWrendleApp::InitInstance() {
  // CreateMutexA also succeeds on an existing mutex and then reports ERROR_ALREADY_EXISTS, which
  // is what marks a second instance.
  instance_mutex_ = CreateMutexA(nullptr, TRUE, kInstanceMutex);
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    ActivateRunningInstance();
    return false;
  }
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  LoadSettings();
  // Cancelling the start-up user choice ends the program.
  if (!SelectUserAtStartup()) return false;

  // The map is created only after a user is chosen; CreateMainWindow needs it.
  user_map_ = std::make_unique<CUserMap>(platform::WindowsDirectory(), settings_.recognizer_language);
  // The user becomes the map's own, so that the codes trained for it are
  // saved under its name.
  user_map_->SetUser(settings_file_.CurrentUser());
  ReportUserMapDamage();

  // With no recognizer even after the recognizer dialog, the program tells the user and stops.
  if (InitRecognizer() == 0) {
    ShowMessage(kStringNoKernel, MB_OK);
    return false;
  }

  resource_module_ = GetResourceHandle();
  set_resource_handle(resource_module_);
  ApplyDisplayLanguage();
  RestrictToLanguage(settings_);
  // Adds the common-character flag when comm_char is set.
  SetRecognitionRange();
  // The saved gesture setting is in force from the start, as the setup
  // dialog shows it, not only after the dialog's OK.
  ZUNSetRecognizeGesture(settings_.use_gesture);
  SetDialogColors(RGB(192, 192, 192), RGB(0, 0, 0));

  if (!CreateMainWindow()) return false;
  CreateTextWindows();
  // Passes the saved character pitch to the recognizer engine.
  ZUNCutSetting(settings_.char_pitch);
  // Set last, so ExitInstance writes nothing after a partial start-up.
  startup_completed_ = true;
  return true;
}

void CWrendleApp::LoadSettings() {
  // The system default language and the primary screen size are given to the settings file's load.
  settings_ =
      settings_file_.Load(SystemLanguageCode(GetSystemDefaultLangID()), platform::PrimaryScreenSize());
  // Cleared so ApplyDisplayLanguage does nothing until InitInstance sets the resource module.
  resource_module_ = nullptr;
  app_name_ = LoadResString(kStringTitle).value_or("wrendle32");
  // With no system language saved, the recognizer dialog is shown to set one.
  if (settings_.system_language == kNoSystemLanguage) {
    CRecognizerDlg dialog(settings_);
    dialog.DoModal();
  }
}

INT_PTR CWrendleApp::RunSelectUser(int mode, HWND parent, std::string* chosen) {
  const UserDialogContext context{profile_store(), settings_.recognizer_language, settings_.display_language,
                                  app_name_};
  // Remembered so the window that was in front can be put back after a start-up-mode run.
  const HWND foreground = GetForegroundWindow();
  CSelectUserDlg dialog(context, platform::WindowsDirectory(), mode, parent);
  // After the start-up (whose last run, the pad's, comes with the main
  // window) start-up mode gives no focus.
  if (mode == CSelectUserDlg::kStartup && startup_completed_) dialog.GiveNoFocus();
  const INT_PTR result = dialog.DoModal();
  if (chosen != nullptr) *chosen = dialog.chosen_name();
  // Ending unseen in start-up mode, the dialog still activates another
  // window of the program: the window that was in front stays there.
  if (mode == CSelectUserDlg::kStartup && foreground != nullptr && GetForegroundWindow() != foreground)
    SetForegroundWindow(foreground);
  return result;
}

std::string CWrendleApp::SelectUser(bool interactive) {
  std::string chosen;
  const INT_PTR result =
      interactive
          ? RunSelectUser(CSelectUserDlg::kInteractive,
                          main_frame_ && main_frame_->pad() ? main_frame_->pad()->hwnd() : nullptr, &chosen)
          : RunSelectUser(CSelectUserDlg::kStartup, nullptr, &chosen);
  // A cancel returns an empty name and leaves the map's user unchanged.
  if (result != IDOK) return {};
  // The codes trained from now on are the chosen user's; those of the user
  // before are saved first (should that fail, they stay with that user,
  // and the save at exit tells of it). The user the map already has (the
  // pad's start-up run finds the one InitInstance loaded) is not read again.
  if (user_map_ && !platform::SameTextIgnoringCase(user_map_->user(), chosen)) user_map_->SetUser(chosen);
  return chosen;
}

bool CWrendleApp::SelectUserAtStartup() {
  // A missing template (-1) ends the start-up as a cancel does.
  return RunSelectUser(CSelectUserDlg::kStartup, nullptr) == IDOK;
}

int CWrendleApp::InitRecognizer() {
  // On a first failure the recognizer dialog is shown. The kernel is then checked, and
  // initialisation is retried once.
  if (ZUNInitRecognition(settings_.recognizer_language, settings_.cursive) == 0) {
    CRecognizerDlg dialog(settings_);
    dialog.DoModal();
    if (!HasKernel(settings_.recognizer_language)) return 0;
    if (ZUNInitRecognition(settings_.recognizer_language, settings_.cursive) == 0) return 0;
  }
  // The full-width table is string 52 in the recognizer language, or empty when it is missing.
  settings_.full_width_table = LoadResString(kStringFullWidth, settings_.recognizer_language).value_or("");
  return 1;
}

int CWrendleApp::ChangeRecognizer(int language, int mode) {
  // On failure the previous language and mode are initialised again, and settings_ keeps the old
  // pair.
  if (ZUNInitRecognition(language, mode) == 0) {
    ShowMessage(kStringKernelLoadFails, MB_OK);
    ZUNInitRecognition(settings_.recognizer_language, settings_.cursive);
    return 0;
  }
  settings_.recognizer_language = language;
  settings_.cursive = mode;
  settings_.full_width_table = LoadResString(kStringFullWidth, language).value_or("");
  SetRecognitionRange();
  ApplyDisplayLanguage();
  if (main_frame_) main_frame_->RebuildLanguageData();
  // Runs the start-up user choice again for the new language; its result is not used.
  SelectUserAtStartup();
  // language was assigned just above, so a successful switch returns 1.
  return settings_.recognizer_language == language ? 1 : 0;
}

void CWrendleApp::SetRecognitionRange() {
  // For example, range 0x0003 with comm_char 1 sets 0x4003; with comm_char 0 it sets 0x0003.
  ZUNSetRange(settings_.comm_char > 0 ? settings_.range | kCommonCharacters : settings_.range);
}

void CWrendleApp::ApplyRecognizerSettings() {
  // Unlike SetRecognitionRange, this passes the range without the common-character flag.
  ZUNSetRange(settings_.range);
  ZUNSetRecognizeGesture(settings_.use_gesture);
}

void CWrendleApp::ApplyDisplayLanguage() {
  // Does nothing until InitInstance has set the resource module.
  if (resource_module_ == nullptr) return;
  if (HasKernel(settings_.display_language)) settings_.display_language = settings_.recognizer_language;
  char name[kAppNameSize];
  // The buffer holds at most 63 characters plus the terminator; on failure the previous app name
  // is kept.
  if (LoadStringEx(static_cast<unsigned short>(settings_.display_language), kStringTitle, name,
                   kAppNameSize - 1) > 0) {
    app_name_ = name;
  }
  if (main_frame_) main_frame_->ApplyLanguage();
}

bool CWrendleApp::CreateMainWindow() {
  // The driver, the context and the frame hold references to these members, so each must exist
  // before the next is built; user_map_ is dereferenced here.
  driver_ = std::make_unique<RecognitionDriver>(dispatcher_, *user_map_, settings_, &taps_);
  context_ = std::make_unique<ProgramContext>(
      ProgramContext{settings_, *user_map_, dispatcher_, *hook_, *driver_, nullptr});
  main_frame_ = std::make_unique<CWrendleFrame>(*context_, *hook_owner_, *this, panes_);
  HICON icon = LoadIconA(GetResourceHandle(), MAKEINTRESOURCEA(kIconMain));
  // If the frame cannot be created, the main window is cleared before the frame is destroyed, so
  // no dangling pointer remains.
  if (!main_frame_->Create(icon)) {
    set_main_window(nullptr);
    main_frame_.reset();
    return false;
  }
  set_main_window(main_frame_.get());
  return true;
}

void CWrendleApp::CreateTextWindows() {
  rich_edit_library_ = LoadLibraryA("Riched20.dll");
  // Without the rich edit library, neither text window is created and the context's rich_edit
  // stays null.
  if (rich_edit_library_ == nullptr) return;
  // Both windows are hidden zero-size children of the main frame.
  rich_edit_ = CreateWindowExA(0, "RichEdit20W", "", WS_CHILD, 0, 0, 0, 0, main_frame_->hwnd(), nullptr,
                               Instance(), nullptr);
  context_->rich_edit = rich_edit_;
  edit_ =
      CreateWindowExA(0, "Edit", "", WS_CHILD, 0, 0, 0, 0, main_frame_->hwnd(), nullptr, Instance(), nullptr);
}

int CWrendleApp::ExitInstance() {
  if (startup_completed_) {
    if (rich_edit_library_ != nullptr) FreeLibrary(rich_edit_library_);
    rich_edit_library_ = nullptr;
    if (!settings_file_.Save(settings_))
      TellNotSaved(kStringSettingsNotSaved, platform::JoinPath(platform::WindowsDirectory(), kProfileName));
    resource_module_ = nullptr;
    if (user_map_ && !user_map_->Save()) {
      // A map that is not damaged gets the generic not-saved message; a damaged one shows its
      // damage text.
      if (user_map_->damage().empty()) {
        TellNotSaved(kStringUserCodesNotSaved, user_map_->FilePath());
      } else {
        ReportUserMapDamage();
      }
    }
  }
  // The map is released whether or not start-up completed.
  user_map_.reset();
  // The ink box's tablet contexts closed with their windows.
  UnloadTabletLibrary();
  return CWinApp::ExitInstance();
}

}  // namespace wrendle::app
