// The converter stage: the script converter's files of the data folder,
// "G2bchar.tab" and the term map from the conversion tables, and the
// Traditional lexicon "PCSysLex" (with its text form) and class model
// "PCSysLM1" from Traditional word counts.
#pragma once

#include <string>
#include <vector>

#include "tools/build_language_data/code_page_text.h"
#include "tools/build_language_data/script_tables.h"
#include "tools/build_language_data/word_frequencies.h"

namespace build_language_data {

struct ConverterOptions {
  // The most frequent Traditional words; fewer when the characters and terms
  // the converter adds at load time would not fit below the pseudo-words.
  int lexicon_words = 50000;
};

// The converter's confusion map holds this many keys: characters and terms.
inline constexpr int kConfusionKeys = 30000;

// The Traditional word counts with the single characters that are
// alternatives of one Simplified character reweighed: a lone character in
// the converter's lattice is often a piece of a word the lexicon lacks (制
// of 進位制), so the alternatives share what they count as words of their
// own in proportion to the geometric mean of how often each stands alone
// and how often each is written in any word (面, which many words write,
// before 麵, which stands alone a little more often). A character that
// several Simplified characters list keeps its largest share. Most frequent
// first.
std::vector<WordCount> AlternativesByWriting(const ScriptTables& tables, const std::vector<WordCount>& counts,
                                             const CodePageText& big5);

// Writes the files and checks them through the engine's converter: every
// line loads, nothing is refused, and each term converts to its Traditional
// form. The phrases the characters give that the converter still converts
// wrong then join the terms, as many as the confusion map holds, and the
// files are written again. Empty, or the reason of the failure.
std::string WriteConverterData(const ScriptTables& tables, const std::vector<WordCount>& traditional_counts,
                               const ConverterOptions& options, const std::string& folder);

}  // namespace build_language_data
