/*
 * Builds the pen controller over the engine's lexicon, back end and resources, and feeds client
 * strokes into one handwriting recognition system. The first stroke of an input latches the pen
 * parameters, takes a sequence number and posts the input notification. RecognizeStrokes answers
 * gesture and punctuation templates at once; any other input has its finished input moved into a
 * queued request, and the delivery thread decodes it later in Recognize. guard_ serializes stroke
 * handling and gesture-template edits, and engine.language_mutex is taken around work on the
 * shared back end. answered_ makes each numbered input get at most one answer between
 * RecognizeStrokes and ClearStrokes.
 */
#include "engine/api/pen_recognizer.h"

#include <cstring>
#include <vector>

#include "engine/NetSearchEngine/hwr_code_conversion.h"
#include "engine/SyllableLatticeEngine/handwriting_input.h"
#include "engine/SyllableLatticeEngine/handwriting_recognition_system.h"
#include "engine/SyllableLatticeEngine/lm_backend_engine.h"
#include "engine/api/back_end_results.h"
#include "engine/api/engine.h"
#include "engine/api/result_queue.h"
#include "engine/core/handwriting/hwr_gesture_model.h"
#include "engine/core/handwriting/hwr_recognizer.h"
#include "engine/core/language_model/core_lm.h"
#include "engine/core/lexicon/lex_tree.h"
#include "engine/core/lexicon/lexicon.h"
#include "platform/folder_listing.h"

