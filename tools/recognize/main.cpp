// recognize: the scripting interface of the recognizer. Each input line is
// one line of handwriting as JSON, an array of strokes, each an array of
// [x, y] points in screen pixels. Prints one line per cell: the candidates
// in UTF-8, best first, separated by single spaces ("<gesture N>" for a
// gesture, an empty line for none). A line that cannot be read is reported
// on stderr with its number and skipped; the exit status is then 1. Without
// --lang the language is that of the base dictionaries beside the program.
// The other options serve tests and experiments: the recognizer mode and
// range, where the modules and the Windows directory are, and the screen size
// that scales segmentation.
#include <array>
#include <cmath>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/recognition_types.h"
#include "common/whole_number.h"
#include "dispatcher/segmentation/character_segmenter.h"
#include "dispatcher/zunmain.h"
#include "platform/file_access.h"
#include "platform/profile_store.h"
#include "platform/shared_library.h"
#include "platform/system_info.h"
#include "tools/recognize/base_language.h"
#include "tools/recognize/candidate_text.h"
#include "tools/recognize/point_arrays.h"

namespace {

// The segmenter fills a fixed array of this many cell ends for each input line.
constexpr int kMaxCells = 10;
// By default the range covers Chinese characters, letters and digits.
constexpr int kAllRanges = wrendle::kRangeChinese | wrendle::kRangeLetters | wrendle::kRangeDigits;

struct Options {
  std::optional<int> language;  // none: that of the base dictionaries
  bool whole_cell = false;
  int mode = wrendle::kModeKernel;
  int range = kAllRanges;
  std::string modules;
  // The default comes from the platform and is replaced by --windows-dir.
  std::string windows_directory = platform::WindowsDirectory();
  int screen_width = 0;  // 0: the screen's own size
  int screen_height = 0;
  std::string file;
};

constexpr char kUsage[] =
    "usage: recognize [--lang 2000|4000] [--cell] [--mode 0|1|2] [--range FLAGS]\n"
    "                 [--modules DIR] [--windows-dir DIR] [--screen WxH] FILE|-\n";

// Only a lower-case "0x" prefix selects base 16, so "0x1f" gives 31. On a parse failure, value is
// left unchanged and false is returned.
bool ParseNumber(std::string_view text, int& value) {
  int base = 10;
  if (text.starts_with("0x")) {
    text.remove_prefix(2);
    base = 16;
  }
  const std::optional<int> number = wrendle::WholeNumber<int>(text, base);
  if (number) value = *number;
  return number.has_value();
}

bool ParseScreen(std::string_view text, Options& options) {
  // The text is split at the first 'x': "800x600" gives 800 and 600. "0x600" parses but fails,
  // because its width of 0 is not positive. Each half goes through ParseNumber, so a hex height
  // such as "800x0x258" is accepted.
  const std::size_t x = text.find('x');
  return x != std::string_view::npos && ParseNumber(text.substr(0, x), options.screen_width) &&
         ParseNumber(text.substr(x + 1), options.screen_height) && options.screen_width > 0 &&
         options.screen_height > 0;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A flag that takes a value matches only when another argument follows. A trailing "--lang"
    // therefore reaches the last branch and is refused.
    const bool has_value = i + 1 < argc;
    if (arg == "--lang" && has_value) {
      const std::string_view value = argv[++i];
      // Only these two language codes are accepted; any other value is a usage error.
      if (value == "2000") {
        options.language = wrendle::kLanguageTraditionalChinese;
      } else if (value == "4000") {
        options.language = wrendle::kLanguageSimplifiedChinese;
      } else {
        return false;
      }
    } else if (arg == "--cell") {
      options.whole_cell = true;
    } else if (arg == "--mode" && has_value) {
      // The mode must lie between kModeKernel and kModeCombined, inclusive.
      if (!ParseNumber(argv[++i], options.mode) || options.mode < wrendle::kModeKernel ||
          options.mode > wrendle::kModeCombined)
        return false;
    } else if (arg == "--range" && has_value) {
      // The range is taken as given, decimal or 0x hex, with no check against the known range
      // flags.
      if (!ParseNumber(argv[++i], options.range)) return false;
    } else if (arg == "--modules" && has_value) {
      options.modules = argv[++i];
    } else if (arg == "--windows-dir" && has_value) {
      options.windows_directory = argv[++i];
    } else if (arg == "--screen" && has_value) {
      if (!ParseScreen(argv[++i], options)) return false;
    } else if (options.file.empty() && (arg == "-" || !arg.starts_with("--"))) {
      options.file = arg;
    } else {
      return false;
    }
  }
  // A file argument is required, even when it is just "-".
  return !options.file.empty();
}

// Screen pixels are far inside this; larger values are input errors.
constexpr double kMaxCoordinate = 1e7;

bool InScreenRange(const std::vector<wrendle::JsonPointList>& lines) {
  for (const auto& line : lines) {
    for (const wrendle::JsonPoint& p : line) {
      // The test is written as !(a <= b), so NaN coordinates fail it as well as out-of-range ones.
      if (!(std::fabs(p.x) <= kMaxCoordinate && std::fabs(p.y) <= kMaxCoordinate)) return false;
    }
  }
  return true;
}

