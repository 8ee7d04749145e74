/*
 * Recognizes handwritten cells against a list of dictionary slots. Slot 0 is the base dictionary,
 * and a learned dictionary may follow. Renumber gives the slots consecutive base indices, so each
 * record number falls in exactly one slot. Recognition analyses a cell, matches it against every
 * slot into one scored list, reranks that list by segments, and turns records into filtered codes
 * without repeats. Learning appends the ink to the pen-ink file and adds the analysis to each
 * learned slot. AttachLearn and ConvertLearn switch to, or rebuild, a user's learned files. Any
 * change to the slots or their record counts must be followed by Renumber.
 */
#include "kernel/kernel_core.h"

#include <algorithm>

#include "kernel/dbs_header.h"
#include "kernel/pen_ink_file.h"
#include "kernel/segment_reranker.h"
#include "platform/file_access.h"
#include "platform/system_info.h"

namespace kernel {
namespace {

constexpr std::size_t kMaxFileNameLength = 12;

void Change(std::string& name, const std::optional<std::string>& change) {
  // An unset change keeps the name, and a set one is cut to 12 characters. For example,
  // "userfeatures.dat" becomes "userfeatures".
  if (change) name = change->substr(0, kMaxFileNameLength);
}

LearningFileNames Changed(LearningFileNames names, const LearningNameChanges& changes) {
  Change(names.features, changes.features);
  Change(names.segment_lists, changes.segment_lists);
  Change(names.pen_ink, changes.pen_ink);
  Change(names.fourth, changes.fourth);
  return names;
}

// A file whose whole header names another magic or tag than this kernel's.
// A file cut short of its header is no other kernel's: it is converted.
bool ForeignFile(const std::string& path, CodePage code_page, SectionType type) {
  const std::optional<std::vector<std::uint8_t>> bytes = platform::ReadWholeFile(path);
  // An unreadable file, or one shorter than the header, is not foreign. Only a complete header
  // that parses as kMismatch is.
  if (!bytes || bytes->size() < kDbsHeaderSize) return false;
  const auto header = ParseDbsHeader(*bytes, code_page, type);
  const LoadError* error = std::get_if<LoadError>(&header);
  return error != nullptr && *error == LoadError::kMismatch;
}

}  // namespace

std::variant<std::unique_ptr<KernelCore>, LoadError> KernelCore::Create(const KernelConfig& config,
                                                                        const BaseFileNames& base) {
  std::unique_ptr<KernelCore> core(new KernelCore(config));
  auto loaded =
      RecognitionDictionary::LoadBase(config.code_page,
                                      {platform::JoinPath(config.program_directory, base.features),
                                       platform::JoinPath(config.program_directory, base.segment_lists)},
                                      platform::JoinPath(config.program_directory, base.clusters));
  // A failed base load fails the kernel. A failed learned load only leaves the kernel with the
  // base slot.
  if (auto* error = std::get_if<LoadError>(&loaded)) return *error;
  core->slots_.push_back(std::move(std::get<std::unique_ptr<RecognitionDictionary>>(loaded)));
  core->layout_ = core->slots_[0]->BaseLayout();
  auto learned = RecognitionDictionary::LoadLearned(core->layout_, core->LearnedPaths(core->names_));
  if (auto* dictionary = std::get_if<std::unique_ptr<RecognitionDictionary>>(&learned)) {
    core->slots_.push_back(std::move(*dictionary));
  }
  core->Renumber();
  return core;
}

std::string KernelCore::LearningPath(const std::string& name) const {
  return platform::JoinPath(config_.learning_directory, name);
}

DictionaryPaths KernelCore::LearnedPaths(const LearningFileNames& names) const {
  return {LearningPath(names.features), LearningPath(names.segment_lists)};
}

// This is the first slot that reports itself learned. Failing that, it is the index one past the
// end while there is room for a new slot, or nothing when all kMaxSlots are taken.
std::optional<std::size_t> KernelCore::LearnedSlot() const {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i]->learned()) return i;
  }
  if (slots_.size() < kMaxSlots) return slots_.size();
  return std::nullopt;
}

void KernelCore::Renumber() {
  // For example, a base of 500 records and a learned slot of 30 get bases 0 and 500, so record 510
  // is the learned slot's record 10.
  std::int32_t base = 0;
  for (const auto& slot : slots_) {
    slot->set_base_index(base);
    base += static_cast<std::int32_t>(slot->record_count());
  }
}