namespace vok::api {
namespace {

// The Resources section from which LoadModels reads the keys DataFileSC, DataFileTC, DataFileRom,
// DataFileAntiGesture and DataFilePun.
constexpr char kModelSection[] = "HWRSentence";
// Record kind bits of the pen's back-end word-id results; gesture answers add bit 0x1000 to them,
// and punctuation answers use kKindText alone.
constexpr std::uint32_t kPenRecords = kKindFlagged | 0x200;
constexpr std::uint32_t kGestureRecords = 0x1000 | kPenRecords;
// Every pen record carries this as its second word, because a pen input has no grammar.
constexpr std::uint32_t kNoSecondWord = 0xFFFFFFFFu;

// A pen request with the finished input its back end decodes.
struct PenRequest final : VokRequest {
  // Owned by the request. TakeFinishedInput moves it out of the system, so the system can take the
  // next input while this one waits in the queue.
  std::unique_ptr<vok::CHandwritingInput> input;
};

// The low 16 bits fill the first field and the high 16 bits the second, each as a signed 16-bit
// value; 0x0014FFFF gives {-1, 20}.
vok::InkPoint ToInkPoint(std::uint32_t point) {
  return {static_cast<std::int16_t>(point & 0xFFFF), static_cast<std::int16_t>(point >> 16)};
}

// The path a key of "HWRSentence" names when that file exists.
const char* ExistingModel(const vok::Resources& resources, const char* key) {
  // Null when the key is absent or names no existing file, and the loaders below treat null as
  // "leave the model out".
  const char* path = resources.GetValue(kModelSection, key);
  return path != nullptr && platform::PathExists(path) ? path : nullptr;
}

// Null for a null path or a failed Load, so a model file that does not load never reaches the
// system.
template <typename Recognizer>
std::unique_ptr<vok::CHWRRecognizer> LoadRecognizer(const char* path) {
  if (path == nullptr) return nullptr;
  auto recognizer = std::make_unique<Recognizer>();
  if (!recognizer->Load(path)) return nullptr;
  return recognizer;
}

// Loads a template set in the same way: null for no path or a failed Load.
std::unique_ptr<vok::CHWRGestureModel> LoadTemplates(const char* path) {
  if (path == nullptr) return nullptr;
  auto model = std::make_unique<vok::CHWRGestureModel>();
  if (!model->Load(path)) return nullptr;
  return model;
}

}  // namespace

CPenRecognizer::CPenRecognizer(const ControllerContext& context) : CRecognizer(kPenKind), context_(context) {}

CPenRecognizer::~CPenRecognizer() = default;

// *status is written on both paths: kVokSetUpFailed with a null result, or kVokOk with the
// controller.
std::unique_ptr<CPenRecognizer> CPenRecognizer::Create(const ControllerContext& context,
                                                       const std::string& conversion_table,
                                                       VokStatus* status) {
  std::unique_ptr<CPenRecognizer> pen(new CPenRecognizer(context));
  if (!pen->SetUp(conversion_table)) {
    *status = kVokSetUpFailed;
    return nullptr;
  }
  *status = kVokOk;
  return pen;
}

bool CPenRecognizer::SetUp(const std::string& conversion_table) {
  CEngine& engine = context_.engine;
  vok::CLexicon* lexicon = engine.data ? engine.data->lexicon() : nullptr;
  // Set-up needs the shared data set's lexicon, the back end and the resources; without any one of
  // them Create fails.
  if (lexicon == nullptr || !engine.backend || !engine.resources) return false;
  // The conversion table is optional. A table that exists but whose Load returns a negative value
  // is dropped, and the system gets a null conversion.
  if (platform::PathExists(conversion_table)) {
    conversion_ = std::make_unique<vok::HwrCodeConversion>();
    if (conversion_->Load(conversion_table.c_str()) < 0) conversion_.reset();
  }
  const vok::Resources& resources = *engine.resources;
  // The pronunciations are the lexicon's characters' codes, read backward.
  system_ = std::make_unique<vok::CHRecognitionSystem>(
      resources, engine.backend.get(), lexicon->BuildCodeTree("-", true), nullptr, conversion_.get());
  // Runs after the system exists because every setter goes through system_; none of the models is
  // required.
  LoadModels(resources);
  // With kSegmentDeltaUnit = 1 these deltas are 10 and 3.
  system_->SetInitSegmentDelta(static_cast<std::int16_t>(10 * kSegmentDeltaUnit));
  system_->SetSegmentDelta(static_cast<std::int16_t>(3 * kSegmentDeltaUnit));
  // One short stroke through the system once, so that the first input finds
  // every table in use.
  const vok::InkPoint stroke[] = {{10, 10}, {20, 20}};
  // The warm-up stroke is cleared before and after, and held_strokes_ is left alone, so it never
  // becomes part of a client's input.
  system_->ClearStrokes();
  system_->AddStroke(stroke, 2);
  system_->ClearStrokes();
  return true;
}

// The anti-gesture templates are paired with the shared data set's gesture model; the punctuation
// templates stand alone.
void CPenRecognizer::LoadModels(const vok::Resources& resources) {
  // A model that is missing or does not load is left out.
  if (auto sc = LoadRecognizer<vok::CHWRSCRecognizer>(ExistingModel(resources, "DataFileSC")))
    system_->SetSCRecognizer(std::move(sc));
  if (auto tc = LoadRecognizer<vok::CHWRTCRecognizer>(ExistingModel(resources, "DataFileTC")))
    system_->SetTCRecognizer(std::move(tc));
  if (auto rom = LoadRecognizer<vok::CHWRRomRecognizer>(ExistingModel(resources, "DataFileRom")))
    system_->SetRomRecognizer(std::move(rom));
  system_->SetGestureModels(context_.engine.data->gesture_model(),
                            LoadTemplates(ExistingModel(resources, "DataFileAntiGesture")));
  system_->SetPunctuationModel(LoadTemplates(ExistingModel(resources, "DataFilePun")));
}

// Clears the system's strokes and the count together so that they agree; each caller holds guard_.
void CPenRecognizer::DropStrokes() {
  system_->ClearStrokes();
  held_strokes_ = 0;
}

VokStatus CPenRecognizer::ProcessStroke(std::uint32_t count, const std::uint32_t* points,
                                        const EngineParameters& parameters) {
  // Arguments are checked and points converted before guard_ is taken, which keeps the locked
  // section short.
  if (points == nullptr || count == 0 || count > kMaxStrokePoints) return kVokBadArgument;
  std::vector<vok::InkPoint> ink(count);
  for (std::uint32_t i = 0; i < count; ++i) ink[i] = ToInkPoint(points[i]);

  std::lock_guard<std::mutex> lock(guard_);
  // An input begins with the first stroke accepted after the count went to zero.
  const bool first = held_strokes_ == 0;
  if (first) {
    // The four pen parameters (0x2000-0x2003) are copied once per input, so a client that changes
    // them mid-input does not affect it. Index 0 later decides rescoring, 1 the segmentation, 2
    // the writing direction, and 3 the range via PenRangeMask.
    for (int i = 0; i < 4; ++i) latched_[i] = parameters.pen(i);
    system_->SetSegmentation(static_cast<std::int32_t>(latched_[1]));
    system_->SetWritingDirection(static_cast<std::int32_t>(latched_[2]));
    system_->SetRecognitionRange(static_cast<std::int32_t>(PenRangeMask(latched_[3])));
  }
  // A stroke the system rejects leaves its stroke count unchanged. The call then returns
  // kVokBadArgument without counting the stroke, and a rejected first stroke takes no sequence
  // number.
  const int before = system_->hwr_engine()->record()->ink.stroke_count();
  system_->AddStroke(ink.data(), static_cast<int>(count));
  if (system_->hwr_engine()->record()->ink.stroke_count() == before) return kVokBadArgument;
  ++held_strokes_;
  // The sequence number and notification 101 come only with the first accepted stroke. Clearing
  // answered_ makes ClearStrokes owe this input an empty pair until it is recognized.
  if (first) {
    sequence_ = context_.engine.NextSequence(kPenKind);
    answered_ = false;
    context_.notifier.Post(kNotifyPenInput, sequence_, 0, true);
  }
  return kVokOk;
}

// The client gets a pair: a text record holding the template's text and an empty record of the
// same kind. If either record cannot be made or the post fails, both are handed to Delete.
void CPenRecognizer::PostTemplateText(std::uint32_t kind, const std::string& text) {
  VokResult* result = context_.records.MakeText(kind, sequence_, kNoSecondWord, {text});
  VokResult* empty = context_.records.MakeText(kind, sequence_, kNoSecondWord, {});
  if (result == nullptr || empty == nullptr ||
      context_.notifier.Post(kNotifyResult, reinterpret_cast<std::uintptr_t>(result),
                             reinterpret_cast<std::intptr_t>(empty), true) != kVokOk) {
    context_.records.Delete(result);
    context_.records.Delete(empty);
  }
}

// Templates are tried in a fixed order: gesture first, then punctuation, and only then the back
// end. Every successful path drops the strokes and marks the input answered.
VokStatus CPenRecognizer::RecognizeStrokes() {
  std::unique_lock<std::mutex> lock(guard_);
  if (held_strokes_ == 0) return kVokNoStrokes;
  std::string text;
  if (system_->RecognizeGesture(&text, nullptr) == 1) {
    PostTemplateText(kGestureRecords, text);
  } else if (system_->RecognizePunctuation(&text, nullptr) == 1) {
    PostTemplateText(kKindText, text);
  } else {
    auto request = std::make_unique<PenRequest>();
    // Rescoring and the context switch both follow the latched parameter 0x2000: any non-zero
    // value turns both on.
    request->rescoring = static_cast<std::uint8_t>(latched_[0] != 0);
    request->context_switch = request->rescoring;
    request->sequence = sequence_;
    request->kind = kPenKind;
    request->owner = this;
    request->priority = kPenPriority;
    {
      // Finishing the utterance touches the shared language data, so it runs under the engine's
      // language mutex, the same lock Recognize takes.
      std::lock_guard<std::mutex> language(context_.engine.language_mutex);
      system_->FinishUtterance();
      request->input = system_->TakeFinishedInput();
    }
    answered_ = true;
    DropStrokes();
    // guard_ is released before the insert, since the strokes are already dropped and the next
    // input may start. release() hands ownership of the request to the queue.
    lock.unlock();
    context_.engine.queue->Insert(request.release());
    return kVokOk;
  }
  answered_ = true;
  DropStrokes();
  return kVokOk;
}

VokStatus CPenRecognizer::ClearStrokes() {
  std::lock_guard<std::mutex> lock(guard_);
  // An input that was numbered but never recognized gets the empty pair, so the client sees an
  // answer for each sequence number it was told about.
  if (held_strokes_ > 0 && !answered_) {
    PostEmptyPair(context_.notifier, context_.records, sequence_, kNoSecondWord);
    answered_ = true;
  }
  DropStrokes();
  return kVokOk;
}

bool CPenRecognizer::HoldsStrokes() {
  std::lock_guard<std::mutex> lock(guard_);
  return held_strokes_ > 0;
}

// In the delivery thread, on the request's own input: the controller's
// guard is not taken, so the client goes on writing while the back end runs
// and while the client is asked for context.
void CPenRecognizer::Recognize(VokRequest& request) {
  // Runs without guard_, on the input the request owns. A request without input returns without
  // setting results.
  vok::CHandwritingInput* input = static_cast<PenRequest&>(request).input.get();
  if (input == nullptr) return;
  CEngine& engine = context_.engine;
  BackEndResults results(context_.notifier, context_.records, engine.hypotheses);
  {
    std::lock_guard<std::mutex> language(engine.language_mutex);
    // The back end is shared with the speech controller, which sets its own weights, so the pen's
    // weights and penalty are set again before every run and under the same mutex.
    if (vok::CoreLM* core = engine.backend->core()) {
      core->SetClassBigramWeight(kClassBigramWeight);
      core->SetWordProbWeight(kWordProbWeight);
    }
    if (engine.backend->decoder())
      engine.backend->decoder()->set_word_insertion_penalty(kWordInsertionPenalty);
    input->set_stack_search_beam(kStackSearchBeam);
    input->RunBackEnd(false, false);
    input->UpdateStatistics();
  }
  VokResult* hypotheses = nullptr;
  VokResult* alternatives = nullptr;
  // Both flags come from the latched 0x2000, and the context words are the engine's current ones.
  // The records carry the input's sequence number, no second word and kPenRecords.
  results.Finish(*input, engine.language_mutex, request.context_switch != 0, request.rescoring != 0,
                 engine.ContextToWordIds(), {request.sequence, kNoSecondWord, kPenRecords}, &hypotheses,
                 &alternatives);
  SetResults(hypotheses, alternatives);
}

// For example, one stroke of two points needs size = 4 + 2 x 4 = 12 bytes: the count 2, then two
// points.
VokStatus CPenRecognizer::AddGesture(const char* name, std::int32_t strokes, const void* data,
                                     std::uint32_t size) {
  if (strokes < 1 || strokes > vok::kGestureMaxStrokes || data == nullptr || size == 0 || name == nullptr)
    return kVokBadArgument;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::vector<int> counts;
  std::vector<vok::InkPoint> points;
  std::size_t at = 0;
  for (int s = 0; s < strokes; ++s) {
    std::uint32_t count = 0;
    // The check comes before the read so the count never reads past the buffer.
    if (size - at < sizeof count) return kVokBadArgument;
    std::memcpy(&count, bytes + at, sizeof count);
    at += sizeof count;
    // The remaining byte count is divided rather than count multiplied, so a huge count cannot
    // overflow the comparison. A zero count is rejected.
    if (count == 0 || (size - at) / sizeof(std::uint32_t) < count) return kVokBadArgument;
    for (std::uint32_t i = 0; i < count; ++i, at += sizeof(std::uint32_t)) {
      std::uint32_t point = 0;
      std::memcpy(&point, bytes + at, sizeof point);
      points.push_back(ToInkPoint(point));
    }
    counts.push_back(static_cast<int>(count));
  }
  // Trailing bytes after the last stroke make the whole buffer invalid.
  if (at != size) return kVokBadArgument;
  std::lock_guard<std::mutex> lock(guard_);
  const auto& model = context_.engine.data->gesture_model();
  if (!model) return kVokNotStarted;
  // Any non-zero result from the model is reported as kVokOutOfMemory.
  return model->AddGesture(name, strokes, counts.data(), points.data()) == 0 ? kVokOk : kVokOutOfMemory;
}

VokStatus CPenRecognizer::RemoveGesture(const char* name) {
  if (name == nullptr) return kVokBadArgument;
  std::lock_guard<std::mutex> lock(guard_);
  const auto& model = context_.engine.data->gesture_model();
  if (!model) return kVokNotStarted;
  // As in AddGesture, any non-zero result of the model becomes kVokOutOfMemory.
  return model->RemoveGesture(name) == 0 ? kVokOk : kVokOutOfMemory;
}

VokStatus CPenRecognizer::EnumGesture(std::int32_t index, vok::GestureTemplate* record) {
  if (record == nullptr) return kVokBadArgument;
  *record = vok::GestureTemplate{};
  std::lock_guard<std::mutex> lock(guard_);
  const auto& model = context_.engine.data->gesture_model();
  // A negative index, a missing model or an index without a template in use all give
  // kVokBadArgument.
  const vok::GestureTemplate* found = model && index >= 0 ? model->TemplateInUse(index) : nullptr;
  if (found == nullptr) return kVokBadArgument;
  *record = *found;
  return kVokOk;
}

}  // namespace vok::api
