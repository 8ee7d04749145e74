/*
 * Picks the lexicon's words and pronunciations from ranked word counts, then writes the syllable
 * spellings, the text pronunciation list and its binary tree to a folder. SelectLexicon's result
 * feeds LexiconSyllables, SyllableText and PronunciationText through WriteVocabulary.
 * WriteVocabulary must write the syllable file before the lexicon tree, because the tree is read
 * back against the table loaded from that file. PronunciationWords reads a written text list back
 * into its words, in line order.
 */
#include "tools/build_language_data/vocabulary.h"

#include <set>
#include <span>
#include <sstream>

#include "engine/core/lexicon/lex_tree.h"
#include "engine/core/lexicon/syllable_table.h"
#include "platform/file_access.h"
#include "tools/build_language_data/pinyin.h"

namespace build_language_data {

namespace {

// Readers take lines of up to 512 bytes; a word keeps the alternatives that
// fit.
constexpr std::size_t kMaxPronField = 400;

// Syllables are joined by "-", with nothing before the first: {"ni3", "hao3"} gives "ni3-hao3",
// and an empty pronunciation gives "".
std::string JoinPron(const Pronunciation& pron) {
  std::string text;
  for (const std::string& syllable : pron) text += (text.empty() ? "" : "-") + syllable;
  return text;
}

// Hands the string's bytes unchanged to the platform writer and returns true only when that writer
// reports success.
bool WriteText(const std::string& path, const std::string& text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  return platform::WriteWholeFile(path, std::span<const std::uint8_t>(bytes, text.size()));
}

}  // namespace

std::vector<LexiconWord> SelectLexicon(const std::vector<WordCount>& counts,
                                       const PronunciationSources& sources,
                                       PronunciationSources::Script script, const CodePageText& code_page,
                                       int max_words,
                                       const std::function<bool(const std::string&)>& spellable) {
  std::vector<LexiconWord> lexicon;
  std::set<std::string> seen;
  // Counts are taken in the given order, so the first max_words distinct words that convert and
  // keep a pronunciation are the ones chosen.
  for (const WordCount& count : counts) {
    if (static_cast<int>(lexicon.size()) >= max_words) break;
    const auto bytes = code_page.Convert(count.word);
    // A word the code page can't hold, or whose converted bytes repeat an earlier word's, is
    // skipped without using a slot.
    if (!bytes || !seen.insert(*bytes).second) continue;
    LexiconWord word{*bytes, {}};
    std::size_t field = 0;
    for (const Pronunciation& pron : sources.Lookup(count.word, script)) {
      bool ok = true;
      // ok short-circuits: once one syllable fails, spellable is not called on the rest.
      for (const std::string& syllable : pron) ok = ok && spellable(syllable);
      // The +1 counts the "/" or the blank that follows in the file line, so "ni3-hao3" costs 9. A
      // shorter alternative can still be kept after a longer one was skipped for not fitting.
      const std::size_t length = JoinPron(pron).size() + 1;
      if (!ok || field + length > kMaxPronField) continue;
      field += length;
      word.prons.push_back(pron);
    }
    // A word left with no alternative is dropped rather than written without a pronunciation.
    if (!word.prons.empty()) lexicon.push_back(std::move(word));
  }
  return lexicon;
}

std::vector<std::string> LexiconSyllables(const std::vector<LexiconWord>& lexicon) {
  // std::set keeps each syllable once, in byte order.
  std::set<std::string> syllables;
  for (const LexiconWord& word : lexicon) {
    for (const Pronunciation& pron : word.prons) syllables.insert(pron.begin(), pron.end());
  }
  return {syllables.begin(), syllables.end()};
}

std::string SyllableText(const std::vector<std::string>& syllables, const std::vector<std::string>* models) {
  std::string text =
      "# Toned syllables (tone 5 neutral) and the HMM names that spell them.\n"
      "%BEGIN <SYLLABLE>\n";
  for (const std::string& syllable : syllables) {
    const auto names = SpellSyllable(syllable, models);
    // Syllables that SpellSyllable can't spell are left out of the file.
    if (!names) continue;
    text += syllable;
    for (const std::string& name : *names) text += " " + name;
    text += "\n";
  }
  text += "%END\n";
  return text;
}

std::string PronunciationText(const std::vector<LexiconWord>& lexicon) {
  // The header line carries the word count; the lines after the comment hold the words in lexicon
  // order.
  std::string text = "Pronunciations " + std::to_string(lexicon.size()) + "\n";
  text += "# one line per word id: syllables joined by -, alternatives by /, then the word\n";
  for (const LexiconWord& word : lexicon) {
    std::string field;
    for (const Pronunciation& pron : word.prons) field += (field.empty() ? "" : "/") + JoinPron(pron);
    text += field + " " + word.text + "\n";
  }
  return text;
}

std::string WriteVocabulary(const std::vector<LexiconWord>& lexicon, const std::vector<std::string>* models,
                            const std::string& folder) {
  const std::string syllable_path = folder + "/Syllable";
  const std::string text_path = folder + "/Pron.txt";
  const std::string binary_path = folder + "/Pron";
  // The syllable file comes first: the tree below reads the text file against the table read back
  // from it.
  if (!WriteText(syllable_path, SyllableText(LexiconSyllables(lexicon), models))) {
    return "cannot write " + syllable_path;
  }
  if (!WriteText(text_path, PronunciationText(lexicon))) return "cannot write " + text_path;
  vok::CSyllableTable syllables(syllable_path.c_str());
  if (syllables.status() != 0) return "cannot read back " + syllable_path;
  vok::CLexTree tree(text_path.c_str(), *syllables.syllables(), "-", false);
  // A count other than lexicon.size() means some lines did not become entries, so the ids would no
  // longer match.
  if (tree.status() != 0 || tree.entry_count() != static_cast<int>(lexicon.size())) {
    return "cannot read back " + text_path;
  }
  if (tree.WriteBinary(binary_path.c_str()) != 0) return "cannot write " + binary_path;
  // An empty string means success; each failure returns a message naming the file.
  return {};
}

std::vector<std::string> PronunciationWords(const std::string& pron_text) {
  std::vector<std::string> words;
  std::istringstream lines(pron_text);
  std::string line;
  // The first line is taken as the count header and skipped, whatever it holds.
  bool header = true;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (header) {
      header = false;
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    const std::size_t blank = line.find_last_of(" \t");
    // The word is the text after the last blank or tab; a line with neither is taken whole.
    words.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
  }
  return words;
}

}  // namespace build_language_data
