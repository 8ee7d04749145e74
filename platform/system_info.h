// Facts about the machine that the portable code asks the system for.
#pragma once

#include <optional>
#include <string>

namespace platform {

struct ScreenSize {
  int width;
  int height;
};

// The primary screen in pixels. Natively a fixed 1024 x 768 screen.
ScreenSize PrimaryScreenSize();

// The Windows directory, where learned dictionaries and profile files without
// a path live. Natively the folder named by WRENDLE_WINDOWS_DIR, else the
// current folder.
std::string WindowsDirectory();

// Joins a directory and a file name with the system's separator, unless the
// directory ends with one. Paths are in the system's code page and compared
// by characters: on Windows the second byte of a double-byte character
// (0x5C in Big5 "\xA5\x5C") is no separator.
std::string JoinPath(const std::string& directory, const std::string& file_name);

// The folder of a file's path: everything before its last separator
// character; nullopt when it has none.
std::optional<std::string> FolderOfPath(const std::string& path);

}  // namespace platform
