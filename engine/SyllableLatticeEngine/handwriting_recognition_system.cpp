/*
 * Runs pen input through a handwriting lattice engine. Each stroke goes to the engine, either as a
 * track step (segmentation on) or as a single-cell step. Load reads the pronunciations, builds a
 * fresh back-trace table and the engine, and applies the stored settings. With segmentation off,
 * GetBestResult turns the recognizer's codes into one-word N-best sentences. TakeFinishedInput
 * hands the table to a CHandwritingInput and gives the engine a new table. Setters reach the
 * engine's recognizer record and do nothing when no engine exists.
 */
#include "engine/SyllableLatticeEngine/handwriting_recognition_system.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "engine/SyllableLatticeEngine/file_name_option.h"
#include "engine/SyllableLatticeEngine/handwriting_input.h"
#include "engine/SyllableLatticeEngine/lm_backend_engine.h"
#include "engine/core/files/binary_copy.h"
#include "engine/core/files/file_io.h"
#include "engine/core/files/messages.h"
#include "engine/core/files/resources.h"
#include "engine/core/lexicon/lex_tree.h"
#include "engine/core/lexicon/lexicon.h"
#include "engine/core/lexicon/syllable_table.h"
#include "engine/core/search/back_trace_table.h"
#include "engine/core/search/hypothesis.h"

