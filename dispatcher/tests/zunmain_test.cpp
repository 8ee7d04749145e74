/*
 * Tests the dispatcher Zunmain against fake kernels ("SZUN32.DLL", "BZUN32.DLL") and a fake
 * gesture module ("tarnig.dll") found in the "full" fakes folder, and against the real engine
 * module that EngineInstall sets up once for the whole test program. SetUp scripts each fake to
 * start, answer three candidate codes and report no gesture, and gives every test its own profile
 * folder. A test then asks InitRecognition for a language and a mode (0 the kernel, 1 the engine,
 * 2 both combined), runs cells through Recognition, and reads what reached each part from the
 * fakes' logs and the engine's parameters. The engine outlives each test, so a test that breaks
 * its start-up repairs it before it ends.
 */
#include "dispatcher/zunmain.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/engine_pen_abi.h"
#include "common/recognition_types.h"
#include "dispatcher/tests/engine_install.h"
#include "dispatcher/tests/fake_modules.h"
#include "tests/support/temporary_directory.h"

namespace {

using engine_install::EngineInstall;
using engine_install::StrokeList;
using wrendle::StrokeEntry;
using wrendle::StrokeListBuilder;
using wrendle::Zunmain;
using GetParamFn = std::uint32_t(WRENDLE_STDCALL*)(std::uint32_t, std::uint32_t*);
using SetParamFn = std::uint32_t(WRENDLE_STDCALL*)(std::uint32_t, std::uint32_t);
using InstanceCountFn = std::uint32_t(WRENDLE_STDCALL*)();
// The engine's 352-byte user record; the name comes first.
using VokUserRecordBytes = std::array<std::uint8_t, 352>;
using UserInfoFn = std::uint32_t(WRENDLE_STDCALL*)(std::uint8_t*);

// Each stroke has three points, with x from 10 * i to 10 * i + 9 and y from 20 to 60; a cell of
// any count is 40 high, so the fake kernel never refuses it for size.
std::vector<StrokeEntry> Strokes(int count) {
  StrokeListBuilder builder;
  for (int i = 0; i < count; ++i) builder.AddStroke({{10 * i, 20}, {10 * i + 5, 40}, {10 * i + 9, 60}});
  return builder.Build();
}

// Candidate arrays start filled with a marker so that writes show.
using Candidates = std::array<std::uint16_t, 11>;
// Eleven slots: up to ten candidates and the 0 the engine writes after the last one.
Candidates Fresh() {
  Candidates c;
  c.fill(0xEEEE);
  return c;
}

class ZunmainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Zunmain loads its modules from this folder; the profile store in the temporary folder gives
    // each test its own "stroke.ini".
    platform::SetModuleSearchDirectory(fakes::Folder("full").string());
    profiles_ = platform::MakeIniFileProfileStore(directory_.path().string());
    ASSERT_TRUE(kernel_ && big5_kernel_ && gesture_);
    const std::uint16_t codes[] = {0xA1B0, 0xA2B0, 0xA3B0};
    // Start-up succeeds, and each accepted recognition returns 3 and writes the three codes above.
    kernel_.Entry<fakes::KernelResetFn>("FakeKernelReset")(1, 3, codes, 3);
    big5_kernel_.Entry<fakes::KernelResetFn>("FakeKernelReset")(1, 3, codes, 3);
    gesture_.Entry<fakes::GestureResetFn>("FakeGestureReset")(0);
  }
  // Cleared so that a later suite does not load modules from the fakes folder.
  void TearDown() override { platform::SetModuleSearchDirectory(""); }

  std::unique_ptr<Zunmain> MakeZunmain() {
    return std::make_unique<Zunmain>(*profiles_, EngineInstall::Folder());
  }
  const fakes::KernelLog& KernelLog() const {
    return *kernel_.Entry<fakes::KernelGetLogFn>("FakeKernelGetLog")();
  }
  void SetGesture(int code) const { gesture_.Entry<fakes::GestureResetFn>("FakeGestureReset")(code); }
  int GestureCalls() const { return gesture_.Entry<fakes::GestureCallsFn>("FakeGestureCalls")(); }
  // A pen parameter as the engine holds it.
  std::uint32_t EngineParameter(std::uint32_t id) const {
    // Seeded with a value the engine is not expected to hold, so an answer that writes nothing
    // fails the comparison.
    std::uint32_t value = 0xDEAD;
    EXPECT_EQ(engine_.Entry<GetParamFn>("VOKGetParamP")(id, &value), 0u) << id;
    return value;
  }

  testing_support::TemporaryDirectory directory_;
  std::unique_ptr<platform::ProfileStore> profiles_;
  // The tests script and read the fakes through these handles.
  fakes::Module kernel_{"full", "SZUN32.DLL"};
  fakes::Module big5_kernel_{"full", "BZUN32.DLL"};
  fakes::Module gesture_{"full", "tarnig.dll"};
  // One engine install serves every test; its registry value or environment variable is set the
  // first time Get runs.
  EngineInstall& engine_ = EngineInstall::Get();
};

