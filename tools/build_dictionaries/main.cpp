// build_dictionaries: writes the base dictionary files "bqothfet.dbs",
// "bqothseg.dbs" and "bqothcla.dbs" of a code page from the stroke data of
// the hanzi-writer-data package; of both code pages at once, each into its
// own folder, when both are named.
#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/whole_number.h"
#include "kernel/kernel_core.h"
#include "kernel/segment_list_file.h"
#include "platform/file_access.h"
#include "platform/system_info.h"
#include "tools/build_dictionaries/dictionary_builder.h"
#include "tools/build_dictionaries/ink_synthesis.h"

namespace {

// Prints the accepted form to standard error; the second --code-page and --out pair in brackets is
// optional.
void PrintUsage() {
  std::cerr << "usage: build_dictionaries --data PACKAGE-DIR --code-page gb2312|big5 --out DIR\n"
               "                          [--code-page gb2312|big5 --out DIR]\n"
               "                          [--samples N] [--neat-records N] [--hasty-records N]\n"
               "                          [--lists L] [--big5-first-level-lists L]\n"
               "                          [--big5-second-level-lists L]\n"
               "                          [--clusters K] [--refining-passes N] [--probes N] [--jobs N]\n";
}

// Text that WholeNumber does not accept becomes -1, so both a failed parse and a negative number
// return false, while zero passes.
bool ParseNumber(std::string_view text, int& value) {
  value = wrendle::WholeNumber<int>(text).value_or(-1);
  return value >= 0;
}

// Also rejects zero, for the options that must be at least one; --refining-passes uses ParseNumber
// instead, so zero passes can be asked for there.
bool ParseCount(std::string_view text, int& value) { return ParseNumber(text, value) && value > 0; }

}  // namespace

