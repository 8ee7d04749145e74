/*
 * Answers the system queries outside Windows with a fixed screen, a directory taken from the
 * environment, and '/' as the only path separator.
 */
#include <cstdlib>

#include "platform/system_info.h"

namespace platform {

ScreenSize PrimaryScreenSize() { return {1024, 768}; }

std::string WindowsDirectory() {
  const char* directory = std::getenv("WRENDLE_WINDOWS_DIR");
  return directory != nullptr && *directory != '\0' ? directory : ".";
}

std::string JoinPath(const std::string& directory, const std::string& file_name) {
  // An empty directory gives the bare file name. "a" or "a/" with "b.ini" both give "a/b.ini".
  if (directory.empty() || directory.back() == '/') return directory + file_name;
  return directory + '/' + file_name;
}

std::optional<std::string> FolderOfPath(const std::string& path) {
  const std::size_t separator = path.find_last_of('/');
  // Only '/' counts, so "/x" gives an empty folder, and "x" gives nullopt.
  if (separator == std::string::npos) return std::nullopt;
  return path.substr(0, separator);
}

}  // namespace platform
