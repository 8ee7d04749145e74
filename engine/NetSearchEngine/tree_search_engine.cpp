/*
 * Runs a frame-synchronous Viterbi search over a lexical tree of HMMs, built either from every
 * syllable of the syllable table or from a lexicon's pronunciations, plus a silence word, with a
 * start node and a silence node kept outside the tree. Each utterance begins by releasing every
 * state record and seeding the start node. Each frame then scores the active nodes against the
 * database, sets beam thresholds from the frame's best, and propagates exits to children, into
 * back-trace table records and, from the best word end, back into the root and the silence node. A
 * tree node takes a record from the states_ pool when first entered and returns it when pruned,
 * while active_ and next_active_ swap every frame. Scores are lifted each frame by the previous
 * frame's best so they fit 16 bits, and the summed lift is taken back out when results are read.
 */
#include "engine/NetSearchEngine/tree_search_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/NetSearchEngine/utterance_source.h"
#include "engine/NetSearchEngine/wave_samples.h"
#include "engine/SyllableLatticeEngine/required_option.h"
#include "engine/core/containers/symbol_table.h"
#include "engine/core/files/messages.h"
#include "engine/core/files/resources.h"
#include "engine/core/language_model/core_lm.h"
#include "engine/core/language_model/log_score.h"
#include "engine/core/lexicon/lex_tree.h"
#include "engine/core/lexicon/syllable_table.h"
#include "engine/core/search/back_trace_table.h"
#include "engine/core/search/hypothesis.h"

