/*
 * Sets up and drives recognition through the tree search engine for the system base class. The
 * constructor sets default search parameters, stores the acoustic models, reads options and calls
 * Load. Load obtains a pronunciation tree (given, loaded from binary, or read from text and
 * cached), builds a back-trace table and the tree search engine, and with a back end a language
 * system. Audio arrives frame by frame through SetInput or ProcessNextInput, or whole through the
 * Run and Process methods; a best word or an n-best list is then taken from the engine and
 * rescored by the back end. The word and command item methods pass straight to the engine and
 * return -1 without one.
 */
#include "engine/SyllableLatticeEngine/recognition_system.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/NetSearchEngine/tree_search_engine.h"
#include "engine/SyllableLatticeEngine/file_name_option.h"
#include "engine/SyllableLatticeEngine/language_system.h"
#include "engine/SyllableLatticeEngine/lm_backend_engine.h"
#include "engine/SyllableLatticeEngine/required_option.h"
#include "engine/core/files/binary_copy.h"
#include "engine/core/files/messages.h"
#include "engine/core/files/resources.h"
#include "engine/core/language_model/log_score.h"
#include "engine/core/lexicon/lex_tree.h"
#include "engine/core/scoring/scoring.h"
#include "engine/core/search/back_trace_table.h"
#include "engine/core/search/hypothesis.h"

