// Portable profile store: a file is read once per change and rewritten
// through a new file that replaces it, so a failed write leaves the old file
// intact.
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/file_access.h"
#include "platform/profile_store.h"
#include "platform/system_info.h"
#include "platform/text_compare.h"

namespace platform {
namespace {

// A text that is empty or made only of blanks gives "".
std::string Trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A missing file sets `*exists` false and gives no lines. Binary mode keeps the bytes as they are,
// so the trailing '\r' of CRLF lines is stripped by hand.
std::vector<std::string> ReadLines(const std::string& path, bool* exists) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  *exists = static_cast<bool>(in);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// "[Name]" gives "Name"; nullopt for other lines.
std::optional<std::string> SectionName(const std::string& line) {
  const std::string trimmed = Trim(line);
  // Only the text up to the first ']' counts as the name, so "[]" gives "" and any text after the
  // ']' is ignored.
  if (trimmed.size() < 2 || trimmed.front() != '[') return std::nullopt;
  const size_t close = trimmed.find(']');
  if (close == std::string::npos) return std::nullopt;
  return Trim(trimmed.substr(1, close - 1));
}

// "Key = Value" gives the trimmed key; nullopt for lines without '='.
std::optional<std::string> KeyName(const std::string& line) {
  const size_t equals = line.find('=');
  // A line that contains '=' is never blank after trimming, so front() is valid here. Lines
  // starting with ';' are comments. The key is whatever comes before the first '='.
  if (equals == std::string::npos || Trim(line).front() == ';') return std::nullopt;
  return Trim(line.substr(0, equals));
}

std::string ValueOf(const std::string& line) {
  // Everything after the first '=' is the value. One pair of matching quotes is removed, so "\"a
  // b\"" gives a b.
  std::string value = Trim(line.substr(line.find('=') + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

struct Location {
  size_t section_line = std::string::npos;  // the "[Section]" line
  size_t section_end = 0;                   // one past its last non-blank line
  size_t key_line = std::string::npos;
};

// Only the first occurrence of the section is searched, because the loop stops at the next header.
// Later headers with the same name are ignored, and the first matching key wins. Both names are
// compared ignoring case.
Location Find(const std::vector<std::string>& lines, const std::string& section, const std::string& key) {
  Location location;
  bool inside = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (const auto name = SectionName(lines[i])) {
      if (inside) break;
      inside = SameTextIgnoringCase(*name, section);
      if (inside) {
        location.section_line = i;
        location.section_end = i + 1;
      }
      continue;
    }
    if (!inside) continue;
    // Blank lines are not counted, so a key added to the section goes before the blank lines that
    // trail it.
    if (!Trim(lines[i]).empty()) location.section_end = i + 1;
    const auto name = KeyName(lines[i]);
    if (name && location.key_line == std::string::npos && SameTextIgnoringCase(*name, key))
      location.key_line = i;
  }
  return location;
}

// A profile file as read, with the line of every key of each section's first
// occurrence (where Find looks), by FoldCase(section) + '\n' + FoldCase(key).
struct ParsedProfile {
  std::optional<FileStamp> stamp;
  std::vector<std::string> lines;
  std::unordered_map<std::string, size_t> keys;
};

std::shared_ptr<const ParsedProfile> Parse(const std::string& path, std::optional<FileStamp> stamp) {
  auto parsed = std::make_shared<ParsedProfile>();
  parsed->stamp = stamp;
  bool exists = false;
  parsed->lines = ReadLines(path, &exists);
  std::unordered_set<std::string> sections;
  bool first_occurrence = false;
  std::string prefix;
  for (size_t i = 0; i < parsed->lines.size(); ++i) {
    if (const auto name = SectionName(parsed->lines[i])) {
      prefix = FoldCase(*name) + '\n';
      // Lines before any header, and keys in repeated sections, are skipped, just as Find skips
      // them. Within a section, emplace keeps the first of any duplicate keys.
      first_occurrence = sections.insert(prefix).second;
      continue;
    }
    if (!first_occurrence) continue;
    if (const auto key = KeyName(parsed->lines[i])) parsed->keys.emplace(prefix + FoldCase(*key), i);
  }
  return parsed;
}

// The parses of the process's profile files, shared by every store: the
// program walks up to 9999 user slots, one value at a time. A file is parsed
// again when its time or size changed since it was read, or when a store of
// this process wrote it.
class ParsedProfiles {
 public:
  static ParsedProfiles& Instance() {
    static ParsedProfiles profiles;
    return profiles;
  }

  std::shared_ptr<const ParsedProfile> Read(const std::string& path) {
    // A missing file has no stamp, and nullopt equals nullopt. So the empty parse of a missing
    // file stays cached until the file appears.
    const std::optional<FileStamp> stamp = StampOf(path);
    const std::lock_guard lock(mutex_);
    std::shared_ptr<const ParsedProfile>& entry = parsed_[path];
    // The entry is replaced rather than changed. A caller still holding the old parse keeps a
    // consistent snapshot of it.
    if (!entry || entry->stamp != stamp) entry = Parse(path, stamp);
    return entry;
  }

  // Dropping the entry forces a fresh parse on the next read, even when the new file has the same
  // stamp.
  void Forget(const std::string& path) {
    const std::lock_guard lock(mutex_);
    parsed_.erase(path);
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const ParsedProfile>> parsed_;
};

class IniFileProfileStore final : public ProfileStore {
 public:
  explicit IniFileProfileStore(std::string directory) : directory_(std::move(directory)) {}

  std::optional<std::string> GetString(const std::string& file, const std::string& section,
                                       const std::string& key) const override {
    const std::shared_ptr<const ParsedProfile> profile = ParsedProfiles::Instance().Read(PathOf(file));
    const auto found = profile->keys.find(FoldCase(section) + '\n' + FoldCase(key));
    if (found == profile->keys.end()) return std::nullopt;
    return ValueOf(profile->lines[found->second]);
  }

  bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) override {
    // Writing a single value still goes through the one batched rewrite.
    return WriteStrings(file, {{section, key, value}});
  }

  // The file is read fresh, not from the cache. Entries are applied in order, so a section created
  // by one entry receives the next entry's key. The whole batch becomes one replacement of the
  // file.
  bool WriteStrings(const std::string& file, const std::vector<Entry>& entries) override {
    const std::string path = PathOf(file);
    bool exists = false;
    auto lines = ReadLines(path, &exists);
    for (const Entry& entry : entries) Put(lines, entry);
    return Replace(path, lines);
  }

  bool DeleteKey(const std::string& file, const std::string& section, const std::string& key) override {
    const std::string path = PathOf(file);
    bool exists = false;
    auto lines = ReadLines(path, &exists);
    const Location location = Find(lines, section, key);
    // A key that is not there counts as deleted, and the file is left untouched. Only the first
    // matching line is removed.
    if (location.key_line == std::string::npos) return true;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(location.key_line));
    return Replace(path, lines);
  }

 private:
  std::string PathOf(const std::string& file) const {
    // Any slash or backslash makes `file` a path used as given. A bare name is looked up in the
    // store's directory.
    const bool has_directory = file.find_first_of("/\\") != std::string::npos;
    return has_directory ? file : JoinPath(directory_, file);
  }

  static void Put(std::vector<std::string>& lines, const Entry& entry) {
    const Location location = Find(lines, entry.section, entry.key);
    // The key is written with the caller's casing, and it replaces the casing of any existing line
    // for the key.
    const std::string line = entry.key + "=" + entry.value;
    if (location.key_line != std::string::npos) {
      lines[location.key_line] = line;
    } else if (location.section_line != std::string::npos) {
      // A new key goes at the end of its section's non-blank lines. A missing section is appended,
      // with its key, at the end of the file.
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(location.section_end), line);
    } else {
      lines.push_back("[" + entry.section + "]");
      lines.push_back(line);
    }
  }

  static bool Replace(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    // Every line, including the last, is written with a CRLF ending.
    for (const auto& line : lines) text += line + "\r\n";
    // The cached parse is dropped before the write, so it is gone even if the write fails.
    ParsedProfiles::Instance().Forget(path);
    return WriteWholeFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }

  std::string directory_;
};

}  // namespace

int ParseProfileInt(const std::string& text) {
  const std::string trimmed = Trim(text);
  size_t i = 0;
  bool negative = false;
  // Leading blanks are trimmed, then one sign is allowed. Reading stops at the first non-digit, so
  // "12abc" gives 12 and "abc" gives 0.
  if (i < trimmed.size() && (trimmed[i] == '-' || trimmed[i] == '+')) negative = trimmed[i++] == '-';
  long long value = 0;
  for (; i < trimmed.size() && trimmed[i] >= '0' && trimmed[i] <= '9'; ++i) {
    value = value * 10 + (trimmed[i] - '0');
    // Clamping at 2^31 keeps the sum from overflowing. Negated, it still gives the lowest int, so
    // "-99999999999" gives -2147483648.
    if (value > 0x7FFFFFFFLL) value = 0x80000000LL;  // saturate, no overflow
  }
  if (negative) value = -value;
  // A positive value that was clamped to 2^31 comes down to the highest int.
  if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL;
  return static_cast<int>(value);
}

bool ProfileStore::WriteStrings(const std::string& file, const std::vector<Entry>& entries) {
  bool written = true;
  // Entries are written one by one. A failure does not stop the later entries, and the result is
  // false if any write failed.
  for (const Entry& entry : entries) written = WriteString(file, entry.section, entry.key, entry.value) && written;
  return written;
}

int ProfileStore::GetInt(const std::string& file, const std::string& section, const std::string& key,
                         int default_value) const {
  const auto value = GetString(file, section, key);
  // The default is used only when the key is absent. A value that is present but not a number
  // gives 0.
  return value ? ParseProfileInt(*value) : default_value;
}

std::unique_ptr<ProfileStore> MakeIniFileProfileStore(const std::string& default_directory) {
  return std::make_unique<IniFileProfileStore>(default_directory);
}

// Bare file names given to this store resolve in the system's Windows directory.
std::unique_ptr<ProfileStore> MakeSystemProfileStore() { return MakeIniFileProfileStore(WindowsDirectory()); }

}  // namespace platform
