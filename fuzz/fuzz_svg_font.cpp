// The letter-template builder's reader of an SVG font file: the input as a
// font whose letter glyphs are read.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tools/build_letter_templates/svg_font_glyphs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz_support::ScratchFile("font.svg");
  fuzz_support::WriteFile(path, {data, size});
  letter_templates::ReadSvgFontGlyphs(path, letter_templates::kLetterClasses);
  return 0;
}
