// build_phone_tables: the homophone table of a code page ("GBPhone.Tab"
// GB2312, "B5Phone.Tab" Big5) from the character database's readings,
// ordered by the word list's counts (jieba for GB2312, the essay list for
// Big5).
#include <iostream>
#include <string>
#include <string_view>

#include "app/core/related_data_writers.h"
#include "platform/file_access.h"
#include "tools/build_language_data/source_text.h"
#include "tools/build_phone_tables/phone_table_source.h"

namespace {

void PrintUsage() {
  std::cerr << "usage: build_phone_tables --code-page gb2312|big5 --readings Unihan_Readings.txt[.bz2]\n"
               "                          --frequencies WORD-LIST --out FILE\n";
}

}  // namespace

// Flags come in pairs, so the loop steps by two and stops before a flag that has no value. An
// unknown flag prints the usage and exits with 2. A repeated flag keeps its last value.
int main(int argc, char** argv) {
  std::string code_page_name, readings_path, frequencies, out;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    if (flag == "--code-page") {
      code_page_name = argv[i + 1];
    } else if (flag == "--readings") {
      readings_path = argv[i + 1];
    } else if (flag == "--frequencies") {
      frequencies = argv[i + 1];
    } else if (flag == "--out") {
      out = argv[i + 1];
    } else {
      PrintUsage();
      return 2;
    }
  }
  // Any name other than gb2312 or big5 fails the check below. argc % 2 == 0 catches a trailing
  // flag with no value: "build_phone_tables --out" gives argc 2, never enters the loop, and lands
  // here.
  const bool gb = code_page_name == "gb2312";
  if ((!gb && code_page_name != "big5") || readings_path.empty() || frequencies.empty() || out.empty() ||
      argc % 2 == 0) {
    PrintUsage();
    return 2;
  }
  // Both sources are read in full before anything is built. Exit code 1 marks every runtime
  // failure from here on, while 2 is kept for bad usage.
  const auto readings_text = build_language_data::ReadSourceText(readings_path);
  const auto words_text = build_language_data::ReadSourceText(frequencies);
  if (!readings_text || !words_text) {
    std::cerr << "build_phone_tables: cannot read the sources\n";
    return 1;
  }
  const build_language_data::CodePageText code_page(gb ? "GB2312" : "BIG5");
  if (!code_page.valid()) {
    std::cerr << "build_phone_tables: no code-page conversion\n";
    return 1;
  }
  build_phone_tables::BuildSummary summary;
  // The readings are parsed and the word counts folded into sums per character. BuildPhoneTable
  // then receives 4000 for gb2312 and 2000 for big5 as its language argument, which picks the
  // table size and the index mapping.
  const auto contents = build_phone_tables::BuildPhoneTable(
      build_phone_tables::ParseUnihanReadings(*readings_text),
      build_phone_tables::CharacterFrequencies(build_language_data::ReadWordCounts(*words_text)), code_page,
      gb ? 4000 : 2000, &summary);
  // Zero means no character of the code page kept a reading code. That is reported as a failure
  // instead of writing an empty table.
  if (summary.characters == 0) {
    std::cerr << "build_phone_tables: no character of the code page has a reading in " << readings_path
              << "\n";
    return 1;
  }
  const auto bytes = wrendle::app::WritePhoneTable(contents);
  if (!platform::WriteWholeFile(out, bytes)) {
    std::cerr << "build_phone_tables: cannot write " << out << "\n";
    return 1;
  }
  // readings_left counts syllables that ReadingOfSyllable could not encode, for characters the
  // code page holds.
  std::cout << out << ": " << summary.characters << " characters, " << contents.homophones.size()
            << " syllables, " << bytes.size() << " bytes (" << summary.readings_left
            << " readings without fields left out)\n";
  return 0;
}
