/*
 * Reads utterance sets for measurement and builds new set images. Open takes the file for update,
 * parses its header and length unit, upgrades an older-layout file while it is closed and then
 * reopens it; Load then reads the utterance table and indexes both text blocks. ReadUtterance
 * follows one table entry to its record, and NextUtterance continues from current_, which Load and
 * Rewind set to -1. Close writes a changed header back only after an Open that succeeded.
 * WriteUtteranceSet works the other way, producing a whole image laid out as header, table, text
 * blocks and records.
 */
#include "engine/api/utterance_set_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "common/checked_size.h"
#include "engine/core/files/byte_order.h"
#include "platform/file_access.h"

namespace vok::api {
namespace {

constexpr std::uint32_t kMissingEntry = 0xFFFFFFFFu;
constexpr std::uint32_t kSkippedBit = 0x80000000u;
constexpr std::size_t kRecordHead = 8;  // unused word, length

// Leaves the file position at the end, which is harmless because every read seeks first; a failure
// gives 0, and then every later ReadAt bound check fails, including the one on the header.
std::uint64_t SizeOf(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long size = std::ftell(file);
  return size < 0 ? 0 : static_cast<std::uint64_t>(size);
}

}  // namespace

CUtteranceSetFile::~CUtteranceSetFile() { Close(); }

// The file is closed before WriteHeaderBack because that rewrites the whole file by path; opened_
// is set only by a successful Open, so the Close calls on Open's failure paths write nothing.
void CUtteranceSetFile::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (opened_) WriteHeaderBack();
  opened_ = false;
  table_.clear();
  first_lines_ = CLineIndex();
  second_lines_ = CLineIndex();
  current_ = -1;
}

bool CUtteranceSetFile::ReadAt(std::uint64_t offset, void* out, std::size_t size) {
  // The bound is written as size > file_size_ - offset so that offset + size cannot overflow.
  if (offset > file_size_ || size > file_size_ - offset) return false;
  return std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0 &&
         std::fread(out, 1, size, file_) == size;
}

bool CUtteranceSetFile::OpenFile() {
  file_ = std::fopen(path_.c_str(), "r+b");
  if (file_ == nullptr) return false;
  file_size_ = SizeOf(file_);
  return ReadAt(0, file_header_.data(), file_header_.size());
}

VokStatus CUtteranceSetFile::Open(const std::string& path) {
  Close();
  path_ = path;
  // ReadAnyUtteranceSetHeader also yields the file's length unit; a failed OpenFile skips the
  // parse and refuses the file.
  const auto header = OpenFile() ? ReadAnyUtteranceSetHeader(file_header_, &length_unit_) : std::nullopt;
  if (!header) {
    Close();
    return kVokFileMissing;
  }
  header_ = *header;
  if (length_unit_ != 1) {
    // Windows replaces no file that is open: the upgrade works on the closed
    // file, which is then opened again, upgraded or as it was.
    std::fclose(file_);
    file_ = nullptr;
    const bool upgraded = Upgrade(path);
    if (!OpenFile()) {
      Close();
      return kVokFileMissing;
    }
    // If the upgrade failed, length_unit_ keeps the older unit, and ReadUtterance scales every
    // audio length by it.
    if (upgraded) length_unit_ = 1;
  }
  const VokStatus status = Load();
  if (status != kVokOk) {
    Close();
    return status;
  }
  opened_ = true;
  return kVokOk;
}

void CUtteranceSetFile::WriteHeaderBack() {
  // A file left in its older layout keeps its header: the current one would
  // not describe its records.
  if (length_unit_ != 1) return;
  const std::vector<std::uint8_t> header = EncodeUtteranceSetHeader(header_);
  // An unchanged header, for example when no count was clamped in Load, is not written at all.
  if (std::equal(header.begin(), header.end(), file_header_.begin())) return;
  // As a new file that replaces the old one: a write that fails leaves the
  // file as it was.
  auto image = platform::ReadWholeFile(path_);
  if (!image || image->size() < header.size()) return;
  std::memcpy(image->data(), header.data(), header.size());
  platform::WriteWholeFile(path_, *image);
}

