#include "tools/build_dictionaries/dictionary_builder.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "common/parallel_for.h"
#include "kernel/cell.h"
#include "kernel/cell_analysis.h"
#include "kernel/cluster_file.h"
#include "kernel/code_page.h"
#include "kernel/feature_distance.h"
#include "kernel/feature_file.h"
#include "kernel/kernel_core.h"
#include "kernel/olzun.h"
#include "kernel/segment_distance.h"
#include "kernel/segment_extractor.h"
#include "kernel/segment_list_file.h"
#include "platform/file_access.h"
#include "tools/build_dictionaries/ink_synthesis.h"
#include "tools/build_dictionaries/variant_groups.h"

namespace build_dictionaries {
namespace {

constexpr std::array<std::int32_t, 5> kBounds = {0, 80, 144, 184, 224};
constexpr std::int32_t kFirstStageCapacity = 5000;
constexpr std::int32_t kMergedClusters = 15;
constexpr std::int32_t kTolerance = 5;

struct AnalysedSample {
  bool usable = false;
  std::size_t character = 0;
  std::uint16_t code = 0;
  std::size_t variant = 0;
  kernel::RawFeatures raw{};
  kernel::SegmentList segments;
  std::vector<std::uint8_t> fine;
  std::vector<std::uint8_t> coarse;
};

kernel::DictionaryLayout UnitLayout(kernel::CodePage code_page) {
  kernel::DictionaryLayout layout;
  layout.code_page = code_page;
  layout.bounds = kBounds;
  layout.fine_divisors.assign(kernel::kFineFeatureCount, 1);
  layout.coarse_divisors.assign(kernel::kCoarseFeatureCount, 1);
  return layout;
}

void Analyse(AnalysedSample& sample, std::span<const wrendle::StrokeEntry> ink,
             const kernel::DictionaryLayout& layout) {
  const auto view = wrendle::StrokeListView::Parse(ink);
  if (!view) return;
  const std::optional<kernel::Cell> cell = kernel::TakeCell(*view);
  if (!cell) return;
  const auto quick =
      kernel::ExtractSegments(kernel::SegmentMode::kQuick, cell->points, kernel::kKernelSegmentLimit);
  const kernel::CellAnalysis analysis =
      kernel::AnalyzeCell(*cell, quick.segments, layout, kernel::kKernelSegmentLimit);
  sample.raw = analysis.raw;
  sample.segments = analysis.segments;
  sample.usable = true;
}

// Divisors that bring all but the top percent of each value into a byte.
std::vector<std::uint16_t> Divisors(const std::vector<AnalysedSample>& samples, unsigned jobs) {
  std::vector<std::uint16_t> divisors(kernel::kFineFeatureCount, 1);
  if (samples.empty()) return divisors;
  wrendle::ParallelFor(kernel::kFineFeatureCount, jobs, [&](std::size_t j) {
    std::vector<std::int32_t> values;
    values.reserve(samples.size());
    for (const AnalysedSample& s : samples) values.push_back(s.raw[j]);
    const std::size_t at = values.size() * 99 / 100;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    const std::int64_t high = std::max<std::int32_t>(values[at], 1);
    divisors[j] = static_cast<std::uint16_t>(std::clamp<std::int64_t>((high + 254) / 255, 1, 65535));
  });
  return divisors;
}

// Cluster centroids in one block, one after another, so that the searches
// for the nearest one run through contiguous bytes.
class Centroids {
 public:
  Centroids() = default;
  Centroids(std::size_t count, std::size_t width) : width_(width), bytes_(count * width) {}

  std::size_t size() const { return width_ == 0 ? 0 : bytes_.size() / width_; }
  std::span<std::uint8_t> operator[](std::size_t k) { return {&bytes_[k * width_], width_}; }
  std::span<const std::uint8_t> operator[](std::size_t k) const { return {&bytes_[k * width_], width_}; }

  // The centroid nearest to `vector` by `distance` (centroid, vector,
  // width); the first of equally near ones.
  template <typename Distance>
  std::size_t Nearest(std::span<const std::uint8_t> vector, Distance distance) const {
    std::size_t nearest = 0;
    std::int64_t least = std::numeric_limits<std::int64_t>::max();
    for (std::size_t k = 0; k < size(); ++k) {
      const std::int64_t d = distance(&bytes_[k * width_], vector.data(), width_);
      if (d < least) {
        least = d;
        nearest = k;
      }
    }
    return nearest;
  }

