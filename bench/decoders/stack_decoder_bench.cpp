// The stack decoder on a synthetic lattice of 300 frames x 30 entries over a
// 60,000-word lexicon and a 500-class bigram (decode, N-best, alternatives),
// and on a 40-syllable lattice through a backward pronunciation tree.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/SyllableLatticeEngine/stack_decoder.h"
#include "engine/SyllableLatticeEngine/testing/decoder_workload.h"
#include "engine/core/search/back_trace_table.h"
#include "engine/core/search/hypothesis.h"

namespace {

// Frame and entry counts for the word lattice that BM_Decode, BM_NBest and BM_Alternatives each
// build the same way.
constexpr int kFrames = 300;
constexpr int kEntriesPerFrame = 30;
// Frame count for BM_SyllableLattice only, which fills each of these frames with 10 entries rather
// than kEntriesPerFrame.
constexpr int kSyllableFrames = 40;
using vok_testing::kWorkloadSyllables;
using vok_testing::kWorkloadWords;

// The function-local static builds the language once, on the first call, and every benchmark then
// shares it; its constructor is given a path in the system temp directory.
const vok_testing::DecoderLanguage& TheLanguage() {
  static const vok_testing::DecoderLanguage language(
      (std::filesystem::temp_directory_path() / "stack_decoder_bench_").string());
  return language;
}

// Each benchmark builds its own decoder from the shared language, so a decoder's counters reflect
// only that benchmark's calls.
std::unique_ptr<vok::StackDecoder> Decoder() { return vok_testing::MakeWorkloadDecoder(TheLanguage()); }

void BM_Decode(benchmark::State& state) {
  vok::BackTraceTable table(20000, 10, 1);
  vok_testing::FillWorkloadLattice(&table, kFrames, kEntriesPerFrame, 4, kWorkloadWords, 3);
  auto decoder = Decoder();
  int64_t theories = 0;
  for (auto _ : state) {
    decoder->Decode(&table, nullptr, 300, 5000);
    // The sum over all iterations becomes a per-second figure because kIsRate divides the counter
    // by the elapsed time.
    theories += decoder->theories_extended();
  }
  state.counters["theories/s"] =
      benchmark::Counter(static_cast<double>(theories), benchmark::Counter::kIsRate);
  // The decoder is read after the loop, so these two counters describe the last iteration's decode
  // only.
  state.counters["theories/decode"] = static_cast<double>(decoder->theories_extended());
  state.counters["entries/decode"] = static_cast<double>(decoder->entries_offered());
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

void BM_NBest(benchmark::State& state) {
  vok::BackTraceTable table(20000, 10, 1);
  vok_testing::FillWorkloadLattice(&table, kFrames, kEntriesPerFrame, 4, kWorkloadWords, 3);
  auto decoder = Decoder();
  // Decoding runs once, before the timed loop, so the loop times only the N-best extraction from
  // the finished search.
  decoder->Decode(&table, nullptr, 300, 5000);
  vok::NBestList list(50);
  for (auto _ : state) {
    // The list is reset before every call, so each iteration extracts into a list in the same
    // state.
    list.Reset(0, 1);
    benchmark::DoNotOptimize(decoder->GetNBest(&list, -10000));
  }
  state.counters["sentences"] = list.count();
}
BENCHMARK(BM_NBest)->Unit(benchmark::kMicrosecond);

void BM_Alternatives(benchmark::State& state) {
  vok::BackTraceTable table(20000, 10, 1);
  vok_testing::FillWorkloadLattice(&table, kFrames, kEntriesPerFrame, 4, kWorkloadWords, 3);
  auto decoder = Decoder();
  decoder->Decode(&table, nullptr, 300, 5000);
  // A list of one, so only the best sentence's ids feed GetAlternatives.
  vok::NBestList list(1);
  list.Reset(0, 1);
  decoder->GetNBest(&list, -10000);
  // The id buffer holds kMaxIds + 1 elements, and its full size is passed to GetIds.
  std::vector<uint16_t> ids(static_cast<std::size_t>(vok::Hypothesis::kMaxIds) + 1);
  list.Get(0).GetIds(ids.data(), static_cast<int>(ids.size()));
  // One alternative record more than there are id slots.
  std::vector<vok::CAlternativeList> records(ids.size() + 1);
  for (auto _ : state) benchmark::DoNotOptimize(decoder->GetAlternatives(ids.data(), records.data()));
  state.counters["words"] = ids[0];
}
BENCHMARK(BM_Alternatives)->Unit(benchmark::kMicrosecond);

void BM_SyllableLattice(benchmark::State& state) {
  const vok_testing::DecoderLanguage& language = TheLanguage();
  vok::BackTraceTable table(20000, 10, 1);
  // Syllable entries of one frame each.
  vok_testing::FillWorkloadLattice(&table, kSyllableFrames, 10, 1, kWorkloadSyllables, 0);
  auto decoder = Decoder();
  // This is the only benchmark that passes a pronunciation tree to Decode; the others pass
  // nullptr.
  for (auto _ : state) benchmark::DoNotOptimize(decoder->Decode(&table, language.tree.get(), 300, 5000));
  state.counters["theories/decode"] = static_cast<double>(decoder->theories_extended());
  state.counters["entries/decode"] = static_cast<double>(decoder->entries_offered());
}
BENCHMARK(BM_SyllableLattice)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
