/*
 * Sets up the network search engine's storage. All three constructors go through Construct, which
 * allocates the per-frame statistics, reads the options and takes the acoustic models; the first
 * SetAcousticModels call runs Initialize, which allocates the node, transition and HMM pools and
 * the pointer lists, then ClearNetwork leaves just a start and an end node. Two constructors then
 * build a network, from a grammar or from the lexicon tree, and give the engine its own back-trace
 * table; the third writes into the caller's table.
 */
#include "engine/NetSearchEngine/net_search_engine.h"

#include "engine/SyllableLatticeEngine/required_option.h"
#include "engine/core/files/messages.h"
#include "engine/core/grammar/grammar_unit.h"
#include "engine/core/lexicon/lex_tree.h"
#include "engine/core/search/back_trace_table.h"

namespace vok {

NetSearchEngine::NetSearchEngine(const Resources& resources, const GrammarUnit& network,
                                 const AcousticModels& acoustic, const CLexTree& tree)
    : LatticeEngine(nullptr) {
  Construct(resources, acoustic);
  // BuildNetwork runs only when construction succeeded; if it fails, status_ becomes -1, but the
  // engine still gets its own table.
  if (status_ == 0 && BuildNetwork(network, tree) != 0) status_ = -1;
  MakeOwnTable();
}

NetSearchEngine::NetSearchEngine(const Resources& resources, const AcousticModels& acoustic,
                                 BackTraceTable* table)
    : LatticeEngine(table) {
  Construct(resources, acoustic);
}

NetSearchEngine::NetSearchEngine(const Resources& resources, const CLexTree& tree,
                                 const AcousticModels& acoustic)
    : LatticeEngine(nullptr) {
  Construct(resources, acoustic);
  if (status_ == 0 && BuildLexiconNetwork(tree) != 0) status_ = -1;
  MakeOwnTable();
}

NetSearchEngine::~NetSearchEngine() {
  // The transitions point into the instance pool; both go together.
  DropInstances();
}

void NetSearchEngine::Construct(const Resources& resources, const AcousticModels& acoustic) {
  theories_ = std::make_unique<int32_t[]>(kMaxFrames);
  bests_ = std::make_unique<int16_t[]>(kMaxFrames);
  ReadOptions(resources);
  SetAcousticModels(acoustic);
  // Initialize's result is not kept, so an engine left without pools or without start and end
  // nodes is marked failed here.
  if (!nodes_ || !start() || !end()) status_ = -1;
}

void NetSearchEngine::MakeOwnTable() {
  own_table_ = std::make_unique<BackTraceTable>(kTableBlock, kTableBranching, kTableFlag);
  table_ = own_table_.get();
}

void NetSearchEngine::SetVastelSystem(const VastelSystem& system) {
  SetAcousticModels(AcousticModels::Of(system));
}

void NetSearchEngine::SetAcousticModels(const AcousticModels& acoustic) {
  LogPrint("\n+++++++++++++Using Vastel Response System++++++++++++\n");
  acoustic_ = acoustic;
  model_count_ = acoustic_.database ? acoustic_.database->get_numHMM() : 0;
  // Only the first call allocates the pools; later calls swap the models and keep the network
  // already built.
  if (!nodes_) Initialize();
}

int NetSearchEngine::Initialize() {
  nodes_ = std::make_unique<ObjectMemMgr<NetNode>>(kNodeBlock, kNodeBytes, false, kMaxNetworkBlocks);
  transitions_ = std::make_unique<ObjectMemMgr<NetTransition>>(kTransitionBlock, kTransitionBytes, false,
                                                               kMaxNetworkBlocks);
  hmms_ = std::make_unique<ObjectMemMgr<HMMStateBP>>(kHmmBlock, kHmmStateBytes);
  free_hmms_ = std::make_unique<PtrArray>(kHmmBlock);
  reached_ = std::make_unique<PtrArray>(kReachedRoom);
  active_ = std::make_unique<PtrArray>(kActiveRoom);
  next_active_ = std::make_unique<PtrArray>(kActiveRoom);
  if (!nodes_->ok() || !transitions_->ok() || !hmms_->ok()) return -1;
  // A pool that failed to allocate returns -1 before the network is cleared, so no start or end
  // node exists.
  return ClearNetwork();
}

int NetSearchEngine::ClearNetwork() {
  if (!nodes_) return -1;
  // Instances go first because active transitions hold pointers into the HMM pool that this
  // clears.
  DropInstances();
  reached_->Clear();
  nodes_->Clear();
  transitions_->Clear();
  node_count_ = 0;
  transition_count_ = 0;
  SetName("");
  NetworkNode* start = NewNode();
  NetworkNode* end = NewNode();
  set_start(start);
  set_end(end);
  return start && end ? 0 : -1;
}

int NetSearchEngine::ReadOptions(const Resources& resources) {
  const int result = settings_.Read(resources);
  options_read_ = result == 0;
  FlushOptionErrors(false);
  return result;
}

NetworkNode* NetSearchEngine::NewNode() {
  NetNode* node = nullptr;
  const int id = nodes_ ? nodes_->New(&node) : -1;
  if (id < 0) return nullptr;
  node->Reset(id);
  // node_count_ follows the pool, so a count lowered by SetNodeCount is lost when the next node is
  // created.
  node_count_ = nodes_->count();
  return node;
}

NetworkTransition* NetSearchEngine::NewTransition(int32_t model) {
  NetTransition* transition = nullptr;
  if (!transitions_ || transitions_->New(&transition) < 0) return nullptr;
  transition->Reset(model);
  transition_count_ = transitions_->count();
  return transition;
}

NetworkNode* NetSearchEngine::NodeAt(int index) const {
  return index >= 0 && index < node_count_ ? nodes_->Get(index) : nullptr;
}

NetworkTransition* NetSearchEngine::TransitionAt(int index) const {
  return index >= 0 && index < transition_count_ ? transitions_->Get(index) : nullptr;
}

void NetSearchEngine::SetNodeCount(int count) {
  // An out-of-range count is ignored; a lower count hides the nodes beyond it from NodeAt without
  // freeing them.
  if (count >= 0 && nodes_ && count <= nodes_->count()) node_count_ = count;
}

void NetSearchEngine::SetTransitionCount(int count) {
  if (count >= 0 && transitions_ && count <= transitions_->count()) transition_count_ = count;
}

int32_t NetSearchEngine::frame_theories(int frame) const {
  // Only the first kMaxFrames frames are stored, so later frames read 0 theories and kEmptyScore
  // as their best score.
  return frame >= 0 && frame < frames() && frame < kMaxFrames ? theories_[frame] : 0;
}

int16_t NetSearchEngine::frame_best_score(int frame) const {
  return frame >= 0 && frame < frames() && frame < kMaxFrames ? bests_[frame] : kEmptyScore;
}

}  // namespace vok
