/*
 * Keeps a folder's user list in the Learn section of its profile. Slots USER0001 to USER9999 each
 * hold "name,language,number", and UserCount tells the walks how many filled slots to look for.
 * FindFreeSlot and FindUser walk the slots until that many filled ones are seen. AddUser,
 * RemoveUser and RenameUser each edit one slot and the count, and RemoveUser also deletes the
 * user's learning files. TransferUser uses two stores to copy a user's learning files between
 * folders.
 */
#include "app/core/user_store.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "app/core/settings_file.h"
#include "common/recognition_types.h"
#include "platform/file_access.h"
#include "platform/system_info.h"
#include "platform/text_compare.h"

namespace wrendle::app {
namespace {

constexpr char kSection[] = "Learn";

std::string SlotKey(int slot) {
  char key[16];
  // Slot 7 gives "USER0007"; 9999 still fits the buffer.
  std::snprintf(key, sizeof key, "USER%04d", slot);
  return key;
}

std::string Numbered(const char* format, int number) {
  char name[32];
  std::snprintf(name, sizeof name, format, number);
  return name;
}

int FieldValue(const std::string& text, size_t begin) {
  // Reads up to the next comma, or to the end when there is none, since npos minus begin asks
  // substr for all the rest: begin 4 in "Ann,2000,3" reads "2000".
  return begin == std::string::npos
             ? 0
             : platform::ParseProfileInt(text.substr(begin, text.find(',', begin) - begin));
}

}  // namespace

// "Ann,2000,3" gives Ann, 2000 and 3; "Ann" gives Ann, 0 and 0; "Ann,2000" leaves the number 0.
UserEntry ParseUserEntry(const std::string& text) {
  UserEntry entry;
  const size_t first = text.find(',');
  entry.name = text.substr(0, first);
  if (first == std::string::npos) return entry;
  entry.language = FieldValue(text, first + 1);
  const size_t second = text.find(',', first + 1);
  if (second != std::string::npos) entry.number = FieldValue(text, second + 1);
  return entry;
}

std::string FormatUserEntry(const UserEntry& entry) {
  return entry.name + "," + std::to_string(entry.language) + "," + std::to_string(entry.number);
}

std::string DefaultUserName(int language) {
  return language == kLanguageTraditionalChinese ? "tpen" : "cpen";
}

bool IsValidUserName(std::string_view name) {
  if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // A comma would split the name when ParseUserEntry reads the entry back.
    if (byte < 0x20 || byte == 0x7F || c == ',' || c == '[' || c == ']' || c == '=') return false;
  }
  return true;
}

LearningFiles LearningFilesOf(int number) {
  // Number 12 gives DBS0012.DBS, SEGM0012.DBS and INK0012.DBS.
  return {Numbered("DBS%04d.DBS", number), Numbered("SEGM%04d.DBS", number), Numbered("INK%04d.DBS", number)};
}

bool CopyLearningFiles(std::span<const FileCopy> copies) {
  std::vector<std::unique_ptr<platform::ReplacingFile>> files;
  std::vector<platform::ReplacingFile*> together;
  for (const FileCopy& copy : copies) {
    // A missing source is skipped and does not count as a failure.
    if (!platform::FileExists(copy.source)) continue;
    const auto bytes = platform::ReadWholeFile(copy.source);
    if (!bytes) return false;
    // Each ReplacingFile stays owned by `files` until CommitTogether, which is given the raw
    // pointers; an early return happens before any commit.
    files.push_back(std::make_unique<platform::ReplacingFile>(copy.destination));
    if (!files.back()->Write(*bytes)) return false;
    together.push_back(files.back().get());
  }
  // Nothing to copy counts as success.
  return together.empty() || platform::ReplacingFile::CommitTogether(together);
}

UserStore::UserStore(platform::ProfileStore& profiles, std::string folder, int language, bool read_only)
    : profiles_(profiles), folder_(std::move(folder)), language_(language), read_only_(read_only) {}

std::string UserStore::ProfilePath() const { return FilePath(kProfileName); }

std::string UserStore::FilePath(const std::string& file_name) const {
  return platform::JoinPath(folder_, file_name);
}

int UserStore::UserCount() const { return profiles_.GetInt(ProfilePath(), kSection, "UserCount", 0); }

std::optional<std::string> UserStore::Slot(int slot) const {
  auto value = profiles_.GetString(ProfilePath(), kSection, SlotKey(slot));
  if (!value || value->empty()) return std::nullopt;
  // An empty value counts as an empty slot.
  return value;
}

bool UserStore::WriteCount(int count) {
  return profiles_.WriteString(ProfilePath(), kSection, "UserCount", std::to_string(count));
}

int UserStore::FindFreeSlot() const {
  const int count = UserCount();
  // A count of 3 with slot 2 empty gives 2, with all three filled gives 4, and a count of 9999
  // with every slot filled gives 0.
  for (int slot = 1; slot <= count && slot <= kMaxUserSlot; ++slot) {
    if (!Slot(slot)) return slot;
  }
  return count + 1 > kMaxUserSlot ? 0 : count + 1;
}

