/*
 * Answers named parameter lookups from three places in turn: values already stored under
 * "section_key", then an INI-style file read once into memory, then the caller's default. A value
 * found in the file is trimmed, cached in the stored map and logged. A default is neither cached
 * nor stored, so every later miss logs again. The integer and float getters send their defaults
 * through the same text path, and Put overrides anything read from the file.
 */
#include "engine/LIB_C_rHMMDataBase/c_r_parameter_set.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/LIB_C_rHMMDataBase/c_r_print.h"
#include "engine/LIB_C_rHMMDataBase/sr_exit.h"
#include "engine/core/files/file_io.h"
#include "engine/core/files/messages.h"
#include "engine/core/files/text.h"

namespace {

// Keys whose values lose every blank and tab and end at their first ';'.
constexpr const char* kCompactKeys[] = {"FrontEnd_SamplingRate",
                                        "FrontEnd_NumSamplesFrameAdvance",
                                        "FrontEnd_NumSamplesPerFrame",
                                        "FrontEnd_MaxNumFrame",
                                        "FrontEnd_NumStreams",
                                        "MelFilter_FftSize",
                                        "MelFilter_NumMelFilters",
                                        "MelFilter_MelFiltersNumLog",
                                        "MelFilter_MelFiltersNumLinear",
                                        "MelFilter_MelFiltersUpper",
                                        "MelFilter_MelFiltersLower",
                                        "MelFilter_MelFiltersLogSpacing",
                                        "MelFilter_MelFiltersLinSpacing",
                                        "MelFilter_NoiseSpectrumFilter"};

bool IsCompactKey(const std::string& name) {
  // Any stream assignment matches, whatever its number: "FrontEnd_Stream-0" and
  // "FrontEnd_Stream-12" both start with the prefix.
  if (name.rfind("FrontEnd_Stream-", 0) == 0) return true;
  for (const char* key : kCompactKeys)
    if (name == key) return true;
  return false;
}

// ("FrontEnd", "Window") gives "FrontEnd_Window", the form used by the stored map and the compact
// list.
std::string MakeName(const char* section, const char* key) { return std::string(section) + "_" + key; }

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen is never passed to
// fclose.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

const std::vector<std::string>& C_rParameterSet::FileLines() {
  if (file_read_) return file_lines_;
  // Set before the file is opened, so a missing file is tried only once and later lookups see no
  // lines. Once the file is read, lookups keep working even after it is deleted.
  file_read_ = true;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(file_.c_str(), "rb"));
  if (!file) return file_lines_;
  std::string line;
  while (vok::FileReadLine(file.get(), &line) >= 0) file_lines_.push_back(line);
  return file_lines_;
}

bool C_rParameterSet::ReadFromFile(const char* section, const char* key, std::string& value) {
  const std::vector<std::string>& lines = FileLines();
  auto line = lines.begin();
  // Finds a "[section]" header, which may be indented. The loop's ++ also runs after the match, so
  // the key scan starts on the line after the header.
  for (bool inSection = false; !inSection; ++line) {
    if (line == lines.end()) return false;
    const std::size_t open = line->find_first_not_of(" \t");
    if (open == std::string::npos || (*line)[open] != '[') continue;
    const std::size_t close = line->find(']', open + 1);
    inSection = close != std::string::npos && line->substr(open + 1, close - open - 1) == section;
  }
  for (; line != lines.end(); ++line) {
    if (line->empty()) continue;
    // A line starting with '[' begins the next section and ends the search, so a key placed in a
    // later section is not found.
    if (line->front() == '[') return false;
    if (line->front() == ';') continue;
    const std::size_t equal = line->find('=');
    if (equal == std::string::npos) continue;
    std::string name = line->substr(0, equal);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    if (name != key) continue;
    const std::size_t start = line->find_first_not_of(" \t", equal + 1);
    std::string text = start == std::string::npos ? std::string() : line->substr(start);
    // One pair of matching outer quotes is removed, so "'Hamming'" becomes "Hamming".
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
      text = text.substr(1, text.size() - 2);
    // For compact keys, "11025 ; Hz" becomes "11025" and "39, 40, 41;" becomes "39,40,41". Other
    // values keep their inner blanks and any ';'.
    if (IsCompactKey(MakeName(section, key))) {
      std::string compact;
      for (char c : text) {
        if (c == ';') break;
        if (c != ' ' && c != '\t') compact += c;
      }
      text = compact;
    }
    value = text;
    return true;
  }
  return false;
}

int C_rParameterSet::GetString(const char* section, const char* key, const char* defaultValue, char* out,
                               int size, int /*verbose*/) {
  // The buffer must hold between 1 and kMaxValueSize bytes. A larger buffer is refused with -1 and
  // is not filled.
  if (size > kMaxValueSize || size < 1) {
    C_rPrintf("Error at readEntry 1024 char only.\n");
    return SR_Exit("Error");
  }
  const std::string value = GetString(section, key, defaultValue);
  // snprintf keeps size - 1 characters plus the terminator, so an 8-byte buffer receives "from
  // fi".
  std::snprintf(out, static_cast<std::size_t>(size), "%s", value.c_str());
  return 0;
}

std::string C_rParameterSet::GetString(const char* section, const char* key, const char* defaultValue) {
  const std::string name = MakeName(section, key);
  if (auto found = values_.find(name); found != values_.end()) return found->second;
  vok::LogPrint("NOT Found Parameter[%s] \n", name.c_str());
  std::string value;
  if (has_file() && ReadFromFile(section, key, value)) {
    // Values from the file are cut to kMaxValueSize - 1 characters before caching, so a full-size
    // buffer can always hold them.
    value.resize(std::min<std::size_t>(value.size(), kMaxValueSize - 1));
    vok::LogPrint("Using %s from %s\n", value.c_str(), file_.c_str());
    values_[name] = value;
    return value;
  }
  C_rPrintf("Cannot find [%s, %s] using default %s\n", section, key, defaultValue);
  return defaultValue;
}

// The default written and the value read as the C locale does, whatever
// locale the host set: "1.0625" is never read as 1.
int C_rParameterSet::GetInt(const char* section, const char* key, int defaultValue) {
  return vok::ParseLeadingInt(GetString(section, key, vok::FormatInt(defaultValue).c_str()).c_str());
}

float C_rParameterSet::GetFloat(const char* section, const char* key, float defaultValue) {
  // The default goes in as text with six decimals (0.5f becomes "0.500000") and is parsed back the
  // same way a file value is.
  const std::string text = vok::FormatFixed(defaultValue, 6);
  return static_cast<float>(vok::ParseLeadingDouble(GetString(section, key, text.c_str()).c_str()));
}

void C_rParameterSet::Put(const char* section, const char* key, const std::string& value) {
  // Overwrites any cached file value, so later lookups of this name never read the file.
  values_[MakeName(section, key)] = value;
}
