/*
 * Checks the readers of the binary character and Latin handwriting model files against files built
 * by the test writer. Each test makes a small model from a seed, serialises it with the writer,
 * which also records the byte offset of every named field, and then either compares fixed bytes
 * and a full round trip or overwrites one named field and expects the reader to refuse the file.
 * Every corruption starts from a fresh copy of a good WrittenFile, so each case changes exactly
 * one field. Refusals are also checked for an error message naming the field or section.
 */
#include "engine/core/handwriting/hwr_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/files/byte_order.h"
#include "engine/core/handwriting/testing/hwr_model_writer.h"
#include "engine/core/tests/test_support.h"

namespace {

using vok_testing::MakeSmallCharacterModel;
using vok_testing::WriteHwrCharacterModel;
using vok_testing::WrittenFile;

// The round trip below expects 6 radical models per set and 24 dictionary entries from this
// triple, matching its second and third numbers.
constexpr vok::HwrModelTriple kSmall{1, 6, 24};

// Writes the value little-endian at the offset the writer recorded for the field. Occurrence picks
// among fields that share a name: CODESIZE, for example, is corrupted at occurrences 0 to 5.
void PutInt32(WrittenFile& file, const std::string& field, int32_t value, int occurrence = 0) {
  vok::StoreLittleEndian32(file.bytes.data() + file.Field(field, occurrence).offset,
                           static_cast<uint32_t>(value));
}

TEST(HwrCharacterModelFile, GoldenStartAndRoundTrip) {
  const auto model = MakeSmallCharacterModel(kSmall, 3);
  const WrittenFile file = WriteHwrCharacterModel(model);
  // The written size must equal the size computed from the same triple, so writer and size formula
  // agree before any content is checked.
  ASSERT_EQ(file.bytes.size(), vok::HwrCharacterModelFileSize(kSmall));
  // Header length 512 little-endian, then the gesture sample counts 3 and 32
  // right after the 512-byte header.
  const uint8_t start[] = {0x00, 0x02, 0x00, 0x00};
  EXPECT_EQ(std::memcmp(file.bytes.data(), start, 4), 0);
  const uint8_t samples[] = {0x03, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00};
  EXPECT_EQ(std::memcmp(file.bytes.data() + 512, samples, 8), 0);
  // The FT code book follows the 3 x 32 sample points: counts 8, 32, 8.
  const uint8_t code_book[] = {8, 0, 0, 0, 32, 0, 0, 0, 8, 0, 0, 0};
  // 520 is the 512-byte header plus the two 4-byte counts. 384 is 3 x 32 sample points at 4 bytes
  // each, so the code book counts start at byte 904.
  EXPECT_EQ(std::memcmp(file.bytes.data() + 520 + 384, code_book, 12), 0);

  const auto read = vok::ReadHwrCharacterModel(file.bytes.data(), file.bytes.size(), kSmall);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->ft_code_book, model.ft_code_book);
  EXPECT_EQ(read->image_code_book, model.image_code_book);
  EXPECT_EQ(read->print_vectors, model.print_vectors);
  EXPECT_EQ(read->cursive_vectors, model.cursive_vectors);
  EXPECT_EQ(read->bigram_keys, model.bigram_keys);
  EXPECT_EQ(read->bigram_scores, model.bigram_scores);
  EXPECT_EQ(read->character_table, model.character_table);
  // Each of the 33 blocks is compared field by field so a failure reports the block index.
  ASSERT_EQ(read->blocks.size(), 33u);
  for (int b = 0; b < 33; ++b) {
    EXPECT_EQ(read->blocks[b].class_pdfs, model.blocks[b].class_pdfs) << b;
    EXPECT_EQ(read->blocks[b].rows, model.blocks[b].rows) << b;
  }
  ASSERT_EQ(read->dictionary.size(), 24u);
  for (int k = 0; k < 24; ++k) {
    EXPECT_EQ(read->dictionary[k].radicals, model.dictionary[k].radicals);
    EXPECT_EQ(read->dictionary[k].states, model.dictionary[k].states);
  }
  for (int r = 0; r < 6; ++r) {
    EXPECT_EQ(read->cursive_models[r].costs, model.cursive_models[r].costs);
    EXPECT_EQ(read->print_models[r].stay, model.print_models[r].stay);
  }
}