int main(int argc, char** argv) {
  std::string data;
  // The n-th folder is that of the n-th code page.
  std::vector<std::string> outs;
  std::vector<std::string> code_page_names;
  build_dictionaries::BuildOptions options;
  // hardware_concurrency may return 0 when the count is unknown, so the default number of jobs is
  // at least one.
  options.jobs = std::max(1u, std::thread::hardware_concurrency());
  // Arguments are read in name and value pairs; an odd argument left over at the end is never read
  // here and is caught by the argc check below: for example, argc 4 reads argv[1] and argv[2],
  // leaving argv[3].
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view arg = argv[i];
    int count = 0;
    if (arg == "--data") {
      data = argv[i + 1];
    } else if (arg == "--out") {
      // --out and --code-page only append, so the n-th folder pairs with the n-th code page by
      // order; whether their counts match is checked after the loop.
      outs.push_back(argv[i + 1]);
    } else if (arg == "--code-page") {
      code_page_names.push_back(argv[i + 1]);
    } else if (arg == "--samples" && ParseCount(argv[i + 1], count) &&
               count <= static_cast<int>(build_dictionaries::kMaxDictionaryVariants)) {
      options.samples = count;
    } else if (arg == "--neat-records" && ParseCount(argv[i + 1], count)) {
      options.neat_records = count;
    } else if (arg == "--hasty-records" && ParseCount(argv[i + 1], count)) {
      options.hasty_records = count;
    } else if (arg == "--lists" && ParseCount(argv[i + 1], count) &&
               count <= build_dictionaries::kMaxListsPerRecord) {
      options.lists_per_record = count;
    } else if (arg == "--big5-first-level-lists" && ParseCount(argv[i + 1], count) &&
               count <= build_dictionaries::kMaxListsPerRecord) {
      options.big5_first_level_lists = count;
    } else if (arg == "--big5-second-level-lists" && ParseCount(argv[i + 1], count) &&
               count <= build_dictionaries::kMaxListsPerRecord) {
      options.big5_second_level_lists = count;
    } else if (arg == "--refining-passes" && ParseNumber(argv[i + 1], count) &&
               count <= static_cast<int>(build_dictionaries::kMaxRefiningPasses)) {
      options.refining_passes = count;
    } else if (arg == "--probes" && ParseCount(argv[i + 1], count) &&
               count <= static_cast<int>(build_dictionaries::kMaxProbes)) {
      options.probes = count;
    } else if (arg == "--clusters" && ParseCount(argv[i + 1], count)) {
      options.clusters = static_cast<std::size_t>(count);
    } else if (arg == "--jobs" && ParseCount(argv[i + 1], count)) {
      options.jobs = static_cast<unsigned>(count);
    } else {
      PrintUsage();
      return 2;
    }
  }
  const auto known = [](const std::string& name) { return name == "gb2312" || name == "big5"; };
  // Rejects a trailing argument without a value, a missing data folder, no code page, folder and
  // code page counts that differ, an unknown name, the same code page named twice, and more than
  // two code pages.
  if (argc % 2 == 0 || data.empty() || code_page_names.empty() || outs.size() != code_page_names.size() ||
      !std::all_of(code_page_names.begin(), code_page_names.end(), known) ||
      (code_page_names.size() == 2 && code_page_names[0] == code_page_names[1]) || code_page_names.size() > 2) {
    PrintUsage();
    return 2;
  }
  // The maps are held through unique_ptr so that the raw pointers stored in sources stay valid
  // while the vector grows and reallocates.
  std::vector<std::unique_ptr<build_dictionaries::CodePageMap>> maps;
  std::vector<build_dictionaries::CodePageSource> sources;
  for (const std::string& name : code_page_names) {
    const kernel::CodePage code_page = name == "big5" ? kernel::CodePage::kBig5 : kernel::CodePage::kGb2312;
    maps.push_back(std::make_unique<build_dictionaries::CodePageMap>(code_page));
    if (!maps.back()->valid()) {
      std::cerr << "build_dictionaries: no " << name << " conversion in the C library\n";
      return 1;
    }
    sources.push_back({code_page, maps.back().get()});
  }
  std::vector<std::string> rejected;
  // Rejected files are only reported; the run stops only when no file at all gave stroke data.
  const auto characters = build_dictionaries::LoadStrokeData(data, &rejected);
  for (const std::string& file : rejected) {
    std::cerr << "build_dictionaries: " << file
              << ": no \"medians\" array of strokes of [x, y] points, skipped\n";
  }
  if (characters.empty()) {
    std::cerr << "build_dictionaries: no stroke data in " << data << "\n";
    return 1;
  }
  // The loop below takes the p-th result as that of the p-th code page name and the p-th folder.
  const auto dictionaries = build_dictionaries::BuildBaseDictionaries(sources, characters, options);
  int status = 0;
  for (std::size_t p = 0; p < dictionaries.size(); ++p) {
    const build_dictionaries::BaseDictionary& dictionary = dictionaries[p];
    const std::string& name = code_page_names[p];
    // A code page that fails is skipped with status 1, and the other code page is still written.
    if (dictionary.records == 0) {
      std::cerr << "build_dictionaries: no character of " << name << " in the stroke data\n";
      status = 1;
      continue;
    }
    // The number printed is the pass that failed: with three passes asked and one that ran, the
    // message names pass 2.
    if (dictionary.refining_passes != static_cast<std::size_t>(options.refining_passes)) {
      std::cerr << "build_dictionaries: " << name << ": the records so far did not load for the refining pass "
                << dictionary.refining_passes + 1 << " (temporary folder)\n";
      status = 1;
      continue;
    }
    const kernel::BaseFileNames names;
    const std::string& out = outs[p];
    // The && stops at the first failed write, so the files written before it stay in the folder.
    const bool written =
        platform::WriteWholeFile(platform::JoinPath(out, names.features), dictionary.features) &&
        platform::WriteWholeFile(platform::JoinPath(out, names.segment_lists), dictionary.segment_lists) &&
        platform::WriteWholeFile(platform::JoinPath(out, names.clusters), dictionary.clusters);
    if (!written) {
      std::cerr << "build_dictionaries: cannot write into " << out << "\n";
      status = 1;
      continue;
    }
    std::cout << name << ": " << dictionary.characters << " characters, " << dictionary.records << " records\n";
  }
  // 0 only when every code page was written, 1 when any failed; usage errors returned 2 earlier.
  return status;
}
