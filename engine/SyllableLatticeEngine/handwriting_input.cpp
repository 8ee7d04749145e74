/*
 * Holds one finished handwriting input apart from the system that wrote it. It keeps the writer's
 * back end, segmentation flag and a copy of its N-best list, and it owns the back-trace table
 * handed over. With segmentation on, back-end runs and alternatives go to the base system. With it
 * off, they come from the copied one-character list.
 */
#include "engine/SyllableLatticeEngine/handwriting_input.h"

#include "engine/SyllableLatticeEngine/handwriting_recognition_system.h"
#include "engine/core/search/back_trace_table.h"
#include "engine/core/search/hypothesis.h"

namespace vok {

// Only the first word of each hypothesis with at least one word is added, with that hypothesis's
// score.
int SingleCharacterAlternatives(const NBestList& list, const uint16_t* word_ids, CAlternativeList* records) {
  if (!word_ids || word_ids[0] == 0 || !records) return -1;
  records[0] = CAlternativeList();
  for (int i = 0; i < list.count(); ++i) {
    const Hypothesis& h = list.Get(i);
    if (h.count > 0) records[0].Add(h.ids[0], h.score);
  }
  records[1] = CAlternativeList();
  return 0;
}

CHandwritingInput::CHandwritingInput(const CHRecognitionSystem& writer, std::unique_ptr<BackTraceTable> table)
    : CSystem(writer.back_end()), segmentation_(writer.segmentation()), own_table_(std::move(table)) {
  DecodeLike(writer);
  table_ = own_table_.get();
  // The list is copied, so later recognition by the writer leaves this input's candidates as they
  // were.
  writer.nbest()->CopyTo(nbest_.get());
}

CHandwritingInput::~CHandwritingInput() = default;

int CHandwritingInput::RunBackEnd(bool rescore, bool no_lexicon_constraint) {
  return segmentation_ ? CSystem::RunBackEnd(rescore, no_lexicon_constraint) : 0;
}

int CHandwritingInput::GetAlternatives(const uint16_t* word_ids, CAlternativeList* records) {
  if (segmentation_) return CSystem::GetAlternatives(word_ids, records);
  return SingleCharacterAlternatives(*nbest_, word_ids, records);
}

}  // namespace vok
