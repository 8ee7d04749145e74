/*
 * Exercises CResultQueue with a scripted owner and a recording window double. The thread that
 * Start launches takes inserted requests in priority order, calls the owner's Recognize, and posts
 * the result pair through CNotifier. The tests expect every request to end in its owner's
 * FreeRequest, whether it was delivered, replaced, cleared or dropped by Stop. ScriptedOwner
 * records the sequences it is asked for and can park the delivery thread inside Recognize, which
 * lets a test stop the queue in the middle of a delivery.
 */
#include "engine/api/result_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <stdexcept>
#include <thread>

#include "engine/api/tests/scripted_windows.h"

namespace vok::api {
namespace {

using testing::ScriptedWindows;

// A controller whose answer the test scripts; it can hold the delivery
// thread inside Recognize until released.
class ScriptedOwner : public CRecognizer {
 public:
  // kText sets a text and word-id pair, kNothing sets no results, and kThrow sets a text record
  // and then throws.
  enum class Answer { kText, kNothing, kThrow };

  ScriptedOwner(ResultRecords& records, std::uint32_t kind) : CRecognizer(kind), records_(records) {}

  void Recognize(VokRequest& request) override {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // The sequence is recorded before the wait, so a test can see which request the thread is in
      // while Hold keeps it there.
      order.push_back(request.sequence);
      released_signal_.wait(lock, [this] { return !held_; });
    }
    if (answer == Answer::kThrow) {
      // The record is set before the throw, so the queue holds results from the owner when the
      // exception reaches it.
      SetResults(records_.MakeText(0x10, request.sequence, 0, {"lost"}), nullptr);
      throw std::runtime_error("recognizer failed");
    }
    if (answer == Answer::kText) {
      SetResults(records_.MakeText(0x211, request.sequence, 0xFFFFFFFF, {"t"}),
                 records_.MakeWordIds(0x221, request.sequence, 0xFFFFFFFF, {}));
    }
  }
  void FreeRequest(VokRequest* request) override {
    // The count is atomic because the delivery thread, Insert and Stop all free requests from
    // different threads.
    ++freed;
    delete request;
  }

  // Must be called before the request reaches Recognize, or the thread passes the wait.
  void Hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = true;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      held_ = false;
    }
    // Notified after the lock is dropped, so the woken thread can take the mutex at once.
    released_signal_.notify_all();
  }
  std::vector<std::uint32_t> Order() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy taken under the lock, because the delivery thread appends while the test
    // reads.
    return order;
  }

  Answer answer = Answer::kText;
  std::atomic<int> freed{0};
  std::vector<std::uint32_t> order;

 private:
  ResultRecords& records_;
  std::mutex mutex_;
  std::condition_variable released_signal_;
  bool held_ = false;
};

VokRequest* Request(CRecognizer* owner, std::uint32_t priority, std::uint32_t sequence,
                    std::uint8_t option = 1) {
  // Heap-allocated because the owner's FreeRequest deletes it; option 0 is what the per-key tests
  // pass.
  auto* request = new VokRequest;
  request->owner = owner;
  request->kind = owner->kind();
  request->priority = priority;
  request->sequence = sequence;
  request->option = option;
  return request;
}

class ResultQueueTest : public ::testing::Test {
 protected:
  ResultQueueTest() : notifier_(windows_, [](std::uint32_t) {}) {
    notifier_.SetWindow(ScriptedWindows::kWindow);
  }

