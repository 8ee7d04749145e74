// UTF-8 text through the conversion tool's script converter: the input
// converted to Traditional and to Simplified over a small converter folder
// (a Traditional lexicon, its class model, a character map and a term map),
// as `convert_script` converts each line of a file.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/SyllableLatticeEngine/converter_files.h"
#include "engine/core/files/messages.h"
#include "fuzz/converter_language.h"
#include "fuzz/fuzz_support.h"
#include "tools/convert_script/script_converter.h"

namespace {

std::string MadeFolder(const std::string& path) {
  std::filesystem::create_directories(path);
  return path;
}

// The folder's files, written once: the converter's back end, and maps of
// 头 (GB2312 CDB7) to 頭 (Big5 C059), 发 (B7A2) to 發 (B56F) and 髮 (BE76),
// 展 (D5B9) to 展 (AE69), and of the term 头发 to 頭髮.
struct ConverterFolder {
  using Files = vok::ConverterFiles;

  ConverterFolder() {
    const std::string characters = "\xCD\xB7\xC0\x59\n\xB7\xA2\xB5\x6F\xBE\x76\n\xD5\xB9\xAE\x69\n";
    const std::string terms = "\xCD\xB7\xB7\xA2 \xC0\x59\xBE\x76\n";
    fuzz_support::WriteFile(Path(Files::kCharacterMap),
                            {reinterpret_cast<const std::uint8_t*>(characters.data()), characters.size()});
    fuzz_support::WriteFile(Path(Files::kTermMap),
                            {reinterpret_cast<const std::uint8_t*>(terms.data()), terms.size()});
  }
  std::string Path(const char* name) const { return folder + "/" + name; }

  std::string folder = MadeFolder(fuzz_support::ScratchFile("converter"));
  fuzz_support::ConverterLanguage language{Path(Files::kModel), Path(Files::kLexiconText),
                                           Path(Files::kLexicon)};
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
