/*
 * Tests LaunchWatch, which follows a started process through a ProcessWaiter and, once the wait
 * reports the process ended or failed, calls back the LaunchHost and closes the process.
 * ScriptedWaiter answers each Wait from a map the test fills in, and RecordingLaunchHost logs each
 * callback as a string so the order can be compared. Each test calls Started(id) first and then
 * polls LookAt(kind, id). The answer to LookAt depends on the launch kind, the process state, and
 * whether that id is still watched.
 */
#include "app/core/launch_watch.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace wrendle::app {
namespace {

// Wait uses states.at, which throws std::out_of_range for an id the test never scripted, so a test
// that leaves states empty also proves that Wait was never reached. closed lists every Close in
// call order, which lets a test check that a process was closed exactly once.
class ScriptedWaiter final : public ProcessWaiter {
 public:
  std::map<ProcessId, State> states;
  std::vector<ProcessId> closed;
  State Wait(ProcessId process) override { return states.at(process); }
  void Close(ProcessId process) override { closed.push_back(process); }
};

// Each override appends a fixed string, so an expected call list shows both which callbacks ran
// and in what order.
class RecordingLaunchHost final : public LaunchHost {
 public:
  std::vector<std::string> calls;
  void ShowAll() override { calls.push_back("ShowAll"); }
  void RequestCaptureOn() override { calls.push_back("Request 23"); }
  void SelectUserAtStartup() override { calls.push_back("SelectUser"); }
};

class LaunchWatchTest : public testing::Test {
 protected:
  ScriptedWaiter waiter_;
  RecordingLaunchHost host_;
};

using Calls = std::vector<std::string>;
using Look = LaunchWatch::Look;

// While the state is kRunning, each poll answers kRunning and the host is not called. The first
// poll after kEnded answers kDone, calls ShowAll before the request, and closes the process. After
// that the id is forgotten, so a later poll answers kNotWatched and adds no host calls.
TEST_F(LaunchWatchTest, StaysHiddenWhileTheProgramRunsThenShowsAgain) {
  LaunchWatch watch(waiter_, host_);
  watch.Started(11);
  waiter_.states[11] = ProcessWaiter::State::kRunning;
  EXPECT_EQ(watch.LookAt(LaunchWatch::kSignAndDraw, 11), Look::kRunning);
  EXPECT_EQ(watch.LookAt(LaunchWatch::kSignAndDraw, 11), Look::kRunning);
  EXPECT_TRUE(host_.calls.empty());
  waiter_.states[11] = ProcessWaiter::State::kEnded;
  EXPECT_EQ(watch.LookAt(LaunchWatch::kSignAndDraw, 11), Look::kDone);
  EXPECT_EQ(host_.calls, (Calls{"ShowAll", "Request 23"}));
  EXPECT_EQ(waiter_.closed, (std::vector<ProcessId>{11}));
  EXPECT_EQ(watch.LookAt(LaunchWatch::kSignAndDraw, 11), Look::kNotWatched) << "done once";
  EXPECT_EQ(host_.calls.size(), 2u);
}

// With the training editor kind, a normal end adds SelectUser after the two calls that every
// finished launch makes.
TEST_F(LaunchWatchTest, TrainingEditorEndRerunsUserSelection) {
  LaunchWatch watch(waiter_, host_);
  watch.Started(12);
  waiter_.states[12] = ProcessWaiter::State::kEnded;
  EXPECT_EQ(watch.LookAt(LaunchWatch::kTrainingEditor, 12), Look::kDone);
  EXPECT_EQ(host_.calls, (Calls{"ShowAll", "Request 23", "SelectUser"}));
}

// A failed wait still counts as done and closes the process. It skips SelectUser even for the
// training editor kind.
TEST_F(LaunchWatchTest, FailedWaitShowsAgainWithoutUserSelection) {
  LaunchWatch watch(waiter_, host_);
  watch.Started(13);
  waiter_.states[13] = ProcessWaiter::State::kFailed;
  EXPECT_EQ(watch.LookAt(LaunchWatch::kTrainingEditor, 13), Look::kDone);
  EXPECT_EQ(host_.calls, (Calls{"ShowAll", "Request 23"}));
  EXPECT_EQ(waiter_.closed, (std::vector<ProcessId>{13}));
}

// states stays empty here, so a poll that reached Wait would throw. Id 99 was never started, and
// kinds 0 and 4 are not watched, so all three answer kNotWatched before any wait or close.
TEST_F(LaunchWatchTest, HandlesThePadDidNotStartAndOtherKindsAreNotWatched) {
  LaunchWatch watch(waiter_, host_);
  watch.Started(14);
  EXPECT_EQ(watch.LookAt(LaunchWatch::kReading, 99), Look::kNotWatched);
  EXPECT_EQ(watch.LookAt(0, 14), Look::kNotWatched);
  EXPECT_EQ(watch.LookAt(4, 14), Look::kNotWatched);
  EXPECT_TRUE(host_.calls.empty());
  EXPECT_TRUE(waiter_.closed.empty());
}

// The watch is destroyed at the end of the inner block without ever being polled. Its destructor
// alone must close process 15.
TEST_F(LaunchWatchTest, HandlesStillOpenAtTheEndAreClosed) {
  {
    LaunchWatch watch(waiter_, host_);
    watch.Started(15);
  }
  EXPECT_EQ(waiter_.closed, (std::vector<ProcessId>{15}));
}

}  // namespace
}  // namespace wrendle::app