struct InitCase {
  int language;
  int mode;
  int expected;
  friend void PrintTo(const InitCase& c, std::ostream* os) {
    *os << c.language << ' ' << c.mode << ' ' << c.expected;
  }
};

class ZunmainInitTest : public ZunmainTest, public ::testing::WithParamInterface<InitCase> {};

// has_recognizer must agree with the result: true exactly when InitRecognition returns 1.
TEST_P(ZunmainInitTest, BuildsOnlyKnownLanguagesAndModes) {
  auto zunmain = MakeZunmain();
  EXPECT_EQ(zunmain->InitRecognition(GetParam().language, GetParam().mode), GetParam().expected);
  EXPECT_EQ(zunmain->has_recognizer(), GetParam().expected == 1);
}

// Only languages 4000 and 2000 with modes 0 to 2 succeed; language 1000 or 3000, mode 3 and mode
// -1 all fail.
INSTANTIATE_TEST_SUITE_P(Requests, ZunmainInitTest,
                         ::testing::Values(InitCase{4000, 0, 1}, InitCase{2000, 0, 1}, InitCase{4000, 1, 1},
                                           InitCase{2000, 2, 1}, InitCase{1000, 0, 0}, InitCase{3000, 2, 0},
                                           InitCase{4000, 3, 0}, InitCase{4000, -1, 0}));

TEST_F(ZunmainTest, SameRequestKeepsKernelButEngineIsRebuilt) {
  auto zunmain = MakeZunmain();
  ASSERT_EQ(zunmain->InitRecognition(4000, 0), 1);
  ASSERT_EQ(zunmain->InitRecognition(4000, 0), 1);
  // A repeated kernel request keeps the running kernel, so it is started only once.
  EXPECT_EQ(KernelLog().init_calls, 1);

  ASSERT_EQ(zunmain->InitRecognition(4000, 1), 1);
  // Switching to the engine frees the kernel once.
  EXPECT_EQ(KernelLog().free_calls, 1);
  // A value of the running engine that the next start sets again.
  ASSERT_EQ(engine_.Entry<SetParamFn>("VOKSetParamP")(0x2002, 7), 0u);
  ASSERT_EQ(zunmain->InitRecognition(4000, 1), 1);
  // Parameter 0x2002 was set to 7 on the running engine; reading 1 again shows the repeated
  // request restarted the engine and set its parameters afresh.
  EXPECT_EQ(EngineParameter(0x2002), 1u);
  // The restart leaves one engine instance, not two.
  EXPECT_EQ(engine_.Entry<InstanceCountFn>("__VOKGetAPIInstanceCount")(), 1u);
}

TEST_F(ZunmainTest, KernelThatBuildsNothingLeavesNoRecognizer) {
  const std::uint16_t none[] = {0};
  // The kernel's start-up now returns 0, so no recognizer is built.
  kernel_.Entry<fakes::KernelResetFn>("FakeKernelReset")(0, 0, none, 0);
  auto zunmain = MakeZunmain();
  EXPECT_EQ(zunmain->InitRecognition(4000, 0), 0);
  EXPECT_FALSE(zunmain->has_recognizer());
}

TEST_F(ZunmainTest, KernelRecognitionPassesStrokesAndCandidates) {
  auto zunmain = MakeZunmain();
  ASSERT_EQ(zunmain->InitRecognition(4000, 0), 1);
  const auto strokes = Strokes(2);
  Candidates out = Fresh();
  EXPECT_EQ(zunmain->Recognition(strokes.data(), out.data(), 0), 3);
  EXPECT_EQ(out[0], 0xA1B0);
  EXPECT_EQ(out[2], 0xA3B0);
  EXPECT_EQ(KernelLog().last_stroke_count, 2);
  // The gesture module is asked once first; the scripted code 0 lets the kernel run.
  EXPECT_EQ(GestureCalls(), 1);
}

