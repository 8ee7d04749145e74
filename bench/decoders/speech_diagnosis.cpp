// speech_diagnosis: where the dictation errors of a set come from. For every
// utterance of a list of the synthetic corpus it decodes the wave through the
// dictation search, and with the folder's models as the engine's database
// scores them it also
//  - forces the reference and the decoded syllables through the models
//    (silence at both ends, the search's insertion penalties): a decoded
//    sentence that the acoustic models score below the reference was chosen
//    by the language model or lost by the search;
//  - decodes the frames with a free loop of all syllables and silence, no
//    language model, the same penalties: what the acoustic models alone give;
//  - counts the errors of both by kind (tone only, initial, final, insertion,
//    deletion);
//  - looks for the reference among the back end's N-best sentences: a
//    reference the acoustic models prefer that is in the list was ranked down
//    by the language model and penalties, one that is not was lost before
//    (the tree search's syllable lattice or the back end's stack search).
//
//   speech_diagnosis --data DIR --corpus DIR [--set trainsub|dev|heldout] [--count N]
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/whole_number.h"
#include "engine/LIB_C_rHMMDataBase/c_r_hmm_data_base.h"
#include "engine/LIB_C_rHMMDataBase/c_r_memory.h"
#include "engine/NetSearchEngine/testing/dictation_beams.h"
#include "engine/core/containers/symbol_table.h"
#include "engine/core/files/resources.h"
#include "engine/core/lexicon/syllable_table.h"
#include "engine/core/scoring/scoring.h"
#include "tools/build_language_data/pinyin.h"
#include "tools/recognize_speech/dictation_recognizer.h"
#include "tools/train_acoustic_model/corpus_list.h"
#include "tools/train_acoustic_model/features.h"
#include "tools/train_acoustic_model/text_file.h"
#include "tools/train_acoustic_model/wave_file.h"

namespace {

namespace fs = std::filesystem;
namespace tam = train_acoustic_model;

// Minus infinity marks a state that no path has reached yet. Every recursion below checks for it
// explicitly before adding a frame score.
constexpr float kNone = -std::numeric_limits<float>::infinity();

// Splits on any run of white space, so leading, trailing or doubled blanks yield no empty words.
// An empty text gives an empty vector.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Rejoins words with single blanks, e.g. {"ni3", "hao3"} gives "ni3 hao3". This is the form that
// PronToModels and the printed lines take.
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

// A unit of the free loop: silence or one syllable, its states in order.
struct Unit {
  // LoopDecode leaves units with an empty name out of the sequence it returns; that is how silence
  // disappears from the loop's output.
  std::string name;  // empty for silence
  std::vector<int> hmms;
  // Subtracted from the previous frame's best exit score when a path enters the unit's first
  // state, not on each frame spent inside it.
  float penalty = 0;  // nats paid on entering
};

// The acoustic scores of one utterance: per frame, per (HMM, state).
class FrameScores {
 public:
  // Scores each distinct HMM of `hmms` once per frame, in the order of first appearance. Repeats
  // are skipped, so the long list built from every syllable costs no extra work. Each frame's
  // stream vectors go to thread 0 of the database, and then the three state scores of every slot
  // are read back. Scores are laid out frame-major: with 2 slots, frame 1, slot 1, state 2 sits at
  // (1*2+1)*3+2 = 11.
  FrameScores(C_rHMMDataBase& db, const tam::Features& raw, const std::vector<int>& hmms) {
    std::vector<int> dims;
    for (const tam::StreamFrames& s : raw.streams) dims.push_back(s.dim);
    // A slot of -1 marks an HMM not passed in; operator() expects only HMMs that were passed to
    // the constructor.
    slot_.assign(static_cast<std::size_t>(db.get_numHMM()), -1);
    for (int h : hmms) {
      if (slot_[static_cast<std::size_t>(h)] >= 0) continue;
      slot_[static_cast<std::size_t>(h)] = static_cast<int>(order_.size());
      order_.push_back(h);
    }
    frames_ = raw.frames;
    // Room for frames × distinct HMMs × 3 states; three states per HMM are assumed here and in
    // every lookup.
    scores_.resize(static_cast<std::size_t>(frames_) * order_.size() * 3);
    for (int t = 0; t < frames_; ++t) {
      std::vector<const float*> vectors;
      for (const tam::StreamFrames& s : raw.streams) vectors.push_back(s.Frame(t));
      // The frame must be assigned before get_StateScore is read, since the state scores are taken
      // for thread 0's current input.
      db.assign_ThreadInput(0, t, {static_cast<int>(dims.size()), dims.data(), vectors.data()});
      for (std::size_t k = 0; k < order_.size(); ++k)
        for (int i = 0; i < 3; ++i)
          scores_[(static_cast<std::size_t>(t) * order_.size() + k) * 3 + static_cast<std::size_t>(i)] =
              db.get_StateScore(order_[k], i, 0);
    }
  }
  int frames() const { return frames_; }
  float operator()(int t, int hmm, int state) const {
    return scores_[(static_cast<std::size_t>(t) * order_.size() +
                    static_cast<std::size_t>(slot_[static_cast<std::size_t>(hmm)])) *
                       3 +
                   static_cast<std::size_t>(state)];
  }

