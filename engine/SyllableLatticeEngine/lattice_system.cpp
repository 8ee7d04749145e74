/*
 * Builds and drives CLatticeSystem. The public constructor reads the base options, then loads a
 * word lattice engine over the system's own back-trace table and registers pseudo words with the
 * shared core and page models at the new word penalty. DecodeText runs text through the engine,
 * then the back end, then the statistics. DecodeWordIds wraps it to copy the best reading's word
 * ids into a caller buffer.
 */
#include "engine/SyllableLatticeEngine/lattice_system.h"

#include <algorithm>
#include <vector>

#include "engine/SyllableLatticeEngine/lm_backend_engine.h"
#include "engine/SyllableLatticeEngine/word_lattice_engine.h"
#include "engine/core/files/messages.h"
#include "engine/core/files/resources.h"
#include "engine/core/language_model/core_lm.h"
#include "engine/core/language_model/page_lm.h"
#include "engine/core/lexicon/lexicon.h"
#include "engine/core/search/back_trace_table.h"

namespace vok {

CLatticeSystem::CLatticeSystem(CLMBackendEngine* back_end)
    : CSystem(back_end), lexicon_(back_end ? back_end->lexicon() : nullptr) {}

CLatticeSystem::CLatticeSystem(const Resources& resources, CLMBackendEngine* back_end)
    : CLatticeSystem(back_end) {
  CSystem::ReadOptions(resources, false);
  Load(resources);
}

CLatticeSystem::~CLatticeSystem() = default;

void CLatticeSystem::MakeTable() {
  // The table is built here because the engine made in Load writes into it.
  own_table_ = std::make_unique<BackTraceTable>(kTableBlock, kTableBranching, kTableMode);
  table_ = own_table_.get();
}

void CLatticeSystem::Load(const Resources& resources) {
  MakeTable();
  word_engine_ = std::make_unique<WordLatticeEngine>(table_, lexicon_);
  word_engine_->ReadOptions(resources);
  engine_ = word_engine_.get();
  word_engine_->PrintHeaderTo(LogReportStream());
  int penalty = kDefaultNewWordPenalty;
  // Search/NewWordPenalty replaces the default of 240 only when it is set.
  resources.GetInt("Search", "NewWordPenalty", &penalty);
  if (back_end_ && back_end_->core()) back_end_->core()->AddPseudoWords(penalty);
  if (back_end_ && back_end_->page()) back_end_->page()->AddPseudoWords(penalty);
}

int CLatticeSystem::DecodeText(const char* text, bool rescore) {
  const int result = engine_ ? engine_->ProcessString(text) : -1;
  RunBackEnd(rescore, false);
  UpdateStatistics();
  return result;
}

void CLatticeSystem::SetLexicon(const CLexicon* lexicon) {
  lexicon_ = lexicon;
  if (word_engine_) word_engine_->set_lexicon(lexicon);
}

const SymbolTable* CLatticeSystem::LexiconWords() const { return lexicon_ ? lexicon_->words() : nullptr; }

int CLatticeSystem::DecodeWordIds(const char* text, uint16_t* ids, int capacity) {
  if (!text || !*text || !ids || capacity < 1) return 0;
  // A negative engine result, such as a cut text, yields no ids.
  if (DecodeText(text, false) < 0) return 0;
  // One extra slot because the buffer starts with the word count: with capacity 3, best holds
  // [count, id, id, id].
  std::vector<uint16_t> best(static_cast<std::size_t>(capacity) + 1);
  // Any nonzero result from GetBestWordIDs yields 0 words.
  if (GetBestWordIDs(best.data(), capacity + 1, nullptr) != 0) return 0;
  const int count = best[0];
  // Only count ids follow best[0], so exactly that many are copied to the caller.
  std::copy(best.begin() + 1, best.begin() + 1 + count, ids);
  return count;
}

}  // namespace vok
