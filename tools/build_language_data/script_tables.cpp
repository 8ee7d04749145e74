/*
 * Builds the script converter's character and term tables from "source<TAB>target target..." text
 * tables and three code-page codecs. BuildScriptTables walks every two-byte GB2312 code, collects
 * the Big5 forms of each character with regional variants first, and then lets LineOrder place
 * each Traditional character's preferred Simplified line ahead of the other lines that list it. It
 * then builds terms from Taiwan's phrases and the phrase table, keeps as terms only those the
 * characters' first alternatives do not spell, and trims the terms to the key budget by
 * term_count. CharacterMapText and TermMapText write the result out as text.
 */
#include "tools/build_language_data/script_tables.h"

#include <algorithm>
#include <map>
#include <queue>
#include <set>
#include <unordered_map>

#include "tools/build_language_data/utf8_characters.h"
#include "tools/text_codec/text_codec.h"

namespace build_language_data {

namespace {

using Table = std::map<std::string, std::vector<std::string>, std::less<>>;

// "source<TAB>target target..." lines.
Table ReadTable(std::string_view text) {
  Table table;
  while (!text.empty()) {
    // find gives npos on a last line without a newline; the min turns that into the text's end.
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    // The min empties the text after a last line that has no newline, which ends the loop.
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t tab = line.find('\t');
    // Lines without a tab, or with an empty source, are skipped.
    if (tab == std::string_view::npos || tab == 0) continue;
    // Repeated source lines append to one entry, and a line with nothing after the tab leaves an
    // empty vector, which callers check for.
    std::vector<std::string>& targets = table[std::string(line.substr(0, tab))];
    std::string_view rest = line.substr(tab + 1);
    while (!rest.empty()) {
      const std::size_t blank = std::min(rest.find(' '), rest.size());
      // Runs of blanks add no empty targets.
      if (blank > 0) targets.emplace_back(rest.substr(0, blank));
      rest.remove_prefix(std::min(blank + 1, rest.size()));
    }
  }
  return table;
}

// Whole double-byte characters of a code page.
bool IsDoubleByte(const std::string& bytes) {
  // Odd or empty lengths fail here, and so does any character whose lead byte is below 0x81, which
  // rejects single-byte output such as ASCII; trail bytes are not checked.
  if (bytes.empty() || bytes.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    if (static_cast<unsigned char>(bytes[i]) < 0x81) return false;
  }
  return true;
}

std::string DoubleByte(const tools::TextCodec& codec, const std::string& utf8) {
  const auto bytes = codec.Convert(utf8);
  // A failed conversion and a non-double-byte result both give an empty string.
  return bytes && IsDoubleByte(*bytes) ? *bytes : std::string();
}

// One GB2312 code: its two bytes, its UTF-8 form, and its Big5 alternatives, with big5_utf8
// holding the UTF-8 form of each alternative at the same index.
struct CharacterLine {
  std::string gb;
  std::string utf8;
  std::vector<std::string> big5;
  std::vector<std::string> big5_utf8;
};

// Lines in an order where each Traditional character's preferred Simplified
// line comes before the other lines that list it (code order otherwise).
std::vector<std::size_t> LineOrder(const std::vector<CharacterLine>& lines, const Table& reverse) {
  // A graph for Kahn's ordering: after[i] holds the lines that must follow line i, and before[j]
  // counts the lines that must come before line j.
  std::map<std::string, std::vector<std::size_t>> listing;  // Big5 character -> lines
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (const std::string& t : lines[i].big5) listing[t].push_back(i);
  std::unordered_map<std::string, std::size_t> line_of;  // UTF-8 Simplified character -> line
  for (std::size_t i = 0; i < lines.size(); ++i) line_of.emplace(lines[i].utf8, i);
  std::vector<std::set<std::size_t>> after(lines.size());
  std::vector<int> before(lines.size(), 0);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (std::size_t k = 0; k < lines[i].big5.size(); ++k) {
      const std::vector<std::size_t>& others = listing[lines[i].big5[k]];
      // A Traditional character that only one line lists needs no ordering.
      if (others.size() < 2) continue;
      // The preferred line of this Traditional character: the reverse
      // table's first Simplified form, or the character itself.
      const auto r = reverse.find(lines[i].big5_utf8[k]);
      const std::string& preferred =
          r != reverse.end() && !r->second.empty() ? r->second[0] : lines[i].big5_utf8[k];
      const auto p = line_of.find(preferred);
      // Only the preferred line gets edges, and only if it is a GB2312 line; when the preferred
      // form has no line, the character adds no constraint.
      if (p == line_of.end() || p->second != i) continue;
      for (std::size_t other : others) {
        // insert().second keeps a pair reached through two shared characters from being counted
        // twice in before.
        if (other != i && after[i].insert(other).second) ++before[other];
      }
    }
  }
  // A min-heap, so lines that are ready leave in code order.
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (before[i] == 0) ready.push(i);
  std::vector<std::size_t> order;
  std::vector<bool> placed(lines.size(), false);
  while (order.size() < lines.size()) {
    if (ready.empty()) {
      // A cycle of preferences: the first unplaced line breaks it.
      for (std::size_t i = 0; i < lines.size(); ++i)
        if (!placed[i]) {
          // Forcing the lowest unplaced line ready lets the loop go on; its remaining edges no
          // longer hold it back.
          before[i] = 0;
          ready.push(i);
          break;
        }
    }
    const std::size_t i = ready.top();
    ready.pop();
    // A line may be reached again after it has been placed; it is skipped.
    if (placed[i]) continue;
    placed[i] = true;
    order.push_back(i);
    for (std::size_t next : after[i])
      if (--before[next] == 0 && !placed[next]) ready.push(next);
  }
  return order;
}

}  // namespace

