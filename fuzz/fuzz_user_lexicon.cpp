// The user lexicon file; whatever loads is edited and written back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/files/messages.h"
#include "engine/core/lexicon/user_lexicon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::FILE* quiet = std::fopen("/dev/null", "w");
  vok::SetMessageStreams(quiet, quiet);
  const std::string path = "/tmp/fuzz_user_lexicon_" + std::to_string(getpid());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  {
    // The lexicon is built empty with 64 as its only argument, so everything it holds comes from
    // the file.
    vok::CUserLexicon lexicon(64);
    if (lexicon.Read(path.c_str(), 0) == 0) {
      for (int i = 0; i < lexicon.added_count(); ++i) {
        // Core entries are fetched only for added words with a non-empty pronunciation.
        if (lexicon.pron(i)[0] != '\0') lexicon.core_entry(i);
      }
      // The first added word is deleted only when one exists, before the new word is added.
      if (lexicon.added_count() > 0) lexicon.DeleteWord(lexicon.added_word(0));
      lexicon.AddWord("zz", "z", 1, 2, 3, 4);
      // The edited lexicon overwrites the input file, and the next line removes it.
      lexicon.Write(path.c_str(), 0, 0);
    }
  }
  std::remove(path.c_str());
  return 0;
}
