/*
 * Tests StringMap, a hash map from string keys to chains of value records, where each record
 * carries a clamped count. Its pools are sized when the map is made. Entries arrive through Add,
 * through Count, or from a text file whose lines give a value followed by its keys. They come back
 * through Lookup, which returns the first link of a key's value chain, and through FindKey,
 * ForEachKey and AddToSymbolTable. The binary form is checked against hand-assembled files, both
 * plain and with every string byte shifted by a key byte. Further tests cover round trips, refusal
 * of damaged or oversized input, and a failed write that leaves the old file in place.
 */
#include "engine/core/containers/string_map.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/containers/symbol_table.h"
#include "engine/core/files/messages.h"
#include "engine/core/tests/test_support.h"
#include "tests/support/temporary_directory.h"

namespace {

using testing_support::TemporaryDirectory;
using vok::StringMap;
using vok_test::Bytes;

// Follows a key's value chain from Lookup and pairs each record's value with its count, in chain
// order.
std::vector<std::pair<std::string, int>> Values(const StringMap& map, const char* key) {
  std::vector<std::pair<std::string, int>> values;
  for (const StringMap::ValueLink* link = map.Lookup(key); link; link = link->next) {
    values.emplace_back(link->record->value, link->record->count);
  }
  return values;
}

// Every key with its values, in hash-table order.
std::vector<std::pair<std::string, std::vector<std::string>>> Contents(const StringMap& map) {
  std::vector<std::pair<std::string, std::vector<std::string>>> contents;
  // ForEachKey passes every key entry to the callback, and each entry's values are gathered from
  // its own chain.
  map.ForEachKey([&contents](const StringMap::KeyEntry* entry) {
    std::vector<std::string> values;
    for (const StringMap::ValueLink* link = entry->first; link; link = link->next) {
      values.emplace_back(link->record->value);
    }
    contents.emplace_back(entry->key, values);
  });
  return contents;
}

class StringMapTest : public ::testing::Test {
 protected:
  // Clearing errors before and after each test keeps error checks from seeing errors recorded by
  // another test.
  void SetUp() override { vok::ErrorClear(); }
  void TearDown() override { vok::ErrorClear(); }
  TemporaryDirectory dir_;
};

TEST_F(StringMapTest, AddLookupAndCount) {
  StringMap map(100);
  // A request for 100 keys gives 128 key slots, the next power of two; likewise 3 gives 4.
  EXPECT_EQ(map.key_capacity(), 128);
  ASSERT_NE(map.Add("k", "v1", 5), nullptr);
  ASSERT_NE(map.Add("k", "v1", 0), nullptr);  // the same value twice makes two records
  // Add always appends a new record, so a key's values come back in the order they were added.
  EXPECT_EQ(Values(map, "k"), (std::vector<std::pair<std::string, int>>{{"v1", 5}, {"v1", 0}}));
  EXPECT_EQ(map.Lookup("absent"), nullptr);
  // Count raises the count of a matching value record, or appends a record with count 1, and
  // returns the new count.
  EXPECT_EQ(map.Count("a", "x"), 1);
  EXPECT_EQ(map.Count("a", "x"), 2);
  EXPECT_EQ(map.Count("a", "x"), 3);
  EXPECT_EQ(map.Count("a", "y"), 1);
  EXPECT_EQ(Values(map, "a"), (std::vector<std::pair<std::string, int>>{{"x", 3}, {"y", 1}}));
}

TEST_F(StringMapTest, CountsAndStringsAreBounded) {
  StringMap map(4);
  ASSERT_NE(map.Add("k", "v", 40000), nullptr);
  // A count above kMaxCount, here 40000, is stored as kMaxCount, and Count does not raise it any
  // further.
  EXPECT_EQ(Values(map, "k")[0].second, StringMap::kMaxCount);
  EXPECT_EQ(map.Count("k", "v"), StringMap::kMaxCount);
  const std::string longest(StringMap::kMaxStringLength, 'x');
  const std::string too_long(StringMap::kMaxStringLength + 1, 'x');
  EXPECT_NE(map.Add(longest.c_str(), longest.c_str(), 0), nullptr);
  EXPECT_EQ(map.Add(too_long.c_str(), "v", 0), nullptr);
  EXPECT_EQ(map.Add("k", too_long.c_str(), 0), nullptr);
  // When the key is too long, Count returns -1 instead of a count.
  EXPECT_EQ(map.Count(too_long.c_str(), "v"), -1);
  // Only "k" and the longest key were entered; both oversized Adds left nothing behind.
  EXPECT_EQ(map.key_count(), 2);
}

TEST_F(StringMapTest, FullHashTableEntersNothing) {
  StringMap map(3);  // 4 slots
  for (const char* k : {"a", "b", "c", "d"}) ASSERT_NE(map.Add(k, "v", 0), nullptr);
  vok_test::CapturedMessages messages;
  // With every slot taken, a new key is refused, and the error message reports the table size.
  EXPECT_EQ(map.Add("e", "v", 0), nullptr);
  EXPECT_EQ(messages.Errors(), "\nHashTable::Insert: Table full (4 entries)\n");
  // Lookup of an absent key stops after visiting the full table and returns null.
  EXPECT_EQ(map.Lookup("e"), nullptr);       // ends on the full table
  EXPECT_NE(map.Add("a", "w", 0), nullptr);  // present keys still take values
}

TEST_F(StringMapTest, TextForm) {
  // Each line holds a value, then its keys, separated by spaces or tabs. The CRLF ending leaves no
  // carriage return in "b". The one-token line and the empty line add nothing, and the 32-byte
  // value is refused.
  dir_.Write("map.txt", "X a b\r\nonly\n\nY c\tb\n" + std::string(32, 'v') + " k\n");
  vok_test::CapturedMessages messages;
  StringMap map(dir_.File("map.txt").c_str(), 100);
  // Sized from the file and read once: the skipped line is reported once.
  EXPECT_EQ(vok_test::Occurrences(messages.Errors(), "longer than 31 bytes"), 1);
  EXPECT_EQ(Values(map, "a"), (std::vector<std::pair<std::string, int>>{{"X", 0}}));
  EXPECT_EQ(Values(map, "b"), (std::vector<std::pair<std::string, int>>{{"X", 0}, {"Y", 0}}));
  EXPECT_EQ(Values(map, "c"), (std::vector<std::pair<std::string, int>>{{"Y", 0}}));
  EXPECT_EQ(map.FindKey("only"), nullptr);  // one token enters nothing
  EXPECT_EQ(map.FindKey("k"), nullptr);     // a 32-byte value is refused
  EXPECT_EQ(map.key_count(), 3);
  StringMap again(100);
  EXPECT_EQ(again.ReadText(dir_.File("map.txt").c_str()), 5);
  // A path that does not exist leaves the constructed map empty.
  StringMap missing(dir_.File("none").c_str(), 10);
  EXPECT_EQ(missing.key_count(), 0);
}

// The pools are made for what the map is asked to hold: as many values as a
// caller's keys, and whatever a file holds. Nothing is dropped on the way.
TEST_F(StringMapTest, PoolsHoldWhatTheMapIsMadeFor) {
  constexpr int kKeys = 30000;
  StringMap map(kKeys);
  // All 30000 keys must go in, which checks that the pools are sized for the key count the map was
  // built with.
  for (int i = 0; i < kKeys; ++i) ASSERT_NE(map.Add(("k" + std::to_string(i)).c_str(), "v", 0), nullptr) << i;
  for (int i = 0; i < kKeys; ++i) ASSERT_NE(map.Lookup(("k" + std::to_string(i)).c_str()), nullptr) << i;

  // A text of 26000 values in 13000 lines, and a binary file of 6000 keys
  // and values of 99 bytes (1.2 MB of strings): both read whole.
  std::string text;
  for (int i = 0; i < 13000; ++i)
    text += "V" + std::to_string(i % 7) + " a" + std::to_string(i) + " b" + std::to_string(i) + "\n";
  dir_.Write("big.txt", text);
  // Two keys per line give 26000 distinct keys, each holding that line's single value.
  StringMap from_text(dir_.File("big.txt").c_str(), kKeys);
  EXPECT_EQ(from_text.key_count(), 26000);
  for (int i = 0; i < 13000; i += 997) {
    EXPECT_EQ(Values(from_text, ("b" + std::to_string(i)).c_str()),
              (std::vector<std::pair<std::string, int>>{{"V" + std::to_string(i % 7), 0}}));
  }
  StringMap wide(6000);
  // Builds a string of exactly kMaxStringLength bytes: the head, then dots, then the number. Each
  // string is unique and sits at the length limit.
  auto padded = [](const std::string& head, int i) {
    const std::string number = std::to_string(i);
    return head + std::string(StringMap::kMaxStringLength - head.size() - number.size(), '.') + number;
  };
  for (int i = 0; i < 6000; ++i)
    ASSERT_NE(wide.Add(padded("k", i).c_str(), padded("v", i).c_str(), 0), nullptr) << i;
  // Key byte 0x21 writes the shifted form, and FromBinaryFile must read all of it back.
  ASSERT_EQ(wide.WriteBinary(dir_.File("wide.bin").c_str(), 0x21), 0);
  auto back = StringMap::FromBinaryFile(dir_.File("wide.bin").c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->key_count(), 6000);
  for (int i = 0; i < 6000; i += 599) {
    EXPECT_EQ(Values(*back, padded("k", i).c_str()),
              (std::vector<std::pair<std::string, int>>{{padded("v", i), 0}}));
  }
}

// A file read into a map that cannot hold all of it is refused whole: the
// read answers -1 and the map holds nothing of it.
TEST_F(StringMapTest, AFileTheMapCannotHoldIsRefusedWhole) {
  // 26000 values of ten keys: more than a map for 16 keys has room for.
  std::string text;
  for (int i = 0; i < 26000; ++i) text += "V" + std::to_string(i) + " k" + std::to_string(i % 10) + "\n";
  dir_.Write("many.txt", text);
  StringMap small(16);
  vok_test::CapturedMessages messages;
  // Reading into a map that is too small fails with -1 and takes nothing, not even the part that
  // would fit.
  EXPECT_EQ(small.ReadText(dir_.File("many.txt").c_str()), -1);
  EXPECT_EQ(small.key_count(), 0);
  EXPECT_EQ(small.Lookup("k0"), nullptr);
  // Made from the file, the map holds it all.
  StringMap sized(dir_.File("many.txt").c_str(), 16);
  int values = 0;
  for (int k = 0; k < 10; ++k) {
    for (const StringMap::ValueLink* link = sized.Lookup(("k" + std::to_string(k)).c_str()); link;
         link = link->next)
      ++values;
  }
  EXPECT_EQ(values, 26000);

  StringMap keys(100);
  for (int i = 0; i < 100; ++i) keys.Add(("k" + std::to_string(i)).c_str(), "v", 0);
  ASSERT_EQ(keys.WriteBinary(dir_.File("keys.bin").c_str(), 0), 0);
  std::FILE* f = std::fopen(dir_.File("keys.bin").c_str(), "rb");
  StringMap narrow(10);
  // The same rule holds for binary files: 100 keys do not go into a map made for 10.
  EXPECT_EQ(narrow.ReadBinary(f), -1);
  std::fclose(f);
}

TEST_F(StringMapTest, ScrambledFixtureReads) {
  // Count -2, key byte 3; "k" -> {"ab"}, "" -> {} ; every stored byte + 3.
  dir_.Write("map.bin", Bytes({0xFF, 0xFF, 0xFF,    0xFE,    0x00, 0x03, 0,    1,    'k' + 3, 0, 1,
                               0,    2,    'a' + 3, 'b' + 3, 0,    2,    0xB3, 0xA4, 0,       0}));
  auto map = StringMap::FromBinaryFile(dir_.File("map.bin").c_str());
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(Values(*map, "k"), (std::vector<std::pair<std::string, int>>{{"ab", 0}}));
  // The second key has no values, so FindKey finds its entry while Lookup, which returns the first
  // value link, gives null.
  ASSERT_NE(map->FindKey("\xB0\xA1"), nullptr);
  EXPECT_EQ(map->Lookup("\xB0\xA1"), nullptr);
  EXPECT_EQ(map->key_count(), 2);
}

TEST_F(StringMapTest, PlainFixtureReadsAndWrites) {
  // Plain layout: a four-byte big-endian key count. Then, for each key, a two-byte length and its
  // bytes, a two-byte value count, and each value as a length and its bytes.
  const std::string file = Bytes({0, 0, 0, 1, 0, 2, 'h', 'i', 0, 2, 0, 1, 'x', 0, 1, 'y'});
  dir_.Write("plain.bin", file);
  auto map = StringMap::FromBinaryFile(dir_.File("plain.bin").c_str());
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(Values(*map, "hi"), (std::vector<std::pair<std::string, int>>{{"x", 0}, {"y", 0}}));
  ASSERT_EQ(map->WriteBinary(dir_.File("out.bin").c_str(), 0), 0);
  // The plain writer reproduces the fixture byte for byte.
  EXPECT_EQ(dir_.Read("out.bin"), file);
  ASSERT_EQ(map->WriteBinary(dir_.File("scrambled.bin").c_str(), 1), 0);
  // With key byte 1 the header becomes -1, the negated count of one key, followed by 0, 1. Lengths
  // stay plain and every string byte rises by 1, so hi becomes ij, and x and y become y and z.
  EXPECT_EQ(dir_.Read("scrambled.bin"),
            Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 2, 'i', 'j', 0, 2, 0, 1, 'y', 0, 1, 'z'}));
}

