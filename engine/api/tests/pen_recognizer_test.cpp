/*
 * Tests the pen recognizer calls of the engine library. Strokes go in through PRProcessStroke, and
 * PRRecognize either answers a gesture or punctuation template at once or queues the input for the
 * back end. Results reach the client's window as kNotifyResult messages whose wparam and lparam
 * each carry a result record, read back with Read. PenRecognizerTest drives the library against
 * scripted windows, while PenClientThreadTest routes sends through CountingWindows to a real
 * window served by ClientOnItsOwnThread, so a client that does not answer can be simulated. A
 * library must be initialized and given a notification window before a pen call succeeds.
 */
#include "engine/api/pen_recognizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/SyllableLatticeEngine/handwriting_recognition_system.h"
#include "engine/api/tests/library_on_tree.h"
#include "engine/api/tests/pen_tree.h"
#include "engine/api/tests/result_reading.h"
#include "engine/api/tests/scripted_windows.h"
#include "engine/api/vok_library.h"
#include "engine/core/handwriting/hwr_gesture_model.h"
#include "platform/notification_window.h"
#include "platform/window_notifier.h"

namespace vok::api {
namespace {

using testing::Delivered;
using testing::PenStrokes;
using testing::Read;
using testing::Record;
using testing::ScriptedWindows;

// Range bits for SetParam(0x2003). The template cases OR them into kChineseRange to let gestures
// or punctuation match; without the matching bit the same strokes are queued like a character.
constexpr std::uint32_t kGestureRange = 8;
constexpr std::uint32_t kPunctuationRange = 128;
constexpr std::uint32_t kChineseRange = 6;

// The constructor adds the pen dialect files and the user's gestures so the gesture model loads;
// GestureWorkersWithoutAGestureModel deletes that folder again to test the opposite.
class PenRecognizerTest : public testing::LibraryOnTree {
 public:
  PenRecognizerTest() {
    testing::AddPenDialect(tree_, "China");
    testing::AddGestures(tree_, "ChinaMale");
  }

  // Start(0) starts the library without the pen recognizer, which WorkersNeedThePenRecognizer
  // relies on. An ASSERT failing here only returns from Start; the calling test goes on.
  void Start(std::uint32_t flags = kPenRecognizerFlag) {
    ASSERT_EQ(library_.InitializeEx(flags), kVokOk);
    ASSERT_EQ(library_.SetNotification(ScriptedWindows::kWindow), kVokOk);
  }

  // Each stroke becomes one PRProcessStroke call, with its point count, in stroke order; the first
  // stroke of an input is what starts it.
  void Write(const PenStrokes& strokes) {
    for (const auto& stroke : testing::ToWorkerPoints(strokes)) {
      ASSERT_EQ(library_.PRProcessStroke(static_cast<std::uint32_t>(stroke.size()), stroke.data()), kVokOk);
    }
  }

  // Every message of that id the scripted windows have recorded since the fixture was made, not
  // only new ones.
  std::vector<Delivered> Messages(std::uint32_t message) { return testing::Messages(windows_, message); }

  // The first `count` result pairs; fails when they do not come.
  std::vector<std::pair<Record, Record>> WaitForResults(std::size_t count) {
    // Each kNotifyResult carries two records: wparam the hypotheses, lparam the alternatives.
    // `count` is a total since the start, so callers pass the earlier count plus the new ones;
    // EXPECT_GE lets the pairs that did come still be returned.
    std::vector<std::pair<Record, Record>> pairs;
    for (const Delivered& d : testing::WaitForMessages(windows_, kNotifyResult, count)) {
      pairs.emplace_back(Read(d.wparam), Read(static_cast<std::uintptr_t>(d.lparam)));
    }
    EXPECT_GE(pairs.size(), count);
    return pairs;
  }

  // One recognized input, as a fresh input of these strokes gives it.
  std::pair<Record, Record> RecognizeAlone(const PenStrokes& strokes) {
    // Counting first makes the new pair's index `before`; if it never comes, at() throws and the
    // test fails.
    const std::size_t before = Messages(kNotifyResult).size();
    Write(strokes);
    EXPECT_EQ(library_.PRRecognize(), kVokOk);
    return WaitForResults(before + 1).at(before);
  }

