// ReplacingFile: the one way every user file is written.
#include <vector>

#include "platform/file_access.h"
#include "platform/file_steps.h"

namespace platform {
namespace {

// A second name `kept` for the file at `path`, replacing a file there: a
// hard link, or where the file system has none a copy that reached the disk.
bool KeepBeside(const std::string& path, const std::string& kept) {
  RemoveFile(kept);
  if (file_steps::HardLink(path, kept)) return true;
  const std::optional<std::vector<std::uint8_t>> bytes = ReadWholeFile(path);
  return bytes && WriteWholeFile(kept, *bytes);
}

}  // namespace

ReplacingFile::ReplacingFile(std::string path, NewFileOptions options)
    : path_(std::move(path)), new_path_(options.new_path.empty() ? path_ + ".new" : options.new_path) {
  if (!path_.empty()) stream_ = file_steps::OpenNewFile(new_path_, options.text);
  made_ = stream_ != nullptr;
}

ReplacingFile::~ReplacingFile() {
  if (stream_) std::fclose(stream_);
  // Only a file this object made: whatever else holds the name stays.
  if (made_ && !committed_) RemoveFile(new_path_);
}

bool ReplacingFile::Write(std::span<const std::uint8_t> bytes) {
  if (!stream_) return false;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) failed_ = true;
  return !failed_;
}

bool ReplacingFile::Finish() {
  if (!stream_) return false;
  bool written = !failed_ && std::ferror(stream_) == 0 && std::fflush(stream_) == 0 &&
                 file_steps::SyncToDisk(stream_);
  written = std::fclose(stream_) == 0 && written;
  stream_ = nullptr;
  failed_ = !written;
  return written;
}

bool ReplacingFile::Commit() {
  if (!Finish() || !file_steps::RenameOver(new_path_, path_)) return false;
  committed_ = true;
  return true;
}

bool ReplacingFile::CommitTogether(std::span<ReplacingFile* const> files) {
  if (files.size() == 1) return files[0]->Commit();
  bool finished = true;
  for (ReplacingFile* file : files) finished = file->Finish() && finished;
  if (!finished) return false;

  struct Replaced {
    const ReplacingFile* file;
    bool had_old;
  };
  std::vector<Replaced> replaced;
  const auto kept = [](const ReplacingFile* file) { return file->path_ + ".old"; };
  // Puts every replaced path back as it was, the last one first.
  const auto undo = [&] {
    for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
      if (it->had_old) {
        file_steps::RenameOver(kept(it->file), it->file->path_);
      } else {
        RemoveFile(it->file->path_);
      }
    }
    return false;
  };
  for (ReplacingFile* file : files) {
    const bool had_old = FileExists(file->path_);
    if (had_old && !KeepBeside(file->path_, kept(file))) return undo();
    if (!file_steps::RenameOver(file->new_path_, file->path_)) {
      if (had_old) RemoveFile(kept(file));
      return undo();
    }
    file->committed_ = true;
    replaced.push_back({file, had_old});
  }
  for (const Replaced& done : replaced)
    if (done.had_old) RemoveFile(kept(done.file));
  return true;
}

bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  ReplacingFile file(path);
  return file.Write(bytes) && file.Commit();
}

bool WriteThroughNewFile(const std::string& path, const std::string& new_path,
                         std::span<const std::uint8_t> bytes) {
  ReplacingFile file(path, {new_path});
  return file.Write(bytes) && file.Commit();
}

}  // namespace platform
