/*
 * Wraps the C allocator so that a failed allocation leaves an error entry naming the function and
 * the size, and returns null. A zero size is turned into one byte, so a successful call never
 * returns null for a zero request.
 */
#include "engine/core/containers/memory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/core/files/messages.h"

namespace vok {
namespace {

void RecordFailure(const char* function, std::size_t size) {
  char place[96];
  std::snprintf(place, sizeof place, "%s(%x): not enough memory", function, static_cast<unsigned>(size));
  ErrorSet(place, -1, "Unable to allocate \"%d\" Ptr units", static_cast<int>(size));
}

}  // namespace

void* MemoryAlloc(std::size_t size) {
  void* block = std::malloc(size ? size : 1);
  if (!block) RecordFailure("MemoryAlloc", size);
  return block;
}

void* MemoryAllocZ(std::size_t size) {
  void* block = std::calloc(size ? size : 1, 1);
  if (!block) RecordFailure("MemoryAllocZ", size);
  return block;
}

void* MemoryRealloc(void* block, std::size_t size) {
  void* grown = std::realloc(block, size ? size : 1);
  if (!grown) RecordFailure("MemoryRealloc", size);
  return grown;
}

void* MemoryAllocZ(std::optional<std::size_t> size) {
  if (size) return MemoryAllocZ(*size);
  // An empty optional means the checked size computation did not fit; the failure is recorded with
  // SIZE_MAX as its size.
  RecordFailure("MemoryAllocZ", SIZE_MAX);
  return nullptr;
}

void* MemoryRealloc(void* block, std::optional<std::size_t> size) {
  if (size) return MemoryRealloc(block, *size);
  RecordFailure("MemoryRealloc", SIZE_MAX);
  return nullptr;
}

void MemoryFree(void* block) {
  if (block) std::free(block);
}

}  // namespace vok