  // Reaches the engine's own pen recognizer so tests can read the settings its handwriting record
  // latched.
  const CPenRecognizer& pen() { return *library_.engine()->pen; }
};

TEST_F(PenRecognizerTest, WorkersNeedThePenRecognizer) {
  const std::uint32_t point = 0;
  vok::GestureTemplate record;
  // A lambda, so the six calls are made afresh against the library's state each time: first before
  // InitializeEx, then after a start without the pen flag.
  const auto calls = [&] {
    return std::vector<VokStatus>{library_.PRProcessStroke(1, &point), library_.PRRecognize(),
                                  library_.PRClearStrokes(),           library_.AddGesture("a", 1, &point, 4),
                                  library_.RemoveGesture("a"),         library_.EnumGesture(0, &record)};
  };
  for (const VokStatus status : calls()) EXPECT_EQ(status, kVokNotStarted);
  Start(0);
  for (const VokStatus status : calls()) EXPECT_EQ(status, kVokNoPenOrKeyboardRecognizer);
}

// Null points, a zero count and one point over kMaxStrokePoints are each refused, and a refused
// stroke starts no input: no pen-input message, nothing pending, and PRRecognize finds no strokes.
TEST_F(PenRecognizerTest, StrokesWithoutPointsAreRefused) {
  Start();
  const std::uint32_t point = 0;
  EXPECT_EQ(library_.PRProcessStroke(1, nullptr), kVokBadArgument);
  EXPECT_EQ(library_.PRProcessStroke(0, &point), kVokBadArgument);
  EXPECT_EQ(library_.PRProcessStroke(CPenRecognizer::kMaxStrokePoints + 1, &point), kVokBadArgument);
  EXPECT_TRUE(Messages(kNotifyPenInput).empty());
  EXPECT_EQ(library_.GetNumPendingResults(), 0u);
  EXPECT_EQ(library_.PRRecognize(), kVokNoStrokes);
  // An empty snapshot means no message of any kind went to the window.
  EXPECT_TRUE(windows_.Snapshot().empty());
}

// Parameters are copied into the record when an input's first stroke arrives. 0x21 set before the
// first stroke reads back as the range 0x64; setting kChineseRange mid-input changes nothing until
// PRClearStrokes ends the input, and the next input reads 0x3.
TEST_F(PenRecognizerTest, FirstStrokeOfAnInputLatchesTheParametersAndNumbersIt) {
  Start();
  const auto& record = *pen().system().hwr_engine()->record();
  ASSERT_EQ(library_.SetParam(0x2003, 0x21), kVokOk);
  ASSERT_EQ(library_.SetParam(0x2002, 0), kVokOk);
  Write({testing::CharacterStrokes()[0]});
  EXPECT_EQ(record.settings.range, 0x64);
  EXPECT_EQ(record.settings.writing_direction, 0);
  // Later changes wait for the next input.
  ASSERT_EQ(library_.SetParam(0x2003, kChineseRange), kVokOk);
  Write({testing::CharacterStrokes()[1]});
  EXPECT_EQ(record.settings.range, 0x64);
  // An input holding strokes counts as one pending result even before PRRecognize.
  EXPECT_EQ(library_.GetNumPendingResults(), 1u);
  ASSERT_EQ(library_.PRClearStrokes(), kVokOk);
  Write({testing::CharacterStrokes()[0]});
  EXPECT_EQ(record.settings.range, 0x3);

  // Each input's first stroke posts kNotifyPenInput with its sequence number in wparam: 0 in
  // lparam for the first here, the next input numbered one higher, and a TwinMessage copy for
  // each.
  const auto inputs = Messages(kNotifyPenInput);
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_EQ(inputs[0].lparam, 0);
  EXPECT_EQ(inputs[1].wparam, inputs[0].wparam + 1);
  EXPECT_EQ(Messages(TwinMessage(kNotifyPenInput)).size(), 2u);
}

TEST_F(PenRecognizerTest, CharactersAreQueuedAndAnsweredWithWordIds) {
  Start();
  // Runs once with parameter 0x2001 at 0 and once at 1, on the same started library.
  for (const std::uint32_t segmenting : {0u, 1u}) {
    SCOPED_TRACE(segmenting);
    ASSERT_EQ(library_.SetParam(0x2001, segmenting), kVokOk);
    const auto [hypotheses, alternatives] = RecognizeAlone(testing::CharacterStrokes());
    EXPECT_EQ(hypotheses.kind, 0x241u);
    EXPECT_EQ(alternatives.kind, 0x221u);
    EXPECT_EQ(hypotheses.sequence, Messages(kNotifyPenInput).back().wparam);
    EXPECT_EQ(alternatives.sequence, hypotheses.sequence);
    // The hypotheses record is expected to carry 0xFFFFFFFF in second_word, and at most 200
    // word-id sentences.
    EXPECT_EQ(hypotheses.second_word, 0xFFFFFFFFu);
    ASSERT_FALSE(hypotheses.ids.empty());
    EXPECT_LE(hypotheses.ids.size(), 200u);
    // One position per word of the best sentence, each led by that word.
    ASSERT_EQ(alternatives.ids.size(), hypotheses.ids[0].size());
    for (std::size_t p = 0; p < alternatives.ids.size(); ++p) {
      ASSERT_FALSE(alternatives.ids[p].empty());
      EXPECT_EQ(alternatives.ids[p][0], hypotheses.ids[0][p]);
    }
    if (segmenting == 0) {
      // One character: every hypothesis is one word, and the one position
      // lists them all (by score).
      std::vector<std::uint16_t> words;
      for (const auto& h : hypotheses.ids) {
        ASSERT_EQ(h.size(), 1u);
        words.push_back(h[0]);
      }
      // Both lists are sorted so only their members are compared; the alternatives come ordered by
      // score, the hypotheses in their own order.
      std::vector<std::uint16_t> listed = alternatives.ids[0];
      std::sort(words.begin(), words.end());
      std::sort(listed.begin(), listed.end());
      EXPECT_EQ(listed, words);
    }
  }
  // Every queued input has been delivered, so nothing is left pending.
  EXPECT_EQ(library_.GetNumPendingResults(), 0u);
}

TEST_F(PenRecognizerTest, TemplatesAreAnsweredAtOnceInTheCallersThread) {
  Start();
  // A nonzero kind means a template match answered inside PRRecognize with that kind; kind 0 means
  // the input is queued and comes back as a 0x241 pair. Character strokes match no template even
  // with range 0xFF.
  const struct {
    const char* what;
    std::uint32_t range;
    const PenStrokes& strokes;
    std::uint32_t kind;  // 0: queued for the back end
    const char* text;
  } cases[] = {
      {"gesture", kChineseRange | kGestureRange, testing::GestureStrokes(), 0x1201, testing::kGestureName},
      {"punctuation", kChineseRange | kPunctuationRange, testing::CommaStrokes(), 0x10, testing::kCommaText},
      {"gesture outside the range", kChineseRange | kPunctuationRange, testing::GestureStrokes(), 0, nullptr},
      {"punctuation outside the range", kChineseRange | kGestureRange, testing::CommaStrokes(), 0, nullptr},
      {"four strokes", 0xFF, testing::CharacterStrokes(), 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(library_.SetParam(0x2003, c.range), kVokOk);
    const std::size_t before = Messages(kNotifyResult).size();
    Write(c.strokes);
    ASSERT_EQ(library_.PRRecognize(), kVokOk);
    if (c.kind == 0) {
      EXPECT_EQ(WaitForResults(before + 1).at(before).first.kind, 0x241u);
      continue;
    }
    // Read right after PRRecognize returns, with no wait, so exactly one new message proves the
    // answer was posted in the caller's thread.
    const auto results = Messages(kNotifyResult);
    ASSERT_EQ(results.size(), before + 1);
    const Record text = Read(results.back().wparam);
    const Record empty = Read(static_cast<std::uintptr_t>(results.back().lparam));
    EXPECT_EQ(text.kind, c.kind);
    EXPECT_EQ(text.texts, std::vector<std::string>{c.text});
    EXPECT_EQ(text.sequence, Messages(kNotifyPenInput).back().wparam);
    EXPECT_EQ(empty.kind, c.kind);
    EXPECT_TRUE(empty.texts.empty());
    // The strokes went with the answer.
    EXPECT_EQ(library_.PRRecognize(), kVokNoStrokes);
  }
}

TEST_F(PenRecognizerTest, AQueuedRequestKeepsItsStrokesFromTheNextInput) {
  Start();
  // Each stroke set is first recognized alone to get the pair it yields by itself, for comparison
  // below.
  const auto first_alone = RecognizeAlone(testing::CharacterStrokes());
  const auto second_alone = RecognizeAlone(testing::OtherCharacterStrokes());
  ASSERT_NE(first_alone.first.ids, second_alone.first.ids);

  // The next input's strokes come while the first request may still wait for
  // the delivery thread.
  Write(testing::CharacterStrokes());
  ASSERT_EQ(library_.PRRecognize(), kVokOk);
  Write(testing::OtherCharacterStrokes());
  ASSERT_EQ(library_.PRRecognize(), kVokOk);
  // Four pairs in all: the two reference pairs at 0 and 1, the back-to-back inputs at 2 and 3. Had
  // the queued request shared its strokes with the next input, pair 2 would differ from
  // first_alone.
  const auto results = WaitForResults(4);
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[2].first.ids, first_alone.first.ids);
  EXPECT_EQ(results[2].second.ids, first_alone.second.ids);
  EXPECT_EQ(results[3].first.ids, second_alone.first.ids);
  EXPECT_EQ(results[3].first.sequence, results[2].first.sequence + 1);
}

// Each posted result message holds two records, so the live records must equal twice the messages:
// a request still queued at Destroy is freed with it.
TEST_F(PenRecognizerTest, ShutDownWithAQueuedRequestFreesIt) {
  Start();
  Write(testing::CharacterStrokes());
  ASSERT_EQ(library_.PRRecognize(), kVokOk);
  library_.Destroy();
  // Whatever was posted before the queue stopped is the client's; nothing
  // else is left.
  EXPECT_EQ(library_.records().live_count(), Messages(kNotifyResult).size() * 2);
}

TEST_F(PenRecognizerTest, ClearingAnUnansweredInputAnswersItEmpty) {
  Start();
  // Gestures are in range so the "gesture answered" case is matched at once. The cases run in
  // order on one library, so "nothing held" follows the previous clear.
  ASSERT_EQ(library_.SetParam(0x2003, kChineseRange | kGestureRange), kVokOk);
  const struct {
    const char* what;
    std::function<void(PenRecognizerTest&)> before;
    bool answered_empty;
  } cases[] = {
      {"strokes held", [](PenRecognizerTest& t) { t.Write(testing::CharacterStrokes()); }, true},
      {"nothing held", [](PenRecognizerTest&) {}, false},
      {"gesture answered",
       [](PenRecognizerTest& t) {
         t.Write(testing::GestureStrokes());
         ASSERT_EQ(t.library_.PRRecognize(), kVokOk);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.before(*this);
    const std::size_t before = Messages(kNotifyResult).size();
    // Clearing held strokes posts an empty pair (kinds 0x41 and 0x21) under the cleared input's
    // sequence number; with nothing held, or the input already answered, no message is posted.
    ASSERT_EQ(library_.PRClearStrokes(), kVokOk);
    const auto results = Messages(kNotifyResult);
    ASSERT_EQ(results.size(), before + (c.answered_empty ? 1 : 0));
    EXPECT_EQ(library_.GetNumPendingResults(), 0u);
    if (!c.answered_empty) continue;
    const Record hypotheses = Read(results.back().wparam);
    EXPECT_EQ(hypotheses.kind, 0x41u);
    EXPECT_TRUE(hypotheses.ids.empty());
    EXPECT_EQ(hypotheses.sequence, Messages(kNotifyPenInput).back().wparam);
    EXPECT_EQ(Read(static_cast<std::uintptr_t>(results.back().lparam)).kind, 0x21u);
  }
}

// The system's windows, counting the sends that have ended.
class CountingWindows final : public platform::WindowNotifier {
 public:
  // Forwards every call to the platform's own notifier; only Send is counted.
  CountingWindows() : system_(platform::MakeSystemWindowNotifier()) {}
  bool IsWindow(platform::WindowHandle window) override { return system_->IsWindow(window); }
  bool Post(platform::WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
            std::intptr_t lparam) override {
    return system_->Post(window, message, wparam, lparam);
  }
  std::optional<std::uintptr_t> Send(platform::WindowHandle window, std::uint32_t message,
                                     std::uintptr_t wparam, std::intptr_t lparam,
                                     std::uint32_t timeout) override {
    {
      // The start is counted and announced before the send can block, so WaitForASend wakes while
      // the window still has not answered.
      std::lock_guard<std::mutex> lock(mutex_);
      ++started_;
    }
    changed_.notify_all();
    const auto answer = system_->Send(window, message, wparam, lparam, timeout);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Counted only once the system send has returned, answered or timed out.
      ++ended_;
    }
    changed_.notify_all();
    return answer;
  }
  // Waits with no timeout until any send has begun; it never returns if none does.
  void WaitForASend() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return started_ > 0; });
  }
  int ended() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ended_;
  }

 private:
  std::unique_ptr<platform::WindowNotifier> system_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int started_ = 0;
  int ended_ = 0;
};

