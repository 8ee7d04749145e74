/*
 * Answers questions about the screen, the Windows directory and paths. Paths are walked by the
 * characters of the system's ANSI code page, so a trail byte equal to a backslash is never taken
 * for a separator.
 */
#include <windows.h>

#include "platform/system_info.h"

namespace platform {

ScreenSize PrimaryScreenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

std::string WindowsDirectory() {
  char buffer[MAX_PATH];
  const UINT length = GetWindowsDirectoryA(buffer, MAX_PATH);
  // Zero is failure, and MAX_PATH or more means the buffer was too short; both fall back to a
  // fixed default.
  if (length == 0 || length >= MAX_PATH) return "C:\\WINDOWS";
  return std::string(buffer, length);
}

namespace {

// Where each separator character of `path` starts, walked by the characters
// of the system's code page.
std::optional<std::size_t> LastSeparator(const std::string& path) {
  std::optional<std::size_t> last;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
      ++i;
    } else if (path[i] == '\\' || path[i] == '/') {
      last = i;
    }
  }
  return last;
}

}  // namespace

std::string JoinPath(const std::string& directory, const std::string& file_name) {
  // A directory already ending in a separator gets none added; an empty one yields the bare name.
  if (directory.empty() || LastSeparator(directory) == directory.size() - 1) return directory + file_name;
  return directory + '\\' + file_name;
}

std::optional<std::string> FolderOfPath(const std::string& path) {
  const std::optional<std::size_t> separator = LastSeparator(path);
  if (!separator) return std::nullopt;
  return path.substr(0, *separator);
}

}  // namespace platform
