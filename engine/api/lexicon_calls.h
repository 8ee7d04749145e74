// The lexicon workers' work on the shared data set: word ids and strings,
// pronunciations, lexicon edits kept in the user lexicon, and the prefix
// search. Text arguments have passed the text check of the workers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/api/vok_status.h"

namespace vok::api {

class CEngineData;

class LexiconCalls {
 public:
  // What the workers accept and give at most.
  static constexpr std::size_t kMaxWordBytes = 16;
  static constexpr std::size_t kMaxPronText = 200;
  static constexpr std::size_t kMaxWordResult = 255;  // VOKWordIDToStringP's buffer holds 256
  static constexpr int kAddedWordScore = 48;
  static constexpr int kMaxFileWords = 2000;
  static constexpr std::size_t kMaxSearchMatches = 500;
  static constexpr std::size_t kMaxSearchResults = 200;
  // What __VOKUpdateLM does to the scores of the words it is given.
  static constexpr int kPassedOverChange = -40;
  static constexpr int kChosenChange = 40;

  explicit LexiconCalls(CEngineData& data) : data_(data) {}

  VokStatus StringToWordID(const char* word, std::uint16_t* id) const;
  // At most 255 bytes and the zero.
  VokStatus WordIDToString(std::uint32_t id, char* buffer) const;
  // The words' first pronunciations joined by "-" ("ZHONG1-GUO2");
  // kVokBadText when one of them has none.
  VokStatus PronunciationOf(const std::vector<std::uint16_t>& words, std::string* pronunciation) const;
  // The same in lower case into the caller's buffer.
  VokStatus StringToPron(const std::vector<std::uint16_t>& words, char* buffer, std::int32_t size) const;
  // Every pronunciation of one double-byte character, joined by "/".
  VokStatus CharToProns(const char* character, char* buffer, std::int32_t size) const;
  // Applies a user-lexicon file (at most 2000 words) to the lexicon.
  VokStatus AddLexicon(const char* path);
  // Adds the word under the classes of its category (0 person, 1 place, 2
  // idiom, other unknown) with scores 48, its pronunciation ("BA1-MA3", any
  // case) into the tree under its word id, and into the user lexicon; its id
  // into *id.
  VokStatus AddWord(const char* word, std::uint16_t category, const std::string& pronunciation,
                    std::uint16_t* id);
  // Records the word as deleted in the user lexicon.
  VokStatus DeleteWord(const char* word);
  // Writes the user lexicon when it changed (a new file replacing the old).
  VokStatus WriteUserLexicon();
  // Every word of the list but the last becomes less likely, the last more;
  // words that are not in the lexicon (and null texts) are skipped.
  void UpdateScores(const char* const* words, std::uint32_t count);
  // Words that begin with the prefix (deleted ones left out), the first 500
  // found, best unigram score first, at most 200.
  std::vector<std::uint16_t> Search(const char* prefix) const;

 private:
  CEngineData& data_;
};

}  // namespace vok::api
