// The letter-template builder's reader of a font glyph's path, and the ink
// it draws from what it reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/build_letter_templates/letter_ink.h"
#include "tools/build_letter_templates/svg_font_glyphs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto strokes =
      letter_templates::ParseGlyphPath(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!strokes) return 0;
  for (const auto& stroke : *strokes) {
    if (stroke.empty()) std::abort();
  }
  letter_templates::GlyphInk(*strokes, letter_templates::TemplateInkStyle(), 1);
  return 0;
}
