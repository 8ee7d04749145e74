/*
 * Maps each key string to an ordered chain of value strings with clamped 16-bit counts. Key
 * entries, value records, chain links and all string bytes live in fixed pools sized up front, and
 * a fixed-capacity hash table indexes the key entries. A Room (keys, values, string bytes) is
 * worked out before construction from the requested size, a text file's contents or a binary
 * file's remaining length, and each pool gets its block count from it. Add, Count, ReadText and
 * the binary readers all enter data through FindOrMakeKey and then Append, so no stored string
 * exceeds kMaxStringLength. WriteBinary writes the layout that ReadHeader and ReadEntries parse.
 */
#include "engine/core/containers/string_map.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/containers/symbol_table.h"
#include "engine/core/files/file_io.h"
#include "engine/core/files/messages.h"
#include "engine/core/files/text.h"
#include "platform/file_access.h"

namespace vok {
namespace {

// Records per block for the key, value and link pools, and bytes per block for the string pool.
constexpr int kKeyBlock = 200;
constexpr int kValueBlock = 400;
constexpr int kLinkBlock = 100;
constexpr int kStringBlock = 2000;
// A string lies whole in one block: a block holds at least this many bytes
// before a string no longer fits in its rest.
constexpr int kStringBlockFill = kStringBlock - (StringMap::kMaxStringLength + 1);
// The most blocks a pool is made with, whatever a file announces: far more
// than any map of the engine's takes, and a block array of a few MB at most.
constexpr int64_t kMostBlocks = int64_t{1} << 20;

// Records the exhaustion with code -1 under the pool manager's name; callers then return null.
int PoolExhausted() { return ErrorSet("ObjectMemMgr()", -1, "errCannotAllocateMemory"); }

// Blocks of `per_block` records for `records`: at least every pool's 250.
int Blocks(int64_t records, int64_t per_block) {
  // One block more than the quotient, so a remainder still has room. For example, 450 keys in
  // blocks of 200 give 3 blocks, which the clamp then raises to kPoolMaxBlocks.
  const int64_t blocks = records / per_block + 1;
  return static_cast<int>(std::clamp<int64_t>(blocks, kPoolMaxBlocks, kMostBlocks));
}

}  // namespace

// Room for `size` keys with one value each, every string at the longest length.
StringMap::StringMap(int size) : StringMap(size, RoomForKeys(size)) {}

// The string pool's block count divides by kStringBlockFill (1900 bytes) rather than kStringBlock,
// because up to 100 bytes can go unused at the end of a block. The link pool is sized by
// room.values because every value record gets exactly one link.
StringMap::StringMap(int size, const Room& room)
    : table_(size, KeyOf),
      keys_(kKeyBlock, kKeyEntryBytes, false, Blocks(room.keys, kKeyBlock)),
      values_(kValueBlock, kValueRecordBytes, false, Blocks(room.values, kValueBlock)),
      links_(kLinkBlock, kValueLinkBytes, false, Blocks(room.values, kLinkBlock)),
      strings_(kStringBlock, Blocks(room.string_bytes, kStringBlockFill)) {}

StringMap::StringMap(const char* text_path, int size)
    : StringMap(size, [&] {
        Room room = RoomForKeys(size);
        if (text_path && FileExists(text_path)) {
          // The file is scanned once here for sizing and again by ReadText, and each field takes
          // the larger of the two estimates.
          const Room text = RoomForText(text_path);
          room.keys = std::max(room.keys, text.keys);
          room.values = std::max(room.values, text.values);
          room.string_bytes = std::max(room.string_bytes, text.string_bytes);
        }
        return room;
      }()) {
  // Filling happens only after every pool exists.
  if (text_path && FileExists(text_path)) ReadText(text_path);
}

StringMap::Room StringMap::RoomForKeys(int size) {
  // A negative size gives an empty Room rather than negative counts.
  const int64_t keys = std::max(size, 0);
  // Two strings per key, each with its terminator: size 10 gives 10 * 2 * 100 = 2000 bytes.
  return Room{keys, keys, keys * 2 * (kMaxStringLength + 1)};
}

StringMap::Room StringMap::RoomForText(const char* path) {
  Room room;
  // This counts with the same skipping rules ReadText uses (warnings off). A line "v k1 k2" counts
  // 2 keys and 2 values, and v's bytes count twice because Append copies the value once per key.
  ForEachTextEntry(path, false, [&room](const std::string& key, const std::string& value) {
    ++room.keys;
    ++room.values;
    // The +2 covers the two terminators CopyString adds.
    room.string_bytes += static_cast<int64_t>(key.size() + value.size()) + 2;
    return true;
  });
  return room;
}

// Entries in the table point into the pools, so the table and all four pools must be emptied
// together.
void StringMap::Clear() {
  table_.Clear();
  keys_.Clear();
  values_.Clear();
  links_.Clear();
  strings_.Clear();
}

StringMap::~StringMap() = default;

const StringMap::KeyEntry* StringMap::FindKey(const char* key) const {
  if (!key) return nullptr;
  // Lookup is used instead of Find so the const path updates no lookup counter.
  return table_.Lookup(key, static_cast<int>(std::strlen(key)));
}

StringMap::KeyEntry* StringMap::FindOrMakeKey(const char* key) {
  const std::size_t length = std::strlen(key);
  // An over-long key is refused before the table or pools are touched.
  if (length > static_cast<std::size_t>(kMaxStringLength)) return nullptr;
  KeyEntry* entry = table_.Find(key, static_cast<int>(length));
  if (entry) return entry;
  // When the table is full, nothing is copied into the pools. The stack probe is inserted only so
  // that the table reports its own full-table error.
  if (table_.count() >= table_.capacity()) {
    KeyEntry probe;
    probe.key = key;
    probe.key_length = static_cast<int32_t>(length);
    table_.Insert(&probe);  // reports the full table and takes nothing
    return nullptr;
  }
  // The key bytes are copied before the entry record is taken, so the entry points at pool-owned
  // storage.
  const char* stored = strings_.CopyString(key, static_cast<int>(length));
  if (!stored || keys_.New(&entry) < 0 || !entry) {
    PoolExhausted();
    return nullptr;
  }
  entry->key = stored;
  entry->key_length = static_cast<int32_t>(length);
  entry->first = nullptr;
  // A failed Insert reports its own error.
  if (table_.Insert(entry) != 0) return nullptr;
  return entry;
}

StringMap::ValueRecord* StringMap::Append(KeyEntry* entry, const char* value, int count) {
  const std::size_t length = std::strlen(value);
  if (length > static_cast<std::size_t>(kMaxStringLength)) return nullptr;
  ValueRecord* record = nullptr;
  ValueLink* link = nullptr;
  const char* stored = strings_.CopyString(value, static_cast<int>(length));
  if (!stored || values_.New(&record) < 0 || !record || links_.New(&link) < 0 || !link) {
    PoolExhausted();
    return nullptr;
  }
  record->value = stored;
  // Clamping keeps the count within int16_t: 40000 becomes 32767 and -5 becomes 0.
  record->count = static_cast<int16_t>(count < 0 ? 0 : (count > kMaxCount ? kMaxCount : count));
  link->record = record;
  link->next = nullptr;
  // Walking to the tail keeps values in insertion order; the cost is linear in the key's value
  // count.
  if (!entry->first) {
    entry->first = link;
  } else {
    ValueLink* last = entry->first;
    while (last->next) last = last->next;
    last->next = link;
  }
  return record;
}

StringMap::ValueRecord* StringMap::Add(const char* key, const char* value, int count) {
  // The value is checked before FindOrMakeKey, so an over-long value does not leave a new key
  // behind with no values.
  if (!key || !value || std::strlen(value) > static_cast<std::size_t>(kMaxStringLength)) return nullptr;
  KeyEntry* entry = FindOrMakeKey(key);
  return entry ? Append(entry, value, count) : nullptr;
}

const StringMap::ValueLink* StringMap::Lookup(const char* key) const {
  const KeyEntry* entry = FindKey(key);
  return entry ? entry->first : nullptr;
}

int StringMap::Count(const char* key, const char* value) {
  if (!key || !value || std::strlen(value) > static_cast<std::size_t>(kMaxStringLength)) return -1;
  // Count creates the key even when the value is new.
  KeyEntry* entry = FindOrMakeKey(key);
  if (!entry) return -1;
  for (ValueLink* link = entry->first; link; link = link->next) {
    // A linear scan; since Append keeps order, the earliest matching record is the one counted.
    if (std::strcmp(link->record->value, value) == 0) {
      // Saturates: at 32767 each further call returns 32767 without change.
      if (link->record->count < kMaxCount) ++link->record->count;
      return link->record->count;
    }
  }
  return Append(entry, value, 1) ? 1 : -1;
}

void StringMap::AddToSymbolTable(SymbolTable* table, int flag) const {
  if (!table) return;
  // SymbolTable::Add skips names it already holds, so keys and values shared between keys are
  // entered once.
  ForEachKey([table, flag](const KeyEntry* entry) {
    table->Add(entry->key);
    if (flag != 0) {
      for (const ValueLink* link = entry->first; link; link = link->next) table->Add(link->record->value);
    }
  });
}

template <class Take>
int StringMap::ForEachTextEntry(const char* path, bool warn, Take&& take) {
  // Opened in text mode; `lines` counts every line read, including skipped ones.
  std::FILE* stream = path ? std::fopen(path, "r") : nullptr;
  if (!stream) return -1;
  int lines = 0;
  std::string line;
  bool going = true;
  while (going && FileReadLine(stream, &line) >= 0) {
    ++lines;
    const std::vector<std::string> tokens = SplitTokens(line);
    // Lines with fewer than two tokens are skipped without a warning.
    if (tokens.size() < 2) continue;
    if (tokens[0].size() > static_cast<std::size_t>(kMaxTextValueLength)) {
      if (warn) {
        WarningMessage("StringMap: value of line %d longer than %d bytes, line skipped", lines,
                       kMaxTextValueLength);
      }
      continue;
    }
    // Each token after the first is a key for the line's value. For example, "a b c" calls
    // take("b", "a") and then take("c", "a").
    for (std::size_t i = 1; going && i < tokens.size(); ++i) {
      if (tokens[i].size() > static_cast<std::size_t>(kMaxStringLength)) {
        if (warn) {
          WarningMessage("StringMap: key of line %d longer than %d bytes, key skipped", lines,
                         kMaxStringLength);
        }
        continue;
      }
      // Stops mid-line as soon as take answers false.
      going = take(tokens[i], tokens[0]);
    }
  }
  std::fclose(stream);
  return lines;
}

int StringMap::ReadText(const char* path) {
  bool whole = true;
  const int lines =
      ForEachTextEntry(path, true, [this, &whole](const std::string& key, const std::string& value) {
        // A key the full hash table cannot take is reported there and left out;
        // anything else not entered refuses the file.
        const bool table_full = !FindKey(key.c_str()) && table_.count() >= table_.capacity();
        // table_full is worked out before Add changes the count. A key that is new while the table
        // is full fails inside FindOrMakeKey, which already reports it, so it does not refuse the
        // file.
        whole = Add(key.c_str(), value.c_str(), 0) != nullptr || table_full;
        return whole;
      });
  // A file that cannot be opened returns -1 with the map untouched.
  if (lines < 0 || whole) return lines;
  // Everything is dropped, including entries the map held before this call.
  Clear();
  return ErrorSet("StringMap::ReadText", -1, "errMapFull");
}

namespace {

int ReadFailure(const char* message) { return ErrorSet("StringMap::ReadBinary", -1, "%s", message); }

// Reads the header: the key count, and the key byte of the scrambled form.
int ReadHeader(std::FILE* stream, int32_t* count, bool* scrambled, uint8_t* key_byte) {
  int32_t stored = 0;
  if (FileReadInt32(stream, &stored) != 0) return ReadFailure("errShortRead");
  *scrambled = stored < 0;
  *key_byte = 0;
  if (*scrambled) {
    // INT32_MIN has no positive counterpart, so it cannot be negated.
    if (stored == INT32_MIN) return ReadFailure("errBadCount");
    stored = -stored;
    int16_t key = 0;
    // Only the low byte of the 16-bit key field is kept.
    if (FileReadInt16(stream, &key) != 0) return ReadFailure("errShortRead");
    *key_byte = static_cast<uint8_t>(key);
  }
  // An entry takes at least its key's length field and its value count.
  const long long left = FileRemainingBytes(stream);
  // A negative `left` means the remaining size is unknown, and the check is skipped. For example,
  // 40 bytes left allow at most 10 entries.
  if (left >= 0 && left / 4 < stored) return ReadFailure("errCountExceedsFile");
  *count = stored;
  return 0;
}

}  // namespace

int StringMap::ReadEntries(std::FILE* stream, int32_t count, bool scrambled, uint8_t key_byte) {
  // One byte more than the longest string, for the terminator.
  char key[kMaxStringLength + 1];
  char value[kMaxStringLength + 1];
  const auto read_string = [&](char* buffer) {
    const int result = scrambled ? FileReadScrambledString(stream, buffer, kMaxStringLength + 1, key_byte)
                                 : FileReadString(stream, buffer, kMaxStringLength + 1);
    // Only kBadStringField counts as failure here; any other result is taken as a length read into
    // the buffer.
    return result != kBadStringField;
  };
  for (int32_t i = 0; i < count; ++i) {
    if (!read_string(key)) return ReadFailure("errBadStringField");
    int16_t values = 0;
    if (FileReadInt16(stream, &values) != 0) return ReadFailure("errShortRead");
    if (values < 0) return ReadFailure("errBadValueCount");
    const long long left = FileRemainingBytes(stream);
    // Each value takes at least its 2-byte length field, so 10 bytes left allow at most 5 values.
    if (left >= 0 && left / 2 < values) return ReadFailure("errCountExceedsFile");
    // A key that appears twice in the file gets its values appended to the same entry.
    KeyEntry* entry = FindOrMakeKey(key);
    if (!entry) return ReadFailure("errMapFull");
    for (int16_t j = 0; j < values; ++j) {
      if (!read_string(value)) return ReadFailure("errBadStringField");
      // Counts are not stored in the binary form, so every value is entered with count 0.
      if (!Append(entry, value, 0)) return ReadFailure("errMapFull");
    }
  }
  return count;
}

int StringMap::ReadBinary(std::FILE* stream) {
  int32_t count = 0;
  bool scrambled = false;
  uint8_t key_byte = 0;
  if (ReadHeader(stream, &count, &scrambled, &key_byte) != 0) return -1;
  return ReadEntries(stream, count, scrambled, key_byte);
}

std::unique_ptr<StringMap> StringMap::FromBinaryFile(const char* path) {
  std::FILE* stream = path ? std::fopen(path, "rb") : nullptr;
  if (!stream) {
    ErrorSet("StringMap::StringMap", -1, "errCannotOpenFile");
    return nullptr;
  }
  int32_t count = 0;
  bool scrambled = false;
  uint8_t key_byte = 0;
  if (ReadHeader(stream, &count, &scrambled, &key_byte) != 0) {
    std::fclose(stream);
    return nullptr;
  }
  // Every value takes at least its length field, and every string at most
  // its field's bytes: room for as many as the rest of the file can hold.
  const long long left = FileRemainingBytes(stream);
  Room room = RoomForKeys(count);
  // With a known remaining length, values are bounded by 2 bytes per value field and string bytes
  // by the whole rest. For example, 1000 bytes left give room for 500 values and 1000 string
  // bytes.
  if (left >= 0) room = Room{count, left / 2, left};
  // std::nothrow returns null rather than throwing when the object cannot be allocated.
  std::unique_ptr<StringMap> map(new (std::nothrow) StringMap(count, room));
  // A file whose entries stop short is damaged: none of it is taken.
  if (map && map->ReadEntries(stream, count, scrambled, key_byte) < 0) map.reset();
  std::fclose(stream);
  return map;
}

int StringMap::WriteBinary(const char* path, uint8_t key_byte) const {
  platform::ReplacingFile file(path ? path : "");
  std::FILE* stream = file.stream();
  if (!stream) {
    ErrorSet("StringMap::WriteBinary", -1, "errCannotOpenFile");
    return -1;
  }
  const bool scrambled = key_byte != 0;
  // A negative count marks the scrambled form, matching ReadHeader.
  bool ok = FileWriteInt32(stream, scrambled ? -table_.count() : table_.count()) == 0;
  // Written as 16 bits; the reader keeps the low byte.
  if (ok && scrambled) ok = FileWriteInt16(stream, key_byte) == 0;
  const auto write_string = [&](const char* text) {
    return scrambled ? FileWriteScrambledString(stream, text, key_byte) == 0
                     : FileWriteString(stream, text) == 0;
  };
  ForEachKey([&](const KeyEntry* entry) {
    // After the first failed write, the remaining keys are skipped.
    if (!ok) return;
    int values = 0;
    // The value count is capped at INT16_MAX to fit the 16-bit field, and only that many values
    // are written.
    for (const ValueLink* link = entry->first; link && values < INT16_MAX; link = link->next) ++values;
    ok = write_string(entry->key) && FileWriteInt16(stream, static_cast<int16_t>(values)) == 0;
    const ValueLink* link = entry->first;
    for (int i = 0; ok && i < values; ++i, link = link->next) ok = write_string(link->record->value);
  });
  // Commit runs only after every write has succeeded.
  if (!ok || !file.Commit()) {
    ErrorSet("StringMap::WriteBinary", -1, "errCannotWriteFile");
    return -1;
  }
  return 0;
}

int64_t StringMap::MemoryUse() const {
  return table_.MemoryUse() + 4 + keys_.PoolMemoryUse() + values_.PoolMemoryUse() + links_.PoolMemoryUse() +
         strings_.PoolMemoryUse();
}

}  // namespace vok
