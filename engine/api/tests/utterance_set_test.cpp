/*
 * Tests reading of recorded utterance sets. They cover the header layout of each version and its
 * upgrade, and opening a set file, which may rewrite an older file once in place. They also cover
 * reading utterances by index or in order, the line index over the header's first text block, and
 * the hit ratio measured over a set. Sets are built in memory by WriteUtteranceSet with a chosen
 * version word, written to a temporary folder and reopened through CUtteranceSetFile. Checks then
 * read little-endian words straight from the file image. Older versions report a length unit of
 * 330; the upgrade multiplies stored lengths by it, so the current version reads them with unit 1.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/api/hit_ratio.h"
#include "engine/api/line_index.h"
#include "engine/api/utterance_set_file.h"
#include "engine/core/files/byte_order.h"
#include "platform/file_access.h"
#include "tests/support/temporary_directory.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vok::api {
namespace {

// Reads the little-endian 32-bit word at a byte offset of a file image; the caller keeps offset +
// 4 within the string.
std::uint32_t WordAt(const std::string& bytes, std::size_t offset) {
  return LoadLittleEndian32(reinterpret_cast<const unsigned char*>(bytes.data()) + offset);
}

std::string AsString(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Three utterances of 165, 330 and 495 samples, filled with 100, 200 and 300, so a reader can tell
// them apart by size and by first sample.
UtteranceSetContents ThreeUtterances() {
  UtteranceSetContents contents;
  contents.header.dialect = 0x10;
  contents.header.flag = 1;
  for (int i = 0; i < 3; ++i) {
    UtteranceSetEntry entry;
    entry.samples.assign(165 * (i + 1), static_cast<std::int16_t>(100 * (i + 1)));
    entry.first_text = "take " + std::to_string(i);
    entry.second_text = "ref" + std::to_string(i);
    contents.utterances.push_back(entry);
  }
  return contents;
}

TEST(UtteranceSetHeader, OlderLayoutsAsStoredAndAsUpgraded) {
  UtteranceSetHeader fields;
  fields.table_offset = 208;
  fields.first_text_offset = 300;
  fields.first_text_size = 20;
  fields.dialect = 2;
  fields.counts[0] = 5;
  fields.counts[1] = 4;
  fields.counts[2] = 6;
  fields.text[0] = 'T';
  fields.flag = 9;
  struct Case {
    std::uint32_t version;
    std::vector<std::pair<std::size_t, std::uint32_t>> stored;  // offset, word
    std::uint32_t counts[3];
    std::uint32_t flag;
    bool text;
    std::int32_t second_offset;
  };
  // Each case lists where that version stores fields. 0x610001 puts the dialect at 24, the counts
  // at 28 to 36, the text at 40 and the flag at 168. 0x64000000 keeps only the dialect and
  // counts[0], at 32; the upgrade copies that count into the third, leaves the second zero and has
  // no flag or text. 0x720101 already uses the current offsets.
  const Case cases[] = {
      {0x610001,
       {{4, 0x610001}, {24, 2}, {28, 5}, {32, 4}, {36, 6}, {40, 'T'}, {168, 9}},
       {5, 4, 6},
       9,
       true,
       -1},
      {0x64000000, {{4, 0x64000000}, {24, 2}, {32, 5}}, {5, 0, 5}, 0, false, -1},
      {0x720101, {{4, 0x720101}, {32, 2}, {36, 5}, {40, 4}, {44, 6}, {176, 9}}, {5, 4, 6}, 9, true, -1},
  };
  for (const Case& c : cases) {
    const auto bytes = EncodeUtteranceSetHeaderAs(fields, c.version);
    ASSERT_EQ(bytes.size(), 208u);
    const std::string image = AsString(bytes);
    for (const auto& [offset, word] : c.stored)
      EXPECT_EQ(WordAt(image, offset), word) << c.version << "@" << offset;
    // The table offset at 12 stays 208 in every layout.
    EXPECT_EQ(WordAt(image, 12), 208u);
    std::uint32_t unit = 0;
    const auto upgraded = ReadAnyUtteranceSetHeader(bytes, &unit);
    ASSERT_TRUE(upgraded) << c.version;
    // Every older version reports a length unit of 330; the current one, checked below, reports 1.
    EXPECT_EQ(unit, 330u);
    EXPECT_EQ(upgraded->version, 0x720002u);
    EXPECT_EQ(upgraded->dialect, 2u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(upgraded->counts[i], c.counts[i]) << c.version;
    EXPECT_EQ(upgraded->flag, c.flag);
    EXPECT_EQ(upgraded->text[0], c.text ? 'T' : '\0');
    // Upgrading fills the fields the older layouts lack: the dialect name, word_196 of 30,
    // word_200 of 0 and the 11025 sample rate.
    EXPECT_EQ(std::string(upgraded->dialect_name.data()), "Beijing");
    EXPECT_EQ(upgraded->word_196, 30u);
    EXPECT_EQ(upgraded->word_200, 0u);
    EXPECT_EQ(upgraded->sample_rate, 11025u);
    EXPECT_EQ(upgraded->first_text_offset, 300u);
    // For 0x720101 the second-text fields are kept as stored, so only the two older versions are
    // checked for none.
    if (c.version != 0x720101) {
      EXPECT_EQ(upgraded->second_text_offset, c.second_offset);
      EXPECT_EQ(upgraded->second_text_size, 0);
    }
  }
  std::uint32_t unit = 0;
  auto current = EncodeUtteranceSetHeader(fields);
  ASSERT_TRUE(ReadAnyUtteranceSetHeader(current, &unit));
  EXPECT_EQ(unit, 1u);
  // Byte 4 is the low byte of the version, so 0x720002 becomes 0x720003, which the reader refuses.
  current[4] = 3;  // 0x720003
  EXPECT_FALSE(ReadAnyUtteranceSetHeader(current, &unit));
}

TEST(UtteranceSetFile, OlderFileIsUpgradedOnDiskOnce) {
  testing_support::TemporaryDirectory folder;
  const std::string path = folder.File("set.bin");
  // Written as version 0x720101, whose lengths count in units of 330.
  folder.Write("set.bin", AsString(WriteUtteranceSet(ThreeUtterances(), 0x720101)));
  const std::string before = folder.Read("set.bin");
  {
    CUtteranceSetFile set;
    ASSERT_EQ(set.Open(path), kVokOk);
    // The upgrade was already written back by Open, so the file reads with unit 1.
    EXPECT_EQ(set.length_unit(), 1u);
  }
  const std::string after = folder.Read("set.bin");
  // The upgrade rewrites words in place, and the file keeps its size.
  EXPECT_EQ(after.size(), before.size());
  EXPECT_EQ(WordAt(after, 4), 0x720002u);
  EXPECT_EQ(after.substr(180, 8), std::string("Beijing\0", 8));
  EXPECT_EQ(WordAt(after, 196), 30u);
  EXPECT_EQ(WordAt(after, 200), 0u);
  EXPECT_EQ(WordAt(after, 204), 11025u);
  EXPECT_EQ(WordAt(after, 36), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) {
    // Each table entry at 208 + 4 * i gives a record's offset. Its length word at +4 goes from i +
    // 1 to 330 * (i + 1), the bytes of 165 * (i + 1) 16-bit samples.
    const std::uint32_t record = WordAt(after, 208 + 4 * i);
    EXPECT_EQ(WordAt(before, record + 4), i + 1);
    EXPECT_EQ(WordAt(after, record + 4), 330 * (i + 1));
  }
  // Opened again it is read as it is, and closed with the header it holds.
  CUtteranceSetFile again;
  ASSERT_EQ(again.Open(path), kVokOk);
  EXPECT_EQ(again.length_unit(), 1u);
  again.Close();
  EXPECT_EQ(folder.Read("set.bin"), after);
}

TEST(UtteranceSetFile, ReadsTheSameUtterancesInEveryVersion) {
  // The same three utterances, written in each version, must read back alike.
  for (std::uint32_t version : {0x720002u, 0x720101u, 0x610001u, 0x64000000u}) {
    testing_support::TemporaryDirectory folder;
    folder.Write("set.bin", AsString(WriteUtteranceSet(ThreeUtterances(), version)));
    CUtteranceSetFile set;
    ASSERT_EQ(set.Open(folder.File("set.bin")), kVokOk) << std::hex << version;
    EXPECT_EQ(set.header().counts[0], 3u);
    std::vector<std::int16_t> samples(2000);
    char first[200], second[200];
    for (std::uint32_t i = 0; i < 3; ++i) {
      std::uint32_t frames = 0;
      std::size_t count = 0;
      ASSERT_EQ(set.NextUtterance(&frames, samples, &count, first, second), kVokOk) << version;
      // frames is i + 1 in every version, one per 165 samples.
      EXPECT_EQ(frames, i + 1);
      EXPECT_EQ(count, 165 * (i + 1));
      EXPECT_EQ(samples[0], static_cast<std::int16_t>(100 * (i + 1)));
      EXPECT_EQ(std::string(second), "ref" + std::to_string(i));
      EXPECT_EQ(std::string(first), "take " + std::to_string(i));
    }
    // With the set exhausted and every output pointer null, the call gives kVokBadArgument.
    EXPECT_EQ(set.NextUtterance(nullptr, samples, nullptr, nullptr, nullptr), kVokBadArgument);
  }
}

TEST(UtteranceSetFile, InterruptedUpgradeLeavesTheFileAsItWas) {
  testing_support::TemporaryDirectory folder;
  const std::string path = folder.File("set.bin");
  folder.Write("set.bin", AsString(WriteUtteranceSet(ThreeUtterances(), 0x720101)));
  const std::string before = folder.Read("set.bin");
  // The replacement cannot be written: a folder stands where it would go.
  std::filesystem::create_directory(path + ".new");
  CUtteranceSetFile set;
  ASSERT_EQ(set.Open(path), kVokOk);
  // The replacement at path + ".new" could not be made, so the set is read in place with unit 330.
  // Utterance 2 still yields 165 * 3 = 495 samples.
  EXPECT_EQ(set.length_unit(), 330u);  // read in its old form
  std::vector<std::int16_t> samples(2000);
  std::size_t count = 0;
  ASSERT_EQ(set.ReadUtterance(2, nullptr, samples, &count, nullptr, nullptr), kVokOk);
  EXPECT_EQ(count, 495u);
  set.Close();
  // Nothing was written to the original file.
  EXPECT_EQ(folder.Read("set.bin"), before);
}

TEST(UtteranceSetFile, CountsClampedToTheKeptLinesOfTheFirstBlock) {
  testing_support::TemporaryDirectory folder;
  UtteranceSetContents contents = ThreeUtterances();
  // There are five utterances, but the first block keeps only three lines, one, two and three. The
  // ';' line, "  x" and the space-and-tab line are dropped.
  contents.utterances.resize(5, contents.utterances[0]);
  contents.first_block = "one\n; not\ntwo\n  x\n \t\nthree\n";
  const std::string before = AsString(WriteUtteranceSet(contents, 0x720002));
  folder.Write("set.bin", before);
  CUtteranceSetFile set;
  ASSERT_EQ(set.Open(folder.File("set.bin")), kVokOk);
  // counts[0] and counts[2] are cut to the three kept lines, and utterance 3 is then not used.
  EXPECT_EQ(set.header().counts[0], 3u);
  EXPECT_EQ(set.header().counts[2], 3u);
  EXPECT_FALSE(set.IsUsed(3));
  // The clamped counts reach the file when it is closed; nothing else
  // changes.
  set.Close();
  const std::string after = folder.Read("set.bin");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(WordAt(after, 36), 3u);
  EXPECT_EQ(WordAt(after, 40), 0u);
  EXPECT_EQ(WordAt(after, 44), 3u);
  // Only the three count words, at 36 to 47, may differ from the file as written.
  EXPECT_EQ(after.substr(0, 36), before.substr(0, 36));
  EXPECT_EQ(after.substr(48), before.substr(48));
}

// The file is opened for reading and update: one that cannot be written is
// refused. On Windows another program holds it open for reading only; on
// Linux it is read-only, which a process running as root may still write.
TEST(UtteranceSetFile, AFileThatCannotBeWrittenIsRefused) {
  testing_support::TemporaryDirectory folder;
  folder.Write("set.bin", AsString(WriteUtteranceSet(ThreeUtterances(), 0x720002)));
  const std::string path = folder.File("set.bin");
#if defined(_WIN32)
  const HANDLE reader =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  CUtteranceSetFile set;
  EXPECT_EQ(set.Open(path), kVokFileMissing);
  CloseHandle(reader);
#else
  namespace fs = std::filesystem;
  // The file is made read-only for everyone. A process that can still open it for update, such as
  // one running as root, skips the test.
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  if (std::FILE* probe = std::fopen(path.c_str(), "r+b")) {
    std::fclose(probe);
    fs::permissions(path, fs::perms::owner_all);
    GTEST_SKIP() << "this process may write a read-only file";
  }
  CUtteranceSetFile set;
  // Open needs read and update access; without it the set is refused with kVokFileMissing.
  EXPECT_EQ(set.Open(path), kVokFileMissing);
  fs::permissions(path, fs::perms::owner_all);
#endif
}

TEST(UtteranceSetFile, RefusesWhatDoesNotFit) {
  const auto good = WriteUtteranceSet(ThreeUtterances(), 0x720002);
  // Offset of utterance 0's record, read from the first table entry at 208.
  const std::uint32_t record = LoadLittleEndian32(good.data() + 208);
  struct Case {
    const char* name;
    std::size_t offset;  // of a word to overwrite
    std::uint32_t value;
    VokStatus open, read;  // read of utterance 0
  };
  // Each case overwrites one word of a good set. Header faults are caught at Open. A record
  // offset, length or text size past the file is caught only when utterance 0 is read. A
  // second-block size that reads as negative means no second block and is accepted. At record + 8
  // + 330, past utterance 0's 330 sample bytes, lies the next word, a text size.
  const Case cases[] = {
      {"unknown version", 4, 0x720003, kVokFileMissing, kVokOk},
      {"table past the end", 12, 0x7FFFFFF0, kVokFileMissing, kVokOk},
      {"third count too large", 44, 0x40000000, kVokFileMissing, kVokOk},
      {"first block past the end", 20, 100000, kVokFileMissing, kVokOk},
      {"second block of 2 GB", 28, 0x7FFFFFFF, kVokFileMissing, kVokOk},
      {"second block of a negative size, none", 28, 0xFFFFFFF0, kVokOk, kVokOk},
      {"record past the end", 208, 0x00FFFFFF, kVokOk, kVokFileMissing},
      {"length past the end", record + 4, 0x10000000, kVokOk, kVokFileMissing},
      {"text of 200 bytes", record + 8 + 330, 200, kVokOk, kVokFileMissing},
  };
  for (const Case& c : cases) {
    testing_support::TemporaryDirectory folder;
    std::vector<std::uint8_t> bytes = good;
    // Writes the case's value over that 32-bit word, little-endian.
    StoreLittleEndian32(bytes.data() + c.offset, c.value);
    folder.Write("set.bin", AsString(bytes));
    CUtteranceSetFile set;
    ASSERT_EQ(set.Open(folder.File("set.bin")), c.open) << c.name;
    if (c.open != kVokOk) continue;
    std::vector<std::int16_t> samples(2000);
    char first[200], second[200];
    EXPECT_EQ(set.ReadUtterance(0, nullptr, samples, nullptr, first, second), c.read) << c.name;
  }
  // Data larger than the caller's buffer.
  testing_support::TemporaryDirectory folder;
  folder.Write("set.bin", AsString(good));
  CUtteranceSetFile set;
  ASSERT_EQ(set.Open(folder.File("set.bin")), kVokOk);
  std::vector<std::int16_t> small(100);
  // Utterance 0 has 165 samples, more than the 100 the buffer holds.
  EXPECT_EQ(set.ReadUtterance(0, nullptr, small, nullptr, nullptr, nullptr), kVokFileMissing);
  // An older length that would pass 32 bits after x 330 leaves the upgrade
  // undone and the record refused.
  auto older = WriteUtteranceSet(ThreeUtterances(), 0x720101);
  // 0x01000000 * 330 exceeds 0xFFFFFFFF, so this length cannot be upgraded. The set stays at unit
  // 330 and unchanged on disk, and its record is refused when read.
  StoreLittleEndian32(older.data() + LoadLittleEndian32(older.data() + 208) + 4, 0x01000000);
  folder.Write("old.bin", AsString(older));
  CUtteranceSetFile old;
  ASSERT_EQ(old.Open(folder.File("old.bin")), kVokOk);
  EXPECT_EQ(old.length_unit(), 330u);
  std::vector<std::int16_t> samples(2000);
  EXPECT_EQ(old.ReadUtterance(0, nullptr, samples, nullptr, nullptr, nullptr), kVokFileMissing);
  EXPECT_EQ(folder.Read("old.bin"), AsString(older));
}

TEST(LineIndex, KeptLines) {
  struct Case {
    const char* block;
    std::vector<std::string> kept;
  };
  // The cases show what is dropped: lines whose first non-blank byte is ';', blank lines, "  x"
  // and a line that starts with a carriage return. "  yz " is kept whole with its spaces, carriage
  // returns ending a line are cut, and a last line without a newline is kept.
  const Case cases[] = {
      {";comment\n  x\n \t \nab\n", {"ab"}},
      {"one\r\ntwo\r\r\n\rthree\n", {"one", "two"}},
      {"last line without end", {"last line without end"}},
      {"\n\n\t;x\n  yz \n", {"  yz "}},
  };
  for (const Case& c : cases) {
    CLineIndex index;
    const std::string block = c.block;
    index.Build(std::span(reinterpret_cast<const std::uint8_t*>(block.data()), block.size()));
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < index.count(); ++i) kept.emplace_back(index.Line(i));
    EXPECT_EQ(kept, c.kept) << c.block;
  }
  const std::string long_line = std::string(3000, 'a') + "\nb c\n";
  CLineIndex index;
  index.Build(std::span(reinterpret_cast<const std::uint8_t*>(long_line.data()), long_line.size()));
  ASSERT_EQ(index.count(), 2u);
  // A line longer than kLineBytes is cut to that length, and the next line still starts after its
  // newline.
  EXPECT_EQ(index.Line(0).size(), CLineIndex::kLineBytes);
  EXPECT_EQ(index.Line(1), "b c");
}

TEST(HitRatio, ReferenceAmongTheFirstTenHypotheses) {
  testing_support::TemporaryDirectory folder;
  UtteranceSetContents contents = ThreeUtterances();
  contents.utterances.push_back(contents.utterances[0]);
  contents.utterances[3].skipped = true;  // counts in the divisor only
  folder.Write("set.bin", AsString(WriteUtteranceSet(contents, 0x720002)));
  // Utterance i is answered by hypotheses whose 4th (i = 0), 11th (i = 1)
  // or no entry (i = 2) is its reference, told apart by their first sample.
  const auto decode = [](std::span<const std::int16_t> samples) {
    // Twelve hypotheses per utterance, all "other" except where the reference is placed.
    std::vector<std::string> texts(12, "other");
    if (samples[0] == 100) texts[3] = "ref0";
    if (samples[0] == 200) texts[10] = "ref1";
    return texts;
  };
  float ratio = -1;
  ASSERT_EQ(MeasureHitRatio(folder.File("set.bin"), 165, decode, &ratio), kVokOk);
  // Only utterance 0 hits, with its reference at index 3; index 10 lies past the first ten. One
  // hit over four utterances, the skipped one included, gives 0.25.
  EXPECT_FLOAT_EQ(ratio, 0.25f);
  EXPECT_EQ(MeasureHitRatio(folder.File("missing.bin"), 165, decode, &ratio), kVokFileMissing);
  folder.Write("empty.bin", AsString(WriteUtteranceSet(UtteranceSetContents{}, 0x720002)));
  // A set with no utterances gives kVokInternalFailure instead of a ratio.
  EXPECT_EQ(MeasureHitRatio(folder.File("empty.bin"), 165, decode, &ratio), kVokInternalFailure);
}

}  // namespace
}  // namespace vok::api
