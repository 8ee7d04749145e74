// The test program's global operator new and delete: every block carries its
// size in a header, so that a watched delete knows how many bytes to keep.
#include "app/tests/wine/freed_memory_watch.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Keeps the blocks aligned as malloc aligns them.
constexpr std::size_t kHeader = 16;

struct KeptBlock {
  KeptBlock* next;
  unsigned char* bytes;  // the block as the program had it, header included
  unsigned char* copy;   // its bytes when it was deleted
  std::size_t size;      // header included
};

// Guards the records below. A spin lock: operator new may run before any
// constructor of this file has.
class SpinLock {
 public:
  SpinLock() {
    while (g_busy.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~SpinLock() { g_busy.clear(std::memory_order_release); }
  SpinLock(const SpinLock&) = delete;
  SpinLock& operator=(const SpinLock&) = delete;

 private:
  static inline std::atomic_flag g_busy = ATOMIC_FLAG_INIT;
};

// Kept with plain malloc and free: the watch's own records never pass
// through the operators they watch.
bool g_watching = false;
KeptBlock* g_kept = nullptr;

std::size_t BlockSize(const void* user) {
  std::size_t size;
  std::memcpy(&size, static_cast<const unsigned char*>(user) - kHeader, sizeof size);
  return size + kHeader;
}

void* Allocate(std::size_t size) {
  if (size == 0) size = 1;
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (block == nullptr) throw std::bad_alloc();
  std::memcpy(block, &size, sizeof size);
  return block + kHeader;
}

void Release(void* user) noexcept {
  if (user == nullptr) return;
  unsigned char* block = static_cast<unsigned char*>(user) - kHeader;
  {
    const SpinLock hold;
    if (g_watching) {
      const std::size_t size = BlockSize(user);
      auto* kept = static_cast<KeptBlock*>(std::malloc(sizeof(KeptBlock)));
      auto* copy = static_cast<unsigned char*>(std::malloc(size));
      if (kept != nullptr && copy != nullptr) {
        std::memcpy(copy, block, size);
        *kept = {g_kept, block, copy, size};
        g_kept = kept;
        return;
      }
      std::free(kept);
      std::free(copy);
    }
  }
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* user) noexcept { Release(user); }
void operator delete[](void* user) noexcept { Release(user); }
void operator delete(void* user, std::size_t) noexcept { Release(user); }
void operator delete[](void* user, std::size_t) noexcept { Release(user); }

namespace app_testing {

FreedMemoryWatch::FreedMemoryWatch() {
  const SpinLock hold;
  g_watching = true;
}

FreedMemoryWatch::~FreedMemoryWatch() {
  const SpinLock hold;
  g_watching = false;
  while (g_kept != nullptr) {
    KeptBlock* next = g_kept->next;
    std::free(g_kept->bytes);
    std::free(g_kept->copy);
    std::free(g_kept);
    g_kept = next;
  }
}

std::size_t FreedMemoryWatch::deleted() const {
  const SpinLock hold;
  std::size_t count = 0;
  for (const KeptBlock* kept = g_kept; kept != nullptr; kept = kept->next) ++count;
  return count;
}

std::size_t FreedMemoryWatch::WrittenAfterDelete() const {
  const SpinLock hold;
  std::size_t count = 0;
  for (const KeptBlock* kept = g_kept; kept != nullptr; kept = kept->next) {
    if (std::memcmp(kept->bytes, kept->copy, kept->size) != 0) ++count;
  }
  return count;
}

}  // namespace app_testing
