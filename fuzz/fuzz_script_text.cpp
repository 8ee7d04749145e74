// UTF-8 text through the conversion tool's script converter: the input
// converted to Traditional and to Simplified over a small converter folder
// (a Traditional lexicon, its class model, a character map and a term map),
// as `convert_script` converts each line of a file.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/SyllableLatticeEngine/converter_files.h"
#include "engine/SyllableLatticeEngine/testing/language_fixture.h"
#include "engine/core/files/messages.h"
#include "engine/core/language_model/core_lm.h"
#include "engine/core/lexicon/lexicon.h"
#include "fuzz/fuzz_support.h"
#include "tools/convert_script/script_converter.h"

namespace {

// The folder's files, written once. In GB2312 头 CDB7, 发 B7A2, 展 D5B9;
// in Big5 頭 C059, 發 B56F, 髮 BE76, 展 AE69.
struct ConverterFolder {
  ConverterFolder() {
    using Files = vok::ConverterFiles;
    std::filesystem::create_directories(folder);
    const std::string model = folder + "/" + Files::kModel;
    const std::string text = folder + "/" + Files::kLexiconText;
    vok_testing::WriteClassBigramModel(model, 4, std::vector<uint8_t>(16, 10));
    vok_testing::WriteTextLexicon(text, 4,
                                  {{"<S>", 0, 9},
                                   {"</S>", 1, 9},
                                   {"<UNK>", 2, 9},
                                   {"\xC0\x59", 3, 5},
                                   {"\xC0\x59\xBE\x76", 3, 5},
                                   {"\xB5\x6F\xAE\x69", 3, 5}});
    vok::CoreLM core(nullptr, model.c_str());
    vok::CLexicon lexicon(nullptr, text.c_str(), &core, nullptr);
    lexicon.WriteBinary((folder + "/" + Files::kLexicon).c_str(), 0, 0);
    const std::string characters = "\xCD\xB7\xC0\x59\n\xB7\xA2\xB5\x6F\xBE\x76\n\xD5\xB9\xAE\x69\n";
    const std::string terms = "\xCD\xB7\xB7\xA2 \xC0\x59\xBE\x76\n";
    fuzz_support::WriteFile(folder + "/" + Files::kCharacterMap,
                            {reinterpret_cast<const std::uint8_t*>(characters.data()), characters.size()});
    fuzz_support::WriteFile(folder + "/" + Files::kTermMap,
                            {reinterpret_cast<const std::uint8_t*>(terms.data()), terms.size()});
  }
  std::string folder = fuzz_support::ScratchFile("converter");
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ConverterFolder files;
  static tools::ScriptConverter converter(files.folder);
  if (!converter.ok()) std::abort();  // the folder above no longer loads
  const std::string text(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 600));
  converter.ToTraditional(text);
  converter.ToSimplified(text);
  vok::ErrorClear();
  return 0;
}