std::uint16_t KernelCore::CodeOf(std::int32_t record) const {
  for (const auto& slot : slots_) {
    if (slot->Holds(record)) return slot->Code(record);
  }
  // A record that no slot holds has code 0, which candidate assembly skips.
  return 0;
}

std::span<const SegmentList> KernelCore::SegmentListsOf(std::int32_t record) const {
  for (const auto& slot : slots_) {
    if (slot->Holds(record)) return slot->SegmentLists(record);
  }
  return {};
}

SegmentExtraction KernelCore::QuickSegments(const Cell& cell) const {
  return ExtractSegments(SegmentMode::kQuick, cell.points, config_.segment_limit);
}

CellAnalysis KernelCore::Analyze(const Cell& cell, const std::vector<SegmentRecord>& quick_segments) const {
  return AnalyzeCell(cell, quick_segments, layout_, config_.segment_limit);
}

std::vector<ScoredEntry> KernelCore::Match(const CellAnalysis& analysis, MatchTrace* trace) const {
  ScoredList result(kResultSize);
  for (const auto& slot : slots_)
    slot->Match(analysis.description, result, slot->learned() ? nullptr : trace);
  return result.entries();
}

std::vector<std::uint16_t> KernelCore::AssembleCandidates(std::vector<ScoredEntry> table,
                                                          const CellAnalysis& analysis) const {
  // The reranker reaches segment lists and codes across all slots through these lookups by record
  // number.
  const RerankContext context{config_.code_page, layout_.tolerance,
                              [this](std::int32_t record) { return SegmentListsOf(record); },
                              [this](std::int32_t record) { return CodeOf(record); }};
  RerankBySegments(table, analysis.segments, context);
  // The walk takes ten admitted codes; the duplicates among them go after,
  // the first of each staying.
  std::vector<std::uint16_t> taken;
  for (const ScoredEntry& entry : table) {
    if (taken.size() == kMaxCandidates) break;
    const std::uint16_t code = CodeOf(entry.record);
    // Code 0 and codes rejected by the range filter are skipped and do not count toward
    // kMaxCandidates.
    if (code == 0 || !FilterCode(config_.code_page, range_flags_, code)) continue;
    taken.push_back(code);
  }
  std::vector<std::uint16_t> codes;
  // Repeated codes are removed, and the first of each stays. For example, taken [A, B, A, C] gives
  // [A, B, C], so fewer than kMaxCandidates may be returned.
  for (const std::uint16_t code : taken) {
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
  }
  return codes;
}

std::vector<std::uint16_t> KernelCore::Recognize(const Cell& cell,
                                                 const std::vector<SegmentRecord>& quick_segments) const {
  const CellAnalysis analysis = Analyze(cell, quick_segments);
  return AssembleCandidates(Match(analysis), analysis);
}

void KernelCore::LearnAnalysis(const CellAnalysis& analysis, std::uint16_t code, bool reload) {
  for (const auto& slot : slots_) {
    if (!slot->learned()) continue;
    // A reload passes the fine description to Learn with true, and a rebuild adds the record
    // directly without it.
    if (reload) {
      slot->Learn(analysis.description.fine, analysis.segments, code, true);
    } else {
      slot->AddRecord(analysis.description.fine, analysis.segments, code);
    }
  }
}

bool KernelCore::Learn(std::span<const wrendle::StrokeEntry> stroke_list, std::uint16_t code) {
  const std::optional<wrendle::StrokeListView> strokes = wrendle::StrokeListView::Parse(stroke_list);
  if (!strokes) return false;
  const std::optional<Cell> cell = TakeCell(*strokes);
  if (!cell) return false;
  // The ink is appended before the dictionary learns it. Only the entries the stroke view parsed
  // are written.
  platform::AppendToFile(LearningPath(names_.pen_ink),
                         SerializeInkRecord(code, stroke_list.first(strokes->entry_count())));
  LearnAnalysis(Analyze(*cell, QuickSegments(*cell).segments), code, true);
  // The learned slot has gained a record, so the bases of any later slots move.
  Renumber();
  return true;
}

