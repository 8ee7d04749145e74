// keyboard_bench: the engine's keyboard system on held-out text of several
// registers, beside a baseline and the open pinyin converters of this
// machine, all in one run.
//
//   keyboard_bench [--data FOLDER] [--set NAME=FILE ...] [--count N] [--latency-sentences M]
//                  [--no-peer] [--errors] [--development] [--diagnose] [--search BEAM,N]
//
// The held-out sets (tools/prepare_heldout_text.sh, from packages that no
// generator reads; by default documentation, desktop help, fiction, sayings
// and encyclopedic prose) are turned into toneless full pinyin through the
// folder's lexicon; every converter gets the same key strings. Accuracy per
// set: character accuracy of the best sentence (one minus edit distance over
// length), exact sentences, and for the engine whether the reference is among
// its 10 best; the engine with short-hand typing as the folder sets it, and
// the other way. "all sets" is the mean of the sets' figures, each register
// weighing the same. Latency: the whole conversion that the keyboard
// controller queues after every key, timed (processor time of the converting
// thread) for every prefix of the key strings of M sentences spread over the
// sets (none when M is 0). --errors lists the engine's wrong sentences on
// stderr (set, reference, best sentence, keys). --development measures on the
// usable sentences between those of the evaluation (an even spread of N over
// the rest), for choosing settings without looking at the evaluation
// sentences. --diagnose tells, per set, where the engine's wrong sentences
// (short-hand as the folder sets it) went wrong (keyboard_error_sources.h).
// --search BEAM,N replaces the keyboard controller's stack beam and N-best
// length, to measure what they cost.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/cpu_time.h"
#include "bench/decoders/character_accuracy.h"
#include "bench/decoders/keyboard_error_sources.h"
#include "bench/decoders/lexicon_readings.h"
#include "bench/decoders/pinyin_peers.h"
#include "bench/percentile.h"
#include "common/whole_number.h"
#include "engine/SyllableLatticeEngine/p2h_system.h"
#include "engine/SyllableLatticeEngine/pl_engine.h"
#include "tools/pinyin2hanzi/pinyin_converter.h"
#include "tools/text_codec/text_codec.h"