TEST(HwrCharacterModelFile, FullSizes) {
  // Fixed totals for the full triples and the Latin file pin the whole layout: a change in any
  // section's size shows up here.
  EXPECT_EQ(vok::HwrCharacterModelFileSize(vok::kScModelTriple), 1487142u);
  EXPECT_EQ(vok::HwrCharacterModelFileSize(vok::kTcModelTriple), 2346530u);
  EXPECT_EQ(vok::HwrLatinModelFileSize(), 166168u);
  for (const auto& triple : {vok::kScModelTriple, vok::kTcModelTriple}) {
    // A seed-1 model built at the full triple must also write and read back at exactly the
    // computed size.
    const WrittenFile file = WriteHwrCharacterModel(MakeSmallCharacterModel(triple, 1));
    EXPECT_EQ(file.bytes.size(), vok::HwrCharacterModelFileSize(triple));
    EXPECT_TRUE(vok::ReadHwrCharacterModel(file.bytes.data(), file.bytes.size(), triple));
  }
  const WrittenFile latin = vok_testing::WriteHwrLatinModel(vok_testing::MakeSmallLatinModel(1));
  EXPECT_EQ(latin.bytes.size(), 166168u);
  EXPECT_TRUE(vok::ReadHwrLatinModel(latin.bytes.data(), latin.bytes.size()));
}

// One corruption case: the field name and occurrence to overwrite, the value to write, and the
// text that must appear in the logged errors.
struct Corruption {
  const char* field;
  int occurrence;
  int32_t value;
  const char* message;
};

// The expected message always has the form "name = value", so the reader must report the offending
// field together with the value it found.
TEST(HwrCharacterModelFile, EveryCheckFieldIsRefusedWithItsMessage) {
  const WrittenFile good = WriteHwrCharacterModel(MakeSmallCharacterModel(kSmall, 4));
  const Corruption cases[] = {
      {"header length", 0, 513, "header length = 513"},
      {"NUMGESTURES", 0, 4, "NUMGESTURES = 4"},
      {"FTSAMPLES", 0, 31, "FTSAMPLES = 31"},
      {"FTLOCATIONS", 0, 7, "FTLOCATIONS = 7"},
      {"CODESIZE", 0, 33, "CODESIZE = 33"},
      {"FTFLOATS", 0, 9, "FTFLOATS = 9"},
      {"PrintVectorsSize", 0, 63, "PrintVectorsSize = 63"},
      {"RADSET", 0, 415, "RADSET = 415"},
      {"MAX_RAD_STATES", 0, 16, "MAX_RAD_STATES = 16"},
      {"CODESIZE", 1, 0, "CODESIZE = 0"},
      {"NCHARS", 0, 6763, "NCHARS = 6763"},
      {"MAX_MULTIPLE_MODELS", 0, 2, "MAX_MULTIPLE_MODELS = 2"},
      {"MAX_NUM_RADS", 0, 21, "MAX_NUM_RADS = 21"},
      {"IMAGE_N_SUB", 0, 4, "IMAGE_N_SUB = 4"},
      {"CODESIZE", 2, -1, "CODESIZE = -1"},
      {"IMAGESUBSIZE", 0, 17, "IMAGESUBSIZE = 17"},
      {"CursiveVectorsSize", 0, 65, "CursiveVectorsSize = 65"},
      {"RADSET", 1, 5, "RADSET = 5"},
      {"CODESIZE", 3, 31, "CODESIZE = 31"},
      {"MAX_RAD_STATES", 1, 14, "MAX_RAD_STATES = 14"},
      {"FTLOCATIONS", 1, 9, "FTLOCATIONS = 9"},
      {"NCHARS", 1, 23, "NCHARS = 23"},
      {"CODESIZE", 4, 64, "CODESIZE = 64"},
      {"QPDFSIZE", 0, 255, "QPDFSIZE = 255"},
      {"IMAGE_N_SUB", 1, 25, "IMAGE_N_SUB = 25"},
      {"NCHARS", 2, 25, "NCHARS = 25"},
      {"CODESIZE", 5, 32000, "CODESIZE = 32000"},
      {"QPDFSIZE", 1, 0, "QPDFSIZE = 0"},
      {"NCHARS", 3, 0, "NCHARS = 0"},
      {"MAX_BIGRAMS", 0, 19999, "MAX_BIGRAMS = 19999"},
      {"MAX_BIGRAMS", 1, 20001, "MAX_BIGRAMS = 20001"},
  };
  for (const auto& c : cases) {
    // Copying the good file on each pass keeps earlier corruptions from leaking into later cases.
    WrittenFile file = good;
    PutInt32(file, c.field, c.value, c.occurrence);
    // Created before the read so that it collects the errors logged during that read only.
    vok_test::CapturedMessages messages;
    EXPECT_FALSE(vok::ReadHwrCharacterModel(file.bytes.data(), file.bytes.size(), kSmall)) << c.message;
    EXPECT_NE(messages.Errors().find(c.message), std::string::npos) << c.message << ": " << messages.Errors();
  }
}