std::optional<UserStore::Found> UserStore::FindUser(std::string_view name) const {
  if (name.empty()) {
    const int free = FindFreeSlot();
    if (free == 0) return std::nullopt;
    // The unnamed entry's number is its slot, which is the number AddUser would give.
    return Found{free, UserEntry{"", language_, free}};
  }
  const int count = UserCount();
  int seen = 0;
  // The walk stops once `count` filled slots are seen, so slots after them are not looked at;
  // users of other languages count toward `seen` but never match.
  for (int slot = 1; seen < count && slot <= kMaxUserSlot; ++slot) {
    const auto value = Slot(slot);
    if (!value) continue;
    ++seen;
    UserEntry entry = ParseUserEntry(*value);
    if (entry.language == language_ && platform::SameTextIgnoringCase(entry.name, name))
      return Found{slot, entry};
  }
  return std::nullopt;
}

std::vector<std::string> UserStore::ListUsers() {
  std::vector<std::string> names;
  const int count = UserCount();
  int seen = 0;
  int slot = 1;
  for (; seen < count && slot <= kMaxUserSlot; ++slot) {
    const auto value = Slot(slot);
    if (!value) continue;
    ++seen;
    UserEntry entry = ParseUserEntry(*value);
    if (entry.language == language_) names.push_back(std::move(entry.name));
  }
  // Only a count that is too high is rewritten, and a read-only store leaves it alone.
  if (seen < count && !read_only_) WriteCount(seen);
  return names;
}

int UserStore::AddUser(const std::string& name) {
  // A name already present for this language is refused; FindUser compares without case.
  if (read_only_ || !IsValidUserName(name) || FindUser(name)) return 0;
  const int slot = FindFreeSlot();
  if (slot == 0) return 0;
  // The new user's number is its slot.
  if (!profiles_.WriteString(ProfilePath(), kSection, SlotKey(slot),
                             FormatUserEntry({name, language_, slot}))) {
    return 0;
  }
  // Without the count the walks would not reach the new entry: it goes again.
  if (!WriteCount(UserCount() + 1)) {
    // Deletes the new slot again, so a count that could not be written leaves no entry behind.
    profiles_.DeleteKey(ProfilePath(), kSection, SlotKey(slot));
    return 0;
  }
  return slot;
}

bool UserStore::RemoveUser(std::string_view name) {
  if (read_only_ || name.empty()) return false;
  const auto found = FindUser(name);
  if (!found) return false;
  // The entry goes before the count is lowered: a count below the filled
  // slots would hide the last user from every walk.
  if (!profiles_.DeleteKey(ProfilePath(), kSection, SlotKey(found->slot))) return false;
  WriteCount(UserCount() - 1);
  // The files are named by the user's number, not its slot.
  const LearningFiles files = LearningFilesOf(found->entry.number);
  for (const auto* file : {&files.features, &files.segments, &files.ink})
    platform::RemoveFile(FilePath(*file));
  // Done after the entry is gone, so ListUsers no longer returns the removed name.
  if (platform::SameTextIgnoringCase(CurrentUser(), name)) {
    const auto remaining = ListUsers();
    if (remaining.empty()) {
      profiles_.DeleteKey(ProfilePath(), kSection, "CurrentUser");
    } else {
      SetCurrentUser(remaining.front());
    }
  }
  return true;
}

bool UserStore::RenameUser(std::string_view old_name, const std::string& new_name) {
  // A new name that differs only in case is refused here, before FindUser could find the old entry
  // under the new name.
  if (read_only_ || old_name.empty() || !IsValidUserName(new_name) ||
      platform::SameTextIgnoringCase(old_name, new_name))
    return false;
  const auto found = FindUser(old_name);
  if (!found || FindUser(new_name)) return false;
  UserEntry entry = found->entry;
  entry.name = new_name;
  if (!profiles_.WriteString(ProfilePath(), kSection, SlotKey(found->slot), FormatUserEntry(entry)))
    return false;
  // The current-user key follows the rename, so it still names a listed user.
  if (platform::SameTextIgnoringCase(CurrentUser(), old_name)) SetCurrentUser(new_name);
  return true;
}

std::string UserStore::CurrentUser() const {
  // An absent key reads as an empty name.
  return profiles_.GetString(ProfilePath(), kSection, "CurrentUser").value_or("");
}

void UserStore::SetCurrentUser(const std::string& name) {
  // A read-only store ignores the call.
  if (!read_only_) profiles_.WriteString(ProfilePath(), kSection, "CurrentUser", name);
}

TransferResult TransferUser(UserStore& from, UserStore& to, const std::string& name,
                            const std::function<bool()>& confirm_overwrite) {
  const auto source = from.FindUser(name);
  if (!source) return TransferResult::kNoSuchUser;
  // Lowers `to`'s count to its filled slots, when `to` can write, before FindUser walks it.
  to.ListUsers();
  int target = 0;
  if (const auto existing = to.FindUser(name)) {
    if (!confirm_overwrite()) return TransferResult::kCancelled;
    // The existing user's number names the files, which are overwritten.
    target = existing->entry.number;
  } else {
    // Added under the source's stored spelling of the name; the new user's number is its slot.
    target = to.AddUser(source->entry.name);
    if (target == 0) return TransferResult::kNotAdded;
  }
  const LearningFiles in = LearningFilesOf(source->entry.number);
  const LearningFiles out = LearningFilesOf(target);
  // Each copy pairs a file in `to`'s folder with the same kind of file in `from`'s; source number
  // 3 and target 5 copy DBS0003.DBS to DBS0005.DBS.
  const FileCopy copies[] = {{to.FilePath(out.features), from.FilePath(in.features)},
                             {to.FilePath(out.segments), from.FilePath(in.segments)},
                             {to.FilePath(out.ink), from.FilePath(in.ink)}};
  return CopyLearningFiles(copies) ? TransferResult::kCopied : TransferResult::kNotCopied;
}

}  // namespace wrendle::app
