/*
 * Reads the glyphs of a single-stroke SVG font into strokes of points. PathTokens walks a path's
 * "d" text with one shared position, skipping commas and whitespace. ParseGlyphPath uses it to
 * read absolute M, L and C commands, flattening each cubic curve into kCurveSteps points.
 * ReadSvgFontGlyphs loads the file with pugixml and parses only the glyphs whose single-character
 * "unicode" is asked for.
 */
#include "tools/build_letter_templates/svg_font_glyphs.h"

#include <cctype>
#include <charconv>
#include <pugixml.hpp>

namespace letter_templates {
namespace {

// Points of each cubic curve after flattening.
constexpr int kCurveSteps = 8;

class PathTokens {
 public:
  explicit PathTokens(std::string_view text) : text_(text) {}

  void SkipSeparators() {
    while (position_ < text_.size() &&
           (std::isspace(static_cast<unsigned char>(text_[position_])) || text_[position_] == ',')) {
      ++position_;
    }
  }
  bool AtEnd() {
    SkipSeparators();
    return position_ == text_.size();
  }
  // The next command letter, or 0 when a number follows (an implicit
  // repetition of the previous command).
  char Command() {
    SkipSeparators();
    // Callers reach this only after AtEnd returned false, so the position is inside the text.
    const char c = text_[position_];
    if (std::isalpha(static_cast<unsigned char>(c))) {
      ++position_;
      return c;
    }
    return 0;
  }
  std::optional<double> Number() {
    SkipSeparators();
    double value = 0;
    // from_chars accepts no leading '+'. On failure the position is not moved.
    const auto [end, error] = std::from_chars(text_.data() + position_, text_.data() + text_.size(), value);
    if (error != std::errc()) return std::nullopt;
    position_ = static_cast<std::size_t>(end - text_.data());
    return value;
  }
  std::optional<build_dictionaries::MedianPoint> Point() {
    const std::optional<double> x = Number();
    // y is read only when x was read, so a lone coordinate fails.
    const std::optional<double> y = x ? Number() : std::nullopt;
    if (!y) return std::nullopt;
    const build_dictionaries::MedianPoint point{*x, *y};
    if (!build_dictionaries::WithinInkRange(point)) return std::nullopt;
    return point;
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

}  // namespace

std::optional<GlyphStrokes> ParseGlyphPath(std::string_view d) {
  PathTokens tokens(d);
  GlyphStrokes strokes;
  char command = 0;
  while (!tokens.AtEnd()) {
    const char next = tokens.Command();
    // A missing letter keeps the previous command; a path that starts with a number has command 0
    // and fails.
    if (next != 0) command = next;
    if (command == 'M') {
      const auto p = tokens.Point();
      if (!p) return std::nullopt;
      strokes.push_back({*p});
      command = 'L';  // numbers after a move continue the stroke
    } else if (command == 'L') {
      const auto p = tokens.Point();
      // A line before any move has no stroke to extend and fails.
      if (!p || strokes.empty()) return std::nullopt;
      strokes.back().push_back(*p);
    } else if (command == 'C') {
      const auto c1 = tokens.Point();
      const auto c2 = c1 ? tokens.Point() : std::nullopt;
      const auto end = c2 ? tokens.Point() : std::nullopt;
      if (!end || strokes.empty()) return std::nullopt;
      // The curve starts at the current stroke's last point.
      const build_dictionaries::MedianPoint start = strokes.back().back();
      // k starts at 1, so the start is not repeated; k = 8 lands exactly on the end point. For M 0
      // 0 C 0 100 100 100 100 0, k = 4 gives (50, 75).
      for (int k = 1; k <= kCurveSteps; ++k) {
        const double t = static_cast<double>(k) / kCurveSteps, u = 1 - t;
        strokes.back().push_back(
            {u * u * u * start.x + 3 * u * u * t * c1->x + 3 * u * t * t * c2->x + t * t * t * end->x,
             u * u * u * start.y + 3 * u * u * t * c1->y + 3 * u * t * t * c2->y + t * t * t * end->y});
      }
    } else {
      // Any other command, including relative lowercase ones, makes the whole path fail.
      return std::nullopt;
    }
  }
  if (strokes.empty()) return std::nullopt;
  return strokes;
}

std::optional<std::map<char, GlyphStrokes>> ReadSvgFontGlyphs(const std::string& path,
                                                              std::string_view characters) {
  pugi::xml_document document;
  if (!document.load_file(path.c_str())) return std::nullopt;
  const pugi::xml_node font = document.child("svg").child("defs").child("font");
  if (!font) return std::nullopt;
  std::map<char, GlyphStrokes> glyphs;
  for (const pugi::xml_node glyph : font.children("glyph")) {
    const std::string_view unicode = glyph.attribute("unicode").as_string();
    // Multi-character attributes and characters not asked for are skipped. A glyph whose path
    // fails is dropped, and a repeated character keeps the last one.
    if (unicode.size() != 1 || characters.find(unicode[0]) == std::string_view::npos) continue;
    std::optional<GlyphStrokes> strokes = ParseGlyphPath(glyph.attribute("d").as_string());
    if (strokes) glyphs[unicode[0]] = std::move(*strokes);
  }
  // The map can be empty; LoadLetterFonts treats an empty map as failure.
  return glyphs;
}

}  // namespace letter_templates
