/*
 * Parses the two binary handwriting model formats into HwrCharacterModel and HwrLatinModel, and
 * computes the byte size each format is expected to have. A FieldReader walks the buffer
 * little-endian and checks every read against the bytes left. The character format interleaves
 * count fields with data sections in a fixed order, and each count must equal a constant or a
 * value of the caller's triple. The Latin format instead marks its sections with fixed-width names
 * after a header that is skipped. Radical models are read before the dictionary that is validated
 * against them. Any refusal logs a warning, and the partly built model is dropped.
 */
#include "engine/core/handwriting/hwr_model.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "common/checked_size.h"
#include "engine/core/files/byte_order.h"
#include "engine/core/files/messages.h"

namespace vok {
namespace {

// Reads little-endian fields one by one; every read checks the bytes left.
class FieldReader {
 public:
  FieldReader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool Int32(int32_t* value) {
    if (!Has(4)) return false;
    *value = static_cast<int32_t>(LoadLittleEndian32(data_ + offset_));
    offset_ += 4;
    return true;
  }
  bool Int16(int16_t* value) {
    if (!Has(2)) return false;
    *value = static_cast<int16_t>(LoadLittleEndian16(data_ + offset_));
    offset_ += 2;
    return true;
  }
  bool Float32(float* value) {
    int32_t bits = 0;
    if (!Int32(&bits)) return false;
    // The four bytes are read as a little-endian int32, and their bits are reinterpreted as a
    // float, not converted.
    std::memcpy(value, &bits, sizeof *value);
    return true;
  }
  bool Bytes(uint8_t* out, std::size_t count) {
    if (!Has(count)) return false;
    std::memcpy(out, data_ + offset_, count);
    offset_ += count;
    return true;
  }
  bool Skip(std::size_t count) {
    if (!Has(count)) return false;
    offset_ += count;
    return true;
  }
  bool Int32s(std::vector<int32_t>* out, std::size_t count) {
    // The whole run is checked once up front, so the per-element reads cannot fail and their
    // results are ignored. out is resized only after the check passes.
    if (!Has(count * 4)) return false;
    out->resize(count);
    for (auto& v : *out) Int32(&v);
    return true;
  }
  // offset_ advances only after a passing check, so it never passes size_ and the subtraction
  // cannot underflow.
  bool Has(std::size_t count) const { return size_ - offset_ >= count; }
  // A count computed in checked arithmetic: nothing (it does not fit) is never held.
  bool Has(std::optional<std::size_t> count) const { return count && Has(*count); }
  std::size_t offset() const { return offset_; }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
};

// Always returns false, so a caller can report and fail in one return. The offset logged is where
// the failing read started.
bool ShortFile(const FieldReader& reader) {
  WarningMessage("handwriting model ends early at byte %zu", reader.offset());
  return false;
}

// One count field that must hold `expected`; its message names it.
bool CheckField(FieldReader& reader, const char* name, int32_t expected) {
  int32_t value = 0;
  // A missing field is reported as a short file. A wrong value is reported by name together with
  // the value found.
  if (!reader.Int32(&value)) return ShortFile(reader);
  if (value != expected) {
    WarningMessage("%s = %d", name, value);
    return false;
  }
  return true;
}

struct Check {
  const char* name;
  int32_t expected;
};

template <std::size_t N>
bool CheckFields(FieldReader& reader, const Check (&checks)[N]) {
  // Fields are checked in order, and checking stops at the first failure.
  for (const Check& check : checks) {
    if (!CheckField(reader, check.name, check.expected)) return false;
  }
  return true;
}

// NaN and infinities are refused, along with magnitudes above kHwrMaxTransitionCost.
bool CostInRange(float cost) { return std::isfinite(cost) && std::fabs(cost) <= kHwrMaxTransitionCost; }

bool ReadRadicalModels(FieldReader& reader, int count, std::vector<RadicalModel>* models) {
  // One length check covers every record, and a byte count that does not fit is refused as a short
  // file. The reads inside the loop ignore their results and rely on this check.
  if (!reader.Has(wrendle::CheckedProduct(count, kHwrRadicalModelBytes))) return ShortFile(reader);
  models->resize(count);
  for (int r = 0; r < count; ++r) {
    RadicalModel& model = (*models)[r];
    reader.Int32(&model.states);
    // The state count is validated per model. The cost tables are then read at their full fixed
    // size whatever the count.
    if (model.states < 1 || model.states > kHwrMaxRadicalStates) {
      WarningMessage("radical model %d: states = %d", r, model.states);
      return false;
    }
    for (auto& state : model.costs) reader.Bytes(state.data(), state.size());
    // Stay costs come before leave costs, and each value must pass CostInRange.
    for (auto* costs : {&model.stay, &model.leave}) {
      for (float& cost : *costs) {
        reader.Float32(&cost);
        if (!CostInRange(cost)) {
          WarningMessage("radical model %d: transition cost out of range", r);
          return false;
        }
      }
    }
  }
  return true;
}

bool ReadDictionary(FieldReader& reader, int count, const std::vector<RadicalModel>& models,
                    std::vector<RadicalDictionaryRecord>* dictionary) {
  // As with radical models, one up-front length check covers every record, and the reads below
  // ignore their results.
  if (!reader.Has(wrendle::CheckedProduct(count, kHwrDictionaryRecordBytes))) return ShortFile(reader);
  dictionary->resize(count);
  for (int k = 0; k < count; ++k) {
    RadicalDictionaryRecord& record = (*dictionary)[k];
    reader.Bytes(&record.strokes, 1);
    reader.Bytes(&record.model_count, 1);
    reader.Bytes(record.states.data(), record.states.size());
    reader.Bytes(record.radical_counts.data(), record.radical_counts.size());
    for (int16_t& radical : record.radicals) reader.Int16(&radical);
    // Validation happens after the whole record has been read, so the reader is already past it
    // when a record is refused.
    if (record.model_count < 1 || record.model_count > kHwrMaxModels) {
      WarningMessage("character %d: model count = %d", k, record.model_count);
      return false;
    }
    // A character's models use consecutive runs of the radical list. Example: radical counts 2 and
    // 1 with radicals 5, 8 and 3 give model 0 radicals 5 and 8 and model 1 radical 3. If models 5
    // and 8 have 3 and 4 states, states[0] must be 7.
    int slot = 0;
    for (int m = 0; m < record.model_count; ++m) {
      const int radicals = record.radical_counts[m];
      if (radicals < 1 || slot + radicals > kHwrMaxRadicals) {
        WarningMessage("character %d: radical count = %d", k, radicals);
        return false;
      }
      int states = 0;
      for (int i = slot; i < slot + radicals; ++i) {
        const int radical = record.radicals[i];
        // Each radical must index a radical model already read, so the models have to be parsed
        // before the dictionary.
        if (radical < 0 || radical >= static_cast<int>(models.size())) {
          WarningMessage("character %d: radical = %d", k, radical);
          return false;
        }
        states += models[radical].states;
      }
      if (states != record.states[m]) {
        WarningMessage("character %d: states = %d", k, record.states[m]);
        return false;
      }
      slot += radicals;
    }
  }
  return true;
}

bool ReadBlocks(FieldReader& reader, int count, int characters, std::vector<ProbabilityBlock>* blocks) {
  // Each block is one byte per character followed by the code x pdf rows. Both the sum and the
  // product are checked, so a count too large to fit is refused.
  if (!reader.Has(wrendle::CheckedProduct(wrendle::CheckedSum(characters, kHwrCodes * kHwrPdfs), count)))
    return ShortFile(reader);
  for (int b = 0; b < count; ++b) {
    ProbabilityBlock block;
    block.class_pdfs.resize(characters);
    block.rows.resize(kHwrCodes * kHwrPdfs);
    reader.Bytes(block.class_pdfs.data(), block.class_pdfs.size());
    reader.Bytes(block.rows.data(), block.rows.size());
    // Blocks are appended, so the two calls in ReadCharacterModel put the FT-location blocks
    // before the image blocks in one vector.
    blocks->push_back(std::move(block));
  }
  return true;
}

bool ReadSectionName(FieldReader& reader, const char* name) {
  uint8_t stored[kHwrSectionNameBytes];
  if (!reader.Bytes(stored, sizeof stored)) return ShortFile(reader);
  // The stored name is zero-padded to the field width, and the whole field must match, so every
  // byte after the name must be zero. name must not be longer than the field.
  uint8_t expected[kHwrSectionNameBytes] = {};
  std::memcpy(expected, name, std::strlen(name));
  if (std::memcmp(stored, expected, sizeof stored) != 0) {
    WarningMessage("handwriting model: section %s expected", name);
    return false;
  }
  return true;
}

bool ReadCharacterModel(FieldReader& reader, HwrCharacterModel& model) {
  // The counts come from the caller's triple and are compared with the file's own count fields, so
  // a file with other counts is refused.
  const int radicals = model.triple.radicals;
  const int characters = model.triple.characters;
  // The header-length field counts itself, so only the remaining bytes are skipped.
  if (!CheckField(reader, "header length", kHwrHeaderSize) || !reader.Skip(kHwrHeaderSize - 4)) return false;
  if (!CheckFields(reader, {{"NUMGESTURES", kHwrGestureSamples}, {"FTSAMPLES", 32}})) return false;
  // gesture_samples has a fixed size in the model. Its bytes are checked once and then read as
  // int16 values.
  if (!reader.Has(model.gesture_samples.size() * 2)) return ShortFile(reader);
  for (int16_t& v : model.gesture_samples) reader.Int16(&v);

  if (!CheckFields(
          reader, {{"FTLOCATIONS", kHwrFtLocations}, {"CODESIZE", kHwrCodes}, {"FTFLOATS", kHwrFtDimension}}))
    return false;
  if (!reader.Int32s(&model.ft_code_book, kHwrFtLocations * kHwrCodes * kHwrFtDimension))
    return ShortFile(reader);
  if (!CheckField(reader, "PrintVectorsSize", kHwrCodes * kHwrStepDimension)) return false;
  if (!reader.Int32s(&model.print_vectors, kHwrCodes * kHwrStepDimension)) return ShortFile(reader);

  if (!CheckFields(reader,
                   {{"RADSET", radicals}, {"MAX_RAD_STATES", kHwrMaxRadicalStates}, {"CODESIZE", kHwrCodes}}))
    return false;
  if (!ReadRadicalModels(reader, radicals, &model.print_models)) return false;
  if (!CheckFields(reader, {{"NCHARS", characters},
                            {"MAX_MULTIPLE_MODELS", kHwrMaxModels},
                            {"MAX_NUM_RADS", kHwrMaxRadicals}}))
    return false;
  if (!ReadDictionary(reader, characters, model.print_models, &model.dictionary)) return false;

  if (!CheckFields(
          reader,
          {{"IMAGE_N_SUB", kHwrImageSub}, {"CODESIZE", kHwrCodes}, {"IMAGESUBSIZE", kHwrImageDimension}}))
    return false;
  if (!reader.Int32s(&model.image_code_book, kHwrImageBlocks * kHwrCodes * kHwrImageDimension))
    return ShortFile(reader);
  if (!CheckField(reader, "CursiveVectorsSize", kHwrCodes * kHwrStepDimension)) return false;
  if (!reader.Int32s(&model.cursive_vectors, kHwrCodes * kHwrStepDimension)) return ShortFile(reader);
  if (!CheckFields(reader,
                   {{"RADSET", radicals}, {"CODESIZE", kHwrCodes}, {"MAX_RAD_STATES", kHwrMaxRadicalStates}}))
    return false;
  if (!ReadRadicalModels(reader, radicals, &model.cursive_models)) return false;

  if (!CheckFields(reader, {{"FTLOCATIONS", kHwrFtLocations},
                            {"NCHARS", characters},
                            {"CODESIZE", kHwrCodes},
                            {"QPDFSIZE", kHwrPdfs}}))
    return false;
  if (!ReadBlocks(reader, kHwrFtLocations, characters, &model.blocks)) return false;
  if (!CheckFields(reader, {{"IMAGE_N_SUB", kHwrImageSub},
                            {"NCHARS", characters},
                            {"CODESIZE", kHwrCodes},
                            {"QPDFSIZE", kHwrPdfs}}))
    return false;
  // This appends to the blocks added by the previous call.
  if (!ReadBlocks(reader, kHwrImageBlocks, characters, &model.blocks)) return false;

  if (!CheckField(reader, "NCHARS", characters)) return false;
  model.character_table.resize(characters);
  if (!reader.Bytes(model.character_table.data(), characters)) return ShortFile(reader);
  if (!CheckField(reader, "MAX_BIGRAMS", kHwrMaxBigrams)) return false;
  model.bigram_scores.resize(kHwrMaxBigrams);
  if (!reader.Bytes(model.bigram_scores.data(), kHwrMaxBigrams)) return ShortFile(reader);
  if (!CheckField(reader, "MAX_BIGRAMS", kHwrMaxBigrams)) return false;
  if (!reader.Int32s(&model.bigram_keys, kHwrMaxBigrams)) return ShortFile(reader);
  // Bigram keys must be non-decreasing; equal neighbours are accepted.
  for (int i = 1; i < kHwrMaxBigrams; ++i) {
    if (model.bigram_keys[i] < model.bigram_keys[i - 1]) {
      WarningMessage("bigram key %d out of order", i);
      return false;
    }
  }
  return true;
}

}  // namespace

std::size_t HwrCharacterModelFileSize(const HwrModelTriple& triple) {
  const std::size_t radicals = triple.radicals;
  const std::size_t characters = triple.characters;
  // Each section term is its data plus 4 bytes for each count field in front of it. That is 8 for
  // NUMGESTURES and FTSAMPLES, 12 for a three-field header, 4 for a single field, and 2 x 16 for
  // the two four-field block headers. All arithmetic is in size_t.
  return kHwrHeaderSize + (8 + kHwrGestureSamples * 32 * 4) +
         (12 + kHwrFtLocations * kHwrCodes * kHwrFtDimension * 4) +
         2 * (4 + kHwrCodes * kHwrStepDimension * 4) + 2 * (12 + radicals * kHwrRadicalModelBytes) +
         (12 + characters * kHwrDictionaryRecordBytes) +
         (12 + kHwrImageBlocks * kHwrCodes * kHwrImageDimension * 4) + 2 * 16 +
         kHwrBlocks * (characters + kHwrCodes * kHwrPdfs) + (4 + characters) + (4 + kHwrMaxBigrams) +
         (4 + kHwrMaxBigrams * 4);
}

std::size_t HwrLatinModelFileSize() {
  const std::size_t classes = kLatinModelTriple.characters;
  // The Latin format has no count fields. Besides the header it holds seven fixed-width section
  // names, the byte tables, three int32 code books, and one radical model and one dictionary
  // record per class.
  return kHwrHeaderSize + 7 * kHwrSectionNameBytes + kHwrBlocks * kHwrCodes * classes +
         (kHwrImageBlocks * kHwrCodes * kHwrImageDimension + kHwrFtLocations * kHwrCodes * kHwrFtDimension +
          kHwrCodes * kHwrStepDimension) *
             4 +
         classes * (kHwrRadicalModelBytes + kHwrDictionaryRecordBytes);
}

std::unique_ptr<HwrCharacterModel> ReadHwrCharacterModel(const uint8_t* data, std::size_t size,
                                                         const HwrModelTriple& triple) {
  // Counts outside these bounds are refused before anything is allocated or read.
  if (triple.radicals < 1 || triple.radicals > 32767 || triple.characters < 1 || triple.characters > 100000)
    return nullptr;
  auto model = std::make_unique<HwrCharacterModel>();
  // The triple is stored first, because ReadCharacterModel takes its counts from the model.
  model->triple = triple;
  FieldReader reader(data, size);
  // On any failure the partly filled model is released, so a non-null result has passed every
  // check.
  if (!ReadCharacterModel(reader, *model)) return nullptr;
  return model;
}

std::unique_ptr<HwrLatinModel> ReadHwrLatinModel(const uint8_t* data, std::size_t size) {
  const int classes = kLatinModelTriple.characters;
  auto model = std::make_unique<HwrLatinModel>();
  FieldReader reader(data, size);
  // The header is skipped unread; only its length is required.
  if (!reader.Skip(kHwrHeaderSize)) {
    ShortFile(reader);
    return nullptr;
  }
  // Both lambdas share the one reader, so sections are consumed in the order of the condition
  // below, and || stops at the first refused section. A short data run is reported through
  // ShortFile, which yields false.
  const auto tables = [&](const char* name, std::vector<uint8_t>* out, std::size_t count) {
    if (!ReadSectionName(reader, name)) return false;
    out->resize(count);
    return reader.Bytes(out->data(), count) || ShortFile(reader);
  };
  const auto vectors = [&](const char* name, std::vector<int32_t>* out, std::size_t count) {
    return ReadSectionName(reader, name) && (reader.Int32s(out, count) || ShortFile(reader));
  };
  if (!tables("ImageTables", &model->image_tables, kHwrImageBlocks * kHwrCodes * classes) ||
      !tables("FTTables", &model->ft_tables, kHwrFtLocations * kHwrCodes * classes) ||
      !vectors("ImageVectors", &model->image_code_book, kHwrImageBlocks * kHwrCodes * kHwrImageDimension) ||
      !vectors("FTVectors", &model->ft_code_book, kHwrFtLocations * kHwrCodes * kHwrFtDimension) ||
      !vectors("PrintVectors", &model->print_vectors, kHwrCodes * kHwrStepDimension) ||
      !ReadSectionName(reader, "PrintHMM") || !ReadRadicalModels(reader, classes, &model->print_models) ||
      !ReadSectionName(reader, "RadDic") ||
      !ReadDictionary(reader, classes, model->print_models, &model->dictionary))
    return nullptr;
  return model;
}

}  // namespace vok
