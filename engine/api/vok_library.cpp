/*
 * Holds one process's engine library state: the registry, the data folders, the user list and
 * current user, the parameters, and the engine behind a gate. InitializeEx checks the folders and
 * loads the user list and current user under the users lock. It then builds the engine in stages:
 * resource store, result queue, homophone map, back-end models, grammar recognizer, script
 * converter, shared data, and the recognizers the flags ask for. Only after all of that does it
 * open the gate and add one to the instance count shared between processes. Worker calls enter the
 * gate through WithEngine, so the engine stays in place while they run, and Destroy closes the
 * gate before tearing everything down. The lifecycle lock is always taken before the users lock.
 */
#include "engine/api/vok_library.h"

#include <cstring>
#include <new>

#include "engine/SyllableLatticeEngine/converter_files.h"
#include "engine/api/engine_defaults.h"
#include "engine/api/shared_section.h"
#include "engine/api/user_settings.h"
#include "engine/core/files/messages.h"
#include "engine/core/lexicon/lexicon.h"
#include "platform/file_access.h"
#include "platform/folder_listing.h"

namespace vok::api {
namespace {

// The bytes the caller's buffer of __VOKGetUserWavePath holds.
constexpr std::size_t kWavePathBytes = 260;
// Command lines of the tools are refused beyond this many bytes.
constexpr std::size_t kMaxToolCommandLine = 1024;
// LaunchTool maps tool numbers 1 to 5 onto this table by subtracting one.
constexpr const char* kTools[] = {"Fennoy.exe", "Vorlam.exe", "Huskett.exe", "Tambrel.exe", "Pordwin.exe"};

bool IsAbsolute(const std::string& path) {
#if defined(_WIN32)
  // Accepts a drive path such as "C:\x" or "C:/x", or a path starting with two backslashes. A
  // drive-relative path such as "C:x" does not count.
  return (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) ||
         (path.size() >= 2 && path[0] == '\\' && path[1] == '\\');
#else
  return !path.empty() && path[0] == '/';
#endif
}

// One count less, never below zero.
std::uint32_t DecrementShared() {
  auto& count = SharedSection().instance_count;
  std::uint32_t current = count.load();
  // A failed compare_exchange reloads current and the loop tries again. At zero the loop stops, so
  // the count never wraps.
  while (current > 0 && !count.compare_exchange_weak(current, current - 1)) {
  }
  // Returns the count after the step: 1 gives 0, and 0 stays 0 with nothing written.
  return current > 0 ? current - 1 : 0;
}

}  // namespace

// folders_ reads paths through registry_, which is declared before it and so built first.
VokLibrary::VokLibrary(const LibraryEnvironment& environment)
    : registry_(environment.machine_registry, environment.user_registry),
      folders_(registry_),
      speech_check_(environment.speech_check),
      notifier_(environment.windows, environment.sleep) {}

VokLibrary::~VokLibrary() {
  // Destroying the object shuts a started engine down first.
  if (started()) Destroy();
}

VokStatus VokLibrary::EnsureUserList() {
  if (users_) return kVokOk;
  // The list is built once and kept; the lexicon folder and pronunciation file are the dialect
  // requirements set before the first scan.
  users_ = std::make_unique<CUserList>(folders_, speech_check_);
  users_->RebuildDialects({kLexiconFolder, kPron});
  return users_->Scan();
}

VokStatus VokLibrary::RegisteredUser(VokUserRecord* user) {
  // A missing or empty list is reported before the registry is read at all.
  if (users_ == nullptr || users_->users().empty()) return kVokNoUsers;
  const auto name = registry_.CurrentUserName();
  if (!name) return kVokNoCurrentUser;
  const VokUserRecord* record = users_->Find(*name);
  if (record == nullptr) return kVokNoCurrentUser;
  *user = *record;
  return kVokOk;
}

VokStatus VokLibrary::ReadCurrentUser() {
  // The current user is cleared first, so any failure leaves no current user.
  current_user_.reset();
  VokUserRecord user;
  const VokStatus status = RegisteredUser(&user);
  if (status == kVokOk) current_user_ = user;
  return status;
}

RecognizerPresence VokLibrary::Presence(const EngineGate::Pass& pass) const {
  RecognizerPresence presence;
  presence.started = static_cast<bool>(pass);
  // Short-circuiting means engine_ is touched only when the pass is held; without one, every field
  // is false.
  presence.pen = pass && engine_->pen != nullptr;
  presence.keyboard = pass && engine_->keyboard != nullptr;
  presence.speech = pass && engine_->speech != nullptr;
  // Dictation can be reported only when a speech recognizer exists.
  presence.dictation = presence.speech && engine_->speech->dictation();
  return presence;
}

std::string VokLibrary::PrefsPath() {
  std::lock_guard<std::mutex> lock(users_mutex_);
  // The path is empty when there is no current user.
  return current_user_ ? std::string(current_user_->path) + "/Prefs" : std::string();
}

std::optional<VokUserRecord> VokLibrary::current_user() {
  std::lock_guard<std::mutex> lock(users_mutex_);
  return current_user_;
}

bool VokLibrary::holds_user_list() {
  std::lock_guard<std::mutex> lock(users_mutex_);
  return users_ != nullptr;
}

VokStatus VokLibrary::InitializeEx(std::uint32_t flags) {
  std::lock_guard<std::mutex> lock(lifecycle_mutex_);
  // A second start-up returns kVokOk without changing anything, and its flags are ignored.
  if (started()) return kVokOk;
  VokStatus status = kVokOk;
  std::optional<VokUserRecord> user;
  const auto data = folders_.FolderPath(kDataFolder);
  const auto users = folders_.FolderPath(kUsersFolder);
  // Both folders must resolve to a path and exist as folders before any user is read.
  if (!data || !users || !platform::IsFolder(*data) || !platform::IsFolder(*users)) {
    status = kVokFolderMissing;
  } else {
    std::lock_guard<std::mutex> users_lock(users_mutex_);
    // The list is rebuilt on every start-up, so users added since the last one are seen.
    users_.reset();
    status = EnsureUserList();
    if (status == kVokOk) status = ReadCurrentUser();
    // The user is copied out under the lock, because BuildEngine runs without it and SetUpEngine
    // takes that lock itself to read speaker_.
    user = current_user_;
  }
  if (status == kVokOk) {
    // user is set here, because a kVokOk status means ReadCurrentUser succeeded.
    engine_ = BuildEngine(*user, flags, &status);
    // A set-up that failed is torn down as shut-down tears an engine down:
    // the user list goes too.
    if (status != kVokOk) {
      std::lock_guard<std::mutex> users_lock(users_mutex_);
      users_.reset();
    }
  }
  if (status == kVokOk) {
    {
      std::lock_guard<std::mutex> users_lock(users_mutex_);
      speaker_ = 0;
    }
    // The shared count goes up before the gate opens, and only on success.
    SharedSection().instance_count.fetch_add(1);
    gate_.Open();
  }
  // The parameter defaults are written on every start-up attempt that gets past the started check,
  // including failed ones.
  parameters_.WriteDefaults();
  return status;
}

std::unique_ptr<CEngine> VokLibrary::BuildEngine(const VokUserRecord& user, std::uint32_t flags,
                                                 VokStatus* status) {
  // The nothrow form turns a failed allocation into kVokOutOfMemory instead of an exception.
  std::unique_ptr<CEngine> engine(new (std::nothrow) CEngine);
  if (!engine) {
    *status = kVokOutOfMemory;
    return nullptr;
  }
  // Any stage that throws ends the set-up: bad_alloc becomes kVokOutOfMemory and anything else
  // kVokInternalFailure.
  try {
    *status = SetUpEngine(*engine, user, flags);
  } catch (const std::bad_alloc&) {
    *status = kVokOutOfMemory;
  } catch (...) {
    *status = kVokInternalFailure;
  }
  if (*status == kVokOk) return engine;
  // Only what was built is torn down.
  vok::SetLogResources(nullptr);
  // Returning null destroys the engine together with every member it built so far.
  return nullptr;
}

VokStatus VokLibrary::SetUpEngine(CEngine& engine, const VokUserRecord& user, std::uint32_t flags) {
  const auto dialect = static_cast<std::int32_t>(user.dialect);
  // Folder number -1 asks for the dialect's own data folder, which later steps both merge from and
  // load.
  const auto data_folder = folders_.FilePath(-1, dialect);
  if (!data_folder) return kVokFolderMissing;
  // One store for the whole engine: its defaults with the dialect folder's
  // own settings over them.
  engine.resources = std::make_unique<vok::Resources>();
  // Defaults are written first and the folder's settings merged afterwards, so the folder's values
  // win.
  WriteEngineDefaults(*engine.resources, folders_, user.dialect, user.script);
  MergeFolderResources(*engine.resources, *data_folder);
  // The message printer's verbosity is the store's System.Verbosity.
  vok::SetLogResources(engine.resources.get());
  engine.queue = std::make_unique<CResultQueue>(notifier_, records_);
  if (!engine.queue->Start()) return kVokInternalFailure;
  const auto map = folders_.FilePath(kHMap, dialect);
  engine.homophones = std::make_unique<CHomophoneMap>();
  // A map path that does not resolve and a map that fails to load both give kVokInternalFailure.
  if (!map || engine.homophones->Load(*map) != kVokOk) return kVokInternalFailure;
  // The back end's models; the lexicon comes with the shared data set.
  engine.backend = std::make_unique<vok::CLMBackendEngine>();
  engine.backend->LoadModels(*engine.resources);
  // A back end with no core after LoadModels means its models did not load.
  if (engine.backend->core() == nullptr) return kVokSetUpFailed;
  engine.grammar_recognizer = std::make_unique<CGrammarRecognizer>(
      *engine.resources, engine.backend->core(), engine.backend->page(), engine.language_mutex);
  // This may be null; ConvertScript then answers kVokInternalFailure.
  engine.script_converter = MakeScriptConverter(*engine.resources);
  // The data set's own defaults (they take back the lexicon keys that
  // pointed the converter at its files), the dialect's settings over them.
  std::uint32_t speaker = 0;
  {
    std::lock_guard<std::mutex> lock(users_mutex_);
    // The speaker word is read under the users lock, which InitializeEx does not hold during
    // BuildEngine.
    speaker = speaker_;
  }
  WriteSharedDataDefaults(*engine.resources, user.path, *data_folder, speaker);
  // The second merge puts the folder's settings back over the shared-data defaults written just
  // before it.
  MergeFolderResources(*engine.resources, *data_folder);
  engine.data = std::make_unique<CEngineData>();
  const VokStatus loaded = engine.data->Load(user.path, *data_folder, *engine.resources,
                                             engine.backend->core(), engine.backend->page());
  if (loaded != kVokOk) return loaded;
  // The back end and the grammar recognizer both use the lexicon that the shared data loaded.
  engine.backend->SetLexicon(engine.data->lexicon());
  engine.grammar_recognizer->SetLexicon(engine.data->lexicon());
  // The cache model sizes itself on the core model's words, which the
  // lexicon brought.
  engine.backend->InitCacheLM(*engine.resources);
  // The recognizers come last because their context reaches into the finished engine.
  return BuildRecognizers(engine, user, flags);
}

// The converter reads the engine's store, in which its files in the "Data"
// folder are named.
std::unique_ptr<vok::CPCSystem> VokLibrary::MakeScriptConverter(vok::Resources& resources) {
  const auto data = folders_.FolderPath(kDataFolder);
  // Without the character map there is no converter, and that is not treated as a failure.
  if (!data || !platform::PathExists(*data + kFolderSeparator + vok::ConverterFiles::kCharacterMap))
    return nullptr;
  // The file names go into the store first, because the converter reads them from there.
  vok::PutConverterFiles(*data, &resources);
  return std::make_unique<vok::CPCSystem>(resources);
}

VokStatus VokLibrary::BuildRecognizers(CEngine& engine, const VokUserRecord& user, std::uint32_t flags) {
  const ControllerContext context{engine, notifier_, records_};
  VokStatus status = kVokOk;
  // Each recognizer is built only when its flag bit is set. The first failure returns at once, and
  // recognizers already built stay in the engine until it is destroyed.
  if ((flags & kKeyboardRecognizerFlag) != 0) {
    engine.keyboard = CKeyboardRecognizer::Create(context, &status);
    if (status != kVokOk) return status;
  }
  if ((flags & kPenRecognizerFlag) != 0) {
    const auto data = folders_.FolderPath(kDataFolder);
    engine.pen = CPenRecognizer::Create(
        context, *data + kFolderSeparator + vok::ConverterFiles::kCharacterMap, &status);
    if (status != kVokOk) return status;
  }
  if ((flags & (kDictationFlag | kCommandGrammarsFlag)) != 0) {
    // The buffer is sized for the 260-byte contract of GetUserWavePath, and that call also creates
    // the folder.
    char wave_folder[kWavePathBytes] = {};
    if (GetUserWavePath(user.path, wave_folder) != kVokOk) return kVokFileMissing;
    engine.speech = CSpeechRecognizer::Create(
        context, parameters_, audio_devices_(), wave_folder, (flags & kDictationFlag) != 0,
        [this] {
          std::uint16_t first = 0, second = 0;
          GetAudioLevels(&first, &second);
        },
        &status);
    if (status != kVokOk) return status;
    // The grammar manager exists only when a speech recognizer was built.
    engine.grammars = std::make_unique<CGrammarManager>(engine.grammar_recognizer.get());
  }
  return kVokOk;
}

std::uint32_t VokLibrary::Destroy() {
  std::lock_guard<std::mutex> lock(lifecycle_mutex_);
  // From here every call finds the engine not started; the calls that found
  // it started end first.
  const bool was_started = gate_.Close();
  // The notifier is in stopping mode only while the engine is being torn down.
  notifier_.SetStopping(true);
  // The printer is detached before the store it points at is freed.
  if (engine_) vok::SetLogResources(nullptr);
  engine_.reset();
  notifier_.SetStopping(false);
  {
    std::lock_guard<std::mutex> users_lock(users_mutex_);
    users_.reset();
  }
  // Returns the count after this process's share is given back; if the engine was not started, the
  // count is returned unchanged.
  return was_started ? DecrementShared() : SharedSection().instance_count.load();
}

void VokLibrary::AbandonAtProcessExit() {
  // Takes no lock and decrements only when the gate was open.
  if (gate_.Abandon()) DecrementShared();
}

DictationBeams* VokLibrary::Beams(const EngineGate::Pass& pass) const {
  return pass ? engine_->speech.get() : nullptr;
}

VokStatus VokLibrary::SetParam(std::uint32_t id, std::uint32_t value) {
  const EngineGate::Pass pass = gate_.Enter();
  // Parameters work even without an engine; Presence and Beams tell them what is running at the
  // moment of the call.
  return parameters_.Set(id, value, Presence(pass), Beams(pass));
}

VokStatus VokLibrary::GetParam(std::uint32_t id, std::uint32_t* value) {
  const EngineGate::Pass pass = gate_.Enter();
  return parameters_.Get(id, value, Presence(pass), Beams(pass));
}

VokStatus VokLibrary::SetNotification(platform::WindowHandle window) {
  if (!started()) return kVokNotStarted;
  // Unlike the user calls, this one refuses a handle the window system does not recognise.
  if (!notifier_.windows().IsWindow(window)) return kVokNoWindow;
  notifier_.SetWindow(window);
  return kVokOk;
}

VokStatus VokLibrary::GetNumUsers(std::uint32_t* count) {
  if (!started()) return kVokNotStarted;
  if (count == nullptr) return kVokBadArgument;
  std::lock_guard<std::mutex> lock(users_mutex_);
  *count = users_ ? static_cast<std::uint32_t>(users_->users().size()) : 0;
  return kVokOk;
}

VokStatus VokLibrary::GetUsers(std::uint32_t* count, VokUserRecord* users) {
  if (!started()) return kVokNotStarted;
  if (count == nullptr) return kVokBadArgument;
  // On the way in, *count is the caller's capacity; on the way out, it is the number copied. With
  // capacity 2 and 5 users, 2 are copied; a null array copies none and still returns kVokOk.
  const std::uint32_t capacity = *count;
  *count = 0;
  std::lock_guard<std::mutex> lock(users_mutex_);
  if (users_ == nullptr || users == nullptr) return kVokOk;
  for (const VokUserRecord& record : users_->users()) {
    if (*count >= capacity) break;
    users[(*count)++] = record;
  }
  return kVokOk;
}

VokStatus VokLibrary::GetCurrentUserInfo(VokUserRecord* user) {
  if (!started()) return kVokNotStarted;
  if (user == nullptr) return kVokBadArgument;
  // The user the registry names now, which another process may have
  // changed; the running engine keeps the user it started with.
  std::lock_guard<std::mutex> lock(users_mutex_);
  // The lock is held across RegisteredUser, which reads the list.
  return RegisteredUser(user);
}

VokStatus VokLibrary::SetCurrentUserChecked(const char* name) {
  // The count is shared by all processes, so an engine started in any of them, this one included,
  // blocks the change.
  if (SharedSection().instance_count.load() > 0) return kVokUserLocked;
  return SetCurrentUser(name);
}

VokStatus VokLibrary::SetCurrentUser(const char* name) {
  std::lock_guard<std::mutex> lock(lifecycle_mutex_);
  // The lifecycle lock keeps a start-up from beginning between this check and the change.
  if (started()) return kVokUserLocked;
  std::lock_guard<std::mutex> users_lock(users_mutex_);
  // The list's status is ignored here; a name that is missing from the list is refused just below.
  EnsureUserList();
  if (name == nullptr || users_->Find(name) == nullptr) return kVokUnknownUser;
  if (registry_.WriteCurrentUserName(name) != kVokOk) return kVokUnknownUser;
  // The current user is re-read from the registry value that was just written.
  return ReadCurrentUser() == kVokOk ? kVokOk : kVokUnknownUser;
}

VokStatus VokLibrary::UpdateUsers() {
  std::lock_guard<std::mutex> lock(users_mutex_);
  // The first call builds the list, and later calls only rescan it.
  if (!users_) return EnsureUserList();
  return users_->Scan();
}

VokStatus VokLibrary::GetNumInstalledDialects(std::uint32_t* count) {
  if (count == nullptr) return kVokBadArgument;
  std::lock_guard<std::mutex> lock(users_mutex_);
  EnsureUserList();
  *count = static_cast<std::uint32_t>(users_->dialects().size());
  return kVokOk;
}

VokStatus VokLibrary::GetInstalledDialects(std::uint32_t* count, std::uint32_t* dialects) {
  if (count == nullptr || dialects == nullptr) return kVokBadArgument;
  std::lock_guard<std::mutex> lock(users_mutex_);
  EnsureUserList();
  const std::uint32_t capacity = *count;
  *count = 0;
  for (const std::uint32_t dialect : users_->dialects()) {
    if (*count >= capacity) break;
    dialects[(*count)++] = dialect;
  }
  return kVokOk;
}

std::uint32_t VokLibrary::GetNumInstalledDialectsEx(const std::int32_t* data_folders) {
  std::vector<std::int32_t> required;
  // Takes at most 40 folder numbers and stops at -1; a null array gives an empty requirement.
  for (std::size_t i = 0; data_folders != nullptr && data_folders[i] != -1 && i < 40; ++i) {
    required.push_back(data_folders[i]);
  }
  std::lock_guard<std::mutex> lock(users_mutex_);
  EnsureUserList();
  // These requirements replace the ones EnsureUserList set, and the users are scanned again
  // against them.
  const std::size_t count = users_->RebuildDialects(required);
  users_->Scan();
  return static_cast<std::uint32_t>(count);
}

bool VokLibrary::GetFolderPath(std::int32_t folder, char* buffer, std::uint32_t size) {
  const auto path = folders_.FolderPath(folder);
  return path && CopyPath(*path, buffer, size);
}

bool VokLibrary::GetFilePath(std::int32_t data_folder, std::int32_t dialect, char* buffer,
                             std::uint32_t size) {
  const auto path = folders_.FilePath(data_folder, dialect);
  return path && CopyPath(*path, buffer, size);
}

VokStatus VokLibrary::GetUserWavePath(const char* user_folder, char* wave_folder) {
  if (user_folder == nullptr || wave_folder == nullptr) return kVokBadArgument;
  const std::string path = std::string(user_folder) + kFolderSeparator + "WAVE";
  // The 260 bytes include the terminator, so a path of up to 259 characters fits; the folder is
  // created when it is missing.
  if (path.size() + 1 > kWavePathBytes || !platform::MakeFolder(path)) return kVokInternalFailure;
  std::memcpy(wave_folder, path.c_str(), path.size() + 1);
  return kVokOk;
}

VokStatus VokLibrary::ClearDirectory(const char* folder) {
  // Only absolute paths are accepted. Subfolders are left alone, and a failed removal gives
  // kVokFileMissing while the remaining files are still removed.
  if (folder == nullptr || !IsAbsolute(folder)) return kVokBadArgument;
  const auto entries = platform::ListFolder(folder);
  if (!entries) return kVokFileMissing;
  VokStatus status = kVokOk;
  for (const platform::FolderEntry& entry : *entries) {
    if (entry.is_folder) continue;
    if (!platform::RemoveFile(std::string(folder) + kFolderSeparator + entry.name)) status = kVokFileMissing;
  }
  return status;
}

VokStatus VokLibrary::GetAllSpeechFiles(std::uint32_t dialect, char* buffer, std::uint32_t* size,
                                        std::uint32_t* count) {
  if (size == nullptr) return kVokBadArgument;
  const auto folder = folders_.FilePath(-1, static_cast<std::int32_t>(dialect));
  const auto entries = folder ? platform::ListFolder(*folder) : std::nullopt;
  if (!entries) return kVokFileMissing;
  std::string names;
  std::uint32_t found = 0;
  for (const platform::FolderEntry& entry : *entries) {
    // Only entries that start with "Speech" and contain no dot are listed.
    if (entry.is_folder || entry.name.rfind("Speech", 0) != 0 || entry.name.find('.') != std::string::npos)
      continue;
    names += entry.name;
    names += '\0';
    ++found;
  }
  // Every name ends with a terminator and a last one closes the list: "Speech1" and "Speech2" give
  // 17 bytes.
  names += '\0';
  if (buffer == nullptr) {
    *size = static_cast<std::uint32_t>(names.size()) + 1;
    return kVokOk;
  }
  // A buffer smaller than the list gets kVokOutOfMemory and nothing copied.
  if (*size < names.size()) return kVokOutOfMemory;
  std::memcpy(buffer, names.data(), names.size());
  if (count != nullptr) *count = found;
  return kVokOk;
}

VokStatus VokLibrary::SetAudioLevels(std::uint32_t first, std::uint32_t second) {
  // Each value is cut to 16 bits, so 70000 becomes 4464.
  const AudioLevels levels{static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(second)};
  if (!WriteAudioLevels(registry_, PrefsPath(), levels)) return kVokInternalFailure;
  // The shared counter goes up by one on each successful write.
  SharedSection().levels_generation.fetch_add(1);
  return kVokOk;
}

VokStatus VokLibrary::GetAudioLevels(std::uint16_t* first, std::uint16_t* second) {
  if (first == nullptr || second == nullptr) return kVokBadArgument;
  const AudioLevels levels = ReadAudioLevels(registry_, PrefsPath());
  *first = levels.first;
  *second = levels.second;
  return kVokOk;
}

VokStatus VokLibrary::SetBestSpeechFile(const char* name) {
  if (name == nullptr) return kVokBadArgument;
  return registry_.WriteBestSpeech(name) ? kVokOk : kVokInternalFailure;
}

VokStatus VokLibrary::GetBestSpeechFile(char* buffer, std::uint32_t size) {
  const auto name = registry_.BestSpeech();
  if (!name || !CopyPath(*name, buffer, size)) return kVokInternalFailure;
  return kVokOk;
}

VokStatus VokLibrary::ConvertScript(const char* source, std::uint32_t source_script, char* destination,
                                    std::uint32_t destination_script) {
  constexpr std::uint32_t kSimplified = 2, kTraditional = 4;
  return WithEngine(kVokNotStarted, [&](CEngine& engine) {
    if (source == nullptr || destination == nullptr) return kVokBadArgument;
    if (source_script == destination_script) {
      // memmove allows the source and destination to overlap.
      std::memmove(destination, source, std::strlen(source) + 1);
      return kVokOk;
    }
    const bool to_traditional = source_script == kSimplified && destination_script == kTraditional;
    const bool to_simplified = source_script == kTraditional && destination_script == kSimplified;
    if (!to_traditional && !to_simplified) return kVokBadScriptPair;
    vok::CPCSystem* converter = engine.script_converter.get();
    if (converter == nullptr) return kVokInternalFailure;
    std::string converted;
    {
      // The converter is used by one call at a time.
      std::lock_guard<std::mutex> lock(engine.script_mutex);
      // ConvertText goes to Traditional and MapText to Simplified; any nonzero result counts as a
      // failure.
      const int result = to_traditional ? converter->ConvertText(source, &converted)
                                        : converter->MapText(source, &converted);
      if (result != 0) return kVokInternalFailure;
    }
    // For example, a 5-byte source with a 6-byte result gives kVokInternalFailure and leaves the
    // destination untouched.
    if (converted.size() > std::strlen(source)) return kVokInternalFailure;
    std::memcpy(destination, converted.c_str(), converted.size() + 1);
    return kVokOk;
  });
}

VokStatus VokLibrary::PronToHomophonesEx(const char* pronunciation, const char** homophones) {
  return WithEngine(kVokNotStarted, [&](CEngine& engine) {
    if (!engine.homophones) return kVokNotStarted;
    if (pronunciation == nullptr || homophones == nullptr) return kVokBadArgument;
    *homophones = engine.homophones->Find(pronunciation);
    // The pointer refers into the map; null means the pronunciation has no entry.
    return *homophones != nullptr ? kVokOk : kVokTextRefused;
  });
}

VokStatus VokLibrary::PronToHomophones(const char* pronunciation, std::uint16_t* first,
                                       std::uint16_t* second) {
  const char* text = nullptr;
  const VokStatus status = PronToHomophonesEx(pronunciation, &text);
  if (status != kVokOk) return status;
  FirstTwoCharacters(text, first, second);
  return kVokOk;
}

VokStatus VokLibrary::LaunchTool(std::int32_t tool, const char* arguments, bool suspended,
                                 platform::ProcessInformation* information) {
  if (!started()) return kVokNotStarted;
  // The number must be 1 to 5 and the caller must supply somewhere to put the process information.
  if (tool < 1 || tool > 5 || information == nullptr) return kVokBadArgument;
  const auto code = folders_.FolderPath(kCodeFolder);
  if (!code) return kVokFolderMissing;
  platform::LaunchRequest request;
  request.program = *code + kFolderSeparator + kTools[tool - 1];
  if (!platform::PathExists(request.program)) return kVokToolMissing;
  request.command_line = request.program;
  if (arguments != nullptr) request.command_line += std::string(" ") + arguments;
  // The 1024-byte limit covers the whole line, including the program path and the space before the
  // arguments.
  if (request.command_line.size() > kMaxToolCommandLine) return kVokBadArgument;
  // The tool starts in the code folder.
  request.working_folder = *code;
  request.suspended = suspended;
  return platform::LaunchProcess(request, information) ? kVokOk : kVokInternalFailure;
}

std::uint32_t VokLibrary::GetNumPendingResults() {
  return WithEngine(0u, [](CEngine& engine) {
    // Queued results and the speech recognizer's pending utterances are added up; held pen strokes
    // and held keys add one each.
    std::uint32_t pending = engine.queue ? engine.queue->pending_count() : 0;
    if (engine.speech) pending += engine.speech->pending_utterances();
    if (engine.pen && engine.pen->HoldsStrokes()) ++pending;
    if (engine.keyboard && engine.keyboard->HoldsKeys()) ++pending;
    return pending;
  });
}

VokStatus VokLibrary::ClearPendingResults() {
  return WithEngine(kVokNotStarted, [](CEngine& engine) {
    // Held keys, buffered audio and queued results are cleared, in that order.
    if (engine.keyboard) engine.keyboard->DropKeys();
    if (engine.speech) engine.speech->audio().Clear();
    engine.queue->Clear();
    return kVokOk;
  });
}

}  // namespace vok::api
