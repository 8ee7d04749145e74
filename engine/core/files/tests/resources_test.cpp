/*
 * Tests the section.key value store: its capacity limits, merging from resource files and from
 * command-line arguments, environment variable references in values, typed getters, deletion, and
 * writing the store back out. Each test gets an empty store and a fresh temporary directory, and
 * the error list is cleared around it. Value turns a missing entry into "<absent>" so that it
 * differs from an empty value. MergeText rewrites the one file "Resources" each time before
 * merging it, so successive calls layer their contents onto the same store.
 */
#include "engine/core/files/resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/files/messages.h"
#include "engine/core/tests/test_support.h"
#include "tests/support/temporary_directory.h"

namespace {

using testing_support::TemporaryDirectory;
using vok::Resources;

// Write opens its file for text writing: CRLF lines on Windows.
std::string WithoutCarriageReturns(const std::string& text) {
  std::string lf;
  for (char c : text) {
    if (c != '\r') lf += c;
  }
  return lf;
}

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { vok::ErrorClear(); }
  void TearDown() override { vok::ErrorClear(); }

  std::string Value(const char* section, const char* key) const {
    const char* v = store_.GetValue(section, key);
    // "<absent>" cannot clash with a stored value in these tests, while an empty string can be a
    // real value (see EmptyKeyAndValue).
    return v ? std::string(v) : std::string("<absent>");
  }
  int MergeText(const std::string& text) {
    dir_.Write("Resources", text);
    return store_.Merge(dir_.File("Resources").c_str());
  }

  TemporaryDirectory dir_;
  Resources store_;
};

TEST_F(ResourcesTest, SixtyFourthSectionIsRefused) {
  for (int i = 0; i < 63; ++i) {
    ASSERT_EQ(store_.Put(("S" + std::to_string(i)).c_str(), "k", "v"), 0) << i;
  }
  // Sections S0 to S62 fit. The 64th section fails with -1 and records both the section-table
  // error and Put's own error, leaving the count at 63.
  EXPECT_EQ(store_.Put("S63", "k", "v"), -1);
  EXPECT_TRUE(vok::ErrorRecorded("errOutOfTypes"));
  EXPECT_TRUE(vok::ErrorRecorded("errOutOfEntries"));  // Put's own report
  EXPECT_EQ(store_.SectionCount(), 63);
  EXPECT_EQ(Value("S63", "k"), "<absent>");
}

TEST_F(ResourcesTest, SixtyFifthEntryIsRefused) {
  for (int i = 0; i < 64; ++i) ASSERT_EQ(store_.Put("S", ("k" + std::to_string(i)).c_str(), "v"), 0);
  // 64 keys fill the section, so a 65th new key is refused with code -1 at Resources::AddEntry.
  EXPECT_EQ(store_.AddEntry("S", "k64"), nullptr);
  vok::ErrorRecord record;
  ASSERT_TRUE(vok::ErrorAt(0, &record));
  EXPECT_EQ(record.place, "Resources::AddEntry");
  EXPECT_EQ(record.code, -1);
  EXPECT_EQ(record.message, "errOutOfEntries");
  // Changing an existing key needs no new slot, so it still succeeds in a full section.
  EXPECT_EQ(store_.Put("S", "k0", "again"), 0);  // existing entries still change
}

TEST_F(ResourcesTest, AddEntryOfALiveEntryIsRefused) {
  ASSERT_NE(store_.AddEntry("S", "k"), nullptr);
  // A second AddEntry of a key that is still present fails instead of returning the existing
  // entry.
  EXPECT_EQ(store_.AddEntry("S", "k"), nullptr);
  EXPECT_TRUE(vok::ErrorRecorded("errEntryAlreadyExists"));
}

TEST_F(ResourcesTest, MergeSectionsAndKeys) {
  // "Resource Foo" makes Foo the current section for bare keys. The dotted "Baz.Qux" goes to Baz
  // without changing that, so "Quux" still lands in Foo.
  ASSERT_EQ(MergeText("Resource Foo\nBar 3\nBaz.Qux 4\nQuux 5\n"), 0);
  EXPECT_EQ(Value("Foo", "Bar"), "3");
  EXPECT_EQ(Value("Baz", "Qux"), "4");
  EXPECT_EQ(Value("Foo", "Quux"), "5");  // the current section is still Foo
}

