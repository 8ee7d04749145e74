// The lexicon workers of the engine library: lookups and edits of the
// shared data set's lexicon; edits under the named mutex "~VOK" that every
// process loading the library shares.
#include <cstring>

#include "engine/api/engine.h"
#include "engine/api/lexicon_calls.h"
#include "engine/api/shared_section.h"
#include "engine/api/speech_recognizer.h"
#include "engine/api/text_check.h"
#include "engine/api/vok_library.h"
#include "engine/core/files/text.h"
#include "engine/core/lexicon/lexicon.h"
#include "platform/named_mutex.h"

namespace vok::api {

namespace {

// Every process that creates or opens a named mutex under this name gets the same one, so lexicon
// edits from all of them take turns.
constexpr const char* kLexiconMutexName = "~VOK";
// Search records carry the requested kind with kKindFlagged added; SearchLexicon itself accepts
// only the unflagged kinds.
constexpr std::uint32_t kSearchTextKind = kKindText | kKindFlagged;
constexpr std::uint32_t kSearchWordIdKind = kKindWordIdHypotheses | kKindFlagged;
// All bits set; SearchLexicon passes it as both sequence values of every record it makes.
constexpr std::uint32_t kNoSequence = 0xFFFFFFFFu;

}  // namespace

// Locks lexicon_mutex_ and then engine.language_mutex, in that order, before handing the call a
// LexiconCalls over the engine's data set; both are released when the call returns. An engine
// whose data set or lexicon is missing answers kVokNotStarted, like one not started. A caller
// already holding language_mutex must not come in here, since std::mutex cannot be locked twice by
// one thread.
template <typename Call>
VokStatus VokLibrary::WithLexicon(Call call) {
  return WithEngine(kVokNotStarted, [&](CEngine& engine) {
    std::lock_guard<std::mutex> lock(lexicon_mutex_);
    if (!engine.data || !engine.data->lexicon()) return kVokNotStarted;
    // The recognizers' back ends read the same lexicon.
    std::lock_guard<std::mutex> language(engine.language_mutex);
    LexiconCalls calls(*engine.data);
    return call(calls);
  });
}

// Takes the named mutex across processes first, then WithLexicon's two locks inside the process.
// The lock is declared after the mutex handle, so it is released before the handle goes away. With
// check_instances, the shared instance count may be at most 1 when this process just created the
// mutex and at most 2 when it already existed. Two started engines and a mutex made just now give
// kVokLexiconBusy; with the mutex already open elsewhere, the edit waits for the lock instead.
template <typename Edit>
VokStatus VokLibrary::LexiconEdit(bool check_instances, Edit edit) {
  // Checked before the named mutex is created, so a library that is not started touches nothing
  // across processes.
  if (!started()) return kVokNotStarted;
  bool existed = false;
  const auto mutex = platform::NamedMutex::Create(kLexiconMutexName, &existed);
  if (!mutex) return kVokInternalFailure;
  // Another process editing too may have one more engine started.
  const std::uint32_t allowed = existed ? 2 : 1;
  // The count is read before the lock is taken.
  if (check_instances && SharedSection().instance_count.load() > allowed) return kVokLexiconBusy;
  platform::NamedMutexLock lock(*mutex);
  if (!lock.locked()) return kVokInternalFailure;
  return WithLexicon(edit);
}

VokStatus VokLibrary::StringToWordID(const char* word, std::uint16_t* id) {
  return WithLexicon([&](LexiconCalls& calls) {
    // The text check runs under the lexicon locks, and any failing status from it is returned as
    // it stands.
    const VokStatus text = CheckDoubleByteText(word, LexiconCalls::kMaxWordBytes);
    return text != kVokOk ? text : calls.StringToWordID(word, id);
  });
}

VokStatus VokLibrary::WordIDToString(std::uint32_t id, char* buffer) {
  // Emptied before the start check, so the caller's buffer holds an empty string even when the
  // call fails.
  if (buffer != nullptr) *buffer = '\0';
  return WithLexicon([&](LexiconCalls& calls) { return calls.WordIDToString(id, buffer); });
}

VokStatus VokLibrary::StringToPron(const char* text, char* buffer, std::int32_t size) {
  return WithEngine(kVokNotStarted, [&](CEngine& engine) {
    // A missing or zero-sized buffer is refused before anything is written to it.
    if (buffer == nullptr || size < 1) return kVokBadArgument;
    *buffer = '\0';
    if (const VokStatus check = CheckDoubleByteText(text, LexiconCalls::kMaxPronText); check != kVokOk)
      return check;
    // The text's best reading, not the longest words from the left.
    const std::vector<std::uint16_t> words = engine.WordIdsOf(text);
    // A text that yields no words gives kVokBadText. WordIdsOf has already run before WithLexicon
    // takes its locks; only the pronunciation lookup happens under them.
    if (words.empty()) return kVokBadText;
    return WithLexicon([&](LexiconCalls& calls) { return calls.StringToPron(words, buffer, size); });
  });
}

VokStatus VokLibrary::CharToProns(const char* character, char* buffer, std::int32_t size) {
  return WithLexicon([&](LexiconCalls& calls) {
    // A limit of 2 bytes admits one double-byte character; any failed check, whatever its status,
    // is reported as kVokBadArgument.
    return CheckDoubleByteText(character, 2) != kVokOk ? kVokBadArgument
                                                       : calls.CharToProns(character, buffer, size);
  });
}

VokStatus VokLibrary::AddLexicon(const char* path) {
  // No instance check, so loading a lexicon file goes ahead even with other engines started.
  return LexiconEdit(false, [&](LexiconCalls& calls) { return calls.AddLexicon(path); });
}

VokStatus VokLibrary::AddWordToLexicon(const char* word, std::uint16_t category, const char* pronunciation) {
  return WithEngine(kVokNotStarted, [&](CEngine& engine) {
    if (const VokStatus text = CheckDoubleByteText(word, LexiconCalls::kMaxWordBytes); text != kVokOk)
      return text;
    if (*word == '\0') return kVokBadText;
    // A null pronunciation counts as empty and is derived from the word.
    std::string pron = pronunciation != nullptr ? pronunciation : "";
    if (pron.empty()) {
      // The pronunciation of the word's best reading.
      const std::vector<std::uint16_t> words = engine.WordIdsOf(word);
      if (words.empty()) return kVokUnknownWord;
      // The lookup is a locked call of its own and finishes before the edit takes the named mutex;
      // kVokBadText from it is reported as kVokUnknownWord.
      const VokStatus found =
          WithLexicon([&](LexiconCalls& calls) { return calls.PronunciationOf(words, &pron); });
      if (found == kVokBadText) return kVokUnknownWord;
      if (found != kVokOk) return found;
    }
    // AddWord fills this in, and it is handed on to the speech recognizer below.
    std::uint16_t id = vok::CLexicon::kNoWord;
    const VokStatus added =
        LexiconEdit(true, [&](LexiconCalls& calls) { return calls.AddWord(word, category, pron, &id); });
    if (added != kVokOk) return added;
    // Dictation learns the word as well (at its next utterance while it
    // listens).
    if (!engine.speech) return kVokOk;
    // The -1 stands in the grammar slot, so the edit names no grammar. The recognizer's status
    // becomes the result even though the lexicon already holds the word.
    return engine.speech->EditItem({ItemEdit::kAddLexiconWord, -1, id, pron});
  });
}

VokStatus VokLibrary::DeleteWordFromLexicon(const char* word) {
  return WithEngine(kVokNotStarted, [&](CEngine& engine) {
    if (const VokStatus text = CheckDoubleByteText(word, LexiconCalls::kMaxWordBytes); text != kVokOk)
      return text;
    std::uint16_t id = vok::CLexicon::kNoWord;
    const VokStatus deleted = LexiconEdit(true, [&](LexiconCalls& calls) {
      // Looked up inside the same locked edit and before DeleteWord, so the id is the one the word
      // had while it was still in the lexicon.
      id = engine.data->lexicon()->StringToWordID(word);
      return calls.DeleteWord(word);
    });
    if (deleted != kVokOk) return deleted;
    // Dictation lets go of it (a word it never held needs nothing).
    if (engine.speech) engine.speech->EditItem({ItemEdit::kRemoveLexiconWord, -1, id, {}});
    return kVokOk;
  });
}

VokStatus VokLibrary::WriteLexicon() {
  // Like AddLexicon, writing the user lexicon skips the instance check.
  return LexiconEdit(false, [&](LexiconCalls& calls) { return calls.WriteUserLexicon(); });
}

VokStatus VokLibrary::SearchLexicon(const char* prefix, VokResult** result, std::uint32_t kind) {
  return WithEngine(kVokNotStarted, [&](CEngine& engine) {
    // Only the two unflagged kinds are accepted; the flag is added to the record afterwards.
    if ((kind != kKindText && kind != kKindWordIdHypotheses) || prefix == nullptr || result == nullptr)
      return kVokBadArgument;
    if (const VokStatus text = CheckDoubleByteText(prefix, LexiconCalls::kMaxWordBytes); text != kVokOk)
      return text;
    if (*prefix == '\0') return kVokBadText;
    return WithLexicon([&](LexiconCalls& calls) {
      // Each match becomes one text or one single-id hypothesis, in the order Search returns them;
      // with no matches the record is built from an empty list.
      const std::vector<std::uint16_t> ids = calls.Search(prefix);
      VokResult* record = nullptr;
      if (kind == kKindText) {
        std::vector<std::string> texts;
        for (const std::uint16_t id : ids) texts.emplace_back(engine.data->lexicon()->WordIDToString(id));
        record = records_.MakeText(kSearchTextKind, kNoSequence, kNoSequence, texts);
      } else {
        std::vector<std::vector<std::uint16_t>> entries;
        for (const std::uint16_t id : ids) entries.push_back({id});
        record = records_.MakeWordIds(kSearchWordIdKind, kNoSequence, kNoSequence, entries);
      }
      // A null record is taken as out of memory, and *result is left as it was.
      if (record == nullptr) return kVokOutOfMemory;
      *result = record;
      return kVokOk;
    });
  });
}

VokStatus VokLibrary::UpdateLM(const char* const* words, std::uint32_t count) {
  // Bad input and any failure of the lexicon call, including a library that is not started, all
  // come back as kVokInternalFailure.
  if (words == nullptr || count == 0) return kVokInternalFailure;
  const VokStatus status = WithLexicon([&](LexiconCalls& calls) {
    calls.UpdateScores(words, count);
    return kVokOk;
  });
  return status == kVokOk ? kVokOk : kVokInternalFailure;
}

VokStatus VokLibrary::UpdateCLM(const char* text) {
  // Text goes to the cache language model in pieces of at most 40 bytes that never split a
  // character. Example: 39 single-byte characters followed by a double-byte one give 39 + 2 = 41,
  // which exceeds 40, so the first piece stops at 39 bytes and the double-byte character opens the
  // next.
  constexpr std::size_t kPieceBytes = 40;
  // Here even a library that is not started answers kVokInternalFailure.
  return WithEngine(kVokInternalFailure, [&](CEngine& engine) {
    // A backend without a cache model fails the call before any piece is cut.
    if (text == nullptr || engine.backend->cache() == nullptr) return kVokInternalFailure;
    const std::size_t length = std::strlen(text);
    for (std::size_t from = 0; from < length;) {
      // A piece ends before a double-byte character that would not fit whole.
      std::size_t end = from;
      while (end < length) {
        const auto character = static_cast<std::size_t>(CharacterLength(text, end, length));
        if (end + character - from > kPieceBytes) break;
        end += character;
      }
      std::vector<std::uint16_t> words = engine.WordIdsOf(std::string(text + from, end - from).c_str());
      // A piece the grammar recognizer makes no words of ends the update; the
      // pieces before it were learned.
      if (words.empty()) return kVokInternalFailure;
      // The buffer leads with its word count: three words a, b, c are sent as {3, a, b, c}.
      words.insert(words.begin(), static_cast<std::uint16_t>(words.size()));
      {
        // language_mutex guards only the cache update; WordIdsOf runs outside it.
        std::lock_guard<std::mutex> language(engine.language_mutex);
        engine.backend->UpdateCacheLM(words.data());
      }
      from = end;
    }
    return kVokOk;
  });
}

}  // namespace vok::api
