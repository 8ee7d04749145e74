// A folder the program may not write, for the length of a test, as a
// folder a user has no rights to on Windows. Wine grants every write to a
// process that runs as root, so the folder is made immutable on the host
// (`chattr +i`), which holds for root too; made() is false where the host
// can't do that (no chattr, or a file system without the flag).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace program_testing {

class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::string folder) : folder_(std::move(folder)), unix_path_(UnixPath(folder_)) {
    made_ = !unix_path_.empty() && Chattr("+i") && WaitUntilWritable(false);
  }
  ~ReadOnlyFolder() {
    if (unix_path_.empty()) return;
    if (Chattr("-i")) WaitUntilWritable(true);
    for (const std::string& probe : left_) DeleteFileA(probe.c_str());
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  bool made() const { return made_; }

 private:
  // The host's path of a Windows path, through wine's own export.
  static std::string UnixPath(const std::string& windows_path) {
    using ToUnix = char*(CDECL*)(const WCHAR*);
    const auto to_unix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (to_unix == nullptr) return {};
    wchar_t wide[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, windows_path.c_str(), -1, wide, MAX_PATH);
    char* unix_path = to_unix(wide);
    if (unix_path == nullptr) return {};
    std::string path = unix_path;
    HeapFree(GetProcessHeap(), 0, unix_path);
    return path;
  }

  // Starts the host's chattr with `flag` on the folder. Wine starts host
  // programs as it starts its own, but gives no handle to wait on: the
  // caller waits for the effect.
  bool Chattr(const char* flag) const {
    std::string command = std::string("Z:\\usr\\bin\\chattr ") + flag + " \"" + unix_path_ + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
      return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
  }

  // Probes the folder until a new file can (or can't) be made in it, for up
  // to ten seconds. A probe made just before the flag took hold stays until
  // the end.
  bool WaitUntilWritable(bool writable) {
    for (int i = 0; i < 200; ++i) {
      const std::string probe = folder_ + "\\read-only-probe-" + std::to_string(probes_++);
      const HANDLE file =
          CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      const bool made = file != INVALID_HANDLE_VALUE;
      if (made) {
        CloseHandle(file);
        if (!DeleteFileA(probe.c_str())) left_.push_back(probe);
      }
      if (made == writable) return true;
      Sleep(50);
    }
    return false;
  }

  std::string folder_;
  std::string unix_path_;
  bool made_ = false;
  int probes_ = 0;
  std::vector<std::string> left_;
};

}  // namespace program_testing
