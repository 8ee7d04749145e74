/*
 * Tests the notification window. On both builds, it checks that WaitFor passes over other messages
 * to the claimed one, that a post from another thread ends the wait, and that a handle stops
 * taking posts once its window is gone. On POSIX it also checks that a sent message is answered
 * only at the next wait. On Windows it checks that nested WaitCursor objects restore the cursor in
 * order.
 */
#if defined(_WIN32)
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/notification_window.h"
#include "platform/window_notifier.h"

namespace {

// Windows are created to claim this id. Tests wait on it, or on the next id.
constexpr std::uint32_t kPenResult = 1135;

TEST(NotificationWindowTest, WaitReturnsClaimedMessageAfterOthers) {
  auto window = platform::NotificationWindow::Create(kPenResult);
  ASSERT_NE(window, nullptr);
  // This message comes first in the queue and must be passed over, not returned.
  ASSERT_TRUE(platform::PostWindowMessage(window->Handle(), 1024 + 7, 1, 2));
  ASSERT_TRUE(platform::PostWindowMessage(window->Handle(), kPenResult, 11, 22));
  const auto message = window->WaitFor(kPenResult);
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->message, kPenResult);
  EXPECT_EQ(message->wparam, 11u);
  EXPECT_EQ(message->lparam, 22);
}

TEST(NotificationWindowTest, MessagePostedFromAnotherThreadEndsTheWait) {
  auto window = platform::NotificationWindow::Create(kPenResult);
  ASSERT_NE(window, nullptr);
  const platform::WindowHandle handle = window->Handle();
  // The post may come before or after WaitFor starts. Either way, the queued message ends the
  // wait.
  std::thread poster([handle] { platform::PostWindowMessage(handle, kPenResult, 5, 0); });
  const auto message = window->WaitFor(kPenResult);
  poster.join();
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->wparam, 5u);
}

TEST(NotificationWindowTest, PostToDestroyedWindowFails) {
  auto window = platform::NotificationWindow::Create(kPenResult);
  ASSERT_NE(window, nullptr);
  const platform::WindowHandle handle = window->Handle();
  window.reset();
  // The window is destroyed, so the post is refused rather than reaching it.
  EXPECT_FALSE(platform::PostWindowMessage(handle, kPenResult, 0, 0));
}

#if !defined(_WIN32)
// A sent message that WaitFor returns is answered only at the next wait:
// what it points to stays the sender's to keep valid until then.
TEST(NotificationWindowTest, ASentMessageIsAnsweredAtTheNextWait) {
  auto window = platform::NotificationWindow::Create(kPenResult);
  ASSERT_NE(window, nullptr);
  const platform::WindowHandle handle = window->Handle();
  std::atomic<bool> answered{false};
  std::thread sender([&] {
    int record = 7;
    const auto notifier = platform::MakeSystemWindowNotifier();
    // A 60 s time-out keeps the sender blocked long past the test's own 50 ms check.
    answered = notifier->Send(handle, kPenResult + 1, reinterpret_cast<std::uintptr_t>(&record), 0, 60000)
                   .has_value();
  });
  const auto sent = window->WaitFor(kPenResult + 1);
  ASSERT_TRUE(sent.has_value());
  // The record is read through wparam while the sender still blocks, so its stack variable is
  // alive.
  EXPECT_EQ(*reinterpret_cast<const int*>(sent->wparam), 7);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // After 50 ms, an answer given too early would already show in `answered`.
  EXPECT_FALSE(answered.load());
  ASSERT_TRUE(platform::PostWindowMessage(handle, kPenResult, 0, 0));
  // This second wait answers the sent message, which frees the sender before join.
  ASSERT_TRUE(window->WaitFor(kPenResult).has_value());
  sender.join();
  EXPECT_TRUE(answered.load());
}
#endif

#if defined(_WIN32)
// Natively there is no cursor to look at.
TEST(WaitCursorTest, ShowsTheWaitCursorAndRestoresThePreviousOne) {
  const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  const HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
  ASSERT_NE(arrow, wait);
  SetCursor(arrow);
  {
    platform::WaitCursor outer;
    EXPECT_EQ(GetCursor(), wait);
    {
      platform::WaitCursor inner;
      EXPECT_EQ(GetCursor(), wait);
    }
    // Each WaitCursor restores the cursor in force when it was made, so the outer one's wait
    // cursor stays.
    EXPECT_EQ(GetCursor(), wait) << "the inner one restores the outer one's cursor";
  }
  EXPECT_EQ(GetCursor(), arrow);
}
#endif

}  // namespace
