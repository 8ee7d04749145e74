// The homophone-table builder's sources from the input: the input as
// character database lines and as a word frequency list, made into the
// GB2312 table and written in the table's format.
#include <cstdint>
#include <string>

#include "app/core/related_data_writers.h"
#include "tools/build_language_data/code_page_text.h"
#include "tools/build_language_data/word_frequencies.h"
#include "tools/build_phone_tables/phone_table_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const build_language_data::CodePageText gb("GB2312");
  const std::string text(reinterpret_cast<const char*>(data), size);
  build_phone_tables::BuildSummary summary;
  const auto contents = build_phone_tables::BuildPhoneTable(
      build_phone_tables::ParseUnihanReadings(text),
      build_phone_tables::CharacterFrequencies(build_language_data::ReadWordCounts(text)), gb, 4000, &summary);
  wrendle::app::WritePhoneTable(contents);
  return 0;
}