AttachResult KernelCore::AttachLearn(const LearningNameChanges& changes) {
  // The names given are the kernel's from here on, whatever the load gives.
  names_ = Changed(names_, changes);
  const std::optional<std::size_t> slot = LearnedSlot();
  // All slots are full and none is learned, so there is nowhere to attach.
  if (!slot) return {LoadError::kMemory, false};
  const DictionaryPaths paths = LearnedPaths(names_);
  auto loaded = RecognitionDictionary::LoadLearned(layout_, paths);
  if (auto* error = std::get_if<LoadError>(&loaded)) {
    // The previous user's dictionary goes too: learning under the new names
    // must neither write it into the new user's files nor, once the new
    // user's files read again, overwrite them with it.
    if (*slot < slots_.size()) slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(*slot));
    Renumber();
    // The files count as convertible only when they fail as a mismatch and neither file carries
    // another kernel's complete header.
    const bool convertible = *error == LoadError::kMismatch &&
                             !ForeignFile(paths.features, config_.code_page, SectionType::kFeatures) &&
                             !ForeignFile(paths.segment_lists, config_.code_page, SectionType::kSegmentLists);
    return {*error, convertible};
  }
  auto dictionary = std::move(std::get<std::unique_ptr<RecognitionDictionary>>(loaded));
  // An existing learned slot is replaced in place. Otherwise the new dictionary becomes a new last
  // slot.
  if (*slot < slots_.size()) {
    slots_[*slot] = std::move(dictionary);
  } else {
    slots_.push_back(std::move(dictionary));
  }
  Renumber();
  return {};
}

bool KernelCore::ConvertLearn(const LearningNameChanges& changes,
                              const std::function<void(std::size_t, std::size_t)>& progress) {
  names_ = Changed(names_, changes);
  const LearningFileNames& names = names_;
  const std::optional<std::size_t> slot = LearnedSlot();
  if (!slot) return false;
  const DictionaryPaths paths = LearnedPaths(names);
  const std::optional<std::vector<std::uint8_t>> ink = platform::ReadWholeFile(LearningPath(names.pen_ink));
  // Without a pen-ink file there is nothing to rebuild from, and the slots stay untouched.
  if (!ink) return false;
  // Files of the other character set are never deleted here.
  if (ForeignFile(paths.features, config_.code_page, SectionType::kFeatures) ||
      ForeignFile(paths.segment_lists, config_.code_page, SectionType::kSegmentLists)) {
    return false;
  }
  // The old files stay until the rebuilt ones are complete.
  std::unique_ptr<RecognitionDictionary> old_dictionary;
  if (*slot < slots_.size()) {
    // The old dictionary is kept in memory while an empty one for the same paths is filled, so it
    // can be put back if saving fails.
    old_dictionary = std::move(slots_[*slot]);
    slots_[*slot] = RecognitionDictionary::NewLearned(layout_, paths);
  } else {
    slots_.push_back(RecognitionDictionary::NewLearned(layout_, paths));
  }
  Renumber();

  std::vector<InkRecord> records = ParsePenInkFile(*ink);
  // Records without entries are dropped before counting, so the progress total counts only records
  // that have entries.
  std::erase_if(records, [](const InkRecord& record) { return record.entries.empty(); });
  if (!records.empty()) {
    if (progress) progress(0, records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      const InkRecord& record = records[i];
      // Records longer than kMaxInkEntries, or with no cell, are skipped but still advance the
      // progress.
      const auto strokes = record.entries.size() <= kMaxInkEntries
                               ? wrendle::StrokeListView::Parse(record.entries)
                               : std::nullopt;
      const std::optional<Cell> cell = strokes ? TakeCell(*strokes) : std::nullopt;
      if (cell) {
        // A rebuild extracts segments in ligature mode, while Learn analyses with the quick
        // segments.
        std::vector<SegmentRecord> segments =
            ExtractSegments(SegmentMode::kLigatures, cell->points, config_.segment_limit).segments;
        LearnAnalysis(DescribeCell(cell->points, std::move(segments), cell->box, layout_), record.code,
                      false);
      }
      if (progress) progress(i + 1, records.size());
    }
  }
  // When saving fails, the old dictionary goes back into the slot, or the new slot is removed, and
  // the kernel keeps its previous records.
  if (!slots_[*slot]->Save()) {
    if (old_dictionary) {
      slots_[*slot] = std::move(old_dictionary);
    } else {
      slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(*slot));
    }
    Renumber();
    return false;
  }
  // The fourth file is removed only after the rebuilt files are saved.
  platform::RemoveFile(LearningPath(names.fourth));
  auto reloaded = RecognitionDictionary::LoadLearned(layout_, paths);
  // When the reload fails, the dictionary built in memory stays in the slot.
  if (auto* fresh = std::get_if<std::unique_ptr<RecognitionDictionary>>(&reloaded))
    slots_[*slot] = std::move(*fresh);
  Renumber();
  return true;
}

}  // namespace kernel
