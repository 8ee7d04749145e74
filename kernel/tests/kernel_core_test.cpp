/*
 * Exercises KernelCore end to end for both code pages. Synthetic base dictionaries are written to
 * a temporary program folder and learned files go to a second temporary folder. Each test checks
 * recognition results, the bytes and header counts of the learned files, and the records held in
 * memory. The cases cover ranking of base records, learning and reloading, attaching and
 * converting learned dictionaries under new names, and how a failed write, an unreadable file or a
 * file of the other code page leaves the files and the kernel. Most tests begin with Make, which
 * writes the base files before creating a core; slot 1 of a core is its learned dictionary.
 */
#include "kernel/kernel_core.h"
#include "kernel/tests/code_page_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "kernel/feature_file.h"
#include "kernel/pen_ink_file.h"
#include "kernel/segment_list_file.h"
#include "kernel/tests/synthetic_dictionary.h"
#include "platform/file_access.h"
#include "tests/support/temporary_directory.h"
#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using kernel::CodePage;
using kernel::KernelCore;
using kernel_testing::Sample;

class KernelCoreTest : public ::testing::TestWithParam<CodePage> {
 protected:
  // Builds base files from `samples` with `clusters` clusters, writes them into the program folder
  // and creates a core reading both folders. A load error is reported as a test failure and gives
  // null, on which callers stop with ASSERT_TRUE.
  std::unique_ptr<KernelCore> Make(const std::vector<Sample>& samples, std::size_t clusters = 4) {
    kernel_testing::WriteBaseFiles(program_.path().string(),
                                   kernel_testing::BuildBaseFiles(GetParam(), samples, clusters));
    auto created = KernelCore::Create({GetParam(), program_.path().string(), learning_.path().string()});
    if (auto* error = std::get_if<kernel::LoadError>(&created)) {
      ADD_FAILURE() << "load error " << static_cast<int>(*error);
      return nullptr;
    }
    return std::move(std::get<std::unique_ptr<KernelCore>>(created));
  }

  // Each test gets fresh folders, so learned files of one test do not reach another.
  testing_support::TemporaryDirectory program_;
  testing_support::TemporaryDirectory learning_;
};

TEST_P(KernelCoreTest, ExactRecordRanksFirst) {
  const auto samples = kernel_testing::SyntheticSamples(GetParam(), 40, 2);
  auto core = Make(samples);
  ASSERT_TRUE(core);
  int first = 0;
  for (const Sample& sample : samples) {
    const auto codes = kernel_testing::RecognizeStrokes(*core, sample.strokes);
    ASSERT_FALSE(codes.empty());
    // A sample counts only when its own code is the first candidate; every sample the dictionary
    // was built from must pass.
    if (codes[0] == sample.code) ++first;
  }
  EXPECT_EQ(first, static_cast<int>(samples.size()));
}

// A character that the base dictionary does not hold.
constexpr std::uint32_t kNewCharacter = 500;

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  // An unreadable or absent file reads as no bytes, for which HeaderCount gives -1.
  return platform::ReadWholeFile(path).value_or(std::vector<std::uint8_t>{});
}

std::int32_t HeaderCount(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 32) return -1;
  // The record count sits little-endian at bytes 28 to 31 of the header; fewer than 32 bytes give
  // -1.
  return static_cast<std::int32_t>(bytes[28] | bytes[29] << 8 | bytes[30] << 16 | bytes[31] << 24);
}

TEST_P(KernelCoreTest, LearnedCharacterIsRecognizedAfterReload) {
  const auto samples = kernel_testing::SyntheticSamples(GetParam(), 20, 2);
  const auto strokes = kernel_testing::SyntheticCharacter(kNewCharacter, 0);
  const std::uint16_t code = kernel_testing::CharacterCode(GetParam(), kNewCharacter);
  {
    // The core lives only in this block, so it is destroyed before the files are checked and a
    // second core reads them.
    auto core = Make(samples);
    ASSERT_TRUE(core);
    ASSERT_EQ(core->slots().size(), 2u);
    EXPECT_EQ(core->slots()[1]->record_count(), 0u);
    ASSERT_TRUE(core->Learn(strokes, code));
    EXPECT_EQ(kernel_testing::RecognizeStrokes(*core, strokes).at(0), code);
  }
  // Both learned files count the one learned record in their headers.
  EXPECT_EQ(HeaderCount(FileBytes(learning_.File("tlrnst0.dbs"))), 1);
  EXPECT_EQ(HeaderCount(FileBytes(learning_.File("tlrnsg0.dbs"))), 1);
  auto reloaded = KernelCore::Create({GetParam(), program_.path().string(), learning_.path().string()});
  auto& core = std::get<std::unique_ptr<KernelCore>>(reloaded);
  ASSERT_EQ(core->slots()[1]->record_count(), 1u);
  // Learned records are numbered after the base ones: the first learned record's index equals the
  // number of base samples.
  EXPECT_EQ(core->slots()[1]->base_index(), static_cast<std::int32_t>(samples.size()));
  EXPECT_EQ(kernel_testing::RecognizeStrokes(*core, strokes).at(0), code);
  // The pen ink holds the list as given: code, entry count, entries.
  const auto ink = FileBytes(learning_.File("tpenink.dbs"));
  // Two bytes of code and two of count, then four bytes for each entry.
  ASSERT_EQ(ink.size(), 4 + strokes.size() * 4);
  EXPECT_EQ(ink[0] | ink[1] << 8, code);
  EXPECT_EQ(static_cast<std::size_t>(ink[2] | ink[3] << 8), strokes.size());
}

