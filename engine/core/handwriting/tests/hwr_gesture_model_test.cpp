/*
 * Tests the gesture recognizer and the gesture model. It compares the stroke distance with its
 * recurrence and checks the template file bytes against vok_testing's independent writer. It also
 * covers refused and short files, matching only among templates with the same stroke count, and
 * adding, removing and enumerating templates. Further tests check when the model writes its file
 * as it goes away.
 */
#include "engine/core/handwriting/hwr_gesture_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/files/byte_order.h"
#include "engine/core/handwriting/testing/hwr_model_writer.h"
#include "engine/core/tests/test_support.h"
#include "tests/support/temporary_directory.h"

namespace {

using testing_support::TemporaryDirectory;
using vok::InkPoint;

// Gives n evenly spaced points from (y0, x0) to (y1, x1) inclusive, using integer division; n must
// be at least 2. Line(0, 0, 0, 100, 10) has x = 0, 11, 22, … 100.
std::vector<InkPoint> Line(int y0, int x0, int y1, int x1, int n) {
  std::vector<InkPoint> points;
  for (int i = 0; i < n; ++i) {
    points.push_back({static_cast<int16_t>(y0 + (y1 - y0) * i / (n - 1)),
                      static_cast<int16_t>(x0 + (x1 - x0) * i / (n - 1))});
  }
  return points;
}

// Flattens the strokes into one point array plus counts, the layout MakeTemplate takes. A refusal
// fails the test without stopping it.
vok::GestureTemplate Template(const char* name, const std::vector<std::vector<InkPoint>>& strokes) {
  std::vector<InkPoint> points;
  std::vector<int> counts;
  for (const auto& s : strokes) {
    points.insert(points.end(), s.begin(), s.end());
    counts.push_back(static_cast<int>(s.size()));
  }
  vok::GestureTemplate t;
  EXPECT_TRUE(vok::CHWRGestureRecognizer::MakeTemplate(name, static_cast<int>(strokes.size()), counts.data(),
                                                       points.data(), &t));
  return t;
}

std::string AsString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The cost at (i, j) plus the cheapest of the three earlier cells. The first row and the first
// column only add up along one axis.
int64_t NaiveDtw(const InkPoint* a, const InkPoint* b, int i, int j) {
  const int64_t d = vok::IntegerDistance(a[i].y - b[j].y, a[i].x - b[j].x);
  if (i == 0 && j == 0) return d;
  if (i == 0) return NaiveDtw(a, b, 0, j - 1) + d;
  if (j == 0) return NaiveDtw(a, b, i - 1, 0) + d;
  return d + std::min({NaiveDtw(a, b, i - 1, j - 1), NaiveDtw(a, b, i - 1, j), NaiveDtw(a, b, i, j - 1)});
}

TEST(HwrGestureDistance, EqualsTheRecursiveDefinition) {
  std::mt19937 random(3);
  std::array<InkPoint, 32> a{};
  std::array<InkPoint, 32> b{};
  for (int trial = 0; trial < 3; ++trial) {
    for (auto& p : a)
      p = {static_cast<int16_t>(random() % 20000 - 10000), static_cast<int16_t>(random() % 20000 - 10000)};
    for (auto& p : b)
      p = {static_cast<int16_t>(random() % 20000 - 10000), static_cast<int16_t>(random() % 20000 - 10000)};
    // The recursion is exponential; memoise it through a table of the same
    // recurrence filled in the other order (columns first).
    std::array<std::array<int64_t, 32>, 32> table{};
    for (int j = 0; j < 32; ++j) {
      for (int i = 0; i < 32; ++i) {
        const int64_t d = vok::IntegerDistance(a[i].y - b[j].y, a[i].x - b[j].x);
        if (i == 0 && j == 0)
          table[i][j] = d;
        else if (i == 0)
          table[i][j] = table[i][j - 1] + d;
        else if (j == 0)
          table[i][j] = table[i - 1][j] + d;
        else
          table[i][j] = d + std::min({table[i - 1][j - 1], table[i - 1][j], table[i][j - 1]});
      }
    }
    // table[31][31] is the cost of the whole alignment. The naive recursion on a 4 × 5 prefix
    // checks that the table follows the recurrence.
    EXPECT_EQ(vok::GestureStrokeDistance(a.data(), b.data()), table[31][31]);
    EXPECT_EQ(NaiveDtw(a.data(), b.data(), 3, 4), table[3][4]);
  }
  // A stroke against itself costs zero along the diagonal.
  EXPECT_EQ(vok::GestureStrokeDistance(a.data(), a.data()), 0);
}

TEST(HwrGestureFile, GoldenRecordBytes) {
  vok::GestureTemplate t;
  t.in_use = 1;
  std::strcpy(t.name.data(), "Enter");
  t.strokes = 1;
  t.points[0][0] = {-2, 300};
  const auto file = vok_testing::WriteGestureTemplates({t});
  // The file is the 512-byte header plus one 408-byte record.
  ASSERT_EQ(file.bytes.size(), 512u + 408u);
  // The header words are free 0, then 1, the count 1, 32 points per stroke and version 3, each in
  // four little-endian bytes.
  const uint8_t header[] = {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 32, 0, 0, 0, 3, 0, 0, 0};
  EXPECT_EQ(std::memcmp(file.bytes.data(), header, sizeof header), 0);
  // The record is in_use, "Enter" padded to 16 bytes, 1 stroke, then the first point as 16-bit y
  // and x: -2 is 0xFE 0xFF and 300 is 0x2C 0x01.
  const uint8_t record[] = {1, 0, 0, 0, 'E', 'n', 't', 'e', 'r', 0, 0,    0,    0,    0,
                            0, 0, 0, 0, 0,   0,   1,   0,   0,   0, 0xFE, 0xFF, 0x2C, 0x01};
  EXPECT_EQ(std::memcmp(file.bytes.data() + 512, record, sizeof record), 0);

  vok::CHWRGestureRecognizer recognizer;
  ASSERT_TRUE(recognizer.Parse(file.bytes.data(), file.bytes.size()));
  ASSERT_EQ(recognizer.templates().size(), 1u);
  EXPECT_STREQ(recognizer.templates()[0].name.data(), "Enter");
  EXPECT_EQ(recognizer.templates()[0].points[0][0].y, -2);
  EXPECT_EQ(recognizer.templates()[0].points[0][0].x, 300);
  // The recognizer writes the same bytes back.
  EXPECT_EQ(recognizer.Serialise(), file.bytes);
}

TEST(HwrGestureFile, RefusedAndCutInputs) {
  const auto enter = Template("Enter", {Line(0, 0, 0, 100, 10)});
  vok::CHWRGestureRecognizer recognizer;
  const struct {
    const char* what;
    vok_testing::WrittenFile file;
  } refused[] = {
      {"version 2", vok_testing::WriteGestureTemplates({enter}, 2)},
      {"negative count", vok_testing::WriteGestureTemplates({enter}, 3, -1000)},
      {"31 points per stroke", vok_testing::WriteGestureTemplates({enter}, 3, 1, 31)},
  };
  for (const auto& c : refused)
    EXPECT_FALSE(recognizer.Parse(c.file.bytes.data(), c.file.bytes.size())) << c.what;
  const auto header_only = vok_testing::WriteGestureTemplates({});
  // 511 bytes is one short of the header.
  EXPECT_FALSE(recognizer.Parse(header_only.bytes.data(), 511));

  // Fewer bytes than the count promises: an empty table.
  const auto short_file = vok_testing::WriteGestureTemplates({enter}, 3, 2);
  ASSERT_TRUE(recognizer.Parse(short_file.bytes.data(), short_file.bytes.size()));
  EXPECT_TRUE(recognizer.templates().empty());
  const auto huge = vok_testing::WriteGestureTemplates({enter}, 3, 0x7FFFFFFF);
  ASSERT_TRUE(recognizer.Parse(huge.bytes.data(), huge.bytes.size()));
  EXPECT_TRUE(recognizer.templates().empty());

  // Records with 0 or 4 strokes are left out; an unterminated name is cut.
  auto zero = enter;
  zero.strokes = 0;
  auto four = enter;
  four.strokes = 4;
  auto long_name = enter;
  std::memset(long_name.name.data(), 'n', 16);
  const auto mixed = vok_testing::WriteGestureTemplates({zero, long_name, four});
  ASSERT_TRUE(recognizer.Parse(mixed.bytes.data(), mixed.bytes.size()));
  ASSERT_EQ(recognizer.templates().size(), 1u);
  // The 16-byte name without a zero keeps its first 15 characters.
  EXPECT_EQ(std::string(recognizer.templates()[0].name.data()), std::string(15, 'n'));
}

TEST(HwrGestureModel, MatchesOnlyTemplatesOfTheSameStrokeCount) {
  vok::CHWRGestureRecognizer recognizer;
  const auto right = Line(0, 0, 0, 300, 30);
  const auto down = Line(0, 0, 300, 0, 30);
  const int one[] = {30};
  const int two[] = {30, 30};
  ASSERT_EQ(recognizer.Add("Right", 1, one, right.data()), 0);
  ASSERT_EQ(recognizer.Add("Down", 1, one, down.data()), 0);
  std::string name;
  int64_t score = -1;
  // The input has 17 points while the templates have 30, and a slightly tilted line still matches
  // "Right".
  ASSERT_EQ(recognizer.Match(Line(5, 0, -5, 280, 17).data(), 1, std::array<int, 1>{17}.data(), &name, &score),
            1);
  EXPECT_EQ(name, "Right");
  EXPECT_LE(score, vok::kGestureMatchLimitPerStroke);
  std::vector<InkPoint> both(right);
  both.insert(both.end(), down.begin(), down.end());
  // No template has two strokes, so the two-stroke ink matches nothing.
  EXPECT_EQ(recognizer.Match(both.data(), 2, two, &name, &score), 0);
  // A shape far from every template does not qualify.
  std::vector<InkPoint> zigzag;
  for (int i = 0; i < 30; ++i)
    zigzag.push_back({static_cast<int16_t>(i % 2 ? 300 : 0), static_cast<int16_t>(i * 10)});
  EXPECT_EQ(recognizer.Match(zigzag.data(), 1, one, &name, &score), 0);
  // Four strokes or an empty stroke are not templates.
  const int four[] = {5, 5, 5, 5};
  EXPECT_EQ(recognizer.Add("Four", 4, four, right.data()), -3);
  const int empty[] = {0};
  EXPECT_EQ(recognizer.Add("Empty", 1, empty, right.data()), -3);
}

TEST(HwrGestureModel, AddRemoveEnumerateAndRewrite) {
  TemporaryDirectory folder;
  const std::string path = folder.File("Gestures");
  const auto right = Line(0, 0, 0, 300, 30);
  const int one[] = {30};
  {
    vok::CHWRGestureModel empty;
    std::string name;
    // A model that was never loaded refuses every call with -1.
    EXPECT_EQ(empty.AddGesture("x", 1, one, right.data()), -1);
    EXPECT_EQ(empty.RemoveGesture("x"), -1);
    EXPECT_EQ(empty.EnumGesture(0, &name), -1);
  }
  {
    vok::CHWRGestureModel model;
    // A missing file loads as an empty table and is not created until the model goes away.
    ASSERT_TRUE(model.Load(path.c_str()));  // missing: an empty table
    ASSERT_EQ(model.AddGesture("Right", 1, one, right.data()), 0);
    ASSERT_EQ(model.AddGesture("Left", 1, one, Line(0, 300, 0, 0, 30).data()), 0);
    ASSERT_EQ(model.AddGesture("Up", 1, one, Line(300, 0, 0, 0, 30).data()), 0);
    EXPECT_EQ(model.RemoveGesture("Left"), 0);
    EXPECT_EQ(model.RemoveGesture("Left"), -1);
    // The freed record is reused.
    ASSERT_EQ(model.AddGesture("Down", 1, one, Line(0, 0, 300, 0, 30).data()), 0);
    std::string name;
    EXPECT_EQ(model.EnumGesture(1, &name), 0);
    EXPECT_EQ(name, "Down");
    // Index 3 is past the three templates in use.
    EXPECT_EQ(model.EnumGesture(3, &name), -2);
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  // Written when the model went away; nothing but the file is left behind.
  vok::CHWRGestureRecognizer reread;
  const std::string bytes = folder.Read("Gestures");
  ASSERT_TRUE(reread.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_EQ(reread.templates().size(), 3u);
  EXPECT_STREQ(reread.templates()[1].name.data(), "Down");
  // The folder holds only the templates file, with no temporary file left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

  // A refused file is left as it was, even after changes are attempted.
  const auto old = vok_testing::WriteGestureTemplates({}, 2);
  folder.Write("Old", AsString(old.bytes));
  {
    vok::CHWRGestureModel model;
    EXPECT_FALSE(model.Load(folder.File("Old").c_str()));
    // After a refused load, adds are refused too, and the file is not rewritten when the model
    // goes.
    EXPECT_EQ(model.AddGesture("Right", 1, one, right.data()), -1);
  }
  EXPECT_EQ(folder.Read("Old"), AsString(old.bytes));
}

// A model saved since its last change leaves the file alone when it goes:
// what became of the file after the save stays.
TEST(HwrGestureModel, ASavedModelDoesNotWriteAgain) {
  TemporaryDirectory folder;
  const std::string path = folder.File("Gestures");
  const auto right = Line(0, 0, 0, 300, 30);
  const int one[] = {30};
  {
    vok::CHWRGestureModel model;
    ASSERT_TRUE(model.Load(path.c_str()));
    ASSERT_EQ(model.AddGesture("Right", 1, one, right.data()), 0);
    ASSERT_TRUE(model.Save());
    ASSERT_TRUE(std::filesystem::exists(path));
    // After this save the model has no unsaved changes. The second Save and the destruction write
    // nothing, so the file stays removed.
    std::filesystem::remove(path);
    EXPECT_TRUE(model.Save());
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Templates added since the load are written when the model goes; a write
// that fails is reported with the file's name.
TEST(HwrGestureModel, ATemplateFileThatCannotBeWrittenIsReported) {
  TemporaryDirectory folder;
  const std::string path = folder.File("Gestures");
  // A directory at path + ".new" makes the write fail. The error must name the file and the target
  // must not appear.
  std::filesystem::create_directory(path + ".new");
  const auto right = Line(0, 0, 0, 300, 30);
  const int one[] = {30};
  vok_test::CapturedMessages messages;
  {
    vok::CHWRGestureModel model;
    ASSERT_TRUE(model.Load(path.c_str()));
    ASSERT_EQ(model.AddGesture("Right", 1, one, right.data()), 0);
    EXPECT_FALSE(model.Save());
  }
  EXPECT_NE(messages.Errors().find("Cannot write the gesture templates [" + path + "]"), std::string::npos)
      << messages.Errors();
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
