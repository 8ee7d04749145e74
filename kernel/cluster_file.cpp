/*
 * Reads and writes the clusters section. After the common DBS header come m 16-bit divisors, then
 * one m-byte centroid for each cluster, then one membership bitmask for each cluster, with one bit
 * per base record. The parser checks the header values and computes the body size with
 * overflow-checked arithmetic before reading anything. A body that the bytes cannot hold is a
 * short read, and bad values are a mismatch. The writer produces the same layout from cluster
 * definitions.
 */
#include "kernel/cluster_file.h"

#include <algorithm>
#include <optional>

#include "common/checked_size.h"
#include "kernel/byte_io.h"

namespace kernel {

std::variant<ClusterFile, LoadError> ParseClusterFile(std::span<const std::uint8_t> bytes,
                                                      CodePage code_page) {
  auto header = ParseDbsHeader(bytes, code_page, SectionType::kClusters);
  if (auto* error = std::get_if<LoadError>(&header)) return *error;
  ClusterFile file;
  file.header = std::get<DbsHeader>(header);
  const std::int32_t m = file.header.record_width;
  const std::int32_t count = file.header.record_count;
  file.base_records = file.header.parameters[0];
  file.first_stage_capacity = file.header.parameters[1];
  // parameters[0..2] are the base record count, the first stage capacity and the merged count, and
  // the merged count is capped at kMaxMergedClusters.
  file.merged = std::min(file.header.parameters[2], kMaxMergedClusters);
  if (m < 1 || m > 0xFFFF || count < 0 || file.base_records < 0 || file.first_stage_capacity < 1 ||
      file.merged < 1) {
    return LoadError::kMismatch;
  }
  // The count is rounded up to whole bytes. For example, 10 base records take 2 mask bytes, and 0
  // take none.
  file.mask_bytes = (static_cast<std::size_t>(file.base_records) + 7) / 8;
  ByteReader reader(bytes);
  reader.Skip(kDbsHeaderSize);
  const std::optional<std::size_t> centroid_bytes = wrendle::CheckedProduct(count, m);
  const std::optional<std::size_t> mask_bytes = wrendle::CheckedProduct(count, file.mask_bytes);
  // Nothing when either part does not fit.
  const std::optional<std::size_t> body =
      wrendle::CheckedSum(wrendle::CheckedProduct(m, 2), centroid_bytes, mask_bytes);
  if (!body || *body > reader.remaining() || file.mask_bytes > reader.remaining())
    return LoadError::kShortRead;
  file.divisors.resize(static_cast<std::size_t>(m));
  for (std::uint16_t& divisor : file.divisors) {
    reader.ReadU16(divisor);
    // A zero divisor makes the file a mismatch, even though its size was right.
    if (divisor == 0) return LoadError::kMismatch;
  }
  const std::span<const std::uint8_t> centroids = reader.Take(*centroid_bytes);
  file.centroids.assign(centroids.begin(), centroids.end());
  const std::span<const std::uint8_t> masks = reader.Take(*mask_bytes);
  file.masks.assign(masks.begin(), masks.end());
  return file;
}

std::vector<std::uint8_t> WriteClusterFile(CodePage code_page, std::span<const std::uint16_t> divisors,
                                           std::int32_t base_records, std::int32_t first_stage_capacity,
                                           std::int32_t merged, std::span<const ClusterDefinition> clusters) {
  ByteWriter writer;
  const DbsHeader header = DbsHeader::Make(
      code_page, SectionType::kClusters, static_cast<std::int32_t>(clusters.size()),
      static_cast<std::int32_t>(divisors.size()), {base_records, first_stage_capacity, merged, 0, 0});
  writer.Bytes(SerializeDbsHeader(header));
  for (const std::uint16_t divisor : divisors) writer.U16(divisor);
  for (const ClusterDefinition& cluster : clusters) {
    std::vector<std::uint8_t> centroid = cluster.centroid;
    // Each centroid is padded with zeros or cut to the divisor count, so every one is m bytes, as
    // the parser expects.
    centroid.resize(divisors.size(), 0);
    writer.Bytes(centroid);
  }
  // A negative base record count is treated as 0, and the clusters then get empty masks.
  const std::size_t mask_bytes = (static_cast<std::size_t>(std::max(base_records, 0)) + 7) / 8;
  for (const ClusterDefinition& cluster : clusters) {
    std::vector<std::uint8_t> mask(mask_bytes, 0);
    for (const std::int32_t member : cluster.members) {
      if (member < 0 || member >= base_records) continue;
      // Bits run from the most significant end: member 0 sets 0x80 of byte 0, and member 9 sets
      // 0x40 of byte 1. Members outside 0..base_records−1 are dropped.
      mask[static_cast<std::size_t>(member) / 8] |= static_cast<std::uint8_t>(0x80 >> (member % 8));
    }
    writer.Bytes(mask);
  }
  return writer.Release();
}

}  // namespace kernel
