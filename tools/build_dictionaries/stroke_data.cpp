/*
 * Reads the stroke data folder: each JSON file named for a single UTF-8 character gives that
 * character's strokes as lists of points, taken from its "medians" array. A file that cannot be
 * parsed, lacks the array or has a point out of range is reported through the rejected list. The
 * characters come back sorted by their UTF-8 bytes.
 */
#include "tools/build_dictionaries/stroke_data.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <nlohmann/json.hpp>

#include "tools/recognize/point_arrays.h"

namespace build_dictionaries {

bool WithinInkRange(const MedianPoint& point) {
  // Written so that NaN is out of range too.
  return std::abs(point.x) <= kMaxMedianCoordinate && std::abs(point.y) <= kMaxMedianCoordinate;
}

std::optional<std::vector<Median>> ParseMedians(std::string_view json) {
  // With exceptions off, malformed JSON yields a discarded value, which is not an object and so
  // returns nullopt.
  const auto value = nlohmann::json::parse(json.begin(), json.end(), nullptr, /*allow_exceptions=*/false);
  if (!value.is_object()) return std::nullopt;
  const auto medians = value.find("medians");
  if (medians == value.end()) return std::nullopt;
  auto lists = wrendle::PointArrays(*medians);
  // An empty medians array, or a single point out of range in any stroke, rejects the whole file.
  if (!lists || lists->empty()) return std::nullopt;
  for (const Median& median : *lists) {
    if (!std::all_of(median.begin(), median.end(), WithinInkRange)) return std::nullopt;
  }
  return lists;
}

std::vector<StrokeCharacter> LoadStrokeData(const std::string& directory,
                                            std::vector<std::string>* rejected) {
  std::vector<StrokeCharacter> characters;
  // A folder that cannot be read (missing, not a folder, no permission)
  // gives no characters; the callers say so.
  std::error_code error;
  // The error_code overloads end the loop on the first error, keeping the characters read so far.
  for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::filesystem::path& path = entry->path();
    if (path.extension() != ".json") continue;
    const std::string name = path.stem().string();
    // One UTF-8 character: a lead byte and its continuation bytes only.
    const auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    // A two-character name such as "ab" fails, because its second byte is not a continuation byte.
    if (name.empty() || continuation(name[0]) || !std::all_of(name.begin() + 1, name.end(), continuation)) {
      continue;
    }
    // A file that does not open reads as empty text, which fails to parse and is reported as
    // rejected.
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto medians = ParseMedians(text);
    if (medians) {
      characters.push_back({name, std::move(*medians)});
    } else if (rejected != nullptr) {
      rejected->push_back(path.string());
    }
  }
  // Directory order is unspecified, so sorting keeps the output the same from run to run;
  // std::string compares its bytes as unsigned char, which for UTF-8 is code point order.
  std::sort(characters.begin(), characters.end(),
            [](const StrokeCharacter& a, const StrokeCharacter& b) { return a.utf8 < b.utf8; });
  return characters;
}

}  // namespace build_dictionaries