VokStatus CUtteranceSetFile::Load() {
  // The table holds counts[2] + 1 entries, e.g. counts[2] = 9 gives 10 entries and 40 bytes; an
  // overflow yields no value, and the size is checked against the file before the vector is
  // allocated.
  const std::optional<std::size_t> entries = wrendle::CheckedSum(header_.counts[2], 1);
  const std::optional<std::size_t> table_bytes = wrendle::CheckedProduct(entries, 4);
  if (!table_bytes || *table_bytes > file_size_) return kVokFileMissing;
  std::vector<std::uint8_t> table(*table_bytes);
  if (!ReadAt(header_.table_offset, table.data(), table.size())) return kVokFileMissing;
  table_.resize(*entries);
  for (std::size_t i = 0; i < table_.size(); ++i) table_[i] = LoadLittleEndian32(table.data() + 4 * i);
  if (header_.first_text_size > 0) {
    if (!ReadBlock(header_.first_text_offset, header_.first_text_size, &first_lines_)) return kVokFileMissing;
    const auto kept = static_cast<std::uint32_t>(first_lines_.count());
    // Every count is clamped to the lines the first text block holds: counts of 50 with 40 kept
    // lines become 40, so no index reaches past the texts.
    for (std::uint32_t& count : header_.counts) count = std::min(count, kept);
  }
  if (header_.second_text_size > 0 &&
      !ReadBlock(header_.second_text_offset, header_.second_text_size, &second_lines_))
    return kVokFileMissing;
  // Puts the cursor before the first utterance, so NextUtterance starts at index 0.
  current_ = -1;
  return kVokOk;
}

bool CUtteranceSetFile::ReadBlock(std::int64_t offset, std::int32_t size, CLineIndex* index) {
  // Checked against the file before anything is allocated for it.
  if (offset < 0 || size < 0 || static_cast<std::uint64_t>(offset) > file_size_ ||
      static_cast<std::uint64_t>(size) > file_size_ - static_cast<std::uint64_t>(offset))
    return false;
  std::vector<std::uint8_t> block(static_cast<std::size_t>(size));
  if (!ReadAt(static_cast<std::uint64_t>(offset), block.data(), block.size())) return false;
  index->Build(block);
  return true;
}

bool CUtteranceSetFile::Upgrade(const std::string& path) {
  auto image = platform::ReadWholeFile(path);
  if (!image) return false;
  // Every record's length in bytes; a record that the file cannot hold
  // leaves the upgrade undone (and the reader refuses it later).
  const std::uint64_t entries = std::uint64_t{header_.counts[2]} + 1;
  // counts[2] is 32-bit, so entries * 4 cannot overflow 64 bits; the table must lie wholly inside
  // the image.
  if (header_.table_offset > image->size() || entries * 4 > image->size() - header_.table_offset)
    return false;
  for (std::uint64_t i = 0; i < entries; ++i) {
    const std::uint32_t entry = LoadLittleEndian32(image->data() + header_.table_offset + 4 * i);
    if (entry == kMissingEntry) continue;
    // The length word sits 4 bytes into a record, after the unused word; the skipped bit is masked
    // off, so entry 0x80000100 puts the length at 0x104.
    const std::uint64_t at = (entry & ~kSkippedBit) + 4u;
    if (at + 4 > image->size()) return false;
    // Older lengths count kOlderLengthUnit bytes each; a stored 3 becomes 990 bytes when the unit
    // is 330.
    const std::uint64_t bytes = std::uint64_t{LoadLittleEndian32(image->data() + at)} * kOlderLengthUnit;
    // The new length must fit 32 bits and its data must fit after the length word; otherwise the
    // whole upgrade is abandoned with nothing written.
    if (bytes > std::numeric_limits<std::uint32_t>::max() || bytes > image->size() - at - 4) return false;
    StoreLittleEndian32(image->data() + at, static_cast<std::uint32_t>(bytes));
  }
  // header_ is encoded in the current layout over the old header bytes, so the upgraded file reads
  // with unit 1.
  const auto header = EncodeUtteranceSetHeader(header_);
  std::memcpy(image->data(), header.data(), header.size());
  return platform::WriteWholeFile(path, *image);
}

