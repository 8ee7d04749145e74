/*
 * Keeps one user's code-to-text entries in memory, and reads and writes them in a per-language
 * file that holds a record for each user. ScanDirectory checks the whole file and yields each
 * record's data offset. Load and Save both run it first and refuse a damaged file. Load then reads
 * one record's data, and Save rebuilds the file from every other record plus CurrentUserRecord.
 * SetUser and SetLanguage save the current map before they clear and reload it, so a switch keeps
 * unsaved entries when that save fails.
 */
#include "app/core/user_map.h"

#include <fstream>

#include "app/core/char_codes.h"
#include "platform/file_access.h"
#include "platform/system_info.h"
#include "platform/text_compare.h"

namespace wrendle::app {
namespace {

// A file without these four bytes at its start is treated as having no users rather than as
// damaged.
constexpr char kMagic[4] = {'U', 'M', 'A', 'P'};

// Reads a file through bounds-checked little-endian fields.
class FileReader {
 public:
  // The size is measured once on open; every later read is checked against it, so a length field
  // can't ask for more bytes than the file has.
  explicit FileReader(const std::string& path) : in_(path, std::ios::binary) {
    if (!in_) return;
    in_.seekg(0, std::ios::end);
    size_ = static_cast<std::uint64_t>(in_.tellg());
    in_.seekg(0);
  }
  bool is_open() const { return static_cast<bool>(in_); }
  // Once the stream is in error, tellg can't be used, so the position reports the end; remaining
  // then becomes 0, which ends any loop on it.
  std::uint64_t position() { return in_ ? static_cast<std::uint64_t>(in_.tellg()) : size_; }
  std::uint64_t remaining() { return size_ - position(); }
  bool Seek(std::uint64_t offset) {
    if (offset > size_) return false;
    in_.seekg(static_cast<std::streamoff>(offset));
    return static_cast<bool>(in_);
  }
  bool ReadU32(std::uint32_t* value) {
    std::uint8_t bytes[4];
    if (!ReadBytes(bytes, 4)) return false;
    *value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
    return true;
  }
  bool ReadBytes(void* out, std::uint64_t count) {
    // The check comes before the read, so a bogus count never reads past the end.
    if (count > remaining()) return false;
    in_.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
    return static_cast<bool>(in_);
  }