TEST_F(ZunmainTest, LearnCodeSkipsGesturesAndReachesKernel) {
  SetGesture(12);
  auto zunmain = MakeZunmain();
  ASSERT_EQ(zunmain->InitRecognition(4000, 0), 1);
  const auto strokes = Strokes(1);
  Candidates out = Fresh();
  // A nonzero learn code sends the cell to the kernel without asking the gesture module.
  zunmain->Recognition(strokes.data(), out.data(), 0xB0A1);
  EXPECT_EQ(KernelLog().last_learn_code, 0xB0A1);
  EXPECT_EQ(GestureCalls(), 0);
}

struct GestureCase {
  int language;
  int gesture;
  int expected_result;
  std::uint16_t expected_code;  // 0xEEEE: not written
  friend void PrintTo(const GestureCase& c, std::ostream* os) {
    *os << c.language << ' ' << c.gesture << ' ' << c.expected_result << ' ' << c.expected_code;
  }
};

class ZunmainGestureTest : public ZunmainTest, public ::testing::WithParamInterface<GestureCase> {};

// A nonzero gesture code ends recognition before the kernel is called; some codes come back as one
// written candidate, the others as the result with nothing written.
TEST_P(ZunmainGestureTest, MapsShapesAndPassesEditingGestures) {
  SetGesture(GetParam().gesture);
  auto zunmain = MakeZunmain();
  ASSERT_EQ(zunmain->InitRecognition(GetParam().language, 0), 1);
  const auto strokes = Strokes(1);
  Candidates out = Fresh();
  EXPECT_EQ(zunmain->Recognition(strokes.data(), out.data(), 0), GetParam().expected_result);
  EXPECT_EQ(out[0], GetParam().expected_code);
  EXPECT_EQ(KernelLog().recognize_calls, 0);
}

// The 'X' gesture gives a different candidate for language 4000 than for 2000, while '1', '8', '9'
// and 'i' come back as themselves; codes 11 and 28 are returned as the result itself.
INSTANTIATE_TEST_SUITE_P(Gestures, ZunmainGestureTest,
                         ::testing::Values(GestureCase{4000, 'X', 1, 0xBBD2},
                                           GestureCase{2000, 'X', 1, 0x40A4}, GestureCase{4000, '1', 1, '1'},
                                           GestureCase{2000, '8', 1, '8'}, GestureCase{4000, '9', 1, '9'},
                                           GestureCase{2000, 'i', 1, 'i'}, GestureCase{4000, 11, 11, 0xEEEE},
                                           GestureCase{2000, 28, 28, 0xEEEE}));

TEST_F(ZunmainTest, NoGestureRangeFlagRunsCharacterRecognition) {
  SetGesture(12);
  auto zunmain = MakeZunmain();
  ASSERT_EQ(zunmain->InitRecognition(4000, 0), 1);
  // With kRangeNoGestures set, the gesture module is not asked even though it is scripted to
  // answer 12.
  zunmain->SetRange(wrendle::kRangeChinese | wrendle::kRangeNoGestures);
  const auto strokes = Strokes(1);
  Candidates out = Fresh();
  EXPECT_EQ(zunmain->Recognition(strokes.data(), out.data(), 0), 3);
  EXPECT_EQ(GestureCalls(), 0);
}

TEST_F(ZunmainTest, KernelRangeLosesBig5ExtraBit) {
  auto zunmain = MakeZunmain();
  // Without a recognizer the flags are stored as given.
  EXPECT_EQ(zunmain->SetRange(9), 9);  // no recognizer: stored as given
  EXPECT_EQ(zunmain->state().range_flags, 9);
  ASSERT_EQ(zunmain->InitRecognition(4000, 0), 1);
  // With the kernel running, the 0x8 bit is cleared before the kernel sees the flags: 0x8009
  // becomes 0x8001, which is both returned and stored.
  EXPECT_EQ(zunmain->SetRange(0x8009), 0x8001);
  EXPECT_EQ(KernelLog().last_range, 0x8001);
  EXPECT_EQ(zunmain->state().range_flags, 0x8001);
}

