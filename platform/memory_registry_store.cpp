/*
 * Keeps registry values in memory, with text in keys_ and 32-bit numbers in numbers_, each mapped
 * by key and then by value name. The sets locked_ and write_protected_ make opening or writing a
 * key fail. Both writes first call OpenOrCreateKey. A write of one type erases the same name from
 * the other map, so a name written through these methods holds only one type at a time.
 */
#include "platform/registry_store.h"

namespace platform {

bool MemoryRegistryStore::OpenOrCreateKey(const std::string& key) {
  // A write-protected key is refused here too, so WriteText and WriteNumber fail on it. keys_[key]
  // makes an empty text map, so the key shows up in keys() before it has any value.
  if (locked_.count(key) != 0 || write_protected_.count(key) != 0) return false;
  keys_[key];
  return true;
}

std::optional<std::string> MemoryRegistryStore::ReadText(const std::string& key, const std::string& name) {
  const auto k = keys_.find(key);
  // A key locked after it was written reads as missing, even though its values stay in the maps.
  if (k == keys_.end() || locked_.count(key) != 0) return std::nullopt;
  const auto value = k->second.find(name);
  if (value == k->second.end()) return std::nullopt;
  return value->second;
}

bool MemoryRegistryStore::WriteText(const std::string& key, const std::string& name,
                                    const std::string& text) {
  if (!OpenOrCreateKey(key)) return false;
  // Dropping a number of the same name makes ReadNumber return nullopt for it, as for a value of
  // another type.
  numbers_[key].erase(name);
  keys_[key][name] = text;
  return true;
}

bool MemoryRegistryStore::DeleteValue(const std::string& key, const std::string& name) {
  // This uses the same refusal as OpenOrCreateKey. A key or name that is not there still counts as
  // success.
  if (locked_.count(key) != 0 || write_protected_.count(key) != 0) return false;
  const auto k = keys_.find(key);
  if (k != keys_.end()) k->second.erase(name);
  const auto n = numbers_.find(key);
  if (n != numbers_.end()) n->second.erase(name);
  return true;
}

std::optional<std::uint32_t> MemoryRegistryStore::ReadNumber(const std::string& key,
                                                             const std::string& name) {
  const auto k = numbers_.find(key);
  if (k == numbers_.end() || locked_.count(key) != 0) return std::nullopt;
  const auto value = k->second.find(name);
  if (value == k->second.end()) return std::nullopt;
  return value->second;
}

bool MemoryRegistryStore::WriteNumber(const std::string& key, const std::string& name, std::uint32_t value) {
  if (!OpenOrCreateKey(key)) return false;
  // This mirrors WriteText. Because OpenOrCreateKey created the text map, ReadText on this name
  // finds the key but not the name.
  keys_[key].erase(name);
  numbers_[key][name] = value;
  return true;
}

}  // namespace platform