TEST_F(StringMapTest, BinaryRoundTrips) {
  StringMap map(2000);
  for (int i = 0; i < 300; ++i) {
    const std::string key = "key" + std::to_string(i);
    // Key i gets i % 4 + 1 values, with counts 1 to 4 that the file does not keep.
    for (int j = 0; j <= i % 4; ++j) map.Add(key.c_str(), ("v" + std::to_string(j * 7 + i)).c_str(), j + 1);
  }
  map.Add("\xB0\xA1\xB0\xA2", "\xC4\xE3\xFF", 2);
  map.Add("lonely", "", 1);
  // Key byte 0 gives the plain form; 0x55 and 0xFF shift bytes, and with 0xFF the high bytes wrap
  // past 255.
  for (uint8_t key_byte : {uint8_t{0}, uint8_t{0x55}, uint8_t{0xFF}}) {
    const std::string path = dir_.File("round.bin");
    ASSERT_EQ(map.WriteBinary(path.c_str(), key_byte), 0);
    auto back = StringMap::FromBinaryFile(path.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->key_count(), map.key_count());
    // Each key of the original is looked up in the copy, one key at a time, so the two maps need
    // not iterate in the same order.
    const auto original = Contents(map);
    for (const auto& [key, values] : original) {
      std::vector<std::string> read;
      for (const auto& [value, count] : Values(*back, key.c_str())) {
        read.push_back(value);
        EXPECT_EQ(count, 0);  // counts are not stored
      }
      EXPECT_EQ(read, values) << key;
    }
  }
}

