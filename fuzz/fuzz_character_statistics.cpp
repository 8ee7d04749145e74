// The handwriting-model builder's word-count list: the input as a file of
// "word count" lines, read into character frequencies and bigrams.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tools/build_hwr_models/language_statistics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz_support::ScratchFile("word_counts.txt");
  fuzz_support::WriteFile(path, {data, size});
  build_hwr_models::LanguageStatistics statistics;
  build_hwr_models::ReadWordCounts(path, &statistics);
  return 0;
}
