// Array of trivially copyable values allocated through C_rMemory.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>

#include "common/checked_size.h"
#include "engine/LIB_C_rHMMDataBase/c_r_memory.h"

template <typename T>
class C_rMemoryBlock {
  // Blocks are zeroed with memset and moved by swapping raw pointers, with no constructors or
  // destructors run, which only trivially copyable types allow.
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  C_rMemoryBlock() = default;
  C_rMemoryBlock(const C_rMemoryBlock&) = delete;
  C_rMemoryBlock& operator=(const C_rMemoryBlock&) = delete;
  // The new object starts empty, so swapping leaves other empty.
  C_rMemoryBlock(C_rMemoryBlock&& other) noexcept { swap(other); }
  C_rMemoryBlock& operator=(C_rMemoryBlock&& other) noexcept {
    // The current block is returned to its allocator before taking over other's.
    release();
    swap(other);
    return *this;
  }
  ~C_rMemoryBlock() { release(); }

  // As many zeroed values as the product of the counts; throws
  // std::bad_alloc when the bytes do not fit a size_t or the heap is
  // exhausted.
  template <wrendle::SizeOperand... Counts>
  void allocate(C_rMemory& memory, const char* tag, Counts... counts) {
    // Releasing first means a throw below leaves the block empty rather than holding stale data.
    release();
    // The product includes sizeof(T); for example counts 3 and 16 with float give 192 bytes and
    // size 48.
    const std::optional<std::size_t> bytes = wrendle::CheckedProduct(counts..., sizeof(T));
    if (!bytes) throw std::bad_alloc();
    void* block = memory.allocate(tag, *bytes);
    if (block == nullptr) throw std::bad_alloc();
    std::memset(block, 0, *bytes);
    // The allocator is remembered so release returns the block to the same one that produced it.
    memory_ = &memory;
    data_ = static_cast<T*>(block);
    size_ = *bytes / sizeof(T);
  }
  void release() {
    // memory_ is only used while a block is held, so an empty block never dereferences it.
    if (data_ != nullptr) memory_->free(data_);
    data_ = nullptr;
    size_ = 0;
  }

  T* data() { return data_; }
  const T* data() const { return data_; }
  std::size_t size() const { return size_; }
  // Indexing is unchecked; i must be below size().
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }

 private:
  void swap(C_rMemoryBlock& other) {
    std::swap(memory_, other.memory_);
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
  }

  C_rMemory* memory_ = nullptr;
  T* data_ = nullptr;
  std::size_t size_ = 0;
};