 private:
  std::size_t width_ = 0;
  std::vector<std::uint8_t> bytes_;
};

// The kernel's cluster screening distance of a coarse vector, and the
// k-means one.
constexpr auto kScreeningDistance = [](const std::uint8_t* centroid, const std::uint8_t* vector,
                                       std::size_t width) {
  return kernel::HalvedSquaredDifferenceSum(centroid, vector, width) / 128;
};
constexpr auto kSquaredDistance = [](const std::uint8_t* centroid, const std::uint8_t* vector,
                                     std::size_t width) {
  return kernel::SquaredDifferenceSum(centroid, vector, width);
};

Centroids KMeans(const std::vector<const AnalysedSample*>& samples, std::size_t k_count, int iterations,
                 unsigned jobs) {
  Centroids centroids(k_count, kernel::kCoarseFeatureCount);
  for (std::size_t k = 0; k < k_count; ++k) {
    const std::vector<std::uint8_t>& start = samples[k * samples.size() / k_count]->coarse;
    std::copy(start.begin(), start.end(), centroids[k].begin());
  }
  std::vector<std::size_t> assignment(samples.size());
  for (int iteration = 0; iteration < iterations; ++iteration) {
    wrendle::ParallelFor(samples.size(), jobs, [&](std::size_t i) {
      assignment[i] = centroids.Nearest(samples[i]->coarse, kSquaredDistance);
    });
    std::vector<std::vector<std::int64_t>> sums(k_count,
                                                std::vector<std::int64_t>(kernel::kCoarseFeatureCount));
    std::vector<std::int64_t> counts(k_count);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      ++counts[assignment[i]];
      for (std::size_t j = 0; j < kernel::kCoarseFeatureCount; ++j)
        sums[assignment[i]][j] += samples[i]->coarse[j];
    }
    for (std::size_t k = 0; k < k_count; ++k) {
      if (counts[k] == 0) continue;
      for (std::size_t j = 0; j < kernel::kCoarseFeatureCount; ++j) {
        centroids[k][j] = static_cast<std::uint8_t>((sums[k][j] + counts[k] / 2) / counts[k]);
      }
    }
  }
  return centroids;
}

// The records of one character: per group of its samples, the members' mean
// fine vector and the medoid's segments.
struct CharacterRecords {
  std::vector<kernel::FeatureRecord> records;
  std::vector<kernel::SegmentList> lists;
  std::vector<std::size_t> record_of_sample;  // per sample of the character, its record
};

// The segment lists of a group's record, by the distance with which
// re-ranking compares a cell with a record's lists: the member's list that
// lies nearest the others first, then each time the list farthest from
// those taken, so that a record's lists cover the ways its writers joined
// and broke strokes. Lists that re-ranking cannot compare (empty, or of 45
// segments and more) are taken last.
std::vector<kernel::SegmentList> GroupLists(std::span<const AnalysedSample> samples,
                                            const std::vector<std::size_t>& indices,
                                            const std::vector<std::size_t>& members, std::size_t count) {
  const auto list_of = [&](std::size_t m) -> const kernel::SegmentList& {
    return samples[indices[m]].segments;
  };
  const auto comparable = [](const kernel::SegmentList& list) {
    return !list.empty() && list.size() < kernel::kMaxComparedSegments;
  };
  const std::size_t n = members.size();
  constexpr long kFar = std::numeric_limits<long>::max() / 4;
  // The distance weighs both matchings of both lists alike, so it is the
  // same either way round: each pair is compared once.
  std::vector<long> distance(n * n, kFar);
  for (std::size_t i = 0; i < n; ++i) {
    if (!comparable(list_of(members[i]))) continue;
    kernel::SegmentComparer comparer(list_of(members[i]));
    for (std::size_t j = i + 1; j < n; ++j) {
      if (comparable(list_of(members[j])))
        distance[i * n + j] = distance[j * n + i] = comparer.Distance(list_of(members[j]));
    }
    distance[i * n + i] = 0;
  }
  std::vector<std::size_t> taken;
  std::size_t central = 0;
  long least = kFar * 2;
  for (std::size_t i = 0; i < n; ++i) {
    long spread = 0;
    for (std::size_t j = 0; j < n; ++j) spread = std::min(kFar * 2, spread + distance[i * n + j]);
    if (spread < least) {
      least = spread;
      central = i;
    }
  }
  taken.push_back(central);
  std::vector<long> nearest(n);
  for (std::size_t j = 0; j < n; ++j) nearest[j] = distance[central * n + j];
  while (taken.size() < std::min(count, n)) {
    std::size_t farthest = 0;
    long far = -1;
    for (std::size_t j = 0; j < n; ++j) {
      if (std::find(taken.begin(), taken.end(), j) != taken.end()) continue;
      // Below every comparable list's distance, so taken last.
      const long d = comparable(list_of(members[j])) ? nearest[j] : 0;
      if (d > far) {
        far = d;
        farthest = j;
      }
    }
    taken.push_back(farthest);
    for (std::size_t j = 0; j < n; ++j) nearest[j] = std::min(nearest[j], distance[farthest * n + j]);
  }
  std::vector<kernel::SegmentList> lists;
  for (const std::size_t t : taken) lists.push_back(list_of(members[t]));
  // A group smaller than the lists per record repeats its central list.
  while (lists.size() < count) lists.push_back(lists.front());
  return lists;
}

std::size_t ListCount(int lists) {
  return static_cast<std::size_t>(std::clamp(lists, 1, kMaxListsPerRecord));
}

// The distinct segment lists of a character's records. Re-ranking weighs the
// segment distances of the Big5 second level double, so that its
// characters lose to near-identical ones of the first level: they get more
// lists, to find their ink's nearest, and the first level fewer.
std::size_t DistinctLists(kernel::CodePage code_page, std::uint16_t code, const BuildOptions& options) {
  if (code_page != kernel::CodePage::kBig5) return ListCount(options.lists_per_record);
  return ListCount(kernel::GetCharCategory(code_page, code) == 2 ? options.big5_second_level_lists
                                                                 : options.big5_first_level_lists);
}

// Adds one record per group of the samples at `indices`.
void AddGroups(std::span<const AnalysedSample> samples, const std::vector<std::size_t>& indices,
               std::size_t count, std::size_t distinct_lists, std::size_t stored_lists,
               CharacterRecords& result) {
  std::vector<std::span<const std::uint8_t>> vectors;
  for (const std::size_t i : indices) vectors.push_back(samples[i].fine);
  for (const VariantGroup& group : GroupVariants(vectors, count)) {
    std::vector<std::int64_t> sums(kernel::kFineFeatureCount);
    for (const std::size_t member : group.members) {
      const AnalysedSample& sample = samples[indices[member]];
      for (std::size_t j = 0; j < sums.size(); ++j) sums[j] += sample.fine[j];
      result.record_of_sample[indices[member]] = result.records.size();
    }
    const auto members = static_cast<std::int64_t>(group.members.size());
    std::vector<std::uint8_t> mean(sums.size());
    for (std::size_t j = 0; j < sums.size(); ++j)
      mean[j] = static_cast<std::uint8_t>((sums[j] + members / 2) / members);
    const AnalysedSample& medoid = samples[indices[group.medoid]];
    result.records.push_back({std::move(mean), medoid.code});
    std::vector<kernel::SegmentList> lists = GroupLists(samples, indices, group.members, distinct_lists);
    // Re-ranking passes over empty lists at no cost.
    lists.resize(stored_lists);
    for (kernel::SegmentList& list : lists) result.lists.push_back(std::move(list));
  }
}

// The neat samples and the others are grouped apart, so that the fine detail
// of neat writing keeps records of its own.
CharacterRecords RecordsOf(std::span<const AnalysedSample> samples, std::size_t neat_records,
                           std::size_t hasty_records, std::size_t distinct_lists, std::size_t stored_lists) {
  std::vector<std::size_t> neat;
  std::vector<std::size_t> others;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    (IsNeatDictionaryVariant(samples[i].variant) ? neat : others).push_back(i);
  }
  CharacterRecords result;
  result.record_of_sample.resize(samples.size());
  AddGroups(samples, neat, neat_records, distinct_lists, stored_lists, result);
  AddGroups(samples, others, hasty_records, distinct_lists, stored_lists, result);
  return result;
}