TEST_F(StringMapTest, BadBinaryFilesFail) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The damaged files are: a header announcing 65536 keys, a count of 0x80000000 that has no
  // positive negation, a value count 0xFFFF read as negative, 0x1000 values with no bytes behind
  // them, and a 100-byte string over the length limit.
  const Case cases[] = {
      {"empty", ""},
      {"count beyond the file", Bytes({0, 1, 0, 0, 0, 1, 'k', 0, 0})},
      {"most negative count", Bytes({0x80, 0, 0, 0, 0, 0})},
      {"negative value count", Bytes({0, 0, 0, 1, 0, 1, 'k', 0xFF, 0xFF})},
      {"value count beyond the file", Bytes({0, 0, 0, 1, 0, 1, 'k', 0x10, 0x00})},
      {"string of 100 bytes", Bytes({0, 0, 0, 1, 0, 100}) + std::string(100, 'a') + Bytes({0, 0})},
      // Two entries announced, the file cut in the second one's value count.
      {"cut after its first entry", Bytes({0, 0, 0, 2, 0, 1, 'k', 0, 0, 0, 0, 0})},
      {"cut in a value", Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0, 3, 0, 1, 'k' + 3, 0, 1, 0, 2, 'a' + 3})},
  };
  for (const Case& c : cases) {
    dir_.Write("bad.bin", c.bytes);
    std::FILE* f = std::fopen(dir_.File("bad.bin").c_str(), "rb");
    StringMap map(10);
    // Each damaged file must fail both through ReadBinary on an open stream and through
    // FromBinaryFile.
    EXPECT_EQ(map.ReadBinary(f), -1) << c.name;
    std::fclose(f);
    // Nothing of a damaged file is taken.
    EXPECT_EQ(StringMap::FromBinaryFile(dir_.File("bad.bin").c_str()), nullptr) << c.name;
  }
  EXPECT_EQ(StringMap::FromBinaryFile(dir_.File("none").c_str()), nullptr);
}

