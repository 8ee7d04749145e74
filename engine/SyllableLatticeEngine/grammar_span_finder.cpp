/*
 * Collects the frames and scores that the grammar network matches in the back-trace table up to
 * end_frame. It appends them to spans and returns their count. With no network, table or span
 * list, it adds nothing and returns 0.
 */
#include "engine/SyllableLatticeEngine/grammar_span_finder.h"

#include "engine/core/grammar/grammar_unit.h"
#include "engine/core/search/back_trace_table.h"

namespace vok {

int GrammarSpanFinder::FindSpans(int end_frame, BackTraceTable* table, std::vector<NewWordSpan>* spans) {
  if (!network_ || !table || !spans) return 0;
  // Count-first lists with room for every frame.
  std::vector<uint16_t> frames(BackTraceTable::kFrames + 1, 0);
  std::vector<int16_t> scores(BackTraceTable::kFrames + 1, 0);
  network_->MatchLattice(end_frame, *table, frames.data(), scores.data(), static_cast<int>(frames.size()));
  for (int i = 1; i <= frames[0]; ++i) {
    spans->push_back(NewWordSpan{frames[static_cast<std::size_t>(i)], scores[static_cast<std::size_t>(i)]});
  }
  return frames[0];
}

}  // namespace vok