// Bytes per frame of audio data by sample rate; 4800 bytes at 16000 Hz make 10 frames, and any
// rate other than the two listed uses 330.
std::uint32_t CUtteranceSetFile::FrameBytes() const {
  switch (header_.sample_rate) {
    case 16000:
      return 480;
    case 22050:
      return 640;
    default:
      return 330;
  }
}

// True only for an index inside both the first count and the table whose entry is neither missing
// nor marked skipped.
bool CUtteranceSetFile::IsUsed(std::int32_t index) const {
  if (index < 0 || static_cast<std::uint32_t>(index) >= header_.counts[0] ||
      static_cast<std::size_t>(index) >= table_.size())
    return false;
  const std::uint32_t entry = table_[static_cast<std::size_t>(index)];
  return entry != kMissingEntry && (entry & kSkippedBit) == 0;
}

VokStatus CUtteranceSetFile::ReadUtterance(std::int32_t index, std::uint32_t* frames,
                                           std::span<std::int16_t> samples, std::size_t* sample_count,
                                           char* first_text, char* second_text) {
  if (file_ == nullptr || index < 0 || static_cast<std::uint32_t>(index) >= header_.counts[0] ||
      static_cast<std::size_t>(index) >= table_.size())
    return kVokBadArgument;
  const std::uint32_t entry = table_[static_cast<std::size_t>(index)];
  if (entry == kMissingEntry) return kVokBadArgument;
  // The cursor moves before the record is read, so NextUtterance steps past a record that failed
  // to read.
  current_ = index;
  std::uint64_t at = entry & ~kSkippedBit;
  std::uint8_t head[kRecordHead];
  if (!ReadAt(at, head, sizeof head)) return kVokFileMissing;
  const bool audio = header_.data_kind == kAudioDataKind;
  // Only audio data lengths are scaled by the length unit; other data kinds store their lengths in
  // bytes.
  const std::uint64_t bytes = std::uint64_t{LoadLittleEndian32(head + 4)} * (audio ? length_unit_ : 1);
  at += kRecordHead;
  // The data must fit the caller's samples at 2 bytes each and lie within the file; an odd byte
  // count drops its last byte in the division below.
  if (bytes > samples.size() * 2 || at > file_size_ || bytes > file_size_ - at) return kVokFileMissing;
  std::vector<std::uint8_t> data(static_cast<std::size_t>(bytes));
  if (!ReadAt(at, data.data(), data.size())) return kVokFileMissing;
  at += bytes;
  const std::size_t count = data.size() / 2;
  for (std::size_t i = 0; i < count; ++i)
    samples[i] = static_cast<std::int16_t>(LoadLittleEndian16(&data[2 * i]));
  if (sample_count != nullptr) *sample_count = count;
  if (frames != nullptr)
    *frames = static_cast<std::uint32_t>(audio ? bytes / FrameBytes() : bytes / kFeatureRecordBytes);
  // Without text buffers the text sizes are neither read nor checked.
  if (first_text == nullptr && second_text == nullptr) return kVokOk;
  for (char* text : {first_text, second_text}) {
    std::uint8_t size_word[4];
    if (!ReadAt(at, size_word, sizeof size_word)) return kVokFileMissing;
    const std::uint32_t size = LoadLittleEndian32(size_word);
    // Sizes of 200 and more are refused so that the text and its zero fit a kTextBytes buffer.
    if (size >= kTextBytes) return kVokFileMissing;
    at += 4;
    if (text != nullptr) {
      if (!ReadAt(at, text, size)) return kVokFileMissing;
      text[size] = '\0';
    } else if (size > file_size_ - at) {
      return kVokFileMissing;
    }
    at += size;
  }
  return kVokOk;
}

