/*
 * Implements the pointer array's growth and stack operations. The array grows by a fixed step
 * rather than by doubling, and Push and Pop both leave the cursor at the count.
 */
#include "engine/core/containers/ptr_array.h"

#include <climits>

#include "common/checked_size.h"
#include "engine/core/containers/memory.h"

namespace vok {

PtrArray::PtrArray(int capacity, int growth) {
  capacity_ = capacity > 0 ? capacity : 0;
  growth_ = growth > 0 ? growth : (capacity_ > 0 ? capacity_ : kMinimumGrowth);
  if (capacity_ > 0) {
    items_ = static_cast<void**>(MemoryAllocZ(wrendle::CheckedProduct(sizeof(void*), capacity_)));
    if (!items_) capacity_ = 0;
  }
}

PtrArray::~PtrArray() { MemoryFree(items_); }

int PtrArray::Push(void* item) {
  if (count_ == capacity_) {
    // Refuses growth that would overflow int; for example, capacity 10 with growth 10 gives 20
    // slots on the eleventh push.
    if (capacity_ > INT_MAX - growth_) return -1;
    const int grown = capacity_ + growth_;
    void* block = MemoryRealloc(items_, wrendle::CheckedProduct(sizeof(void*), grown));
    if (!block) return -1;
    items_ = static_cast<void**>(block);
    capacity_ = grown;
  }
  items_[count_++] = item;
  cursor_ = count_;
  return 0;
}

void* PtrArray::Pop() {
  if (count_ == 0) return nullptr;
  void* item = items_[--count_];
  cursor_ = count_;
  return item;
}

}  // namespace vok
