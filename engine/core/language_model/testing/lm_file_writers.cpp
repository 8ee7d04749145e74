/*
 * Builds each language-model file format as a byte vector from plain fields and maps, using small
 * append helpers: big-endian for the older class bigram and older page model headers,
 * little-endian for the semi-class files and the page cache. The semi-class writers first append
 * zero placeholders in the header after a 64-byte magic area. Once the later sections exist and
 * their start offsets are known, PutLe32 patches those offsets into the placeholders. Every Write
 * is const and returns a fresh vector, and WriteFileBytes puts any result on disk.
 */
#include "engine/core/language_model/testing/lm_file_writers.h"

#include <cstdio>
#include <cstring>

namespace vok_testing {

namespace {

// Keeps only the low 16 bits of v, high byte first; for example 0x12345 appends 0x23 then 0x45.
void Be16(Bytes* b, uint32_t v) {
  b->push_back(static_cast<uint8_t>(v >> 8));
  b->push_back(static_cast<uint8_t>(v));
}
// Shifts by 24, 16, 8, 0, so 0x01020304 appends 01 02 03 04.
void Be32(Bytes* b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b->push_back(static_cast<uint8_t>(v >> s));
}
// The low byte comes first; bits above 16 are dropped as in Be16.
void Le16(Bytes* b, uint32_t v) {
  b->push_back(static_cast<uint8_t>(v));
  b->push_back(static_cast<uint8_t>(v >> 8));
}
void Le32(Bytes* b, uint32_t v) {
  for (int s = 0; s <= 24; s += 8) b->push_back(static_cast<uint8_t>(v >> s));
}
// memcpy takes the float's bit pattern without a type-punning cast, and Le32 then lays those bits
// down low byte first, whatever the host byte order.
void LeFloat(Bytes* b, float f) {
  uint32_t bits = 0;
  std::memcpy(&bits, &f, 4);
  Le32(b, bits);
}
// Overwrites four bytes already present at `at`, low byte first; operator[] is unchecked, so the
// caller must have appended at least at + 4 bytes before patching.
void PutLe32(Bytes* b, std::size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) (*b)[at + static_cast<std::size_t>(k)] = static_cast<uint8_t>(v >> (8 * k));
}
// Discards any earlier contents and leaves exactly 64 bytes: the magic without its terminator,
// then zeros, so header fields appended next start at offset 64.
void Magic(Bytes* b, const char* magic) {
  b->assign(64, 0);
  std::memcpy(b->data(), magic, std::strlen(magic));
}

}  // namespace

// Each call resizes to classes x classes, keeping existing cells, then writes row c1, column c2;
// with 4 classes, Set(2, 3) writes index 11. c1 and c2 must be below `classes`.
void OlderClassBigramModel::Set(int c1, int c2, uint8_t value) {
  const std::size_t c = static_cast<std::size_t>(classes);
  table.resize(c * c, 0);
  table[static_cast<std::size_t>(c1) * c + static_cast<std::size_t>(c2)] = value;
}

// With 252 fill bytes after the 4-byte length, the four ints land at offsets 256 (words), 260
// (classes), 264 (bias) and 268 (shift); the corrupt-file test patches 260 and 268.
Bytes OlderClassBigramModel::Write() const {
  Bytes b;
  Be32(&b, static_cast<uint32_t>(header_length));
  b.insert(b.end(), 252, unused_fill);
  for (int32_t v : {words, classes, bias, shift}) Be32(&b, static_cast<uint32_t>(v));
  Be32(&b, 0x3F800347);  // the log base 1.0001f
  Be16(&b, person);
  Be16(&b, place);
  Be16(&b, discarded);
  // The header is always padded to 512 bytes whatever header_length says, so a length of 511 makes
  // a field that disagrees with the layout while the rest of the file stays intact.
  b.resize(512, 0);
  const std::size_t cells = static_cast<std::size_t>(classes) * static_cast<std::size_t>(classes);
  // Cells beyond table.size() are written as 0, so the table always has classes x classes bytes.
  for (std::size_t k = 0; k < cells; ++k) b.push_back(k < table.size() ? table[k] : 0);
  return b;
}