// Two level strokes (the character "two"), 100 by 50 pixels: two segments
// (at most four, so the quick pass's stay), scaled by 80 / 101 onto the grid,
// joined to nothing. They are stored as they are, whatever cell was
// recognized before: here a zigzag of six segments, whose count would
// otherwise call for the ligature passes.
TEST_P(KernelCoreTest, LearningStoresTheSegmentsOfTheLearnedCell) {
  auto core = Make(kernel_testing::SyntheticSamples(GetParam(), 10, 1));
  ASSERT_TRUE(core);
  wrendle::StrokeListBuilder zigzag;
  zigzag.AddStroke({{0, 0}, {100, 50}, {0, 100}, {100, 150}, {0, 200}, {100, 250}, {0, 300}});
  const auto zigzag_list = zigzag.Build();
  const auto zigzag_cell = kernel::TakeCell(*wrendle::StrokeListView::Parse(zigzag_list));
  // The zigzag's own quick pass keeps all six segments.
  ASSERT_EQ(core->QuickSegments(*zigzag_cell).segments.size(), 6u);
  // The candidates are not used; only the fact that this cell was recognized matters here.
  kernel_testing::RecognizeStrokes(*core, zigzag_list);

  wrendle::StrokeListBuilder two;
  std::vector<wrendle::StrokeEntry> upper, lower;
  // Eleven points per stroke from x 0 to 100, the upper at y 0 and the lower at y 50, giving the
  // 100 by 50 box.
  for (int x = 0; x <= 100; x += 10) {
    upper.push_back({x, 0});
    lower.push_back({x, 50});
  }
  two.AddStroke(upper).AddStroke(lower);
  ASSERT_TRUE(core->Learn(two.Build(), 0x40A4));
  const auto lists = core->SegmentListsOf(core->slots()[1]->base_index());
  ASSERT_EQ(lists.size(), 1u);
  // On the grid, x 0 and 100 land on 1 and 80, and y 0 and 50 on 1 and 40; the last field of each
  // segment is 0.
  const std::vector<kernel::SegmentRecord> expected = {{1, 1, 80, 1, 0}, {1, 40, 80, 40, 0}};
  EXPECT_EQ(lists[0], expected);
}

TEST_P(KernelCoreTest, LearningRefusesTooSmallCell) {
  auto core = Make(kernel_testing::SyntheticSamples(GetParam(), 5, 1));
  ASSERT_TRUE(core);
  // Two points a few pixels apart make a cell too small to learn, and the refusal writes not even
  // the pen ink.
  const auto dot = wrendle::StrokeListBuilder().AddStroke({{10, 10}, {15, 14}}).Build();
  EXPECT_FALSE(core->Learn(dot, 0x40A4));
  EXPECT_FALSE(platform::FileExists(learning_.File("tpenink.dbs")));
}

TEST_P(KernelCoreTest, AttachOfMissingFilesGivesEmptyDictionaryUnderNewNames) {
  auto core = Make(kernel_testing::SyntheticSamples(GetParam(), 5, 1));
  ASSERT_TRUE(core);
  // The names go in the order features, segment lists, pen ink and a fourth file. None of these
  // files exist yet, and attaching them still succeeds with an empty learned dictionary.
  const auto result = core->AttachLearn({"userst.dbs", "usersg.dbs", "userink.dbs", "usercls.dbs"});
  EXPECT_EQ(result.error, kernel::LoadError::kNone);
  EXPECT_EQ(core->learning_names().features, "userst.dbs");
  ASSERT_TRUE(core->Learn(kernel_testing::SyntheticCharacter(kNewCharacter, 0), 0x40A4));
  EXPECT_TRUE(platform::FileExists(learning_.File("userst.dbs")));
  EXPECT_TRUE(platform::FileExists(learning_.File("usersg.dbs")));
  EXPECT_TRUE(platform::FileExists(learning_.File("userink.dbs")));
  // The learned record went only under the new names; the earlier feature file name was not
  // created.
  EXPECT_FALSE(platform::FileExists(learning_.File("tlrnst0.dbs")));
  // Empty changes keep every current name and reload the record just learned from the new files.
  EXPECT_EQ(core->AttachLearn({}).error, kernel::LoadError::kNone);
  EXPECT_EQ(core->slots()[1]->record_count(), 1u);
}

