// The script converter's character map and term map files from the input:
// the input read as both over a small Traditional lexicon, then the input
// converted as Simplified text and mapped as Traditional text.
#include <algorithm>
#include <string>

#include "engine/SyllableLatticeEngine/pc_system.h"
#include "engine/core/files/messages.h"
#include "engine/core/files/resources.h"
#include "fuzz/converter_language.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz_support::ConverterLanguage language(fuzz_support::ScratchFile("converter_model.bin"),
                                                        fuzz_support::ScratchFile("converter_lexicon.txt"),
                                                        fuzz_support::ScratchFile("converter_lexicon.bin"));
  const std::string path = fuzz_support::ScratchFile("converter_map.txt");
  fuzz_support::WriteFile(path, {data, size});
  vok::Resources resources;
  resources.PutInt("System", "NBestChoices", 1);
  resources.PutInt("Search", "StackSearchBeam", 300);
  resources.PutInt("LMBackend", "WordInsertionPenalty", -50);
  resources.Put("LMBackend", "LexiconFile", language.text.c_str());
  resources.Put("LMBackend", "CoreLMFile", language.model.c_str());
  resources.Put("LMBackend", "BinaryLexiconFile", language.binary.c_str());
  resources.Put("CPCSystem", "GBToBig5MapFile", path.c_str());
  resources.Put("CPCSystem", "GBToBig5TermMapFile", path.c_str());
  vok::CPCSystem converter(resources);
  const std::string text(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 600));
  std::string out;
  converter.ConvertText(text.c_str(), &out);
  converter.ConvertText("\xCD\xB7\xB7\xA2 \xB7\xA2\xD5\xB9", &out);
  converter.MapText(text.c_str(), &out);
  vok::ErrorClear();
  return 0;
}
