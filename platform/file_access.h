// Whole-file access for data and user files: read, write through a
// replacement, append and remove. Paths are the system's own form.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// The directory of the running program's executable, without a trailing
// separator; "." when the system can't give it whole. Natively the folder
// named by WRENDLE_PROGRAM_DIR when it is set.
std::string HostProgramDirectory();

#if defined(_WIN32)
// The full path of a loaded module's file (null: the running program's),
// however long; nullopt when the system can't give it whole.
std::optional<std::string> ModuleFile(void* module);
inline std::optional<std::string> RunningProgramFile() { return ModuleFile(nullptr); }
#endif

bool FileExists(const std::string& path);

// When the file was last written (in the system's own unit) and its size.
struct FileStamp {
  std::int64_t time = 0;
  std::uint64_t size = 0;
  bool operator==(const FileStamp&) const = default;
};
// Nullopt when the file is missing.
std::optional<FileStamp> StampOf(const std::string& path);

// Every byte of the file; nullopt when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path);

// Every file a user owns is written the same way, through a ReplacingFile:
// the new contents go to a file of their own beside the old one and reach
// the disk, and only then does the complete new file take the old one's
// place, in one step. So no failure, at any byte, loses the old file.
struct NewFileOptions {
  std::string new_path;  // empty: "<path>.new"
  bool text = false;     // text mode: on Windows every '\n' goes out as "\r\n"
};

class ReplacingFile {
 public:
  // Opens the new file for writing, created or emptied.
  explicit ReplacingFile(std::string path, NewFileOptions options = {});
  // A new file that it made and did not put in place is removed.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // The stream to write to; null when the new file could not be made.
  std::FILE* stream() const { return stream_; }
  bool Write(std::span<const std::uint8_t> bytes);

  // Flushes the new file to the disk, closes it and puts it in place of the
  // path. False on any failure: the path is then as it was.
  bool Commit();

  // Commit of files that belong together. Every new file reaches the disk
  // before any replaces its path; the old files are kept beside their paths
  // ("<path>.old") until the last replacement, so that a failure part-way
  // puts the earlier ones back and every path is as it was. A crash between
  // two replacements can still leave the earlier paths new and the later
  // ones old, with the old earlier files beside them.
  static bool CommitTogether(std::span<ReplacingFile* const> files);

 private:
  // Flushes to the disk and closes; false when any byte may be missing.
  bool Finish();

  std::string path_;
  std::string new_path_;
  std::FILE* stream_ = nullptr;
  bool made_ = false;
  bool failed_ = false;
  bool committed_ = false;
};

// A ReplacingFile of `path` (new file "<path>.new") holding `bytes`.
bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

// The same with the new file at `new_path`.
bool WriteThroughNewFile(const std::string& path, const std::string& new_path,
                         std::span<const std::uint8_t> bytes);

// Appends to the end of the file, creating it when missing. On a short write
// the file is cut back to its old length.
bool AppendToFile(const std::string& path, std::span<const std::uint8_t> bytes);

// True when the file is gone afterwards (also when it never existed).
bool RemoveFile(const std::string& path);

}  // namespace platform
