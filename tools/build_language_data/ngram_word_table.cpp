// ngram_word_table: prints "id<TAB>word" (UTF-8) for every word id of the
// n-gram statistics' word table, so the language-model stage can map the
// statistics' ids onto words. Ids without a word are left out.
//
// The statistics' library trusts the file it loads: a file that is not its
// word table can end the process that loads it. The table is read in a
// child process, and its lines reach standard output only when the child
// read the whole table.
#include <sunpinyin.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "common/utf8_encoding.h"

namespace {

std::string ToUtf8(const TWCHAR* word) {
  std::string utf8;
  for (; *word; ++word) wrendle::AppendUtf8(static_cast<char32_t>(*word), &utf8);
  return utf8;
}

// The table's lines into `out`; false when the library refuses the file.
bool WriteTable(const char* path, std::FILE* out) {
  CPinyinTrie trie;
  if (!trie.load(path)) return false;
  for (unsigned id = 0; id < trie.getWordCount(); ++id) {
    const TWCHAR* word = trie[id];
    if (word && *word) std::fprintf(out, "%u\t%s\n", id, ToUtf8(word).c_str());
  }
  return std::fflush(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ngram_word_table pydict_sc.bin\n");
    return 2;
  }
  int channel[2];
  if (pipe(channel) != 0) {
    std::perror("ngram_word_table: pipe");
    return 1;
  }
  const pid_t child = fork();
  if (child < 0) {
    std::perror("ngram_word_table: fork");
    return 1;
  }
  if (child == 0) {
    close(channel[0]);
    std::FILE* out = fdopen(channel[1], "w");
    _exit(out != nullptr && WriteTable(argv[1], out) ? 0 : 1);
  }
  close(channel[1]);
  std::string table;
  char block[65536];
  for (ssize_t got; (got = read(channel[0], block, sizeof block)) != 0;) {
    if (got > 0) {
      table.append(block, static_cast<std::size_t>(got));
    } else if (errno != EINTR) {
      break;
    }
  }
  close(channel[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "ngram_word_table: cannot read %s as the statistics' word table\n", argv[1]);
    return 1;
  }
  const bool written = std::fwrite(table.data(), 1, table.size(), stdout) == table.size();
  return written && std::fflush(stdout) == 0 ? 0 : 1;
}
