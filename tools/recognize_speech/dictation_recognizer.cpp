/*
 * Builds the speech dictation stack for one dialect folder and decodes wave files with it. The
 * constructor works in a fixed order: it writes the engine defaults into resources_, points the
 * back end at the folder's lexicon and model, lays the folder's "Resources" over both, checks the
 * required files, and loads the acoustic models. It then creates the language-model back end and
 * the recognition system on top of them and sets the dictation constants. Any failed step sets
 * error_ and returns early, which leaves system_ null. Decode checks for that null system_ before
 * it runs an utterance and turns the system's n-best list into a Dictation.
 */
#include "tools/recognize_speech/dictation_recognizer.h"

#include <algorithm>
#include <filesystem>

#include "engine/NetSearchEngine/acoustic_models.h"
#include "engine/NetSearchEngine/tree_search_engine.h"
#include "engine/SyllableLatticeEngine/lm_backend_engine.h"
#include "engine/SyllableLatticeEngine/recognition_system.h"
#include "engine/api/data_folders.h"
#include "engine/api/engine_defaults.h"
#include "engine/api/engine_registry.h"
#include "engine/core/language_model/core_lm.h"
#include "engine/core/language_model/page_lm.h"
#include "engine/core/lexicon/lex_tree.h"
#include "engine/core/search/hypothesis.h"
#include "engine/core/search/stopwatch.h"
#include "platform/registry_store.h"

