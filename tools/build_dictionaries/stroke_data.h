// Characters of the open stroke data: centre lines of each stroke in a
// 1024-unit box whose y axis points up (from -124 at the bottom to 900).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/recognize/point_arrays.h"

namespace build_dictionaries {

using MedianPoint = wrendle::JsonPoint;
using Median = wrendle::JsonPointList;

struct StrokeCharacter {
  std::string utf8;  // the character, from the file name
  std::vector<Median> medians;
};

// Ink of the stroke data and of the letter fonts lies within about a
// thousand units of the origin; a point beyond this is no glyph's, and the
// ink synthesis would draw millions of points towards it.
inline constexpr double kMaxMedianCoordinate = 16384;

// Whether both coordinates lie within kMaxMedianCoordinate of the origin.
bool WithinInkRange(const MedianPoint& point);

// The "medians" array of one character's JSON text; nullopt when missing,
// malformed or beyond the ink's range.
std::optional<std::vector<Median>> ParseMedians(std::string_view json);

// Every "<character>.json" of the package folder whose name is one
// character, sorted by name. Files without valid medians are left out and,
// when `rejected` is given, listed there; a folder that cannot be read
// gives none.
std::vector<StrokeCharacter> LoadStrokeData(const std::string& directory,
                                            std::vector<std::string>* rejected = nullptr);

}  // namespace build_dictionaries