namespace {

struct Sentence {
  std::string utf8;
  std::string gb;
  std::vector<std::string> syllables;
  std::string keys;
};

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct HeldOutSet {
  std::string name;
  std::string path;
  std::vector<Sentence> sentences;
  std::size_t usable = 0;
};

// One converter's figures on every set, and their mean.
struct Row {
  std::string name;
  std::vector<double> accuracy, exact, recall, ms;
};

void PrintRow(const char* set, const char* name, double accuracy, double exact, double recall, double ms) {
  char recall_text[32] = "-";
  if (recall >= 0) std::snprintf(recall_text, sizeof recall_text, "%.1f %%", 100 * recall);
  std::printf("| %-14s | %-40s | %6.1f %% | %6.1f %% | %8s | %8.2f |\n", set, name, 100 * accuracy, 100 * exact,
              recall_text, ms);
}

double Mean(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

// An even spread of `count` over the usable sentences (at most half of them,
// so that a small set keeps as many development sentences); with
// `development`, an even spread over the sentences that spread left out.
std::vector<Sentence> Pick(std::vector<Sentence> usable, std::size_t count, bool development) {
  count = std::min(count, usable.size() / 2);
  std::vector<Sentence> picked;
  std::vector<bool> evaluated(usable.size(), false);
  const double step = std::max(1.0, static_cast<double>(usable.size()) / static_cast<double>(count));
  for (double k = 0; k < static_cast<double>(usable.size()) && picked.size() < count; k += step) {
    evaluated[static_cast<std::size_t>(k)] = true;
    picked.push_back(usable[static_cast<std::size_t>(k)]);
  }
  if (!development) return picked;
  std::vector<Sentence> others;
  for (std::size_t i = 0; i < usable.size(); ++i) {
    if (!evaluated[i]) others.push_back(std::move(usable[i]));
  }
  picked.clear();
  const double other_step = std::max(1.0, static_cast<double>(others.size()) / static_cast<double>(count));
  for (double k = 0; k < static_cast<double>(others.size()) && picked.size() < count; k += other_step)
    picked.push_back(std::move(others[static_cast<std::size_t>(k)]));
  return picked;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = WRENDLE_KEYBOARD_DATA_DIR;
  std::vector<HeldOutSet> sets;
  std::size_t count = 1000;
  std::size_t latency_sentences = 400;
  bool peers_wanted = true;
  bool show_errors = false;
  bool development = false;
  bool diagnose = false;
  int search_beam = 0, search_nbest = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--data" && i + 1 < argc) {
      folder = argv[++i];
    } else if (a == "--set" && i + 1 < argc && std::string_view(argv[i + 1]).find('=') != std::string_view::npos) {
      const std::string set = argv[++i];
      sets.push_back({set.substr(0, set.find('=')), set.substr(set.find('=') + 1), {}, 0});
    } else if (a == "--count" && i + 1 < argc && wrendle::WholeNumber<std::size_t>(argv[i + 1])) {
      count = *wrendle::WholeNumber<std::size_t>(argv[++i]);
    } else if (a == "--latency-sentences" && i + 1 < argc && wrendle::WholeNumber<std::size_t>(argv[i + 1])) {
      latency_sentences = *wrendle::WholeNumber<std::size_t>(argv[++i]);
    } else if (a == "--no-peer") {
      peers_wanted = false;
    } else if (a == "--errors") {
      show_errors = true;
    } else if (a == "--development") {
      development = true;
    } else if (a == "--diagnose") {
      diagnose = true;
    } else if (a == "--search" && i + 1 < argc &&
               std::sscanf(argv[i + 1], "%d,%d", &search_beam, &search_nbest) == 2) {
      ++i;
    } else {
      std::cerr << "usage: keyboard_bench [--data FOLDER] [--set NAME=FILE ...] [--count N] "
                   "[--latency-sentences M] [--no-peer] [--errors] [--development] [--diagnose] "
                   "[--search BEAM,N]\n";
      return 2;
    }
  }
  if (sets.empty()) {
    for (const auto& [name, file] : {std::pair{"documentation", "simplified.txt"},
                                     std::pair{"desktop help", "desktop-help.txt"}, std::pair{"fiction", "fiction.txt"},
                                     std::pair{"sayings", "sayings.txt"}, std::pair{"encyclopedic", "encyclopedic.txt"}})
      sets.push_back({name, std::string(WRENDLE_HELDOUT_DIR "/") + file, {}, 0});
  }
  bench::LexiconReadings readings;
  tools::PinyinConverter converter(folder);
  const tools::TextCodec to_gb("UTF-8", "GB2312"), to_utf8("GB2312", "UTF-8");
  converter.OverrideSearch(search_beam, search_nbest);
  if (!readings.Load(folder) || !converter.ok()) {
    std::cerr << "keyboard_bench: the keyboard data of " << folder << " does not load\n";
    return 1;
  }
  for (HeldOutSet& set : sets) {
    std::ifstream input(set.path);
    std::vector<Sentence> usable;
    for (std::string line; std::getline(input, line);) {
      const auto gb = to_gb.Convert(line);
      if (!gb) continue;
      auto syllables = readings.Syllables(*gb);
      if (!syllables) continue;
      const std::string keys = bench::JoinedKeys(*syllables);
      usable.push_back({line, *gb, std::move(*syllables), keys});
    }
    if (usable.size() < 2) {
      std::cerr << "keyboard_bench: fewer than two usable sentences in " << set.path << "\n";
      return 1;
    }
    set.usable = usable.size();
    set.sentences = Pick(std::move(usable), count, development);
  }
  std::printf("keyboard_bench: held-out %ssentences, toneless full pinyin\n", development ? "development " : "");
  for (const HeldOutSet& set : sets) {
    std::size_t characters = 0;
    for (const Sentence& s : set.sentences) characters += s.gb.size() / 2;
    std::printf("  %-14s %5zu sentences, %6zu characters (%zu usable of %s)\n", set.name.c_str(),
                set.sentences.size(), characters, set.usable, set.path.c_str());
  }