namespace recognize_speech {

namespace {

constexpr uint32_t kChina = 0x10;
constexpr uint32_t kSimplified = 2;

std::string InFolder(const std::string& folder, const char* name) {
  return (std::filesystem::path(folder) / name).string();
}

// The engine's speaker numbers: odd for a male, even for a female speaker.
uint32_t SpeakerNumber(Speaker speaker) {
  switch (speaker) {
    case Speaker::kMale:
      return 1;
    case Speaker::kFemale:
      return 2;
    case Speaker::kAny:
      break;
  }
  return 0;
}

}  // namespace

// Goes through the engine's speaker numbering, so kAny, kMale and kFemale map to whatever file
// names the engine gives the numbers 0, 1 and 2.
const char* ModelFileOf(Speaker speaker) { return vok::api::SpeechModelFile(SpeakerNumber(speaker)); }

std::optional<Speaker> SpeakerNamed(std::string_view name) {
  if (name == "any") return Speaker::kAny;
  if (name == "male") return Speaker::kMale;
  if (name == "female") return Speaker::kFemale;
  return std::nullopt;
}

DictationRecognizer::DictationRecognizer(const std::string& folder, Speaker speaker) {
  // The engine's defaults (no install tree: its folder paths stay unset),
  // the files of the dialect folder, then the folder's own settings.
  platform::MemoryRegistryStore machine, user;
  // Both stores start empty and live only in memory, so no settings of the machine or the user
  // reach the defaults.
  vok::api::EngineRegistry registry(machine, user);
  vok::api::DataFolders folders(registry);
  vok::api::WriteEngineDefaults(resources_, folders, kChina, kSimplified);
  vok::api::WriteSharedDataDefaults(resources_, folder, folder, SpeakerNumber(speaker));
  // These two keys are written after the defaults so they replace them. The folder's own
  // "Resources" is merged later still, so it can replace these in turn.
  resources_.Put("LMBackend", "LexiconFile", InFolder(folder, "Lexicon.txt").c_str());
  resources_.Put("LMBackend", "CoreLMFile", InFolder(folder, "LM1").c_str());
  const std::string settings = InFolder(folder, "Resources");
  // A folder without "Resources" is accepted; only a file that exists but fails to merge is an
  // error.
  if (std::filesystem::exists(settings) && resources_.Merge(settings.c_str()) != 0) {
    error_ = "cannot read " + settings;
    return;
  }
  // The files are checked only after the settings are complete; the model file name depends on the
  // speaker.
  for (const char* file : {ModelFileOf(speaker), "Syllable", "Pron", "Lexicon", "LM1"}) {
    if (!std::filesystem::exists(InFolder(folder, file))) {
      error_ = InFolder(folder, file) + " is missing";
      return;
    }
  }
  if (acoustic_.Load(resources_) != 0) {
    error_ = "the acoustic models of " + folder + " do not load";
    return;
  }
  back_end_ = std::make_unique<vok::CLMBackendEngine>(resources_);
  // The back-end constructor cannot report failure, so a missing lexicon or core model shows only
  // as a null pointer here.
  if (!back_end_->lexicon() || !back_end_->core()) {
    error_ = "the lexicon or language model of " + folder + " does not load";
    return;
  }
  system_ = std::make_unique<vok::CRecognitionSystem>(resources_, back_end_.get(),
                                                      vok::AcousticModels::Of(acoustic_), nullptr);
  if (!system_->pronunciations()) {
    error_ = "the pronunciations of " + folder + " do not load";
    return;
  }
  // The constants of a dictation request.
  back_end_->core()->SetClassBigramWeight(1.0f);
  back_end_->core()->SetWordProbWeight(0.5f);
  // A back end without a page model skips only this weight.
  if (vok::PageLM* page = back_end_->page()) page->SetWeight(2.0f);
  back_end_->decoder()->set_word_insertion_penalty(kWordInsertionPenalty);
  system_->set_stack_search_beam(kStackSearchBeam);
  system_->set_n_best_choices(kNBestChoices);
}

DictationRecognizer::~DictationRecognizer() = default;

std::optional<Dictation> DictationRecognizer::Decode(const std::string& wave, int nbest) {
  if (!system_) return std::nullopt;
  // The search always keeps at least kNBestChoices choices. Asking for 1 still searches 15, while
  // asking for 40 searches 40.
  system_->set_n_best_choices(std::max(nbest, kNBestChoices));
  vok::Stopwatch clock;
  clock.Start();
  // A negative result refuses the file, 0 gives sentences, and any other value returns a Dictation
  // whose sentence list is empty.
  const int result = system_->ProcessUtterance(wave.c_str());
  // Runs while the clock is still going, so its time is counted in processor_seconds.
  if (result == 0) system_->PreferSingleWord();
  clock.Stop();
  if (result < 0) {
    error_ = wave + " is not a 16-bit mono PCM wave file at 11025 Hz";
    return std::nullopt;
  }
  const vok::TreeSearchEngine& engine = *system_->tree_engine();
  Dictation dictation;
  dictation.frames = engine.frame();
  dictation.cut = engine.utterance_cut();
  dictation.processor_seconds = clock.processor_seconds();
  const C_rFrontEnd& front_end = *system_->acoustic().front_end;
  // Frames times samples per frame advance, over samples per second. For example, 300 frames with
  // an advance of 110 samples at 11025 Hz give about 2.99 s.
  dictation.audio_seconds = static_cast<double>(engine.frame()) * front_end.get_NumSamplesFrameAdvance() /
                            front_end.get_SamplingRate();
  const vok::NBestList& list = *system_->nbest();
  // Lists no more than the caller asked for, even though the search kept at least kNBestChoices.
  for (int i = 0; result == 0 && i < std::min(nbest, list.count()); ++i) {
    const vok::Hypothesis& h = list.Get(i);
    Sentence sentence;
    char text[4 * vok::Hypothesis::kMaxIds * 8];
    // If GetResultText or WordIDsToPron fails, that field stays empty and the sentence is kept
    // with its score.
    if (system_->GetResultText(i, text, sizeof text, "") == 0) sentence.text = text;
    char syllables[4096];
    if (system_->pronunciations()->WordIDsToPron(h.ids, h.count, syllables, sizeof syllables, " ") == 0)
      sentence.syllables = syllables;
    sentence.score = h.score;
    dictation.sentences.push_back(std::move(sentence));
  }
  return dictation;
}

}  // namespace recognize_speech
