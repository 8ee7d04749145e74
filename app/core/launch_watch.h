// The outside programs that the writing pad started and waits for. The pad
// looks at one each time its WM_LAUNCHWAIT arrives and posts the message
// again while the program runs: meanwhile the program stays hidden; when it
// ends (or cannot be waited for) the program shows itself again. Only
// processes that the pad started are watched, and each is closed when done.
#pragma once

#include <cstdint>
#include <set>

namespace wrendle::app {

using ProcessId = std::uintptr_t;

class ProcessWaiter {
 public:
  enum class State { kRunning, kEnded, kFailed };
  virtual ~ProcessWaiter() = default;
  // Waits for the process at most a millisecond.
  virtual State Wait(ProcessId process) = 0;
  virtual void Close(ProcessId process) = 0;
};

class LaunchHost {
 public:
  virtual ~LaunchHost() = default;
  // Shows the main frame or the pad and the open panes.
  virtual void ShowAll() = 0;
  // Event 1024 code 23.
  virtual void RequestCaptureOn() = 0;
  // The Select User dialog in start-up mode.
  virtual void SelectUserAtStartup() = 0;
};

class LaunchWatch {
 public:
  // Kinds of WM_LAUNCHWAIT: 1 sign and draw, 2 training editor, 3 reading.
  static constexpr int kSignAndDraw = 1;
  static constexpr int kTrainingEditor = 2;
  static constexpr int kReading = 3;

  enum class Look { kRunning, kDone, kNotWatched };

  LaunchWatch(ProcessWaiter& waiter, LaunchHost& host) : waiter_(waiter), host_(host) {}
  ~LaunchWatch();
  LaunchWatch(const LaunchWatch&) = delete;
  LaunchWatch& operator=(const LaunchWatch&) = delete;

  // A process the pad started.
  void Started(ProcessId process);
  // WM_LAUNCHWAIT (kind, process) of a kind 1 to 3: kRunning while the
  // process runs, and the message is to be posted again; when it ended or
  // cannot be waited for, the process is closed, the program shows itself
  // again (after the training editor, which may have changed the user's
  // learning files, the Select User dialog runs too): kDone. kNotWatched,
  // and nothing done, for a process the pad did not start or another kind.
  Look LookAt(int kind, ProcessId process);

 private:
  ProcessWaiter& waiter_;
  LaunchHost& host_;
  std::set<ProcessId> processes_;
};

}  // namespace wrendle::app
