/*
 * Fills a Resources store with the converter's settings. Each data file name is joined to the data
 * folder with "/" and put under the "LMBackend" or "CPCSystem" section. PutConverterOptions adds a
 * list size of 50 and a stack search beam of 300, then the back-end defaults, then the file paths.
 */
#include "engine/SyllableLatticeEngine/converter_files.h"

#include "engine/SyllableLatticeEngine/lm_backend_engine.h"
#include "engine/core/files/resources.h"

namespace vok {

void PutConverterFiles(const std::string& data_folder, Resources* resources) {
  const auto in_folder = [&](const char* name) { return data_folder + "/" + name; };
  resources->Put("LMBackend", "LexiconFile", in_folder(ConverterFiles::kLexiconText).c_str());
  resources->Put("LMBackend", "BinaryLexiconFile", in_folder(ConverterFiles::kLexicon).c_str());
  resources->Put("LMBackend", "CoreLMFile", in_folder(ConverterFiles::kModel).c_str());
  resources->Put("CPCSystem", "GBToBig5MapFile", in_folder(ConverterFiles::kCharacterMap).c_str());
  resources->Put("CPCSystem", "GBToBig5TermMapFile", in_folder(ConverterFiles::kTermMap).c_str());
}

void PutConverterOptions(const std::string& data_folder, Resources* resources) {
  resources->PutInt("System", "NBestChoices", 50);
  resources->PutInt("Search", "StackSearchBeam", 300);
  PutBackEndDefaults(resources);
  PutConverterFiles(data_folder, resources);
}

}  // namespace vok
