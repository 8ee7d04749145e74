// The text sources of the vocabulary stage from the input: the input as
// dictionary lines, as character database lines and as a word frequency
// list, whose words are then read in both scripts.
#include <cstdint>
#include <string>

#include "tools/build_language_data/pronunciation_sources.h"
#include "tools/build_language_data/word_frequencies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace bld = build_language_data;
  using Script = bld::PronunciationSources::Script;
  const std::string text(reinterpret_cast<const char*>(data), size);
  bld::PronunciationSources sources;
  sources.AddDictionary(text);
  sources.AddCharacterReadings(text);
  sources.set_compose_missing_words(true);
  for (const bld::WordCount& entry : bld::ReadWordCounts(text)) {
    sources.Lookup(entry.word, Script::kSimplified);
    sources.Lookup(entry.word, Script::kTraditional);
  }
  return 0;
}