// The names are taken before the files are read; a failed attach leaves no
// learned dictionary at all, so that nothing of the previous user's is
// written under the new user's names or the new user's ink under the old.
TEST_P(KernelCoreTest, FailedAttachLeavesTheKernelWhollyOnTheNewUser) {
  auto core = Make(kernel_testing::SyntheticSamples(GetParam(), 5, 1));
  ASSERT_TRUE(core);
  ASSERT_TRUE(core->Learn(kernel_testing::SyntheticCharacter(kNewCharacter, 0), 0x40A4));
  const std::vector<std::vector<std::uint8_t>> first_user = {FileBytes(learning_.File("tlrnst0.dbs")),
                                                             FileBytes(learning_.File("tlrnsg0.dbs")),
                                                             FileBytes(learning_.File("tpenink.dbs"))};
  auto cut = first_user[0];
  // One byte short makes the feature file unreadable, as the kShortRead below shows.
  cut.resize(cut.size() - 1);
  platform::WriteWholeFile(learning_.File("broken.dbs"), cut);
  // The fourth name is null and so is kept; the three others are taken even though loading fails.
  const auto result = core->AttachLearn({"broken.dbs", "brokensg.dbs", "brokink.dbs", std::nullopt});
  EXPECT_EQ(result.error, kernel::LoadError::kShortRead);
  EXPECT_EQ(core->learning_names().features, "broken.dbs");
  EXPECT_EQ(core->learning_names().segment_lists, "brokensg.dbs");
  EXPECT_EQ(core->learning_names().pen_ink, "brokink.dbs");
  EXPECT_EQ(core->learning_names().fourth, "tlrncls.dbs") << "a null name keeps the current one";
  EXPECT_EQ(core->slots().size(), 1u) << "no learned dictionary";

  // Learning still reports success without a learned dictionary: only the pen ink is written,
  // under the new name, and no file of either user is changed or created beside it.
  ASSERT_TRUE(core->Learn(kernel_testing::SyntheticCharacter(kNewCharacter + 1, 0), 0x41A4));
  EXPECT_EQ(FileBytes(learning_.File("tlrnst0.dbs")), first_user[0]);
  EXPECT_EQ(FileBytes(learning_.File("tlrnsg0.dbs")), first_user[1]);
  EXPECT_EQ(FileBytes(learning_.File("tpenink.dbs")), first_user[2]);
  EXPECT_EQ(FileBytes(learning_.File("broken.dbs")), cut) << "the unreadable file is not written over";
  EXPECT_FALSE(platform::FileExists(learning_.File("brokensg.dbs")));
  EXPECT_TRUE(platform::FileExists(learning_.File("brokink.dbs"))) << "the new user's ink is kept";
}

// Learning and conversion write both learned files in full before either
// replaces its old file; when the second can't be replaced, the first is put
// back, and memory keeps what the files hold.
TEST_P(KernelCoreTest, ASegmentListFileThatCannotBeReplacedLeavesBothOldFiles) {
  const auto strokes = kernel_testing::SyntheticCharacter(kNewCharacter, 0);
  const std::uint16_t code = kernel_testing::CharacterCode(GetParam(), kNewCharacter);
  // Each write path runs on the same setup: one learned record, then a folder standing where the
  // segment-list file was.
  const std::vector<std::pair<const char*, std::function<void(KernelCore&)>>> writes = {
      {"learning", [](KernelCore& core) {
         // The result is not checked; the files and memory afterwards show the failure.
         core.Learn(kernel_testing::SyntheticCharacter(kNewCharacter + 1, 0), 0x41A4);
       }},
      {"conversion",
       [this](KernelCore& core) {
         // Ink the dictionary does not hold yet: the rebuilt files differ.
         platform::AppendToFile(learning_.File("tpenink.dbs"),
                                kernel::SerializeInkRecord(0x41A4, kernel_testing::SyntheticCharacter(kNewCharacter + 1, 0)));
         EXPECT_FALSE(core.ConvertLearn({}));
       }},
  };
  for (const auto& [name, write] : writes) {
    SCOPED_TRACE(name);
    // Each round starts without learned files, so the first Learn creates both anew.
    for (const char* file : {"tlrnst0.dbs", "tlrnsg0.dbs", "tpenink.dbs"}) platform::RemoveFile(learning_.File(file));
    auto core = Make(kernel_testing::SyntheticSamples(GetParam(), 10, 1));
    ASSERT_TRUE(core);
    ASSERT_TRUE(core->Learn(strokes, code));
    // The feature file as that first learning wrote it, to compare after the failed write.
    const auto features = FileBytes(learning_.File("tlrnst0.dbs"));
    // In the segment-list file's place, something no rename replaces.
    platform::RemoveFile(learning_.File("tlrnsg0.dbs"));
    std::filesystem::create_directories(learning_.File("tlrnsg0.dbs") + "/held");
    write(*core);
    EXPECT_EQ(FileBytes(learning_.File("tlrnst0.dbs")), features);
    // Neither the replacement copy nor the kept old copy of the feature file remains once it is
    // put back.
    EXPECT_FALSE(platform::FileExists(learning_.File("tlrnst0.dbs.new")));
    EXPECT_FALSE(platform::FileExists(learning_.File("tlrnst0.dbs.old")));
    // Memory keeps the record learned before the failed write, matching what the files hold.
    EXPECT_EQ(core->slots()[1]->record_count(), 1u);
    EXPECT_EQ(kernel_testing::RecognizeStrokes(*core, strokes).at(0), code);
    // Clears the folder so the next round can start over.
    std::filesystem::remove_all(learning_.File("tlrnsg0.dbs"));
  }
}

