// The system as tools/install-under-wine.sh lays it out, seen from a test
// program in the prefix: the program's folder, and the code page it was
// installed for, which the test runs under (GB2312 or Big5).
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "common/recognition_types.h"

namespace program_testing {

inline std::filesystem::path ProgramFolder() {
  char program_files[MAX_PATH] = "";
  GetEnvironmentVariableA("ProgramFiles", program_files, MAX_PATH);
  return std::filesystem::path(program_files) / "Wrendle";
}

// The recognizer language of the system's code page: 2000 under Big5
// (950), else 4000.
inline int InstalledLanguage() {
  return GetACP() == 950 ? wrendle::kLanguageTraditionalChinese : wrendle::kLanguageSimplifiedChinese;
}

// A screenshot's name for the installation of this code page: Big5's end
// in "_big5".
inline std::string InstalledShotName(const std::string& name) {
  return InstalledLanguage() == wrendle::kLanguageTraditionalChinese ? name + "_big5" : name;
}

// Text of the system's code page as the program's A calls hand it on.
inline std::wstring Wide(std::string_view text) {
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

}  // namespace program_testing