// After the 512-byte header come a 4 x classes x classes offset table, one unigram byte per class
// (255 when unset) and one little-endian backoff per class. Then comes one block per class pair
// whose start is patched into the offset table.
Bytes OlderPageModel::Write() const {
  Bytes b;
  Be32(&b, 512);
  b.insert(b.end(), 252, 0);
  Be32(&b, static_cast<uint32_t>(words));
  Be32(&b, static_cast<uint32_t>(classes));
  for (int32_t v : biases) Be32(&b, static_cast<uint32_t>(v));
  for (int32_t v : shifts) Be32(&b, static_cast<uint32_t>(v));
  Be32(&b, 0);
  Be16(&b, person);
  Be16(&b, place);
  b.resize(512, 0);
  const std::size_t c = static_cast<std::size_t>(classes);
  // Remembers where the offset table starts (512) so the block offsets can be patched into it
  // after the blocks are appended.
  const std::size_t table = b.size();
  b.resize(table + 4 * c * c, 0);
  for (std::size_t k = 0; k < c; ++k) b.push_back(k < unigrams.size() ? unigrams[k] : 255);
  for (std::size_t k = 0; k < c; ++k) Le16(&b, k < backoffs.size() ? backoffs[k] : 0);
  // Pairs come in map order, so sorted by first class then second; a pair with no block keeps
  // offset 0. With 3 classes, pair (1, 2) patches bytes 512 + 4 x 5 = 532 to 535, high byte first.
  for (const auto& [pair, block] : blocks) {
    const std::size_t at =
        table + 4 * (static_cast<std::size_t>(pair.first) * c + static_cast<std::size_t>(pair.second));
    const auto offset = static_cast<uint32_t>(b.size());
    for (int k = 0; k < 4; ++k)
      b[at + static_cast<std::size_t>(k)] = static_cast<uint8_t>(offset >> (24 - 8 * k));
    // A block is its bigram byte, backoff and trigram count, then 4 bytes per trigram: c3, the
    // value and a zero pad byte.
    b.push_back(block.bigram);
    Be16(&b, block.backoff);
    Be16(&b, static_cast<uint32_t>(block.trigrams.size()));
    for (const auto& [c3, value] : block.trigrams) {
      Be16(&b, c3);
      b.push_back(value);
      b.push_back(0);
    }
  }
  return b;
}

Bytes SemiClassTrigramModel::Write() const {
  Bytes b;
  // Versions other than 1 and 2 keep the 22-byte magic prefix but match neither known magic.
  Magic(&b, version == 2   ? "OPELU_SemiClassTrigram2.0"
            : version == 1 ? "OPELU_SemiClassTrigram1.0"
                           : "OPELU_SemiClassTrigram9.9");
  // Version 1 records and version 2 group records are both summed whatever the version, so a word
  // that fills both kinds counts both in the header.
  int32_t trigrams = 0;
  for (const Word& w : words) {
    trigrams += static_cast<int32_t>(w.records.size());
    for (const auto& g : w.groups) trigrams += static_cast<int32_t>(g.second.records.size());
  }
  const std::size_t header = b.size();
  // Eleven ints fill offsets 64 to 107. The first and the one at 64 + 36 are patched to the word
  // index start, and the one at 64 + 40 to the record area start.
  for (int32_t v : {0, static_cast<int32_t>(words.size()), classes, trigrams, 0, average_backoff, ceiling,
                    bias, shift, 0, 0})
    Le32(&b, static_cast<uint32_t>(v));
  // At this point b.size() is 64 + 11 x 4 = 108, where the word index begins.
  PutLe32(&b, header, static_cast<uint32_t>(b.size()));
  PutLe32(&b, header + 36, static_cast<uint32_t>(b.size()));
  // The word index is a count and then, per word, a one-byte text length, so texts must fit 255
  // bytes. The text and record count follow, and for version 2 also the group count.
  Le32(&b, static_cast<uint32_t>(words.size()));
  for (const Word& w : words) {
    b.push_back(static_cast<uint8_t>(w.text.size()));
    b.insert(b.end(), w.text.begin(), w.text.end());
    int32_t records = static_cast<int32_t>(w.records.size());
    if (version == 2) {
      records = 0;
      for (const auto& g : w.groups) records += static_cast<int32_t>(g.second.records.size());
    }
    Le32(&b, static_cast<uint32_t>(records));
    if (version == 2) Le16(&b, static_cast<uint32_t>(w.groups.size()));
  }
  // The class-to-word table is a count followed by one 16-bit word id per class.
  Le32(&b, static_cast<uint32_t>(class_words.size()));
  for (uint16_t id : class_words) Le16(&b, id);
  // The record area begins here with a 2-byte zero before the first word.
  PutLe32(&b, header + 40, static_cast<uint32_t>(b.size()));
  Le16(&b, 0);
  // Per word: a zero, the unigram, then either version 2's group headers (b, record count, bigram)
  // followed by every group's 3-byte (a, value) records, or version 1's count and 6-byte (b, a,
  // value) records.
  for (const Word& w : words) {
    Le16(&b, 0);
    Le16(&b, w.unigram);
    if (version == 2) {
      Le32(&b, 0);
      Le16(&b, static_cast<uint32_t>(w.groups.size()));
      for (const auto& [group_b, g] : w.groups) {
        Le16(&b, group_b);
        Le16(&b, static_cast<uint32_t>(g.records.size()));
        Le16(&b, g.bigram);
      }
      Le32(&b, 0);
      // Records follow the group headers in the same b order, each group's records sorted by a.
      for (const auto& g : w.groups)
        for (const auto& [a, value] : g.second.records) {
          Le16(&b, a);
          b.push_back(value);
        }
    } else {
      Le32(&b, static_cast<uint32_t>(w.records.size()));
      for (const auto& [key, value] : w.records) {  // sorted by b, then a
        Le16(&b, key.second);
        Le16(&b, key.first);
        Le16(&b, value);
      }
    }
  }
  return b;
}

