// The dictionary builder's reader of one character file of the stroke data,
// and the ink it draws from what it reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/build_dictionaries/ink_synthesis.h"
#include "tools/build_dictionaries/stroke_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto medians =
      build_dictionaries::ParseMedians(std::string_view(reinterpret_cast<const char*>(data), size));
  if (medians) {
    if (medians->empty()) std::abort();
    for (const auto& median : *medians) {
      if (median.empty()) std::abort();
    }
    build_dictionaries::SynthesizeInk(*medians, build_dictionaries::HastyStyle(), 1);
  }
  return 0;
}
