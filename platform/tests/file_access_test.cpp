/*
 * Tests the file helpers, with each test working in its own temporary directory. It covers reads
 * of missing and empty files, whole-file overwrites, appends, removal, and ReplacingFile committed
 * alone or together. It also checks text-mode line ends. On POSIX it checks a write cut short by a
 * file size limit, and on Windows a module path longer than MAX_PATH. HostProgramDirectory is
 * checked against the folder of the test executable itself.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_access.h"
#include "platform/system_info.h"
#include "tests/support/temporary_directory.h"
#if defined(_WIN32)
#include <windows.h>

#include "tests/support/executable_directory.h"
#else
#include "tests/support/file_size_limit.h"
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

class FileAccessTest : public ::testing::Test {
 protected:
  // Counts of directory entries see only this test's own files, because each fixture has its own
  // TemporaryDirectory.
  std::string Path(const std::string& name) const {
    return platform::JoinPath(directory_.path().string(), name);
  }
  testing_support::TemporaryDirectory directory_;
};

TEST_F(FileAccessTest, MissingFileIsNeitherFoundNorRead) {
  EXPECT_FALSE(platform::FileExists(Path("absent.dbs")));
  EXPECT_FALSE(platform::ReadWholeFile(Path("absent.dbs")).has_value());
  // Removing an absent file is success, not an error.
  EXPECT_TRUE(platform::RemoveFile(Path("absent.dbs")));
}

TEST_F(FileAccessTest, WriteWholeFileWritesAndOverwritesWithoutLeftovers) {
  const Bytes first{1, 2, 3, 0, 255};
  ASSERT_TRUE(platform::WriteWholeFile(Path("a.dbs"), first));
  EXPECT_EQ(platform::ReadWholeFile(Path("a.dbs")), first);
  const Bytes second{9};
  ASSERT_TRUE(platform::WriteWholeFile(Path("a.dbs"), second));
  EXPECT_EQ(platform::ReadWholeFile(Path("a.dbs")), second);
  // One entry means the overwrite left no side file beside a.dbs.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory_.path()), {}), 1);
}

TEST_F(FileAccessTest, AppendCreatesAndExtends) {
  ASSERT_TRUE(platform::AppendToFile(Path("ink.dbs"), Bytes{1, 2}));
  ASSERT_TRUE(platform::AppendToFile(Path("ink.dbs"), Bytes{3}));
  // An empty append succeeds and changes nothing.
  ASSERT_TRUE(platform::AppendToFile(Path("ink.dbs"), Bytes{}));
  EXPECT_EQ(platform::ReadWholeFile(Path("ink.dbs")), (Bytes{1, 2, 3}));
}

TEST_F(FileAccessTest, EmptyFileReadsAsEmpty) {
  // A write of zero bytes must still create the file, unlike the missing-file case.
  ASSERT_TRUE(platform::WriteWholeFile(Path("empty"), Bytes{}));
  EXPECT_TRUE(platform::FileExists(Path("empty")));
  EXPECT_EQ(platform::ReadWholeFile(Path("empty")), Bytes{});
}

TEST_F(FileAccessTest, RemoveDeletesFile) {
  ASSERT_TRUE(platform::WriteWholeFile(Path("gone"), Bytes{1}));
  EXPECT_TRUE(platform::RemoveFile(Path("gone")));
  EXPECT_FALSE(platform::FileExists(Path("gone")));
}

TEST_F(FileAccessTest, WritingIntoMissingFolderFails) {
  // Neither call creates the missing folder, and both report failure.
  EXPECT_FALSE(platform::WriteWholeFile(Path("no-such-folder/x"), Bytes{1}));
  EXPECT_FALSE(platform::AppendToFile(Path("no-such-folder/x"), Bytes{1}));
}

TEST_F(FileAccessTest, NewFileThatCannotBeCreatedLeavesTheOldFile) {
  const Bytes old{1, 2, 3};
  ASSERT_TRUE(platform::WriteWholeFile(Path("kept"), old));
  // A folder holding the name kept.new means the new file can't be created, so the write fails
  // before the old file is touched.
  std::filesystem::create_directory(Path("kept.new"));
  EXPECT_FALSE(platform::WriteWholeFile(Path("kept"), Bytes{4}));
  EXPECT_EQ(platform::ReadWholeFile(Path("kept")), old);
  EXPECT_TRUE(std::filesystem::is_directory(Path("kept.new"))) << "what held the name is left alone";
}

// Files committed together: when a later one can't take its path (here a
// folder holds it), the earlier ones are put back, old or absent as they
// were, and nothing is left beside them.
TEST_F(FileAccessTest, FilesCommittedTogetherAllStayOldWhenOneCannotBeReplaced) {
  const Bytes old{1, 2, 3};
  ASSERT_TRUE(platform::WriteWholeFile(Path("first"), old));
  // A folder with content holds the name "third", so no file can replace it, and the commit fails
  // on the third file.
  std::filesystem::create_directories(Path("third") + "/held");
  {
    platform::ReplacingFile first(Path("first")), second(Path("second")), third(Path("third"));
    // All three new files are written in full, so the failure comes only at commit.
    ASSERT_TRUE(first.Write(Bytes{4}) && second.Write(Bytes{5}) && third.Write(Bytes{6}));
    platform::ReplacingFile* const all[] = {&first, &second, &third};
    EXPECT_FALSE(platform::ReplacingFile::CommitTogether(all));
  }
  EXPECT_EQ(platform::ReadWholeFile(Path("first")), old);
  EXPECT_FALSE(platform::FileExists(Path("second")));
  // Besides the targets, this checks that no side name is left behind: neither ".new" for written
  // data nor ".old" for the replaced file.
  for (const char* left : {"first.old", "first.new", "second.new", "third.new"})
    EXPECT_FALSE(platform::FileExists(Path(left))) << left;

  // With the folder gone, the same kind of commit succeeds.
  std::filesystem::remove_all(Path("third"));
  platform::ReplacingFile first(Path("first")), third(Path("third"));
  ASSERT_TRUE(first.Write(Bytes{4}) && third.Write(Bytes{6}));
  platform::ReplacingFile* const both[] = {&first, &third};
  EXPECT_TRUE(platform::ReplacingFile::CommitTogether(both));
  EXPECT_EQ(platform::ReadWholeFile(Path("first")), Bytes{4});
  EXPECT_EQ(platform::ReadWholeFile(Path("third")), Bytes{6});
  // Two entries, first and third, with no side files left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory_.path()), {}), 2);
}

// A file opened in text mode reads back as the system writes text.
TEST_F(FileAccessTest, TextModeWritesTheSystemsLineEnds) {
  // text = true is the only option that changes the result here.
  platform::ReplacingFile file(Path("text"), {.new_path = {}, .text = true});
  ASSERT_NE(file.stream(), nullptr);
  std::fputs("a\nb\n", file.stream());
  ASSERT_TRUE(file.Commit());
#if defined(_WIN32)
  // Windows text mode writes each '\n' as "\r\n", so the 4 bytes become 6.
  EXPECT_EQ(platform::ReadWholeFile(Path("text")), (Bytes{'a', '\r', '\n', 'b', '\r', '\n'}));
#else
  EXPECT_EQ(platform::ReadWholeFile(Path("text")), (Bytes{'a', '\n', 'b', '\n'}));
#endif
}

#if !defined(_WIN32)
TEST_F(FileAccessTest, WriteThatFailsPartWayLeavesTheOldFileAndNoNewOne) {
  const Bytes old{1, 2, 3};
  ASSERT_TRUE(platform::WriteWholeFile(Path("kept"), old));
  // 64 KB of 7s against a limit of 4096 bytes, so the write must fail part-way.
  const Bytes large(64 * 1024, 7);
  // The first 4 KB reach the new file, the rest does not fit.
  EXPECT_FALSE(testing_support::RunWithFileSizeLimit(
      4096, [&] { return platform::WriteThroughNewFile(Path("kept"), Path("kept.tmp"), large); }));
  EXPECT_EQ(platform::ReadWholeFile(Path("kept")), old);
  EXPECT_FALSE(platform::FileExists(Path("kept.tmp")));
  // Exactly 4096 bytes fit the limit, so the same call succeeds in the child and replaces the
  // file.
  EXPECT_TRUE(testing_support::RunWithFileSizeLimit(4096, [&] {
    return platform::WriteThroughNewFile(Path("kept"), Path("kept.tmp"), Bytes(4096, 1));
  })) << "a write within the limit succeeds in the child";
  EXPECT_EQ(platform::ReadWholeFile(Path("kept")), Bytes(4096, 1));
}
#endif

#if defined(_WIN32)
// A module in a folder whose path is longer than MAX_PATH: its whole path,
// never one cut at MAX_PATH (a program started beside a cut path would be
// another, or none).
TEST_F(FileAccessTest, ModuleFileOfALongPathComesWhole) {
  std::filesystem::path folder = directory_.path();
  while (folder.string().size() <= MAX_PATH + 40) folder /= "a_folder_name_of_forty_characters_each__";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(testing_support::ExecutableDirectory() / "PROBE.DLL", folder / "PROBE.DLL");
  // The "\\?\" prefix lets LoadLibraryW reach a path this long.
  const HMODULE module = LoadLibraryW((L"\\\\?\\" + (folder / "PROBE.DLL").wstring()).c_str());
  ASSERT_NE(module, nullptr);
  const std::optional<std::string> file = platform::ModuleFile(module);
  FreeLibrary(module);
  ASSERT_TRUE(file);
  const std::string expected = (folder / "PROBE.DLL").string();
  ASSERT_GE(file->size(), expected.size());
  // Only the tail is compared, so any text ModuleFile puts before the expected path is allowed.
  EXPECT_EQ(file->substr(file->size() - expected.size()), expected);
  // A path this long is reached only in its "\\?\" form, which the file
  // system library does not take: the tree goes from the deepest folder up.
  EXPECT_TRUE(DeleteFileW((L"\\\\?\\" + (folder / "PROBE.DLL").wstring()).c_str()));
  // RemoveDirectoryW removes only empty folders, so the tree goes from the deepest folder up.
  for (; folder != directory_.path(); folder = folder.parent_path())
    EXPECT_TRUE(RemoveDirectoryW((L"\\\\?\\" + folder.wstring()).c_str())) << folder.string();
}
#endif

TEST(HostProgramDirectoryTest, HoldsTheRunningExecutable) {
  const std::string directory = platform::HostProgramDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_TRUE(std::filesystem::is_directory(directory));
  bool found = false;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    // The entry is matched by stem, so the executable is found with or without an extension such
    // as ".exe".
    if (entry.path().stem() == "platform_tests") found = true;
  }
  EXPECT_TRUE(found);
}

}  // namespace