// The client's window on a thread of its own, with its message loop: the
// thread answers nothing until it is let go, then takes the results
// (WM_PENRESULT) until the test ends it.
class ClientOnItsOwnThread {
 public:
  // thread_ is declared last, so the mutex, condition and flags exist before Run starts. The
  // constructor waits until Run has made its window or failed, so handle() is final once it
  // returns.
  explicit ClientOnItsOwnThread(ResultRecords& records) : records_(records), thread_([this] { Run(); }) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return made_; });
  }
  // LetGo frees Run from its wait, and a kNotifyResult with wparam 0 ends its loop so join
  // returns; when the window failed, Run has already returned.
  ~ClientOnItsOwnThread() {
    LetGo();
    if (handle_ != 0) platform::PostWindowMessage(handle_, kNotifyResult, 0, 0);
    thread_.join();
  }
  platform::WindowHandle handle() const { return handle_; }
  void LetGo() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      let_go_ = true;
    }
    changed_.notify_all();
  }
  // The results once `count` came (or after a minute those that did).
  std::vector<std::pair<Record, Record>> WaitForResults(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::minutes(1), [&] { return results_.size() >= count; });
    return results_;
  }

 private:
  void Run() {
    // The window is made on this thread, where WaitFor takes its messages.
    auto window = platform::NotificationWindow::Create(kNotifyResult);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      handle_ = window ? window->Handle() : 0;
      made_ = true;
    }
    changed_.notify_all();
    if (!window) return;
    {
      // Until LetGo nothing is taken from the window, so the library's sends to it go unanswered.
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return let_go_; });
    }
    // A result pair, or the end (wParam 0).
    while (const auto message = window->WaitFor(kNotifyResult)) {
      if (message->wparam == 0) break;
      // lparam may be 0, giving an empty second record. Both records are deleted through the
      // library's records once read, as the client owns them.
      const auto second = static_cast<std::uintptr_t>(message->lparam);
      std::pair<Record, Record> pair{Read(message->wparam), second != 0 ? Read(second) : Record{}};
      records_.Delete(reinterpret_cast<VokResult*>(message->wparam));
      records_.Delete(reinterpret_cast<VokResult*>(second));
      {
        std::lock_guard<std::mutex> lock(mutex_);
        results_.push_back(std::move(pair));
      }
      changed_.notify_all();
    }
  }

  ResultRecords& records_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool made_ = false;
  bool let_go_ = false;
  platform::WindowHandle handle_ = 0;
  std::vector<std::pair<Record, Record>> results_;
  std::thread thread_;
};