namespace vok {
namespace {

constexpr const char kSection[] = "CHRecognitionSystem";
constexpr const char kModelSection[] = "HWRSentence";
constexpr const char kSeparator[] = "-";

}  // namespace

CHRecognitionSystem::CHRecognitionSystem(const Resources& resources, CLMBackendEngine* back_end,
                                         std::unique_ptr<CLexTree> pronunciations,
                                         const SymbolTable* syllables, const HwrCodeConversion* conversion)
    : CSystem(back_end), given_syllables_(syllables), conversion_(conversion) {
  // The stack decoder walks words from their last character: a forward tree
  // would decode into wrong words. Reported after the options are read,
  // which clears the errors of a first read.
  const bool forward = pronunciations && !pronunciations->backward();
  // A forward tree is not kept; it is destroyed when the constructor ends.
  if (pronunciations && !forward) TakePronunciations(std::move(pronunciations));
  ReadOptions(resources, false);
  Load(resources);
  if (forward) ErrorSet("CHRecognitionSystem", -1, "errForwardPronunciations");
}

CHRecognitionSystem::~CHRecognitionSystem() = default;

void CHRecognitionSystem::TakePronunciations(std::unique_ptr<CLexTree> tree) {
  // The syllable table is copied out of the tree, so syllables_ stays valid with the tree's
  // ownership. Both owned objects replace any held before.
  own_syllables_ = tree->syllables() ? std::make_unique<CSyllableTable>(*tree->syllables()) : nullptr;
  own_pronunciations_ = std::move(tree);
  pronunciations_ = own_pronunciations_.get();
  syllables_ = own_syllables_.get();
}

int CHRecognitionSystem::ReadOptions(const Resources& resources, bool reload) {
  const int result = CSystem::ReadOptions(resources, reload);
  resources.GetInt(kSection, "HorizontalWriting", &horizontal_writing_);
  return result;
}

// The binary tree is used when its file exists and must be backward. Otherwise the syllable file
// and then the text pronunciation file are read, and the text file needs a readable syllable
// table.
int CHRecognitionSystem::LoadPronunciations(const Resources& resources) {
  // A name that does not fit its field fails the load: a cut-off name would
  // open some other file.
  constexpr int kField = kFileNameBytes + 1;
  const std::optional<std::string> binary_name =
      ReadFileName(resources, kSection, "BinaryPronunciationFile", kField);
  const std::optional<std::string> syllable_name = ReadFileName(resources, kSection, "SyllableFile", kField);
  const std::optional<std::string> pron_name = ReadFileName(resources, kSection, "PronunciationFile", kField);
  // A name that is too long fails the load before any file is touched.
  if (!binary_name || !syllable_name || !pron_name) return -1;
  const char* binary = binary_name->c_str();
  const char* syllable_file = syllable_name->c_str();
  const char* pron_file = pron_name->c_str();
  const bool has_binary = !binary_name->empty();
  // A named binary file that does not exist falls through to the text files.
  if (has_binary && FileExists(binary)) {
    LogPrint("\nLoading from %s ...", binary);
    auto tree = std::make_unique<CLexTree>(binary, kSeparator);
    if (tree->status() != 0) {
      ErrorSet(binary, -1, "errCannotReadPronunciations");
      return -1;
    }
    if (!tree->backward()) {
      ErrorSet(binary, -1, "errForwardPronunciations");
      return -1;
    }
    LogPrint("Done.\n");
    TakePronunciations(std::move(tree));
    return 0;
  }
  if (!syllable_name->empty()) {
    LogPrint("\nReading syllable table ...");
    // The system keeps it, also when no pronunciation file follows.
    own_syllables_ = std::make_unique<CSyllableTable>(syllable_file);
    syllables_ = own_syllables_.get();
    LogPrint("Done.\n");
  }
  if (pron_name->empty()) return 0;
  if (!own_syllables_ || own_syllables_->status() != 0) {
    ErrorSet(pron_file, -1, "errNoSyllableTable");
    return -1;
  }
  LogPrint("\nReading pronunciation file ...");
  auto tree = std::make_unique<CLexTree>(pron_file, *own_syllables_->syllables(), kSeparator, true);
  if (tree->status() != 0) {
    ErrorSet(pron_file, -1, "errCannotReadPronunciations");
    return -1;
  }
  LogPrint("Done.\n");
  // The binary copy is written, so that a later load finds the file and takes the binary path.
  if (has_binary) {
    SaveBinaryCopy(binary, [&tree](const char* name) { return tree->WriteBinary(name); });
  }
  TakePronunciations(std::move(tree));
  return 0;
}

// The table and engine are built even when the pronunciations failed. The load's result is only
// returned at the end.
int CHRecognitionSystem::Load(const Resources& resources) {
  const int result = LoadPronunciations(resources);
  own_table_ = std::make_unique<BackTraceTable>(kTableBlock, kTableBranching, 1);
  table_ = own_table_.get();
  // Syllables come from the pronunciations first, then the owned syllable table, then the
  // caller's.
  const SymbolTable* syllables = pronunciations_ ? pronunciations_->syllables() : nullptr;
  if (!syllables && own_syllables_) syllables = own_syllables_->syllables();
  if (!syllables) syllables = given_syllables_;
  hwr_engine_ = std::make_unique<HWRLatticeEngine>(table_, syllables, conversion_);
  const CLexicon* lexicon = back_end_ ? back_end_->lexicon() : nullptr;
  if (pronunciations_ && lexicon) hwr_engine_->SetReadings(HwrReadingsOf(*pronunciations_, *lexicon));
  engine_ = hwr_engine_.get();
  hwr_engine_->PrintHeader();
  HWRRecognizerRecord* r = record();
  r->settings.writing_direction = horizontal_writing_;
  int value = 0;
  // Each setting changes only when its key is present in the store.
  if (resources.GetInt(kSection, "InitSegmentDelta", &value) == 0)
    SetInitSegmentDelta(static_cast<int16_t>(value));
  if (resources.GetInt(kSection, "SegmentDelta", &value) == 0) SetSegmentDelta(static_cast<int16_t>(value));
  if (resources.GetInt(kModelSection, "ResultScript", &value) == 0) SetResultScript(value);
  return result;
}

int CHRecognitionSystem::FinishUtterance() { return GetBestResult(); }

// With segmentation off, the list is reset and filled from the single-cell candidates.
int CHRecognitionSystem::GetBestResult() {
  if (segmentation_) return engine_ ? engine_->FinishUtterance() : -1;
  nbest_->Reset(0, 1);
  if (!hwr_engine_) return 0;
  uint16_t codes[kSingleCellCandidates];
  int32_t scores[kSingleCellCandidates];
  const int found = hwr_engine_->RecognizeSingleCell(codes, scores, kSingleCellCandidates);
  const CLexicon* lexicon = back_end_ ? back_end_->lexicon() : nullptr;
  if (!lexicon) return 0;
  for (int i = 0; i < found && codes[i] != 0; ++i) {
    // A code is its high byte then its low byte. A zero code ends the candidates.
    const char text[3] = {static_cast<char>(codes[i] >> 8), static_cast<char>(codes[i] & 0xFF), '\0'};
    const uint16_t word = lexicon->StringToWordID(text);
    if (word == CLexTree::kNone) continue;
    // The score is capped, then negated, so a lower recognizer score ranks higher: 100 becomes
    // -100, and 30000 becomes -27767. A failed append stops the filling.
    if (nbest_->Append(-std::min(scores[i], kMaxListedScore), &word, 1) < 0) break;
  }
  return 0;
}

int CHRecognitionSystem::RunBackEnd(bool rescore, bool no_lexicon_constraint) {
  return segmentation_ ? CSystem::RunBackEnd(rescore, no_lexicon_constraint) : 0;
}

int CHRecognitionSystem::GetAlternatives(const uint16_t* word_ids, CAlternativeList* records) {
  if (segmentation_) return CSystem::GetAlternatives(word_ids, records);
  return SingleCharacterAlternatives(*nbest_, word_ids, records);
}

std::unique_ptr<CHandwritingInput> CHRecognitionSystem::TakeFinishedInput() {
  // The input must be built before own_table_ is replaced, since it takes the finished table and
  // reads this system's state.
  auto input = std::make_unique<CHandwritingInput>(*this, std::move(own_table_));
  own_table_ = std::make_unique<BackTraceTable>(kTableBlock, kTableBranching, 1);
  table_ = own_table_.get();
  // The engine is pointed at the fresh table, or it would keep writing into the one just handed
  // away.
  if (hwr_engine_) hwr_engine_->set_table(table_);
  return input;
}

int CHRecognitionSystem::ClearStrokes() {
  // The utterance is started before the table is reset to 0.
  StartUtterance();
  if (table_) table_->Reset(0);
  return 0;
}

int CHRecognitionSystem::AddStroke(const InkPoint* points, int count) {
  if (!points || count <= 0 || !hwr_engine_) return -1;
  // The input count rises even when the stroke is then refused.
  ++input_count_;
  if (hwr_engine_->TakeStroke(points, count) < 0) return -1;
  return segmentation_ ? hwr_engine_->TrackStep(count) : hwr_engine_->SingleCellStep(count);
}

void CHRecognitionSystem::SetWritingDirection(int32_t direction) {
  // Without an engine record, each setter leaves things unchanged.
  if (HWRRecognizerRecord* r = record()) r->settings.writing_direction = direction;
}
void CHRecognitionSystem::SetInitSegmentDelta(int16_t delta) {
  if (HWRRecognizerRecord* r = record()) r->settings.initial_segment_delta = delta;
}
void CHRecognitionSystem::SetSegmentDelta(int16_t delta) {
  if (HWRRecognizerRecord* r = record()) r->settings.segment_delta = delta;
}
void CHRecognitionSystem::SetRecognitionRange(int32_t range) {
  if (HWRRecognizerRecord* r = record()) r->settings.range = range;
}
void CHRecognitionSystem::SetResultScript(int32_t script) {
  if (HWRRecognizerRecord* r = record()) r->set_result_script(script);
}
void CHRecognitionSystem::SetSCRecognizer(std::unique_ptr<CHWRRecognizer> recognizer) {
  if (HWRRecognizerRecord* r = record()) r->set_sc_recognizer(std::move(recognizer));
}
void CHRecognitionSystem::SetTCRecognizer(std::unique_ptr<CHWRRecognizer> recognizer) {
  if (HWRRecognizerRecord* r = record()) r->set_tc_recognizer(std::move(recognizer));
}
void CHRecognitionSystem::SetRomRecognizer(std::unique_ptr<CHWRRecognizer> recognizer) {
  if (HWRRecognizerRecord* r = record()) r->set_rom_recognizer(std::move(recognizer));
}
void CHRecognitionSystem::SetGestureModels(std::shared_ptr<CHWRGestureModel> gesture,
                                           std::unique_ptr<CHWRGestureModel> anti) {
  if (HWRRecognizerRecord* r = record()) r->set_gesture_models(std::move(gesture), std::move(anti));
}
void CHRecognitionSystem::SetPunctuationModel(std::unique_ptr<CHWRGestureModel> model) {
  if (HWRRecognizerRecord* r = record()) r->set_punctuation_model(std::move(model));
}

int CHRecognitionSystem::RecognizeGesture(std::string* name, int64_t* score) const {
  return hwr_engine_ ? hwr_engine_->RecognizeGesture(name, score) : 0;
}

int CHRecognitionSystem::RecognizePunctuation(std::string* name, int64_t* score) const {
  return hwr_engine_ ? hwr_engine_->RecognizePunctuation(name, score) : 0;
}

int CHRecognitionSystem::IsIdle() const {
  const HWRRecognizerRecord* r = record();
  // Idle also when no engine exists.
  return !r || r->ink.stroke_count() == 0 ? 1 : 0;
}

}  // namespace vok
