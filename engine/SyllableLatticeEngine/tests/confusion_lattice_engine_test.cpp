/*
 * Checks ConfusionLatticeEngine against NaiveConfusion, a brute-force version of its entry rules,
 * by comparing the table's entries as multisets, so both missing entries and extra duplicates
 * fail. The random test covers both rule sets over fresh lexicons and confusion maps. The other
 * tests fix exact entries and scores for a small map, check the lattice size and byte limit on a
 * long text, and check loading a confusion file together with the reported memory and header.
 */
#include "engine/SyllableLatticeEngine/confusion_lattice_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/SyllableLatticeEngine/tests/lattice_test_support.h"
#include "engine/core/containers/string_map.h"
#include "engine/core/search/back_trace_table.h"

namespace {

using vok::BackTraceTable;
using vok::ConfusionLatticeEngine;
using vok::StringMap;
// Every entry (frame, start, word, score), once for each rule that made it.
using EntryMap = std::multiset<std::tuple<int, int, int, int>>;

// Records are read by id from 0 to record_count() - 1; the multiset ignores their order but keeps
// how many times each entry occurs.
EntryMap Entries(const BackTraceTable& table) {
  EntryMap entries;
  for (int id = 0; id < table.record_count(); ++id) {
    const vok::BackTraceRecord* r = table.GetRecord(id);
    entries.emplace(static_cast<int>(r->frame), static_cast<int>(r->back), static_cast<int>(r->label),
                    static_cast<int>(r->score));
  }
  return entries;
}

// The entry rules taken literally: every start position of every frame,
// every split, no pruning; every rule that makes a word enters it, so a word
// that several rules make is entered as often.
class NaiveConfusion {
 public:
  // Only references are kept, so the lexicon and the map must outlive this object.
  NaiveConfusion(const vok::CLexicon& lexicon, const StringMap& map) : lexicon_(lexicon), map_(map) {}

  // Only the texts made wholly of values: every split of the substring into
  // keys, each key replaced by each of its values.
  EntryMap RunValuesOnly(const std::string& text) {
    entries_.clear();
    // Both loops step by two bytes, one character, so n is the end byte offset, used as the frame,
    // and s is the start. For example, a four-byte text gives frame 2 from 0, then frame 4 from 0
    // and from 2.
    for (int n = 2; n <= static_cast<int>(text.size()); n += 2) {
      for (int s = 0; s < n; s += 2) {
        frame_ = n;
        start_ = s;
        Compose(text.substr(s, n - s), "", 0);
      }
    }
    return entries_;
  }

  EntryMap Run(const std::string& text) {
    entries_.clear();
    // Unlike the values-only rules, this walks every byte substring, including ones that split a
    // character; such pieces only enter when the lexicon or the map holds them.
    for (int n = 1; n <= static_cast<int>(text.size()); ++n) {
      for (int s = 0; s < n; ++s) {
        frame_ = n;
        start_ = s;
        const std::string x = text.substr(s, n - s);
        // The substring itself is a candidate word with score 0, ahead of any replacement.
        Offer(x, 0);
        Replace(x, "", 0);
      }
    }
    return entries_;
  }

 private:
  // Every candidate found in the lexicon is entered, even if another rule already entered it.
  void Offer(const std::string& text, int score) {
    const uint16_t word = lexicon_.StringToWordID(text.c_str());
    if (word == vok::CLexicon::kNoWord) return;
    entries_.emplace(frame_, start_, static_cast<int>(word), score);
  }
  std::vector<std::pair<std::string, int>> Values(const std::string& key) const {
    std::vector<std::pair<std::string, int>> values;
    // Each key can hold several values; each value's count is its score.
    for (auto* v = map_.Lookup(key.c_str()); v; v = v->next)
      values.emplace_back(v->record->value, v->record->count);
    return values;
  }
  // Tries the whole of x replaced by each of its values, then every even split point: the head
  // replaced with the tail kept literally, the tail replaced with the head kept, and, when both
  // halves have values, the head replaced while the tail is handled again. Example: "s0s1" with s0
  // to t0 (3) and s1 to t1 (1) reaches "t0" + "t1" with score 3 + 1.
  void Replace(const std::string& x, const std::string& prefix, int score) {
    for (const auto& [v, sv] : Values(x)) Offer(prefix + v, score + sv);
    for (std::size_t k = 2; k < x.size(); k += 2) {
      const std::string head = x.substr(0, k), tail = x.substr(k);
      const auto head_values = Values(head), tail_values = Values(tail);
      for (const auto& [v, sv] : head_values) Offer(prefix + v + tail, score + sv);
      for (const auto& [v, sv] : tail_values) Offer(prefix + head + v, score + sv);
      // The recursion into the tail runs only when both halves have values.
      if (head_values.empty() || tail_values.empty()) continue;
      for (const auto& [v, sv] : head_values) Replace(tail, prefix + v, score + sv);
    }
  }

