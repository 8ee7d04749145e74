// The speech workers of the engine library, over the speech recognizer, and
// the grammar workers that reach its command networks.
#include <cstring>

#include "engine/api/speech_recognizer.h"
#include "engine/api/vok_library.h"
#include "engine/api/wave_file.h"
#include "platform/folder_listing.h"

namespace vok::api {
namespace {

// Item texts with a double-byte character are words of the lexicon; others
// are pronunciations ("DA3-KAI1").
bool IsWordText(const char* text) {
  // One byte with the high bit set anywhere makes the whole text a word, so a pronunciation is all
  // bytes below 0x80. An empty text counts as a pronunciation, though SRAddCommandGrammarItem
  // returns before passing one.
  for (const char* c = text; *c != '\0'; ++c) {
    if ((static_cast<unsigned char>(*c) & 0x80) != 0) return true;
  }
  return false;
}

}  // namespace

// missing is the answer for a started engine without a speech recognizer. The workers choose
// kVokNoSpeechRecognizer, kVokInternalFailure or kVokNotStarted for it, and SRGetConfidence relies
// on the last to treat that case as not started.
template <typename Call>
VokStatus VokLibrary::WithSpeech(VokStatus missing, Call call) {
  return WithEngine(kVokNotStarted,
                    [&](CEngine& engine) { return engine.speech ? call(*engine.speech) : missing; });
}

VokStatus VokLibrary::SRStartRecognition(std::uint16_t on) {
  // Any nonzero on passes true; zero passes false.
  return WithSpeech(kVokNoSpeechRecognizer,
                    [&](CSpeechRecognizer& speech) { return speech.Listen(on != 0); });
}

VokStatus VokLibrary::SRClearAudioBuffer() {
  return WithSpeech(kVokNoSpeechRecognizer, [](CSpeechRecognizer& speech) {
    // When a recognizer is present, clearing always reports kVokOk.
    speech.audio().Clear();
    return kVokOk;
  });
}

VokStatus VokLibrary::SRNewCommandGrammar(std::uint32_t options, CGrammarManager::Kind kind,
                                          std::int32_t* id) {
  return WithSpeech(kVokNoSpeechRecognizer,
                    [&](CSpeechRecognizer& speech) { return speech.NewCommandGrammar(options, kind, id); });
}

VokStatus VokLibrary::UseLexiconAsCommandGrammar(std::uint32_t options, std::int32_t* id,
                                                 std::uint32_t* words) {
  return WithEngine(kVokNotStarted, [&](CEngine& engine) {
    // Without a grammar manager the answer is kVokNoGrammarManager, even when there is no speech
    // recognizer either; a grammar manager without a speech recognizer gives kVokInternalFailure.
    if (!engine.grammars) return kVokNoGrammarManager;
    if (!engine.speech) return kVokInternalFailure;
    return engine.speech->NewLexiconGrammar(options, id, words);
  });
}

VokStatus VokLibrary::SRAddCommandGrammarItem(std::int32_t grammar, std::int32_t item, const char* text,
                                              std::uint16_t required) {
  return WithSpeech(kVokNoSpeechRecognizer, [&](CSpeechRecognizer& speech) {
    // A null or empty text adds nothing: the answer is kVokOk unless required is nonzero, in which
    // case it is kVokTextRefused.
    if (text == nullptr || *text == '\0') return required != 0 ? kVokTextRefused : kVokOk;
    ItemEdit edit;
    // Text with a double-byte character is added as a lexicon word, plain text as a pronunciation.
    edit.operation = IsWordText(text) ? ItemEdit::kAddWord : ItemEdit::kAddPronunciation;
    edit.grammar = grammar;
    edit.item = item;
    edit.text = text;
    return speech.EditItem(std::move(edit));
  });
}

VokStatus VokLibrary::SRRemoveCommandGrammarItem(std::int32_t grammar, std::int32_t item) {
  return WithSpeech(kVokNoSpeechRecognizer, [&](CSpeechRecognizer& speech) {
    return speech.EditItem({ItemEdit::kRemove, grammar, item, {}});
  });
}

VokStatus VokLibrary::SREnableCommandGrammarItem(std::int32_t grammar, std::int32_t item,
                                                 std::uint16_t enable) {
  return WithSpeech(kVokNoSpeechRecognizer, [&](CSpeechRecognizer& speech) {
    // A nonzero enable switches the item on and zero switches it off; neither edit carries text.
    return speech.EditItem({enable != 0 ? ItemEdit::kEnable : ItemEdit::kDisable, grammar, item, {}});
  });
}

VokStatus VokLibrary::SRFinishCommandGrammar(std::int32_t) {
  // The grammar id is ignored; the answer only tells whether a speech recognizer exists.
  return WithSpeech(kVokNoSpeechRecognizer, [](CSpeechRecognizer&) { return kVokOk; });
}

VokStatus VokLibrary::SRGetConfidence(std::int32_t command, std::uint16_t* confidence) {
  const VokStatus status = WithSpeech(
      kVokNotStarted, [&](CSpeechRecognizer& speech) { return speech.GetConfidence(command, confidence); });
  // WithSpeech gives kVokNotStarted both before start-up and for an engine without a speech
  // recognizer, so both cases report kVokOk with a confidence of 0.
  if (status != kVokNotStarted) return status;
  // Before start-up: confidence 0.
  if (confidence != nullptr) *confidence = 0;
  return kVokOk;
}

// The speaker change goes through inside the library: the user named by the
// speaker word's dialect and gender becomes current without the restart
// that __VOKSetCurrentUser would ask for (it refuses while started), and the
// acoustic system is reloaded from that user's folder.
VokStatus VokLibrary::SRChangeSpeaker() {
  return WithSpeech(kVokNoSpeechRecognizer, [&](CSpeechRecognizer& speech) -> VokStatus {
    // With no best speech file known, the change fails before any user state is touched.
    const auto best = registry_.BestSpeech();
    if (!best) return kVokInternalFailure;
    // The speech file name decides the gender: "SpeechF" gives 2 (the Female user), anything else
    // gives 1 (the Male user).
    const std::uint32_t gender = *best == "SpeechF" ? 2u : 1u;
    std::string model;
    {
      std::lock_guard<std::mutex> lock(users_mutex_);
      // A speaker word without a dialect takes the current user's.
      std::uint32_t dialect = speaker_ & 0xFF0u;
      if (dialect == 0) dialect = current_user_->dialect & 0xFF0u;
      // A dialect value with no name gives kVokUnknownUser.
      const char* dialect_name = DialectName(dialect);
      if (dialect_name == nullptr) return kVokUnknownUser;
      const std::string name = std::string(dialect_name) + (gender == 1 ? "Male" : "Female");
      const VokUserRecord* record = users_ ? users_->Find(name) : nullptr;
      // The registry is written before current_user_ changes, so a failed write leaves the
      // in-memory user as it was.
      if (record == nullptr || registry_.WriteCurrentUserName(name.c_str()) != kVokOk) return kVokUnknownUser;
      current_user_ = *record;
      // The low twelve bits are replaced by dialect and gender. With speaker_ 0x1234, dialect
      // 0x230 and gender 2, the result is 0x1000 | 0x230 | 2 = 0x1232.
      speaker_ = (speaker_ & ~0xFFFu) | dialect | gender;
      // The model path is built while the lock is held; the existence check and the reload below
      // run without it.
      model = std::string(current_user_->path) + kFolderSeparator + *best;
    }
    // By this point the user has already been switched and written to the registry, so a missing
    // model folder returns kVokFileMissing with the new user current.
    if (!platform::PathExists(model)) return kVokFileMissing;
    return speech.ChangeAcousticModel(model);
  });
}

VokStatus VokLibrary::SRSetGrammar(std::int32_t* target, std::int32_t value) {
  return WithSpeech(kVokNoSpeechRecognizer, [&](CSpeechRecognizer&) {
    // The recognizer is not touched: the value lands in the caller's variable, and only when a
    // speech recognizer exists.
    if (target == nullptr) return kVokBadArgument;
    *target = value;
    return kVokOk;
  });
}

VokStatus VokLibrary::SetWavFileInput(const char* path) {
  return WithSpeech(kVokInternalFailure,
                    [&](CSpeechRecognizer& speech) { return speech.SelectInputFile(path); });
}

VokStatus VokLibrary::IsValidWavFile(const char* path) {
  return WithSpeech(kVokInternalFailure, [&](CSpeechRecognizer&) {
    // The wave file check itself needs no recognizer, but without one the answer is
    // kVokInternalFailure.
    return path != nullptr && IsValidWaveFile(path) ? kVokOk : kVokFileMissing;
  });
}

VokStatus VokLibrary::PlaybackSentence(std::int32_t index, std::uint32_t flags) {
  // Any nonzero flags passes true.
  return WithSpeech(kVokInternalFailure,
                    [&](CSpeechRecognizer& speech) { return speech.audio().Playback(index, flags != 0); });
}

VokStatus VokLibrary::DeleteSentences(std::int32_t index) {
  return WithSpeech(kVokNotStarted,
                    [&](CSpeechRecognizer& speech) { return speech.audio().DeleteUtterances(index); });
}

VokStatus VokLibrary::GetUttData(std::int32_t index, void* buffer, std::uint32_t* count) {
  return WithSpeech(kVokNoSpeechRecognizer, [&](CSpeechRecognizer& speech) {
    // A negative index is refused before the cast to unsigned. The buffer is taken as 16-bit
    // samples, and a false answer from the audio store becomes kVokFileMissing.
    if (index < 0 || buffer == nullptr || count == nullptr) return kVokBadArgument;
    return speech.audio().GetUtteranceData(static_cast<std::uint32_t>(index),
                                           static_cast<std::int16_t*>(buffer), count)
               ? kVokOk
               : kVokFileMissing;
  });
}

VokStatus VokLibrary::ExpandGrammarNow(std::int32_t id) {
  return WithEngine(kVokNotStarted, [&](CEngine& engine) { return ExpandGrammar(engine, id); });
}

// Runs inside its caller's WithEngine call. With a speech recognizer the expansion is left to it.
// Otherwise the grammar's network is built directly under the grammar manager's lock, and an
// unknown id gives kVokBadGrammarId.
VokStatus VokLibrary::ExpandGrammar(CEngine& engine, std::int32_t id) {
  if (!engine.grammars) return kVokNoGrammarManager;
  if (engine.speech) return engine.speech->ExpandGrammar(id);
  CGrammarManager& grammars = *engine.grammars;
  std::lock_guard lock(grammars.lock());
  vok::CGrammar* grammar = grammars.grammar(id);
  if (grammar == nullptr) return kVokBadGrammarId;
  // Called for its effect; the network it returns is not kept here.
  grammar->GetNetwork();
  return kVokOk;
}

VokStatus VokLibrary::GetHitRatio(std::int32_t grammar, const char* path, float* ratio) {
  return WithSpeech(kVokInternalFailure, [&](CSpeechRecognizer& speech) {
    if (path == nullptr || ratio == nullptr) return kVokBadArgument;
    return speech.HitRatio(grammar, path, ratio);
  });
}

// A failed edit passes its status back without telling the recognizer. On success the recognizer,
// if there is one, hears of the change. WithEngine's own answer is dropped, so even a library that
// is not started gets the edit's kVokOk back.
VokStatus VokLibrary::GrammarChanged(std::int32_t id, VokStatus status) {
  if (status != kVokOk) return status;
  WithEngine(kVokOk, [&](CEngine& engine) {
    if (engine.speech) engine.speech->GrammarChanged(id);
    return kVokOk;
  });
  return status;
}

VokStatus VokLibrary::DeleteGrammar(std::int32_t id) {
  return WithEngine(kVokNotStarted, [&](CEngine& engine) {
    if (!engine.grammars) return kVokNoGrammarManager;
    // The recognizer forgets the grammar before the manager deletes it, and only for an id the
    // manager knows.
    if (!engine.grammars->IsValid(id)) return kVokBadGrammarId;
    if (engine.speech) engine.speech->ForgetGrammar(id);
    return engine.grammars->Delete(id);
  });
}

VokStatus VokLibrary::NewDataFolderGrammar(std::int32_t folder, std::int32_t* id) {
  return WithEngine(kVokNotStarted, [&](CEngine& engine) {
    if (!engine.grammars) return kVokNoGrammarManager;
    std::optional<std::string> path;
    {
      std::lock_guard<std::mutex> lock(users_mutex_);
      // The path depends on the current user's dialect and is read under users_mutex_; with no
      // current user or no file path, the answer below is kVokFileMissing.
      if (current_user_) path = folders_.FilePath(folder, static_cast<std::int32_t>(current_user_->dialect));
    }
    if (!path) return kVokFileMissing;
    // Loaded from that file as a plain grammar with options 0.
    const VokStatus status = engine.grammars->NewGrammar(path->c_str(), true, 0, CGrammarManager::kPlain, id);
    if (status != kVokOk) return status;
    if (engine.speech) {
      // The folder the grammar came from tells the speech recognizer whether this id serves as its
      // name grammar or its spelling grammar.
      if (folder == kGrammarsCName) engine.speech->set_name_grammar(*id);
      if (folder == kGrammarsSpell) engine.speech->set_spelling_grammar(*id);
    }
    // Expanded at once.
    ExpandGrammar(engine, *id);
    // The expansion's status is dropped: once created, the grammar is reported as kVokOk.
    return kVokOk;
  });
}

}  // namespace vok::api