 private:
  std::ifstream in_;
  std::uint64_t size_ = 0;
};

void PutU32(std::vector<std::uint8_t>* out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutU32At(std::vector<std::uint8_t>* out, size_t at, std::uint32_t value) {
  // Overwrites four bytes already pushed, which fills in a length once the record's size is known;
  // at + 3 must lie inside `out`.
  for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void PutText(std::vector<std::uint8_t>* out, const std::string& text) {
  out->insert(out->end(), text.begin(), text.end());
  out->push_back(0);
}

// The text before the first zero byte.
std::string TerminatedText(const std::vector<char>& bytes) {
  std::string text(bytes.begin(), bytes.end());
  // A name with an earlier zero byte keeps only the part before it.
  const size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

// The data block of one record: its length and bytes, read at `data_offset`.
bool ReadData(FileReader* file, std::uint64_t data_offset, std::vector<std::uint8_t>* data) {
  std::uint32_t length = 0;
  // The length is checked against the rest of the file before the resize, so a large field can't
  // allocate more than the file holds.
  if (!file->Seek(data_offset) || !file->ReadU32(&length) || length > file->remaining()) return false;
  data->resize(length);
  // Zero-length data is valid and reads nothing.
  return length == 0 || file->ReadBytes(data->data(), length);
}

std::string LanguageTag(int language) {
  switch (language) {
    case kLanguageJapanese:
      return "JPN";
    case kLanguageKorean:
      return "KOR";
    case kLanguageSimplifiedChinese:
      return "CHS";
    default:
      // Any language other than the three named ones uses the CHT file.
      return "CHT";
  }
}

}  // namespace

CUserMap::CUserMap(std::string directory, int language)
    : directory_(std::move(directory)), language_(language) {}

std::string CUserMap::FilePath() const {
  return platform::JoinPath(directory_, "wr" + LanguageTag(language_) + ".map");
}

std::string CUserMap::CompanionPath() const {
  return platform::JoinPath(directory_, "wr" + LanguageTag(language_) + ".max");
}

bool CUserMap::SetUser(const std::string& name) {
  // Returns true without saving or switching.
  if (name.empty()) return true;
  if (modified_ && !Save()) return false;
  user_ = name;
  // The entries are cleared before Load because Load adds to the map rather than replacing it.
  entries_.clear();
  modified_ = false;
  Load(user_);
  return true;
}

CUserMap::Directory CUserMap::ScanDirectory() const {
  Directory directory;
  FileReader file(FilePath());
  char magic[4];
  // A missing file or a wrong magic gives an empty directory with no damage, so Save can then
  // write a new file.
  if (!file.is_open() || !file.ReadBytes(magic, 4) || !std::equal(magic, magic + 4, kMagic)) return directory;
  // Records the message and returns the users read so far.
  auto damaged = [&](std::uint64_t at, const char* what) {
    directory.damage = "The user code map \"" + FilePath() + "\" is damaged: " + what +
                       " in the record at byte " + std::to_string(at) + ". It is left as it is and not used.";
    return directory;
  };
  while (file.remaining() > 0) {
    const std::uint64_t record_at = file.position();
    std::uint32_t record_length = 0;
    std::uint32_t name_length = 0;
    if (!file.ReadU32(&record_length) || !file.ReadU32(&name_length))
      return damaged(record_at, "a record cut short");
    // The name is checked against the file before anything is allocated.
    if (name_length == 0 || name_length > file.remaining()) return damaged(record_at, "a wrong name length");
    std::vector<char> name(name_length);
    if (!file.ReadBytes(name.data(), name_length) || name.back() != '\0')
      return damaged(record_at, "a name without its end");
    const std::uint64_t data_offset = file.position();
    std::uint32_t data_length = 0;
    if (!file.ReadU32(&data_length) || data_length > file.remaining())
      return damaged(record_at, "a wrong data length");
    // The sum is taken in 64 bits so that large lengths cannot wrap around and match by accident;
    // a name "ab" (length 3) with 6 data bytes needs a record length of 17.
    if (record_length != std::uint64_t{4} + name_length + 4 + data_length)
      return damaged(record_at, "a record length that disagrees with its fields");
    directory.users.push_back({TerminatedText(name), data_offset});
    // Moves past the data to the next record; the data itself is not read here.
    if (!file.Seek(data_offset + 4 + data_length)) return damaged(record_at, "a record cut short");
  }
  return directory;
}

std::vector<CUserMap::UserRecord> CUserMap::ReadDirectory() const { return ScanDirectory().users; }

bool CUserMap::Load(const std::string& name, std::int64_t data_offset) {
  FileReader file(FilePath());
  if (!file.is_open()) return false;
  Directory directory = ScanDirectory();
  // damage_ is set again on every Load, so a sound file clears an earlier message.
  damage_ = std::move(directory.damage);
  if (!damage_.empty()) return false;
  if (data_offset < 0) {
    for (const UserRecord& record : directory.users) {
      if (platform::SameTextIgnoringCase(record.name, name)) {
        data_offset = static_cast<std::int64_t>(record.data_offset);
        break;
      }
    }
    // A name without a record counts as success and leaves the map unchanged.
    if (data_offset < 0) return true;
  }
  std::vector<std::uint8_t> data;
  // Data that can't be read at the offset still returns true, with nothing added.
  if (!ReadData(&file, static_cast<std::uint64_t>(data_offset), &data)) return true;
  size_t at = 0;
  // Each entry is a 4-byte code followed by text up to a zero byte, and fewer than 4 bytes left
  // ends the loop. A text without its final zero takes the rest of the data, and a repeated code
  // keeps its later text.
  while (data.size() - at >= 4) {
    const std::uint32_t code = data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) |
                               (static_cast<std::uint32_t>(data[at + 3]) << 24);
    at += 4;
    size_t end = at;
    while (end < data.size() && data[end] != 0) ++end;
    entries_[code] = std::string(data.begin() + static_cast<std::ptrdiff_t>(at),
                                 data.begin() + static_cast<std::ptrdiff_t>(end));
    // Steps over the zero byte only when there is one.
    at = end < data.size() ? end + 1 : end;
  }
  return true;
}

std::vector<std::uint8_t> CUserMap::CurrentUserRecord() const {
  std::vector<std::uint8_t> record;
  bool any = false;
  // Only entries with text are written, so a map of empty texts gives no record at all, and Save
  // then leaves this user out of the file.
  for (const auto& entry : entries_) any = any || !entry.second.empty();
  if (!any) return record;
  // Placeholder, filled in by PutU32At once the full size is known.
  PutU32(&record, 0);  // record length, filled in below
  PutU32(&record, static_cast<std::uint32_t>(user_.size() + 1));
  PutText(&record, user_);
  const size_t data_length_at = record.size();
  PutU32(&record, 0);
  for (const auto& [code, text] : entries_) {
    if (text.empty()) continue;
    PutU32(&record, code);
    PutText(&record, text);
  }
  // User "ab" with entry 0x100 "x" makes 21 bytes: the record length is 21 - 4 = 17, and the data
  // length, counted from offset 11, is 21 - 11 - 4 = 6.
  PutU32At(&record, 0, static_cast<std::uint32_t>(record.size() - 4));
  PutU32At(&record, data_length_at, static_cast<std::uint32_t>(record.size() - data_length_at - 4));
  return record;
}

bool CUserMap::Save() {
  // With no user or no change this succeeds without touching the file.
  if (user_.empty() || !modified_) return true;
  Directory directory = ScanDirectory();
  damage_ = std::move(directory.damage);
  // A damaged file is never written over: the records after the damage
  // would be lost.
  if (!damage_.empty()) return false;

  // The whole new file is built in memory before anything is written.
  std::vector<std::uint8_t> out(kMagic, kMagic + 4);
  const std::vector<std::uint8_t> current = CurrentUserRecord();
  bool current_written = false;
  {
    // Closed before the companion replaces the file: Windows does not
    // replace a file that is open.
    FileReader file(FilePath());
    // Other users' records are copied in file order, with their lengths rebuilt from name and
    // data. The current user's record takes the place of its first old record, and any later
    // record of the same name (compared without case) is dropped.
    for (const UserRecord& record : directory.users) {
      if (platform::SameTextIgnoringCase(record.name, user_)) {
        if (!current_written) out.insert(out.end(), current.begin(), current.end());
        current_written = true;
        continue;
      }
      std::vector<std::uint8_t> data;
      // A record whose data can't be read ends the save before any write, so the file stays as it
      // was.
      if (!ReadData(&file, record.data_offset, &data)) return false;
      PutU32(&out, static_cast<std::uint32_t>(4 + record.name.size() + 1 + 4 + data.size()));
      PutU32(&out, static_cast<std::uint32_t>(record.name.size() + 1));
      PutText(&out, record.name);
      PutU32(&out, static_cast<std::uint32_t>(data.size()));
      out.insert(out.end(), data.begin(), data.end());
    }
  }
  // A user without an earlier record is appended at the end.
  if (!current_written) out.insert(out.end(), current.begin(), current.end());
  // modified_ stays set when the write fails, so a later Save tries again.
  if (!platform::WriteThroughNewFile(FilePath(), CompanionPath(), out)) return false;
  modified_ = false;
  return true;
}

int CUserMap::SetLanguage(int language) {
  const int old = language_;
  // When the save fails, the old language and entries stay; the old language is returned either
  // way.
  if (language == language_ || !Save()) return old;
  entries_.clear();
  modified_ = false;
  language_ = language;
  if (!user_.empty()) Load(user_);
  return old;
}

bool CUserMap::Contains(int code) const {
  // A negative code is never present, since the keys are unsigned.
  return code >= 0 && entries_.count(static_cast<std::uint32_t>(code)) != 0;
}

int CUserMap::GetText(int code, std::string* text) const {
  if (code < 0) return 0;
  const auto found = entries_.find(static_cast<std::uint32_t>(code));
  if (found == entries_.end()) return 0;
  // A null `text` only asks for the length; an entry with an empty text also returns 0, the same
  // as an absent one.
  if (text != nullptr) *text = found->second;
  return static_cast<int>(found->second.size());
}

void CUserMap::Add(int code, std::string text) {
  entries_[static_cast<std::uint32_t>(code)] = std::move(text);
  modified_ = true;
}

int CUserMap::AllocateCode(const std::string& text) {
  for (const auto& [code, entry_text] : entries_) {
    // An existing entry with the same text, compared without case, gives back its code with
    // nothing changed; an empty text never matches.
    if (!text.empty() && platform::SameTextIgnoringCase(entry_text, text)) return static_cast<int>(code);
  }
  // The lowest free code that IsUserCode accepts is taken. For an empty text it is only returned,
  // not added, so a second call returns the same code.
  for (int code = 0x100; code <= 0x3FFF; ++code) {
    if (!IsUserCode(code) || Contains(code)) continue;
    if (!text.empty()) Add(code, text);
    return code;
  }
  return -1;
}

}  // namespace wrendle::app
