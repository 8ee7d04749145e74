// The state one process keeps for the engine library, and the work of the
// exported functions that need no recognizer: start-up and shut-down,
// parameters, notification, results, users and dialects, data folders,
// audio levels, best speech model, homophones and tools.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/api/audio_session.h"
#include "engine/api/data_folders.h"
#include "engine/api/engine.h"
#include "engine/api/engine_gate.h"
#include "engine/api/engine_registry.h"
#include "engine/api/notifier.h"
#include "engine/api/parameters.h"
#include "engine/api/result_records.h"
#include "engine/api/user_list.h"
#include "engine/api/vok_status.h"
#include "platform/process_launcher.h"
#include "platform/registry_store.h"
#include "platform/window_notifier.h"

namespace vok::api {

inline constexpr std::uint32_t kKeyboardRecognizerFlag = 0x10000;
inline constexpr std::uint32_t kPenRecognizerFlag = 0x100000;
inline constexpr std::uint32_t kDictationFlag = 0x1000000;
inline constexpr std::uint32_t kCommandGrammarsFlag = 0x2000000;

// The operating system as the library sees it.
struct LibraryEnvironment {
  platform::RegistryStore& machine_registry;
  platform::RegistryStore& user_registry;
  platform::WindowNotifier& windows;
  SpeechModelCheck speech_check;
  CNotifier::Sleeper sleep;
};

class VokLibrary {
 public:
  explicit VokLibrary(const LibraryEnvironment& environment);
  ~VokLibrary();
  VokLibrary(const VokLibrary&) = delete;
  VokLibrary& operator=(const VokLibrary&) = delete;

  // The audio devices the next start-up's speech recognizer opens (the
  // system's by default).
  void SetAudioDevices(std::function<AudioDevices()> devices) { audio_devices_ = std::move(devices); }
  VokStatus InitializeEx(std::uint32_t flags);
  std::uint32_t Destroy();
  // The process ends with the engine started: give back its place in the
  // shared count, lock nothing, join nothing.
  void AbandonAtProcessExit();
  bool started() const { return gate_.open(); }

  // Runs `call` on the started engine, which stays in place until it
  // returns; `not_started` before start-up and once shut-down has begun.
  template <typename Result, typename Call>
  Result WithEngine(Result not_started, Call call) {
    const EngineGate::Pass pass = gate_.Enter();
    if (!pass) return not_started;
    return call(*engine_);
  }

  VokStatus SetParam(std::uint32_t id, std::uint32_t value);
  VokStatus GetParam(std::uint32_t id, std::uint32_t* value);
  VokStatus SetNotification(platform::WindowHandle window);

  VokStatus GetNumUsers(std::uint32_t* count);
  VokStatus GetUsers(std::uint32_t* count, VokUserRecord* users);
  VokStatus GetCurrentUserInfo(VokUserRecord* user);
  VokStatus SetCurrentUserChecked(const char* name);  // refuses while any process is started
  VokStatus SetCurrentUser(const char* name);         // refuses while this process is started
  VokStatus UpdateUsers();
  VokStatus GetNumInstalledDialects(std::uint32_t* count);
  VokStatus GetInstalledDialects(std::uint32_t* count, std::uint32_t* dialects);
  std::uint32_t GetNumInstalledDialectsEx(const std::int32_t* data_folders);

  bool GetFolderPath(std::int32_t folder, char* buffer, std::uint32_t size);
  bool GetFilePath(std::int32_t data_folder, std::int32_t dialect, char* buffer, std::uint32_t size);
  VokStatus GetUserWavePath(const char* user_folder, char* wave_folder);
  VokStatus ClearDirectory(const char* folder);
  VokStatus GetAllSpeechFiles(std::uint32_t dialect, char* buffer, std::uint32_t* size, std::uint32_t* count);

  VokStatus SetAudioLevels(std::uint32_t first, std::uint32_t second);
  VokStatus GetAudioLevels(std::uint16_t* first, std::uint16_t* second);
  VokStatus SetBestSpeechFile(const char* name);
  VokStatus GetBestSpeechFile(char* buffer, std::uint32_t size);

