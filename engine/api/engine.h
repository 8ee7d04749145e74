// One started engine: its members in the order the engine keeps them (the
// `Resources` store, the speech, keyboard and pen recognizers, the
// language-model back end, the grammar recognizer, the script converter, the
// grammar manager, the shared data set, the result queue, the homophone map,
// the critical section of the sequence counters and a word set to -1) and the
// counters that number the requests of each recognizer kind.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/SyllableLatticeEngine/lm_backend_engine.h"
#include "engine/SyllableLatticeEngine/pc_system.h"
#include "engine/api/back_end_results.h"
#include "engine/api/engine_data.h"
#include "engine/api/grammar_manager.h"
#include "engine/api/grammar_recognizer.h"
#include "engine/api/homophone_map.h"
#include "engine/api/keyboard_recognizer.h"
#include "engine/api/pen_recognizer.h"
#include "engine/api/result_queue.h"
#include "engine/api/speech_recognizer.h"
#include "engine/core/files/resources.h"

namespace vok::api {

class CEngine {
 public:
  CEngine() = default;
  // Shut-down order: listening stops and the queue goes (its thread joined),
  // then the speech, pen and keyboard recognizers, the store, the grammar
  // recognizer, the grammar manager, the data set, the back end (which lets
  // go of the data set's lexicon first), the script converter and the
  // homophone map. Nothing left after the recognizers reads the store again.
  ~CEngine();
  CEngine(const CEngine&) = delete;
  CEngine& operator=(const CEngine&) = delete;

  std::uint32_t NextSequence(std::uint32_t kind);

  // The word ids of a text's best reading, through the grammar recognizer;
  // empty when there is none. Not for a holder of `language_mutex`.
  std::vector<std::uint16_t> WordIdsOf(const char* text);
  // What the context rescoring of a queued request turns the client's texts
  // into word ids with.
  TextToWordIds ContextToWordIds();

  std::unique_ptr<vok::Resources> resources;
  std::unique_ptr<CSpeechRecognizer> speech;
  std::unique_ptr<CKeyboardRecognizer> keyboard;
  std::unique_ptr<CPenRecognizer> pen;
  std::unique_ptr<vok::CLMBackendEngine> backend;
  std::unique_ptr<CGrammarRecognizer> grammar_recognizer;
  // Null when the "Data" folder has no character map.
  std::unique_ptr<vok::CPCSystem> script_converter;
  std::unique_ptr<CGrammarManager> grammars;
  std::unique_ptr<CEngineData> data;
  std::unique_ptr<CResultQueue> queue;
  std::unique_ptr<CHomophoneMap> homophones;

 private:
  // The critical section of the sequence counters.
  std::mutex sequence_mutex_;

 public:
  // Set to -1 when the engine is made; no operation reads or changes it.
  std::int32_t word = -1;

  // The lexicon, the language models and the back end's decoder serve one
  // run at a time: back ends of queued requests, lexicon lookups and edits,
  // text conversions. Taken after a controller's own guard, never before.
  std::mutex language_mutex;
  // The script converter decodes one text at a time.
  std::mutex script_mutex;
  // Filled and read by the delivery thread only.
  HypothesesTable hypotheses;

 private:
  std::uint32_t sequences_[3] = {0, 0, 0};
};

}  // namespace vok::api
