/*
 * Runs the speech controller: it loads the acoustic system, owns the audio session and an optional
 * dictation system, and keeps one network per command grammar slot. A recognition thread takes
 * each stored utterance and asks the client, through a sent notification, which grammar applies.
 * It then answers through that grammar's network or through dictation, or queues a dictation
 * request that the delivery thread's Recognize finishes. Turns pass through the work event:
 * listening changes, new input files, finished or freed requests and shut-down each set it. Locks
 * are taken state_mutex_ before network_mutex_ before the grammar manager's lock or
 * engine.language_mutex. Item edits made while the thread runs are queued and applied between
 * utterances.
 */
#include "engine/api/speech_recognizer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <new>

#include "engine/SyllableLatticeEngine/lm_backend_engine.h"
#include "engine/SyllableLatticeEngine/recognition_system.h"
#include "engine/Vastel/vastel_system.h"
#include "engine/api/back_end_results.h"
#include "engine/api/engine.h"
#include "engine/api/hit_ratio.h"
#include "engine/api/lexicon_calls.h"
#include "engine/api/result_queue.h"
#include "engine/api/shared_section.h"
#include "engine/core/grammar/grammar.h"
#include "engine/core/language_model/core_lm.h"
#include "engine/core/language_model/page_lm.h"
#include "engine/core/lexicon/lex_tree.h"
#include "engine/core/lexicon/lexicon.h"
#include "engine/core/search/hypothesis.h"