// Analyses `count` samples of every character that one of the code pages
// holds, under the builder's seeds, once however many of them hold it (the
// analysis with unit divisors does not depend on the code page); then gives
// each code page the usable samples of its characters, in character order.
// `codes[p][c]` is the code of character c in code page p.
std::vector<std::vector<AnalysedSample>> AnalyseSamples(
    const std::vector<StrokeCharacter>& characters,
    const std::vector<std::vector<std::optional<std::uint16_t>>>& codes, std::size_t count, unsigned jobs) {
  std::vector<std::size_t> holders(characters.size());
  for (const auto& page_codes : codes) {
    for (std::size_t c = 0; c < characters.size(); ++c) holders[c] += page_codes[c] ? 1 : 0;
  }
  const kernel::DictionaryLayout unit = UnitLayout(kernel::CodePage::kGb2312);
  std::vector<AnalysedSample> all(characters.size() * count);
  wrendle::ParallelFor(characters.size(), jobs, [&](std::size_t c) {
    if (holders[c] == 0) return;
    for (std::size_t n = 0; n < count; ++n) {
      AnalysedSample& sample = all[c * count + n];
      sample.character = c;
      sample.variant = n;
      Analyse(sample, SynthesizeInk(characters[c].medians, DictionaryStyle(n), DictionarySeed(c, n)), unit);
    }
  });
  std::vector<std::vector<AnalysedSample>> per_page(codes.size());
  for (std::size_t p = 0; p < codes.size(); ++p) {
    for (std::size_t c = 0; c < characters.size(); ++c) {
      const std::optional<std::uint16_t> code = codes[p][c];
      if (!code) continue;
      // The last code page to take a character's samples takes them over.
      const bool last = --holders[c] == 0;
      for (std::size_t n = 0; n < count; ++n) {
        AnalysedSample& sample = all[c * count + n];
        if (!sample.usable) continue;
        per_page[p].push_back(last ? std::move(sample) : sample);
        per_page[p].back().code = *code;
      }
    }
  }
  return per_page;
}

