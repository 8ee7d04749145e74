#include "app/core/pane_place.h"

#include <gtest/gtest.h>

#include <vector>

namespace wrendle::app {
namespace {

constexpr Rect kScreen{0, 0, 1280, 1024};

// The full-screen layout's defaults on this screen: the pad's rows from
// (426, 341), 34 high, and a phrase pane of 211 x 195 at its stored place
// (546, 356), which lies in those rows.
constexpr Rect kPadRows{426, 341, 1280, 375};
constexpr Rect kPhrases{546, 356, 757, 551};

struct PlaceCase {
  const char* what;
  Rect wanted;
  std::vector<Rect> taken;
  Point place;
};

TEST(FreePanePlace, StoredPlaceUnlessAnotherWindowLiesThere) {
  const PlaceCase cases[] = {
      {"nothing else open", kPhrases, {}, {546, 356}},
      {"beside the pad's rows", {100, 356, 311, 551}, {kPadRows}, {100, 356}},
      {"touching the window above is not over it", {546, 375, 757, 570}, {kPadRows}, {546, 375}},
      {"in the pad's rows: below the pad", kPhrases, {kPadRows}, {546, 377}},
      // The symbols pane at its stored place (546, 400), in the phrase pane
      // placed below the pad: below the phrase pane at its full height.
      {"below each window it meets in turn",
       {546, 400, 732, 428},
       {kPadRows, {546, 377, 757, 572}},
       {546, 574}},
      {"the lowest of two it meets at once",
       {0, 100, 100, 150},
       {{0, 90, 50, 120}, {50, 90, 100, 160}},
       {0, 162}},
      {"no room below on the screen: the stored place",
       {546, 900, 757, 1000},
       {{500, 850, 800, 960}},
       {546, 900}},
  };
  for (const PlaceCase& c : cases) EXPECT_EQ(FreePanePlace(c.wanted, c.taken, kScreen), c.place) << c.what;
}

}  // namespace
}  // namespace wrendle::app