namespace vok::api {
namespace {

// Record kind bits of the speech results, combined with kKindText or the word-id kinds.
constexpr std::uint32_t kSpeechRecords = kKindFlagged | 0x100;
constexpr std::uint32_t kNoSecondWord = 0xFFFFFFFFu;

std::string Upper(std::string text) {
  // Each byte goes through unsigned char, because std::toupper is undefined for negative char
  // values; "ab1" becomes "AB1".
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The last double-byte character of a text, or nothing when it is shorter.
std::string LastCharacter(const std::string& text) {
  // "ABCD" gives "CD"; "A" gives an empty string.
  return text.size() < 2 ? std::string() : text.substr(text.size() - 2);
}

}  // namespace

// One process-wide word whose address travels with the utterance-start notification. The client
// writes the grammar id into it, and RecognizeUtterance reads it once Send returns.
std::int32_t& UtteranceGrammarWord() {
  static std::int32_t word = 0;
  return word;
}

CSpeechRecognizer::CSpeechRecognizer(const ControllerContext& context, const EngineParameters& parameters,
                                     std::function<void()> read_levels)
    : CRecognizer(kSpeechKind),
      context_(context),
      parameters_(parameters),
      read_levels_(std::move(read_levels)) {}

// Shutdown stops the thread and the timer before any member they use is destroyed.
CSpeechRecognizer::~CSpeechRecognizer() { Shutdown(); }

std::unique_ptr<CSpeechRecognizer> CSpeechRecognizer::Create(
    const ControllerContext& context, const EngineParameters& parameters, AudioDevices devices,
    const std::string& wave_folder, bool dictation, std::function<void()> read_levels, VokStatus* status) {
  // The allocation uses nothrow, so running out of memory becomes kVokOutOfMemory instead of an
  // exception.
  std::unique_ptr<CSpeechRecognizer> speech(
      new (std::nothrow) CSpeechRecognizer(context, parameters, std::move(read_levels)));
  if (!speech) {
    *status = kVokOutOfMemory;
    return nullptr;
  }
  *status = speech->SetUp(std::move(devices), wave_folder, dictation);
  if (*status != kVokOk) return nullptr;
  return speech;
}

bool CSpeechRecognizer::LoadAcoustic() {
  auto acoustic = std::make_unique<VastelSystem>();
  // acoustic_ is replaced only on success, so a failed reload keeps the models already in use.
  if (acoustic->Load(*context_.engine.resources) != 0) return false;
  acoustic_ = std::move(acoustic);
  return true;
}

VokStatus CSpeechRecognizer::SetUp(AudioDevices devices, const std::string& wave_folder, bool dictation) {
  CEngine& engine = context_.engine;
  if (!engine.data || !engine.resources || !LoadAcoustic()) return kVokSetUpFailed;
  // The generation is noted and the levels are read once now, so RefreshLevels reads them again
  // only after the shared generation changes.
  levels_generation_ = SharedSection().levels_generation.load();
  if (read_levels_) read_levels_();
  audio_.reset(new (std::nothrow) CAudioSession(std::move(devices)));
  if (!audio_) return kVokOutOfMemory;
  audio_->SetUtteranceFolder(wave_folder);
  // Dictation is built only when asked for; without it, dictation grammars answer with nothing and
  // item edits without a grammar are refused.
  if (dictation) {
    dictation_ = std::make_unique<vok::CRecognitionSystem>(*engine.resources, engine.backend.get(),
                                                           vok::AcousticModels::Of(*acoustic_),
                                                           engine.data->pronunciations());
    if (dictation_->Load() != 0) return kVokSetUpFailed;
  }
  return kVokOk;
}

void CSpeechRecognizer::Shutdown() {
  // Setting stop_ and then the work event wakes a thread waiting in TakeWork or Idle, and both
  // then report that it must end.
  stop_.store(true);
  SetWork();
  // The capture ends first: a search that reads the utterance being
  // recorded waits for its end.
  if (audio_) audio_->Stop();
  // The thread is joined before the timer stops and listening_ is cleared.
  EndRecognitionThread();
  StopLevelTimer();
  std::lock_guard lock(state_mutex_);
  listening_ = false;
}

void CSpeechRecognizer::EndRecognitionThread() {
  std::unique_ptr<WorkerThread> thread;
  {
    std::lock_guard lock(state_mutex_);
    // The thread is taken out under the lock but joined outside it, because the ending thread
    // still takes state_mutex_ in ShouldEnd.
    thread = std::move(thread_);
  }
  if (thread) thread->WaitDone();
}

// ---- the work event -------------------------------------------------------

void CSpeechRecognizer::SetWork() {
  {
    // The flag stays set until TakeWork consumes it, so a turn given while the thread is busy is
    // not lost; several sets before a take count as one turn.
    std::lock_guard lock(work_mutex_);
    work_ = true;
  }
  work_signal_.notify_all();
}

bool CSpeechRecognizer::TakeWork() {
  std::unique_lock lock(work_mutex_);
  // Each consumed turn is counted in turns_. After a stop the flag is still cleared, but the call
  // returns false.
  work_signal_.wait(lock, [this] { return work_ || stop_.load(); });
  work_ = false;
  turns_.fetch_add(1);
  return !stop_.load();
}

bool CSpeechRecognizer::Idle() {
  std::unique_lock lock(work_mutex_);
  // The predicate looks only at stop_, so SetWork does not shorten the pause: only a stop or the
  // timeout ends it.
  work_signal_.wait_for(lock, std::chrono::milliseconds(kIdleMilliseconds), [this] { return stop_.load(); });
  return !stop_.load();
}

// ---- listening --------------------------------------------------------------

bool CSpeechRecognizer::listening() {
  std::lock_guard lock(state_mutex_);
  return listening_;
}

bool CSpeechRecognizer::recognizing() {
  std::lock_guard lock(state_mutex_);
  // False once the thread has decided to end, even before it has been joined.
  return thread_ != nullptr && !thread_ending_;
}

void CSpeechRecognizer::JoinEndedThread() {
  // Called with state_mutex_ held. The ended thread no longer takes that lock, so waiting for it
  // here cannot deadlock.
  if (thread_ && thread_ending_) {
    thread_->WaitDone();
    thread_.reset();
  }
}

VokStatus CSpeechRecognizer::Listen(bool on) {
  std::unique_lock lock(state_mutex_);
  // Asking for the state already in force is a no-op.
  if (on == listening_) return kVokOk;
  if (on) {
    // A session that fails to start leaves listening off and starts no thread.
    if (!audio_->Start()) return kVokInternalFailure;
    listening_ = true;
    // A thread that has ended is joined and replaced; one still running is kept and just given a
    // turn.
    JoinEndedThread();
    if (!thread_) {
      thread_ending_ = false;
      thread_ = StartWorkerThread([this] { RecognitionLoop(); }, true);
    }
    SetWork();
    if (LevelSwitch()) StartLevelTimer();
    return kVokOk;
  }
  listening_ = false;
  // The lock is released first because StopLevelTimer takes state_mutex_ itself.
  lock.unlock();
  StopLevelTimer();
  audio_->Stop();
  // A level of 0 closes the client's level display when level reporting is on.
  if (LevelSwitch()) context_.notifier.Post(kNotifyInputLevel, 0, 0, false);
  // A thread waiting for its turn sees that listening ended.
  SetWork();
  return kVokOk;
}

VokStatus CSpeechRecognizer::SelectInputFile(const char* path) {
  const VokStatus status = audio_->SelectInputFile(path);
  {
    // Selecting stops the session; a listening recognizer takes up the new
    // input at once.
    std::lock_guard lock(state_mutex_);
    // A listening recognizer whose session cannot restart stops listening.
    if (listening_ && !audio_->Start()) listening_ = false;
  }
  SetWork();
  return status;
}

void CSpeechRecognizer::StartLevelTimer() {
  // Called from Listen with state_mutex_ held, which guards timer_.
  if (timer_) return;
  {
    std::lock_guard lock(timer_mutex_);
    timer_stop_ = false;
  }
  timer_ = StartWorkerThread([this] { LevelLoop(); }, false);
}

void CSpeechRecognizer::StopLevelTimer() {
  std::unique_ptr<WorkerThread> timer;
  {
    std::lock_guard lock(state_mutex_);
    // timer_ is taken under state_mutex_ and the thread is joined outside it. timer_stop_ is set
    // under timer_mutex_, so the wait in LevelLoop cannot miss it.
    timer = std::move(timer_);
  }
  if (!timer) return;
  {
    std::lock_guard lock(timer_mutex_);
    timer_stop_ = true;
  }
  timer_signal_.notify_all();
  timer->WaitDone();
}

void CSpeechRecognizer::LevelLoop() {
  std::unique_lock lock(timer_mutex_);
  // wait_for returns false on a timeout, which gives one tick every kLevelMilliseconds, and true
  // once timer_stop_ is set.
  while (!timer_signal_.wait_for(lock, std::chrono::milliseconds(kLevelMilliseconds),
                                 [this] { return timer_stop_; })) {
    // The switch as it is now: turned off while listening, it stops the
    // levels.
    if (!LevelSwitch()) continue;
    // The level passes through uint32 before uintptr, so a level of -1 arrives as 0xFFFFFFFF.
    const auto level = static_cast<std::uintptr_t>(static_cast<std::uint32_t>(audio_->InputLevel()));
    context_.notifier.Post(kNotifyInputLevel, level, 0, false);
  }
}

// ---- the recognition thread ---------------------------------------------------

bool CSpeechRecognizer::ShouldEnd() {
  std::lock_guard lock(state_mutex_);
  // The thread keeps running while listening, while the capture runs, or while utterances are
  // still unread, unless a stop was asked for.
  if (!stop_.load() && (listening_ || audio_->running() || audio_->UnreadUtterances() > 0)) return false;
  // thread_ending_ is set under the lock EditItem tests. An edit is therefore either queued before
  // the drain below or applied directly once the thread is marked as ending.
  thread_ending_ = true;
  // Edits queued after the last utterance are not lost.
  std::vector<ItemEdit> edits;
  edits.swap(pending_edits_);
  std::lock_guard networks(network_mutex_);
  for (const ItemEdit& edit : edits) ApplyEdit(edit);
  return true;
}

void CSpeechRecognizer::RecognitionLoop() {
  while (!ShouldEnd()) {
    // A turn taken after a stop goes back to ShouldEnd, which then ends the loop.
    if (!TakeWork()) continue;
    for (;;) {
      ApplyPendingEdits();
      RefreshLevels();
      if (audio_->UnreadUtterances() > 0) {
        // An edit queued since the top of the loop was made before this
        // utterance was found: it applies to it.
        ApplyPendingEdits();
        // One utterance per turn. RecognizeUtterance gives the next turn itself, unless it queued
        // a request; then Recognize or FreeRequest gives it.
        RecognizeUtterance(audio_->FirstUnread());
        break;
      }
      // Listening goes on while the capture runs or utterances wait: a look
      // again 389 ms later. Otherwise (a wave file that has ended, listening
      // stopped) the thread waits for its next turn, which starting or
      // stopping listening, a new input file or shut-down gives it.
      const bool goes_on = listening() && (audio_->running() || audio_->UnreadUtterances() > 0);
      if (!goes_on || !Idle()) break;
    }
  }
  // The client hears that listening ended, and the work flag is left set.
  context_.notifier.Post(kNotifyListeningEnded, 1, 0, true);
  SetWork();
}

void CSpeechRecognizer::ApplyPendingEdits() {
  std::vector<ItemEdit> edits;
  // The lock order is state_mutex_, then network_mutex_, the same as in ShouldEnd and EditItem.
  std::lock_guard lock(state_mutex_);
  edits.swap(pending_edits_);
  std::lock_guard networks(network_mutex_);
  for (const ItemEdit& edit : edits) ApplyEdit(edit);
}

void CSpeechRecognizer::RefreshLevels() {
  const std::uint32_t generation = SharedSection().levels_generation.load();
  // The levels are read again only when the shared generation changed since the last read.
  if (generation == levels_generation_) return;
  levels_generation_ = generation;
  if (read_levels_) read_levels_();
}

void CSpeechRecognizer::RecognizeUtterance(std::uint32_t utterance) {
  // The speech switch of this utterance, as it is when the utterance begins.
  const std::uint32_t speech_switch = parameters_.speech(0);
  std::int32_t& word = UtteranceGrammarWord();
  // A blocking send with a timeout, so the client can write the grammar id into the shared word
  // before it is read.
  context_.notifier.Send(kNotifyUtteranceStart, utterance, reinterpret_cast<std::intptr_t>(&word), true,
                         kUtteranceStartTimeout);
  const std::int32_t grammar = word;
  Route route = Route::kNothing;
  // Any exception from a route is caught here, and the utterance is then answered with the empty
  // pair.
  try {
    route = grammar == kDictationGrammar ? DictationRoute(utterance, speech_switch)
                                         : GrammarRoute(utterance, grammar);
  } catch (...) {
    route = Route::kNothing;
  }
  // An utterance that no route read to its end is used up all the same.
  audio_->MarkRead(utterance);
  if (route == Route::kNothing) {
    // The empty pair carries the grammar id as its second word.
    PostEmptyPair(context_.notifier, context_.records, utterance, static_cast<std::uint32_t>(grammar));
  }
  // A queued route leaves the next turn to the request.
  if (route != Route::kQueued) SetWork();
}

CSpeechRecognizer::Route CSpeechRecognizer::DictationRoute(std::uint32_t utterance,
                                                           std::uint32_t speech_switch) {
  if (!dictation_) return Route::kNothing;
  std::int32_t word = -1;
  {
    std::lock_guard language(context_.engine.language_mutex);
    dictation_->StartUtterance();
    // The search runs under the language mutex because it shares the back end with the delivery
    // thread.
    dictation_->RunStoredUtterance(audio_.get(), static_cast<int>(utterance));
    // An utterance whose frames were lost while it was searched is answered
    // with nothing.
    if (stop_.load() || audio_->Abandoned(utterance)) return Route::kNothing;
    // A failing GetBestWordID counts as no word.
    if (dictation_->GetBestWordID(&word) < 0) word = -1;
  }
  // When dictation found a command item, it is answered as a command record with no second word.
  // The record lives on this stack, so it is sent and not posted.
  if (word >= 0) {
    VokCommandRecord record{utterance, kNoSecondWord, static_cast<std::uint32_t>(word)};
    context_.notifier.Send(kNotifyAhead, 0, 0, false, kAheadTimeout);
    context_.notifier.Send(kNotifyCommand, reinterpret_cast<std::uintptr_t>(&record), 0, true,
                           kAnswerTimeout);
    return Route::kDone;
  }
  // Otherwise the back end runs later in Recognize, with rescoring always on and the speech switch
  // latched at the utterance's start.
  auto request = std::make_unique<VokRequest>();
  request->option = 1;
  request->rescoring = 1;
  request->context_switch = 0;
  request->sequence = utterance;
  request->second_word = kNoSecondWord;
  request->kind = kSpeechKind;
  request->option_bits = speech_switch;
  request->owner = this;
  request->priority = kSpeechPriority;
  context_.engine.queue->Insert(request.release());
  return Route::kQueued;
}

CCommandNetwork* CSpeechRecognizer::NetworkOf(std::int32_t id) {
  // Ids outside the slots and empty slots both give null; callers hold network_mutex_.
  if (id < 0 || id >= CGrammarManager::kSlots) return nullptr;
  return networks_[static_cast<std::size_t>(id)].get();
}

// Builds a grammar's network the first time it is needed; a slot that already has one returns
// kVokOk at once. network_mutex_ is taken before the grammar manager's lock.
VokStatus CSpeechRecognizer::ExpandGrammar(std::int32_t id) {
  CGrammarManager* grammars = context_.engine.grammars.get();
  if (grammars == nullptr) return kVokNoGrammarManager;
  if (id < 0 || id >= CGrammarManager::kSlots) return kVokBadGrammarId;
  std::lock_guard networks(network_mutex_);
  if (NetworkOf(id) != nullptr) return kVokOk;
  const std::uint32_t options = grammars->options(id);
  std::lock_guard lock(grammars->lock());
  vok::CGrammar* grammar = grammars->grammar(id);
  vok::CLexTree* tree = context_.engine.data->pronunciations();
  if (grammar == nullptr || tree == nullptr) return kVokBadGrammarId;
  const vok::GrammarUnit* unit = grammar->GetNetwork();
  if (unit == nullptr) return kVokBadGrammarId;
  VokStatus status = kVokOk;
  networks_[static_cast<std::size_t>(id)] = CCommandNetwork::FromGrammar(
      *context_.engine.resources, *unit, vok::AcousticModels::Of(*acoustic_), *tree, options, &status);
  return status;
}

CSpeechRecognizer::Route CSpeechRecognizer::GrammarRoute(std::uint32_t utterance, std::int32_t grammar) {
  CGrammarManager* grammars = context_.engine.grammars.get();
  if (grammars == nullptr || !grammars->IsValid(grammar)) return Route::kNothing;
  // ExpandGrammar takes and releases network_mutex_ itself. If the slot is emptied before the lock
  // is taken again, NetworkOf returns null and the utterance gets nothing.
  if (ExpandGrammar(grammar) != kVokOk) return Route::kNothing;
  std::lock_guard networks(network_mutex_);
  CCommandNetwork* network = NetworkOf(grammar);
  if (network == nullptr) return Route::kNothing;
  if (network->search().RunStoredUtterance(nullptr, static_cast<int>(utterance), audio_.get()) != 0 ||
      stop_.load() || audio_->Abandoned(utterance))
    return Route::kNothing;
  // The name and spelling grammars are checked before the grammar's kind, so those two always
  // answer with texts.
  if (grammar == name_grammar_.load()) return TextsAnswer(utterance, grammar, *network, false);
  if (grammar == spelling_grammar_.load()) return TextsAnswer(utterance, grammar, *network, true);
  switch (grammars->kind(grammar)) {
    case CGrammarManager::kSingleResultCommand:
      return CommandAnswer(utterance, grammar, *network);
    case CGrammarManager::kMultiResultCommand:
      return MultiCommandAnswer(utterance, grammar, *network);
    default:
      return BestPathAnswer(utterance, grammar, *network);
  }
}

CSpeechRecognizer::Route CSpeechRecognizer::CommandAnswer(std::uint32_t utterance, std::int32_t grammar,
                                                          CCommandNetwork& network) {
  // The best item id becomes the answer, with the grammar id as its second word.
  VokCommandRecord record{utterance, static_cast<std::uint32_t>(grammar),
                          static_cast<std::uint32_t>(network.BestItem())};
  context_.notifier.Send(kNotifyAhead, 0, 0, false, kAheadTimeout);
  // A failed send is answered with the empty pair here and still returns kDone, so
  // RecognizeUtterance adds no second empty pair.
  if (context_.notifier.Send(kNotifyCommand, reinterpret_cast<std::uintptr_t>(&record), 0, true,
                             kAnswerTimeout) != kVokOk)
    PostEmptyPair(context_.notifier, context_.records, utterance, static_cast<std::uint32_t>(grammar));
  return Route::kDone;
}

CSpeechRecognizer::Route CSpeechRecognizer::MultiCommandAnswer(std::uint32_t utterance, std::int32_t grammar,
                                                               CCommandNetwork& network) {
  std::vector<std::uint32_t> list = network.FirstIds(CCommandNetwork::kMultiResultHypotheses);
  // The list is prefixed with its length: ids {7, 9} become {2, 7, 9}.
  list.insert(list.begin(), static_cast<std::uint32_t>(list.size()));
  VokMultiCommandRecord record{utterance, static_cast<std::uint32_t>(grammar), list.data()};
  context_.notifier.Send(kNotifyAhead, 0, 0, false, kAheadTimeout);
  // A failed send returns kNothing, and RecognizeUtterance then posts the empty pair.
  return context_.notifier.Send(kNotifyMultiCommand, reinterpret_cast<std::uintptr_t>(&record), 0, true,
                                kAnswerTimeout) == kVokOk
             ? Route::kDone
             : Route::kNothing;
}

CSpeechRecognizer::Route CSpeechRecognizer::TextsAnswer(std::uint32_t utterance, std::int32_t grammar,
                                                        CCommandNetwork& network, bool spelling) {
  std::vector<std::string> texts;
  {
    std::lock_guard language(context_.engine.language_mutex);
    texts = network.Texts(*context_.engine.data->lexicon(), CCommandNetwork::kTextHypotheses);
  }
  // Spelling keeps only the last two bytes of each text.
  if (spelling) std::transform(texts.begin(), texts.end(), texts.begin(), LastCharacter);
  for (std::string& text : texts) text.resize(std::min(text.size(), kMaxTextResultBytes));
  // The texts are posted, not sent.
  return DeliverTexts(utterance, grammar, texts, false) ? Route::kDone : Route::kNothing;
}

CSpeechRecognizer::Route CSpeechRecognizer::BestPathAnswer(std::uint32_t utterance, std::int32_t grammar,
                                                           CCommandNetwork& network) {
  const std::vector<std::uint16_t> ids = network.BestPath();
  vok::Hypothesis best;
  // The path becomes a single hypothesis with a fixed score, so the lexicon can turn it into text.
  best.Set(CCommandNetwork::kBestPathScore, static_cast<int>(ids.size()), ids.data(), 1);
  std::string text;
  {
    std::lock_guard language(context_.engine.language_mutex);
    text = HypothesisText(*context_.engine.data->lexicon(), best);
  }
  text.resize(std::min(text.size(), kMaxTextResultBytes));
  context_.notifier.Send(kNotifyAhead, 0, 0, false, kAheadTimeout);
  std::vector<std::string> texts;
  // An empty text gives a record with no texts instead of one empty string.
  if (!text.empty()) texts.push_back(text);
  return DeliverTexts(utterance, grammar, texts, true) ? Route::kDone : Route::kNothing;
}

bool CSpeechRecognizer::DeliverTexts(std::uint32_t utterance, std::int32_t grammar,
                                     const std::vector<std::string>& texts, bool send) {
  const auto second = static_cast<std::uint32_t>(grammar);
  // The texts go with an empty word-id alternatives record. Each carries the utterance and the
  // grammar id.
  VokResult* result = context_.records.MakeText(kKindText | kSpeechRecords, utterance, second, texts);
  VokResult* empty =
      context_.records.MakeWordIds(kKindWordIdAlternatives | kSpeechRecords, utterance, second, {});
  const auto wparam = reinterpret_cast<std::uintptr_t>(result);
  const auto lparam = reinterpret_cast<std::intptr_t>(empty);
  const bool delivered = result != nullptr && empty != nullptr &&
                         (send ? context_.notifier.Send(kNotifyResult, wparam, lparam, true, kAnswerTimeout)
                               : context_.notifier.Post(kNotifyResult, wparam, lparam, true)) == kVokOk;
  // Both records are deleted when either could not be made or delivery failed.
  if (!delivered) {
    context_.records.Delete(result);
    context_.records.Delete(empty);
  }
  return delivered;
}

// ---- the dictation request ------------------------------------------------------

void CSpeechRecognizer::Recognize(VokRequest& request) {
  CEngine& engine = context_.engine;
  const ResultRequest records{request.sequence, request.second_word, kSpeechRecords};
  VokResult* hypotheses = nullptr;
  VokResult* alternatives = nullptr;
  // Without dictation the request still gets a pair of empty word-id records, and the next turn is
  // given.
  if (!dictation_) {
    hypotheses = context_.records.MakeWordIds(kKindWordIdHypotheses | kSpeechRecords, request.sequence,
                                              request.second_word, {});
    alternatives = context_.records.MakeWordIds(kKindWordIdAlternatives | kSpeechRecords, request.sequence,
                                                request.second_word, {});
    SetResults(hypotheses, alternatives);
    SetWork();
    return;
  }
  BackEndResults results(context_.notifier, context_.records, engine.hypotheses);
  {
    std::lock_guard language(engine.language_mutex);
    // The shared back end is set to the speech weights before every run, because the pen
    // controller sets its own.
    if (vok::CoreLM* core = engine.backend->core()) {
      core->SetClassBigramWeight(kClassBigramWeight);
      core->SetWordProbWeight(kWordProbWeight);
    }
    if (vok::PageLM* page = engine.backend->page()) page->SetWeight(kPageModelWeight);
    if (engine.backend->decoder())
      engine.backend->decoder()->set_word_insertion_penalty(kWordInsertionPenalty);
    dictation_->set_stack_search_beam(kStackSearchBeam);
    dictation_->set_n_best_choices(kNBestChoices);
    dictation_->RunBackEnd(false, false);
    dictation_->UpdateStatistics();
    // Rescoring runs only when the request asked for it; dictation requests always do.
    if (request.rescoring != 0) results.Rescore(*dictation_, ContextWords{});
    dictation_->PreferSingleWord();
  }
  // The recognition thread may search the next utterance while the records
  // are built.
  SetWork();
  {
    std::lock_guard language(engine.language_mutex);
    // The records are built under the language mutex again, because they read the dictation
    // system's results.
    results.Build(*dictation_, records, &hypotheses, &alternatives);
  }
  SetResults(hypotheses, alternatives);
}

void CSpeechRecognizer::FreeRequest(VokRequest* request) {
  // A request dropped before its back end ran still hands the turn back.
  delete request;
  // A request dropped before its back end ran still hands the turn back.
  SetWork();
}

// ---- the dictation beams ---------------------------------------------------------

void CSpeechRecognizer::SetBeams(std::uint32_t phone, std::uint32_t phone_transition,
                                 std::uint32_t syllable_transition) {
  // Without dictation the beams are ignored; each value is cast to 16 bits, so 70000 becomes 4464.
  if (!dictation_) return;
  std::lock_guard language(context_.engine.language_mutex);
  vok::SearchParameters& beams = dictation_->mutable_search_parameters();
  beams[vok::SearchParameters::kPhoneBeam] = static_cast<std::int16_t>(phone);
  beams[vok::SearchParameters::kPhoneTransBeam] = static_cast<std::int16_t>(phone_transition);
  beams[vok::SearchParameters::kSyllableTransBeam] = static_cast<std::int16_t>(syllable_transition);
}

std::uint32_t CSpeechRecognizer::PhoneBeam() const {
  // Reports 0 when there is no dictation.
  if (!dictation_) return 0;
  std::lock_guard language(context_.engine.language_mutex);
  return static_cast<std::uint32_t>(dictation_->search_parameters()[vok::SearchParameters::kPhoneBeam]);
}

// ---- command grammars -----------------------------------------------------------

VokStatus CSpeechRecognizer::NewCommandGrammar(std::uint32_t options, CGrammarManager::Kind kind,
                                               std::int32_t* id) {
  CGrammarManager* grammars = context_.engine.grammars.get();
  if (grammars == nullptr) return kVokNoGrammarManager;
  if (id == nullptr) return kVokBadArgument;
  std::lock_guard networks(network_mutex_);
  // The slot is created first. If its network cannot be built the slot is deleted again, so no
  // slot is left without a network.
  const VokStatus created = grammars->NewGrammar(nullptr, false, options, kind, id);
  if (created != kVokOk) return created;
  VokStatus status = kVokOk;
  auto network = CCommandNetwork::Empty(*context_.engine.resources, vok::AcousticModels::Of(*acoustic_),
                                        options, &status);
  if (!network) {
    grammars->Delete(*id);
    return status;
  }
  networks_[static_cast<std::size_t>(*id)] = std::move(network);
  return kVokOk;
}

VokStatus CSpeechRecognizer::NewLexiconGrammar(std::uint32_t options, std::int32_t* id,
                                               std::uint32_t* words) {
  CGrammarManager* grammars = context_.engine.grammars.get();
  if (grammars == nullptr) return kVokNoGrammarManager;
  if (id == nullptr || words == nullptr) return kVokBadArgument;
  std::lock_guard networks(network_mutex_);
  const VokStatus created =
      grammars->NewGrammar(nullptr, false, options, CGrammarManager::kMultiResultCommand, id);
  if (created != kVokOk) return created;
  // kVokInternalFailure stands when the data set has no pronunciation tree.
  VokStatus status = kVokInternalFailure;
  std::unique_ptr<CCommandNetwork> network;
  {
    // The tree and the lexicon change under lexicon edits.
    std::lock_guard language(context_.engine.language_mutex);
    if (const vok::CLexTree* tree = context_.engine.data->pronunciations()) {
      network = CCommandNetwork::FromLexicon(*context_.engine.resources, *tree,
                                             vok::AcousticModels::Of(*acoustic_), options, &status);
    }
    *words = static_cast<std::uint32_t>(context_.engine.data->lexicon()->entry_count());
  }
  if (!network) {
    grammars->Delete(*id);
    return status;
  }
  networks_[static_cast<std::size_t>(*id)] = std::move(network);
  return kVokOk;
}

void CSpeechRecognizer::GrammarChanged(std::int32_t id) {
  CGrammarManager* grammars = context_.engine.grammars.get();
  if (grammars == nullptr || id < 0 || id >= CGrammarManager::kSlots) return;
  // Only plain grammars lose their network here; ExpandGrammar rebuilds it on next use. Command
  // grammars keep theirs.
  if (grammars->kind(id) != CGrammarManager::kPlain) return;
  std::lock_guard networks(network_mutex_);
  networks_[static_cast<std::size_t>(id)].reset();
}

void CSpeechRecognizer::ForgetGrammar(std::int32_t id) {
  if (id < 0 || id >= CGrammarManager::kSlots) return;
  std::lock_guard networks(network_mutex_);
  networks_[static_cast<std::size_t>(id)].reset();
  // The name and spelling markers of a forgotten id are cleared so a later grammar in the slot is
  // not treated as one.
  if (name_grammar_.load() == id) name_grammar_.store(kNoGrammar);
  if (spelling_grammar_.load() == id) spelling_grammar_.store(kNoGrammar);
}

VokStatus CSpeechRecognizer::EditItem(ItemEdit edit) {
  // Texts longer than ItemEdit::kMaxText are cut to that length.
  if (edit.text.size() > ItemEdit::kMaxText) edit.text.resize(ItemEdit::kMaxText);
  const bool lexicon_word =
      edit.operation == ItemEdit::kAddLexiconWord || edit.operation == ItemEdit::kRemoveLexiconWord;
  CGrammarManager* grammars = context_.engine.grammars.get();
  // Grammar item edits must name a valid single- or multi-result command grammar. Lexicon-word
  // edits and edits without a grammar skip this check.
  if (edit.grammar >= 0 && !lexicon_word) {
    if (grammars == nullptr) return kVokNoGrammarManager;
    const CGrammarManager::Kind kind = grammars->kind(edit.grammar);
    if (!grammars->IsValid(edit.grammar) ||
        (kind != CGrammarManager::kSingleResultCommand && kind != CGrammarManager::kMultiResultCommand))
      return kVokBadGrammarId;
  }
  std::lock_guard lock(state_mutex_);
  // While the thread runs, the edit is queued and kVokOk is returned before the edit itself is
  // applied; its own result is never reported.
  if (thread_ && !thread_ending_) {
    pending_edits_.push_back(std::move(edit));
    return kVokOk;
  }
  std::lock_guard networks(network_mutex_);
  return ApplyEdit(edit);
}

VokStatus CSpeechRecognizer::Pronunciation(const ItemEdit& edit, std::string* pronunciation) {
  if (edit.operation == ItemEdit::kAddPronunciation || edit.operation == ItemEdit::kAddLexiconWord) {
    *pronunciation = Upper(edit.text);
    return kVokOk;
  }
  // A word item: the words of the text's best reading, each by its first
  // pronunciation.
  const std::vector<std::uint16_t> words = context_.engine.WordIdsOf(edit.text.c_str());
  if (words.empty()) return kVokBadText;
  std::lock_guard language(context_.engine.language_mutex);
  const LexiconCalls calls(*context_.engine.data);
  return calls.PronunciationOf(words, pronunciation) == kVokOk ? kVokOk : kVokBadText;
}

VokStatus CSpeechRecognizer::ApplyEdit(const ItemEdit& edit) {
  // Callers hold network_mutex_; Pronunciation then takes the language mutex.
  std::string pronunciation;
  const bool adds = edit.operation == ItemEdit::kAddWord || edit.operation == ItemEdit::kAddPronunciation ||
                    edit.operation == ItemEdit::kAddLexiconWord;
  if (adds) {
    // Only adds need a pronunciation; a failure to find one ends the edit with that status.
    if (const VokStatus status = Pronunciation(edit, &pronunciation); status != kVokOk) return status;
  }
  // Edits without a grammar, and all lexicon-word edits, go to dictation.
  if (edit.grammar < 0 || edit.operation == ItemEdit::kAddLexiconWord ||
      edit.operation == ItemEdit::kRemoveLexiconWord)
    return ApplyDictationEdit(edit, pronunciation);
  CCommandNetwork* network = NetworkOf(edit.grammar);
  if (network == nullptr) return kVokBadGrammarId;
  switch (edit.operation) {
    case ItemEdit::kAddWord:
    case ItemEdit::kAddPronunciation:
      return network->AddItem(edit.item, pronunciation);
    case ItemEdit::kRemove:
      return network->RemoveItem(edit.item);
    case ItemEdit::kEnable:
    case ItemEdit::kDisable:
      return network->EnableItem(edit.item, edit.operation == ItemEdit::kEnable);
    default:
      return kVokBadArgument;
  }
}

VokStatus CSpeechRecognizer::ApplyDictationEdit(const ItemEdit& edit, const std::string& pronunciation) {
  const bool lexicon_word =
      edit.operation == ItemEdit::kAddLexiconWord || edit.operation == ItemEdit::kRemoveLexiconWord;
  // Lexicon words go to dictation when there is dictation.
  if (!dictation_) return lexicon_word ? kVokOk : kVokBadGrammarId;
  std::lock_guard language(context_.engine.language_mutex);
  // The item is cut to 16 bits for the lexicon-word cases: 0x10005 becomes word 5.
  const auto word = static_cast<std::uint16_t>(edit.item);
  switch (edit.operation) {
    case ItemEdit::kAddWord:
    case ItemEdit::kAddPronunciation:
      return dictation_->AddCommandItemPron(pronunciation.c_str(), edit.item) == 0 ? kVokOk : kVokTextRefused;
    case ItemEdit::kRemove:
      return dictation_->RemoveCommandItem(edit.item) == 0 ? kVokOk : kVokWordSwitchRefused;
    case ItemEdit::kEnable:
      return dictation_->EnableCommandItem(edit.item) == 0 ? kVokOk : kVokUnknownWord;
    case ItemEdit::kDisable:
      return dictation_->DisableCommandItem(edit.item) == 0 ? kVokOk : kVokUnknownWord;
    case ItemEdit::kAddLexiconWord:
      return dictation_->AddWord(pronunciation.c_str(), word) == 0 ? kVokOk : kVokTextRefused;
    case ItemEdit::kRemoveLexiconWord:
      return dictation_->RemoveWord(word) == 0 ? kVokOk : kVokUnknownWord;
  }
  return kVokBadArgument;
}

VokStatus CSpeechRecognizer::GetConfidence(std::int32_t id, std::uint16_t* confidence) {
  if (confidence == nullptr) return kVokBadArgument;
  *confidence = 0;
  std::lock_guard networks(network_mutex_);
  CCommandNetwork* network = NetworkOf(id);
  if (network == nullptr) return kVokBadGrammarId;
  int value = 0;
  network->search().GetConfidence(&value);
  *confidence = static_cast<std::uint16_t>(value);
  return kVokOk;
}

// ---- speaker and hit ratio ---------------------------------------------------------

VokStatus CSpeechRecognizer::ChangeAcousticModel(const std::string& path) {
  // Listening stops and the thread is joined before the models change, so no search runs on models
  // being replaced.
  Listen(false);
  EndRecognitionThread();
  std::lock_guard networks(network_mutex_);
  context_.engine.data->SetSpeechModel(path);
  if (!LoadAcoustic()) return kVokFileMissing;
  const vok::AcousticModels models = vok::AcousticModels::Of(*acoustic_);
  // Dictation and every existing network are pointed at the new models.
  if (dictation_) dictation_->SetVastelSystem(models);
  for (auto& network : networks_) {
    if (network) network->search().SetAcousticModels(models);
  }
  return kVokOk;
}

VokStatus CSpeechRecognizer::HitRatio(std::int32_t id, const std::string& path, float* ratio) {
  CGrammarManager* grammars = context_.engine.grammars.get();
  vok::CLexicon* lexicon = context_.engine.data->lexicon();
  // Any failure to find or build the grammar's network is reported as kVokInternalFailure.
  if (grammars == nullptr || !grammars->IsValid(id) || lexicon == nullptr || ExpandGrammar(id) != kVokOk)
    return kVokInternalFailure;
  std::lock_guard networks(network_mutex_);
  CCommandNetwork* network = NetworkOf(id);
  if (network == nullptr) return kVokInternalFailure;
  // Each sample set is decoded with the grammar's network, and a failed decode gives no texts.
  // network_mutex_ is held for the whole measurement.
  const auto decode = [&](std::span<const std::int16_t> samples) {
    std::vector<std::string> texts;
    if (network->RecognizeStored(samples) != 0) return texts;
    std::lock_guard language(context_.engine.language_mutex);
    return network->Texts(*lexicon, static_cast<int>(kHitRatioHypotheses));
  };
  return MeasureHitRatio(path, audio_->frame_length(), decode, ratio);
}

}  // namespace vok::api
