/*
 * Loads tarnig.dll from the test module directory and drives its ZUNGesture entry with stroke
 * lists from the drawing helpers. The tests check which shape codes appear under each range flag,
 * which cells are refused for their point count, their size or a null list, and the code each
 * drawn gesture gives under no flags and under all flags. Each test opens the library anew in
 * SetUp and clears the search directory in TearDown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/recognition_types.h"
#include "common/recognizer_abi.h"
#include "kernel/quick_classifier.h"
#include "platform/shared_library.h"
#include "tests/support/stroke_drawing.h"

namespace {

using testing_support::Stroke;
using wrendle::StrokeEntry;

using testing_support::ListOf;
using testing_support::Polyline;

class GestureLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before Open so that LoadLibraryA also searches that directory.
    platform::SetModuleSearchDirectory(ZUN_MODULE_DIRECTORY);
    library_ = platform::SharedLibrary::Open("tarnig.dll");
    ASSERT_NE(library_, nullptr);
    gesture_ = library_->Entry<wrendle::abi::ZUNGestureFn>("ZUNGesture");
    ASSERT_NE(gesture_, nullptr);
  }
  // An empty directory passes null to the system, restoring its default search order for later
  // tests.
  void TearDown() override { platform::SetModuleSearchDirectory(""); }

  std::unique_ptr<platform::SharedLibrary> library_;
  wrendle::abi::ZUNGestureFn gesture_ = nullptr;
};

// Each shape comes back only under its own range flag, while Enter is given under no flags and
// under 0xFFFF alike.
TEST_F(GestureLibraryTest, ShapesUnderTheRangeFlags) {
  const auto level = ListOf({Polyline({{100, 200}, {300, 200}})});
  const auto upright = ListOf({Polyline({{200, 100}, {200, 300}})});
  const auto enter = ListOf({Polyline({{300, 100}, {300, 300}, {100, 300}})});
  // Two strokes in one column with a gap between them.
  const auto dot = ListOf({Polyline({{200, 100}, {202, 130}}), Polyline({{200, 160}, {204, 300}})});
  struct Case {
    const char* name;
    const std::vector<StrokeEntry>* list;
    int flags;
    int expected;
  };
  const Case cases[] = {
      {"upright, digits", &upright, wrendle::kRangeDigits, kernel::kShapeOne},
      {"upright, no flags", &upright, 0, 0},
      {"upright, Chinese", &upright, wrendle::kRangeChinese, 0},
      {"level, Chinese", &level, wrendle::kRangeChinese, kernel::kShapeCross},
      {"level, digits", &level, wrendle::kRangeDigits, 0},
      {"dot, letters", &dot, wrendle::kRangeLetters, kernel::kShapeDot},
      {"dot, Chinese", &dot, wrendle::kRangeChinese, 0},
      {"enter, no flags", &enter, 0, wrendle::kGestureEnter},
      {"enter, all flags", &enter, 0xFFFF, wrendle::kGestureEnter},
  };
  // Each list goes in as a pointer to its first entry, with the flags beside it.
  for (const Case& c : cases) EXPECT_EQ(gesture_(c.list->data(), c.flags), c.expected) << c.name;
}

TEST_F(GestureLibraryTest, RefusedCells) {
  Stroke stroke = Polyline({{300, 100}, {300, 300}, {100, 300}});
  // Pads the stroke with copies of its last point up to 1023 points, leaving the shape unchanged,
  // so only the count differs in the next call.
  stroke.resize(1023, stroke.back());
  EXPECT_EQ(gesture_(ListOf({stroke}).data(), 0), wrendle::kGestureEnter) << "1023 points";
  stroke.push_back(stroke.back());
  // One point more, 1024, and the cell is refused with 0.
  EXPECT_EQ(gesture_(ListOf({stroke}).data(), 0), 0) << "1024 points";
  // Three points spanning 10 by 10 pixels, which the library refuses.
  EXPECT_EQ(gesture_(ListOf({Polyline({{100, 100}, {110, 100}, {110, 110}})}).data(), 0), 0) << "10 pixels";
  EXPECT_EQ(gesture_(nullptr, 0), 0);
}

// Cells drawn as the decision table describes its shapes, with the codes it
// gives them, whatever the range flags.
TEST_F(GestureLibraryTest, DrawnGesturesGiveTheirCodes) {
  struct Case {
    const char* name;
    std::vector<Stroke> strokes;
    int expected;
  };
  // Coordinates grow downwards in y, so strokes called up move to smaller y.
  const Case cases[] = {
      {"down, then left: Enter", {Polyline({{300, 100}, {300, 300}, {100, 300}})}, wrendle::kGestureEnter},
      {"up, then right: Tab", {Polyline({{100, 300}, {100, 100}, {300, 100}})}, wrendle::kGestureTab},
      {"up and right, then down and right: Insert",
       {Polyline({{100, 300}, {200, 100}, {300, 300}})},
       wrendle::kGestureInsert},
      {"down and right, then down and left: Space",
       {Polyline({{100, 100}, {200, 200}, {100, 300}})},
       wrendle::kGestureSpace},
      {"left, then up and right: Backspace",
       {Polyline({{300, 200}, {100, 200}, {200, 100}})},
       wrendle::kGestureBackspace},
      {"left and down, down, then right: Delete",
       {Polyline({{300, 100}, {100, 200}, {100, 300}, {300, 350}})},
       wrendle::kGestureDelete},
      {"a level stroke and a head pointing right: Right arrow",
       {Polyline({{100, 200}, {300, 200}}), Polyline({{250, 150}, {300, 200}, {250, 250}})},
       wrendle::kGestureRight},
      {"an upright stroke and a head pointing up: Up arrow",
       {Polyline({{200, 300}, {200, 100}}), Polyline({{150, 150}, {200, 100}, {250, 150}})},
       wrendle::kGestureUp},
      {"a v, then right and down: Page Up",
       {Polyline({{100, 100}, {150, 200}, {200, 100}}), Polyline({{250, 100}, {300, 100}, {300, 200}})},
       wrendle::kGesturePageUp},
      {"two level strokes and a left-down, right-down tail: Escape",
       {Polyline({{100, 100}, {300, 100}}), Polyline({{100, 150}, {300, 150}}),
        Polyline({{250, 200}, {120, 300}, {300, 320}})},
       wrendle::kGestureEscape},
  };
  // Each gesture is checked with no flags and with 0xFFFF, so the range flags must not change its
  // code.
  for (const Case& c : cases) {
    const auto list = ListOf(c.strokes);
    EXPECT_EQ(gesture_(list.data(), 0), c.expected) << c.name;
    EXPECT_EQ(gesture_(list.data(), 0xFFFF), c.expected) << c.name << ", every flag";
  }
}

}  // namespace