  std::vector<Row> rows;
  // The folder's short-hand setting first, then the other one: the peers
  // convert full pinyin only.
  vok::CPLEngine& keys_engine = *converter.system().keyboard_engine();
  const bool folder_short_hand = keys_engine.short_hand();
  bench::KeyboardErrorSources sources(converter.system(), diagnose ? WRENDLE_STATISTICS_WORDS : "");
  std::vector<bench::KeyboardErrorSources::Counts> diagnosis;
  for (const bool short_hand : {folder_short_hand, !folder_short_hand}) {
    keys_engine.set_short_hand(short_hand);
    Row row{short_hand ? "engine (P2HSystem), short-hand on" : "engine (P2HSystem), short-hand off", {}, {}, {}, {}};
    for (const HeldOutSet& set : sets) {
      bench::CharacterAccuracy engine;
      int in_top10 = 0;
      const auto started = Clock::now();
      for (const Sentence& s : set.sentences) {
        const tools::PinyinConverter::Result result = converter.Convert(s.keys, 10);
        const std::string best = result.sentences.empty() ? std::string() : result.sentences[0];
        const std::string best_utf8 = to_utf8.ConvertLossy(best, "?");
        engine.Add(s.utf8, best_utf8);
        if (diagnose && short_hand == folder_short_hand) sources.Add(s.gb, best);
        if (show_errors && short_hand == folder_short_hand && best_utf8 != s.utf8)
          std::fprintf(stderr, "%s\t%s\t%s\t%s\n", set.name.c_str(), s.utf8.c_str(), best_utf8.c_str(),
                       s.keys.c_str());
        if (std::find(result.sentences.begin(), result.sentences.end(), s.gb) != result.sentences.end())
          ++in_top10;
      }
      const double n = static_cast<double>(set.sentences.size());
      row.accuracy.push_back(engine.accuracy());
      row.exact.push_back(engine.exact());
      row.recall.push_back(in_top10 / n);
      row.ms.push_back(Milliseconds(Clock::now() - started) / n);
      if (diagnose && short_hand == folder_short_hand) diagnosis.push_back(sources.Take());
    }
    rows.push_back(std::move(row));
  }
  keys_engine.set_short_hand(folder_short_hand);
  {
    Row row{"baseline: commonest character of each syllable", {}, {}, {}, {}};
    for (const HeldOutSet& set : sets) {
      bench::CharacterAccuracy baseline;
      for (const Sentence& s : set.sentences)
        baseline.Add(s.utf8, to_utf8.ConvertLossy(readings.Baseline(s.syllables), "?"));
      row.accuracy.push_back(baseline.accuracy());
      row.exact.push_back(baseline.exact());
      row.recall.push_back(-1);
      row.ms.push_back(0);
    }
    rows.push_back(std::move(row));
  }
  if (peers_wanted) {
    const std::string work = (std::filesystem::temp_directory_path() / "keyboard_bench_peers").string();
    for (const auto& peer : bench::MakePinyinPeers(work)) {
      Row row{peer->name(), {}, {}, {}, {}};
      for (const HeldOutSet& set : sets) {
        bench::CharacterAccuracy accuracy;
        const auto peer_started = Clock::now();
        for (const Sentence& s : set.sentences) accuracy.Add(s.utf8, peer->Convert(s.keys));
        row.accuracy.push_back(accuracy.accuracy());
        row.exact.push_back(accuracy.exact());
        row.recall.push_back(-1);
        row.ms.push_back(Milliseconds(Clock::now() - peer_started) / static_cast<double>(set.sentences.size()));
      }
      rows.push_back(std::move(row));
    }
  }
  std::printf("| %-14s | %-40s | %8s | %8s | %8s | %8s |\n", "set", "converter", "char acc", "exact", "top-10",
              "ms/sent");
  std::printf("|----------------|%s|----------|----------|----------|----------|\n", std::string(42, '-').c_str());
  for (std::size_t k = 0; k <= sets.size(); ++k) {
    for (const Row& row : rows) {
      if (k < sets.size()) {
        PrintRow(row.name == rows.front().name ? sets[k].name.c_str() : "", row.name.c_str(), row.accuracy[k],
                 row.exact[k], row.recall[k], row.ms[k]);
      } else {
        PrintRow(row.name == rows.front().name ? "all sets" : "", row.name.c_str(), Mean(row.accuracy),
                 Mean(row.exact), row.recall[0] < 0 ? -1 : Mean(row.recall), Mean(row.ms));
      }
    }
  }