  // Waits until `count` results were posted (two messages each).
  bool WaitForResults(std::size_t count) {
    // Gives up after about 2000 polls of 1 ms; each result is one message pair, hence 2 * count.
    for (int i = 0; i < 2000; ++i) {
      if (windows_.Snapshot().size() >= 2 * count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  std::vector<std::uint32_t> PostedSequences() {
    std::vector<std::uint32_t> sequences;
    for (const auto& d : windows_.Snapshot()) {
      // Only the result message's wparam record carries the sequence.
      if (d.message == kNotifyResult) sequences.push_back(reinterpret_cast<VokResult*>(d.wparam)->sequence);
    }
    return sequences;
  }

  ScriptedWindows windows_;
  CNotifier notifier_;
  ResultRecords records_;
};

TEST_F(ResultQueueTest, DeliversByPriorityThenArrivalThenKind) {
  ScriptedOwner speech(records_, kSpeechKind), pen(records_, kPenKind), keys(records_, kKeyboardKind);
  CResultQueue queue(notifier_, records_);
  // Inserted before Start, so all five are ordered together rather than the first being taken at
  // once.
  queue.Insert(Request(&pen, kPenPriority, 1));
  queue.Insert(Request(&keys, kKeyConversionPriority, 2));
  queue.Insert(Request(&pen, kPenPriority, 3));
  queue.Insert(Request(&speech, kSpeechPriority, 4));
  queue.Insert(Request(&keys, kPenPriority, 5));  // ties with the pen: the lower kind goes first
  EXPECT_EQ(queue.pending_count(), 5u);
  ASSERT_TRUE(queue.Start());
  ASSERT_TRUE(WaitForResults(5));
  // Speech priority goes first (4). The kind tie puts 5 before pen's 1 and 3, which keep arrival
  // order, and the conversion priority goes last (2).
  EXPECT_EQ(PostedSequences(), (std::vector<std::uint32_t>{4, 5, 1, 3, 2}));
  queue.Stop();
  // Each of the five is freed exactly once through its owner.
  EXPECT_EQ(pen.freed + keys.freed + speech.freed, 5);
}

TEST_F(ResultQueueTest, APerKeyRequestIsReplacedByTheNextKeyboardRequest) {
  ScriptedOwner keys(records_, kKeyboardKind);
  CResultQueue queue(notifier_, records_);
  queue.Insert(Request(&keys, kPerKeyPriority, 1, 0));
  // The second per-key request frees the first and takes its place.
  queue.Insert(Request(&keys, kPerKeyPriority, 2, 0));
  EXPECT_EQ(queue.pending_count(), 1u);
  EXPECT_EQ(keys.freed, 1);
  // The conversion request reaches the per-key request first: it takes its place.
  queue.Insert(Request(&keys, kKeyConversionPriority, 3));
  EXPECT_EQ(queue.pending_count(), 1u);
  EXPECT_EQ(keys.freed, 2);
  // A per-key request that follows a conversion request does not replace it, so both wait.
  queue.Insert(Request(&keys, kPerKeyPriority, 4, 0));
  EXPECT_EQ(queue.pending_count(), 2u);
  ASSERT_TRUE(queue.Start());
  ASSERT_TRUE(WaitForResults(2));
  EXPECT_EQ(PostedSequences(), (std::vector<std::uint32_t>{3, 4}));
}

TEST_F(ResultQueueTest, FailedOrEmptyRecognitionStillAnswersWithTheEmptyPair) {
  for (const auto answer : {ScriptedOwner::Answer::kNothing, ScriptedOwner::Answer::kThrow}) {
    // Clearing is possible without the mutex here because the previous iteration's queue was
    // stopped.
    windows_.delivered.clear();
    ScriptedOwner pen(records_, kPenKind);
    pen.answer = answer;
    CResultQueue queue(notifier_, records_);
    // Started before the insert, so the insert has to wake a thread that is already waiting.
    ASSERT_TRUE(queue.Start());
    queue.Insert(Request(&pen, kPenPriority, 9));
    ASSERT_TRUE(WaitForResults(1));
    const auto delivered = windows_.Snapshot();
    ASSERT_EQ(delivered.size(), 2u);
    auto* first = reinterpret_cast<VokResult*>(delivered[0].wparam);
    auto* second = reinterpret_cast<VokResult*>(delivered[0].lparam);
    EXPECT_EQ(first->kind, 0x41u);
    EXPECT_EQ(second->kind, 0x21u);
    EXPECT_EQ(first->count, 0u);
    EXPECT_EQ(first->sequence, 9u);
    EXPECT_EQ(first->second_word, 0xFFFFFFFFu);
    queue.Stop();
    EXPECT_EQ(records_.live_count(), 2u);  // only the pair; what a throwing recognizer made is freed
    // Deleted so that live_count starts at zero for the next answer.
    records_.Delete(first);
    records_.Delete(second);
  }
}

TEST_F(ResultQueueTest, WithoutAWindowTheEngineFreesTheResults) {
  // With no window, IsWindow fails and every post fails, so the queue must free both records of
  // each pair itself.
  notifier_.SetWindow(0);
  ScriptedOwner pen(records_, kPenKind);
  CResultQueue queue(notifier_, records_);
  ASSERT_TRUE(queue.Start());
  queue.Insert(Request(&pen, kPenPriority, 1));
  queue.Insert(Request(&pen, kPenPriority, 2));
  // Polls until both requests were freed, about 2 s at most.
  for (int i = 0; i < 2000 && pen.freed < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  queue.Stop();
  EXPECT_EQ(pen.freed, 2);
  EXPECT_EQ(records_.live_count(), 0u);
}

TEST_F(ResultQueueTest, ClearRacingInsertsLeavesTheThreadServing) {
  ScriptedOwner pen(records_, kPenKind);
  CResultQueue queue(notifier_, records_);
  ASSERT_TRUE(queue.Start());
  std::thread clearer([&] {
    for (int i = 0; i < 500; ++i) queue.Clear();
  });
  for (std::uint32_t i = 0; i < 500; ++i) queue.Insert(Request(&pen, kPenPriority, i));
  clearer.join();
  // Inserted after the clearer ends, so no Clear can remove it; seeing it posted shows the thread
  // survived the race.
  queue.Insert(Request(&pen, kPenPriority, 1000));
  bool delivered = false;
  for (int i = 0; i < 2000 && !delivered; ++i) {
    const auto sequences = PostedSequences();
    delivered = !sequences.empty() && sequences.back() == 1000u;
    if (!delivered) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(delivered);
  queue.Stop();
  // 500 raced requests plus the last one makes 501, each freed once, however it ended.
  EXPECT_EQ(pen.freed, 501);
}

TEST_F(ResultQueueTest, StopFreesPendingRequestsThroughTheirOwnerUnprocessed) {
  ScriptedOwner pen(records_, kPenKind);
  CResultQueue queue(notifier_, records_);
  queue.Insert(Request(&pen, kPenPriority, 1));
  queue.Insert(Request(&pen, kSpeechPriority, 2));
  // Stop without Start: nothing is recognized and both requests are freed.
  queue.Stop();
  EXPECT_TRUE(pen.Order().empty());
  EXPECT_EQ(pen.freed, 2);
  EXPECT_EQ(queue.pending_count(), 0u);
}

// Stopping while the thread delivers, with requests still waiting: the
// delivery under way ends and its result is posted, the requests that were
// not taken are freed through their owner unprocessed, and nothing is left.
TEST_F(ResultQueueTest, StoppingDuringADeliveryFinishesItAndFreesTheRest) {
  ScriptedOwner pen(records_, kPenKind);
  // Held before Start, so the first request taken stays inside Recognize.
  pen.Hold();
  CResultQueue queue(notifier_, records_);
  ASSERT_TRUE(queue.Start());
  for (std::uint32_t sequence = 1; sequence <= 3; ++sequence) queue.Insert(Request(&pen, kPenPriority, sequence));
  for (int i = 0; i < 2000 && pen.Order().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(pen.Order(), std::vector<std::uint32_t>{1});
  EXPECT_TRUE(queue.busy());
  // Stop runs on its own thread because it waits for the delivery that Hold keeps blocked; Release
  // then lets it finish.
  std::thread stopper([&] { queue.Stop(); });
  pen.Release();
  stopper.join();
  // The request under way was answered; those after it only if the thread
  // took them before it saw the stop.
  const auto taken = pen.Order();
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(taken.front(), 1u);
  EXPECT_EQ(PostedSequences(), taken);
  // All three are freed, whether answered or dropped.
  EXPECT_EQ(pen.freed, 3);
  EXPECT_EQ(queue.pending_count(), 0u);
  // Each answered request leaves its posted pair alive, two records each, because the test never
  // deletes them.
  EXPECT_EQ(records_.live_count(), 2 * taken.size());
}

}  // namespace
}  // namespace vok::api
