// Keeps a started engine in place over the calls that use it. A call enters
// while the engine is started and holds its pass until it returns; shut-down
// closes the gate, so that every later call finds the engine not started,
// and waits until the calls inside have left before the engine goes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vok::api {

class EngineGate {
 public:
  class Pass {
   public:
    Pass(Pass&& other) noexcept : gate_(other.gate_) { other.gate_ = nullptr; }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    Pass& operator=(Pass&&) = delete;
    ~Pass() {
      if (gate_ != nullptr) gate_->Leave();
    }
    // False: the engine is not started (or is going).
    explicit operator bool() const { return gate_ != nullptr; }

   private:
    friend class EngineGate;
    explicit Pass(EngineGate* gate) : gate_(gate) {}
    EngineGate* gate_;
  };

  Pass Enter();
  // The engine is started.
  void Open();
  // Closes the gate and waits until every pass has left; whether it was
  // open. Not for the holder of a pass.
  bool Close();
  // Closes without waiting (the process is ending); whether it was open.
  bool Abandon();
  bool open() const;

 private:
  void Leave();

  mutable std::mutex mutex_;
  std::condition_variable left_;
  bool open_ = false;
  std::uint32_t inside_ = 0;
};

}  // namespace vok::api
