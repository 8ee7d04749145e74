// The keyboard workers of the engine library, over the keyboard recognizer.
#include "engine/api/keyboard_recognizer.h"
#include "engine/api/vok_library.h"

namespace vok::api {

// Runs the call on the engine's keyboard recognizer and returns its status; kVokNotStarted is the
// answer WithEngine gives when there is no engine to run on.
template <typename Call>
VokStatus VokLibrary::WithKeyboard(Call call) {
  return WithEngine(kVokNotStarted, [&](CEngine& engine) {
    // An engine without a keyboard recognizer answers kVokNoPenOrKeyboardRecognizer, the same
    // status WithPen gives for a missing pen recognizer.
    return engine.keyboard ? call(*engine.keyboard) : kVokNoPenOrKeyboardRecognizer;
  });
}

VokStatus VokLibrary::KRProcessKey(std::uint32_t key) {
  // parameters_ is read on each call, so a parameter changed between two keys applies from the
  // next key on.
  return WithKeyboard([&](CKeyboardRecognizer& keyboard) { return keyboard.ProcessKey(key, parameters_); });
}

VokStatus VokLibrary::KRProcessKeySet(const char* keys) {
  return WithKeyboard(
      [&](CKeyboardRecognizer& keyboard) { return keyboard.ProcessKeySet(keys, parameters_); });
}

VokStatus VokLibrary::KRRecognize() {
  return WithKeyboard([&](CKeyboardRecognizer& keyboard) { return keyboard.RecognizeKeys(parameters_); });
}

VokStatus VokLibrary::KRClearKeys() {
  return WithKeyboard([](CKeyboardRecognizer& keyboard) { return keyboard.ClearKeys(); });
}

VokStatus VokLibrary::KRGetKeyBuffer(std::uint32_t size, char* buffer) {
  return WithKeyboard([&](CKeyboardRecognizer& keyboard) { return keyboard.GetKeyBuffer(size, buffer); });
}

}  // namespace vok::api