 private:
  std::vector<int> slot_, order_;
  std::vector<float> scores_;
  int frames_ = 0;
};

// Best acoustic score of the HMM sequence over all frames (no transition
// costs, as the search has none), kNone when it does not fit.
float ForcedScore(const FrameScores& scores, const std::vector<int>& hmms) {
  // The HMMs form one left-to-right chain of three states each, so 2 HMMs give 6 states.
  const std::size_t n = hmms.size() * 3;
  std::vector<float> delta(n, kNone);
  for (int t = 0; t < scores.frames(); ++t) {
    // States are visited from last to first so that delta[j - 1] still holds the previous frame's
    // value when state j reads it. Each step either stays in a state or advances by exactly one.
    for (std::size_t j = n; j-- > 0;) {
      float best = delta[j];
      if (j > 0) best = std::max(best, delta[j - 1]);
      // A path can begin only in the first state on the first frame, and it must end in the last
      // state on the last frame. With fewer frames than states the result stays kNone; for
      // example, 6 states over 5 frames.
      if (j == 0 && t == 0) best = 0;
      delta[j] = best == kNone ? kNone : best + scores(t, hmms[j / 3], static_cast<int>(j % 3));
    }
  }
  // The sequence lambda in main always gives at least two HMMs (the silences), so n is at least 3
  // here.
  return delta[n - 1];
}

// The free loop's best unit sequence (silences left out) and its score.
std::vector<std::string> LoopDecode(const FrameScores& scores, const std::vector<Unit>& units, float* score) {
  // One record per frame: the unit with the best exit on that frame, and the index of the record
  // of the frame before that unit was entered (-1 when it was entered on frame 0).
  struct Record {
    int unit, previous;
  };
  std::vector<Record> records;
  std::vector<std::vector<float>> delta(units.size());
  std::vector<std::vector<int>> back(units.size());
  for (std::size_t u = 0; u < units.size(); ++u) {
    delta[u].assign(units[u].hmms.size() * 3, kNone);
    back[u].assign(units[u].hmms.size() * 3, -1);
  }
  // Starting at 0 lets any unit begin on frame 0 after paying its penalty. Later, `entry` holds
  // the previous frame's best exit over all units.
  float entry = 0;
  int entry_back = -1;
  for (int t = 0; t < scores.frames(); ++t) {
    float best_exit = kNone;
    int best_unit = -1, best_back = -1;
    for (std::size_t u = 0; u < units.size(); ++u) {
      std::vector<float>& d = delta[u];
      std::vector<int>& b = back[u];
      for (std::size_t j = d.size(); j-- > 0;) {
        // The back pointer moves with the score it came with, so each state remembers the record
        // of the frame before its unit was entered.
        if (j > 0 && d[j - 1] > d[j]) d[j] = d[j - 1], b[j] = b[j - 1];
        // Entry into a unit's first state competes with staying there; a fresh entry wins only
        // when it is strictly better.
        if (j == 0 && entry != kNone && entry - units[u].penalty > d[0])
          d[0] = entry - units[u].penalty, b[0] = entry_back;
        if (d[j] != kNone) d[j] += scores(t, units[u].hmms[j / 3], static_cast<int>(j % 3));
      }
      // The strict comparison means that on equal exit scores the unit listed first wins.
      if (d.back() > best_exit) best_exit = d.back(), best_unit = static_cast<int>(u), best_back = b.back();
    }
    entry = best_exit;
    entry_back = static_cast<int>(records.size());
    records.push_back({best_unit, best_back});
  }
  *score = entry;
  std::vector<std::string> out;
  // Follows the `previous` links from the last frame's record back to frame 0 and collects names
  // in reverse, hence the reversal below.
  for (int r = entry_back; r >= 0; r = records[static_cast<std::size_t>(r)].previous) {
    const std::string& name = units[static_cast<std::size_t>(records[static_cast<std::size_t>(r)].unit)].name;
    if (!name.empty()) out.push_back(name);
  }
  std::reverse(out.begin(), out.end());
  return out;
}

std::string Toneless(const std::string& s) {
  // Drops one trailing tone digit 1 to 5: "ma3" gives "ma", while "ma" and "er" are returned
  // unchanged.
  return !s.empty() && s.back() >= '1' && s.back() <= '5' ? s.substr(0, s.size() - 1) : s;
}

// Errors by kind, from a minimum edit alignment.
struct Kinds {
  // `words` counts reference syllables, the denominator of the error rate. The other counters
  // split the errors by kind.
  int words = 0, tone = 0, initial = 0, final = 0, both = 0, insertions = 0, deletions = 0;
  // Keys take the form "3>2": the reference's tone digit, then the decoded one.
  std::map<std::string, int> tones;  // "ref tone > hyp tone"
  void Add(const std::vector<std::string>& ref, const std::vector<std::string>& hyp) {
    const std::size_t n = ref.size(), m = hyp.size();
    // Levenshtein table with unit costs for insertion, deletion and substitution, so the total is
    // the minimum number of edits.
    std::vector<std::vector<int>> cost(n + 1, std::vector<int>(m + 1));
    for (std::size_t i = 0; i <= n; ++i) cost[i][0] = static_cast<int>(i);
    for (std::size_t j = 0; j <= m; ++j) cost[0][j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= n; ++i)
      for (std::size_t j = 1; j <= m; ++j)
        cost[i][j] = std::min({cost[i - 1][j] + 1, cost[i][j - 1] + 1,
                               cost[i - 1][j - 1] + (ref[i - 1] == hyp[j - 1] ? 0 : 1)});
    words += static_cast<int>(n);
    std::size_t i = n, j = m;
    // On the way back a diagonal step (match or substitution) is preferred, then a deletion, then
    // an insertion. Among alignments of equal cost this choice decides which kind each error is
    // counted as.
    while (i > 0 || j > 0) {
      if (i > 0 && j > 0 && cost[i][j] == cost[i - 1][j - 1] + (ref[i - 1] == hyp[j - 1] ? 0 : 1)) {
        if (ref[i - 1] != hyp[j - 1]) Substitution(ref[i - 1], hyp[j - 1]);
        --i, --j;
      } else if (i > 0 && cost[i][j] == cost[i - 1][j] + 1) {
        ++deletions, --i;
      } else {
        ++insertions, --j;
      }
    }
  }
  void Substitution(const std::string& r, const std::string& h) {
    const auto rp = build_language_data::SplitSyllable(r), hp = build_language_data::SplitSyllable(h);
    // The checks run in order: same syllable without tone means a tone error only; otherwise same
    // final, then same initial; anything else is counted under both. For example, "ma3" against
    // "ma2" adds one tone error and one count under "3>2".
    if (Toneless(r) == Toneless(h)) {
      ++tone;
      tones[std::string(1, r.back()) + ">" + h.back()]++;
    } else if (rp.final == hp.final) {
      ++initial;
    } else if (rp.initial == hp.initial) {
      ++final;
    } else {
      ++both;
    }
  }
  void Print(const char* title) const {
    // max(1, words) keeps a set with no reference syllables from dividing by zero; it then prints
    // 0 %.
    const int errors = tone + initial + final + both + insertions + deletions;
    std::printf(
        "%s: %.1f %% syllable error of %d: tone only %d, initial only %d, final %d, initial and final %d, "
        "insertions %d, deletions %d\n",
        title, 100.0 * errors / std::max(1, words), words, tone, initial, final, both, insertions, deletions);
    std::printf("   tone confusions (reference>decoded):");
    std::vector<std::pair<int, std::string>> sorted;
    for (const auto& [k, v] : tones) sorted.push_back({v, k});
    // Sorting in reverse puts the most frequent confusions first, with equal counts in descending
    // key order. At most eight are printed.
    std::sort(sorted.rbegin(), sorted.rend());
    for (std::size_t k = 0; k < std::min<std::size_t>(8, sorted.size()); ++k)
      std::printf(" %s %d", sorted[k].second.c_str(), sorted[k].first);
    std::printf("\n");
  }
};

// Where the reference is among the sentences (-1: not there).
int ReferenceRank(const recognize_speech::Dictation& dictation, const std::vector<std::string>& reference) {
  // The match is exact over all syllables, tones included, so a sentence that differs only in a
  // tone is not counted as the reference.
  for (std::size_t k = 0; k < dictation.sentences.size(); ++k)
    if (Words(dictation.sentences[k].syllables) == reference) return static_cast<int>(k);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string data, corpus, set = "dev";
  int count = 50;
  // Flags only come as flag–value pairs, so an even argc (a flag without its value) leads straight
  // to the usage message.
  bool ok = argc % 2 == 1;
  for (int i = 1; ok && i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    const std::string_view value = argv[i + 1];
    if (flag == "--data") {
      data = value;
    } else if (flag == "--corpus") {
      corpus = value;
    } else if (flag == "--set") {
      set = value;
    } else if (flag == "--count") {
      // A value that is not a whole number gives 0, and it is rejected just like a negative or
      // zero count.
      count = wrendle::WholeNumber<int>(value).value_or(0);
      ok = count > 0;
    } else {
      ok = false;
    }
  }
  if (!ok || data.empty() || corpus.empty()) {
    std::fprintf(
        stderr, "usage: speech_diagnosis --data DIR --corpus DIR [--set trainsub|dev|heldout] [--count N]\n");
    return 2;
  }
  recognize_speech::DictationRecognizer recognizer(data);
  if (!recognizer.error().empty()) {
    std::fprintf(stderr, "%s\n", recognizer.error().c_str());
    return 1;
  }
  vok::Resources settings;
  settings.Merge((fs::path(data) / "Resources").string().c_str());
  using P = vok::SearchParameters;
  // The engine's dictation values with the folder's over them, as the
  // recognizer has them.
  P beams = vok_testing::DictationBeams();
  beams.ReadKept(settings, P::kBeamKeys);
  // Both penalties are negated so that the code below can subtract them as costs, in the search's
  // units until divided by lpm.
  const float phone_penalty = static_cast<float>(-beams[P::kPhoneInsertionPenalty]);
  const float syllable_penalty = static_cast<float>(-beams[P::kSyllableInsertionPenalty]);
  // 4 is kept whenever the folder's Resources set no Search/LogProbMultiple.
  float lpm = 4;
  settings.GetFloat("Search", "LogProbMultiple", &lpm);
  C_rMemory memory;
  C_rHMMDataBase db;
  db.set_Memory(&memory);
  if (db.read_file((fs::path(data) / "Speech").string().c_str(), 1, settings) != 0) {
    std::fprintf(stderr, "the models of %s do not load\n", data.c_str());
    return 1;
  }
  vok::CSyllableTable table((fs::path(data) / "Syllable").string().c_str(), db.get_HMMNameTable());
  const int silence = db.get_HMMIndex("SIL");
  // Penalties in nats: the search's units are LogProbMultiple x nats.
  std::vector<Unit> units = {{"", {silence}, phone_penalty / lpm}};
  std::vector<int> all_hmms = {silence};
  const vok::SymbolTable* names = table.syllables();
  for (int s = 0; s < table.syllable_count(); ++s) {
    uint16_t list[8];
    // Syllables without models are left out of the loop, so the loop cannot produce them.
    if (table.GetSyllableModels(s, list, 8) <= 0 || list[0] == 0) continue;
    Unit u{names->GetName(s), {}, 0};
    for (int k = 1; k <= list[0]; ++k) u.hmms.push_back(list[k]);
    // For example, with syllable penalty 30, phone penalty 10 and lpm 4, a two-model syllable
    // costs (30 + 2*10) / 4 = 12.5 nats on entry.
    u.penalty = (syllable_penalty + phone_penalty * static_cast<float>(u.hmms.size())) / lpm;
    all_hmms.insert(all_hmms.end(), u.hmms.begin(), u.hmms.end());
    units.push_back(std::move(u));
  }
  const std::string list_path = (fs::path(corpus) / (set + ".list")).string();
  const auto list_text = tam::ReadText(list_path);
  if (!list_text) {
    std::fprintf(stderr, "cannot read %s\n", list_path.c_str());
    return 1;
  }
  std::set<std::string> inventory;
  for (int s = 0; s < table.syllable_count(); ++s) inventory.insert(names->GetName(s));
  std::vector<std::string> problems;
  // Entries that the parser rejects, for example syllables missing from the table, are reported on
  // stderr and left out.
  std::vector<tam::CorpusEntry> items = tam::ParseCorpusList(*list_text, corpus, inventory, &problems);
  for (const std::string& problem : problems)
    std::fprintf(stderr, "%s: %s (skipped)\n", list_path.c_str(), problem.c_str());
  if (static_cast<int>(items.size()) > count) {
    // Evenly spread over the list (its speakers and clauses).
    std::vector<tam::CorpusEntry> spread;
    for (int k = 0; k < count; ++k)
      spread.push_back(items[items.size() * static_cast<std::size_t>(k) / count]);
    items = spread;
  }
  tam::FeatureExtractor extractor;
  if (!extractor.Setup("")) return 1;
  // Returns silence, the syllables' models, then silence. `phones` counts only the syllable
  // models. If the syllables are empty or PronToModels fails, only the two silences remain.
  const auto sequence = [&](const std::vector<std::string>& syllables, int* phones) {
    std::vector<int> hmms = {silence};
    uint16_t models[512];
    if (!syllables.empty() && table.PronToModels(Joined(syllables).c_str(), models, 512) == 0)
      hmms.insert(hmms.end(), models + 1, models + 1 + models[0]);
    *phones = static_cast<int>(hmms.size()) - 1;
    hmms.push_back(silence);
    return hmms;
  };
  Kinds decoded_kinds, loop_kinds;
  int acoustics_prefer_decoded = 0, acoustics_prefer_reference = 0, right = 0, loop_below_reference = 0;
  int reference_listed = 0, reference_not_listed = 0;
  for (const tam::CorpusEntry& item : items) {
    std::string error;
    const auto samples = tam::ReadWave(item.wave, extractor.SamplingRate(), &error);
    if (!samples) continue;
    auto features = extractor.Extract(*samples, &error);
    if (!features) continue;
    const auto dictation = recognizer.Decode(item.wave, recognize_speech::DictationRecognizer::kNBestChoices);
    const std::vector<std::string> decoded = dictation && !dictation->sentences.empty()
                                                 ? Words(dictation->sentences.front().syllables)
                                                 : std::vector<std::string>();
    int ref_phones = 0, hyp_phones = 0;
    const std::vector<int> ref_hmms = sequence(item.syllables, &ref_phones);
    const std::vector<int> hyp_hmms = sequence(decoded, &hyp_phones);
    // Computed once per utterance for every HMM of every unit, and shared by both forced
    // alignments and the loop.
    const FrameScores scores(db, *features, all_hmms);
    // Charges the same penalties as the loop units: one phone penalty per model plus two for the
    // silences, and one syllable penalty per syllable, scaled to nats by lpm. This makes the
    // forced and loop scores comparable.
    const auto penalised = [&](float acoustic, int phones, std::size_t syllables) {
      return acoustic - (phone_penalty * static_cast<float>(phones + 2) +
                         syllable_penalty * static_cast<float>(syllables)) /
                            lpm;
    };
    const float ref_score = penalised(ForcedScore(scores, ref_hmms), ref_phones, item.syllables.size());
    const float hyp_score = penalised(ForcedScore(scores, hyp_hmms), hyp_phones, decoded.size());
    float loop_score = 0;
    const std::vector<std::string> loop = LoopDecode(scores, units, &loop_score);
    decoded_kinds.Add(item.syllables, decoded);
    loop_kinds.Add(item.syllables, loop);
    if (decoded == item.syllables) {
      ++right;
    } else if (hyp_score > ref_score) {
      ++acoustics_prefer_decoded;
    } else {
      ++acoustics_prefer_reference;
      // Without a dictation result the reference counts as not listed.
      const int rank = dictation ? ReferenceRank(*dictation, item.syllables) : -1;
      if (rank < 0) {
        ++reference_not_listed;
      } else {
        ++reference_listed;
        std::printf("  reference listed at %d, %d below the decoded sentence\n", rank + 1,
                    -dictation->sentences[static_cast<std::size_t>(rank)].score);
      }
    }
    // Counts utterances whose loop score falls more than one nat below the reference's forced
    // score.
    loop_below_reference += loop_score < ref_score - 1.0f;
    std::printf("%s\n  ref  %s (%.1f)\n  dec  %s (%.1f)\n  loop %s (%.1f)\n", item.wave.c_str(),
                Joined(item.syllables).c_str(), ref_score, Joined(decoded).c_str(), hyp_score,
                Joined(loop).c_str(), loop_score);
  }
  // The first summary line splits the misrecognized utterances by which sentence the penalised
  // acoustic scores prefer.
  std::printf(
      "\n%zu utterances: %d decoded right; of the others the acoustic models (with penalties) score "
      "the decoded sentence higher in %d and the reference higher in %d; the loop search found less "
      "than the reference in %d\n",
      items.size(), right, acoustics_prefer_decoded, acoustics_prefer_reference, loop_below_reference);
  std::printf(
      "of the %d the acoustic models decide for the reference, %d have it among the %d best sentences "
      "(ranked down by the language model) and %d do not (lost by the search)\n",
      acoustics_prefer_reference, reference_listed, recognize_speech::DictationRecognizer::kNBestChoices,
      reference_not_listed);
  // The error kinds of the dictation search are printed first, then those of the free loop for
  // comparison.
  decoded_kinds.Print("dictation search with the language model");
  loop_kinds.Print("free syllable loop, acoustic models alone");
  // Releases the database's models before the program exits.
  db.free_all();
  return 0;
}
