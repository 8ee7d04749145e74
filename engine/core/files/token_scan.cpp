/*
 * Cuts a writable string into pieces one call at a time. The text, its length, the current
 * position and the end of the last piece are kept in a per-thread state. TokenScanFirst resets
 * that state and cuts the first piece. Each TokenScanNext continues one byte past the NUL that the
 * last cut wrote.
 */
#include "engine/core/files/token_scan.h"

#include <cstddef>
#include <cstring>

namespace vok {

namespace {

struct ScanState {
  char* text = nullptr;
  std::size_t length = 0;
  std::size_t position = 0;
  std::size_t piece_end = 0;  // position of the cutting character (or the end)
};

// Each thread can run one scan at a time, and a new TokenScanFirst discards the one before it.
thread_local ScanState state;

char* CutPiece(const char* cut_set) {
  char* rest = state.text + state.position;
  std::size_t end = state.length;
  if (cut_set) {
    // The set is tried in order, and the first set character found anywhere in the rest wins, not
    // the nearest one. With " \n\t", "a\tb c" is cut at the blank and gives "a\tb".
    for (const char* c = cut_set; *c; ++c) {
      const void* found = std::memchr(rest, *c, state.length - state.position);
      if (found) {
        end = static_cast<std::size_t>(static_cast<const char*>(found) - state.text);
        state.text[end] = '\0';
        break;
      }
    }
  }
  state.piece_end = end;
  return rest;
}

}  // namespace

char* TokenScanFirst(char* text, const char* cut_set) {
  state = ScanState{};
  if (!text) return nullptr;
  state.text = text;
  state.length = std::strlen(text);
  return CutPiece(cut_set);
}

char* TokenScanNext(const char* cut_set) {
  if (!state.text) return nullptr;
  // For "a-", piece_end is 1, so the position becomes 2, which equals the length and ends the
  // scan. That is why a trailing cut gives no empty piece.
  state.position = state.piece_end + 1;
  if (state.position >= state.length) {
    state.text = nullptr;
    return nullptr;
  }
  return CutPiece(cut_set);
}

}  // namespace vok