#if defined(_WIN32)
// Another program holds the learned feature file open and lets no one read
// it while the kernel starts: the file is not taken for missing, so the
// corrections that follow, once the file is free again, write no new
// dictionary over it.
TEST_P(KernelCoreTest, ALearnedFileHeldOpenAtStartKeepsEveryRecord) {
  const auto samples = kernel_testing::SyntheticSamples(GetParam(), 10, 1);
  {
    auto core = Make(samples);
    ASSERT_TRUE(core);
    // Three learned records, so the feature header counts 3.
    for (std::uint32_t i = 0; i < 3; ++i)
      ASSERT_TRUE(core->Learn(kernel_testing::SyntheticCharacter(kNewCharacter + i, 0),
                              kernel_testing::CharacterCode(GetParam(), kNewCharacter + i)));
  }
  const auto features = FileBytes(learning_.File("tlrnst0.dbs"));
  const auto lists = FileBytes(learning_.File("tlrnsg0.dbs"));
  ASSERT_EQ(HeaderCount(features), 3);
  // Share mode 0 makes every other open of the file fail until this handle is closed.
  HANDLE held = CreateFileA(learning_.File("tlrnst0.dbs").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  auto created = KernelCore::Create({GetParam(), program_.path().string(), learning_.path().string()});
  // The handle is closed right after creation, so the Learn below finds the file readable again.
  CloseHandle(held);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<KernelCore>>(created));
  auto& core = std::get<std::unique_ptr<KernelCore>>(created);
  // The held file was not read, so the kernel runs on the base dictionary alone.
  EXPECT_EQ(core->slots().size(), 1u) << "no learned dictionary";
  // Learning a base sample then leaves both learned files byte for byte as before, with all three
  // records kept.
  ASSERT_TRUE(core->Learn(samples[0].strokes, samples[0].code));
  EXPECT_EQ(FileBytes(learning_.File("tlrnst0.dbs")), features);
  EXPECT_EQ(FileBytes(learning_.File("tlrnsg0.dbs")), lists);
}
#endif

TEST_P(KernelCoreTest, FileOfOtherCodePageIsNeitherAttachedNorConverted) {
  auto core = Make(kernel_testing::SyntheticSamples(GetParam(), 5, 1));
  ASSERT_TRUE(core);
  const CodePage other = GetParam() == CodePage::kBig5 ? CodePage::kGb2312 : CodePage::kBig5;
  const auto layout = kernel_testing::TestLayout(other);
  // A feature file with no records, laid out for the other code page.
  const auto foreign = kernel::WriteFeatureFile(other, layout.bounds, layout.fine_divisors, {});
  platform::WriteWholeFile(learning_.File("other.dbs"), foreign);
  platform::WriteWholeFile(learning_.File("otherink.dbs"), {});
  const kernel::LearningNameChanges names{"other.dbs", "othersg.dbs", "otherink.dbs", std::nullopt};
  const auto result = core->AttachLearn(names);
  // Refused as a mismatch and not offered for conversion; conversion refuses it too and leaves it
  // untouched.
  EXPECT_EQ(result.error, kernel::LoadError::kMismatch);
  EXPECT_FALSE(result.convertible);
  EXPECT_FALSE(core->ConvertLearn(names));
  EXPECT_EQ(FileBytes(learning_.File("other.dbs")), foreign);
}

// A learned feature file that does not load as this kernel's, of an older
// layout or cut short of its header (which names no other character set
// either), is rebuilt from the pen ink.
TEST_P(KernelCoreTest, AnUnloadableLearnedFileIsConvertedFromThePenInk) {
  auto core = Make(kernel_testing::SyntheticSamples(GetParam(), 10, 1));
  ASSERT_TRUE(core);
  const auto strokes = kernel_testing::SyntheticCharacter(kNewCharacter, 0);
  const std::uint16_t code = kernel_testing::CharacterCode(GetParam(), kNewCharacter);
  ASSERT_TRUE(core->Learn(strokes, code));
  auto layout = kernel_testing::TestLayout(GetParam());
  // One changed fine divisor makes the layout differ from this kernel's.
  layout.fine_divisors[7] += 1;
  auto cut = FileBytes(learning_.File("tlrnst0.dbs"));
  // 100 bytes, shorter than a full header.
  cut.resize(100);
  const std::pair<const char*, std::vector<std::uint8_t>> files[] = {
      {"older layout", kernel::WriteFeatureFile(GetParam(), layout.bounds, layout.fine_divisors, {})},
      {"cut short", cut},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    platform::WriteWholeFile(learning_.File("tlrnst0.dbs"), bytes);
    const auto result = core->AttachLearn({});
    EXPECT_EQ(result.error, kernel::LoadError::kMismatch);
    EXPECT_TRUE(result.convertible);
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    EXPECT_TRUE(core->ConvertLearn({}, [&](std::size_t done, std::size_t total) {
      progress.push_back({done, total});
    }));
    // One ink record gives a report of (0, 1) and then one of (1, 1).
    EXPECT_EQ(progress, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {1, 1}}));
    // After conversion the same names attach cleanly, holding the one record rebuilt from the ink.
    EXPECT_EQ(core->AttachLearn({}).error, kernel::LoadError::kNone);
    ASSERT_EQ(core->slots()[1]->record_count(), 1u);
    EXPECT_EQ(kernel_testing::RecognizeStrokes(*core, strokes).at(0), code);
  }
}