RegionalVariants::RegionalVariants(std::string_view table) {
  for (const auto& [character, variants] : ReadTable(table)) {
    // Only each character's first variant is kept. variants_ follows the map's byte order of the
    // characters.
    if (!variants.empty()) variants_.emplace_back(character, variants[0]);
  }
}

std::string RegionalVariants::Apply(std::string_view utf8) const {
  std::string out(utf8);
  for (const auto& [character, variant] : variants_) {
    // The search resumes after the inserted variant, so a variant is never rescanned: "衣裏着裏"
    // becomes "衣裡著裡".
    for (std::size_t at = out.find(character); at != std::string::npos; at = out.find(character, at + variant.size()))
      out.replace(at, character.size(), variant);
  }
  return out;
}

ScriptTables BuildScriptTables(const ScriptTableSources& sources, const tools::TextCodec& gb_to_utf8,
                               const tools::TextCodec& utf8_to_gb, const tools::TextCodec& utf8_to_big5,
                               int max_keys, const std::function<int64_t(const std::string&)>& term_count) {
  const Table characters = ReadTable(sources.characters);
  const Table reverse = ReadTable(sources.reverse);
  const RegionalVariants regional(sources.variants);
  std::vector<CharacterLine> lines;
  // Lead bytes A1 to F7 and trail bytes A1 to FE give 87 × 94 = 8178 codes; codes the codec cannot
  // convert are skipped.
  for (int lead = 0xA1; lead <= 0xF7; ++lead) {
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      CharacterLine line;
      line.gb = {static_cast<char>(lead), static_cast<char>(trail)};
      const auto utf8 = gb_to_utf8.Convert(line.gb);
      if (!utf8 || utf8->empty()) continue;
      line.utf8 = *utf8;
      const auto listed = characters.find(line.utf8);
      std::vector<std::string> alternatives;
      // A character the table does not list is its own only form.
      for (const std::string& form :
           listed != characters.end() ? listed->second : std::vector<std::string>{line.utf8}) {
        const std::string variant = regional.Apply(form);
        // A regional variant goes just ahead of its form: 里 with forms 裏 and 里, and 裏 varying to
        // 裡, gives 裡, 裏, 里.
        if (variant != form) alternatives.push_back(variant);
        alternatives.push_back(form);
      }
      for (const std::string& alternative : alternatives) {
        const std::string big5 = DoubleByte(utf8_to_big5, alternative);
        // A form is kept only if it has a two-byte Big5 code not already taken. For 着 with forms 着
        // and 著, and 着 varying to 著, the list 著, 着, 著 leaves only 著.
        if (big5.size() != 2 || std::find(line.big5.begin(), line.big5.end(), big5) != line.big5.end())
          continue;
        line.big5.push_back(big5);
        line.big5_utf8.push_back(alternative);
      }
      lines.push_back(std::move(line));
    }
  }
  ScriptTables tables;
  std::unordered_map<std::string, std::string> first_alternative;
  // Each character line with alternatives uses one key, so max_terms can end up below zero.
  int max_terms = max_keys;
  for (std::size_t i : LineOrder(lines, reverse)) {
    if (!lines[i].big5.empty()) --max_terms;
    if (!lines[i].big5.empty()) first_alternative.emplace(lines[i].gb, lines[i].big5[0]);
    // Lines with no Big5 form stay too, so the table holds every convertible GB2312 code in
    // LineOrder's order.
    tables.characters.emplace_back(lines[i].gb, lines[i].big5);
  }

  // Taiwan's words first: their spelling holds where the phrase table
  // writes the same Simplified text otherwise.
  std::vector<std::pair<std::string, std::string>> phrases;  // UTF-8 Simplified, Traditional
  // The mainland word is not used. The Simplified spelling comes from the Taiwan writing one
  // character at a time, by the reverse table's first form or the character itself: 游標 gives 游标
  // when only 標 is a key.
  for (const auto& [mainland, taiwan] : ReadTable(sources.taiwan_phrases)) {
    if (taiwan.empty()) continue;
    std::string simplified;
    for (std::size_t k = 0; k < taiwan[0].size();) {
      const std::size_t length = CharacterBytes(static_cast<unsigned char>(taiwan[0][k]));
      const std::string character = taiwan[0].substr(k, length);
      const auto r = reverse.find(character);
      simplified += r != reverse.end() && !r->second.empty() ? r->second[0] : character;
      k += length;
    }
    phrases.emplace_back(simplified, taiwan[0]);
  }
  for (const auto& [simplified, traditional] : ReadTable(sources.phrases)) {
    if (!traditional.empty()) phrases.emplace_back(simplified, traditional[0]);
  }
  std::set<std::string> seen;
  // Taiwan's phrases come first, so seen lets their writing win over the phrase table's for the
  // same GB2312 text.
  for (const auto& [simplified, traditional] : phrases) {
    const std::string gb = DoubleByte(utf8_to_gb, simplified);
    const std::string big5 = DoubleByte(utf8_to_big5, regional.Apply(traditional));
    // A phrase is dropped if GB2312 cannot spell it or if its Big5 form differs in length.
    if (gb.empty() || big5.size() != gb.size() || !seen.insert(gb).second) continue;
    // A term the characters' first alternatives already give adds nothing.
    std::string by_characters;
    for (std::size_t k = 0; k < gb.size(); k += 2) {
      const auto first = first_alternative.find(gb.substr(k, 2));
      // A character without alternatives stops the build here; the shorter result then differs
      // from big5, so the phrase becomes a term.
      if (first == first_alternative.end()) break;
      by_characters += first->second;
    }
    if (by_characters != big5) {
      tables.terms.emplace_back(gb, big5);
    } else if (gb.size() > 2) {
      tables.phrases_by_characters.emplace_back(gb, big5);
    }
  }
  if (static_cast<int>(tables.terms.size()) > max_terms) {
    // stable_sort puts the highest term_count first and keeps table order among ties; term_count
    // is called on every comparison.
    std::stable_sort(tables.terms.begin(), tables.terms.end(), [&](const auto& a, const auto& b) {
      return term_count(a.second) > term_count(b.second);
    });
    // A negative budget clears all terms.
    tables.terms.resize(static_cast<std::size_t>(std::max(max_terms, 0)));
  }
  // The final order is by GB2312 bytes, then by Big5 bytes.
  std::sort(tables.terms.begin(), tables.terms.end());
  return tables;
}

std::string CharacterMapText(const ScriptTables& tables) {
  std::string text;
  for (const auto& [gb, alternatives] : tables.characters) {
    // A code with no Big5 form is still written, as its GB2312 bytes alone.
    text += gb;
    for (const std::string& alternative : alternatives) text += alternative;
    text += '\n';
  }
  return text;
}

std::string TermMapText(const ScriptTables& tables) {
  std::string text;
  // A single blank separates the GB2312 term from the Big5 term.
  for (const auto& [gb, big5] : tables.terms) text += gb + " " + big5 + "\n";
  return text;
}

}  // namespace build_language_data