  // The lexicon workers (vok_library_lexicon.cpp).
  VokStatus StringToWordID(const char* word, std::uint16_t* id);
  VokStatus WordIDToString(std::uint32_t id, char* buffer);
  VokStatus StringToPron(const char* text, char* buffer, std::int32_t size);
  VokStatus CharToProns(const char* character, char* buffer, std::int32_t size);
  VokStatus AddLexicon(const char* path);
  VokStatus AddWordToLexicon(const char* word, std::uint16_t category, const char* pronunciation);
  VokStatus DeleteWordFromLexicon(const char* word);
  VokStatus WriteLexicon();
  VokStatus SearchLexicon(const char* prefix, VokResult** result, std::uint32_t kind);
  // The language-model updates of the engine's tools: scores of words a user
  // passed over (all but the last) and chose (the last); the cache model fed
  // with the words of a text, in pieces of 40 bytes. -1 before start-up, for
  // no words, for a piece that makes no words (the pieces before it stay
  // learned) and for an engine without a cache model.
  VokStatus UpdateLM(const char* const* words, std::uint32_t count);
  VokStatus UpdateCLM(const char* text);

  // Script codes 2 (Simplified, GB2312) and 4 (Traditional, Big5): equal
  // codes copy the text, 2 to 4 and 4 to 2 go through the script converter
  // (-1 without one, or when the converted text would be longer than the
  // source: the destination is taken to hold the source's length), any other
  // pair kVokBadScriptPair.
  VokStatus ConvertScript(const char* source, std::uint32_t source_script, char* destination,
                          std::uint32_t destination_script);
  VokStatus PronToHomophonesEx(const char* pronunciation, const char** homophones);
  VokStatus PronToHomophones(const char* pronunciation, std::uint16_t* first, std::uint16_t* second);
  VokStatus LaunchTool(std::int32_t tool, const char* arguments, bool suspended,
                       platform::ProcessInformation* information);

  std::uint32_t GetNumPendingResults();
  VokStatus ClearPendingResults();

  // The pen workers (vok_library_pen.cpp): 20480 without the pen recognizer.
  VokStatus PRProcessStroke(std::uint32_t count, const std::uint32_t* points);
  VokStatus PRRecognize();
  VokStatus PRClearStrokes();
  VokStatus AddGesture(const char* name, std::int32_t strokes, const void* data, std::uint32_t size);
  VokStatus RemoveGesture(const char* name);
  VokStatus EnumGesture(std::int32_t index, vok::GestureTemplate* record);

  // The keyboard workers (vok_library_keyboard.cpp): 20480 without the
  // keyboard recognizer.
  VokStatus KRProcessKey(std::uint32_t key);
  VokStatus KRProcessKeySet(const char* keys);
  VokStatus KRRecognize();
  VokStatus KRClearKeys();
  VokStatus KRGetKeyBuffer(std::uint32_t size, char* buffer);

  // The speech workers (vok_library_speech.cpp): 12288 without the speech
  // recognizer.
  VokStatus SRStartRecognition(std::uint16_t on);
  VokStatus SRClearAudioBuffer();
  VokStatus SRNewCommandGrammar(std::uint32_t options, CGrammarManager::Kind kind, std::int32_t* id);
  VokStatus UseLexiconAsCommandGrammar(std::uint32_t options, std::int32_t* id, std::uint32_t* words);
  VokStatus SRAddCommandGrammarItem(std::int32_t grammar, std::int32_t item, const char* text,
                                    std::uint16_t required);
  VokStatus SRRemoveCommandGrammarItem(std::int32_t grammar, std::int32_t item);
  VokStatus SREnableCommandGrammarItem(std::int32_t grammar, std::int32_t item, std::uint16_t enable);
  VokStatus SRFinishCommandGrammar(std::int32_t grammar);
  VokStatus SRGetConfidence(std::int32_t command, std::uint16_t* confidence);
  VokStatus SRChangeSpeaker();
  // Stores the value into the caller's word (kVokBadArgument for none).
  VokStatus SRSetGrammar(std::int32_t* target, std::int32_t value);
  // -1 without the speech recognizer.
  VokStatus SetWavFileInput(const char* path);
  VokStatus IsValidWavFile(const char* path);
  VokStatus PlaybackSentence(std::int32_t index, std::uint32_t flags);
  // 4096 without the speech recognizer.
  VokStatus DeleteSentences(std::int32_t index);
  VokStatus GetUttData(std::int32_t index, void* buffer, std::uint32_t* count);
  VokStatus ExpandGrammarNow(std::int32_t id);
  VokStatus GetHitRatio(std::int32_t grammar, const char* path, float* ratio);
  // The grammar's network (a plain grammar's) is built again at its next use;
  // returns `status`, which a caller passes only on success.
  VokStatus GrammarChanged(std::int32_t id, VokStatus status);
  // Deleting a grammar drops the speech recognizer's network of it first.
  VokStatus DeleteGrammar(std::int32_t id);
  VokStatus NewDataFolderGrammar(std::int32_t folder, std::int32_t* id);