void Divide(AnalysedSample& sample, const std::vector<std::uint16_t>& fine_divisors,
            const std::vector<std::uint16_t>& coarse_divisors) {
  sample.fine.resize(kernel::kFineFeatureCount);
  sample.coarse.resize(kernel::kCoarseFeatureCount);
  kernel::DivideFeatures(sample.raw, fine_divisors, sample.fine);
  kernel::DivideFeatures(std::span<const std::int32_t>(sample.raw).first(kernel::kCoarseFeatureCount),
                         coarse_divisors, sample.coarse);
}

void DivideAll(std::vector<AnalysedSample>& samples, const std::vector<std::uint16_t>& fine_divisors,
               const std::vector<std::uint16_t>& coarse_divisors, unsigned jobs) {
  wrendle::ParallelFor(samples.size(), jobs,
                       [&](std::size_t i) { Divide(samples[i], fine_divisors, coarse_divisors); });
}

// Where a character's record is put: the cluster nearest to a sample of it.
struct Placement {
  std::size_t cluster;
  std::size_t record;  // among the character's records
};

struct Layout {
  std::vector<std::uint16_t> fine_divisors;
  std::vector<std::uint16_t> coarse_divisors;
  Centroids centroids;
  std::size_t lists_per_record = 1;
};

// The three files of the records of every character in character order.
BaseDictionary WriteFiles(kernel::CodePage code_page, const Layout& layout,
                          const std::vector<CharacterRecords>& per_character,
                          const std::vector<std::vector<Placement>>& placements) {
  std::vector<kernel::FeatureRecord> records;
  std::vector<kernel::SegmentList> lists;
  std::vector<kernel::ClusterDefinition> clusters(layout.centroids.size());
  for (std::size_t k = 0; k < clusters.size(); ++k) {
    const std::span<const std::uint8_t> centroid = layout.centroids[k];
    clusters[k].centroid.assign(centroid.begin(), centroid.end());
  }
  for (std::size_t c = 0; c < per_character.size(); ++c) {
    const auto base = static_cast<std::int32_t>(records.size());
    for (const Placement& placement : placements[c])
      clusters[placement.cluster].members.push_back(base + static_cast<std::int32_t>(placement.record));
    records.insert(records.end(), per_character[c].records.begin(), per_character[c].records.end());
    lists.insert(lists.end(), per_character[c].lists.begin(), per_character[c].lists.end());
  }
  for (kernel::ClusterDefinition& cluster : clusters) {
    std::sort(cluster.members.begin(), cluster.members.end());
    cluster.members.erase(std::unique(cluster.members.begin(), cluster.members.end()), cluster.members.end());
  }
  BaseDictionary files;
  files.features = kernel::WriteFeatureFile(code_page, kBounds, layout.fine_divisors, records);
  files.segment_lists = kernel::WriteSegmentListFile(
      code_page, static_cast<std::int32_t>(layout.lists_per_record), kTolerance, 1, lists);
  files.clusters =
      kernel::WriteClusterFile(code_page, layout.coarse_divisors, static_cast<std::int32_t>(records.size()),
                               kFirstStageCapacity, kMergedClusters, clusters);
  files.records = records.size();
  files.characters = per_character.size();
  return files;
}