// A first base, so counting_windows_ is built before LibraryOnTree, whose constructor takes its
// address into the library's environment.
struct CountingWindowsOfTheTest {
  CountingWindows counting_windows_;
};

class PenClientThreadTest : public CountingWindowsOfTheTest, public testing::LibraryOnTree {
 public:
  // No gestures are added; these tests write characters only.
  PenClientThreadTest() : testing::LibraryOnTree(&counting_windows_) {
    testing::AddPenDialect(tree_, "China");
  }
  void Write(const PenStrokes& strokes) {
    for (const auto& stroke : testing::ToWorkerPoints(strokes)) {
      ASSERT_EQ(library_.PRProcessStroke(static_cast<std::uint32_t>(stroke.size()), stroke.data()), kVokOk);
    }
  }
};

// A client whose window does not answer: the delivery thread waits in the
// send of notification 113 (context rescoring on) for the first input, while
// the client's own thread goes on writing the next inputs. No pen call waits
// for that back end or for the answer; every input is answered in the end.
TEST_F(PenClientThreadTest, NoPenCallWaitsForTheBackEndOfAQueuedInput) {
  // The client window exists before the library starts so it can be the notification target.
  ClientOnItsOwnThread client(library_.records());
  ASSERT_NE(client.handle(), 0u);
  ASSERT_EQ(library_.InitializeEx(kPenRecognizerFlag), kVokOk);
  ASSERT_EQ(library_.SetNotification(client.handle()), kVokOk);
  // With 0x2000 at 1, delivery of the first input sends notification 113, which the unreleased
  // client never answers.
  ASSERT_EQ(library_.SetParam(0x2000, 1), kVokOk);
  Write(testing::CharacterStrokes());
  ASSERT_EQ(library_.PRRecognize(), kVokOk);
  // From here the delivery thread is stuck in that send; `ended` records how many sends had
  // finished.
  counting_windows_.WaitForASend();
  const int ended = counting_windows_.ended();

  Write(testing::OtherCharacterStrokes());
  ASSERT_EQ(library_.PRRecognize(), kVokOk);
  Write(testing::CharacterStrokes());
  // Two pending: the queued second input and the held third.
  EXPECT_EQ(library_.GetNumPendingResults(), 2u);
  ASSERT_EQ(library_.PRClearStrokes(), kVokOk);
  // The calls returned while the window had not answered the first send.
  EXPECT_EQ(counting_windows_.ended(), ended);

  // Only now may the client answer; three pairs are expected, including the cleared third input's.
  client.LetGo();
  const auto results = client.WaitForResults(3);
  ASSERT_EQ(results.size(), 3u);
  // The cleared input's empty pair came at once; the two recognized inputs
  // in order after it.
  EXPECT_EQ(results[0].first.kind, 0x41u);
  EXPECT_TRUE(results[0].first.ids.empty());
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(results[i].first.kind, 0x241u);
    EXPECT_FALSE(results[i].first.ids.empty());
  }
  EXPECT_EQ(results[2].first.sequence, results[1].first.sequence + 1);
  // The cleared pair came first yet belongs to the third input, so its sequence is one above pair
  // 2's.
  EXPECT_EQ(results[0].first.sequence, results[2].first.sequence + 1);
  library_.Destroy();
}

