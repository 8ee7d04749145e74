/*
 * Shares one table among all holders. A mutex guards the hold count, the first acquire builds the
 * table and the last release frees it, while table() reads the pointer without the lock.
 */
#include "engine/LIB_C_rHMMDataBase/c_r_hmm_log_table.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "engine/LIB_C_rHMMDataBase/c_r_memory.h"

namespace {

std::mutex holdLock;
int holds = 0;
std::atomic<float*> current{nullptr};

}  // namespace

const float* C_rHMMLogTable::acquire(C_rMemory& memory) {
  std::lock_guard<std::mutex> guard(holdLock);
  if (holds == 0) {
    auto* t = static_cast<float*>(memory.allocate("HMM_C_rHMMLogTable", sizeof(float) * kSize));
    if (t == nullptr) return nullptr;
    const double k = 32768.0 / 9.2103404;
    // Entry 0 is ln 2; entry 32768 is ln(1.0001), about 0.0001.
    for (int i = 0; i < kSize; ++i) t[i] = static_cast<float>(std::log(1.0 + std::exp(-i / k)));
    current.store(t);
  }
  ++holds;
  return current.load();
}

void C_rHMMLogTable::release(C_rMemory& memory) {
  std::lock_guard<std::mutex> guard(holdLock);
  // A release without holds does nothing.
  if (holds == 0 || --holds > 0) return;
  memory.free(current.exchange(nullptr));
}

const float* C_rHMMLogTable::table() { return current.load(); }