TEST(HwrCharacterModelFile, BadRecordsAreRefused) {
  const auto model = MakeSmallCharacterModel(kSmall, 5);
  const WrittenFile good = WriteHwrCharacterModel(model);
  // A character with one model, to corrupt its fields.
  int k = 0;
  while (model.dictionary[k].model_count != 1 || model.dictionary[k].radical_counts[0] != 1) ++k;
  const std::string character = "character " + std::to_string(k);
  // Each helper returns a new copy of the good file with one field overwritten as a byte, a
  // little-endian int16 or raw 32-bit float bits.
  const auto byte = [&](const std::string& field, uint8_t v) {
    WrittenFile f = good;
    f.bytes[f.Field(field).offset] = v;
    return f;
  };
  const auto int16 = [&](const std::string& field, int16_t v) {
    WrittenFile f = good;
    vok::StoreLittleEndian16(f.bytes.data() + f.Field(field).offset, static_cast<uint16_t>(v));
    return f;
  };
  // Taking raw bits lets NaN, infinity and an out-of-range finite value be written exactly into
  // the float fields.
  const auto float32 = [&](const std::string& field, uint32_t bits) {
    WrittenFile f = good;
    vok::StoreLittleEndian32(f.bytes.data() + f.Field(field).offset, bits);
    return f;
  };
  const struct {
    const char* what;
    WrittenFile file;
  } cases[] = {
      {"states 0", float32("print radical 2 states", 0)},
      {"states 16", float32("print radical 2 states", 16)},
      {"cursive states", float32("cursive radical 0 states", 99)},
      {"NaN stay", float32("print radical 1 stay 3", 0x7FC00000)},
      {"infinite leave", float32("cursive radical 5 leave 14", 0x7F800000)},
      {"huge stay", float32("print radical 0 stay 0", 0x7F000000)},
      {"model count 0", byte(character + " model count", 0)},
      {"model count 4", byte(character + " model count", 4)},
      {"no radicals", byte(character + " radicals0", 0)},
      {"21 radicals", byte(character + " radicals0", 21)},
      {"radical past RADSET", int16(character + " radical 0", 6)},
      {"negative radical", int16(character + " radical 0", -1)},
      {"L differs", byte(character + " L0", model.dictionary[k].states[0] + 1)},
      {"keys out of order", float32("bigram key 100", 0)},
  };
  for (const auto& c : cases) {
    vok_test::CapturedMessages messages;
    EXPECT_FALSE(vok::ReadHwrCharacterModel(c.file.bytes.data(), c.file.bytes.size(), kSmall)) << c.what;
    EXPECT_FALSE(messages.Errors().empty()) << c.what;
  }
  // Every truncation is refused.
  for (std::size_t size : {std::size_t{0}, std::size_t{3}, std::size_t{511}, std::size_t{520},
                           good.bytes.size() / 2, good.bytes.size() - 1}) {
    vok_test::CapturedMessages messages;
    EXPECT_FALSE(vok::ReadHwrCharacterModel(good.bytes.data(), size, kSmall)) << size;
  }
}

TEST(HwrLatinModelFile, SectionNamesAndRecords) {
  const WrittenFile good = vok_testing::WriteHwrLatinModel(vok_testing::MakeSmallLatinModel(2));
  const auto read = vok::ReadHwrLatinModel(good.bytes.data(), good.bytes.size());
  ASSERT_TRUE(read);
  // "ImageTables" zero-padded to 16 bytes right after the header.
  const uint8_t name[16] = {'I', 'm', 'a', 'g', 'e', 'T', 'a', 'b', 'l', 'e', 's'};
  // Section names take 16 bytes each; the first starts directly after the 512-byte header.
  EXPECT_EQ(std::memcmp(good.bytes.data() + 512, name, 16), 0);
  for (const char* section :
       {"ImageTables", "FTTables", "ImageVectors", "FTVectors", "PrintVectors", "PrintHMM", "RadDic"}) {
    WrittenFile file = good;
    // XOR with 0x20 flips the letter case of the name's second byte, for example 'm' to 'M' in
    // ImageTables, so the name no longer matches while its length stays the same.
    file.bytes[file.Field(std::string("section ") + section).offset + 1] ^= 0x20;
    vok_test::CapturedMessages messages;
    EXPECT_FALSE(vok::ReadHwrLatinModel(file.bytes.data(), file.bytes.size())) << section;
    EXPECT_NE(messages.Errors().find(section), std::string::npos) << section;
  }
  WrittenFile padded = good;
  // Byte 15 is the last padding byte of "RadDic". A nonzero byte there must be refused even though
  // every letter still matches.
  padded.bytes[padded.Field("section RadDic").offset + 15] = 'x';
  vok_test::CapturedMessages messages;
  EXPECT_FALSE(vok::ReadHwrLatinModel(padded.bytes.data(), padded.bytes.size()));
  WrittenFile bad_record = good;
  // A zero model count in one Latin record is refused, just as it is for character files.
  bad_record.bytes[bad_record.Field("character 61 model count").offset] = 0;
  EXPECT_FALSE(vok::ReadHwrLatinModel(bad_record.bytes.data(), bad_record.bytes.size()));
  // A Latin file one byte short is refused.
  EXPECT_FALSE(vok::ReadHwrLatinModel(good.bytes.data(), good.bytes.size() - 1));
}

}  // namespace
