/*
 * Builds a bigram grammar unit from the first token of each line of a stream. The token is read
 * two bytes at a time. Each distinct two-byte character gets one node, and each distinct adjacent
 * pair gets transitions, chained from the unit's start node to its end node. With final_word, a
 * trailing part of each line is split off instead, and the chain ends at the hub node. Each
 * distinct final part then gets one transition from the hub to the end. Three symbol tables
 * remember the characters, pairs and final parts seen, so repeated lines add nothing. Reading
 * stops with false once a table or the unit cannot take more.
 */
#include "engine/core/grammar/bigram_body_reader.h"

#include <string>
#include <vector>

#include "engine/core/containers/symbol_table.h"
#include "engine/core/files/file_io.h"
#include "engine/core/files/messages.h"
#include "engine/core/grammar/grammar_unit.h"
#include "engine/core/grammar/unit_body_reader.h"

namespace vok {

namespace {

constexpr int kCharacterEntries = 2000;
constexpr int kFinalFormEntries = 5000;
constexpr int kPairEntries = 5000;
constexpr char kStartMark[] = "S_";
constexpr char kEndMark[] = "_S";
constexpr char kHubMark[] = "__";
constexpr char kSeparator[] = "\xA1\xA4";
constexpr int kHubNode = 2;

class BigramBuilder {
 public:
  // With final_word, the character table gets the larger capacity.
  BigramBuilder(GrammarUnit* unit, const SymbolTable* lexicon, bool final_word)
      : unit_(unit),
        lexicon_(lexicon),
        final_word_(final_word),
        characters_(final_word ? kFinalFormEntries : kCharacterEntries),
        pairs_(kPairEntries),
        finals_(kFinalFormEntries) {}

  // CharacterNode returns unit_->Node(index) for a table index, so each mark added here takes an
  // index the character nodes must not use. The hub mark takes index 2 (kHubNode), and the NewNode
  // call here pairs with it.
  bool Start() {
    characters_.Add(kStartMark);
    characters_.Add(kEndMark);
    if (!final_word_) return true;
    characters_.Add(kHubMark);
    return unit_->NewNode() != nullptr;
  }

  // False when a table or pool is full.
  bool Line(const std::string& token) {
    // A trailing odd byte is dropped: a 7-byte token is read as three two-byte units.
    std::string text = token.substr(0, token.size() & ~std::size_t{1});
    if (text.empty()) return true;
    std::string final_part;
    if (final_word_) {
      // Suffixes of 4 or more bytes are tried from the longest down, and the first lexicon word
      // found becomes the final part. For an 8-byte text, the suffixes start at 0, 2 and 4. If
      // none is a word, the final part is the last 2 bytes.
      std::size_t cut = text.size() - 2;
      for (std::size_t at = 0; at + 4 <= text.size(); at += 2) {
        if (LexiconId(text.substr(at)) != kLabelNoWord) {
          cut = at;
          break;
        }
      }
      final_part = text.substr(cut);
      text.resize(cut);
    }
    std::string previous = kStartMark;
    UnitNode* previous_node = unit_->start_node();
    for (std::size_t at = 0; at < text.size(); at += 2) {
      const std::string character = text.substr(at, 2);
      UnitNode* node = CharacterNode(character);
      if (!node || !Pair(previous, character, previous_node, node)) return false;
      previous = character;
      previous_node = node;
    }
    if (!final_word_) return Close(previous, kEndMark, previous_node, unit_->end_node());
    if (!Close(previous, kHubMark, previous_node, unit_->Node(kHubNode))) return false;
    // A final part already linked to the end adds no second transition.
    if (finals_.Find(final_part.c_str()) >= 0) return true;
    if (finals_.Add(final_part.c_str()) < 0) return Full("final word");
    // The transition is labelled with the final part's lexicon id, which is kLabelNoWord when it
    // is no word.
    return unit_->AddTransition(unit_->Node(kHubNode), unit_->end_node(), LexiconId(final_part), 0) !=
           nullptr;
  }

 private:
  // The text's lexicon id, kLabelNoWord when it is no lexicon word.
  int32_t LexiconId(const std::string& text) const {
    const int id = lexicon_ ? lexicon_->Find(text.c_str()) : -1;
    // A missing lexicon, a text not found in it, and an id at or above kLabelNoWord all give
    // kLabelNoWord.
    return id >= 0 && id < kLabelNoWord ? id : kLabelNoWord;
  }

  static bool Full(const char* what) {
    WarningMessage("Bigram grammar: %s table full, rest of the file skipped", what);
    return false;
  }

  UnitNode* CharacterNode(const std::string& character) {
    const int found = characters_.Find(character.c_str());
    if (found >= 0) return unit_->Node(found);
    if (characters_.Add(character.c_str()) < 0) {
      Full("character");
      return nullptr;
    }
    // A null node from NewNode makes Line return false without a warning.
    return static_cast<UnitNode*>(unit_->NewNode());
  }

  // Enters the pair when new; then false only when a table or pool is full.
  bool NewPair(const std::string& previous, const std::string& character, bool* fresh) {
    const std::string key = previous + character;
    *fresh = pairs_.Find(key.c_str()) < 0;
    if (*fresh && pairs_.Add(key.c_str()) < 0) return Full("pair");
    return true;
  }

  bool Pair(const std::string& previous, const std::string& character, UnitNode* from, UnitNode* to) {
    bool fresh = false;
    if (!NewPair(previous, character, &fresh)) return false;
    if (!fresh) return true;
    const int32_t word = LexiconId(character);
    // A lexicon word gets a transition labelled with its id. A unit that is no word gets an empty
    // transition, and so does kSeparator, which therefore has both when it is a word.
    if (word != kLabelNoWord && !unit_->AddTransition(from, to, word, 0)) return false;
    if (word == kLabelNoWord || character == kSeparator) {
      return unit_->AddTransition(from, to, kLabelEmpty, 0) != nullptr;
    }
    return true;
  }

  bool Close(const std::string& previous, const char* mark, UnitNode* from, UnitNode* to) {
    bool fresh = false;
    if (!NewPair(previous, mark, &fresh)) return false;
    // Only the first time a unit is followed by this mark is the empty transition to the end or
    // hub node added.
    return !fresh || unit_->AddTransition(from, to, kLabelEmpty, 0) != nullptr;
  }

  GrammarUnit* unit_;
  const SymbolTable* lexicon_;
  bool final_word_;
  SymbolTable characters_;
  SymbolTable pairs_;
  SymbolTable finals_;
};

}  // namespace

bool ReadBigramBody(std::FILE* stream, GrammarUnit* unit, const SymbolTable* lexicon, bool final_word) {
  BigramBuilder builder(unit, lexicon, final_word);
  if (!builder.Start()) return false;
  std::string line;
  while (FileReadLine(stream, &line) >= 0) {
    // Empty lines and lines starting with '#' are skipped.
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> tokens = SplitGrammarLine(line);
    if (tokens.empty()) continue;
    // An overlong first token is logged with its first 40 bytes and skipped, without ending the
    // read.
    if (tokens[0].size() > static_cast<std::size_t>(kBigramTokenMaxBytes)) {
      LogPrint("Bigram line too long: %.40s...\n", tokens[0].c_str());
      continue;
    }
    // Only the first token is used. A false from the builder stops reading at once and is
    // returned, and the lines after it are not read.
    if (!builder.Line(tokens[0])) return false;
  }
  return true;
}

}  // namespace vok
