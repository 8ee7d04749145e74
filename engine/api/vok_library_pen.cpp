// The pen workers of the engine library, over the pen recognizer.
#include "engine/api/pen_recognizer.h"
#include "engine/api/vok_library.h"

namespace vok::api {

// Works like WithKeyboard. It answers kVokNotStarted with no engine and
// kVokNoPenOrKeyboardRecognizer when the engine has no pen recognizer. Otherwise it returns the
// pen recognizer's own status.
template <typename Call>
VokStatus VokLibrary::WithPen(Call call) {
  return WithEngine(kVokNotStarted, [&](CEngine& engine) {
    return engine.pen ? call(*engine.pen) : kVokNoPenOrKeyboardRecognizer;
  });
}

VokStatus VokLibrary::PRProcessStroke(std::uint32_t count, const std::uint32_t* points) {
  // Only stroke input reads parameters_; recognition, clearing and the gesture calls take none.
  return WithPen([&](CPenRecognizer& pen) { return pen.ProcessStroke(count, points, parameters_); });
}

VokStatus VokLibrary::PRRecognize() {
  return WithPen([](CPenRecognizer& pen) { return pen.RecognizeStrokes(); });
}

VokStatus VokLibrary::PRClearStrokes() {
  return WithPen([](CPenRecognizer& pen) { return pen.ClearStrokes(); });
}

VokStatus VokLibrary::AddGesture(const char* name, std::int32_t strokes, const void* data,
                                 std::uint32_t size) {
  // Name, stroke count and the raw data block of size bytes pass to the pen recognizer unchanged.
  return WithPen([&](CPenRecognizer& pen) { return pen.AddGesture(name, strokes, data, size); });
}

VokStatus VokLibrary::RemoveGesture(const char* name) {
  return WithPen([&](CPenRecognizer& pen) { return pen.RemoveGesture(name); });
}

VokStatus VokLibrary::EnumGesture(std::int32_t index, vok::GestureTemplate* record) {
  // The pen recognizer fills record for the gesture at index.
  return WithPen([&](CPenRecognizer& pen) { return pen.EnumGesture(index, record); });
}

}  // namespace vok::api