// Only the mass count is stored; after padding to 64, the masses follow, then the alphas with no
// count of their own.
Bytes SemiClassTrigramModel::WriteMasses() const {
  Bytes b;
  Le32(&b, static_cast<uint32_t>(masses.size()));
  b.resize(64, 0);
  for (float m : masses) LeFloat(&b, m);
  for (float a : alphas) LeFloat(&b, a);
  return b;
}

// Thirteen header ints fill offsets 64 to 115; the fields at header + 40, + 44 and + 48 are
// patched with the starts of the word list, the score lists and the masses.
Bytes SemiClassBigramModel::Write() const {
  Bytes b;
  Magic(&b, "OPELU_SemiClassBigram_1.0");
  int32_t bigrams = 0;
  for (const Word& w : words) bigrams += static_cast<int32_t>(w.scores.size());
  const std::size_t header = b.size();
  for (int32_t v :
       {0, static_cast<int32_t>(words.size()), classes, bias, shift, 0, ceiling, bigrams, 0, 0, 0, 0, 0})
    Le32(&b, static_cast<uint32_t>(v));
  PutLe32(&b, header + 40, static_cast<uint32_t>(b.size()));
  Le32(&b, static_cast<uint32_t>(words.size()));
  for (const Word& w : words) {
    b.push_back(static_cast<uint8_t>(w.text.size()));
    b.insert(b.end(), w.text.begin(), w.text.end());
    Le32(&b, 0);
    LeFloat(&b, w.weight);
  }
  PutLe32(&b, header + 44, static_cast<uint32_t>(b.size()));
  for (const Word& w : words) {
    Le32(&b, 0);
    // A history class goes to list (h >> 8) & 7 and only its low byte is stored. Class 260 (0x104)
    // is stored as byte 4 in list 1, so only classes below 2048 stay distinct.
    std::map<uint16_t, uint8_t> lists[8];
    for (const auto& [h, score] : w.scores) lists[(h >> 8) & 7][h] = score;
    // All eight counts come first, then every entry list by list, each list sorted by class.
    for (const auto& list : lists) Le16(&b, static_cast<uint32_t>(list.size()));
    for (const auto& list : lists)
      for (const auto& [h, score] : list) {
        b.push_back(static_cast<uint8_t>(h & 255));
        b.push_back(score);
      }
  }
  PutLe32(&b, header + 48, static_cast<uint32_t>(b.size()));
  Le32(&b, static_cast<uint32_t>(masses.size()));
  for (float m : masses) LeFloat(&b, m);
  return b;
}

// The page cache is the record count, then 8 bytes per record: the score, then the three key
// values.
Bytes WritePageCache(const std::vector<PageCacheRecord>& records) {
  Bytes b;
  Le32(&b, static_cast<uint32_t>(records.size()));
  for (const PageCacheRecord& r : records) {
    Le16(&b, r.score);
    for (uint16_t k : r.key) Le16(&b, k);
  }
  return b;
}

// "wb" creates or truncates the file. An empty vector skips fwrite and leaves an empty file; the
// result is false if opening, writing or closing failed.
bool WriteFileBytes(const std::string& path, const Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace vok_testing