// A gesture's data as VOKAddGestureP takes it.
std::vector<std::uint32_t> GestureData(const PenStrokes& strokes) {
  // For each stroke, its point count followed by its points, all as 32-bit words; callers pass
  // four bytes per word as the size.
  std::vector<std::uint32_t> data;
  for (const auto& stroke : testing::ToWorkerPoints(strokes)) {
    data.push_back(static_cast<std::uint32_t>(stroke.size()));
    data.insert(data.end(), stroke.begin(), stroke.end());
  }
  return data;
}

TEST_F(PenRecognizerTest, GestureTemplatesAreAddedEnumeratedAndRemoved) {
  Start();
  vok::GestureTemplate record;
  // Index 0 is the gesture AddGestures placed for the user, with one stroke.
  ASSERT_EQ(library_.EnumGesture(0, &record), kVokOk);
  EXPECT_STREQ(record.name.data(), testing::kGestureName);
  EXPECT_EQ(record.strokes, 1);

  // A comma-shaped gesture of the user's own, recognized as such.
  const auto data = GestureData(testing::CommaStrokes());
  const auto bytes = static_cast<std::uint32_t>(data.size() * 4);
  ASSERT_EQ(library_.AddGesture("Tick", 1, data.data(), bytes), kVokOk);
  ASSERT_EQ(library_.EnumGesture(1, &record), kVokOk);
  EXPECT_STREQ(record.name.data(), "Tick");
  ASSERT_EQ(library_.SetParam(0x2003, kChineseRange | kGestureRange), kVokOk);
  Write(testing::CommaStrokes());
  ASSERT_EQ(library_.PRRecognize(), kVokOk);
  EXPECT_EQ(Read(Messages(kNotifyResult).back().wparam).texts, std::vector<std::string>{"Tick"});

  // After removal index 1 is refused and the name cleared; index -1 is refused, and removing the
  // missing name again answers kVokOutOfMemory.
  ASSERT_EQ(library_.RemoveGesture("Tick"), kVokOk);
  EXPECT_EQ(library_.EnumGesture(1, &record), kVokBadArgument);
  EXPECT_EQ(record.name[0], '\0');
  EXPECT_EQ(library_.EnumGesture(-1, &record), kVokBadArgument);
  EXPECT_EQ(library_.RemoveGesture("Tick"), kVokOutOfMemory);

  // One extra word after the points, for the case where the size runs past the strokes.
  std::vector<std::uint32_t> longer = data;
  longer.push_back(0);
  const struct {
    const char* what;
    std::int32_t strokes;
    const void* data;
    std::uint32_t size;
  } refused[] = {
      {"no strokes", 0, data.data(), bytes},
      {"four strokes", 4, data.data(), bytes},
      {"no data", 1, nullptr, bytes},
      {"no size", 1, data.data(), 0},
      {"size short of the points", 1, data.data(), bytes - 4},
      {"bytes after the points", 1, longer.data(), bytes + 4},
      {"more strokes than given", 2, data.data(), bytes},
  };
  // Each row breaks one agreement among stroke count, data and byte size; since none is added,
  // index 1 stays empty.
  for (const auto& r : refused) {
    EXPECT_EQ(library_.AddGesture("Bad", r.strokes, r.data, r.size), kVokBadArgument) << r.what;
  }
  EXPECT_EQ(library_.EnumGesture(1, &record), kVokBadArgument);
}

TEST_F(PenRecognizerTest, GestureWorkersWithoutAGestureModel) {
  // Without the user's Gestures folder no gesture model is loaded.
  std::filesystem::remove(tree_.Path("Users/ChinaMale/Gestures"));
  Start();
  const auto data = GestureData(testing::CommaStrokes());
  vok::GestureTemplate record;
  // Adding and removing then answer kVokNotStarted, while enumeration answers kVokBadArgument.
  EXPECT_EQ(library_.AddGesture("Tick", 1, data.data(), static_cast<std::uint32_t>(data.size() * 4)),
            kVokNotStarted);
  EXPECT_EQ(library_.RemoveGesture("Return"), kVokNotStarted);
  EXPECT_EQ(library_.EnumGesture(0, &record), kVokBadArgument);
  // Recognition goes on without gestures.
  ASSERT_EQ(library_.SetParam(0x2003, kChineseRange | kGestureRange), kVokOk);
  // With the gesture bit set, gesture strokes are still queued and answered as a character pair.
  EXPECT_EQ(RecognizeAlone(testing::GestureStrokes()).first.kind, 0x241u);
}

}  // namespace
}  // namespace vok::api