namespace vok {

namespace {

using P = SearchParameters;

// s + delta saturated at the int16 limits; the empty score stays empty.
int16_t AddScore(int16_t s, int32_t delta) {
  // The sum is taken in 64 bits so no int32 delta can overflow before saturation; for example
  // 32000 plus 1000 gives 32767.
  return s == kEmptyScore ? kEmptyScore : Saturate16(int64_t{s} + delta);
}

// The observation score of a state inside the beam: the database's log score
// times LogProbMultiple, floored at -500 and truncated, plus the frame offset.
int16_t ObservationScore(float log_score, float multiple, int16_t offset) {
  // Example: a log score of -3.2 with a multiple of 100 scales to -320; a scaled -700 is lifted to
  // the floor; -320.7 truncates toward zero to -320, and the frame offset is then added with
  // saturation.
  float scaled = log_score * multiple;
  // NaN fails the first test and takes the floor too.
  if (!(scaled > TreeSearchEngine::kObservationFloor)) scaled = TreeSearchEngine::kObservationFloor;
  // The cap keeps the float-to-int32 conversion in range for very large scores.
  scaled = std::min(scaled, 32767.0f);
  return Saturate16(int64_t{static_cast<int32_t>(scaled)} + offset);
}

// A one-key table, so FastMatchBeam is read through the same kept-value path as the other beam
// keys.
constexpr P::Key kFastMatchBeam[] = {{"FastMatchBeam", P::kFastMatchBeam}};

}  // namespace

// Builds the syllable tree. Construct must run first: it stores the acoustic models and, through
// Initialize, sets the silence model that AddSilenceWord needs; the highest word id is settled
// last, after every word is added.
TreeSearchEngine::TreeSearchEngine(const Resources& resources, const AcousticModels& acoustic,
                                   BackTraceTable* table)
    : NodePoolT<TreeNode>(kBlock, TreeNode::kProductBytes),
      LatticeEngine(table),
      states_(kBlock, kStateBytes, true) {
  Construct(resources, acoustic);
  BuildSyllableTree();
  AddSilenceWord();
  SetHighestWordToWordCount();
}

// Builds the word tree from a lexicon in the same order as the syllable-tree constructor;
// character_count_threshold becomes BuildWordTree's count threshold for one-syllable words.
TreeSearchEngine::TreeSearchEngine(const Resources& resources, const AcousticModels& acoustic,
                                   BackTraceTable* table, const CLexTree& pronunciations,
                                   const CoreLM& language_model, int character_count_threshold)
    : NodePoolT<TreeNode>(kBlock, TreeNode::kProductBytes),
      LatticeEngine(table),
      states_(kBlock, kStateBytes, true) {
  Construct(resources, acoustic);
  BuildWordTree(pronunciations, language_model, character_count_threshold);
  AddSilenceWord();
  SetHighestWordToWordCount();
}

TreeSearchEngine::~TreeSearchEngine() = default;

void TreeSearchEngine::Construct(const Resources& resources, const AcousticModels& acoustic) {
  // The models are stored before Initialize because Initialize reads the database and syllable
  // table from them; Construct runs Initialize only once per object.
  acoustic_ = acoustic;
  if (!initialized_) Initialize();
  ReadOptions(resources);
  FlushOptionErrors(false);
}

// Per-frame tables cover kMaxFrames, the limit ProcessFrame enforces; word_best_ has one slot per
// word id below 65535, so the silence id 65534 still fits.
int TreeSearchEngine::Initialize() {
  active_per_frame_.assign(kMaxFrames, 0);
  offset_per_frame_.assign(kMaxFrames, 0);
  word_best_.assign(TreeNode::kNoWord, kNoExit);
  CopyClassNumbers();
  // Without a database the silence model is -1, which makes Initialize report errNoSilenceModel,
  // AddSilenceWord do nothing and AddCommandItem with silence fail.
  silence_model_ = acoustic_.database ? acoustic_.database->get_HMMIndex("SIL") : -1;
  start_node_.Reset(static_cast<int16_t>(silence_model_));
  silence_node_.Reset(static_cast<int16_t>(silence_model_));
  // The start and silence nodes sit outside the tree; both run the silence model and both end the
  // silence word.
  start_node_.value = silence_node_.value = TreeNode::kSilenceWord;
  if (GetCount() == 0) NewNode();
  frame_best_ = kEmptyScore;
  beams_ = SearchParameters();
  // Every threshold starts at the empty score until a frame's best sets them.
  std::fill(std::begin(thresholds_), std::end(thresholds_), int32_t{kEmptyScore});
  initialized_ = true;
  if (silence_model_ < 0 || !states_.ok() || !GetNode(0)) {
    return ErrorSet("TreeSearchEngine::Initialize", -1, "errNoSilenceModel");
  }
  return 0;
}

// A node's classes are those of its model: the numbers of the first syllable
// whose spelling holds the model (exact where every syllable is one model).
void TreeSearchEngine::CopyClassNumbers() {
  model_classes_.clear();
  const CSyllableTable* table = acoustic_.syllables;
  // Without a class table for syllable 0 the list stays empty, so ModelClasses returns null for
  // every model and the class bests are never updated.
  if (!table || !acoustic_.database || !table->GetClassNumbers(0)) return;
  // Class numbers above 511 are clamped to 511, the all-classes value.
  const auto clamp = [](uint16_t c) { return std::min<uint16_t>(c, TreeNode::kAllClasses); };
  const std::array<uint16_t, 3> all = {TreeNode::kAllClasses, TreeNode::kAllClasses, TreeNode::kAllClasses};
  // Every model starts with 511 in all three slots until a syllable assigns it.
  model_classes_.assign(static_cast<std::size_t>(std::max(acoustic_.database->get_numHMM(), 0)), all);
  std::vector<bool> assigned(model_classes_.size(), false);
  uint16_t models[kMaxPath + 1];
  for (int s = 0; s < table->syllable_count(); ++s) {
    const uint16_t* classes = table->GetClassNumbers(s);
    if (!classes || table->GetSyllableModels(s, models, kMaxPath + 1) < 1) continue;
    for (int i = 1; i <= models[0]; ++i) {
      // Only the first syllable that spells a model sets its classes; model ids past the
      // database's count are skipped. Example: if syllable 2 spells c and syllable 4 spells c a, c
      // takes syllable 2's numbers and a takes syllable 4's, unless an earlier syllable spelled a.
      if (models[i] >= model_classes_.size() || assigned[models[i]]) continue;
      model_classes_[models[i]] = {clamp(classes[0]), clamp(classes[1]), clamp(classes[2])};
      assigned[models[i]] = true;
    }
  }
}

const std::array<uint16_t, 3>* TreeSearchEngine::ModelClasses(int model) const {
  // Negative ids, as on a node labelled -1, and ids past the list give null, which both callers
  // treat as no match.
  if (model < 0 || static_cast<std::size_t>(model) >= model_classes_.size()) return nullptr;
  return &model_classes_[static_cast<std::size_t>(model)];
}

int TreeSearchEngine::ReadOptions(const Resources& resources) {
  // A missing required value is reported and the one held so far (0 at
  // first) stays.
  int result = 0;
  if (ReadRequiredFloat(resources, "Search", "LogProbMultiple", &log_prob_multiple_) != 0) result = -1;
  int skip = skip_state_;
  if (ReadRequiredInt(resources, "Search", "HMMSkipState", &skip) != 0) result = -1;
  skip_state_ = skip;
  beams_.ReadKept(resources, P::kBeamKeys);
  beams_.ReadKept(resources, kFastMatchBeam);
  // LatticeBeam alone takes a default when the key is missing.
  beams_.ReadWithDefault(resources, "LatticeBeam", P::kLatticeBeam, P::kDefaultLatticeBeam);
  return result;
}

int TreeSearchEngine::SetAcousticModels(const AcousticModels& acoustic) {
  // A new model set is taken only when it is complete and its HMM name table matches the current
  // one id for id: tree node labels are HMM ids, so any renumbering would make them score other
  // models. On refusal nothing changes and -1 is returned.
  if (!acoustic.complete() || !acoustic_.database) return -1;
  const SymbolTable* old_names = acoustic_.database->get_HMMNameTable();
  const SymbolTable* new_names = acoustic.database->get_HMMNameTable();
  if (!old_names || !new_names || old_names->GetCount() != new_names->GetCount()) return -1;
  for (int id = 0; id < old_names->GetCount(); ++id) {
    const char* a = old_names->GetName(id);
    const char* b = new_names->GetName(id);
    if (!a || !b || std::strcmp(a, b) != 0) return -1;
  }
  acoustic_ = acoustic;
  // Class numbers are recopied from the new syllable table.
  CopyClassNumbers();
  return 0;
}

// ---------------------------------------------------------------------------
// The tree

void TreeSearchEngine::BuildSyllableTree() {
  const CSyllableTable* table = acoustic_.syllables;
  if (!table) return;
  // Each syllable s becomes the one-syllable pronunciation {1, s} with word id s; the count is
  // capped at 65534 so no syllable takes the silence word's id.
  const int count = std::min(table->syllable_count(), int{TreeNode::kSilenceWord});
  for (int s = 0; s < count; ++s) {
    const uint16_t syllable[] = {1, static_cast<uint16_t>(s)};
    AddWordPron(syllable, static_cast<uint16_t>(s));
  }
}

void TreeSearchEngine::SetHighestWordToWordCount() {
  // Word ids above the highest end no word in the table. The words of a
  // lexicon tree need not be dense (the sentence tokens, words the language
  // model lacks and one-syllable words under the threshold are left out), so
  // the count never lowers the highest id that was added.
  highest_word_ = std::max(highest_word_, tree_words_);
}

void TreeSearchEngine::AddSilenceWord() {
  if (silence_model_ < 0) return;
  const uint16_t silence[] = {1, static_cast<uint16_t>(silence_model_)};
  AddPath(silence, TreeNode::kSilenceWord, root());
}

int TreeSearchEngine::AddWordPron(const uint16_t* syllables, uint16_t word) {
  // Syllables come as a count-prefixed array. Word ids from 65534 up are refused, as are
  // pronunciations whose models cannot be found or come out empty; on success the word id is
  // returned.
  if (!syllables || !acoustic_.syllables || word >= TreeNode::kSilenceWord) return -1;
  uint16_t models[kMaxPath + 1];
  if (acoustic_.syllables->SyllablesToModels(syllables, models, kMaxPath + 1) != 0 || models[0] == 0)
    return -1;
  if (!AddPath(models, word, root())) {
    ErrorMessage("Tree search: no room for word %d (%d nodes)", word, GetCount());
    return -1;
  }
  // tree_words_ counts added pronunciations, so a word with two pronunciations counts twice.
  ++tree_words_;
  highest_word_ = std::max<int>(highest_word_, word);
  return word;
}

int TreeSearchEngine::AddWordPron(const char* pronunciation, uint16_t word) {
  uint16_t syllables[kMaxPath + 1];
  if (!pronunciation || !acoustic_.syllables ||
      acoustic_.syllables->PronToSyllables(pronunciation, syllables, kMaxPath + 1) != 0)
    return -1;
  return AddWordPron(syllables, word);
}

int TreeSearchEngine::RemoveWord(uint16_t word) {
  // Ids above highest_word_ are refused. Every node ending the word is marked as ending no word
  // while the nodes stay in the tree; 0 is returned when at least one was found, else -1.
  if (static_cast<int>(word) > highest_word_) return -1;
  int found = -1;
  for (int id = 0; id < GetCount(); ++id) {
    TreeNode* node = GetNode(id);
    if (node->value != word) continue;
    node->value = TreeNode::kNoWord;
    found = 0;
  }
  return found;
}

int TreeSearchEngine::AddCommandItem(const char* pronunciation, int32_t item, bool with_silence) {
  // Command items share the word-id space below 65534. With with_silence the silence model is
  // appended to the model path, which is why models has one slot more than the conversion may
  // fill.
  if (!pronunciation || !acoustic_.syllables || item < 0 || item >= TreeNode::kSilenceWord) return -1;
  uint16_t syllables[kMaxPath + 1];
  uint16_t models[kMaxPath + 2];
  if (acoustic_.syllables->PronToSyllables(pronunciation, syllables, kMaxPath + 1) != 0 ||
      acoustic_.syllables->SyllablesToModels(syllables, models, kMaxPath + 1) != 0 || models[0] == 0)
    return -1;
  if (with_silence) {
    if (silence_model_ < 0) return -1;
    models[++models[0]] = static_cast<uint16_t>(silence_model_);
  }
  TreeNode* end = AddPath(models, static_cast<uint16_t>(item), root());
  if (!end) {
    ErrorMessage("Tree search: no room for command item %d (%d nodes)", item, GetCount());
    return -1;
  }
  // The end node is mapped to the item; CollectWordEnds asks this map whether a command end is
  // enabled.
  command_items_.Add(end, item);
  return 0;
}

// ---------------------------------------------------------------------------
// States

bool TreeSearchEngine::AcquireState(TreeNode* node) {
  HMMStateBP* record = nullptr;
  const int id = states_.New(&record);
  // A failed allocation returns false and leaves the node without a state, so Enter drops the
  // offer.
  if (id < 0 || !record) return false;
  // The record is reset before linking so it carries no scores from its previous owner.
  record->Reset();
  node->state = record;
  node->state_id = id;
  return true;
}

void TreeSearchEngine::ReleaseState(TreeNode* node) {
  // A node without a record is left as is, so releasing twice is harmless.
  if (!node->state) return;
  states_.Delete(node->state_id);
  node->state = nullptr;
  node->state_id = -1;
}

// Nodes are unlinked without returning their records one by one; the whole pool is cleared only
// after every holder is unlinked, so no node keeps a record the pool will hand out again.
void TreeSearchEngine::ReleaseAll() {
  for (PtrArray* list : {active_, next_active_}) {
    for (int i = 0; i < list->count(); ++i) {
      auto* node = static_cast<TreeNode*>(list->Get(i));
      node->state = nullptr;
      node->state_id = -1;
    }
    list->Clear();
  }
  for (TreeNode* node : {&start_node_, &silence_node_, root()}) {
    if (!node) continue;
    node->state = nullptr;
    node->state_id = -1;
  }
  states_.Clear();
}

// ---------------------------------------------------------------------------
// Utterances

int TreeSearchEngine::StartUtterance() {
  // Every record is released before the start node acquires its own. frame_best_ is 0 so the first
  // frame's offset is 0, and the thresholds start empty.
  LatticeEngine::StartUtterance();
  ReleaseAll();
  frame_ = 0;
  utterance_active_ = 0;
  utterance_cut_ = false;
  table_full_ = false;
  frame_offset_ = 0;
  accumulated_offset_ = 0;
  std::fill(active_per_frame_.begin(), active_per_frame_.end(), 0);
  std::fill(offset_per_frame_.begin(), offset_per_frame_.end(), 0);
  best_end_ = WordEnd();
  has_best_end_ = false;
  ComputeThresholds(kEmptyScore);
  frame_best_ = 0;
  if (Usable() && AcquireState(&start_node_)) {
    // The start node is offered score 0 with the table's start record as back-pointer, or 0 when
    // there is no table or the start record is negative.
    const int32_t start = table_ ? table_->AddStart() : 0;
    start_node_.state->Offer(0, std::max(start, 0));
  }
  return 0;
}

int TreeSearchEngine::FinishUtterance() {
  if (table_) {
    LatticeEngine::FinishUtterance();
    // An utterance that ends in silence ends with the word end the silence
    // was entered from, scored with the silence's exit, unless a word ending
    // at the last frame scores better: the silence node stays active to the
    // end whether or not its path is the best. Back-pointers of this search
    // are the frames of word ends: the word end the silence came from is the
    // best record of its frame (the silence is entered from each frame's
    // best).
    int final_record = table_->BestFinalRecord();
    // Without a final record the score starts at 0, and only the silence path can then supply a
    // record.
    int32_t final_score = final_record >= 0 ? table_->GetRecord(final_record)->score : 0;
    const int silence_record =
        silence_node_.active() ? table_->BestRecordInFrame(silence_node_.state->bp[2]) : -1;
    if (silence_record >= 0) {
      const BackTraceRecord* last = final_record >= 0 ? table_->GetRecord(final_record) : nullptr;
      const bool word_at_last_frame = last && last->frame + 1 == frame_;
      // Example: after 100 frames, a word record at frame 99 scoring 120 beats a silence exit of
      // 110 and is kept; a record at frame 98, or one scoring 110 or less, gives way to the
      // silence.
      if (!(word_at_last_frame && last->score > silence_node_.state->exit)) {
        final_record = silence_record;
        final_score = silence_node_.state->exit;
      }
    }
    table_->SetFinal(final_record, final_score);
  } else {
    // Without a table only the timing stops; results then come from the active nodes.
    timing_.Stop();
  }
  total_active_ += utterance_active_;
  search_timing_.AddUtterance(frame_);
  return 0;
}

void TreeSearchEngine::CopyParameters(const void* search_parameters) {
  if (search_parameters) beams_ = *static_cast<const SearchParameters*>(search_parameters);
}

bool TreeSearchEngine::RunReadyFrames(int ready) {
  // Frames run until frame_ reaches ready, so ready is a count from the utterance's start, not of
  // new frames. A failure at kMaxFrames marks the utterance cut; any failure returns false so
  // callers stop feeding.
  while (frame_ < ready) {
    if (ProcessFrame() != 0) {
      if (frame_ >= kMaxFrames) {
        utterance_cut_ = true;
        WarningMessage("Utterance cut at %d frames of %d", kMaxFrames, ready);
      }
      return false;
    }
  }
  return true;
}

int TreeSearchEngine::RunWaveFile(const void* search_parameters, const char* wave_file) {
  CopyParameters(search_parameters);
  // The parameters are copied before the check, so they stay even when the engine is unusable.
  if (!Usable()) return -1;
  C_rFrontEnd* front_end = acoustic_.front_end;
  // With no file, the frames already waiting in front-end input 0 are decoded.
  if (!wave_file) {
    StartUtterance();
    RunReadyFrames(front_end->get_numFrame(0));
    return FinishUtterance();
  }
  std::vector<int16_t> samples;
  // The file is read before the utterance starts, so an unreadable file leaves the previous
  // utterance's results untouched.
  if (ReadWaveSamples(wave_file, front_end->get_SamplingRate(), &samples) != 0) return -1;
  StartUtterance();
  front_end->resetEnvironment(0);
  front_end->resetBuffer(0);
  const int ready = front_end->insert_LiveWaveData(0, samples.data(), static_cast<int>(samples.size()));
  RunReadyFrames(ready);
  return FinishUtterance();
}

int TreeSearchEngine::RunStoredUtterance(const void* search_parameters, int utterance, void* audio_session) {
  CopyParameters(search_parameters);
  auto* source = static_cast<UtteranceSource*>(audio_session);
  // The utterance must be selected before anything is reset.
  if (!Usable() || !source || !source->SelectUtterance(utterance)) return -1;
  C_rFrontEnd* front_end = acoustic_.front_end;
  StartUtterance();
  front_end->resetEnvironment(0);
  front_end->resetBuffer(0);
  std::vector<int16_t> block(kStoredBlockSamples);
  bool finished = false;
  bool running = true;
  // Blocks are read and inserted one at a time, each insert's return taken as the frames ready so
  // far; the loop ends when the source reports the end, a read fails or yields nothing, or a frame
  // fails.
  while (running && !finished) {
    int read = 0;
    // The source waits for the samples of an utterance still being
    // recorded: a read of nothing is its end.
    if (source->ReadSamples(block.data(), kStoredBlockSamples, &read, &finished) != 0 || read <= 0) break;
    running = RunReadyFrames(front_end->insert_LiveWaveData(0, block.data(), read));
  }
  return FinishUtterance();
}

// ---------------------------------------------------------------------------
// One frame

void TreeSearchEngine::ComputeThresholds(int32_t best) {
  // Each threshold is best minus its beam, kept in 32 bits so it may fall below the int16 range.
  // Example: best -200 with a PhoneBeam of 1500 gives -1700. The loop stops at the first zero
  // value, so that entry and every later one keep their previous thresholds.
  for (int i = 0; i < P::kCount; ++i) {
    if (beams_.values[i] == 0) break;
    thresholds_[i] = best - beams_.values[i];
  }
}

void TreeSearchEngine::ScoreNode(TreeNode* node, int16_t offset) {
  HMMStateBP* state = node->state;
  if (skip_state_) {
    state->SkipTransition();
  } else {
    state->Transition();
  }
  // Only states above the phone-beam threshold after the transition are looked up in the database;
  // the others get the observation floor.
  const int32_t threshold = thresholds_[P::kPhoneBeam];
  const int16_t scores[3] = {state->s0, state->s1, state->s2};
  int16_t observation[3];
  for (int i = 0; i < 3; ++i) {
    // An empty state stays empty whatever it is given: no lookup for it.
    if (scores[i] != kEmptyScore && scores[i] > threshold) {
      observation[i] =
          ObservationScore(acoustic_.database->get_StateScore(node->label, i, 0), log_prob_multiple_, offset);
    } else {
      observation[i] = kObservationFloor;
    }
  }
  state->Observe(observation);
  // The exit is the last state's score; the propagate step charges it with the phone insertion
  // penalty.
  state->exit = state->s2;
}

int TreeSearchEngine::ProcessFrame() {
  // Fails past kMaxFrames or when input 0 has no frame for frame_; frame_ then stays where it is.
  if (!Usable() || frame_ >= kMaxFrames) return -1;
  const C_rStreamVectors* input = acoustic_.front_end->generate_op_frame(0, frame_);
  if (!input || acoustic_.database->assign_ThreadInput(0, frame_, *input) != 0) return -1;

  // The offset is the previous frame's best negated, so this frame's scores are lifted back near 0
  // and stay within 16 bits. Example: a best of -850 adds 850 to every observation. The running
  // sum is subtracted from final scores later.
  frame_offset_ = Saturate16(-int32_t{frame_best_});
  accumulated_offset_ += frame_offset_;
  int16_t best = kEmptyScore;
  if (start_node_.active()) {
    ScoreNode(&start_node_, frame_offset_);
    best = std::max(best, start_node_.state->best);
  }
  for (int i = 0; i < active_->count(); ++i) {
    auto* node = static_cast<TreeNode*>(active_->Get(i));
    ScoreNode(node, frame_offset_);
    if (node->parent) best = std::max(best, node->state->best);
  }
  if (silence_node_.active()) {
    ScoreNode(&silence_node_, frame_offset_);
    best = std::max(best, silence_node_.state->best);
  }
  frame_best_ = best;
  // The thresholds set here from this frame's best serve Propagate now and the next frame's
  // scoring.
  ComputeThresholds(best);
  Propagate();

  // Statistics count the nodes active when the frame was scored, before the lists swap.
  const int32_t active = active_->count();
  active_per_frame_[static_cast<std::size_t>(frame_)] = active;
  offset_per_frame_[static_cast<std::size_t>(frame_)] = accumulated_offset_;
  utterance_active_ += active;
  max_active_ = std::max(max_active_, active);
  AdvanceFrame();
  // Nodes kept or entered this frame become the active list, and the emptied list collects the
  // next frame's.
  std::swap(active_, next_active_);
  next_active_->Clear();
  ++frame_;
  return 0;
}

void TreeSearchEngine::OfferWordEnd(int16_t score, int32_t back, bool from_word) {
  // Only a strictly higher score replaces the held end, so on ties the first offer wins; from_word
  // tells ReenterTree whether a lexicon word gave the best end.
  if (has_best_end_ && score <= best_end_.score) return;
  best_end_ = WordEnd{score, back};
  has_best_end_ = true;
  best_end_from_word_ = from_word;
}

void TreeSearchEngine::Prune(TreeNode* node, bool keep) {
  // A kept node moves to the next list; a node not kept, or one the list cannot take, returns its
  // record.
  if (keep && next_active_->Push(node) == 0) return;
  ReleaseState(node);
}

void TreeSearchEngine::Propagate() {
  next_active_->Clear();
  best_end_ = WordEnd();
  has_best_end_ = false;
  if (has_class_tables()) std::fill(std::begin(class_best_), std::end(class_best_), WordEnd{kNoExit, 0});
  PropagateStartNode();

  const int32_t phone_penalty = beams_[P::kPhoneInsertionPenalty];
  const int32_t syllable_penalty = beams_[P::kSyllableInsertionPenalty];
  // word_best_ is filled before any node propagates because PropagateActiveNode compares each end
  // with it; both penalties are added here to the raw exit, matching the score PropagateActiveNode
  // computes by adding the phone penalty and then the syllable penalty.
  if (highest_word_ >= 0) std::fill(word_best_.begin(), word_best_.begin() + highest_word_ + 1, kNoExit);
  for (int i = 0; i < active_->count(); ++i) {
    const auto* node = static_cast<const TreeNode*>(active_->Get(i));
    // Ids above highest_word_, such as no word and the silence word, are skipped.
    if (static_cast<int>(node->value) > highest_word_) continue;
    int16_t& best = word_best_[node->value];
    // Example: an exit of -300 with penalties summing to -70 gives -370 for its word.
    best = std::max(best, AddScore(node->state->exit, phone_penalty + syllable_penalty));
  }

  for (int i = 0; i < active_->count(); ++i) PropagateActiveNode(static_cast<TreeNode*>(active_->Get(i)));
  // The silence node propagates after the tree nodes, so its exit competes with every word end of
  // the frame before the tree is re-entered.
  PropagateSilenceNode();
  ReenterTree();
}

void TreeSearchEngine::PropagateStartNode() {
  if (!start_node_.active()) return;
  HMMStateBP* state = start_node_.state;
  // The start node's charged exit is offered as a non-word end and the tree is re-entered from it
  // at once; the start node is released once its best falls below the phone beam.
  state->exit = AddScore(state->exit, beams_[P::kPhoneInsertionPenalty]);
  if (state->exit > thresholds_[P::kSyllableTransBeam]) OfferWordEnd(state->exit, state->bp[2], false);
  if (state->best < thresholds_[P::kPhoneBeam]) ReleaseState(&start_node_);
  ReenterTree();
}

void TreeSearchEngine::PropagateActiveNode(TreeNode* node) {
  HMMStateBP* state = node->state;
  state->exit = AddScore(state->exit, beams_[P::kPhoneInsertionPenalty]);
  // Children are entered only from a node with a parent whose charged exit passes the phone
  // transition threshold and lies within PhoneExitBeam of its own best. Example: a best of -100
  // with PhoneExitBeam 50 lets exits down to -150 through.
  if (node->parent && state->exit > thresholds_[P::kPhoneTransBeam] &&
      int32_t{state->exit} >= int32_t{state->best} - beams_[P::kPhoneExitBeam]) {
    node->Propagate(next_active_, this, TreeNode::kAllClasses);
  }
  const uint16_t word = node->value;
  // A word end needs an exit past the syllable transition threshold and a lexicon word id or the
  // silence word; command ids above highest_word_ are not recorded here.
  if (node->ends_word() && state->exit > thresholds_[P::kSyllableTransBeam] &&
      (static_cast<int>(word) <= highest_word_ || word == TreeNode::kSilenceWord)) {
    const int16_t score = AddScore(state->exit, beams_[P::kSyllableInsertionPenalty]);
    // A silence path inside the tree offers its end without a table record, keeping its own
    // back-pointer.
    if (word == TreeNode::kSilenceWord) {
      OfferWordEnd(score, state->bp[2], false);
    } else if (score > int32_t{word_best_[word]} - beams_[P::kLatticeBeam]) {
      int32_t here = frame_;
      bool recorded = true;
      if (table_) {
        recorded = table_->AddRecord(word, score, state->bp[2]) >= 0;
        if (!recorded) NoteTableFull();
        // With a table the back-pointer becomes the table's current frame, so later entries point
        // back to a frame of word ends.
        here = table_->current_frame();
      }
      // A word end the table could not keep leads nowhere: a path through it
      // could not be traced back.
      if (recorded) {
        OfferWordEnd(score, here, true);
        if (const auto* classes = ModelClasses(node->label)) {
          // Class bests are indexed by the third class number of the ending model.
          WordEnd& record = class_best_[(*classes)[2]];
          if (score > record.score) record = WordEnd{score, here};
        }
      }
    }
  }
  // A node is kept when its best passes the phone beam and its label is a model id.
  Prune(node, state->best > thresholds_[P::kPhoneBeam] && node->label >= 0);
}

void TreeSearchEngine::NoteTableFull() {
  // The error and the warning come once per utterance; StartUtterance clears the flag.
  if (table_full_) return;
  table_full_ = true;
  ErrorSet("TreeSearchEngine::Propagate", -1, "errBackTraceTableFull");
  WarningMessage("Back-trace table full at frame %d: the search keeps no word ends after it", frame_);
}

void TreeSearchEngine::PropagateSilenceNode() {
  if (!silence_node_.active()) return;
  HMMStateBP* state = silence_node_.state;
  state->exit = AddScore(state->exit, beams_[P::kPhoneInsertionPenalty]);
  // The silence node offers its charged exit as a non-word end with its own back-pointer, and is
  // released once its best is no longer above the phone beam.
  if (state->exit > thresholds_[P::kSyllableTransBeam]) OfferWordEnd(state->exit, state->bp[2], false);
  if (!(state->best > thresholds_[P::kPhoneBeam])) ReleaseState(&silence_node_);
}

void TreeSearchEngine::EnterTree(int16_t score, int32_t back, int word_class) {
  TreeNode* tree = root();
  if (!tree) return;
  // The root runs no model: it is entered without an active list so it never joins one, its
  // children are entered into next_active_ filtered by word_class, and its record is returned at
  // once, so between calls it holds none.
  tree->Enter(score, back, nullptr, this);
  if (!tree->state) return;
  // The root has no model: its entry passes straight to its exit.
  tree->state->exit = tree->state->entry;
  tree->state->bp[2] = tree->state->entry_bp;
  tree->Propagate(next_active_, this, word_class);
  ReleaseState(tree);
}

void TreeSearchEngine::ReenterTree() {
  // Nothing re-enters without a best end above the empty score; otherwise the silence node is
  // entered from the best end, so silence can follow any word end.
  if (!has_best_end_ || best_end_.score < kEmptyScore + 1) return;
  silence_node_.Enter(best_end_.score, best_end_.back, nullptr, this);
  // With class tables the word ends re-enter by class; a silence, which has
  // no class, re-enters every class.
  if (!has_class_tables() || !best_end_from_word_) {
    EnterTree(best_end_.score, best_end_.back, TreeNode::kAllClasses);
    if (!has_class_tables()) return;
  }
  for (int c = 0; c < kClasses; ++c) {
    const WordEnd& record = class_best_[c];
    // Example: with a best end of -400, a class best of -450 re-enters when kReentryWindow is
    // larger than 50.
    if (int32_t{record.score} > int32_t{best_end_.score} - kReentryWindow)
      EnterTree(record.score, record.back, c);
  }
}

// ---------------------------------------------------------------------------
// Results

int TreeSearchEngine::GetNBest(NBestList* list) {
  if (!list) return -1;
  // Without a table the word ends of the current active nodes are listed instead.
  if (!table_) return CollectWordEnds(list);
  if (table_->final_record() < 0) return -1;
  // A final record is required; the list starts from the final score with the summed frame offsets
  // taken back out.
  list->Reset(table_->final_score() - accumulated_offset_, 1);
  return table_->EnumeratePaths(list);
}

int TreeSearchEngine::CollectWordEnds(NBestList* list) const {
  if (!list) return -1;
  // Only leaf nodes ending a word other than silence, with exit and best inside their beams, are
  // listed with the exit as score. Ids above highest_word_ count as command items and need an
  // enabled end; lexicon words are listed only without a table. Returns -1 when nothing qualifies.
  list->Reset(kEmptyScore, 1);
  for (int i = 0; i < active_->count(); ++i) {
    const auto* node = static_cast<const TreeNode*>(active_->Get(i));
    const uint16_t word = node->value;
    if (node->child != nullptr || !node->ends_word() || word == TreeNode::kSilenceWord) continue;
    const HMMStateBP* state = node->state;
    if (state->exit < thresholds_[P::kSyllableTransBeam] || state->best < thresholds_[P::kPhoneBeam])
      continue;
    const bool command = static_cast<int>(word) > highest_word_;
    if (command ? !command_items_.IsEnabledEnd(node) : table_ != nullptr) continue;
    list->Insert(state->exit, &word, 1);
  }
  return list->count() > 0 ? 0 : -1;
}

// ---------------------------------------------------------------------------
// Reports

int64_t TreeSearchEngine::GetMemoryUsage() const {
  int64_t bytes = kBaseMemory + lists_[0].MemoryUse() + lists_[1].MemoryUse();
  bytes += pool_.PoolMemoryUse() + states_.PoolMemoryUse();
  // The per-frame word-end tables, counted at 4002 bytes per state of the
  // database.
  if (has_class_tables() && acoustic_.database)
    bytes += int64_t{kPerFrameTableBytesPerState} * acoustic_.database->get_numState();
  return bytes;
}

void TreeSearchEngine::PrintHeader() const {
  LogPrint("\nTreeSearchEngine Header\n");
  LogPrint("---------------------------\n");
  LogPrint("%-12s    %d\n", "# Nodes:", GetCount());
  LogPrint("%-12s    %d\n", "Memory usage:", static_cast<int>(GetMemoryUsage()));
  LogPrint("--------------------------\n");
}

void TreeSearchEngine::PrintSummary() const {
  LatticeEngine::PrintSummary();
  // Averages divide by at least one frame, so an utterance with no frames divides by one.
  const int frames = std::max(frame_, 1);
  // The total has the summed frame offsets taken out, as in GetNBest.
  const int32_t total = table_ ? table_->final_score() - accumulated_offset_ : 0;
  LogPrint("Total score: %d (%d per frame)\n", total, total / frames);
  LogPrint("Theories evaluated = %d (%d per frame)\n", utterance_active_, utterance_active_ / frames);
  LogPrint("DProb evaluated: %d (%d per frame) MemoryUsage: %d\n", 0, 0, static_cast<int>(GetMemoryUsage()));
  // Per-frame active counts print only at verbosity 3 or more, ten to a line.
  if (LogVerbosity() < 3) return;
  LogPrint("Theories evaluated in time\n");
  for (int f = 0; f < frame_; ++f) {
    LogPrint("%5d ", active_per_frame_[static_cast<std::size_t>(f)]);
    if (f % 10 == 9) LogPrint("\n");
  }
  LogPrint("\n");
}

void TreeSearchEngine::PrintReport() const {
  LatticeEngine::PrintReport();
  // Totals print only after some theory was evaluated; utterance and frame counts divide as at
  // least one.
  if (total_active_ > 0) {
    const int utterances = std::max(search_timing_.utterances(), 1);
    const int frames = std::max(search_timing_.total_frames(), 1);
    LogPrint("Total theories evaluated = %d (%d per utt, %d per frame)\n", total_active_,
             total_active_ / utterances, total_active_ / frames);
    LogPrint("Maximum theories evaluated = %d\n", max_active_);
  }
  LogPrint("--------------------------------------------------------\n");
}

// ---------------------------------------------------------------------------
// The word tree

void TreeSearchEngine::BuildWordTree(const CLexTree& pronunciations, const CoreLM& language_model,
                                     int threshold) {
  const CSyllableTable* table = acoustic_.syllables;
  const SymbolTable* names = pronunciations.syllables();
  if (!table || !table->syllables() || !names) return;
  // The tree's syllable ids as the syllable table numbers them.
  std::vector<int> syllable_id(static_cast<std::size_t>(names->GetCount()), -1);
  for (int id = 0; id < names->GetCount(); ++id) {
    if (const char* name = names->GetName(id))
      syllable_id[static_cast<std::size_t>(id)] = table->syllables()->Find(name);
  }
  const uint16_t sentence_start = language_model.token_id(CoreLM::kStart);
  const uint16_t sentence_end = language_model.token_id(CoreLM::kEnd);
  // Words the language model does not hold, the sentence start and end tokens, and words of no
  // class are left out.
  const auto wanted = [&](uint16_t word) {
    return word < language_model.word_count() && word != sentence_start && word != sentence_end &&
           language_model.entry(word).word_class != CoreLM::kNoClass;
  };
  uint16_t path[kMaxPath + 1];
  // Every pronunciation of every word, in the order of the tree's nodes.
  for (int node = 1; node < pronunciations.node_count(); ++node) {
    for (int link = pronunciations.GetNode(node)->links; link != -1;
         link = pronunciations.GetNextLink(link)) {
      const uint16_t word = pronunciations.GetLinkEntry(link);
      if (word == CLexTree::kNone || !wanted(word)) continue;
      if (pronunciations.GetPathSyllables(node, path, kMaxPath + 1) != 0 || path[0] == 0) continue;
      // A one-syllable pronunciation is skipped when the word's count is at most the threshold.
      // Example: with a threshold of 5, a one-syllable word counted 5 times is left out, while a
      // two-syllable word is kept whatever its count.
      if (path[0] == 1 && language_model.word_count_of(word) <= threshold) continue;
      bool known = true;
      // The path is rewritten in place to syllable-table ids; one id outside the map or unknown to
      // the table drops this pronunciation.
      for (int i = 1; i <= path[0]; ++i) {
        const int id = path[i] < syllable_id.size() ? syllable_id[path[i]] : -1;
        known = known && id >= 0;
        path[i] = static_cast<uint16_t>(id);
      }
      if (known) AddWordPron(path, word);
    }
  }
}

}  // namespace vok