// A learned segment-list file keeps its lists per record: each learned
// record fills all of them, the first with the cell's segments.
TEST_P(KernelCoreTest, LearningKeepsTheListsPerRecordOfTheLearnedFile) {
  auto core = Make(kernel_testing::SyntheticSamples(GetParam(), 5, 1));
  ASSERT_TRUE(core);
  const auto layout = kernel_testing::TestLayout(GetParam());
  const kernel::FeatureRecord record{std::vector<std::uint8_t>(layout.fine_divisors.size(), 7),
                                     kernel_testing::CharacterCode(GetParam(), 0)};
  platform::WriteWholeFile(
      learning_.File("tlrnst0.dbs"),
      kernel::WriteFeatureFile(GetParam(), layout.bounds, layout.fine_divisors, {&record, 1}));
  // Twenty lists for the one stored record, only the first of them with a segment.
  std::vector<kernel::SegmentList> lists(20);
  lists[0] = {{10, 10, 70, 10, 0}};
  platform::WriteWholeFile(learning_.File("tlrnsg0.dbs"),
                           kernel::WriteSegmentListFile(GetParam(), 20, 5, 1, lists));
  // The attached file keeps its 20 lists per record.
  ASSERT_EQ(core->AttachLearn({}).error, kernel::LoadError::kNone);
  const auto strokes = kernel_testing::SyntheticCharacter(kNewCharacter, 0);
  ASSERT_TRUE(core->Learn(strokes, kernel_testing::CharacterCode(GetParam(), kNewCharacter)));
  const auto parsed = kernel::ParseSegmentListFile(FileBytes(learning_.File("tlrnsg0.dbs")), GetParam());
  ASSERT_TRUE(std::holds_alternative<kernel::SegmentListFile>(parsed));
  const auto& file = std::get<kernel::SegmentListFile>(parsed);
  EXPECT_EQ(file.lists_per_record, 20);
  EXPECT_EQ(file.header.record_count, 2);
  // The learned record is record 1, so its lists are entries 20 to 39 (k / L = 1): entry 20 holds
  // the cell's segments and entry 39 stays empty, while the stored record's lists are kept.
  ASSERT_EQ(file.lists.size(), 40u);
  EXPECT_EQ(file.lists[0], lists[0]);
  EXPECT_FALSE(file.lists[20].empty());
  EXPECT_TRUE(file.lists[39].empty());
  EXPECT_EQ(core->slots()[1]->record_count(), 2u);
}

// A learned segment-list file without lists describes no record by its
// lists per record, however many it names: the first learning writes it
// with the kernel's own, one.
TEST_P(KernelCoreTest, AnEmptyLearnedFileTakesOneListPerRecord) {
  auto core = Make(kernel_testing::SyntheticSamples(GetParam(), 5, 1));
  ASSERT_TRUE(core);
  platform::WriteWholeFile(learning_.File("tlrnsg0.dbs"),
                           kernel::WriteSegmentListFile(GetParam(), 0x7FFFFFFF, 5, 1, {}));
  ASSERT_EQ(core->AttachLearn({}).error, kernel::LoadError::kNone);
  const auto strokes = kernel_testing::SyntheticCharacter(kNewCharacter, 0);
  const std::uint16_t code = kernel_testing::CharacterCode(GetParam(), kNewCharacter);
  ASSERT_TRUE(core->Learn(strokes, code));
  const auto parsed = kernel::ParseSegmentListFile(FileBytes(learning_.File("tlrnsg0.dbs")), GetParam());
  ASSERT_TRUE(std::holds_alternative<kernel::SegmentListFile>(parsed));
  // Rewritten with L = 1 and one list for the one learned record.
  EXPECT_EQ(std::get<kernel::SegmentListFile>(parsed).lists_per_record, 1);
  EXPECT_EQ(std::get<kernel::SegmentListFile>(parsed).lists.size(), 1u);
  EXPECT_EQ(kernel_testing::RecognizeStrokes(*core, strokes).at(0), code);
}

// Several lists per record out of step with the records (the segment-list
// file holds fewer than the feature file's records need): learning fails as
// a failed write does, and leaves both files as they were.
TEST_P(KernelCoreTest, LearningIntoListsOutOfStepChangesNothing) {
  auto core = Make(kernel_testing::SyntheticSamples(GetParam(), 5, 1));
  ASSERT_TRUE(core);
  const auto layout = kernel_testing::TestLayout(GetParam());
  const std::vector<kernel::FeatureRecord> records(2,
                                                   {std::vector<std::uint8_t>(layout.fine_divisors.size(), 7),
                                                    kernel_testing::CharacterCode(GetParam(), 0)});
  const auto features = kernel::WriteFeatureFile(GetParam(), layout.bounds, layout.fine_divisors, records);
  // L = 1000 with 1000 lists makes a header of 1 record, against the feature file's 2.
  const auto lists =
      kernel::WriteSegmentListFile(GetParam(), 1000, 5, 1, std::vector<kernel::SegmentList>(1000));
  platform::WriteWholeFile(learning_.File("tlrnst0.dbs"), features);
  platform::WriteWholeFile(learning_.File("tlrnsg0.dbs"), lists);
  ASSERT_EQ(core->AttachLearn({}).error, kernel::LoadError::kNone);
  const auto strokes = kernel_testing::SyntheticCharacter(kNewCharacter, 0);
  // The result is not checked; the unchanged files and count show the refusal.
  core->Learn(strokes, kernel_testing::CharacterCode(GetParam(), kNewCharacter));
  EXPECT_EQ(FileBytes(learning_.File("tlrnst0.dbs")), features);
  EXPECT_EQ(FileBytes(learning_.File("tlrnsg0.dbs")), lists);
  // Memory keeps the two stored records; the new one was not added.
  EXPECT_EQ(core->slots()[1]->record_count(), 2u);
}

