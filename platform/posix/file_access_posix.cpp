/*
 * Implements the file helpers on POSIX. It finds the program directory, tests and stamps regular
 * files, reads whole files, appends with a roll-back of the size, and removes files. It also holds
 * the low-level steps in file_steps: create a new file, sync it, rename it over another, and
 * hard-link it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/file_access.h"
#include "platform/file_steps.h"

namespace platform {

std::string HostProgramDirectory() {
  // A non-empty environment variable wins. Otherwise the folder of /proc/self/exe is used, and "."
  // when that link can't be read.
  const char* directory = std::getenv("WRENDLE_PROGRAM_DIR");
  if (directory != nullptr && *directory != '\0') return directory;
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(".") : exe.parent_path().string();
}

bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat status {};
  // Only regular files get a stamp. The modification time becomes nanoseconds, e.g. 2 s and 5 ns
  // give 2000000005.
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileStamp{static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
                   static_cast<std::uint64_t>(status.st_size)};
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  char buffer[4096];
  // The condition also takes the last short read. read fails at end of file, but gcount still
  // holds its bytes, so a 5000-byte file is read as 4096 and then 904.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
  }
  // bad() tells a real I/O error apart from the eof and fail state that ends every read loop.
  if (in.bad()) return std::nullopt;
  return bytes;
}

namespace file_steps {

std::FILE* OpenNewFile(const std::string& path, bool /*text*/) {
  // 'e': the new file is not inherited by programs started meanwhile.
  return std::fopen(path.c_str(), "wbe");
}

bool SyncToDisk(std::FILE* stream) { return ::fsync(::fileno(stream)) == 0; }

bool RenameOver(const std::string& from, const std::string& to) {
  // POSIX rename replaces an existing file at `to` in one step.
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool HardLink(const std::string& path, const std::string& link_path) {
  // link fails when link_path already exists, unlike RenameOver.
  return ::link(path.c_str(), link_path.c_str()) == 0;
}

}  // namespace file_steps

bool AppendToFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::error_code error;
  const bool existed = std::filesystem::exists(path, error);
  // The old size is recorded so a failed append can be cut back to it. An error from exists or
  // file_size returns false before anything is written.
  const std::uintmax_t old_size = existed ? std::filesystem::file_size(path, error) : 0;
  if (error) return false;
  bool written = false;
  {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    written = static_cast<bool>(out);
  }
  // After a failed or short write, the file goes back to its old size: a 10-byte file that took 3
  // of 8 bytes returns to 10, and a file that was absent goes to 0.
  if (!written) std::filesystem::resize_file(path, old_size, error);
  return written;
}

bool RemoveFile(const std::string& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
  // The result is judged by absence afterwards, so removing a missing file returns true.
  return !FileExists(path);
}

}  // namespace platform
