// One finished input of the handwriting sentence system, decoded apart from
// the system that wrote it: the back-trace table of its strokes and, with
// segmentation off, its one-character list. A pen request carries it to the
// delivery thread, so that the next input can be written meanwhile.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/SyllableLatticeEngine/system.h"

namespace vok {

class BackTraceTable;
class CAlternativeList;
class CHRecognitionSystem;
class NBestList;

// Segmentation off: every sentence of the list adds its word to the first
// record, and the second is cleared. -1 for an empty word list.
int SingleCharacterAlternatives(const NBestList& list, const uint16_t* word_ids, CAlternativeList* records);

class CHandwritingInput final : public CSystem {
 public:
  // The writer's back end, pronunciations, options, segmentation and list;
  // the table is the writer's finished one.
  CHandwritingInput(const CHRecognitionSystem& writer, std::unique_ptr<BackTraceTable> table);
  ~CHandwritingInput() override;

  // As the writer's: the base's with segmentation on, else 0 (the list
  // stands).
  int RunBackEnd(bool rescore, bool no_lexicon_constraint) override;
  int GetAlternatives(const uint16_t* word_ids, CAlternativeList* records) override;

 private:
  int32_t segmentation_;
  std::unique_ptr<BackTraceTable> own_table_;
};

}  // namespace vok
