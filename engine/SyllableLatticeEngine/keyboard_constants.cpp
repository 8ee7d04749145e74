/*
 * Tunes a P2H system for the keys typed so far. It pushes the fixed keyboard weights and the word
 * insertion penalty into whichever back-end models and decoder exist. It then picks the syllable
 * beam and choice count when the keys form a single syllable, and the sentence ones otherwise.
 */
#include "engine/SyllableLatticeEngine/keyboard_constants.h"

#include <string>

#include "engine/SyllableLatticeEngine/lm_backend_engine.h"
#include "engine/SyllableLatticeEngine/p2h_system.h"
#include "engine/SyllableLatticeEngine/pl_engine.h"
#include "engine/core/files/text.h"
#include "engine/core/language_model/core_lm.h"
#include "engine/core/language_model/page_lm.h"
#include "engine/core/lexicon/syllable_table.h"

namespace vok {

void ApplyKeyboardConstants(P2HSystem* system, const char* key_text) {
  if (!system) return;
  if (CLMBackendEngine* back_end = system->back_end()) {
    if (CoreLM* core = back_end->core()) {
      core->SetWordProbWeight(KeyboardConstants::kWordProbWeight);
      core->SetClassBigramWeight(KeyboardConstants::kClassBigramWeight);
    }
    if (PageLM* page = back_end->page()) page->SetWeight(KeyboardConstants::kClassTrigramWeight);
    if (StackDecoder* decoder = back_end->decoder())
      decoder->set_word_insertion_penalty(KeyboardConstants::kWordInsertionPenalty);
  }
  std::string keys = key_text ? key_text : "";
  // A trailing separator key is dropped, so the keys are looked up as the bare syllable.
  if (!keys.empty() && keys.back() == CPLEngine::kSeparatorKey) keys.pop_back();
  // The keys are upper-cased in place before the syllable lookup.
  StringToUpper(keys.data());
  const CSyllableTable* syllables = system->syllable_table();
  // A single key counts as one syllable even without a table; longer keys count only when Find
  // gives a non-negative index in the syllable list.
  const bool one_syllable = keys.size() == 1 || (syllables && syllables->syllables() &&
                                                 syllables->syllables()->Find(keys.c_str()) >= 0);
  system->set_stack_search_beam(one_syllable ? KeyboardConstants::kSyllableBeam
                                             : KeyboardConstants::kSentenceBeam);
  system->set_n_best_choices(one_syllable ? KeyboardConstants::kSyllableChoices
                                          : KeyboardConstants::kSentenceChoices);
}

}  // namespace vok