TEST_P(KernelCoreTest, ConversionThatCannotWriteKeepsTheOldFiles) {
  auto core = Make(kernel_testing::SyntheticSamples(GetParam(), 10, 1));
  ASSERT_TRUE(core);
  const auto strokes = kernel_testing::SyntheticCharacter(kNewCharacter, 0);
  const std::uint16_t code = kernel_testing::CharacterCode(GetParam(), kNewCharacter);
  ASSERT_TRUE(core->Learn(strokes, code));
  auto layout = kernel_testing::TestLayout(GetParam());
  layout.fine_divisors[7] += 1;
  platform::WriteWholeFile(learning_.File("tlrnst0.dbs"),
                           kernel::WriteFeatureFile(GetParam(), layout.bounds, layout.fine_divisors, {}));
  // A three-byte fourth file, which this failed conversion leaves and a successful one removes, as
  // the empty-ink test below shows.
  platform::WriteWholeFile(learning_.File("tlrncls.dbs"), std::vector<std::uint8_t>{1, 2, 3});
  const auto features = FileBytes(learning_.File("tlrnst0.dbs"));
  const auto lists = FileBytes(learning_.File("tlrnsg0.dbs"));
  // The rebuilt segment-list file can't be written (as on a full disk).
  std::filesystem::create_directory(learning_.File("tlrnsg0.dbs.new"));
  EXPECT_FALSE(core->ConvertLearn({}));
  EXPECT_EQ(FileBytes(learning_.File("tlrnst0.dbs")), features);
  EXPECT_EQ(FileBytes(learning_.File("tlrnsg0.dbs")), lists);
  EXPECT_TRUE(platform::FileExists(learning_.File("tlrncls.dbs")));
  // No replacement feature file remains either.
  EXPECT_FALSE(platform::FileExists(learning_.File("tlrnst0.dbs.new")));

  std::filesystem::remove(learning_.File("tlrnsg0.dbs.new"));
  EXPECT_TRUE(core->ConvertLearn({})) << "the old files can still be converted";
  EXPECT_EQ(kernel_testing::RecognizeStrokes(*core, strokes).at(0), code);
}

TEST_P(KernelCoreTest, ConvertingEmptyPenInkGivesEmptyFiles) {
  auto core = Make(kernel_testing::SyntheticSamples(GetParam(), 5, 1));
  ASSERT_TRUE(core);
  platform::WriteWholeFile(learning_.File("tpenink.dbs"), {});
  platform::WriteWholeFile(learning_.File("tlrncls.dbs"), std::vector<std::uint8_t>{1, 2, 3});
  int calls = 0;
  // Empty ink holds no records, so progress is never reported; both learned files are still
  // written with a count of 0, and the fourth file is removed.
  EXPECT_TRUE(core->ConvertLearn({}, [&](std::size_t, std::size_t) { ++calls; }));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(HeaderCount(FileBytes(learning_.File("tlrnst0.dbs"))), 0);
  EXPECT_EQ(HeaderCount(FileBytes(learning_.File("tlrnsg0.dbs"))), 0);
  EXPECT_FALSE(platform::FileExists(learning_.File("tlrncls.dbs")));
}

TEST_P(KernelCoreTest, ConvertingMissingPenInkFailsUnderTheNewNames) {
  auto core = Make(kernel_testing::SyntheticSamples(GetParam(), 5, 1));
  ASSERT_TRUE(core);
  ASSERT_TRUE(core->Learn(kernel_testing::SyntheticCharacter(kNewCharacter, 0), 0x40A4));
  const auto features = FileBytes(learning_.File("tlrnst0.dbs"));
  // Only the pen-ink name changes. That file does not exist, so conversion fails, yet it keeps the
  // new name and leaves the learned feature file and record in place.
  EXPECT_FALSE(core->ConvertLearn({std::nullopt, std::nullopt, "none.dbs", std::nullopt}));
  EXPECT_EQ(core->learning_names().pen_ink, "none.dbs");
  EXPECT_EQ(FileBytes(learning_.File("tlrnst0.dbs")), features) << "nothing deleted";
  EXPECT_EQ(core->slots()[1]->record_count(), 1u);
}

