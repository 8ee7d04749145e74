/*
 * Performs lexicon queries and edits on the shared data set. It maps words to ids and back, builds
 * pronunciation strings from the lexicon's tree, adds and deletes words through the user lexicon,
 * adjusts scores and searches by prefix. Each edit sets the user-lexicon-changed flag.
 * WriteUserLexicon checks that flag and clears it only after a good write. Buffer outputs go
 * through CopyOut, which refuses text that does not fit; WordIDToString is the exception and cuts
 * its text instead. data_.lexicon() is dereferenced without a check, so the data set must hold a
 * lexicon.
 */
#include "engine/api/lexicon_calls.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "engine/api/engine_data.h"
#include "engine/core/containers/symbol_table.h"
#include "engine/core/language_model/core_lm.h"
#include "engine/core/lexicon/lex_tree.h"
#include "engine/core/lexicon/lexicon.h"
#include "engine/core/lexicon/user_lexicon.h"

namespace vok::api {

namespace {

// Copies text into a caller's buffer of `size` bytes; false when it does not
// fit with its zero.
bool CopyOut(const std::string& text, char* buffer, std::int32_t size) {
  // A size of 4 holds "abc" and its zero. "abcd" gives false and leaves the buffer as it was.
  if (text.size() + 1 > static_cast<std::size_t>(size)) return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

std::string Lower(std::string text) {
  // The cast to unsigned char keeps high bytes from reaching tolower as negative values, which
  // would be undefined.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

VokStatus LexiconCalls::StringToWordID(const char* word, std::uint16_t* id) const {
  if (id == nullptr) return kVokBadArgument;
  const std::uint16_t found = data_.lexicon()->StringToWordID(word);
  if (found == vok::CLexicon::kNoWord) return kVokUnknownWord;
  *id = found;
  return kVokOk;
}

VokStatus LexiconCalls::WordIDToString(std::uint32_t id, char* buffer) const {
  if (buffer == nullptr) return kVokBadArgument;
  *buffer = '\0';
  // Only the low 16 bits are looked up, so an id of 0x10005 reads word 5.
  const char* word = data_.lexicon()->WordIDToString(static_cast<std::uint16_t>(id));
  if (word == nullptr || (id & 0xFFFF) == vok::CLexicon::kNoWord) return kVokUnknownWord;
  // The text is cut at 255 bytes so that it fits the 256-byte buffer with its zero.
  const std::size_t length = std::min(std::strlen(word), kMaxWordResult);
  std::memcpy(buffer, word, length);
  buffer[length] = '\0';
  return kVokOk;
}

VokStatus LexiconCalls::PronunciationOf(const std::vector<std::uint16_t>& words,
                                        std::string* pronunciation) const {
  const vok::CLexTree* tree = data_.lexicon()->tree();
  if (tree == nullptr || words.empty()) return kVokBadText;
  pronunciation->clear();
  for (const std::uint16_t id : words) {
    // An id at or past entry_count is never looked up in the tree and fails as bad text.
    const char* word_pron = id < data_.lexicon()->entry_count() ? tree->GetEntryPron(id) : nullptr;
    if (word_pron == nullptr) return kVokBadText;
    // The separator goes only between pronunciations, never before the first.
    if (!pronunciation->empty()) *pronunciation += '-';
    *pronunciation += word_pron;
  }
  return kVokOk;
}

VokStatus LexiconCalls::StringToPron(const std::vector<std::uint16_t>& words, char* buffer,
                                     std::int32_t size) const {
  if (buffer == nullptr || size < 1) return kVokBadArgument;
  *buffer = '\0';
  std::string pron;
  if (const VokStatus status = PronunciationOf(words, &pron); status != kVokOk) return status;
  return CopyOut(Lower(pron), buffer, size) ? kVokOk : kVokBadArgument;
}

VokStatus LexiconCalls::CharToProns(const char* character, char* buffer, std::int32_t size) const {
  // Only texts of exactly two bytes are accepted.
  if (character == nullptr || std::strlen(character) != 2 || buffer == nullptr || size < 1)
    return kVokBadArgument;
  *buffer = '\0';
  const vok::CLexicon& lexicon = *data_.lexicon();
  const std::uint16_t id = lexicon.StringToWordID(character);
  const char* prons =
      id == vok::CLexicon::kNoWord || !lexicon.tree() ? nullptr : lexicon.tree()->GetEntryProns(id);
  if (prons == nullptr) return kVokUnknownWord;
  return CopyOut(prons, buffer, size) ? kVokOk : kVokBadArgument;
}

VokStatus LexiconCalls::AddLexicon(const char* path) {
  if (path == nullptr) return kVokBadArgument;
  vok::CUserLexicon file(kMaxFileWords);
  if (file.Read(path, 0) != 0) return kVokUserLexiconMissing;
  // ApplyTo's outcome is not checked; the changed flag is set once the file has been read.
  file.ApplyTo(data_.lexicon(), data_.pronunciations());
  data_.set_user_lexicon_changed(true);
  return kVokOk;
}

VokStatus LexiconCalls::AddWord(const char* word, std::uint16_t category, const std::string& pronunciation,
                                std::uint16_t* id) {
  vok::CLexicon& lexicon = *data_.lexicon();
  const std::string pron = Upper(pronunciation);  // syllable names are upper case
  std::uint16_t core_class = 0, page_class = 0;
  lexicon.CategoryClasses(category, &core_class, &page_class);
  // A negative value refuses the word. Only added == 1 is treated as a new word; any other
  // non-negative value skips the tree pronunciation and the undo.
  const int added = lexicon.AddNewWord(word, core_class, page_class, kAddedWordScore, kAddedWordScore);
  if (added < 0) return kVokWordRefused;
  *id = lexicon.StringToWordID(word);
  // A new word that can't be kept goes again: none is used that the user
  // lexicon would not write.
  const auto take_back = [&] {
    if (added != 1) return;
    if (data_.pronunciations() != nullptr) data_.pronunciations()->RemoveEntry(*id);
    lexicon.RemoveWord(word);
  };
  if (added == 1 && data_.pronunciations() != nullptr &&
      data_.pronunciations()->AddPronsAt(*id, pron.c_str(), false) < 0) {
    take_back();
    return kVokPronunciationRefused;
  }
  // The user lexicon gets the word even when it was already in the lexicon.
  if (data_.user_lexicon()->AddWord(word, pron.c_str(), core_class, kAddedWordScore, page_class,
                                    kAddedWordScore) < 0) {
    take_back();
    return kVokWordRefused;
  }
  data_.set_user_lexicon_changed(true);
  return kVokOk;
}

VokStatus LexiconCalls::DeleteWord(const char* word) {
  if (data_.lexicon()->StringToWordID(word) == vok::CLexicon::kNoWord) return kVokUnknownWord;
  // The word stays in the lexicon; Search leaves it out through IsDeleted.
  if (data_.user_lexicon()->DeleteWord(word) != 0) return kVokWordRefused;
  data_.set_user_lexicon_changed(true);
  return kVokOk;
}

VokStatus LexiconCalls::WriteUserLexicon() {
  if (!data_.user_lexicon_changed()) return kVokOk;
  const std::string path = data_.UserLexiconPath();
  // An empty path or an unreadable user lexicon fails without writing.
  if (path.empty() || data_.user_lexicon_unreadable()) return kVokInternalFailure;
  if (data_.user_lexicon()->Write(path.c_str(), 0, 0) != 0) return kVokInternalFailure;
  // The flag is cleared only after a good write, so a failed write is tried again on the next
  // call.
  data_.set_user_lexicon_changed(false);
  return kVokOk;
}

void LexiconCalls::UpdateScores(const char* const* words, std::uint32_t count) {
  vok::CLexicon& lexicon = *data_.lexicon();
  for (std::uint32_t i = 0; i < count; ++i) {
    if (words[i] == nullptr) continue;
    const std::uint16_t id = lexicon.StringToWordID(words[i]);
    if (id == vok::CLexicon::kNoWord) continue;
    // For count 3, words 0 and 1 change by -40 and word 2 by +40. A null or unknown last word
    // means no word is raised.
    lexicon.BoostWord(id, i + 1 == count ? kChosenChange : kPassedOverChange);
  }
}

std::vector<std::uint16_t> LexiconCalls::Search(const char* prefix) const {
  const vok::CLexicon& lexicon = *data_.lexicon();
  const vok::CUserLexicon* user = data_.user_lexicon();
  const std::size_t length = std::strlen(prefix);
  std::vector<std::uint16_t> found;
  // Ids are scanned in order and the scan stops at 500 matches. A better-scored match with a
  // higher id is then never seen.
  for (int id = 0; id < lexicon.entry_count() && found.size() < kMaxSearchMatches; ++id) {
    const char* word = lexicon.WordIDToString(id);
    // An empty prefix matches every word.
    if (word == nullptr || std::strncmp(word, prefix, length) != 0) continue;
    if (user != nullptr && user->IsDeleted(word)) continue;
    found.push_back(static_cast<std::uint16_t>(id));
  }
  const vok::CoreLM* core = lexicon.core_lm();
  // Without a core model every score is 0, and the stable sort keeps id order.
  const auto score = [core](std::uint16_t id) { return core ? core->GetUnigramScore(id) : 0; };
  std::stable_sort(found.begin(), found.end(),
                   [&](std::uint16_t a, std::uint16_t b) { return score(a) > score(b); });
  // Only the best 200 of the sorted matches are kept.
  if (found.size() > kMaxSearchResults) found.resize(kMaxSearchResults);
  return found;
}

}  // namespace vok::api
