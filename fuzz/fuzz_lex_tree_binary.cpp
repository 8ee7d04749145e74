// The pronunciation tree's binary form; whatever loads is walked.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/files/messages.h"
#include "engine/core/lexicon/lex_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The stream is opened once per process and reused for every input.
  static std::FILE* quiet = std::fopen("/dev/null", "w");
  vok::SetMessageStreams(quiet, quiet);
  // The process id keeps concurrent fuzzing processes from sharing one scratch file.
  const std::string path = "/tmp/fuzz_lex_tree_binary_" + std::to_string(getpid());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  {
    vok::CLexTree tree(path.c_str(), "-");
    if (tree.status() == 0) {
      uint16_t list[256];
      // Node ids are capped at 4096 and each path list at 256 syllables to keep runs bounded.
      for (int id = 0; id < tree.node_count() && id < 4096; ++id) tree.GetPathSyllables(id, list, 256);
      for (int entry = 0; entry < tree.entry_count() && entry < 64; ++entry) tree.GetEntryProns(entry);
      tree.GetEntriesBelow(0, list, 256);
      // The edits come only after the reads, so they act on whatever tree loaded.
      tree.AddProns("a-b/a", true);
      if (tree.entry_count() > 0) tree.RemoveEntry(0);
    }
  }
  std::remove(path.c_str());
  return 0;
}
