/*
 * Gathers keyboard keys in a key buffer and turns them into requests on the engine's queue. The
 * queue later hands each request back to Recognize, which converts it with a P2H system built over
 * a backward copy of the lexicon's pronunciation tree. The key calls share guard_, while Recognize
 * holds conversion_, so new keys are not blocked by a conversion. The first key after an answer
 * latches the four keyboard parameters and takes a new sequence number. ClearKeys records the
 * sequence it cleared, so per-key requests of that sequence are dropped before or after
 * conversion. A plain request gets the key text back; a converting one goes through the back end
 * and BackEndResults.
 */
#include "engine/api/keyboard_recognizer.h"

#include <algorithm>
#include <cstring>

#include "engine/SyllableLatticeEngine/keyboard_constants.h"
#include "engine/SyllableLatticeEngine/lm_backend_engine.h"
#include "engine/SyllableLatticeEngine/p2h_system.h"
#include "engine/SyllableLatticeEngine/pl_engine.h"
#include "engine/api/back_end_results.h"
#include "engine/api/engine.h"
#include "engine/api/result_queue.h"
#include "engine/core/lexicon/lex_tree.h"

namespace vok::api {
namespace {

// Given to PostEmptyPair as the second word when ClearKeys answers an input with nothing.
constexpr std::uint32_t kNoSecondWord = 0xFFFFFFFFu;
// The keyboard parameters in their order: context rescoring, conversion,
// a request after every key, the switch the system takes.
constexpr int kContextSwitch = 0;
constexpr int kConversionSwitch = 1;
constexpr int kPerKeySwitch = 2;
constexpr int kSystemSwitch = 3;
// Option bits of a request.
constexpr std::uint32_t kConvertBit = 0x1;
constexpr std::uint32_t kSystemBit = 0x2;
// The recognizer byte of a keyboard result, by the conversion bit.
constexpr std::uint32_t kConvertedRecords = 0x400;
constexpr std::uint32_t kPlainRecords = 0x800;

// Convert 1 with system 0 gives 0x1; both nonzero give 0x3.
std::uint32_t OptionBits(std::uint32_t convert, std::uint32_t system) {
  return (convert != 0 ? kConvertBit : 0) | (system != 0 ? kSystemBit : 0);
}

// A RecognizeKeys request (option 1) with conversion on gets kKindFlagged | 0x400; a per-key plain
// request gets only 0x800.
std::uint32_t KindBits(const VokRequest& request) {
  return (request.option != 0 ? kKindFlagged : 0) |
         ((request.option_bits & kConvertBit) != 0 ? kConvertedRecords : kPlainRecords);
}

}  // namespace

CKeyboardRecognizer::CKeyboardRecognizer(const ControllerContext& context)
    : CRecognizer(kKeyboardKind), context_(context) {}

CKeyboardRecognizer::~CKeyboardRecognizer() = default;

std::unique_ptr<CKeyboardRecognizer> CKeyboardRecognizer::Create(const ControllerContext& context,
                                                                 VokStatus* status) {
  std::unique_ptr<CKeyboardRecognizer> keyboard(new CKeyboardRecognizer(context));
  // On failure the half-built recognizer is freed, and the caller gets null with kVokSetUpFailed.
  if (!keyboard->SetUp()) {
    *status = kVokSetUpFailed;
    return nullptr;
  }
  *status = kVokOk;
  return keyboard;
}

bool CKeyboardRecognizer::SetUp() {
  CEngine& engine = context_.engine;
  // Fails unless the engine has its data set with a lexicon, a back end and resources.
  if (!engine.data || engine.data->lexicon() == nullptr || !engine.backend || !engine.resources) return false;
  // The decoder walks words from their last syllable: the system takes the
  // lexicon's pronunciations as a backward tree of its own.
  std::unique_ptr<vok::CLexTree> pronunciations;
  // With no pronunciation tree, the system is built with a null tree.
  if (const vok::CLexTree* tree = engine.data->pronunciations()) pronunciations = tree->CopyInDirection(true);
  system_ =
      std::make_unique<vok::P2HSystem>(*engine.resources, engine.backend.get(), std::move(pronunciations));
  keys_.Clear();
  return true;
}

VokStatus CKeyboardRecognizer::ProcessKey(std::uint32_t key, const EngineParameters& parameters) {
  // Only the low byte is used, so 0x141 is taken as 'A' (0x41). A zero low byte makes an empty
  // set.
  const char keys[] = {static_cast<char>(key & 0xFF), '\0'};
  return ProcessKeySet(keys, parameters);
}

VokStatus CKeyboardRecognizer::ProcessKeySet(const char* keys, const EngineParameters& parameters) {
  if (keys == nullptr) return kVokBadArgument;
  // A set longer than the buffer takes is refused without reading it all.
  const char* end = std::find(keys, keys + KeyBuffer::kMaxSetKeys + 1, '\0');
  return AddKeys(std::string_view(keys, static_cast<std::size_t>(end - keys)), parameters);
}

VokStatus CKeyboardRecognizer::AddKeys(std::string_view keys, const EngineParameters& parameters) {
  std::lock_guard<std::mutex> lock(guard_);
  // The position count before this call is sent with the notification as the place where the new
  // input starts.
  const std::size_t before = keys_.position_count();
  // A lone backspace removes the last position instead of adding one, and it never starts a new
  // input.
  if (keys.size() == 1 && keys[0] == KeyBuffer::kBackspace) {
    if (!keys_.RemoveLast()) return kVokKeyRefused;
  } else if (!keys_.Add(keys)) {
    return kVokKeyRefused;
  } else if (answered_) {
    // The values stay latched for the whole input. RecognizeKeys still reads the system switch
    // from the current parameters.
    for (int i = 0; i < 4; ++i) latched_[i] = parameters.keyboard(i);
    sequence_ = context_.engine.NextSequence(kKeyboardKind);
    answered_ = false;
    context_.notifier.Post(
        latched_[kConversionSwitch] != 0 ? kNotifyKeyInputConverting : kNotifyKeyInputPlain, sequence_,
        static_cast<std::intptr_t>(before), true);
  }
  // When the latched per-key switch is on, every accepted key, a backspace included, queues a
  // request that carries the whole buffer.
  if (latched_[kPerKeySwitch] != 0)
    Queue(kPerKeyPriority, OptionBits(latched_[kConversionSwitch], latched_[kSystemSwitch]));
  return kVokOk;
}

void CKeyboardRecognizer::Queue(std::uint32_t priority, std::uint32_t option_bits) {
  auto request = std::make_unique<VokRequest>();
  // Option 0 marks a per-key request. KindBits, AnsweredByClear and Convert all test this field.
  request->option = priority == kPerKeyPriority ? 0 : 1;
  request->rescoring = 1;
  request->context_switch = static_cast<std::uint8_t>(latched_[kContextSwitch] != 0);
  request->sequence = sequence_;
  request->kind = kKeyboardKind;
  request->option_bits = option_bits;
  // Recognize reads the keys back from this with KeyBuffer::FromAttached, never from keys_, which
  // may have moved on by then.
  request->attached = keys_.Attached();
  request->owner = this;
  request->priority = priority;
  // The queue takes ownership through release().
  context_.engine.queue->Insert(request.release());
}

VokStatus CKeyboardRecognizer::RecognizeKeys(const EngineParameters& parameters) {
  std::lock_guard<std::mutex> lock(guard_);
  // A request is still queued when the buffer is empty but the input is unanswered, for example
  // after every key was backspaced away. Convert then gives empty results.
  if (keys_.empty() && answered_) return kVokNoKeys;
  Queue(kKeyConversionPriority, OptionBits(latched_[kConversionSwitch], parameters.keyboard(kSystemSwitch)));
  // The buffer is emptied at once, and the queued request keeps the keys it needs.
  keys_.Clear();
  answered_ = true;
  return kVokOk;
}

VokStatus CKeyboardRecognizer::ClearKeys() {
  std::lock_guard<std::mutex> lock(guard_);
  // An unanswered, non-empty input is answered at once with an empty pair. Its sequence is
  // remembered so that its pending per-key requests give no answer.
  if (!keys_.empty() && !answered_) {
    PostEmptyPair(context_.notifier, context_.records, sequence_, kNoSecondWord);
    answered_ = true;
    cleared_sequence_ = sequence_;
  }
  // The buffer is emptied in every case, even when nothing was posted.
  keys_.Clear();
  return kVokOk;
}

VokStatus CKeyboardRecognizer::GetKeyBuffer(std::uint32_t size, char* buffer) {
  if (buffer == nullptr || size == 0) return kVokBadArgument;
  std::lock_guard<std::mutex> lock(guard_);
  const std::string& text = keys_.text();
  // The text must fit with its zero. A size of 5 holds at most 4 characters; a 5-character text
  // leaves an empty buffer and gives kVokBadArgument.
  if (text.size() >= size) {
    buffer[0] = '\0';
    return kVokBadArgument;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return kVokOk;
}

bool CKeyboardRecognizer::HoldsKeys() {
  std::lock_guard<std::mutex> lock(guard_);
  return !keys_.empty();
}

void CKeyboardRecognizer::DropKeys() {
  std::lock_guard<std::mutex> lock(guard_);
  keys_.Clear();
}

std::int32_t CKeyboardRecognizer::failing_position() {
  std::lock_guard<std::mutex> lock(guard_);
  return keys_.failing_position();
}

// Returns the buffer offset of the position holding the first unknown key. It returns -1 when
// every key was taken or an end key stopped the feed.
std::int32_t CKeyboardRecognizer::FeedKeys(const KeyBuffer& keys) {
  for (std::size_t p = 0; p < keys.position_count(); ++p) {
    for (const char key : keys.position(p)) {
      const int taken = system_->ProcessKey(static_cast<std::uint8_t>(key));
      // The offset reported is that of the whole position, not of the character inside it.
      if (taken == vok::CPLEngine::kUnknownKey) return static_cast<std::int32_t>(keys.offset(p));
      if (taken < 0) return -1;  // the end key: what came before is the input
    }
  }
  return -1;
}

void CKeyboardRecognizer::Recognize(VokRequest& request) {
  // Conversions run one at a time; the key buffer stays free for the keys
  // that come meanwhile.
  std::lock_guard<std::mutex> lock(conversion_);
  // This first check skips a per-key request whose input was cleared before the request ran.
  if (AnsweredByClear(request)) {
    request.answered = true;
    return;
  }
  const KeyBuffer keys = KeyBuffer::FromAttached(request.attached);
  const std::uint32_t kind_bits = KindBits(request);
  // Without the conversion bit, the result is a single text of the raw keys, or no text when the
  // buffer is empty.
  if ((request.option_bits & kConvertBit) == 0) {
    std::vector<std::string> texts;
    if (!keys.empty()) texts.push_back(keys.text());
    SetResults(context_.records.MakeText(kKindText | kind_bits, request.sequence, request.second_word, texts),
               nullptr);
  } else {
    Convert(request, keys, kind_bits);
  }
  // The input was cleared while it was converted: its answer has gone.
  if (AnsweredByClear(request)) {
    VokResult* first = nullptr;
    VokResult* second = nullptr;
    TakeResults(&first, &second);
    context_.records.Delete(first);
    context_.records.Delete(second);
    request.answered = true;
  }
}

bool CKeyboardRecognizer::AnsweredByClear(const VokRequest& request) {
  std::lock_guard<std::mutex> lock(guard_);
  // Only per-key requests (option 0) are dropped. A RecognizeKeys request keeps its answer even
  // when its sequence matches.
  return request.option == 0 && cleared_sequence_ == request.sequence;
}

// Both records carry empty lists but the request's sequence and kind bits.
void CKeyboardRecognizer::SetEmptyResults(const VokRequest& request, std::uint32_t kind_bits) {
  SetResults(context_.records.MakeWordIds(kKindWordIdHypotheses | kind_bits, request.sequence,
                                          request.second_word, {}),
             context_.records.MakeWordIds(kKindWordIdAlternatives | kind_bits, request.sequence,
                                          request.second_word, {}));
}

void CKeyboardRecognizer::Convert(VokRequest& request, const KeyBuffer& keys, std::uint32_t kind_bits) {
  // No keys, no characters: the back end would make up a sentence of none.
  if (keys.empty()) {
    SetEmptyResults(request, kind_bits);
    return;
  }
  CEngine& engine = context_.engine;
  std::int32_t refused = -1;
  {
    // The language lock is held only while keys are fed. It is taken again for the back end, so
    // results are built without it.
    std::lock_guard<std::mutex> language(engine.language_mutex);
    system_->set_process_input((request.option_bits & kSystemBit) != 0 ? 1 : 0);
    system_->StartUtterance();
    refused = FeedKeys(keys);
    // The utterance is finished only when no key was refused.
    if (refused < 0) system_->FinishUtterance();
  }
  if (refused >= 0) {
    // The refused offset is stored in second_word, so the empty records of a final request carry
    // it.
    request.second_word = static_cast<std::uint32_t>(refused);
    // A per-key request reports the refusal as a notification and gets no records. A final request
    // gets an empty pair.
    if (request.option == 0) {
      context_.notifier.Post(kNotifyKeyRefused, kVokKeyRefused, refused, true);
      request.answered = true;
      return;
    }
    SetEmptyResults(request, kind_bits);
    return;
  }
  BackEndResults results(context_.notifier, context_.records, engine.hypotheses);
  {
    std::lock_guard<std::mutex> language(engine.language_mutex);
    vok::ApplyKeyboardConstants(system_.get(), keys.text().c_str());
    system_->RunBackEnd(false, false);
    system_->UpdateStatistics();
  }
  VokResult* hypotheses = nullptr;
  VokResult* alternatives = nullptr;
  // Finish is given the language mutex rather than being called under it.
  results.Finish(*system_, engine.language_mutex, request.context_switch != 0, request.rescoring != 0,
                 engine.ContextToWordIds(), {request.sequence, request.second_word, kind_bits}, &hypotheses,
                 &alternatives);
  SetResults(hypotheses, alternatives);
}

}  // namespace vok::api