VokStatus CUtteranceSetFile::NextUtterance(std::uint32_t* frames, std::span<std::int16_t> samples,
                                           std::size_t* sample_count, char* first_text, char* second_text) {
  // From -1 this reads utterance 0; past the last index it returns kVokBadArgument.
  return ReadUtterance(current_ + 1, frames, samples, sample_count, first_text, second_text);
}

std::vector<std::uint8_t> WriteUtteranceSet(const UtteranceSetContents& contents, std::uint32_t version) {
  // Any version other than the current one gets the older layout.
  const bool older = version != kUtteranceSetVersion;
  const std::size_t count = contents.utterances.size();
  std::string first_block = contents.first_block;
  if (first_block.empty()) {
    for (const UtteranceSetEntry& entry : contents.utterances) first_block += entry.second_text + "\n";
  }
  UtteranceSetHeader header = contents.header;
  header.data_kind = kAudioDataKind;
  header.counts[0] = static_cast<std::uint32_t>(count);
  // counts[2] is the last index, and the table gets max(count, 1) entries, which matches the
  // counts[2] + 1 that Load expects even for an empty set.
  header.counts[2] = count == 0 ? 0 : static_cast<std::uint32_t>(count - 1);
  const std::size_t entries = std::max<std::size_t>(count, 1);
  header.table_offset = static_cast<std::uint32_t>(kUtteranceSetHeaderBytes);
  header.first_text_offset = static_cast<std::uint32_t>(kUtteranceSetHeaderBytes + 4 * entries);
  header.first_text_size = static_cast<std::int32_t>(first_block.size());
  const std::size_t second_offset = header.first_text_offset + first_block.size();
  // With no second block its offset is -1 and its size 0; Load skips any block whose size is 0.
  header.second_text_offset = contents.second_block.empty() ? -1 : static_cast<std::int32_t>(second_offset);
  header.second_text_size = static_cast<std::int32_t>(contents.second_block.size());

  std::vector<std::uint8_t> image = EncodeUtteranceSetHeaderAs(header, version);
  // Zero-fills the table area, whose entries are stored below once each record's offset is known.
  image.resize(header.first_text_offset, 0);
  image.insert(image.end(), first_block.begin(), first_block.end());
  image.insert(image.end(), contents.second_block.begin(), contents.second_block.end());
  const auto put32 = [&image](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) image.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  for (std::size_t i = 0; i < entries; ++i) {
    std::uint32_t entry = kMissingEntry;
    if (i < count && !contents.utterances[i].missing) {
      const UtteranceSetEntry& utterance = contents.utterances[i];
      // The entry is the record's offset in the image, with the top bit set for a skipped
      // utterance.
      entry = static_cast<std::uint32_t>(image.size()) | (utterance.skipped ? kSkippedBit : 0);
      std::vector<std::int16_t> samples = utterance.samples;
      // Pads to whole 165-sample frames: 400 samples become 495, i.e. 990 bytes, stored as length
      // 3 in 330-byte units.
      if (older) samples.resize((samples.size() + 164) / 165 * 165, 0);
      const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
      put32(0);
      put32(older ? bytes / kOlderLengthUnit : bytes);
      for (std::int16_t sample : samples) {
        image.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        image.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
      }
      for (const std::string* text : {&utterance.first_text, &utterance.second_text}) {
        put32(static_cast<std::uint32_t>(text->size()));
        image.insert(image.end(), text->begin(), text->end());
      }
    }
    // An empty set still writes its one entry, marked missing.
    StoreLittleEndian32(image.data() + kUtteranceSetHeaderBytes + 4 * i, entry);
  }
  return image;
}

}  // namespace vok::api
