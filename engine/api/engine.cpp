/*
 * Tears a started engine down in a fixed order, hands out per-kind request numbers under a lock,
 * and turns context texts into word ids through the grammar recognizer.
 */
#include "engine/api/engine.h"

namespace vok::api {

CEngine::~CEngine() {
  // Listening stops and the queue's thread ends before any member they use goes.
  if (speech) speech->Shutdown();
  if (queue) queue->Stop();
  queue.reset();
  speech.reset();
  pen.reset();
  keyboard.reset();
  resources.reset();
  grammar_recognizer.reset();
  grammars.reset();
  // The back end lets go of the data set's lexicon before that goes.
  if (backend) backend->SetLexicon(nullptr);
  data.reset();
  backend.reset();
  script_converter.reset();
  homophones.reset();
}

std::uint32_t CEngine::NextSequence(std::uint32_t kind) {
  std::lock_guard<std::mutex> lock(sequence_mutex_);
  // The kind modulo 3 picks the counter, so kinds 0 and 3 share one; the first number of each kind
  // is 1.
  return ++sequences_[kind % 3];
}

std::vector<std::uint16_t> CEngine::WordIdsOf(const char* text) {
  if (!grammar_recognizer) return {};
  // No reading gives an empty list.
  return grammar_recognizer->TextToWordIds(text).value_or(std::vector<std::uint16_t>{});
}

TextToWordIds CEngine::ContextToWordIds() {
  // Captures `this`, so the function must not be called after the engine is gone.
  return [this](const char* text) { return WordIdsOf(text); };
}

}  // namespace vok::api