namespace vok {

namespace {

using P = SearchParameters;

// A one-entry key list, so that TreeStartBeam is read through ReadKept like the beam keys.
constexpr P::Key kTreeStartBeam[] = {{"TreeStartBeam", P::kTreeStartBeam}};

bool FileExists(const std::string& path) {
  std::error_code error;
  // Errors are absorbed: a path that cannot be examined counts as absent, and a directory is not a
  // regular file.
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

CRecognitionSystem::CRecognitionSystem(const Resources& resources, CLMBackendEngine* back_end,
                                       const AcousticModels& acoustic, CLexTree* pronunciations)
    : CSystem(back_end), resources_(&resources) {
  // Defaults are set before ReadOptions, which reads values from the store.
  parameters_[P::kFastMatchBeam] = P::kDefaultFastMatchBeam;
  parameters_[P::kSixthBeam] = P::kSixthValue;
  parameters_[P::kLatticeBeam] = P::kDefaultLatticeBeam;
  parameters_[P::kFastMatchPeriod] = P::kDefaultFastMatchPeriod;
  // Must precede Load, which needs acoustic_ and syllables_. With no engine yet, the models are
  // only stored.
  SetVastelSystem(acoustic);
  // A null tree makes Load read its own.
  pronunciations_ = pronunciations;
  ReadOptions(resources, false);
  Load();
}

CRecognitionSystem::~CRecognitionSystem() {
  language_system_.reset();
  // The syllable table is the acoustic system's.
  syllables_ = nullptr;
  pronunciations_ = nullptr;
  // engine_ and table_ point into tree_engine_ and own_table_, which Load set.
  engine_ = nullptr;
  table_ = nullptr;
}

int CRecognitionSystem::SetVastelSystem(const AcousticModels& acoustic) {
  // With an engine, the models are replaced only if it accepts them; on refusal, acoustic_ and
  // syllables_ keep their old values.
  if (tree_engine_ && tree_engine_->SetAcousticModels(acoustic) != 0) return -1;
  acoustic_ = acoustic;
  syllables_ = acoustic.syllables;
  return 0;
}

int CRecognitionSystem::ReadOptions(const Resources& resources, bool reload) {
  // The base result is returned; the search options give none.
  const int result = CSystem::ReadOptions(resources, reload);
  ReadSearchOptions(resources);
  return result;
}

void CRecognitionSystem::ReadSearchOptions(const Resources& resources) {
  // The insertion penalty starts from 0 on every read: a store without it
  // means none.
  parameters_[P::kPhoneInsertionPenalty] = 0;
  parameters_.ReadKept(resources, P::kBeamKeys);
  parameters_.ReadKept(resources, kTreeStartBeam);
  parameters_.ReadWithDefault(resources, "FastMatchBeam", P::kFastMatchBeam, P::kDefaultFastMatchBeam);
  // The sixth beam is fixed on every read rather than read from the store.
  parameters_[P::kSixthBeam] = P::kSixthValue;
  parameters_.ReadWithDefault(resources, "FastMatchPeriod", P::kFastMatchPeriod, P::kDefaultFastMatchPeriod);
  parameters_.ReadWithDefault(resources, "LatticeBeam", P::kLatticeBeam, P::kDefaultLatticeBeam);
  // Copied from the base's value after its options were read.
  parameters_[P::kStackSearchBeam] = stack_search_beam();
  // gen_word_lattice_ and character_count_threshold_ shape the engine only when Load builds it;
  // the windows are applied in each RunBackEnd.
  resources.GetInt("Search", "GenWordLattice", &gen_word_lattice_);
  resources.GetInt("Search", "CharacterCountThreshold", &character_count_threshold_);
  resources.GetInt("LMBackend", "LeftWordStartWindow", &left_window_);
  resources.GetInt("LMBackend", "RightWordStartWindow", &right_window_);
}

std::string CRecognitionSystem::PronunciationFileName(const char* key) const {
  // An absent name becomes the empty string, which callers treat as not configured.
  return ReadFileName(*resources_, "CRecognitionSystem", key, kMaxFileName + 1).value_or(std::string());
}

void CRecognitionSystem::LoadPronunciations() {
  const std::string binary = PronunciationFileName("BinaryPronunciationFile");
  const std::string text = PronunciationFileName("PronunciationFile");
  const bool has_binary = !binary.empty();
  // An existing binary copy takes precedence over the text file.
  if (has_binary && FileExists(binary)) {
    LogPrint("\nLoading from %s ...", binary.c_str());
    own_pronunciations_ = std::make_unique<CLexTree>(binary.c_str(), kSyllableSeparator);
    LogPrint("Done.\n");
  } else if (!text.empty() && syllables_ && syllables_->syllables()) {
    // Reading the text needs the syllable table.
    LogPrint("\nReading pronunciation file ...");
    // Backward, so that the back end can assemble a syllable lattice through
    // it; the tree search reads every pronunciation in spoken order anyway.
    own_pronunciations_ =
        std::make_unique<CLexTree>(text.c_str(), *syllables_->syllables(), kSyllableSeparator, true);
    LogPrint("Done.\n");
    // The binary copy is written only when a binary name is configured and the text loaded without
    // error, so a later start can take the binary path.
    if (has_binary && own_pronunciations_->status() == 0) {
      SaveBinaryCopy(binary.c_str(),
                     [this](const char* name) { return own_pronunciations_->WriteBinary(name); });
    }
  }
  // A tree with a non-zero status is dropped. pronunciations_ is then null, and Load passes an
  // empty tree or builds the plain engine.
  if (own_pronunciations_ && own_pronunciations_->status() != 0) own_pronunciations_.reset();
  pronunciations_ = own_pronunciations_.get();
}

int CRecognitionSystem::Load() {
  if (!pronunciations_) LoadPronunciations();
  // Each Load makes a new table, whose lattice mode follows gen_word_lattice_.
  own_table_ = std::make_unique<BackTraceTable>(kTableBlock, kTableBranching, gen_word_lattice_);
  table_ = own_table_.get();
  const CoreLM* core = back_end_ ? back_end_->core() : nullptr;
  // The word-lattice engine needs both a core model and the option; otherwise the engine gets no
  // pronunciations or core model.
  if (core && gen_word_lattice_) {
    const CLexTree empty;
    tree_engine_ = std::make_unique<TreeSearchEngine>(*resources_, acoustic_, table_,
                                                      pronunciations_ ? *pronunciations_ : empty, *core,
                                                      character_count_threshold_);
  } else {
    tree_engine_ = std::make_unique<TreeSearchEngine>(*resources_, acoustic_, table_);
  }
  engine_ = tree_engine_.get();
  nbest_->ResetAll(gen_word_lattice_);
  tree_engine_->PrintHeader();
  // The language system is made only with a back end.
  if (back_end_)
    language_system_ = std::make_unique<CLanguageSystem>(*resources_, back_end_, kSecondaryStackBeam);
  return 0;
}

int CRecognitionSystem::StartUtterance() {
  // Only the frame counter is reset here.
  input_count_ = 0;
  return 0;
}

int CRecognitionSystem::ProcessNextInput() {
  if (!tree_engine_ || !acoustic_.front_end) return -1;
  // Returns 1 once every frame the front end holds on channel 0 has been processed.
  if (input_count_ >= acoustic_.front_end->get_numFrame(0)) return 1;
  ++input_count_;
  return tree_engine_->ProcessFrame();
}

int CRecognitionSystem::SetInput(const int16_t* samples, int count, bool /*last*/) {
  if (!tree_engine_ || !acoustic_.front_end) return -1;
  // The front end's count of ready frames replaces input_count_; a negative count means failure.
  const int ready = acoustic_.front_end->insert_LiveWaveData(0, samples, count);
  if (ready < 0) return -1;
  input_count_ = ready;
  return tree_engine_->ProcessFrame();
}

int64_t CRecognitionSystem::GetMemoryUsage() const {
  // The base figure includes kBaseMemory, which is replaced by kMemory.
  return CSystem::GetMemoryUsage() - kBaseMemory + kMemory;
}

int CRecognitionSystem::RunBackEnd(bool rescore, bool /*no_lexicon_constraint*/) {
  StackDecoder* decoder = back_end_ ? back_end_->decoder() : nullptr;
  // The windows apply only during the base's back end run and are reset to 0 afterwards.
  if (decoder) decoder->set_word_start_windows(left_window_, right_window_);
  // gen_word_lattice_ != 0 is passed in place of the caller's second argument.
  const int result = CSystem::RunBackEnd(rescore, gen_word_lattice_ != 0);
  if (decoder) decoder->set_word_start_windows(0, 0);
  return result;
}

int CRecognitionSystem::RunStoredUtterance(UtteranceSource* session, int n) {
  LogPrint("Utt:%d\n", n + 1);
  return tree_engine_ ? tree_engine_->RunStoredUtterance(&parameters_, n, session) : -1;
}

int CRecognitionSystem::RunPendingFrames() {
  return tree_engine_ ? tree_engine_->RunWaveFile(&parameters_, nullptr) : -1;
}

int CRecognitionSystem::ProcessUtterance(const char* wave_file) {
  if (!tree_engine_ || tree_engine_->RunWaveFile(&parameters_, wave_file) != 0) return -1;
  int32_t word = -1;
  // Whenever word-end collection succeeds, the result is 1 without a back end run; otherwise the
  // back end runs and the result is 0.
  if (GetBestWordID(&word) >= 0) {
    UpdateStatistics();
    return 1;
  }
  RunBackEnd(false, false);
  UpdateStatistics();
  return 0;
}

int CRecognitionSystem::RunReference(const uint16_t* reference) {
  if (LogVerbosity() >= 1) {
    LogPrint("\nUtt %d: ", timing_.utterances() + 1);
    LogPrint("%s\n", wave_file_.c_str());
    // A zero first byte means there is no reference text.
    if (reference_words_[0]) LogPrint("%s\n", reference_words_);
  }
  // An empty wave_file_ is passed as null.
  if (!tree_engine_ ||
      tree_engine_->RunWaveFile(&parameters_, wave_file_.empty() ? nullptr : wave_file_.c_str()) != 0)
    return -1;
  int32_t word = -1;
  if (GetBestWordID(&word) >= 0) {
    UpdateStatistics();
    return word;
  }
  RunBackEnd(false, false);
  UpdateStatistics();
  // Without a reference, the result is 0.
  if (!reference || reference[0] == 0) return 0;
  StackDecoder* decoder = back_end_ ? back_end_->decoder() : nullptr;
  const int32_t score = decoder ? decoder->GetReferenceScore(reference) : StackDecoder::kNoReference;
  // A reference the decoder cannot score gives 1; a scored one counts as parsed and gives 0.
  if (score == StackDecoder::kNoReference) {
    LogPrint("\n*** Reference not found\n");
    return 1;
  }
  ++parsed_count_;
  LogPrint("\n%3d: (%5d) %s\n", 0, score, reference_words_);
  return 0;
}

int CRecognitionSystem::Recognize(std::FILE* console) {
  Scoring character_stats, syllable_stats, reference_stats;
  Scoring rescored_character_stats, rescored_syllable_stats, rescored_reference_stats;
  Resources console_store;
  int result = 0;
  // One utterance per line read from the console; the first non-zero ReadResourceLine result ends
  // the loop and is returned.
  while ((result = ReadResourceLine(&console_store, console)) == 0) {
    NBestList first(n_best_choices()), rescored(n_best_choices());
    RunReference(nullptr);
    int rescoring = -1;
    if (GetNBestList(&first) == 0) {
      // Rescoring works on a copy, so the first list is still printed unrescored.
      first.CopyTo(&rescored);
      rescoring = RescoreBest(&rescored);
    }
    PrintSummary();
    PrintResults(1, &first, &character_stats, &syllable_stats, &reference_stats);
    // Rescored results are printed only when RescoreBest returned 0.
    if (rescoring == 0) {
      LogPrint("\nResults after pageable LM:\n");
      PrintResults(1, &rescored, &rescored_character_stats, &rescored_syllable_stats,
                   &rescored_reference_stats);
    }
  }
  return result;
}

int CRecognitionSystem::GetBeamLevel() const {
  // The inverse of SetBeamLevel. For example, a phone beam of kBeamLevelBase + 35 gives (35 / 10)
  // = 3, while beams outside the range are clamped to 0 or kMaxBeamLevel.
  return std::clamp((parameters_[P::kPhoneBeam] - kBeamLevelBase) / 10, 0, kMaxBeamLevel);
}

void CRecognitionSystem::SetBeamLevel(int level) {
  // The level is clamped and one beam is set for all three: level 2 gives kBeamLevelBase + 20.
  const auto beam = static_cast<int16_t>(kBeamLevelBase + 10 * std::clamp(level, 0, kMaxBeamLevel));
  parameters_[P::kPhoneBeam] = parameters_[P::kPhoneTransBeam] = parameters_[P::kSyllableTransBeam] = beam;
}

int CRecognitionSystem::GetBestWordID(int32_t* out) const {
  if (out) *out = -1;
  if (!tree_engine_) return -1;
  NBestList list(kWordListSize, 1);
  const int result = tree_engine_->CollectWordEnds(&list);
  // The result is the first id of the top hypothesis, read only when collection returned 0.
  if (result == 0 && out) *out = list.Get(0).ids[0];
  return result;
}

int CRecognitionSystem::RescoreBest(NBestList* list) {
  // No hypotheses, or a top one of fewer than two words, leaves nothing to rescore: the result is
  // 0, not an error.
  if (!list || list->count() == 0 || list->Get(0).count < 2) return 0;
  if (!back_end_) return -1;
  // Word-graph rescoring is used when the store has PageLMWordGramBeam, and n-best rescoring
  // otherwise.
  const int result = resources_->FindEntry("LMBackend", "PageLMWordGramBeam")
                         ? back_end_->RescoreWordGraph(list)
                         : back_end_->RescoreNBest(list, nullptr, nullptr);
  // Applied after rescoring whatever that returned.
  PreferSingleWord(list);
  return result;
}

int CRecognitionSystem::PreferSingleWord(NBestList* list) {
  // A null list means the system's own n-best list.
  NBestList* target = list ? list : nbest_.get();
  if (target->count() == 0) return -1;
  // A single hypothesis, or a top hypothesis that is already one word, leaves the order as it is
  // and returns 0.
  if (target->count() == 1 || target->Get(0).count == 1) return 0;
  for (int i = 1; i < target->count(); ++i) {
    Hypothesis& h = target->Mutable(i);
    if (h.count != 1) continue;
    // The first single-word hypothesis is lifted one above the top score, saturated to 16 bits,
    // and the sort moves it first. For example, a top score of -300 gives -299. The result is 1.
    h.score = Saturate16(int32_t{target->Get(0).score} + 1);
    target->Sort();
    return 1;
  }
  return 0;
}

int CRecognitionSystem::AddWord(const char* pronunciation, uint16_t word) {
  // Without the word lattice, there is no pronunciation to add, and the result is 0.
  if (!gen_word_lattice_) return 0;
  // 0 when the engine accepts the pronunciation with a non-negative result, and -1 otherwise.
  return tree_engine_ && tree_engine_->AddWordPron(pronunciation, word) >= 0 ? 0 : -1;
}

int CRecognitionSystem::RemoveWord(uint16_t word) {
  return tree_engine_ ? tree_engine_->RemoveWord(word) : -1;
}

int CRecognitionSystem::AddCommandItemPron(const char* pronunciation, int32_t item) {
  return tree_engine_ ? tree_engine_->AddCommandItem(pronunciation, item, true) : -1;
}

int CRecognitionSystem::RemoveCommandItem(int32_t item) {
  return tree_engine_ ? tree_engine_->RemoveCommandItem(item) : -1;
}

int CRecognitionSystem::EnableCommandItem(int32_t item) {
  return tree_engine_ ? tree_engine_->EnableCommandItem(item) : -1;
}

int CRecognitionSystem::DisableCommandItem(int32_t item) {
  return tree_engine_ ? tree_engine_->DisableCommandItem(item) : -1;
}

}  // namespace vok
