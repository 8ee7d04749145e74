#include "app/core/predefined_strings.h"

#include <map>
#include <vector>

namespace wrendle::app {
namespace {

// Texts whose save failed, by file and section, for the process's life or
// until a save of them succeeds: the pane that held them is gone, the next
// one of the same user and language takes them up. UI thread only.
std::map<std::string, PredefinedStrings::Texts>& UnsavedTexts() {
  static std::map<std::string, PredefinedStrings::Texts> unsaved;
  return unsaved;
}

}  // namespace

std::string PredefinedStringsSection(const std::string& user, int system_language) {
  return (user.empty() ? std::string(kDefaultStringsUser) : user) + "." + std::to_string(system_language);
}

PredefinedStrings::PredefinedStrings(platform::ProfileStore& store, std::string section, std::string file)
    : store_(store), section_(std::move(section)), file_(std::move(file)) {}

void PredefinedStrings::Load() {
  for (int k = 0; k < kPredefinedStringCount; ++k)
    texts_[static_cast<std::size_t>(k)] =
        store_.GetString(file_, section_, std::to_string(k + 1)).value_or("");
  stored_ = texts_;
  const auto unsaved = UnsavedTexts().find(UnsavedKey());
  if (unsaved != UnsavedTexts().end()) texts_ = unsaved->second;
}

bool PredefinedStrings::Save() {
  std::vector<platform::ProfileStore::Entry> changes;
  for (std::size_t k = 0; k < texts_.size(); ++k) {
    if (texts_[k] != stored_[k]) changes.push_back({section_, std::to_string(k + 1), texts_[k]});
  }
  if (!changes.empty() && !store_.WriteStrings(file_, changes)) {
    UnsavedTexts()[UnsavedKey()] = texts_;
    return false;
  }
  stored_ = texts_;
  UnsavedTexts().erase(UnsavedKey());
  return true;
}

std::string PredefinedStrings::UnsavedKey() const { return file_ + '\n' + section_; }

}  // namespace wrendle::app