// Recognizers that read a dictionary's files, one per worker: they keep
// their matching workspace to themselves. The files lie in a folder of the
// builder's own for as long as the recognizers load.
std::vector<std::unique_ptr<kernel::Olzun>> LoadRecognizers(kernel::CodePage code_page,
                                                            const BaseDictionary& files, unsigned count) {
  static std::atomic<unsigned> serial{0};
  // Without a temporary folder the files go below the current one; when no
  // folder can be made, writing the files fails and no recognizer loads.
  std::error_code ignored;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path(ignored) /
      ("build_dictionaries_" + std::to_string(std::random_device{}()) + "_" + std::to_string(serial++));
  std::filesystem::create_directories(folder, ignored);
  const kernel::BaseFileNames names;
  std::vector<std::unique_ptr<kernel::Olzun>> recognizers(count);
  if (platform::WriteWholeFile((folder / names.features).string(), files.features) &&
      platform::WriteWholeFile((folder / names.segment_lists).string(), files.segment_lists) &&
      platform::WriteWholeFile((folder / names.clusters).string(), files.clusters)) {
    // Each reads the files on a thread of its own.
    wrendle::ParallelFor(count, count, [&](std::size_t k) {
      // The learned files are looked for in a folder that holds none.
      recognizers[k] = kernel::Olzun::Create({code_page, folder.string(), (folder / "none").string()});
      if (recognizers[k]) recognizers[k]->SetRange(kernel::kRangeChinese);
    });
  }
  std::filesystem::remove_all(folder, ignored);
  if (!std::all_of(recognizers.begin(), recognizers.end(), [](const auto& r) { return r != nullptr; }))
    recognizers.clear();
  return recognizers;
}

// Whether the recognizer puts the ink's character first.
bool PutsFirst(kernel::Olzun& recognizer, std::span<const wrendle::StrokeEntry> ink, std::uint16_t code) {
  std::array<std::uint16_t, 10> codes{};
  const int found = recognizer.Recognize(ink, codes, 0);
  return found >= 1 && found <= 10 && codes[0] == code;
}