TEST_F(ZunmainTest, WithoutRecognizerOnlyTheRawGestureComesBack) {
  SetGesture('X');
  auto zunmain = MakeZunmain();
  const auto strokes = Strokes(1);
  Candidates out = Fresh();
  // With no recognizer the gesture code comes back as the result, no candidate is written and
  // AttachLearn returns 0.
  EXPECT_EQ(zunmain->Recognition(strokes.data(), out.data(), 0), 'X');
  EXPECT_EQ(out[0], 0xEEEE);
  EXPECT_EQ(zunmain->AttachLearn("a", "b", "c", nullptr), 0);
}

TEST_F(ZunmainTest, AttachLearnReachesKernel) {
  auto zunmain = MakeZunmain();
  ASSERT_EQ(zunmain->InitRecognition(4000, 0), 1);
  EXPECT_EQ(zunmain->AttachLearn("DBS0001.DBS", "SEGM0001.DBS", "INK0001.DBS", nullptr), 1);
  EXPECT_STREQ(KernelLog().attach_names[0], "DBS0001.DBS");
  EXPECT_STREQ(KernelLog().attach_names[2], "INK0001.DBS");
  // The fake records a null fourth name as "(null)".
  EXPECT_STREQ(KernelLog().attach_names[3], "(null)");
}

TEST_F(ZunmainTest, GestureFlagAndQuery) {
  auto zunmain = MakeZunmain();
  EXPECT_EQ(zunmain->IsGesture(1), 1);
  EXPECT_EQ(zunmain->IsGesture(0), 0);
  EXPECT_EQ(zunmain->IsGesture(2), 0);
  // The first call returns 1; the second, after the flag was set to 0, returns 0.
  EXPECT_EQ(zunmain->SetRecognizeGesture(0), 1);
  EXPECT_EQ(zunmain->SetRecognizeGesture(5), 0);
}

struct BadListCase {
  const char* name;
  std::vector<StrokeEntry> list;
  friend void PrintTo(const BadListCase& c, std::ostream* os) { *os << c.name; }
};

class ZunmainBadListTest : public ZunmainTest, public ::testing::WithParamInterface<BadListCase> {};

// A list whose header does not parse is rejected before any module is called and leaves the
// candidates untouched.
TEST_P(ZunmainBadListTest, GivesNoCandidateAndCallsNothing) {
  auto zunmain = MakeZunmain();
  ASSERT_EQ(zunmain->InitRecognition(4000, 0), 1);
  Candidates out = Fresh();
  // The list sits at the end of its own allocation, so a read past it shows.
  auto buffer = std::make_unique<StrokeEntry[]>(GetParam().list.size());
  std::copy(GetParam().list.begin(), GetParam().list.end(), buffer.get());
  EXPECT_EQ(zunmain->Recognition(buffer.get(), out.data(), 0), 0);
  EXPECT_EQ(KernelLog().recognize_calls, 0);
  EXPECT_EQ(GestureCalls(), 0);
  EXPECT_EQ(out[0], 0xEEEE);
}