TEST_F(StringMapTest, AWriteThatCannotFinishLeavesTheOldFile) {
  const std::string old_file = Bytes({0, 0, 0, 1, 0, 1, 'k', 0, 1, 0, 1, 'v'});
  dir_.Write("map.bin", old_file);
  StringMap map(10);
  map.Add("other", "value", 0);
  // The new file cannot be made beside the old one.
  std::filesystem::create_directory(dir_.File("map.bin.new"));
  EXPECT_EQ(map.WriteBinary(dir_.File("map.bin").c_str(), 0), -1);
  EXPECT_EQ(dir_.Read("map.bin"), old_file);
  std::filesystem::remove(dir_.File("map.bin.new"));
  ASSERT_EQ(map.WriteBinary(dir_.File("map.bin").c_str(), 0), 0);
  auto back = StringMap::FromBinaryFile(dir_.File("map.bin").c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Values(*back, "other"), (std::vector<std::pair<std::string, int>>{{"value", 0}}));
  // A finished write replaces the file and leaves no ".new" behind.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("map.bin.new")));
}

TEST_F(StringMapTest, AddToSymbolTable) {
  StringMap map(10);
  map.Add("k1", "v1", 0);
  map.Add("k1", "v2", 0);
  map.Add("k2", "v1", 0);
  vok::SymbolTable keys_only(10);
  // With 0, only the two keys are added. With 1, values are added as well; v1, shared by two keys,
  // enters once, giving four names.
  map.AddToSymbolTable(&keys_only, 0);
  EXPECT_EQ(keys_only.GetCount(), 2);
  vok::SymbolTable all(10);
  map.AddToSymbolTable(&all, 1);
  EXPECT_EQ(all.GetCount(), 4);
  EXPECT_GE(all.Find("v2"), 0);
}

TEST_F(StringMapTest, MemoryUseFormula) {
  StringMap map(100);
  const int64_t pools = 4 * (36 + 8 * 250);
  EXPECT_EQ(map.MemoryUse(), (128 * 4 + 32) + 4 + pools + 200 * 8 + 400 * 8 + 100 * 12 + 2000);
}

}  // namespace
