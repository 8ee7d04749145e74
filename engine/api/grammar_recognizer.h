// The grammar recognizer, the controller of kind -1: turns a text into the
// lexicon's words through the character-sequence system on a copy of the
// language-model back end (the engine's lexicon and models, a stack decoder
// of its own). It runs no queued request: the base's Recognize leaves its
// result slots empty. The best reading
// wins, so a text splits where the language model likes it, not by the
// longest words from the left. It is also the owner of the grammar manager's
// grammars: a grammar word that is no lexicon entry becomes the words of its
// best reading.
//
// One conversion at a time, under its critical section; the engine's language
// lock is taken inside it, so a caller must not hold that lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/api/recognizer.h"
#include "engine/core/grammar/grammar_owner.h"

namespace vok {
class CLMBackendEngine;
class CLexicon;
class CSCSystem;
class CoreLM;
class PageLM;
class Resources;
}  // namespace vok

namespace vok::api {

class CGrammarRecognizer final : public CRecognizer, public vok::GrammarOwner {
 public:
  static constexpr std::int32_t kKind = -1;
  // The constants of a conversion.
  static constexpr float kWordProbWeight = 0.5f;
  static constexpr float kClassBigramWeight = 1.0f;
  static constexpr int kWordInsertionPenalty = -100;
  static constexpr int kStackSearchBeam = 300;
  // The most words a reading is taken with.
  static constexpr int kMaxWords = 200;

  // The back end's copy shares the models (the page model may be null);
  // `language` is the engine's lock over them. The lexicon comes with the
  // shared data set, later: SetLexicon.
  CGrammarRecognizer(const vok::Resources& resources, vok::CoreLM* core, vok::PageLM* page,
                     std::mutex& language);
  ~CGrammarRecognizer() override;
  CGrammarRecognizer(const CGrammarRecognizer&) = delete;
  CGrammarRecognizer& operator=(const CGrammarRecognizer&) = delete;

  // The word ids of the text's best reading; nullopt when there is none (an
  // empty text, a text with characters that make no word, or one longer than
  // the system takes).
  std::optional<std::vector<std::uint16_t>> TextToWordIds(const char* text);
  // The shared data set's lexicon, for the back end's copy and the system.
  void SetLexicon(vok::CLexicon* lexicon);

  const vok::SymbolTable* LexiconWords() const override;
  int DecodeWordIds(const char* text, std::uint16_t* ids, int capacity) override;

 private:
  std::mutex critical_section_;
  std::mutex& language_;
  const vok::CLexicon* lexicon_;
  std::unique_ptr<vok::CLMBackendEngine> back_end_;
  std::unique_ptr<vok::CSCSystem> system_;
};

}  // namespace vok::api
