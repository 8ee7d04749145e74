#include "tools/convert_script/script_converter.h"

#include <optional>
#include <vector>

#include "engine/SyllableLatticeEngine/converter_files.h"
#include "engine/SyllableLatticeEngine/pc_system.h"
#include "engine/core/containers/string_map.h"
#include "engine/core/files/resources.h"

namespace tools {

namespace {

// Bytes of the UTF-8 character at the start of `text`: as many as its lead
// byte announces, up to the first byte that does not continue it. A byte
// that cannot lead a character stands alone.
std::size_t CharacterLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t announced =
      lead < 0xC0 ? 1 : (lead < 0xE0 ? 2 : (lead < 0xF0 ? 3 : (lead < 0xF8 ? 4 : 1)));
  std::size_t length = 1;
  while (length < announced && length < text.size() &&
         (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
    ++length;
  return length;
}

}  // namespace

ScriptConverter::ScriptConverter(const std::string& data_folder) {
  vok::Resources resources;
  vok::PutConverterOptions(data_folder, &resources);
  converter_ = std::make_unique<vok::CPCSystem>(resources);
}

ScriptConverter::~ScriptConverter() = default;

bool ScriptConverter::ok() const {
  return converter_->back_end() && converter_->char_map().key_count() > 0 && utf8_to_gb_.valid() &&
         utf8_to_big5_.valid() && gb_to_utf8_.valid() && big5_to_utf8_.valid();
}

std::string ScriptConverter::ToTraditional(std::string_view utf8) {
  return Convert(utf8, Direction::kToTraditional);
}
std::string ScriptConverter::ToSimplified(std::string_view utf8) {
  return Convert(utf8, Direction::kToSimplified);
}

std::string ScriptConverter::Convert(std::string_view utf8, Direction direction) {
  const bool traditional = direction == Direction::kToTraditional;
  const TextCodec& into = traditional ? utf8_to_gb_ : utf8_to_big5_;
  const TextCodec& back = traditional ? big5_to_utf8_ : gb_to_utf8_;
  // The text as runs of characters the source code page holds; each
  // character remembers its UTF-8 form, so that one the converter cannot
  // map comes out as it went in.
  std::string out;
  std::string run;
  std::vector<std::string_view> originals;
  const auto flush = [&] {
    if (run.empty()) return;
    std::string converted;
    if (traditional) {
      converter_->ConvertText(run.c_str(), &converted);
    } else {
      converter_->MapText(run.c_str(), &converted);
    }
    std::size_t source = 0;
    for (std::size_t k = 0; k < originals.size(); ++k) {
      const std::size_t bytes = static_cast<unsigned char>(run[source]) < 0x80 ? 1 : 2;
      std::optional<std::string> text;
      if (source + bytes <= converted.size()) {
        const std::string_view piece = std::string_view(converted).substr(source, bytes);
        if (piece != std::string_view(vok::CPCSystem::kUnmapped, 2)) text = back.Convert(piece);
      }
      out += text ? *text : std::string(originals[k]);
      source += bytes;
    }
    run.clear();
    originals.clear();
  };
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t length = CharacterLength(utf8.substr(pos));
    const std::string_view character = utf8.substr(pos, length);
    pos += length;
    const auto bytes = into.Convert(character);
    // The runs hold text characters of the code page: one byte below 0x80
    // other than NUL, which would end the converter's text, or two bytes
    // whose first has the high bit set (a single byte from 0x80 up, which
    // Big5 gives U+0080, would be taken for half of one). The converter
    // skips a Simplified character without alternatives. Any other
    // character stays as it is, outside the runs.
    char alternative[3];
    const unsigned char lead = bytes && !bytes->empty() ? static_cast<unsigned char>((*bytes)[0]) : 0;
    const bool text_character =
        bytes && ((bytes->size() == 1 && lead != 0 && lead < 0x80) || (bytes->size() == 2 && lead >= 0x80));
    if (!text_character ||
        (traditional && bytes->size() == 2 && converter_->ConvertChar(bytes->c_str(), alternative) != 0)) {
      flush();
      out += character;
      continue;
    }
    run += *bytes;
    originals.push_back(character);
  }
  flush();
  return out;
}

}  // namespace tools
