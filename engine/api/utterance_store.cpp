/*
 * Keeps numbered utterance recordings as wave files in one folder, with one side writing them and
 * another reading them back. The writer always records to number next_, and EndUtterance or
 * AbandonUtterance moves next_ on. Until then, the open file is the one with number next_. A
 * reader picks a number with Select and then pulls samples with Read. Read reopens the file on
 * each call, so it also sees samples appended to the utterance still being written. first_unread_
 * only ever moves forward, through AtEnd, MarkRead, SkipUnread and AbandonUtterance, and it feeds
 * UnreadCount.
 */
#include "engine/api/utterance_store.h"

#include <cstdio>

#include "engine/api/data_folders.h"
#include "platform/file_access.h"
#include "platform/folder_listing.h"

namespace vok::api {

void CUtteranceStore::SetFolder(const std::string& folder) {
  folder_ = folder;
  // Either separator counts as a folder end, so "x\\" is kept as it is. An empty folder becomes
  // the separator alone.
  if (folder_.empty() || (folder_.back() != kFolderSeparator && folder_.back() != '\\'))
    folder_ += kFolderSeparator;
}

std::string CUtteranceStore::PathOf(std::uint32_t number) const {
  char name[16];
  // Five hex digits with zero padding, so 26 gives "SD0001a.wav". Even the widest 32-bit number
  // gives only 14 characters, which fits the 16 bytes.
  std::snprintf(name, sizeof name, "SD%05x.wav", number);
  return folder_ + name;
}

bool CUtteranceStore::BeginUtterance() { return writer_.OpenForWriting(PathOf(next_)); }

bool CUtteranceStore::WriteFrames(std::span<const std::int16_t> samples) { return writer_.Append(samples); }

void CUtteranceStore::EndUtterance() {
  if (!writer_.is_open()) return;
  writer_.Close();
  // The number advances only once the file is closed, so a failed BeginUtterance leaves the
  // numbering where it was.
  ++next_;
}

void CUtteranceStore::AbandonUtterance() {
  if (!writer_.is_open()) return;
  writer_.Close();
  platform::RemoveFile(PathOf(next_));
  abandoned_.insert(next_);
  // An abandoned utterance that was the first unread one stops counting as unread.
  if (first_unread_ == next_) first_unread_ = next_ + 1;
  ++next_;
}

bool CUtteranceStore::Select(std::uint32_t number) {
  // With next_ at 3, utterance 3 can be selected only while it is being written; 2 can always be
  // tried.
  if (number > next_ || (number == next_ && !writing())) return false;
  // The probe only checks that the file opens, and it is closed again at the end of the scope.
  CWaveFile probe;
  if (!probe.OpenForReading(PathOf(number))) return false;
  reading_ = number;
  offset_ = 0;
  exhausted_ = false;
  return true;
}

std::size_t CUtteranceStore::Read(std::span<std::int16_t> out) {
  if (exhausted_) return 0;
  CWaveFile file;
  // The read position is rebuilt from offset_ on every call, because no file stays open between
  // reads.
  if (!file.OpenForReading(PathOf(reading_))) return 0;
  file.SetReadPosition(offset_);
  const std::size_t read = file.Read(out);
  offset_ += static_cast<std::uint32_t>(read);
  return read;
}

bool CUtteranceStore::AtEnd() {
  if (exhausted_) return true;
  // The utterance being written never reports its end, even after the reader has caught up with
  // the writer.
  if (reading_ == next_ && writing()) return false;
  CWaveFile file;
  // A file that no longer opens also counts as used up.
  if (file.OpenForReading(PathOf(reading_)) && offset_ < file.SampleCount()) return false;
  exhausted_ = true;
  if (first_unread_ <= reading_) first_unread_ = reading_ + 1;
  return true;
}

std::uint32_t CUtteranceStore::UnreadCount() const {
  // For example, with next_ at 5 while writing, 6 utterances are captured; if first_unread_ is 4,
  // the count is 2.
  const std::uint32_t captured = writing() ? next_ + 1 : next_;
  return captured > first_unread_ ? captured - first_unread_ : 0;
}

bool CUtteranceStore::ReadWhole(std::uint32_t number, std::span<std::int16_t> out, std::size_t* count) const {
  CWaveFile file;
  if (number >= next_ + (writing() ? 1 : 0) || !file.OpenForReading(PathOf(number))) return false;
  *count = file.Read(out);
  return true;
}

VokStatus CUtteranceStore::Delete(std::int32_t number) {
  // Of the negative numbers, only -1 is accepted, and it means every file.
  if (number < -1) return kVokBadArgument;
  if (number >= 0) {
    return platform::RemoveFile(PathOf(static_cast<std::uint32_t>(number))) ? kVokOk : kVokFileMissing;
  }
  const auto entries = platform::ListFolder(folder_);
  if (!entries) return kVokFileMissing;
  // The open file's name is taken relative to the folder so it can be matched against the bare
  // entry names. That file is kept, and keeping it turns the result into kVokFileMissing.
  const std::string open_name = writing() ? PathOf(next_).substr(folder_.size()) : std::string();
  VokStatus status = kVokOk;
  for (const platform::FolderEntry& entry : *entries) {
    if (entry.is_folder) continue;
    if (entry.name == open_name || !platform::RemoveFile(folder_ + entry.name)) status = kVokFileMissing;
  }
  return status;
}

}  // namespace vok::api