// Writes probes of every character under seeds of the pass, recognizes them
// with the dictionary as it stands, and gives each character records for
// the probes it lost: one per group of them, put where they lie.
// `character_of` gives the character of each entry of `per_character`.
// False when the dictionary does not load.
bool AddRecordsForLostProbes(kernel::CodePage code_page, const BaseDictionary& files,
                             const std::vector<StrokeCharacter>& characters,
                             const std::vector<std::size_t>& character_of, const Layout& layout,
                             const BuildOptions& options, int pass,
                             std::vector<CharacterRecords>& per_character,
                             std::vector<std::vector<Placement>>& placements) {
  const unsigned jobs = std::max(1u, options.jobs);
  const auto recognizers = LoadRecognizers(code_page, files, jobs);
  if (recognizers.empty()) return false;
  const kernel::DictionaryLayout unit = UnitLayout(code_page);
  const auto probes = static_cast<std::size_t>(std::clamp<int>(options.probes, 0, kMaxProbes));
  std::vector<std::vector<AnalysedSample>> lost(per_character.size());
  std::atomic<std::size_t> next{0};
  // A recognizer per thread, the characters handed out one at a time.
  wrendle::ParallelFor(jobs, jobs, [&](std::size_t t) {
    for (std::size_t r = next++; r < per_character.size(); r = next++) {
      const std::size_t c = character_of[r];
      const std::uint16_t code = per_character[r].records.front().code;
      for (std::size_t n = 0; n < probes; ++n) {
        const auto ink = SynthesizeInk(characters[c].medians, DictionaryStyle(ProbeVariant(n)),
                                       ProbeSeed(static_cast<std::size_t>(pass), c, n));
        if (PutsFirst(*recognizers[t], ink, code)) continue;
        AnalysedSample probe;
        probe.character = c;
        probe.code = code;
        probe.variant = ProbeVariant(n);
        Analyse(probe, ink, unit);
        if (!probe.usable) continue;
        Divide(probe, layout.fine_divisors, layout.coarse_divisors);
        lost[r].push_back(std::move(probe));
      }
    }
  });
  wrendle::ParallelFor(per_character.size(), jobs, [&](std::size_t r) {
    if (lost[r].empty()) return;
    std::vector<std::size_t> indices(lost[r].size());
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = i;
    CharacterRecords added;
    added.record_of_sample.resize(lost[r].size());
    const std::size_t groups =
        std::min(lost[r].size(), static_cast<std::size_t>(std::max(options.records_per_pass, 1)));
    AddGroups(lost[r], indices, groups, DistinctLists(code_page, lost[r].front().code, options),
              layout.lists_per_record, added);
    CharacterRecords& records = per_character[r];
    const std::size_t first = records.records.size();
    records.records.insert(records.records.end(), added.records.begin(), added.records.end());
    records.lists.insert(records.lists.end(), added.lists.begin(), added.lists.end());
    for (std::size_t i = 0; i < lost[r].size(); ++i) {
      const std::size_t cluster = layout.centroids.Nearest(lost[r][i].coarse, kScreeningDistance);
      placements[r].push_back({cluster, first + added.record_of_sample[i]});
    }
  });
  return true;
}

