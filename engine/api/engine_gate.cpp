/*
 * Counts the passes inside under one mutex. Enter hands out a pass only while the gate is open,
 * and Leave wakes Close when the count falls to zero.
 */
#include "engine/api/engine_gate.h"

namespace vok::api {

EngineGate::Pass EngineGate::Enter() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open_) return Pass(nullptr);
  ++inside_;
  return Pass(this);
}

void EngineGate::Leave() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (--inside_ == 0) left_.notify_all();
}

void EngineGate::Open() {
  std::lock_guard<std::mutex> lock(mutex_);
  open_ = true;
}

bool EngineGate::Close() {
  std::unique_lock<std::mutex> lock(mutex_);
  const bool was_open = open_;
  open_ = false;
  // The gate is already closed, so no new pass can raise the count while this waits.
  left_.wait(lock, [this] { return inside_ == 0; });
  return was_open;
}

bool EngineGate::Abandon() {
  std::lock_guard<std::mutex> lock(mutex_);
  const bool was_open = open_;
  // The count is left as it is, and passes still inside leave normally.
  open_ = false;
  return was_open;
}

bool EngineGate::open() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_;
}

}  // namespace vok::api
