// The confusion lattice engine's confusion file from the input: read into the
// engine's map over a small fixed lexicon, then every key, and the keys run
// together, decoded into lattices.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/SyllableLatticeEngine/confusion_lattice_engine.h"
#include "engine/SyllableLatticeEngine/testing/language_fixture.h"
#include "engine/core/containers/string_map.h"
#include "engine/core/files/messages.h"
#include "engine/core/language_model/core_lm.h"
#include "engine/core/lexicon/lexicon.h"
#include "engine/core/search/back_trace_table.h"
#include "fuzz/fuzz_support.h"

namespace {

// Writes a four-class bigram model and a lexicon of sentence markers, an unknown token and words
// of which some are prefixes of others, then loads both. It is built once, through the static
// below, and shared by every input.
struct Language {
  Language() {
    const std::string model = fuzz_support::ScratchFile("confusion_model.bin");
    const std::string words = fuzz_support::ScratchFile("confusion_lexicon.txt");
    vok_testing::WriteClassBigramModel(model, 4, std::vector<uint8_t>(16, 10));
    vok_testing::WriteTextLexicon(words, 4,
                                  {{"<S>", 0, 9},
                                   {"</S>", 1, 9},
                                   {"<UNK>", 2, 9},
                                   {"\xB1\xA1", 3, 5},
                                   {"\xB1\xA1\xB1\xA2", 3, 5},
                                   {"ab", 3, 5},
                                   {"a", 3, 5},
                                   {"\xB1\xA2xy", 3, 5}});
    // core is declared before lexicon, so it is destroyed after it; the lexicon is given a raw
    // pointer to core and needs it alive.
    core = std::make_unique<vok::CoreLM>(nullptr, model.c_str());
    lexicon = std::make_unique<vok::CLexicon>(nullptr, words.c_str(), core.get(), nullptr);
  }
  std::unique_ptr<vok::CoreLM> core;
  std::unique_ptr<vok::CLexicon> lexicon;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Language language;
  const std::string path = fuzz_support::ScratchFile("confusion.txt");
  fuzz_support::WriteFile(path, {data, size});
  // A fresh table for each input, so nothing decoded earlier carries over.
  vok::BackTraceTable table(2000, 10, 1);
  vok::ConfusionLatticeEngine engine(&table, language.lexicon.get(), path.c_str());
  std::string together;
  int keys = 0;
  engine.confusion_map()->ForEachKey([&](const vok::StringMap::KeyEntry* entry) {
    // At most 16 keys are decoded, which keeps each run bounded however large the map is.
    if (keys++ >= 16) return;
    // A counted copy of at most 24 bytes gives ProcessText a NUL-terminated string even when the
    // key has no terminator.
    const std::string key(entry->key, std::min<int>(entry->key_length, 24));
    engine.ProcessText(key.c_str());
    // Growth stops once the string reaches 40 bytes, but the last key can overshoot by up to 24,
    // for example 39 + 24 = 63 bytes.
    if (together.size() < 40) together += key;
  });
  // Decoding the joined keys crosses key boundaries. With an empty map it decodes an empty string.
  engine.ProcessText(together.c_str());
  // Error state left by this input is cleared before the next input runs.
  vok::ErrorClear();
  return 0;
}