TEST_P(KernelCoreTest, ConvertingMixedPenInkLearnsTheUsableRecords) {
  auto core = Make(kernel_testing::SyntheticSamples(GetParam(), 10, 1));
  ASSERT_TRUE(core);
  const auto good = kernel_testing::SyntheticCharacter(kNewCharacter, 0);
  const auto second = kernel_testing::SyntheticCharacter(kNewCharacter + 1, 0);
  const std::vector<wrendle::StrokeEntry> malformed = {{5, 0}, {1, 1}, {0, 0}};
  const std::vector<wrendle::StrokeEntry> too_long(5001, wrendle::StrokeEntry{0, 0});
  std::vector<std::uint8_t> ink;
  auto add = [&](std::uint16_t code, const std::vector<wrendle::StrokeEntry>& entries) {
    const auto record = kernel::SerializeInkRecord(code, entries);
    ink.insert(ink.end(), record.begin(), record.end());
  };
  // Ink in order: a good record, an empty one, a malformed one, one of 5001 entries, a second good
  // one, and then the first 10 bytes of another.
  add(0x4101, good);
  add(0x4102, {});
  add(0x4103, malformed);
  add(0x4104, too_long);
  add(0x4105, second);
  const auto tail = kernel::SerializeInkRecord(0x4106, good);
  ink.insert(ink.end(), tail.begin(), tail.begin() + 10);
  platform::WriteWholeFile(learning_.File("tpenink.dbs"), ink);
  std::size_t total = 0;
  EXPECT_TRUE(core->ConvertLearn({}, [&](std::size_t, std::size_t all) { total = all; }));
  // Progress names 4 records in all, and only the two good ones are learned, in the order of the
  // ink.
  EXPECT_EQ(total, 4u);
  const auto& learned = *core->slots()[1];
  ASSERT_EQ(learned.record_count(), 2u);
  EXPECT_EQ(learned.Code(learned.base_index()), 0x4101);
  EXPECT_EQ(learned.Code(learned.base_index() + 1), 0x4105);
  // The segment-list header counts the same 2 records as the learned dictionary.
  EXPECT_EQ(HeaderCount(FileBytes(learning_.File("tlrnsg0.dbs"))), 2);
}

TEST_P(KernelCoreTest, CodeInBothDictionariesAppearsOnce) {
  const auto samples = kernel_testing::SyntheticSamples(GetParam(), 10, 1);
  auto core = Make(samples);
  ASSERT_TRUE(core);
  // A base sample learned again holds its code in both dictionaries, yet the candidates list it
  // once, first.
  ASSERT_TRUE(core->Learn(samples[4].strokes, samples[4].code));
  const auto codes = kernel_testing::RecognizeStrokes(*core, samples[4].strokes);
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes[0], samples[4].code);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), samples[4].code), 1);
}

TEST_P(KernelCoreTest, RangeFilterCanRejectEveryCandidate) {
  const auto samples = kernel_testing::SyntheticSamples(GetParam(), 10, 1);
  auto core = Make(samples);
  ASSERT_TRUE(core);
  // With only the digit range allowed, every candidate for the first sample is filtered out and
  // the list is empty.
  core->set_range_flags(kernel::kRangeDigits);
  EXPECT_TRUE(kernel_testing::RecognizeStrokes(*core, samples[0].strokes).empty());
}

TEST_P(KernelCoreTest, MissingBaseFileFailsCreation) {
  kernel_testing::WriteBaseFiles(
      program_.path().string(),
      kernel_testing::BuildBaseFiles(GetParam(), kernel_testing::SyntheticSamples(GetParam(), 3, 1), 1));
  // With one base file removed, creation fails as absent instead of loading part of the base.
  platform::RemoveFile(program_.File("bqothcla.dbs"));
  auto created = KernelCore::Create({GetParam(), program_.path().string(), learning_.path().string()});
  ASSERT_TRUE(std::holds_alternative<kernel::LoadError>(created));
  EXPECT_EQ(std::get<kernel::LoadError>(created), kernel::LoadError::kMissing);
}

TEST_P(KernelCoreTest, BaseOfOtherCodePageIsRefused) {
  const CodePage other = GetParam() == CodePage::kBig5 ? CodePage::kGb2312 : CodePage::kBig5;
  kernel_testing::WriteBaseFiles(
      program_.path().string(),
      kernel_testing::BuildBaseFiles(other, kernel_testing::SyntheticSamples(other, 3, 1), 1));
  // Base files built for the other code page make creation fail as a mismatch.
  auto created = KernelCore::Create({GetParam(), program_.path().string(), learning_.path().string()});
  ASSERT_TRUE(std::holds_alternative<kernel::LoadError>(created));
  EXPECT_EQ(std::get<kernel::LoadError>(created), kernel::LoadError::kMismatch);
}