  // Splits `rest` into even-length keys from the left; a key without values ends that path, and
  // when `rest` is used up the joined values are offered with their counts summed.
  void Compose(const std::string& rest, const std::string& prefix, int score) {
    if (rest.empty()) {
      Offer(prefix, score);
      return;
    }
    for (std::size_t k = 2; k <= rest.size(); k += 2) {
      for (const auto& [v, sv] : Values(rest.substr(0, k))) Compose(rest.substr(k), prefix + v, score + sv);
    }
  }

  const vok::CLexicon& lexicon_;
  const StringMap& map_;
  EntryMap entries_;
  // Set by the run loops before each substring and stamped on every entry it produces.
  int frame_ = 0, start_ = 0;
};

// Simplified characters s0..s3 and traditional ones t0..t3, two bytes each.
const char* const kSimplified[] = {"\xB0\xA1", "\xB0\xA2", "\xB0\xA3", "\xB0\xA4"};
const char* const kTraditional[] = {"\xB1\xA1", "\xB1\xA2", "\xB1\xA3", "\xB1\xA4"};

// Between 1 and max_chars two-byte characters; with `traditional_too` false only the first four
// characters can be drawn.
std::string RandomText(std::mt19937* rng, int max_chars, bool traditional_too) {
  std::uniform_int_distribution<int> length(1, max_chars), pick(0, traditional_too ? 7 : 3);
  std::string text;
  for (int n = length(*rng); n > 0; --n) {
    const int c = pick(*rng);
    text += c < 4 ? kSimplified[c] : kTraditional[c - 4];
  }
  return text;
}

// Both rule sets against their literal reference: texts of Simplified
// characters, words of either kind, random confusions.
TEST(ConfusionLatticeEngineTest, EntriesMatchTheRulesOnRandomTexts) {
  struct Case {
    bool values_only;
    unsigned seed;
    int word_chars;
    int text_chars;
  };
  // The values-only case uses longer words and texts.
  for (const Case& c : {Case{false, 21, 3, 5}, Case{true, 38, 4, 6}}) {
    SCOPED_TRACE(c.values_only ? "values only" : "unchanged parts too");
    std::mt19937 rng(c.seed);
    for (int round = 0; round < 12; ++round) {
      std::vector<vok_testing::FixtureWord> words;
      std::set<std::string> seen;
      // Duplicate words are dropped, so a round can load fewer than 40 words.
      for (int i = 0; i < 40; ++i) {
        const std::string w = RandomText(&rng, c.word_chars, true);
        if (seen.insert(w).second) words.push_back({w, 3, 10});
      }
      vok_test::SmallLanguage language;
      ASSERT_TRUE(language.Load(4, std::vector<uint8_t>(16, 10), vok_test::WithSentenceWords(words)));
      BackTraceTable table(2000, 10, 1);
      ConfusionLatticeEngine engine(&table, language.lexicon.get(), nullptr);
      engine.set_values_only(c.values_only);
      std::uniform_int_distribution<int> score(-20, 20);
      for (int i = 0; i < 14; ++i) {
        // Keys are always one or two Simplified characters, and values can be either kind; the
        // same key may be drawn more than once, which gives it several values.
        engine.confusion_map()->Add(RandomText(&rng, 2, false).c_str(), RandomText(&rng, 2, true).c_str(),
                                    score(rng));
      }
      // The reference reads the engine's own map, so both sides see exactly the same confusions.
      NaiveConfusion naive(*language.lexicon, *engine.confusion_map());
      for (int t = 0; t < 10; ++t) {
        const std::string text = RandomText(&rng, c.text_chars, false);
        engine.ProcessText(text.c_str());
        // Compared after each text, so each ProcessText call must leave only that text's entries
        // in the table.
        EXPECT_EQ(Entries(table), c.values_only ? naive.RunValuesOnly(text) : naive.Run(text))
            << "round " << round << " text " << t;
      }
    }
  }
}

// One entry per rule: a word that several rules make is entered as often,
// each time with that rule's score.
TEST(ConfusionLatticeEngineTest, EveryRuleEntersItsWord) {
  const std::string t0 = kTraditional[0], t0t1 = t0 + kTraditional[1];
  const std::string s0 = kSimplified[0], s0s1 = s0 + kSimplified[1];
  vok_test::SmallLanguage language;
  ASSERT_TRUE(language.Load(4, std::vector<uint8_t>(16, 10),
                            vok_test::WithSentenceWords({{t0, 3, 1}, {t0t1, 3, 1}})));
  BackTraceTable table(100, 10, 1);
  ConfusionLatticeEngine engine(&table, language.lexicon.get(), nullptr);
  StringMap& map = *engine.confusion_map();
  map.Add(s0.c_str(), t0.c_str(), 3);
  // A second value for the same key gives the word a second entry, this time with score 7.
  map.Add(s0.c_str(), t0.c_str(), 7);
  map.Add(kSimplified[1], kTraditional[1], 1);
  map.Add(s0s1.c_str(), t0t1.c_str(), 5);
  // s1 alone makes t1, which is not a word, so nothing is entered from start 2.
  ASSERT_EQ(engine.ProcessText(s0s1.c_str()), 0);
  const int word = language.lexicon->StringToWordID(t0.c_str());
  const int pair = language.lexicon->StringToWordID(t0t1.c_str());
  // The character by each of its two values; the pair by its own value and
  // by each combination of the characters' values.
  EXPECT_EQ(
      Entries(table),
      (EntryMap{
          {2, 0, word, 3}, {2, 0, word, 7}, {4, 0, pair, 5}, {4, 0, pair, 3 + 1}, {4, 0, pair, 7 + 1}}));
  // The lattice size counts the five entries listed above.
  EXPECT_EQ(engine.last_lattice_size(), 5);
}

TEST(ConfusionLatticeEngineTest, LongTextStaysFastAndBounded) {
  vok_test::SmallLanguage language;
  std::vector<vok_testing::FixtureWord> words;
  for (const char* t : kTraditional) words.push_back({t, 3, 10});
  words.push_back({std::string(kTraditional[0]) + kTraditional[1], 3, 10});
  ASSERT_TRUE(language.Load(4, std::vector<uint8_t>(16, 10), vok_test::WithSentenceWords(words)));
  BackTraceTable table(20000, 10, 1);
  ConfusionLatticeEngine engine(&table, language.lexicon.get(), nullptr);
  for (int i = 0; i < 4; ++i) engine.confusion_map()->Add(kSimplified[i], kTraditional[i], 0);
  std::string text;
  // 256 characters alternating s0 and s1, 512 bytes in all.
  for (int i = 0; i < 256; ++i) text += kSimplified[i % 2];
  ASSERT_EQ(engine.ProcessText(text.c_str()), 0);
  // Each character and each pair t0 t1 that starts on a character.
  EXPECT_EQ(engine.last_lattice_size(), 256 + 128);
  // One byte past the 512 accepted above makes the call fail.
  EXPECT_EQ(engine.ProcessText((text + "x").c_str()), -1);  // the 513th byte
}

TEST(ConfusionLatticeEngineTest, ReadsTheConfusionFileAndReportsItsMemory) {
  vok_test::SmallLanguage language;
  ASSERT_TRUE(
      language.Load(4, std::vector<uint8_t>(16, 10), vok_test::WithSentenceWords({{kTraditional[0], 3, 1}})));
  const std::string path = vok_test::LatticeTempPath("confusion.txt");
  // The file's first word is taken as the value, and each later word becomes a key for it with
  // count 0, which gives the two keys checked below.
  std::ofstream(path) << kTraditional[0] << " " << kSimplified[0] << " " << kSimplified[1] << "\n";
  BackTraceTable table(100, 10, 1);
  ConfusionLatticeEngine engine(&table, language.lexicon.get(), path.c_str());
  // The file can be removed here because the engine has already read it in its constructor.
  std::remove(path.c_str());
  EXPECT_EQ(engine.confusion_map()->key_count(), 2);
  EXPECT_EQ(engine.confusion_map()->key_capacity() >= ConfusionLatticeEngine::kMapCapacity, true);
  engine.ProcessText(kSimplified[1]);
  EXPECT_EQ(Entries(table), (EntryMap{{2, 0, language.lexicon->StringToWordID(kTraditional[0]), 0}}));
  // The engine's memory is the map's own use plus a fixed 620 bytes.
  EXPECT_EQ(engine.GetMemoryUsage(), engine.confusion_map()->MemoryUse() + 620);
  // The header is written to a scratch stream and read back as text.
  std::FILE* header = vok_test::ScratchStream();
  engine.PrintHeaderTo(header);
  const std::string text = vok_test::ReadWholeStream(header);
  std::fclose(header);
  EXPECT_NE(text.find("Confusion memory:"), std::string::npos);
  EXPECT_NE(text.find("Total memory:                        " + std::to_string(engine.GetMemoryUsage())),
            std::string::npos);
}

}  // namespace
