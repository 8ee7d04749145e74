// Reads the body of a character-bigram grammar into one unit: every line's
// first token is a string of double-byte characters, and the unit accepts the
// character sequences that follow the pairs seen in those lines. In the
// final-word form each line ends in a lexicon word reached through a hub.
#pragma once

#include <cstdio>

namespace vok {

class GrammarUnit;
class SymbolTable;

inline constexpr int kBigramTokenMaxBytes = 99;

// The arcs carry lexicon ids: a character that is a word of `lexicon` labels
// its arc with its id; the separator A1 A4 and characters that are no lexicon
// word (every character, without a lexicon) get an empty arc. With
// `final_word`, the longest suffix of two or more characters that is a
// lexicon word is the line's final word, reached from the hub node 2; a line
// without one ends in its last character, whose hub arc carries no word
// (kLabelNoWord). False when reading stopped early at a full table or pool
// (what was read stays).
bool ReadBigramBody(std::FILE* stream, GrammarUnit* unit, const SymbolTable* lexicon, bool final_word);

}  // namespace vok