// Builds the stroke list for strokes [first, end), rounding each coordinate to the nearest integer
// with halves going away from zero: 2.5 becomes 3 and -2.5 becomes -3.
std::vector<wrendle::StrokeEntry> Strokes(const std::vector<wrendle::JsonPointList>& lines, std::size_t first,
                                          std::size_t end) {
  wrendle::StrokeListBuilder builder;
  for (std::size_t s = first; s < end; ++s) {
    std::vector<wrendle::StrokeEntry> points;
    for (const wrendle::JsonPoint& p : lines[s]) {
      points.push_back(
          {static_cast<std::int32_t>(std::lround(p.x)), static_cast<std::int32_t>(std::lround(p.y))});
    }
    builder.AddStroke(points);
  }
  return builder.Build();
}

std::string CellText(wrendle::Zunmain& zunmain, const std::vector<wrendle::StrokeEntry>& cell, int language) {
  // The candidate slots start zeroed. Text is taken from at most result entries, and never more
  // than kMaxCandidates.
  std::array<std::uint16_t, 11> candidates{};
  const int result = zunmain.Recognition(cell.data(), candidates.data(), 0);
  // A result inside the gesture range is printed as that gesture number instead of candidate text.
  if (result >= wrendle::kGestureFirst && result <= wrendle::kGestureLast) {
    return "<gesture " + std::to_string(result) + ">";
  }
  std::string text;
  // A result of zero or below prints an empty line.
  for (int i = 0; i < result && i < wrendle::kMaxCandidates; ++i) {
    if (i > 0) text += ' ';
    text += wrendle::CandidateText(candidates[static_cast<std::size_t>(i)], language);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::cerr << kUsage;
    return 2;
  }
  std::ifstream file;
  if (options.file != "-") {
    file.open(options.file);
    if (!file) {
      std::cerr << "recognize: cannot read " << options.file << '\n';
      return 2;
    }
  }
  // "-" reads standard input; any other name reads the file opened above.
  std::istream& in = options.file == "-" ? std::cin : file;

  // The module directory is set before Zunmain is constructed and before recognition is
  // initialized.
  if (!options.modules.empty()) platform::SetModuleSearchDirectory(options.modules);
  auto profiles = platform::MakeIniFileProfileStore(options.windows_directory);
  wrendle::Zunmain zunmain(*profiles, options.windows_directory);
  // The language comes from --lang first, then from the base dictionaries beside the program, and
  // simplified Chinese if neither gives one.
  const int language =
      options.language.value_or(wrendle::BaseDictionaryLanguage(platform::HostProgramDirectory())
                                    .value_or(wrendle::kLanguageSimplifiedChinese));
  // Exit status 3 marks a missing recognizer, apart from usage errors (2) and skipped lines (1).
  if (zunmain.InitRecognition(language, options.mode) != 1) {
    std::cerr << "recognize: no recognizer for language " << language << " in mode " << options.mode
              << " (its module or its dictionaries are missing beside this program)\n";
    return 3;
  }
  zunmain.SetRange(options.range);
  wrendle::CharacterSegmenter& segmenter = wrendle::ProcessSegmenter();
  // A width and height of 0 mean the screen's own size.
  segmenter.InitSegment(options.screen_width, options.screen_height);

  bool all_read = true;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    // Blank lines are skipped without an error but still count toward line numbers.
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    const auto strokes = wrendle::ParsePointArrays(text);
    if (!strokes) {
      std::cerr << "recognize: line " << number << ": not an array of strokes of [x, y] points, skipped\n";
      all_read = false;
      continue;
    }
    if (!InScreenRange(*strokes)) {
      std::cerr << "recognize: line " << number << ": a point lies outside +-" << kMaxCoordinate
                << " pixels, skipped\n";
      all_read = false;
      continue;
    }
    // An empty array of strokes prints nothing, not even an empty line.
    if (strokes->empty()) continue;
    const auto whole = Strokes(*strokes, 0, strokes->size());
    if (options.whole_cell) {
      std::cout << CellText(zunmain, whole, language) << '\n';
      continue;
    }
    std::array<std::int32_t, kMaxCells> ends{};
    // Segment returns the number of cells and fills ends with each cell's exclusive end stroke
    // index. For example, ends 2 and 5 over five strokes give cells [0, 2) and [2, 5). Each cell
    // is rebuilt from the parsed points, not cut out of whole.
    const int cells = segmenter.Segment(*wrendle::StrokeListView::Parse(whole), ends);
    std::size_t first = 0;
    for (int cell = 0; cell < cells; ++cell) {
      const auto end = static_cast<std::size_t>(ends[static_cast<std::size_t>(cell)]);
      std::cout << CellText(zunmain, Strokes(*strokes, first, end), language) << '\n';
      first = end;
    }
  }
  // Exit status 1 means at least one non-blank line was skipped.
  return all_read ? 0 : 1;
}
