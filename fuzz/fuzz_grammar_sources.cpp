// The grammar builder's word lists from the input: the input as jieba-form
// lines whose personal names become the name grammar, and as "Pron.txt"
// lines whose words become the spelling grammar.
#include <cstdint>
#include <string>

#include "tools/build_grammars/grammar_sources.h"
#include "tools/build_language_data/code_page_text.h"
#include "tools/build_language_data/vocabulary.h"

namespace {

std::string ToGb(const std::string& utf8) {
  static const build_language_data::CodePageText gb("GB2312");
  return gb.Convert(utf8).value_or(std::string());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  build_grammars::NameGrammar(build_grammars::PersonalNames(text, ToGb, 2), "CNAME");
  build_grammars::SpellGrammar(build_language_data::PronunciationWords(text), 3000, ToGb("的"), "<SPELL>");
  return 0;
}
