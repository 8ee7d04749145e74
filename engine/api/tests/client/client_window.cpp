/*
 * Gives a test program a window handle to pass to the engine, and a Wait that returns the next
 * message of one id within a time limit. Create picks the implementation at build time. On
 * Windows, a message-only window's procedure queues each WM_USER-range message and runs the sent
 * handler while the engine's SendMessage still blocks. Elsewhere, a notification window waits, a
 * watchdog thread supplies the time-out, and the handler runs after the awaited message is taken.
 */
#include "engine/api/tests/client/client_window.h"

#if defined(_WIN32)
#include <windows.h>

#include <deque>
#else
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/notification_window.h"
#endif

namespace vok_client {
namespace {

// The messages the engine sends rather than posts (WM_USER + n): the start
// of an utterance, a command grammar's item or items, the request for
// context.
bool IsSentByTheEngine(std::uint32_t message) {
  // 0x400 is WM_USER, so the ids are 500, 512, 513 and 516.
  constexpr std::uint32_t kUser = 0x400;
  return message == kUser + 100 || message == kUser + 112 || message == kUser + 113 || message == kUser + 116;
}

#if defined(_WIN32)

constexpr char kClassName[] = "VokClientWindow";

class Win32ClientWindow final : public ClientWindow {
 public:
  Win32ClientWindow() {
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = Procedure;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = kClassName;
    RegisterClassA(&window_class);  // fails harmlessly when registered already
    window_ = CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    // Until this runs, Procedure finds no pointer and passes every message to DefWindowProcA, so
    // messages during creation are not queued.
    if (window_ != nullptr) SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~Win32ClientWindow() override {
    if (window_ != nullptr) DestroyWindow(window_);
  }

  std::uintptr_t Handle() const override { return reinterpret_cast<std::uintptr_t>(window_); }

  std::optional<Message> Wait(std::uint32_t message, std::chrono::seconds patience) override {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
      // Messages of other ids stay queued for a later Wait, and the oldest match is taken first.
      for (auto it = arrived_.begin(); it != arrived_.end(); ++it) {
        if (it->message != message) continue;
        const Message found = *it;
        arrived_.erase(it);
        return found;
      }
      MSG msg;
      bool any = false;
      // Dispatching runs Procedure, which appends to arrived_. After any dispatch the queue is
      // scanned again before the deadline is checked.
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        any = true;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      if (any) continue;
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) return std::nullopt;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
      // Sent messages are delivered while the thread waits here too.
      MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
  }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<Win32ClientWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr || message < WM_USER) return DefWindowProcA(window, message, wparam, lparam);
    const Message arrived{message, static_cast<std::uintptr_t>(wparam), static_cast<std::intptr_t>(lparam)};
    // InSendMessage is true only while the sender is blocked, so the handler can read what the
    // parameters point to before the engine goes on. The message is queued either way, so Wait can
    // still return it.
    if (InSendMessage() && IsSentByTheEngine(message) && self->on_sent_) self->on_sent_(arrived);
    self->arrived_.push_back(arrived);
    return 0;
  }

  HWND window_ = nullptr;
  std::deque<Message> arrived_;
};

#else

class QueueClientWindow final : public ClientWindow {
 public:
  QueueClientWindow() : window_(platform::NotificationWindow::Create(0)) {}

  std::uintptr_t Handle() const override { return window_->Handle(); }

  std::optional<Message> Wait(std::uint32_t message, std::chrono::seconds patience) override {
    // A watchdog posts the awaited message with a mark when patience runs
    // out: the queue has no time-out of its own.
    std::mutex mutex;
    std::condition_variable done_signal;
    bool done = false;
    std::thread watchdog([&] {
      std::unique_lock<std::mutex> lock(mutex);
      // The predicate form returns false only when patience ran out with done still false.
      if (!done_signal.wait_for(lock, patience, [&] { return done; }))
        platform::PostWindowMessage(Handle(), message, kTimedOut, static_cast<std::intptr_t>(kTimedOut));
    });
    const auto got = window_->WaitFor(message);
    {
      std::lock_guard<std::mutex> lock(mutex);
      done = true;
    }
    done_signal.notify_all();
    watchdog.join();
    // The mark must be in both parameters, so a real message that matches it in only one is still
    // returned.
    if (!got || (got->wparam == kTimedOut && got->lparam == static_cast<std::intptr_t>(kTimedOut)))
      return std::nullopt;
    const Message arrived{got->message, got->wparam, got->lparam};
    // Its sender waits until the next wait.
    if (IsSentByTheEngine(message) && on_sent_) on_sent_(arrived);
    return arrived;
  }

 private:
  static constexpr std::uintptr_t kTimedOut = 0x7E57AB1Eu;
  std::unique_ptr<platform::NotificationWindow> window_;
};

#endif

}  // namespace

std::unique_ptr<ClientWindow> ClientWindow::Create() {
#if defined(_WIN32)
  return std::make_unique<Win32ClientWindow>();
#else
  return std::make_unique<QueueClientWindow>();
#endif
}

}  // namespace vok_client
