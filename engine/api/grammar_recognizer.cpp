/*
 * Converts a text into lexicon word ids by decoding it with a character-sequence system that runs
 * on a private language-model back end built in the constructor. SetLexicon has to come first,
 * because TextToWordIds answers nullopt while the lexicon is null. Each conversion takes the
 * critical section first and then the engine's language lock. It sets the model weights, insertion
 * penalty and beam before every decode. DecodeWordIds wraps TextToWordIds for the grammar owner
 * and copies its result into a caller's array.
 */
#include "engine/api/grammar_recognizer.h"

#include <algorithm>

#include "engine/SyllableLatticeEngine/lm_backend_engine.h"
#include "engine/SyllableLatticeEngine/sc_system.h"
#include "engine/core/language_model/core_lm.h"
#include "engine/core/lexicon/lexicon.h"

namespace vok::api {

// system_ is built on back_end_.get(), so back_end_ must be declared before system_. Members are
// destroyed in reverse order, so the system goes before the back end it points to.
CGrammarRecognizer::CGrammarRecognizer(const vok::Resources& resources, vok::CoreLM* core, vok::PageLM* page,
                                       std::mutex& language)
    : CRecognizer(kKind),
      language_(language),
      lexicon_(nullptr),
      back_end_(std::make_unique<vok::CLMBackendEngine>(resources, nullptr, core, page)),
      system_(std::make_unique<vok::CSCSystem>(resources, back_end_.get())) {}

// Taken under the critical section, so a running conversion never sees the lexicon change under
// it.
void CGrammarRecognizer::SetLexicon(vok::CLexicon* lexicon) {
  std::lock_guard<std::mutex> section(critical_section_);
  lexicon_ = lexicon;
  back_end_->SetLexicon(lexicon);
  system_->SetLexicon(lexicon);
}

CGrammarRecognizer::~CGrammarRecognizer() = default;

std::optional<std::vector<std::uint16_t>> CGrammarRecognizer::TextToWordIds(const char* text) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  std::lock_guard<std::mutex> section(critical_section_);
  if (lexicon_ == nullptr) return std::nullopt;
  std::lock_guard<std::mutex> language(language_);
  if (vok::CoreLM* core = back_end_->core()) {
    core->SetWordProbWeight(kWordProbWeight);
    core->SetClassBigramWeight(kClassBigramWeight);
  }
  if (back_end_->decoder()) back_end_->decoder()->set_word_insertion_penalty(kWordInsertionPenalty);
  system_->set_stack_search_beam(kStackSearchBeam);
  if (system_->Decode(text) < 0) return std::nullopt;
  // GetBestWordIDs writes the word count at [0] and the ids after it. A reading of three words
  // gives {3, a, b, c}, and the method returns {a, b, c}.
  std::vector<std::uint16_t> best(kMaxWords + 1);
  if (system_->GetBestWordIDs(best.data(), kMaxWords + 1, nullptr) != 0 || best[0] == 0) return std::nullopt;
  return std::vector<std::uint16_t>(best.begin() + 1, best.begin() + 1 + best[0]);
}

const vok::SymbolTable* CGrammarRecognizer::LexiconWords() const {
  return lexicon_ != nullptr ? lexicon_->words() : nullptr;
}

int CGrammarRecognizer::DecodeWordIds(const char* text, std::uint16_t* ids, int capacity) {
  if (ids == nullptr || capacity < 1) return 0;
  const auto words = TextToWordIds(text);
  // Every failure gives 0, including a reading longer than capacity.
  if (!words || static_cast<int>(words->size()) > capacity) return 0;
  std::copy(words->begin(), words->end(), ids);
  return static_cast<int>(words->size());
}

}  // namespace vok::api