// Cells whose box has no height or no width, or whose strokes are single
// points, still have features of their own: each is recognized as the
// record made of it, written again a little larger and elsewhere.
TEST_P(KernelCoreTest, DegenerateCellsAreRecognizedAsThemselves) {
  // Twelve single-point strokes on three rows: at scale 10, x steps by 20 and y by 30.
  const auto dots = [](int scale, int shift) {
    wrendle::StrokeListBuilder builder;
    for (int i = 0; i < 12; ++i)
      builder.AddStroke({{shift + i * 20 * scale / 10, shift + (i % 3) * 30 * scale / 10}});
    return builder.Build();
  };
  const auto cells = [&](int scale, int shift) {
    // at(v) = shift + v x scale / 10, so at scale 12 and shift 37 the value 100 lands on 157.
    const auto at = [&](int v) { return shift + v * scale / 10; };
    // A level stroke with no height, an upright one with no width, the dots, and a slant with
    // repeated points.
    return std::vector<std::vector<wrendle::StrokeEntry>>{
        wrendle::StrokeListBuilder()
            .AddStroke({{at(0), at(100)}, {at(50), at(100)}, {at(300), at(100)}})
            .Build(),
        wrendle::StrokeListBuilder().AddStroke({{at(40), at(0)}, {at(40), at(300)}}).Build(),
        dots(scale, shift),
        wrendle::StrokeListBuilder()
            .AddStroke({{at(0), at(0)}, {at(0), at(0)}, {at(90), at(90)}, {at(90), at(90)}})
            .Build(),
    };
  };
  std::vector<Sample> samples;
  const auto written = cells(10, 0);
  for (std::size_t i = 0; i < written.size(); ++i)
    samples.push_back({kernel_testing::CharacterCode(GetParam(), static_cast<std::uint32_t>(i)), written[i]});
  // The base is built with one cluster for the four records.
  auto core = Make(samples, 1);
  ASSERT_TRUE(core);
  const auto again = cells(12, 37);
  for (std::size_t i = 0; i < again.size(); ++i) {
    const auto view = wrendle::StrokeListView::Parse(again[i]);
    const auto cell = kernel::TakeCell(*view);
    ASSERT_TRUE(cell) << i;
    // Quick segments, analysis, matching and candidate assembly are called one by one on each
    // cell.
    const auto analysis = core->Analyze(*cell, core->QuickSegments(*cell).segments);
    const auto codes = core->AssembleCandidates(core->Match(analysis), analysis);
    ASSERT_FALSE(codes.empty()) << i;
    EXPECT_EQ(codes[0], samples[i].code) << i;
  }
}

// A learning whose segment-list file can't be written writes neither file;
// the next one stores its record in both, aligned.
TEST_P(KernelCoreTest, FailedSegmentListWriteKeepsRecordsAligned) {
  auto core = Make(kernel_testing::SyntheticSamples(GetParam(), 5, 1));
  ASSERT_TRUE(core);
  // A folder in the place of the segment-list file makes its write fail.
  std::filesystem::create_directory(learning_.path() / "tlrnsg0.dbs");
  const auto first = kernel_testing::SyntheticCharacter(kNewCharacter, 0);
  const auto second = kernel_testing::SyntheticCharacter(kNewCharacter + 1, 0);
  // Learning reports success though the segment-list write fails; neither file is written and no
  // record is kept in memory.
  ASSERT_TRUE(core->Learn(first, 0x4101));
  EXPECT_FALSE(platform::FileExists(learning_.File("tlrnst0.dbs")));
  EXPECT_EQ(core->slots()[1]->record_count(), 0u);
  // With the folder gone, the next learning writes both files.
  std::filesystem::remove(learning_.path() / "tlrnsg0.dbs");
  ASSERT_TRUE(core->Learn(second, 0x4102));
  auto reloaded = KernelCore::Create({GetParam(), program_.path().string(), learning_.path().string()});
  auto& fresh = std::get<std::unique_ptr<KernelCore>>(reloaded);
  const auto& learned = *fresh->slots()[1];
  // Only the second learning's record is stored, and the segment-list header counts just that one.
  ASSERT_EQ(learned.record_count(), 1u);
  EXPECT_EQ(HeaderCount(FileBytes(learning_.File("tlrnsg0.dbs"))), 1);
  const auto cell = kernel::TakeCell(*wrendle::StrokeListView::Parse(second));
  // The stored first list equals the segments the analysis gives for the same cell, so the segment
  // list belongs to the record beside it.
  EXPECT_EQ(fresh->SegmentListsOf(learned.base_index()).front(),
            fresh->Analyze(*cell, fresh->QuickSegments(*cell).segments).segments);
}

TEST_P(KernelCoreTest, FailedFeatureWriteLeavesFileAndCountAsTheyWere) {
  auto core = Make(kernel_testing::SyntheticSamples(GetParam(), 5, 1));
  ASSERT_TRUE(core);
  ASSERT_TRUE(core->Learn(kernel_testing::SyntheticCharacter(kNewCharacter, 0), 0x4101));
  const auto before = FileBytes(learning_.File("tlrnst0.dbs"));
  // The replacement file cannot be made while a folder holds its name.
  std::filesystem::create_directory(learning_.path() / "tlrnst0.dbs.new");
  // The result is not checked; the file bytes and the count show that nothing changed.
  core->Learn(kernel_testing::SyntheticCharacter(kNewCharacter + 1, 0), 0x4102);
  EXPECT_EQ(FileBytes(learning_.File("tlrnst0.dbs")), before);
  EXPECT_EQ(core->slots()[1]->record_count(), 1u);
}

// Every test runs once for each code page, named by CodePageName.
INSTANTIATE_TEST_SUITE_P(BothCodePages, KernelCoreTest, ::testing::Values(CodePage::kBig5, CodePage::kGb2312),
                         kernel::CodePageName);

}  // namespace