  ResultRecords& records() { return records_; }
  CNotifier& notifier() { return notifier_; }
  EngineParameters& parameters() { return parameters_; }
  DataFolders& folders() { return folders_; }
  // For a caller that starts and ends the engine on its own thread (the
  // tests); the workers go through WithEngine.
  CEngine* engine() { return engine_.get(); }
  std::optional<VokUserRecord> current_user();
  // Whether the user list is loaded (start-up loads it, shut-down and a
  // failed start-up let it go).
  bool holds_user_list();

 private:
  // For the holder of the users lock.
  VokStatus EnsureUserList();
  // The record of the user that the registry value "User" names.
  VokStatus RegisteredUser(VokUserRecord* user);
  // Makes that user the current one (none on failure).
  VokStatus ReadCurrentUser();
  // The engine of the current user; null with the status on failure.
  std::unique_ptr<CEngine> BuildEngine(const VokUserRecord& user, std::uint32_t flags, VokStatus* status);
  VokStatus SetUpEngine(CEngine& engine, const VokUserRecord& user, std::uint32_t flags);
  // The script converter of the "Data" folder; null without its character
  // map.
  std::unique_ptr<vok::CPCSystem> MakeScriptConverter(vok::Resources& resources);
  // What the holder of `pass` finds started.
  RecognizerPresence Presence(const EngineGate::Pass& pass) const;
  // The speech recognizer's dictation beams; null without one.
  DictationBeams* Beams(const EngineGate::Pass& pass) const;
  VokStatus BuildRecognizers(CEngine& engine, const VokUserRecord& user, std::uint32_t flags);
  VokStatus ExpandGrammar(CEngine& engine, std::int32_t id);
  template <typename Call>
  VokStatus WithPen(Call call);
  template <typename Call>
  VokStatus WithKeyboard(Call call);
  template <typename Call>
  VokStatus WithSpeech(VokStatus missing, Call call);
  std::string PrefsPath();
  // Runs a lexicon call under the lexicon lock; kVokNotStarted before
  // start-up.
  template <typename Call>
  VokStatus WithLexicon(Call call);
  // An edit under the named mutex that keeps the edits of all processes
  // apart; `check_instances`: refused (kVokLexiconBusy) when more engines are
  // started than the mutex's state allows.
  template <typename Edit>
  VokStatus LexiconEdit(bool check_instances, Edit edit);

  EngineRegistry registry_;
  DataFolders folders_;
  SpeechModelCheck speech_check_;
  ResultRecords records_;
  CNotifier notifier_;
  EngineParameters parameters_;
  // Start-up and shut-down, one at a time.
  std::mutex lifecycle_mutex_;
  // The user list, the current user and the speaker word; taken after the
  // lifecycle lock, never while waiting for the gate.
  std::mutex users_mutex_;
  std::unique_ptr<CUserList> users_;
  std::optional<VokUserRecord> current_user_;
  std::uint32_t speaker_ = 0;
  // Open while the engine is started.
  EngineGate gate_;
  std::unique_ptr<CEngine> engine_;
  std::mutex lexicon_mutex_;
  std::function<AudioDevices()> audio_devices_ = SystemAudioDevices;
};

}  // namespace vok::api
