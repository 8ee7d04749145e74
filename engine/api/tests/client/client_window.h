// The window of an outside program that the engine library notifies: the
// program waits for one message at a time, and reads what a sent message
// points to while the engine waits for its answer. On Windows a window of
// its own class whose procedure does that; natively the system's stand-in,
// a window queue whose sent messages are answered at the next wait.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vok_client {

struct Message {
  std::uint32_t message = 0;
  std::uintptr_t wparam = 0;
  std::intptr_t lparam = 0;
};

class ClientWindow {
 public:
  // What the program does with a sent message of the engine (WM_USER + n)
  // before it answers.
  using SentHandler = std::function<void(const Message&)>;

  static std::unique_ptr<ClientWindow> Create();
  virtual ~ClientWindow() = default;

  virtual std::uintptr_t Handle() const = 0;
  // The next message of id `message`, whatever came before it; nullopt when
  // none came within `patience`.
  virtual std::optional<Message> Wait(std::uint32_t message, std::chrono::seconds patience) = 0;

  void set_sent_handler(SentHandler handler) { on_sent_ = std::move(handler); }

 protected:
  SentHandler on_sent_;
};

}  // namespace vok_client
