/*
 * Implements the utterance bookkeeping shared by every LatticeEngine. StartUtterance resets the
 * table and timer, AdvanceFrame counts each input item, and FinishUtterance marks the final record
 * and adds the lattice size to the running total. The summary and report print per-utterance and
 * averaged lattice sizes from those counters. The remaining virtual operations are empty defaults
 * that return 0 for derived engines to override.
 */
#include "engine/SyllableLatticeEngine/lattice_engine.h"

#include "engine/core/files/messages.h"
#include "engine/core/search/back_trace_table.h"

namespace vok {

int LatticeEngine::StartUtterance() {
  if (table_) table_->Reset(0);
  last_lattice_size_ = 0;
  timing_.Start();
  return 0;
}

int LatticeEngine::FinishUtterance() {
  if (table_) {
    last_lattice_size_ = table_->record_count();
    total_lattice_size_ += last_lattice_size_;
    // frames() is the count raised by AdvanceFrame, so frames() - 1 is the last frame entered.
    const int best = table_->BestRecordInFrame(frames() - 1);
    const BackTraceRecord* record = table_->GetRecord(best);
    // A missing record gives the final record a score of 0.
    table_->SetFinal(best, record ? record->score : 0);
  }
  timing_.Stop();
  return 0;
}

void LatticeEngine::PrintSummary() const {
  LogPrint("Lattice engine summary:\n");
  timing_.PrintUtterance();
  const int n = frames();
  LogPrint("Lattice size = %d (%.1f per frame)\n", last_lattice_size_,
           n > 0 ? static_cast<double>(last_lattice_size_) / n : 0.0);
}

void LatticeEngine::PrintReport() const {
  LogPrint("\nLattice engine report\n");
  LogPrint("--------------------------------------------------------\n");
  const int utterances = timing_.utterances();
  // Returning here keeps the average below from dividing by zero utterances.
  if (utterances == 0) return;
  timing_.PrintTotals();
  const int total_frames = timing_.total_frames();
  // The per-utterance average uses integer division: 1005 records over 2 utterances prints 502.
  LogPrint("Average lattice size = %d (%.1f per frame)\n", total_lattice_size_ / utterances,
           total_frames > 0 ? static_cast<double>(total_lattice_size_) / total_frames : 0.0);
}

int LatticeEngine::ReadOptions(const Resources& /*resources*/) { return 0; }
int LatticeEngine::ProcessString(const char* /*text*/) { return 0; }
int LatticeEngine::Reserved7(const void* /*first*/, const void* /*second*/) { return 0; }
int LatticeEngine::RunWaveFile(const void* /*search_parameters*/, const char* /*wave_file*/) { return 0; }
int LatticeEngine::RunStoredUtterance(const void* /*search_parameters*/, int /*utterance*/,
                                      void* /*audio_session*/) {
  return 0;
}
int LatticeEngine::Initialize() { return 0; }
int LatticeEngine::ProcessInput() { return 0; }
int LatticeEngine::GetNBest(NBestList* /*list*/) { return 0; }
int64_t LatticeEngine::GetMemoryUsage() const { return 0; }
void LatticeEngine::Reserved14() {}
void LatticeEngine::PrintHeader() const {}
void LatticeEngine::Reserved16() {}

int LatticeEngine::AdvanceFrame() {
  if (table_ && table_->EndFrame() < 0) return -1;
  // The count rises only after the table accepted the new frame, so a refused frame leaves
  // frames() as it was; with no table every item is counted.
  timing_.set_last_frames(frames() + 1);
  return 0;
}

}  // namespace vok
