// build_grammars: the grammar files of a dialect folder's "Grammars" folder:
// "CName", the personal-name grammar in the character-bigram form, from the
// names of jieba's word list; "Spell", the spelling grammar naming each common
// character by a common word of the vocabulary ("Pron.txt") holding it. For
// the Big5 folders the names are carried to Traditional through the
// conversion tables.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "tools/build_grammars/grammar_sources.h"
#include "tools/build_language_data/code_page_text.h"
#include "tools/build_language_data/script_conversion.h"
#include "tools/build_language_data/source_text.h"
#include "tools/build_language_data/vocabulary.h"

namespace {

namespace bld = build_language_data;

// The code page of the folder and, for Traditional, the conversion tables.
std::unique_ptr<bld::CodePageText> g_code_page;
// Stays null unless --phrases and --characters are given, and then ToCodePage encodes the UTF-8
// directly.
std::unique_ptr<bld::ScriptConversion> g_conversion;

std::string ToCodePage(const std::string& utf8) {
  // Script conversion runs first, then the code page. Text that cannot be encoded becomes an empty
  // string instead of an error.
  return g_code_page->Convert(g_conversion ? g_conversion->Convert(utf8) : utf8).value_or(std::string());
}

bool WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Reports whether the stream opened and took all the text.
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::string names_path, pron_path, out, code_page = "GB2312", phrases, characters;
  // Options come in pairs after the program name, so argc must be odd; "--out DIR" gives argc 3.
  // An unpaired trailing word fails the usage check.
  bool known_options = argc % 2 == 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--names") {
      names_path = argv[i + 1];
    } else if (option == "--pron") {
      pron_path = argv[i + 1];
    } else if (option == "--out") {
      out = argv[i + 1];
    } else if (option == "--code-page") {
      code_page = argv[i + 1];
    } else if (option == "--phrases") {
      phrases = argv[i + 1];
    } else if (option == "--characters") {
      characters = argv[i + 1];
    } else {
      known_options = false;
    }
  }
  // --phrases and --characters must be given together, and only the two code-page names are
  // accepted.
  if (!known_options || names_path.empty() || pron_path.empty() || out.empty() ||
      (code_page != "GB2312" && code_page != "BIG5") || phrases.empty() != characters.empty()) {
    std::cerr << "usage: build_grammars --names jieba-dict.txt --pron Pron.txt --out DIR\n"
                 "                      [--code-page GB2312|BIG5] [--phrases TABLE --characters TABLE]\n";
    return 2;
  }
  const auto jieba = bld::ReadSourceText(names_path);
  const auto pron = bld::ReadSourceText(pron_path);
  if (!jieba || !pron) {
    std::cerr << "build_grammars: cannot read the word lists\n";
    return 1;
  }
  // g_code_page must be set before anything calls ToCodePage, including PersonalNames through its
  // callback.
  g_code_page = std::make_unique<bld::CodePageText>(code_page.c_str());
  if (!g_code_page->valid()) {
    std::cerr << "build_grammars: no " << code_page << " conversion\n";
    return 1;
  }
  if (!phrases.empty()) {
    g_conversion = std::make_unique<bld::ScriptConversion>();
    const auto phrase_text = bld::ReadSourceText(phrases);
    const auto character_text = bld::ReadSourceText(characters);
    // A zero result from AddTable is treated as a failure, the same as an unreadable file.
    if (!phrase_text || !character_text || g_conversion->AddTable(*phrase_text) == 0 ||
        g_conversion->AddTable(*character_text) == 0) {
      std::cerr << "build_grammars: cannot read the conversion tables\n";
      return 1;
    }
  }
  // Names are encoded through ToCodePage, so with conversion tables they are carried to
  // Traditional before encoding.
  const auto names = build_grammars::PersonalNames(*jieba, ToCodePage, 30);
  const auto words = bld::PronunciationWords(*pron);
  if (names.empty() || words.empty()) {
    std::cerr << "build_grammars: no "
              << (names.empty() ? "personal names in " + names_path : "words in " + pron_path) << "\n";
    return 1;
  }
  std::error_code error;
  // A failure to create the folder is not reported here; it shows up when the files are written.
  std::filesystem::create_directories(out, error);
  const std::filesystem::path folder = out;
  // By short-circuit, Spell is only written when CName succeeded. The separator word passes
  // through the same conversion as the names.
  if (!WriteFile(folder / "CName", build_grammars::NameGrammar(names, "CNAME")) ||
      !WriteFile(folder / "Spell",
                 build_grammars::SpellGrammar(words, 3000, ToCodePage("\xE7\x9A\x84"), "<SPELL>"))) {
    std::cerr << "build_grammars: cannot write into " << out << "\n";
    return 1;
  }
  std::cout << "build_grammars: " << names.size() << " names, " << words.size() << " words into " << out
            << "\n";
  return 0;
}