TEST_F(ResourcesTest, MergeLineRules) {
  // Only the first word after the name is kept ("1 2" gives "1", "# comment" is dropped). A line
  // starting with ';' and a blank line add nothing. A tab works as a separator, and ';' ends a
  // value ("x;y" gives "x").
  ASSERT_EQ(MergeText("A.B 1 2\nA.C 7 # comment\n; whole line\nA.D\tx;y\n   \n"), 0);
  EXPECT_EQ(Value("A", "B"), "1");
  EXPECT_EQ(Value("A", "C"), "7");
  EXPECT_EQ(Value("A", "D"), "x");
}

TEST_F(ResourcesTest, NameWithoutValueStopsTheMergeKeepingEarlierValues) {
  // The merge stops at the name with no value and returns -1: A.X from the line before stays, and
  // A.Y after it is never read.
  EXPECT_EQ(MergeText("A.X 1\nA.B\nA.Y 2\n"), -1);
  EXPECT_TRUE(vok::ErrorRecorded("errNoValueForKeyword"));
  EXPECT_EQ(Value("A", "X"), "1");
  EXPECT_EQ(Value("A", "Y"), "<absent>");
}

TEST_F(ResourcesTest, BareKeyBeforeAnySectionStops) {
  // A key without a dot needs an earlier "Resource" line to name its section.
  EXPECT_EQ(MergeText("Bar 3\n"), -1);
  EXPECT_TRUE(vok::ErrorRecorded("errTypeNotYetSet"));
}

TEST_F(ResourcesTest, CrLfFileLeavesNoCarriageReturn) {
  // The CR of each CRLF line must not end up in names or values, so "value" compares equal and
  // "12" reads as an int.
  ASSERT_EQ(MergeText("Resource Win\r\nKey value\r\nA.B 12\r\n"), 0);
  EXPECT_EQ(Value("Win", "Key"), "value");
  int n = 0;
  ASSERT_EQ(store_.GetInt("A", "B", &n), 0);
  EXPECT_EQ(n, 12);
}

TEST_F(ResourcesTest, LongLineIsOneLine) {
  const std::string long_value(3000, 'v');
  // The 3000-byte value is cut to 1023 bytes, and " tail" from the same line creates no entry. The
  // next line is still read, giving exactly 2 entries in A.
  ASSERT_EQ(MergeText("A.B " + long_value + " tail\nA.C 1\n"), 0);
  EXPECT_EQ(Value("A", "B"), std::string(1023, 'v'));  // cut by the 1024-byte value buffer
  EXPECT_EQ(Value("A", "C"), "1");
  EXPECT_EQ(store_.SectionAt(0)->count, 2);  // no spurious entry from the rest of the line
}

TEST_F(ResourcesTest, TooLongSectionNameIsRefused) {
  // A section name of 256 bytes is refused and one of 255 bytes is accepted.
  EXPECT_EQ(MergeText("Resource " + std::string(256, 's') + "\nK 1\n"), -1);
  EXPECT_TRUE(vok::ErrorRecorded("errSectionNameTooLong"));
  EXPECT_EQ(MergeText("Resource " + std::string(255, 's') + "\nK 1\n"), 0);
  EXPECT_EQ(Value(std::string(255, 's').c_str(), "K"), "1");
}

TEST_F(ResourcesTest, MissingFile) {
  const std::string path = dir_.File("none");
  EXPECT_EQ(store_.Merge(path.c_str()), -1);
  vok::ErrorRecord record;
  ASSERT_TRUE(vok::ErrorAt(0, &record));
  EXPECT_EQ(record.place, "Resources::Merge");
  // The error message quotes the full path that could not be opened.
  EXPECT_EQ(record.message, "Cannot open \"" + path + "\"");
}

