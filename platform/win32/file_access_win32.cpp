/*
 * Carries out the platform's file operations through the system's ANSI file calls, reporting
 * failure as nullopt or false. FileHandle closes each handle opened here on every return path, and
 * WriteAll feeds AppendToFile's bytes in chunks.
 */
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/file_access.h"
#include "platform/file_steps.h"

namespace platform {
namespace {

// Closes its handle on scope exit unless it holds INVALID_HANDLE_VALUE, CreateFileA's failure
// value; copying is deleted so the handle closes once.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (valid()) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

bool WriteAll(HANDLE file, std::span<const std::uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // Pieces of at most 1 MiB keep each count inside a DWORD: 2.5 MiB goes as 1, 1 and 0.5 MiB,
    // and a write of zero bytes counts as failure so the loop cannot spin.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

}  // namespace

std::optional<std::string> ModuleFile(void* module) {
  // A path that fills the buffer may have been cut: the buffer grows until
  // the path fits, up to the longest path the system has.
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameA(static_cast<HMODULE>(module), buffer.data(),
                                            static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::nullopt;
    // A length equal to the size means a cut path; from 260 the size doubles to 33280, and a path
    // still cut there gives nullopt.
    if (length < buffer.size()) return std::string(buffer.data(), length);
    if (buffer.size() >= 32768) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

std::string HostProgramDirectory() {
  const std::optional<std::string> path = RunningProgramFile();
  if (!path) return ".";
  // Cuts at the last separator of either kind: C:\app\x.exe gives C:\app, and a bare name gives
  // ".".
  const size_t separator = path->find_last_of("\\/");
  return separator == std::string::npos ? std::string(".") : path->substr(0, separator);
}

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<FileStamp> StampOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return std::nullopt;
  // Joins the high and low 32-bit halves; the write time keeps its FILETIME count, cast to signed.
  const auto join = [](DWORD high, DWORD low) { return static_cast<std::uint64_t>(high) << 32 | low; };
  return FileStamp{static_cast<std::int64_t>(join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime)),
                   join(data.nFileSizeHigh, data.nFileSizeLow)};
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path) {
  FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return std::nullopt;
  LARGE_INTEGER size;
  // Sizes above 0x7FFFFFFF are refused, so each read count fits a DWORD.
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFF) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD read = 0;
    if (!::ReadFile(file.get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &read,
                    nullptr)) {
      return std::nullopt;
    }
    // A zero-byte read ends the loop early if the file shrank; the resize then drops the unfilled
    // tail.
    if (read == 0) break;
    done += read;
  }
  bytes.resize(done);
  return bytes;
}

namespace file_steps {

std::FILE* OpenNewFile(const std::string& path, bool text) { return std::fopen(path.c_str(), text ? "w" : "wb"); }

bool SyncToDisk(std::FILE* stream) {
  // FlushFileBuffers reaches only data already handed to the OS handle, not bytes still held in
  // the stream's C buffer.
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != FALSE;
}

bool RenameOver(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool HardLink(const std::string& path, const std::string& link_path) {
  // CreateHardLinkA takes the new link name first and the existing file second.
  return CreateHardLinkA(link_path.c_str(), path.c_str(), nullptr) != FALSE;
}

}  // namespace file_steps

bool AppendToFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  FileHandle file(
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  LARGE_INTEGER old_size;
  LARGE_INTEGER zero{};
  // The file is opened or created without sharing, and the old end is kept so a failed write can
  // cut the file back to its former size.
  if (!SetFilePointerEx(file.get(), zero, &old_size, FILE_END)) return false;
  if (WriteAll(file.get(), bytes)) return true;
  SetFilePointerEx(file.get(), old_size, nullptr, FILE_BEGIN);
  SetEndOfFile(file.get());
  return false;
}

bool RemoveFile(const std::string& path) {
  // A failed delete still succeeds when FileExists is false, which includes a directory at the
  // path.
  if (DeleteFileA(path.c_str())) return true;
  return !FileExists(path);
}

}  // namespace platform
