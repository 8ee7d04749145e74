/*
 * Reads and writes the features section. After the common DBS header come n 16-bit divisors, then
 * count records, each of n feature bytes followed by a 16-bit code. The parser checks the header's
 * width, count and five bounds, computes the expected body size with overflow checks, and only
 * then reads the divisors and copies the records into PagedRecords. The writers pad each record's
 * features to the divisor count, so every record has the size the parser expects.
 */
#include "kernel/feature_file.h"

#include <optional>

#include "common/checked_size.h"
#include "kernel/byte_io.h"

namespace kernel {

std::uint16_t RecordCode(std::span<const std::uint8_t> record) {
  if (record.size() < 2) return 0;
  // The code is the record's last two bytes, low byte first. For example, a record ending in 0x41,
  // 0x82 gives 0x8241. A record shorter than 2 bytes gives 0.
  return static_cast<std::uint16_t>(record[record.size() - 2] | record[record.size() - 1] << 8);
}

std::variant<FeatureFile, LoadError> ParseFeatureFile(std::span<const std::uint8_t> bytes,
                                                      CodePage code_page) {
  auto header = ParseDbsHeader(bytes, code_page, SectionType::kFeatures);
  if (auto* error = std::get_if<LoadError>(&header)) return *error;
  FeatureFile file;
  file.header = std::get<DbsHeader>(header);
  const std::int32_t n = file.header.record_width;
  const std::int32_t count = file.header.record_count;
  // A record of n + 2 bytes must not exceed kPageBytes.
  if (n < 1 || static_cast<std::size_t>(n) + 2 > kPageBytes || count < 0) return LoadError::kMismatch;
  std::int32_t previous = 0;
  // The five parameters must rise without ever falling and stay within 0..n. For example, {3, 7,
  // 7, 12, 12} with n = 12 passes, but {5, 3, …} is a mismatch.
  for (const std::int32_t bound : file.header.parameters) {
    if (bound < previous || bound > n) return LoadError::kMismatch;
    previous = bound;
  }
  ByteReader reader(bytes);
  reader.Skip(kDbsHeaderSize);
  const std::size_t record_size = static_cast<std::size_t>(n) + 2;
  const std::optional<std::size_t> body =
      wrendle::CheckedSum(wrendle::CheckedProduct(n, 2), wrendle::CheckedProduct(count, record_size));
  if (!body || *body > reader.remaining()) return LoadError::kShortRead;
  file.divisors.resize(static_cast<std::size_t>(n));
  for (std::uint16_t& divisor : file.divisors) {
    reader.ReadU16(divisor);
    if (divisor == 0) return LoadError::kMismatch;
  }
  file.records = PagedRecords(record_size);
  // Records keep their file order, so record k of the file is index k here.
  for (std::int32_t k = 0; k < count; ++k) file.records.Append(reader.Take(record_size));
  return file;
}

std::vector<std::uint8_t> SerializeFeatureRecord(std::span<const std::uint8_t> features, std::uint16_t code) {
  ByteWriter writer;
  // The features come first, and the code fills the record's last two bytes.
  writer.Bytes(features);
  writer.U16(code);
  return writer.Release();
}

std::vector<std::uint8_t> SerializeFeatureFile(CodePage code_page, const std::array<std::int32_t, 5>& bounds,
                                               std::span<const std::uint16_t> divisors,
                                               const PagedRecords& records) {
  ByteWriter writer;
  const DbsHeader header =
      DbsHeader::Make(code_page, SectionType::kFeatures, static_cast<std::int32_t>(records.size()),
                      static_cast<std::int32_t>(divisors.size()), bounds);
  writer.Bytes(SerializeDbsHeader(header));
  for (const std::uint16_t divisor : divisors) writer.U16(divisor);
  for (std::size_t k = 0; k < records.size(); ++k) writer.Bytes(records.Record(k));
  return writer.Release();
}

std::vector<std::uint8_t> WriteFeatureFile(CodePage code_page, const std::array<std::int32_t, 5>& bounds,
                                           std::span<const std::uint16_t> divisors,
                                           std::span<const FeatureRecord> records) {
  PagedRecords paged(divisors.size() + 2);
  for (const FeatureRecord& record : records) {
    std::vector<std::uint8_t> features = record.features;
    // Features are padded with zeros or cut to the divisor count, so each record is divisors + 2
    // bytes, the size the paged store was made with.
    features.resize(divisors.size(), 0);
    paged.Append(SerializeFeatureRecord(features, record.code));
  }
  return SerializeFeatureFile(code_page, bounds, divisors, paged);
}

}  // namespace kernel