// Sets an environment variable for one scope and restores the earlier value in its destructor, or
// passes null when there was none.
class EnvironmentGuard {
 public:
  EnvironmentGuard(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (old) old_ = old;
    vok_test::SetEnvironment(name, value);
  }
  ~EnvironmentGuard() { vok_test::SetEnvironment(name_.c_str(), had_ ? old_.c_str() : nullptr); }

 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

TEST_F(ResourcesTest, VariablesResolve) {
  EnvironmentGuard home("HOME", "/u");
  EnvironmentGuard unset("VOK_TEST_UNSET_VARIABLE", nullptr);
  ASSERT_EQ(store_.Put("A", "a", "$HOME/data"), 0);
  ASSERT_EQ(store_.Put("A", "b", "${HOME}x"), 0);
  ASSERT_EQ(store_.Put("A", "c", "$(HOME}.y"), 0);
  ASSERT_EQ(store_.Put("A", "d", "$HOME.$HOME"), 0);
  EXPECT_EQ(vok::ErrorCount(), 0);
  // An unset variable leaves its reference text in the value and records an error, but the put
  // still returns 0.
  ASSERT_EQ(store_.Put("A", "e", "p/$(VOK_TEST_UNSET_VARIABLE)/q"), 0);  // never fails the put
  // Traces: $HOME ends at '/' or '.', ${HOME} ends at its brace, "$(HOME}" with mixed brackets is
  // still resolved, and two references in one value are both replaced.
  EXPECT_EQ(Value("A", "a"), "/u/data");
  EXPECT_EQ(Value("A", "b"), "/ux");
  EXPECT_EQ(Value("A", "c"), "/u.y");
  EXPECT_EQ(Value("A", "d"), "/u./u");
  EXPECT_EQ(Value("A", "e"), "p/$(VOK_TEST_UNSET_VARIABLE)/q");
  vok::ErrorRecord record;
  ASSERT_TRUE(vok::ErrorAt(0, &record));
  EXPECT_EQ(record.place, "Resources::ResolveVariables");
  EXPECT_EQ(record.message, "Environment variable \"VOK_TEST_UNSET_VARIABLE\" not found.");
}

#if !defined(_WIN32)  // the Windows runtime cannot hold a variable with an empty value
TEST_F(ResourcesTest, EmptyVariableRemovesTheReference) {
  EnvironmentGuard empty("VOK_TEST_EMPTY", "");
  char out[32];
  // A variable set to an empty value removes the reference and leaves the text around it.
  EXPECT_EQ(Resources::ResolveVariables("a$VOK_TEST_EMPTY/b", out, 32), 0);
  EXPECT_STREQ(out, "a/b");
}
#endif

TEST_F(ResourcesTest, ResolveVariablesBounds) {
  EnvironmentGuard home("VOK_TEST_LONG", "0123456789");
  char out[8];
  // An 8-byte output holds 7 characters plus the terminator, so "0123456789" becomes "0123456".
  EXPECT_EQ(Resources::ResolveVariables("$VOK_TEST_LONG", out, 8), 0);
  EXPECT_STREQ(out, "0123456");
  EXPECT_EQ(Resources::ResolveVariables("", out, 8), 0);
  EXPECT_STREQ(out, "");
  char one[1] = {'x'};
  // With room for only one byte, the output is just the terminator and the call still returns 0.
  EXPECT_EQ(Resources::ResolveVariables("abc", one, 1), 0);
  EXPECT_EQ(one[0], '\0');

  const std::string long_name = "$" + std::string(64, 'N');
  char big[128];
  // A 64-character variable name fails with -1, and the output holds the input text unchanged.
  EXPECT_EQ(Resources::ResolveVariables(long_name.c_str(), big, 128), -1);
  EXPECT_EQ(std::string(big), long_name);
}

TEST_F(ResourcesTest, OverlappingBuffersAreRefused) {
  char buffer[64] = "abc$X";
  char before[64];
  std::memcpy(before, buffer, sizeof buffer);
  // The output starts inside the input, so the call refuses with -1 and errStringsOverlap and
  // leaves the buffer byte for byte as before.
  EXPECT_EQ(Resources::ResolveVariables(buffer, buffer + 2, 16), -1);
  EXPECT_EQ(std::memcmp(before, buffer, sizeof buffer), 0);
  EXPECT_TRUE(vok::ErrorRecorded("errStringsOverlap"));
}

TEST_F(ResourcesTest, TypedGetters) {
  store_.Put("N", "t", "TRUE");
  store_.Put("N", "f", "FALSE");
  store_.Put("N", "lower", "true");
  store_.Put("N", "mixed", "12abc");
  store_.PutInt("N", "i", -42);
  store_.PutFloat("N", "x", 1.5f);
  struct Case {
    const char* key;
    int value;
  };
  // Only "TRUE" in upper case reads as 1. "true" reads as 0 and "12abc" as its leading 12. Each
  // out starts at 99 so that a get that writes nothing would show up.
  for (const Case& c : {Case{"t", 1}, Case{"f", 0}, Case{"lower", 0}, Case{"mixed", 12}, Case{"i", -42}}) {
    int out = 99;
    ASSERT_EQ(store_.GetInt("N", c.key, &out), 0) << c.key;
    EXPECT_EQ(out, c.value) << c.key;
  }
  // PutFloat stores six decimals.
  EXPECT_EQ(Value("N", "x"), "1.500000");
  float x = 0;
  ASSERT_EQ(store_.GetFloat("N", "x", &x), 0);
  EXPECT_FLOAT_EQ(x, 1.5f);
  int untouched = 77;
  EXPECT_EQ(store_.GetInt("N", "absent", &untouched), -1);
  // A failed get returns -1 and leaves the output variable as it was.
  EXPECT_EQ(untouched, 77);
  float f = 3;
  EXPECT_EQ(store_.GetFloat("M", "x", &f), -1);
  EXPECT_EQ(f, 3);
}

TEST_F(ResourcesTest, GetRequiredFloatReportsAbsence) {
  vok_test::CapturedMessages messages;
  float f = 2;
  EXPECT_EQ(store_.GetRequiredFloat("Sec", "Key", &f), -1);
  // The missing required value is reported on Output as "Sec.Key".
  EXPECT_EQ(messages.Output(), "Error: Sec.Key not given!\n");
}

TEST_F(ResourcesTest, GetAlwaysTerminates) {
  store_.Put("S", "k", "abcdef");
  char buffer[4] = {'x', 'x', 'x', 'x'};
  // The value is cut to size-1 bytes plus a terminator: size 4 gives "abc", and size 7 just fits
  // all 6 bytes of "abcdef".
  ASSERT_EQ(store_.Get("S", "k", buffer, 4), 0);
  EXPECT_STREQ(buffer, "abc");
  char exact[7];
  ASSERT_EQ(store_.Get("S", "k", exact, 7), 0);
  EXPECT_STREQ(exact, "abcdef");
  char keep[4] = "zz";
  EXPECT_EQ(store_.Get("S", "absent", keep, 4), -1);
  EXPECT_STREQ(keep, "zz");
  // A buffer size of 0 fails even for a present key.
  EXPECT_EQ(store_.Get("S", "k", keep, 0), -1);
}

TEST_F(ResourcesTest, EmptyKeyAndValue) {
  ASSERT_EQ(store_.Put("S", "", ""), 0);
  // An empty key and a null value are both stored, and each reads back as "".
  ASSERT_EQ(store_.Put("S", "k", nullptr), 0);
  EXPECT_EQ(Value("S", ""), "");
  EXPECT_EQ(Value("S", "k"), "");
  EXPECT_EQ(Value("S", "other"), "<absent>");
  char buffer[4] = "zz";
  ASSERT_EQ(store_.Get("S", "k", buffer, 4), 0);
  EXPECT_STREQ(buffer, "");
}

TEST_F(ResourcesTest, DeleteKeepsTheSlot) {
  store_.Put("S", "k", "1");
  // Deleting an absent key is not an error.
  EXPECT_EQ(store_.Delete("S", "absent"), 0);
  EXPECT_EQ(store_.Delete("S", "k"), 0);
  char buffer[8];
  EXPECT_EQ(store_.Get("S", "k", buffer, 8), -1);
  ASSERT_EQ(store_.Write(dir_.File("out").c_str()), 0);
  // The deleted entry keeps its slot and is still written out, with the value "*DELETED*".
  EXPECT_EQ(WithoutCarriageReturns(dir_.Read("out")), "S.k\t*DELETED*\n");
  store_.Put("S", "k", "2");
  // Putting the key again takes a new slot next to the deleted one, so the section has 2 entries.
  EXPECT_EQ(store_.SectionAt(0)->count, 2);
  EXPECT_EQ(Value("S", "k"), "2");
}

TEST_F(ResourcesTest, WriteOfEmptyStoreIsEmptyFile) {
  // An empty store writes an empty file. A path in a missing directory fails with
  // errCannotOpenFile.
  ASSERT_EQ(store_.Write(dir_.File("empty").c_str()), 0);
  EXPECT_EQ(dir_.Read("empty"), "");
  EXPECT_EQ(store_.Write(dir_.File("no/such/dir").c_str()), -1);
  EXPECT_TRUE(vok::ErrorRecorded("errCannotOpenFile"));
}

TEST_F(ResourcesTest, TextRoundTrip) {
  ASSERT_EQ(MergeText("Resource Vastel\nHMMResource a/b.hmm\nBeam 1.25\nSystem.Verbosity 1\n"), 0);
  ASSERT_EQ(store_.Write(dir_.File("written").c_str()), 0);
  Resources again;
  // Merging the written file gives the same sections and entries in the same order.
  ASSERT_EQ(again.Merge(dir_.File("written").c_str()), 0);
  ASSERT_EQ(again.SectionCount(), store_.SectionCount());
  for (int i = 0; i < store_.SectionCount(); ++i) {
    const Resources::Section* a = store_.SectionAt(i);
    const Resources::Section* b = again.SectionAt(i);
    ASSERT_EQ(a->name, b->name);
    ASSERT_EQ(a->count, b->count);
    for (int j = 0; j < a->count; ++j) {
      EXPECT_EQ(a->entries[static_cast<std::size_t>(j)].key, b->entries[static_cast<std::size_t>(j)].key);
      EXPECT_EQ(a->entries[static_cast<std::size_t>(j)].value, b->entries[static_cast<std::size_t>(j)].value);
    }
  }
}

TEST_F(ResourcesTest, WrittenBytesMatchFixture) {
  store_.Put("A", "b", "1");
  store_.Put("C", "d", "x y");
  ASSERT_EQ(store_.Write(dir_.File("w").c_str()), 0);
  // Each entry is written as section.key, a tab and the value, with blanks inside the value kept.
  EXPECT_EQ(WithoutCarriageReturns(dir_.Read("w")), "A.b\t1\nC.d\tx y\n");
}

TEST_F(ResourcesTest, MergeArguments) {
  const char* args[] = {"prog", "-A.b", "1", "plain", "-C.", "-D.e", "-2.5", "-noperiod", "x", "-F.g"};
  // Traced: "-A.b 1" sets A.b. "plain" and "x" start with no '-' and are passed over. "-C." has
  // nothing after its period and is skipped alone. "-2.5" is taken as the value of "-D.e".
  // "-noperiod" sets nothing, and "-F.g" has no value after it, so only sections A and D exist.
  ASSERT_EQ(store_.Merge(10, args), 0);
  EXPECT_EQ(Value("A", "b"), "1");
  EXPECT_EQ(Value("D", "e"), "-2.5");
  EXPECT_EQ(Value("F", "g"), "<absent>");
  EXPECT_EQ(store_.SectionCount(), 2);
}

TEST_F(ResourcesTest, SettingWithNothingAfterThePeriodIsSkippedAlone) {
  const char* args[] = {"-C.", "-A.b", "v"};
  // Because "-C." is skipped alone, "-A.b" is not used up as its value and still sets A.b.
  ASSERT_EQ(store_.Merge(3, args), 0);
  EXPECT_EQ(Value("A", "b"), "v");
}

TEST_F(ResourcesTest, LaterFileWins) {
  ASSERT_EQ(MergeText("A.b 1\n"), 0);
  // The second merge overwrites the value from the first, and Clear then removes every section.
  ASSERT_EQ(MergeText("A.b 2\n"), 0);
  EXPECT_EQ(Value("A", "b"), "2");
  store_.Clear();
  EXPECT_EQ(store_.SectionCount(), 0);
}

}  // namespace
