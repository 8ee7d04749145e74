// build_phrase_files: the associated-phrase file of a code page ("schar.txt"
// GB2312 from jieba's word list, "cchar.txt" Big5 from the essay list).
#include <iostream>
#include <string>
#include <string_view>

#include "app/core/related_data_writers.h"
#include "platform/file_access.h"
#include "tools/build_language_data/source_text.h"
#include "tools/build_phrase_files/phrase_selection.h"

namespace {

void PrintUsage() {
  std::cerr << "usage: build_phrase_files --code-page gb2312|big5 --frequencies WORD-LIST --out FILE\n";
}

}  // namespace

// Flags are read in pairs. An unknown flag, a flag without a value (argc even), a code page other
// than gb2312 or big5, or an empty path prints the usage and exits 2. Failures to read, convert or
// write exit 1.
int main(int argc, char** argv) {
  std::string code_page_name, frequencies, out;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    if (flag == "--code-page") {
      code_page_name = argv[i + 1];
    } else if (flag == "--frequencies") {
      frequencies = argv[i + 1];
    } else if (flag == "--out") {
      out = argv[i + 1];
    } else {
      PrintUsage();
      return 2;
    }
  }
  if ((code_page_name != "gb2312" && code_page_name != "big5") || frequencies.empty() || out.empty() ||
      argc % 2 == 0) {
    PrintUsage();
    return 2;
  }
  const auto text = build_language_data::ReadSourceText(frequencies);
  if (!text) {
    std::cerr << "build_phrase_files: cannot read " << frequencies << "\n";
    return 1;
  }
  const build_language_data::CodePageText code_page(code_page_name == "gb2312" ? "GB2312" : "BIG5");
  if (!code_page.valid()) {
    std::cerr << "build_phrase_files: no code-page conversion\n";
    return 1;
  }
  // SelectPhrases receives every word count along with the code page. An empty result is treated
  // as a failure, so no empty phrase file is written.
  const auto phrases =
      build_phrase_files::SelectPhrases(build_language_data::ReadWordCounts(*text), code_page);
  if (phrases.empty()) {
    std::cerr << "build_phrase_files: no phrase of the code page in " << frequencies << "\n";
    return 1;
  }
  const std::string file = wrendle::app::WritePhraseFile(phrases);
  // The phrase file is built as a string, and its bytes are passed unchanged as an unsigned byte
  // span.
  if (!platform::WriteWholeFile(out, {reinterpret_cast<const std::uint8_t*>(file.data()), file.size()})) {
    std::cerr << "build_phrase_files: cannot write " << out << "\n";
    return 1;
  }
  // The number printed as key characters is phrases.size().
  std::cout << out << ": " << phrases.size() << " key characters, " << file.size() << " bytes\n";
  return 0;
}
