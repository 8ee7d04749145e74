/*
 * Checks the file helpers against small files written into a temporary directory: FileOpen's
 * failure line, FileRead's short-read reports for each mode, line reading with LF and CRLF and
 * with buffers too small, big-endian integer writes and reads, length-prefixed and scrambled
 * string fields, file size and existence, and %BEGIN/%END blocks. CapturedMessages collects what
 * the helpers print on the error stream, so a test can compare the exact lines printed or count
 * them.
 */
#include "engine/core/files/file_io.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/files/byte_order.h"
#include "engine/core/tests/test_support.h"
#include "tests/support/temporary_directory.h"

namespace {

using testing_support::TemporaryDirectory;
using vok_test::Bytes;
using vok_test::CapturedMessages;
using vok_test::Occurrences;

class FileIoTest : public ::testing::Test {
 protected:
  // Every call rewrites the same file "f" with the given bytes; the caller must close the stream
  // it gets back.
  std::FILE* OpenWith(const std::string& bytes, const char* mode = "rb") {
    dir_.Write("f", bytes);
    return std::fopen(dir_.File("f").c_str(), mode);
  }
  TemporaryDirectory dir_;
};

TEST_F(FileIoTest, OpenFailurePrintsAndReturnsNull) {
  CapturedMessages messages;
  const std::string path = dir_.File("missing");
  EXPECT_EQ(vok::FileOpen(path.c_str(), "rb"), nullptr);
  // The whole error-stream text is compared, so the leading newline and the "path,mode" form are
  // part of the check.
  EXPECT_EQ(messages.Errors(), "\nFileOpen(" + path + ",rb) - Failed\n");
}

TEST_F(FileIoTest, ShortReadMessagesByMode) {
  struct Case {
    int mode;
    bool at_end;  // read at the very end of the file (0 bytes arrive)
    int lines;
  };
  // RM_NOCHECK never reports. RM_EOFOK reports a partial read (4 of 10 bytes) but not a read that
  // finds the end at once. RM_EOFBAD reports both.
  const Case cases[] = {
      {vok::RM_NOCHECK, false, 0}, {vok::RM_EOFOK, false, 1}, {vok::RM_EOFBAD, false, 1},
      {vok::RM_NOCHECK, true, 0},  {vok::RM_EOFOK, true, 0},  {vok::RM_EOFBAD, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " at end " << c.at_end);
    std::FILE* f = OpenWith("abcd");
    ASSERT_NE(f, nullptr);
    char buffer[10];
    if (c.at_end) {
      // Reading all four bytes first leaves the stream at its end, so FileRead then gets 0 bytes.
      ASSERT_EQ(std::fread(buffer, 1, 4, f), 4u);
    }
    // Capturing starts after the setup read, so only FileRead's output is counted.
    CapturedMessages messages;
    EXPECT_EQ(vok::FileRead(f, buffer, 10, c.mode), c.at_end ? 0u : 4u);
    EXPECT_EQ(Occurrences(messages.Errors(), "RM_EOFBAD): Unexpected end of file"), c.lines);
    std::fclose(f);
  }
}

TEST_F(FileIoTest, UnknownReadModeIsReported) {
  std::FILE* f = OpenWith("ab");
  CapturedMessages messages;
  char buffer[4];
  // An unknown mode is reported, yet the 2 bytes that were there are still read and counted.
  EXPECT_EQ(vok::FileRead(f, buffer, 4, 7), 2u);
  EXPECT_NE(messages.Errors().find(",7): Unknown read mode"), std::string::npos);
  std::fclose(f);
}

TEST_F(FileIoTest, FullReadIsSilent) {
  std::FILE* f = OpenWith("abcd");
  CapturedMessages messages;
  char buffer[4];
  EXPECT_EQ(vok::FileRead(f, buffer, 4, vok::RM_EOFBAD), 4u);
  EXPECT_EQ(messages.Errors(), "");
  std::fclose(f);
}

TEST_F(FileIoTest, ReadLineBasics) {
  std::FILE* f = OpenWith("abc\n\nlast");
  char buffer[16];
  // The count excludes the line feed; an empty line gives 0 and only the end of the file gives -1,
  // while a last line without a line feed still counts (4 for "last").
  EXPECT_EQ(vok::FileReadLine(f, buffer, 16), 3);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(vok::FileReadLine(f, buffer, 16), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(vok::FileReadLine(f, buffer, 16), 4);
  EXPECT_STREQ(buffer, "last");
  EXPECT_EQ(vok::FileReadLine(f, buffer, 16), -1);
  std::fclose(f);
}

TEST_F(FileIoTest, EmptyLastLineWithoutLineFeedIsEndOfFile) {
  std::FILE* f = OpenWith("abc\n");
  char buffer[16];
  EXPECT_EQ(vok::FileReadLine(f, buffer, 16), 3);
  // A final line feed does not make an empty last line.
  EXPECT_EQ(vok::FileReadLine(f, buffer, 16), -1);
  std::fclose(f);
}

TEST_F(FileIoTest, ReadLineAcceptsCrLfAndLf) {
  // CR LF is one terminator; in "d\r\r\n" only the final CR goes with the LF.
  std::FILE* f = OpenWith("a b\r\nc\nd\r\r\ne");
  std::string line;
  EXPECT_EQ(vok::FileReadLine(f, &line), 3);
  EXPECT_EQ(line, "a b");
  EXPECT_EQ(vok::FileReadLine(f, &line), 1);
  EXPECT_EQ(line, "c");
  // A lone CR ends no line: it is a byte of "d\r", which CR LF ends.
  EXPECT_EQ(vok::FileReadLine(f, &line), 2);
  EXPECT_EQ(line, "d\r");
  EXPECT_EQ(vok::FileReadLine(f, &line), 1);
  EXPECT_EQ(line, "e");
  EXPECT_EQ(vok::FileReadLine(f, &line), -1);
  std::fclose(f);
}

// A full buffer drops the byte read then; the rest of the line comes with
// the next calls.
TEST_F(FileIoTest, ALongLineLosesTheByteThatFindsTheBufferFull) {
  std::FILE* f = OpenWith("abcdefghij\nxy\n");
  char buffer[4];
  bool truncated = false;
  std::vector<std::string> parts;
  do {
    ASSERT_GE(vok::FileReadLine(f, buffer, 4, &truncated), 0);
    parts.emplace_back(buffer);
  } while (truncated);
  // Buffer 4 holds 3 bytes: "abc" fills it and the 'd' read next is lost, "efg" loses 'h', then
  // "ij" ends at the line feed with truncated false.
  EXPECT_EQ(parts, (std::vector<std::string>{"abc", "efg", "ij"}));
  EXPECT_EQ(vok::FileReadLine(f, buffer, 4, &truncated), 2);
  EXPECT_FALSE(truncated);
  EXPECT_STREQ(buffer, "xy");
  std::fclose(f);
}

TEST_F(FileIoTest, LineThatExactlyFillsTheBufferIsNotTruncated) {
  std::FILE* f = OpenWith("abc\r\nd");
  char buffer[4];
  bool truncated = true;
  // "abc" fills the 3 usable bytes and CR LF then ends the line, so nothing is lost and the next
  // call starts at "d".
  EXPECT_EQ(vok::FileReadLine(f, buffer, 4, &truncated), 3);
  EXPECT_FALSE(truncated);
  EXPECT_EQ(vok::FileReadLine(f, buffer, 4, &truncated), 1);
  EXPECT_STREQ(buffer, "d");
  std::fclose(f);
}

TEST_F(FileIoTest, BigEndianWriteKeepsCallerValue) {
  std::FILE* f = std::fopen(dir_.File("w").c_str(), "wb");
  int32_t value = 0x01020304;
  ASSERT_EQ(vok::FileWriteInt32(f, value), 0);
  // The caller's variable is unchanged after the big-endian write; -2 as a 16-bit value is written
  // as FF FE.
  EXPECT_EQ(value, 0x01020304);
  ASSERT_EQ(vok::FileWriteInt16(f, static_cast<int16_t>(-2)), 0);
  std::fclose(f);
  EXPECT_EQ(dir_.Read("w"), Bytes({1, 2, 3, 4, 0xFF, 0xFE}));
}

TEST_F(FileIoTest, ReadIntSwapsToHostOrder) {
  std::FILE* f = OpenWith(Bytes({0x12, 0x34, 0x89, 0xAB, 0xCD, 0xEF, 7}));
  uint16_t a = 0;
  uint32_t b = 0;
  ASSERT_EQ(vok::FileReadInt(f, &a, 2), 0);
  ASSERT_EQ(vok::FileReadInt(f, &b, 4), 0);
  EXPECT_EQ(a, 0x1234);
  EXPECT_EQ(b, 0x89ABCDEFu);
  // Only 1 byte is left for a 4-byte read, so it fails with -1.
  EXPECT_EQ(vok::FileReadInt(f, &b, 4), -1);
  std::fclose(f);
}

TEST(ByteOrderTest, SwapsInPlace) {
  uint16_t a = 0x1234;
  uint32_t b = 0x11223344;
  vok::Swap16(&a);
  vok::Swap32(&b);
  EXPECT_EQ(a, 0x3412);
  EXPECT_EQ(b, 0x44332211u);
}

TEST_F(FileIoTest, StringFields) {
  // Each field is a 2-byte big-endian length followed by that many bytes: length 0 gives "",
  // length 3 gives "abc", length 5 with 1 byte present fails, and no length at all fails too.
  std::FILE* f = OpenWith(Bytes({0, 0, 0, 3, 'a', 'b', 'c', 0, 5, 'x'}));
  char buffer[16] = "junk";
  EXPECT_EQ(vok::FileReadString(f, buffer, 16), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(vok::FileReadString(f, buffer, 16), 3);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(vok::FileReadString(f, buffer, 16), vok::kBadStringField);  // 5 announced, 1 there
  EXPECT_EQ(vok::FileReadString(f, buffer, 16), vok::kBadStringField);  // no length
  std::fclose(f);
}

TEST_F(FileIoTest, NegativeLengthIsRefused) {
  // The length bytes FF F0 form a negative 16-bit value; it is refused and the buffer is emptied.
  std::FILE* f = OpenWith(Bytes({0xFF, 0xF0, 'a', 'b'}));
  char buffer[4] = "xyz";
  EXPECT_EQ(vok::FileReadString(f, buffer, 4), vok::kBadStringField);
  EXPECT_STREQ(buffer, "");
  std::fclose(f);
}

TEST_F(FileIoTest, StringLongerThanBufferStaysInBoundsAndKeepsPosition) {
  std::FILE* f = OpenWith(Bytes({0, 6, 'a', 'b', 'c', 'd', 'e', 'f', 0, 1, 'z'}));
  char buffer[5];
  // Six bytes are announced for a 4-byte buffer: "abc" is kept and the field reported bad, but all
  // six are consumed, so the next field {0,1,'z'} reads cleanly.
  EXPECT_EQ(vok::FileReadString(f, buffer, 4), vok::kBadStringField);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(vok::FileReadString(f, buffer, 5), 1);
  EXPECT_STREQ(buffer, "z");
  std::fclose(f);
}

TEST_F(FileIoTest, ScrambledStringsRoundTripAndMatchFixture) {
  std::FILE* f = std::fopen(dir_.File("s").c_str(), "wb");
  // The literal is split so that the 'A' is not taken into the \xFF escape.
  ASSERT_EQ(vok::FileWriteScrambledString(f,
                                          "\xFF"
                                          "A",
                                          3),
            0);
  // A null string is written as an empty field, length 0 and no bytes.
  ASSERT_EQ(vok::FileWriteString(f, nullptr), 0);
  std::fclose(f);
  EXPECT_EQ(dir_.Read("s"), Bytes({0, 2, 0x02, 'D', 0, 0}));
  f = std::fopen(dir_.File("s").c_str(), "rb");
  char buffer[8];
  EXPECT_EQ(vok::FileReadScrambledString(f, buffer, 8, 3), 0);
  EXPECT_STREQ(buffer,
               "\xFF"
               "A");
  EXPECT_EQ(vok::FileReadScrambledString(f, buffer, 8, 3), 0);
  EXPECT_STREQ(buffer, "");
  // Both fields have been read, so a third read finds no length and fails.
  EXPECT_EQ(vok::FileReadScrambledString(f, buffer, 8, 3), vok::kBadStringField);
  std::fclose(f);
}

TEST_F(FileIoTest, FileExistsAndRemainingBytes) {
  EXPECT_EQ(vok::FileExists(dir_.File("none").c_str()), 0);
  std::FILE* f = OpenWith("12345");
  EXPECT_EQ(vok::FileExists(dir_.File("f").c_str()), 1);
  char c;
  ASSERT_EQ(std::fread(&c, 1, 1, f), 1u);
  // The count runs from the current position (5 - 1 = 4), and the position is left where it was,
  // as the next read gives '2'.
  EXPECT_EQ(vok::FileRemainingBytes(f), 4);
  ASSERT_EQ(std::fread(&c, 1, 1, f), 1u);
  EXPECT_EQ(c, '2');
  std::fclose(f);
}

TEST_F(FileIoTest, BlockFiles) {
  dir_.Write("b", "# comment\n\nfirst line\n%BEGIN MAIN\r\none\n# skipped\n\ntwo\n%END\nafter\n");
  const std::string path = dir_.File("b");
  // Only "one" and "two" count: the comment and blank lines inside the block are skipped, and the
  // CRLF after "%BEGIN MAIN" is accepted. A missing block or file gives 0.
  EXPECT_EQ(vok::FileCountBlockLines(path.c_str(), "MAIN"), 2);
  EXPECT_EQ(vok::FileCountBlockLines(path.c_str(), "OTHER"), 0);
  EXPECT_EQ(vok::FileCountBlockLines(dir_.File("none").c_str(), "MAIN"), 0);

  std::FILE* f = vok::FileFindBlock(path.c_str(), nullptr);
  ASSERT_NE(f, nullptr);
  char buffer[64];
  EXPECT_EQ(vok::FileReadBlockLine(f, buffer, 64), 11);  // the line after "first line"
  EXPECT_STREQ(buffer, "%BEGIN MAIN");
  std::fclose(f);

  f = vok::FileFindBlock(path.c_str(), "MAIN");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(vok::FileReadBlockLine(f, buffer, 64), 3);
  EXPECT_STREQ(buffer, "one");
  EXPECT_EQ(vok::FileReadBlockLine(f, buffer, 64), 3);
  EXPECT_STREQ(buffer, "two");
  EXPECT_EQ(vok::FileReadBlockLine(f, buffer, 64), -1);
  std::fclose(f);
  EXPECT_EQ(vok::FileFindBlock(path.c_str(), "NONE"), nullptr);
}

TEST_F(FileIoTest, LongBlockLineIsCutNotSplit) {
  // "\xB0\xA1" is one GB2312 character; a 4-byte buffer keeps "ab" only.
  dir_.Write("b", "%BEGIN X\nab\xB0\xA1zz\nnext\n%END\n");
  std::FILE* f = vok::FileFindBlock(dir_.File("b").c_str(), "X");
  ASSERT_NE(f, nullptr);
  char buffer[4];
  bool truncated = false;
  // A 3-byte cut would split the two-byte character, so only "ab" is kept; the rest of the line is
  // dropped, not returned by the next call.
  EXPECT_EQ(vok::FileReadBlockLine(f, buffer, 4, &truncated), 2);
  EXPECT_TRUE(truncated);
  EXPECT_STREQ(buffer, "ab");
  EXPECT_EQ(vok::FileReadBlockLine(f, buffer, 4, &truncated), 3);
  EXPECT_TRUE(truncated);
  EXPECT_STREQ(buffer, "nex");  // "next" needs 5 bytes: cut too
  // The "%END" line ends the block with -1.
  EXPECT_EQ(vok::FileReadBlockLine(f, buffer, 4, &truncated), -1);
  std::fclose(f);
}

}  // namespace