  if (diagnose) {
    std::printf("\nwhere the engine's wrong sentences went wrong (short-hand %s; in N-best: the reference was\n"
                "among the search's N-best sentences; page: ref / got: it was not, and the page model alone\n"
                "prefers the reference / the sentence chosen; words missing: reference words only the\n"
                "statistics' larger word list holds):\n"
                "| %-14s | %6s | %9s | %9s | %9s | %9s | %14s | %16s |\n"
                "|----------------|--------|-----------|-----------|-----------|-----------|----------------|------------------|\n",
                folder_short_hand ? "on" : "off", "set", "wrong", "in N-best", "page: ref", "page: got", "unscored",
                "words missing", "wrong, missing");
    for (std::size_t k = 0; k < diagnosis.size(); ++k) {
      const auto& c = diagnosis[k];
      const auto share = [](int part, int whole) { return whole > 0 ? 100.0 * part / whole : 0.0; };
      std::printf("| %-14s | %6d | %7.1f %% | %7.1f %% | %7.1f %% | %7.1f %% | %5.1f %% (%4d) | %6.1f %% (%4d) |\n",
                  sets[k].name.c_str(), c.wrong, share(c.rescoring, c.wrong), share(c.search, c.wrong),
                  share(c.model, c.wrong), share(c.unscored, c.wrong), share(c.missing, c.words), c.missing,
                  share(c.wrong_missing, c.wrong), c.wrong_missing);
    }
  }

  if (latency_sentences == 0) return 0;  // no timing asked for

  // The controller converts the whole key buffer again after every key.
  std::vector<const Sentence*> timed_sentences;
  for (const HeldOutSet& set : sets)
    for (const Sentence& s : set.sentences) timed_sentences.push_back(&s);
  const std::size_t every = std::max<std::size_t>(1, timed_sentences.size() / latency_sentences);
  for (const bool short_hand : {folder_short_hand, !folder_short_hand}) {
    keys_engine.set_short_hand(short_hand);
    std::vector<double> latencies;
    std::size_t timed = 0;
    for (std::size_t i = 0; i < timed_sentences.size() && timed < latency_sentences; i += every, ++timed) {
      const std::string& keys = timed_sentences[i]->keys;
      for (std::size_t n = 1; n <= keys.size(); ++n) {
        const double t0 = 1e3 * bench::ThreadCpuSeconds();
        converter.Convert(std::string_view(keys).substr(0, n), 10);
        latencies.push_back(1e3 * bench::ThreadCpuSeconds() - t0);
      }
    }
    std::printf(
        "%sfull conversion after each key (short-hand %s), processor time: %zu runs over %zu sentences: "
        "median %.2f ms, p95 %.2f ms, max %.2f ms (targets: median <= 5 ms, p95 <= 15 ms)\n",
        short_hand == folder_short_hand ? "\n" : "", short_hand ? "on" : "off", latencies.size(), timed,
        bench::Percentile(latencies, 0.5), bench::Percentile(latencies, 0.95),
        bench::Percentile(latencies, 1.0));
  }
  return 0;
}