// The first entry gives the stroke count: -3 is negative, and 5000 is beyond what the list's few
// entries and the entry limit allow.
INSTANTIATE_TEST_SUITE_P(Lists, ZunmainBadListTest,
                         ::testing::Values(BadListCase{"NegativeCount", {{-3, 0}, {1, 1}, {0, 0}}},
                                           BadListCase{"CountPastEntryLimit", {{5000, 0}, {1, 1}, {0, 0}}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

std::vector<StrokeEntry> OverPointLimit() {
  // All points but the last sit at (5, 5); the last at (50, 50) makes the box 45 each way, so only
  // the point count can get the cell refused.
  std::vector<StrokeEntry> points(wrendle::kMaxRecognizerPoints + 1, StrokeEntry{5, 5});
  points.back() = StrokeEntry{50, 50};
  return StrokeListBuilder().AddStroke(points).Build();
}

// The cell goes to the recognizer as it is: the kernel answers for what it
// refuses (no strokes, more points than it takes) itself.
TEST_F(ZunmainTest, EmptyAndLongCellsReachTheKernelUnchanged) {
  auto zunmain = MakeZunmain();
  ASSERT_EQ(zunmain->InitRecognition(4000, 0), 1);
  // A list of just the terminating entry: a cell of no strokes.
  const std::vector<StrokeEntry> empty = {{0, 0}};
  Candidates out = Fresh();
  // Zunmain passes the empty cell on, and the kernel refuses it and returns 0.
  EXPECT_EQ(zunmain->Recognition(empty.data(), out.data(), 0), 0);
  EXPECT_EQ(KernelLog().recognize_calls, 1);
  EXPECT_EQ(KernelLog().last_stroke_count, 0);
  const auto long_cell = OverPointLimit();
  EXPECT_EQ(zunmain->Recognition(long_cell.data(), out.data(), 0), 0);
  EXPECT_EQ(KernelLog().recognize_calls, 2);
  // The kernel receives every point, one more than kMaxRecognizerPoints.
  EXPECT_EQ(KernelLog().last_point_count, static_cast<int>(wrendle::kMaxRecognizerPoints) + 1);
  EXPECT_EQ(out[0], 0xEEEE);
}

// The engine recognizer takes a cell of any number of points too: with its
// gesture step on, the gesture module answers for a cell of more points
// than the kernel takes, and for one of no strokes.
TEST_F(ZunmainTest, CellsTheKernelRefusesReachTheEngineRecognizer) {
  SetGesture(12);
  auto zunmain = MakeZunmain();
  // Mode 1 builds the engine recognizer; the gesture module answers 12 for both cells, so the
  // gesture module is asked twice.
  ASSERT_EQ(zunmain->InitRecognition(4000, 1), 1);
  const auto long_cell = OverPointLimit();
  const std::vector<StrokeEntry> empty = {{0, 0}};
  Candidates out = Fresh();
  EXPECT_EQ(zunmain->Recognition(long_cell.data(), out.data(), 0), 12);
  EXPECT_EQ(zunmain->Recognition(empty.data(), out.data(), 0), 12);
  EXPECT_EQ(GestureCalls(), 2);
}

TEST_F(ZunmainTest, NullListOrCandidatesGiveNothing) {
  auto zunmain = MakeZunmain();
  ASSERT_EQ(zunmain->InitRecognition(4000, 0), 1);
  Candidates out = Fresh();
  const auto strokes = Strokes(1);
  // A null list and null candidates each give 0.
  EXPECT_EQ(zunmain->Recognition(nullptr, out.data(), 0), 0);
  EXPECT_EQ(zunmain->Recognition(strokes.data(), nullptr, 0), 0);
}

TEST_F(ZunmainTest, CellTheKernelRefusesGetsNoCandidates) {
  auto zunmain = MakeZunmain();
  ASSERT_EQ(zunmain->InitRecognition(4000, 0), 1);
  // The box is 5 wide and 8 high, both at most 10, so the fake kernel refuses it.
  const auto dot = StrokeListBuilder().AddStroke({{100, 100}, {105, 108}}).Build();
  Candidates out = Fresh();
  EXPECT_EQ(zunmain->Recognition(dot.data(), out.data(), 0), 0);
  // The kernel is still called once; its refusal yields 0 and leaves out[0] untouched.
  EXPECT_EQ(KernelLog().recognize_calls, 1);
  EXPECT_EQ(out[0], 0xEEEE);
}

TEST(ZunmainMissingModulesTest, MissingKernelOrEntryBuildsNothing) {
  testing_support::TemporaryDirectory directory;
  auto profiles = platform::MakeIniFileProfileStore(directory.path().string());
  {
    // The empty temporary folder holds no kernel, engine or gesture module.
    platform::SetModuleSearchDirectory(directory.path().string());
    Zunmain zunmain(*profiles, directory.path().string());
    EXPECT_EQ(zunmain.InitRecognition(4000, 0), 0);
    EXPECT_EQ(zunmain.InitRecognition(4000, 1), 0);  // no engine module either
    EXPECT_EQ(zunmain.InitRecognition(4000, 2), 0);
    // Without a gesture module IsGesture(1) reports 0.
    EXPECT_EQ(zunmain.IsGesture(1), 0);
  }
  {
    platform::SetModuleSearchDirectory(fakes::Folder("partial").string());
    // The "partial" folder's kernel is the one loaded here; the test name says it lacks an entry
    // Zunmain needs.
    fakes::Module partial("partial", "SZUN32.DLL");
    ASSERT_TRUE(partial);
    const std::uint16_t none[] = {0};
    partial.Entry<fakes::KernelResetFn>("FakeKernelReset")(1, 0, none, 0);
    {
      Zunmain zunmain(*profiles, directory.path().string());
      EXPECT_EQ(zunmain.InitRecognition(4000, 0), 0);
      EXPECT_FALSE(zunmain.has_recognizer());
    }
    const auto& log = *partial.Entry<fakes::KernelGetLogFn>("FakeKernelGetLog")();
    // Zunmain gives up before calling ZUNInitRecognition, and frees nothing it did not start.
    EXPECT_EQ(log.init_calls, 0);
    EXPECT_EQ(log.free_calls, 0);
  }
  platform::SetModuleSearchDirectory("");
}

TEST_F(ZunmainTest, EngineStartsForPenWithItsUserAndParameters) {
  auto zunmain = MakeZunmain();
  ASSERT_EQ(zunmain->InitRecognition(2000, 1), 1);
  VokUserRecordBytes user{};
  ASSERT_EQ(engine_.Entry<UserInfoFn>("VOKGetCurrentUserInfoP")(user.data()), 0u);
  // The name comes first in the user record; language 2000 starts the engine with the user
  // "HongkongMale".
  EXPECT_STREQ(reinterpret_cast<const char*>(user.data()), "HongkongMale");
  // Started for pen recognition only.
  std::uint32_t value = 0;
  EXPECT_EQ(engine_.Entry<GetParamFn>("VOKGetParamP")(0x3000, &value), 20480u);
  EXPECT_EQ(engine_.Entry<GetParamFn>("VOKGetParamP")(0x1000, &value), 12288u);
  // Pen parameters as the engine holds them right after a mode-1 start.
  const std::uint32_t expected[4][2] = {{0x2000, 0}, {0x2003, 6}, {0x2002, 1}, {0x2001, 0}};
  for (const auto& [id, set] : expected) EXPECT_EQ(EngineParameter(id), set) << id;
  EXPECT_EQ(zunmain->SetRange(0x47), 0);
  // After SetRange(0x47), parameter 0x2003 holds 6 + 0x21 + 0x40 + 0x80, that is 231.
  EXPECT_EQ(EngineParameter(0x2003), 6u + 0x21 + 0x40 + 0x80);
  // The engine recognizer takes no learning files, so AttachLearn returns 0.
  EXPECT_EQ(zunmain->AttachLearn("a", "b", "c", nullptr), 0);
}

TEST_F(ZunmainTest, EngineFailureToStartBuildsNothing) {
  // The engine's homophone map is renamed away until RepairStartUp, so the engine start fails.
  engine_.BreakStartUp();
  auto zunmain = MakeZunmain();
  EXPECT_EQ(zunmain->InitRecognition(4000, 1), 0);
  EXPECT_FALSE(zunmain->has_recognizer());
  // Repaired before the test ends, because later tests share this engine install.
  engine_.RepairStartUp();
}

TEST_F(ZunmainTest, EngineCandidatesAreCharactersOfTheRange) {
  auto zunmain = MakeZunmain();
  ASSERT_EQ(zunmain->InitRecognition(4000, 1), 1);
  zunmain->SetRange(wrendle::kRangeChinese);
  const auto strokes = StrokeList(vok::api::testing::CharacterStrokes());
  Candidates out = Fresh();
  const int count = zunmain->Recognition(strokes.data(), out.data(), 0);
  ASSERT_GE(count, 1);
  ASSERT_LE(count, 10);
  for (int i = 0; i < count; ++i) {
    // GB2312 characters, their lead byte first.
    EXPECT_GE(out[i] & 0xFF, 0xB0) << i;
    // The trail byte is checked first, then the lead byte.
    EXPECT_GE(out[i] >> 8, 0xA1) << i;
  }
  // The engine writes a 0 right after the last candidate.
  EXPECT_EQ(out[count], 0);
  // The same ink gives the same candidates.
  Candidates again = Fresh();
  ASSERT_EQ(zunmain->Recognition(strokes.data(), again.data(), 0), count);
  EXPECT_EQ(again, out);
}

TEST_F(ZunmainTest, EngineRetriesForMoreCandidatesWhenOnlyOneCame) {
  auto zunmain = MakeZunmain();
  ASSERT_EQ(zunmain->InitRecognition(4000, 1), 1);
  const auto comma = StrokeList(vok::api::testing::CommaStrokes());
  // Without the retry class the comma is a character like any other.
  zunmain->SetRange(wrendle::kRangeChinese);
  Candidates characters = Fresh();
  const int count = zunmain->Recognition(comma.data(), characters.data(), 0);
  ASSERT_GE(count, 1);
  // With it the engine answers the punctuation alone, and the dispatcher asks
  // again without the class for the characters behind it.
  zunmain->SetRange(wrendle::kRangeChinese | wrendle::kRangeEngineRetry);
  Candidates out = Fresh();
  // The punctuation takes the first slot, so at most 9 characters follow; example: count 10 gives
  // more 9 and an expected result of 10.
  const int more = std::min(count, 9);
  ASSERT_EQ(zunmain->Recognition(comma.data(), out.data(), 0), more + 1);
  EXPECT_EQ(out[0], 0xACA3);
  EXPECT_TRUE(std::equal(characters.begin(), characters.begin() + more, out.begin() + 1));
  EXPECT_EQ(out[more + 1], 0);
  // The stored flags and parameter 0x2003 are checked after the retry, and must match what the
  // test expects.
  EXPECT_EQ(zunmain->state().range_flags, 0x41);
  EXPECT_EQ(EngineParameter(0x2003), 6u + 0x80);
}

TEST_F(ZunmainTest, RefusedEngineRecognitionDoesNotWaitForever) {
  auto zunmain = MakeZunmain();
  ASSERT_EQ(zunmain->InitRecognition(4000, 1), 1);
  // Another caller shuts the engine down under the dispatcher.
  engine_.Entry<InstanceCountFn>("VOKDestroyP")();
  const auto strokes = Strokes(1);
  Candidates out = Fresh();
  // Recognition on the destroyed engine returns 0 instead of blocking.
  EXPECT_EQ(zunmain->Recognition(strokes.data(), out.data(), 0), 0);
}

TEST_F(ZunmainTest, EngineSkipsLearningAndGesturesWhenTurnedOff) {
  SetGesture(12);
  auto zunmain = MakeZunmain();
  ASSERT_EQ(zunmain->InitRecognition(4000, 1), 1);
  const auto strokes = StrokeList(vok::api::testing::CharacterStrokes());
  Candidates out = Fresh();
  // A learn code gives 0 from the engine recognizer; no learning takes place.
  EXPECT_EQ(zunmain->Recognition(strokes.data(), out.data(), 0xB0A1), 0);
  // With gestures on, the gesture code 12 is returned before any character is recognized, and
  // nothing is written.
  EXPECT_EQ(zunmain->Recognition(strokes.data(), out.data(), 0), 12);
  EXPECT_EQ(out[0], 0xEEEE);
  zunmain->SetRecognizeGesture(0);
  // With the gesture step off, the same ink now yields characters.
  EXPECT_GE(zunmain->Recognition(strokes.data(), out.data(), 0), 1);
  EXPECT_NE(out[0], 0xEEEE);
}

TEST_F(ZunmainTest, CombinedRecognizerPicksByStrokeCount) {
  auto zunmain = MakeZunmain();
  ASSERT_EQ(zunmain->InitRecognition(4000, 2), 1);
  // With no "stroke.ini" the combined start writes one with the threshold 4.
  EXPECT_EQ(directory_.Read("stroke.ini"), "[ZUNMAIN]\r\nStroke=4\r\n");
  const auto four = StrokeList(vok::api::testing::CharacterStrokes());
  const auto five = Strokes(5);
  Candidates out = Fresh();
  // Four strokes are not more than 4, so the engine answers and the kernel is not called.
  EXPECT_GE(zunmain->Recognition(four.data(), out.data(), 0), 1);
  EXPECT_NE(out[0], 0xA1B0);
  EXPECT_EQ(KernelLog().recognize_calls, 0);
  // Five strokes are more than 4, so the kernel answers with its scripted codes.
  EXPECT_EQ(zunmain->Recognition(five.data(), out.data(), 0), 3);
  EXPECT_EQ(out[0], 0xA1B0);
  EXPECT_EQ(KernelLog().recognize_calls, 1);
  // AttachLearn goes to the kernel part.
  EXPECT_EQ(zunmain->AttachLearn("x", "y", "z", nullptr), 1);
  EXPECT_EQ(KernelLog().attach_calls, 1);
  ASSERT_EQ(zunmain->InitRecognition(4000, 2), 1);
  // Asking again for the same combined recognizer keeps the running kernel; it is started only
  // once.
  EXPECT_EQ(KernelLog().init_calls, 1);
}

TEST_F(ZunmainTest, CombinedThresholdComesFromStrokeIni) {
  // The threshold is read from this file: Stroke=2.
  directory_.Write("stroke.ini", "[ZUNMAIN]\r\nStroke=2\r\n");
  auto zunmain = MakeZunmain();
  ASSERT_EQ(zunmain->InitRecognition(4000, 2), 1);
  const auto three = Strokes(3);
  Candidates out = Fresh();
  // Three strokes are more than 2, so the kernel answers.
  EXPECT_EQ(zunmain->Recognition(three.data(), out.data(), 0), 3);
  EXPECT_EQ(KernelLog().recognize_calls, 1);
}

// A combined recognizer starts when either part starts, and a part that did
// not start takes no cell: on a machine without the engine every cell goes
// to the kernel, whatever its stroke count, and without the kernel to the
// engine.
TEST_F(ZunmainTest, CombinedRecognizerWithoutTheEngineGivesEveryCellToTheKernel) {
  auto zunmain = MakeZunmain();
  // The engine cannot start during this InitRecognition only; the kernel part alone makes the
  // combined start succeed.
  engine_.BreakStartUp();
  const int started = zunmain->InitRecognition(4000, 2);
  engine_.RepairStartUp();
  ASSERT_EQ(started, 1);
  EXPECT_EQ(KernelLog().init_calls, 1);
  // With the threshold of 4, cells of 1, 2 and 4 strokes would go to the engine; here all four go
  // to the kernel.
  for (const int strokes : {1, 2, 4, 5}) {
    const auto cell = Strokes(strokes);
    Candidates out = Fresh();
    EXPECT_EQ(zunmain->Recognition(cell.data(), out.data(), 0), 3) << strokes;
    EXPECT_EQ(out[0], 0xA1B0) << strokes;
    EXPECT_EQ(KernelLog().last_stroke_count, strokes);
  }
  EXPECT_EQ(KernelLog().recognize_calls, 4);
  // Learning still reaches the kernel part.
  EXPECT_EQ(zunmain->AttachLearn("x", "y", "z", nullptr), 1);
}

TEST_F(ZunmainTest, CombinedRecognizerWithoutTheKernelGivesEveryCellToTheEngine) {
  directory_.Write("stroke.ini", "[ZUNMAIN]\r\nStroke=2\r\n");
  const std::uint16_t none[] = {0};
  kernel_.Entry<fakes::KernelResetFn>("FakeKernelReset")(0, 0, none, 0);  // the kernel builds nothing
  auto zunmain = MakeZunmain();
  ASSERT_EQ(zunmain->InitRecognition(4000, 2), 1);
  zunmain->SetRange(wrendle::kRangeChinese);
  const auto four = StrokeList(vok::api::testing::CharacterStrokes());
  Candidates out = Fresh();
  // Four strokes are over the threshold of 2 but still reach the engine, since the kernel did not
  // start.
  EXPECT_GE(zunmain->Recognition(four.data(), out.data(), 0), 1) << "four strokes, over the threshold of 2";
  EXPECT_GE(out[0] & 0xFF, 0xB0);
  EXPECT_EQ(KernelLog().recognize_calls, 0);
}

TEST_F(ZunmainTest, CombinedRecognizerWithNeitherPartBuildsNothing) {
  const std::uint16_t none[] = {0};
  kernel_.Entry<fakes::KernelResetFn>("FakeKernelReset")(0, 0, none, 0);
  auto zunmain = MakeZunmain();
  engine_.BreakStartUp();
  const int started = zunmain->InitRecognition(4000, 2);
  engine_.RepairStartUp();
  EXPECT_EQ(started, 0);
  EXPECT_FALSE(zunmain->has_recognizer());
  // A failed combined start leaves no engine instance running.
  EXPECT_EQ(engine_.Entry<InstanceCountFn>("__VOKGetAPIInstanceCount")(), 0u);
  Candidates out = Fresh();
  const auto two = Strokes(2);
  // With no recognizer only the gesture step runs, and the scripted gesture code 0 comes back.
  EXPECT_EQ(zunmain->Recognition(two.data(), out.data(), 0), 0) << "gestures only";
}

}  // namespace
