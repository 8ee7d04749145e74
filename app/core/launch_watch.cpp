/*
 * Keeps the set of processes the pad started. LookAt polls one briefly; once it is no longer
 * running, LookAt forgets it, closes it and has the host show the program again.
 */
#include "app/core/launch_watch.h"

namespace wrendle::app {

LaunchWatch::~LaunchWatch() {
  for (const ProcessId process : processes_) waiter_.Close(process);
}

void LaunchWatch::Started(ProcessId process) {
  if (process != 0) processes_.insert(process);
}

LaunchWatch::Look LaunchWatch::LookAt(int kind, ProcessId process) {
  if (!processes_.contains(process) || kind < kSignAndDraw || kind > kReading) return Look::kNotWatched;
  const ProcessWaiter::State state = waiter_.Wait(process);
  if (state == ProcessWaiter::State::kRunning) return Look::kRunning;
  processes_.erase(process);
  waiter_.Close(process);
  host_.ShowAll();
  host_.RequestCaptureOn();
  // A failed wait does not run Select User.
  if (kind == kTrainingEditor && state == ProcessWaiter::State::kEnded) host_.SelectUserAtStartup();
  return Look::kDone;
}

}  // namespace wrendle::app
