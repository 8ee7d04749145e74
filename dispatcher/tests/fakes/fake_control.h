// What the fake kernel and gesture modules of the dispatcher tests
// record, and the entries that script them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/calling_convention.h"

namespace fakes {

// Tests that run the program as a process of their own read the fakes'
// calls from the file named by WRENDLE_FAKE_KERNEL_LOG, one line per call:
// "recognize <strokes> <points> <learn code>", "range <flags>" and
// "attach <features file>" of the kernel, "gesture <flags>" of the gesture
// module.
template <typename... Values>
void AppendToLog(const char* format, Values... values) {
  const char* path = std::getenv("WRENDLE_FAKE_KERNEL_LOG");
  if (path == nullptr || path[0] == '\0') return;
  if (std::FILE* file = std::fopen(path, "ab")) {
    std::fprintf(file, format, values...);
    std::fclose(file);
  }
}

struct KernelLog {
  int init_calls;
  int free_calls;
  int recognize_calls;
  int last_stroke_count;
  int last_point_count;
  int last_learn_code;
  int set_range_calls;
  int last_range;
  int attach_calls;
  char attach_names[4][32];
};

// Kernel: the result of ZUNInitRecognition, then what ZUNRecognition returns
// and writes (code_count codes).
using KernelResetFn = void(WRENDLE_STDCALL*)(int init_result, int recognize_result,
                                             const std::uint16_t* codes, int code_count);
using KernelGetLogFn = const KernelLog*(WRENDLE_STDCALL*)();

// Gesture: the code ZUNGesture returns; the flags it was last given.
using GestureResetFn = void(WRENDLE_STDCALL*)(int code);
using GestureLastFlagsFn = int(WRENDLE_STDCALL*)();
using GestureCallsFn = int(WRENDLE_STDCALL*)();

}  // namespace fakes
