// build_letter_templates: writes the letter recognizer's template file
// "HELVANE.TPL" from the single-stroke SVG fonts of the inkscape package.
#include <iostream>
#include <string>
#include <string_view>

#include "common/whole_number.h"
#include "platform/file_access.h"
#include "shapes/letters/template_file_writer.h"
#include "tools/build_letter_templates/letter_corpus.h"
#include "tools/build_letter_templates/letter_ink.h"
#include "tools/build_letter_templates/template_builder.h"

namespace {

void PrintUsage() {
  std::cerr << "usage: build_letter_templates --fonts SVG-FONT-DIR --out FILE [--variants N] [--jobs N]\n";
}

bool ParseCount(std::string_view text, int& value) {
  // Text that is not a whole number becomes 0, which is rejected along with negatives.
  value = wrendle::WholeNumber<int>(text).value_or(0);
  return value > 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string fonts_directory;
  std::string out;
  int variants = 150;
  int jobs = 3;
  // Options come in flag-value pairs; a trailing flag without a value ends the loop and is caught
  // below.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view arg = argv[i];
    if (arg == "--fonts") {
      fonts_directory = argv[i + 1];
    } else if (arg == "--out") {
      out = argv[i + 1];
    } else if ((arg == "--variants" && ParseCount(argv[i + 1], variants)) ||
               (arg == "--jobs" && ParseCount(argv[i + 1], jobs))) {
    } else {
      PrintUsage();
      return 2;
    }
  }
  // With argv[0] plus pairs, an even argc means one argument was left without its value. Exit code
  // 2 marks usage errors, and 1 marks failures to read or write.
  if (argc % 2 == 0 || fonts_directory.empty() || out.empty()) {
    PrintUsage();
    return 2;
  }
  const auto fonts = letter_templates::LoadLetterFonts(fonts_directory);
  // LoadLetterFonts has already reported which font failed.
  if (!fonts) return 1;

  const auto ink = letter_templates::WriteLetters(*fonts, letter_templates::TemplateInkStyle(),
                                                  letter_templates::TemplateSeed, variants);
  const auto samples = letter_templates::SampleFeatures(ink, static_cast<unsigned>(jobs));
  const letters::TemplateFileContent content =
      letter_templates::BuildTemplates(samples, letter_templates::TemplateBuildOptions{});
  const std::vector<std::uint8_t> bytes = letters::WriteTemplateFile(content);
  if (!platform::WriteWholeFile(out, bytes)) {
    std::cerr << "cannot write " << out << "\n";
    return 1;
  }
  // Counts the records of kind 1 across all groups for the summary.
  int kind1 = 0;
  for (const auto& group : content.groups) {
    for (const auto& record : group) kind1 += record.kind == 1;
  }
  // Reports how many ink samples yielded features and how many templates and bytes were written.
  std::cout << out << ": " << samples.size() << " samples of " << ink.size() << ", "
            << content.groups[0].size() + content.groups[1].size() + content.groups[2].size()
            << " templates (" << kind1 << " of kind 1), " << bytes.size() << " bytes\n";
  return 0;
}