// The dictionary of one code page from the analysed samples of its
// characters.
BaseDictionary BuildFromSamples(kernel::CodePage code_page, const std::vector<StrokeCharacter>& characters,
                                std::vector<AnalysedSample> samples, const BuildOptions& options) {
  BaseDictionary dictionary;
  if (samples.empty()) return dictionary;

  Layout layout;
  layout.fine_divisors = Divisors(samples, options.jobs);
  layout.coarse_divisors.assign(layout.fine_divisors.begin(),
                                layout.fine_divisors.begin() + kernel::kCoarseFeatureCount);
  layout.lists_per_record =
      code_page == kernel::CodePage::kBig5
          ? std::max(ListCount(options.big5_first_level_lists), ListCount(options.big5_second_level_lists))
          : ListCount(options.lists_per_record);
  DivideAll(samples, layout.fine_divisors, layout.coarse_divisors, options.jobs);

  // Each character's samples are consecutive: its records, in that order.
  std::vector<std::size_t> firsts;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (i == 0 || samples[i].character != samples[i - 1].character) firsts.push_back(i);
  }
  firsts.push_back(samples.size());
  const std::size_t character_count = firsts.size() - 1;
  std::vector<CharacterRecords> per_character(character_count);
  wrendle::ParallelFor(character_count, options.jobs, [&](std::size_t c) {
    per_character[c] = RecordsOf(
        std::span<const AnalysedSample>(samples).subspan(firsts[c], firsts[c + 1] - firsts[c]),
        static_cast<std::size_t>(options.neat_records), static_cast<std::size_t>(options.hasty_records),
        DistinctLists(code_page, samples[firsts[c]].code, options), layout.lists_per_record);
  });

  std::vector<const AnalysedSample*> clustered;
  const std::size_t taken = std::min(samples.size(), std::max<std::size_t>(options.clustering_samples, 1));
  for (std::size_t n = 0; n < taken; ++n) clustered.push_back(&samples[n * samples.size() / taken]);
  const std::size_t k_count = std::clamp<std::size_t>(options.clusters, 1, clustered.size());
  layout.centroids = KMeans(clustered, k_count, options.iterations, options.jobs);
  const auto nearest_cluster = [&](const AnalysedSample& sample) {
    return layout.centroids.Nearest(sample.coarse, kScreeningDistance);
  };
  // Each of the first samples of a character puts its record into the
  // cluster that the kernel's screening finds nearest to it.
  std::vector<std::vector<Placement>> placements(character_count);
  std::vector<std::size_t> near(samples.size());
  wrendle::ParallelFor(samples.size(), options.jobs,
                       [&](std::size_t i) { near[i] = nearest_cluster(samples[i]); });
  for (std::size_t c = 0; c < character_count; ++c) {
    const std::vector<std::size_t>& record_of = per_character[c].record_of_sample;
    std::vector<bool> placed(per_character[c].records.size(), false);
    for (std::size_t i = firsts[c]; i < firsts[c + 1]; ++i) {
      if (samples[i].variant >= static_cast<std::size_t>(options.placing_samples)) continue;
      placements[c].push_back({near[i], record_of[i - firsts[c]]});
      placed[record_of[i - firsts[c]]] = true;
    }
    // A record whose samples all come later is placed by them.
    for (std::size_t i = firsts[c]; i < firsts[c + 1]; ++i) {
      if (!placed[record_of[i - firsts[c]]]) placements[c].push_back({near[i], record_of[i - firsts[c]]});
    }
  }
  std::vector<std::size_t> character_of;
  for (std::size_t c = 0; c < character_count; ++c) character_of.push_back(samples[firsts[c]].character);
  const int passes = std::min<int>(options.refining_passes, kMaxRefiningPasses);
  int pass = 0;
  for (; pass < passes; ++pass) {
    const BaseDictionary files = WriteFiles(code_page, layout, per_character, placements);
    if (!AddRecordsForLostProbes(code_page, files, characters, character_of, layout, options, pass,
                                 per_character, placements)) {
      break;
    }
  }
  BaseDictionary files = WriteFiles(code_page, layout, per_character, placements);
  files.refining_passes = static_cast<std::size_t>(pass);
  return files;
}

}  // namespace

std::vector<BaseDictionary> BuildBaseDictionaries(std::span<const CodePageSource> code_pages,
                                                  const std::vector<StrokeCharacter>& characters,
                                                  const BuildOptions& options) {
  const auto variants = static_cast<std::size_t>(std::clamp<int>(options.samples, 1, kMaxDictionaryVariants));
  // The conversion handles of the maps are not shared between threads.
  std::vector<std::vector<std::optional<std::uint16_t>>> codes;
  for (const CodePageSource& source : code_pages) {
    codes.emplace_back();
    for (const StrokeCharacter& character : characters) codes.back().push_back(source.map->CodeOf(character.utf8));
  }
  std::vector<std::vector<AnalysedSample>> samples = AnalyseSamples(characters, codes, variants, options.jobs);
  // The code pages are built side by side, each on `jobs` threads, so that
  // the stretches where one of them works alone leave no core idle.
  std::vector<BaseDictionary> dictionaries(code_pages.size());
  wrendle::ParallelFor(code_pages.size(), static_cast<unsigned>(code_pages.size()), [&](std::size_t p) {
    dictionaries[p] = BuildFromSamples(code_pages[p].code_page, characters, std::move(samples[p]), options);
  });
  return dictionaries;
}

BaseDictionary BuildBaseDictionary(kernel::CodePage code_page, const std::vector<StrokeCharacter>& characters,
                                   const CodePageMap& map, const BuildOptions& options) {
  const CodePageSource source{code_page, &map};
  return std::move(BuildBaseDictionaries(std::span(&source, 1), characters, options).front());
}

}  // namespace build_dictionaries
