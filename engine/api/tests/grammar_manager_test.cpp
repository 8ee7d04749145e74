/*
 * Tests the item-expression reader and CGrammarManager. The ReadItemExpression tests check how an
 * expression becomes units of items with element flags, with each group put into a temporary unit,
 * which inputs are refused, and the nesting limit. The fixture makes grammars through New, which
 * expects success, and Parses, which only checks that a parse result can be created. The manager
 * tests cover slots and ids, named versus file-read grammars, all-or-nothing edits by expression,
 * parse result tokens and command context, and empty units and merging grammars.
 */
#include "engine/api/grammar_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/containers/symbol_table.h"
#include "engine/core/grammar/grammar_word_token.h"
#include "tests/support/temporary_directory.h"

namespace vok::api {
namespace {

// GB2312 characters.
const std::string kJia = "\xBC\xD7", kYi = "\xD2\xD2", kBing = "\xB1\xFB", kDing = "\xB6\xA1";

// Unit 0 holds the top-level items; each bracket or parenthesis group becomes its own unit,
// referenced from the item as an element, and a square-bracketed group is referenced with
// kElementOptional.
TEST(ItemExpression, ReadsTokensAlternativesAndGroups) {
  std::vector<ExpressionUnit> units;
  ASSERT_EQ(ReadItemExpression("<T>", "[ aa | bb ] cc", true, &units), kVokOk);
  ASSERT_EQ(units.size(), 2u);
  const std::string group = units[1].name;
  // rfind at position 0 tests only for the prefix.
  EXPECT_EQ(group.rfind("<_TMP_", 0), 0u);
  ASSERT_EQ(units[0].items.size(), 1u);
  EXPECT_EQ(units[0].items[0], (ExpressionItem{{group, kElementOptional}, {"cc", 0}}));
  EXPECT_EQ(units[1].items, (std::vector<ExpressionItem>{{{"aa", 0}}, {{"bb", 0}}}));

  // Suffixes become flags: '*' repeat, '+' one or more, '?' optional one, a trailing '-' optional,
  // and "-*" both; a '-' inside a word stays part of it, and a tab separates like a space.
  ASSERT_EQ(ReadItemExpression("<T>", "aa* bb+ cc? dd- e-f g-*|<U>\t(h)+", true, &units), kVokOk);
  ASSERT_EQ(units[0].items.size(), 2u);
  EXPECT_EQ(units[0].items[0], (ExpressionItem{{"aa", kElementRepeat},
                                               {"bb", kElementOneOrMore},
                                               {"cc", kElementOptionalOne},
                                               {"dd", kElementOptional},
                                               {"e-f", 0},
                                               {"g", kElementOptional | kElementRepeat}}));
  EXPECT_EQ(units[0].items[1], (ExpressionItem{{"<U>", 0}, {units[1].name, kElementOneOrMore}}));

  // Groups take the next temporary names, one by one.
  ASSERT_EQ(ReadItemExpression("<T>", "(a (b) [c])", true, &units), kVokOk);
  ASSERT_EQ(units.size(), 4u);
  // The group number is the five characters after the six-character "<_TMP_" prefix.
  const auto number = [](const std::string& name) { return std::stoi(name.substr(6, 5)); };
  EXPECT_EQ(number(units[2].name), number(units[1].name) + 1);
  EXPECT_EQ(number(units[3].name), number(units[1].name) + 2);
  EXPECT_EQ(units[1].items[0],
            (ExpressionItem{{"a", 0}, {units[2].name, 0}, {units[3].name, kElementOptional}}));

  // 16 bytes of double-byte characters at most; letters end them too.
  const std::string nine = kJia + kYi + kBing + kDing + kJia + kYi + kBing + kDing + kJia;
  ASSERT_EQ(ReadItemExpression("<T>", (nine + "ab").c_str(), true, &units), kVokOk);
  // Nine double-byte characters take 18 bytes: the first word keeps 16 of them (eight characters),
  // the ninth character starts a new word, and the letters "ab" make a third.
  EXPECT_EQ(units[0].items[0], (ExpressionItem{{nine.substr(0, 16), 0}, {kJia, 0}, {"ab", 0}}));
}

TEST(ItemExpression, RefusesWhatDoesNotRead) {
  // Each must fail with kVokBadGrammarId and leave units empty: a leading suffix, an empty
  // alternative, unbalanced or mismatched brackets, an empty group, an unclosed unit name, a '$',
  // a detached suffix, empty input, and the first byte of kJia alone.
  const char* refused[] = {"+aa", "*aa",  "?aa", "-aa",   "aa |", "| aa", "aa || bb", "(aa",
                           "aa)", "(aa]", "()",  "<unit", "a$b",  "aa +", "",         "\xBC"};
  for (const char* expression : refused) {
    std::vector<ExpressionUnit> units;
    EXPECT_EQ(ReadItemExpression("<T>", expression, true, &units), kVokBadGrammarId) << expression;
    EXPECT_TRUE(units.empty()) << expression;
  }
  std::vector<ExpressionUnit> units;
  // With the third argument false, groups are refused, but alternatives still read as two items of
  // one unit.
  EXPECT_EQ(ReadItemExpression("<T>", "(a)", false, &units), kVokBadGrammarId);
  EXPECT_EQ(ReadItemExpression("<T>", "a | b", false, &units), kVokOk);
  EXPECT_EQ(units[0].items.size(), 2u);
}

TEST(ItemExpression, ThirtyOneNestedGroupsAndNoMore) {
  // 31 levels of parentheses read; a 32nd is refused.
  for (int depth : {31, 32}) {
    const std::string expression = std::string(depth, '(') + "a" + std::string(depth, ')');
    std::vector<ExpressionUnit> units;
    EXPECT_EQ(ReadItemExpression("<T>", expression.c_str(), true, &units),
              depth == 31 ? kVokOk : kVokBadGrammarId)
        << depth;
  }
}

class GrammarManagerTest : public ::testing::Test {
 protected:
  // The id starts at -5 so a call that never sets it shows up; the options value 7 is checked back
  // through options().
  std::int32_t New(const char* name = "<TOP>", CGrammarManager::Kind kind = CGrammarManager::kPlain) {
    std::int32_t id = -5;
    EXPECT_EQ(manager.NewGrammar(name, false, 7, kind, &id), kVokOk);
    return id;
  }
  // True only when CreateParseResult succeeds; the result is left for the manager to hold.
  bool Parses(std::int32_t id, const std::string& text) {
    std::int32_t handle = -1;
    return manager.CreateParseResult(id, text.c_str(), &handle) == kVokOk;
  }
  CGrammarManager manager;
};

TEST_F(GrammarManagerTest, SlotsAndIds) {
  // 100 grammars fill every slot, so the next is refused with kVokGrammarNotCreated; a deleted id
  // is then reused by the next new grammar.
  for (std::int32_t i = 0; i < 100; ++i) EXPECT_EQ(New(), i);
  std::int32_t id = -5;
  EXPECT_EQ(manager.NewGrammar("x", false, 0, CGrammarManager::kPlain, &id), kVokGrammarNotCreated);
  EXPECT_EQ(manager.Delete(42), kVokOk);
  EXPECT_EQ(New(), 42);
  EXPECT_EQ(manager.kind(42), CGrammarManager::kPlain);
  EXPECT_EQ(manager.options(42), 7u);
  manager.Delete(42);
  char buffer[16];
  std::int32_t handle = 0, index = 0;
  std::uint32_t command = 0, count = 0;
  // Each id is out of range or deleted (42): every call taking it as a grammar fails with
  // kVokBadGrammarId, and every parse-result call fails with kVokUnknownParseResult.
  for (std::int32_t bad : {-1, 42, 100, 150, 0x7FFFFFFF}) {
    EXPECT_FALSE(manager.IsValid(bad)) << bad;
    EXPECT_EQ(manager.AddItem(bad, nullptr, "aa"), kVokBadGrammarId) << bad;
    EXPECT_EQ(manager.AddItemExpression(bad, "<TOP>", "aa"), kVokBadGrammarId) << bad;
    EXPECT_EQ(manager.ClearUnit(bad, "<TOP>"), kVokBadGrammarId) << bad;
    EXPECT_EQ(manager.FindEmptyUnits(bad, buffer, sizeof buffer), kVokBadGrammarId) << bad;
    EXPECT_EQ(manager.AddGrammar(bad, 0), kVokBadGrammarId) << bad;
    EXPECT_EQ(manager.AddGrammar(0, bad), kVokBadGrammarId) << bad;
    EXPECT_EQ(manager.CreateParseResult(bad, kJia.c_str(), &handle), kVokBadGrammarId) << bad;
    EXPECT_EQ(manager.GetCommandContext(bad, kJia.c_str(), &command, &count, buffer), kVokBadGrammarId)
        << bad;
    EXPECT_EQ(manager.DeleteParseResult(bad), kVokUnknownParseResult) << bad;
    EXPECT_EQ(manager.GetParseResultChildToken(bad, 0, 0, buffer, &index), kVokUnknownParseResult) << bad;
    EXPECT_EQ(manager.Delete(bad), kVokBadGrammarId) << bad;
  }
}

TEST_F(GrammarManagerTest, NamedGrammarNeverReadsAFileOfThatName) {
  testing_support::TemporaryDirectory folder;
  folder.Write("g.txt", "%BEGIN <TOP>\n" + kJia + "\n%END\n");
  const std::string path = folder.File("g.txt");
  std::int32_t named = -1, read = -1;
  // The second argument chooses whether the name is read as a file: with false it is only a name,
  // so that grammar stays empty and parses nothing.
  ASSERT_EQ(manager.NewGrammar(path.c_str(), false, 0, CGrammarManager::kPlain, &named), kVokOk);
  ASSERT_EQ(manager.NewGrammar(path.c_str(), true, 0, CGrammarManager::kPlain, &read), kVokOk);
  EXPECT_FALSE(Parses(named, kJia));
  EXPECT_TRUE(Parses(read, kJia));
  std::int32_t id = -1;
  // A file that cannot be read is refused, while a null name is accepted when nothing is read.
  EXPECT_EQ(manager.NewGrammar(folder.File("none.txt").c_str(), true, 0, CGrammarManager::kPlain, &id),
            kVokGrammarFileUnreadable);
  EXPECT_EQ(manager.NewGrammar(nullptr, false, 0, CGrammarManager::kPlain, &id), kVokOk);
}

TEST_F(GrammarManagerTest, ExpressionEditsTheGrammarOnlyWhenItReadsWhole) {
  const std::int32_t id = New();
  // A good alternative before a bad group: nothing is added.
  EXPECT_EQ(manager.AddItemExpression(id, "<TOP>", (kDing + " | (" + kJia).c_str()), kVokBadGrammarId);
  EXPECT_FALSE(Parses(id, kDing));
  // An optional group of two alternatives before kBing: either or neither may precede it, but kJia
  // without kBing does not parse.
  ASSERT_EQ(manager.AddItemExpression(id, "<TOP>", ("[ " + kJia + " | " + kYi + " ] " + kBing).c_str()),
            kVokOk);
  EXPECT_TRUE(Parses(id, kJia + kBing));
  EXPECT_TRUE(Parses(id, kYi + kBing));
  EXPECT_TRUE(Parses(id, kBing));
  EXPECT_FALSE(Parses(id, kJia));
  ASSERT_EQ(manager.AddItemExpression(id, "<TOP>", kDing.c_str()), kVokOk);
  EXPECT_TRUE(Parses(id, kDing));
  // Removing with a group is refused, and the item stays.
  EXPECT_EQ(manager.RemoveItemExpression(id, "<TOP>", ("(" + kDing + ")").c_str()), kVokBadGrammarId);
  EXPECT_TRUE(Parses(id, kDing));
  ASSERT_EQ(manager.RemoveItemExpression(id, "<TOP>", kDing.c_str()), kVokOk);
  EXPECT_FALSE(Parses(id, kDing));
}

// An item removed through an expression goes whole, whatever its flags.
TEST_F(GrammarManagerTest, RemovedExpressionsLeaveNothingOfTheirItems) {
  const std::int32_t id = New();
  // The same two words with a different flag on one of them in each item.
  const std::string items[] = {kJia + " " + kYi + "-", kJia + "- " + kYi, kJia + "? " + kYi,
                               kJia + " " + kYi + "+", kJia + "* " + kYi};
  for (const std::string& item : items) {
    ASSERT_EQ(manager.AddItemExpression(id, "<TOP>", item.c_str()), kVokOk) << item;
    ASSERT_TRUE(Parses(id, kJia + kYi)) << item;
    ASSERT_EQ(manager.RemoveItemExpression(id, "<TOP>", item.c_str()), kVokOk) << item;
    for (const std::string& text : {kJia, kYi, kJia + kYi, kYi + kYi}) EXPECT_FALSE(Parses(id, text)) << item;
    // Unit 0 is the top unit; no transitions means no edge of the item was left behind.
    EXPECT_EQ(manager.grammar(id)->unit(0)->TransitionCount(), 0) << item;
  }
}

// Removing words and units the grammar never held adds nothing to it, however
// often: every later item still finds room.
TEST_F(GrammarManagerTest, RemovingWhatIsNotThereLeavesRoom) {
  const std::int32_t id = New();
  // More removals than the word table and unit slots can hold: if removing entered names, these
  // loops would use up the room and the adds below would fail.
  for (int i = 0; i < vok::CGrammar::kWordTableSize + 10; ++i) {
    ASSERT_EQ(manager.RemoveItem(id, nullptr, ("w" + std::to_string(i)).c_str()), kVokOk);
    ASSERT_EQ(manager.RemoveItem(id, "<TOP>", ("v" + std::to_string(i)).c_str()), kVokOk);
  }
  for (int i = 0; i < vok::CGrammar::kUnitSlots + 10; ++i) {
    const std::string unit = "<U" + std::to_string(i) + ">";
    ASSERT_EQ(manager.RemoveItem(id, unit.c_str(), kJia.c_str()), kVokOk);
    ASSERT_EQ(manager.RemoveItemExpression(id, unit.c_str(), (kJia + " " + unit).c_str()), kVokOk);
  }
  EXPECT_EQ(manager.AddItem(id, nullptr, kDing.c_str()), kVokOk);
  EXPECT_EQ(manager.AddItemExpression(id, "<NEW>", kBing.c_str()), kVokOk);
  // Only kDing and kBing are words, and only <TOP> and <NEW> are units.
  EXPECT_EQ(manager.grammar(id)->words().GetCount(), 2);
  EXPECT_EQ(manager.grammar(id)->unit_count(), 2);
}

// A refused expression takes back what it added before the refusal: its items
// with flagged words, the unit of a group and the words it entered.
TEST_F(GrammarManagerTest, ARefusedExpressionLeavesTheGrammarAsItWas) {
  const std::int32_t id = New();
  ASSERT_EQ(manager.AddItemExpression(id, "<TOP>", kDing.c_str()), kVokOk);
  // The last alternative is one byte longer than kBodyTokenMaxLength, so it is refused only after
  // the earlier alternatives, including a group, have been read.
  const std::string refused = kJia + " " + kYi + "- | ( " + kBing + " | " + kYi + "+ ) " + kJia + " | " +
                              std::string(vok::kBodyTokenMaxLength + 1, 'x');
  EXPECT_EQ(manager.AddItemExpression(id, "<TOP>", refused.c_str()), kVokGrammarItemRefused);
  for (const std::string& text : {kJia, kJia + kYi, kBing + kJia, kYi + kJia}) EXPECT_FALSE(Parses(id, text));
  EXPECT_TRUE(Parses(id, kDing));
  char names[64];
  ASSERT_EQ(manager.FindEmptyUnits(id, names, sizeof names), kVokOk);
  EXPECT_EQ(names[0], '\0');
  const vok::CGrammar& grammar = *manager.grammar(id);
  EXPECT_EQ(grammar.words().GetCount(), 1);
  EXPECT_EQ(grammar.unit_names().GetCount(), 1);
  EXPECT_EQ(grammar.unit_count(), 1);
  // One transition between two nodes: only the kDing item remains.
  EXPECT_EQ(grammar.unit(0)->TransitionCount(), 1);
  EXPECT_EQ(grammar.unit(0)->NodeCount(), 2);
}

TEST_F(GrammarManagerTest, ParseResultTokens) {
  // The top unit's name ends in "1A", which GetCommandContext later reports as command 0x1A.
  const std::int32_t id = New("<CMD_1A>");
  ASSERT_EQ(manager.AddItemExpression(id, "<CMD_1A>", ("<NUM> " + kBing).c_str()), kVokOk);
  ASSERT_EQ(manager.AddItemExpression(id, "<NUM>", (kJia + " | " + kYi).c_str()), kVokOk);
  std::int32_t handle = -1;
  // Text the grammar cannot parse fails with kVokInternalFailure rather than an id error.
  EXPECT_EQ(manager.CreateParseResult(id, kDing.c_str(), &handle), kVokInternalFailure);
  ASSERT_EQ(manager.CreateParseResult(id, (kYi + kBing).c_str(), &handle), kVokOk);
  EXPECT_EQ(handle, id);

  char name[CGrammarManager::kTokenNameBytes];
  ASSERT_EQ(manager.GetToken(handle, 0, sizeof name, name), kVokOk);
  EXPECT_EQ(std::string(name), "<CMD_1A>");
  // A four-byte buffer holds three characters and the terminator.
  ASSERT_EQ(manager.GetToken(handle, 0, 4, name), kVokOk);
  EXPECT_EQ(std::string(name), "<CM");
  // Indexes outside the result, a zero size and a null buffer are all refused.
  for (std::int32_t bad : {-1, 200, 1000}) EXPECT_EQ(manager.GetToken(handle, bad, 8, name), kVokBadArgument);
  EXPECT_EQ(manager.GetToken(handle, 0, 0, name), kVokBadArgument);
  EXPECT_EQ(manager.GetToken(handle, 0, 8, nullptr), kVokBadArgument);

  char text[CGrammarManager::kTokenTextBytes];
  std::int32_t index = -9, child = -9;
  // Searches for <NUM> from token 0, reporting its token index and its first child's index, which
  // comes right after it.
  ASSERT_EQ(manager.RetrieveParseResult(handle, "<NUM>", text, 0, 200, &index, &child), kVokOk);
  EXPECT_EQ(std::string(text), kYi);
  EXPECT_GT(index, 0);
  EXPECT_EQ(child, index + 1);
  // Searching past the only <NUM> fails and sets index to -1.
  EXPECT_EQ(manager.RetrieveParseResult(handle, "<NUM>", text, index + 1, 200, &index, &child),
            kVokBadArgument);
  EXPECT_EQ(index, -1);

  std::int32_t at = -9;
  ASSERT_EQ(manager.GetParseResultChildToken(handle, 0, 1, name, &at), kVokOk);
  EXPECT_EQ(std::string(name), kBing);
  // A child past the last one still returns kVokOk, with an empty name and -1.
  ASSERT_EQ(manager.GetParseResultChildToken(handle, 0, 5, name, &at), kVokOk);
  EXPECT_EQ(std::string(name), "");
  EXPECT_EQ(at, -1);
  EXPECT_EQ(manager.GetParseResultChildToken(handle, 300, 0, name, &at), kVokBadArgument);

  std::uint32_t command = 0, count = 0;
  char context[CGrammarManager::kCommandContextBytes];
  // The command comes from the top unit's name, and the context holds kJia, the text matched by
  // <NUM>.
  ASSERT_EQ(manager.GetCommandContext(id, (kJia + kBing).c_str(), &command, &count, context), kVokOk);
  EXPECT_EQ(command, 0x1Au);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(std::string(context), kJia);
  // The context's parse result is gone afterwards.
  EXPECT_EQ(manager.GetToken(handle, 0, 8, name), kVokUnknownParseResult);
  EXPECT_EQ(manager.DeleteParseResult(handle), kVokUnknownParseResult);
}

TEST_F(GrammarManagerTest, EmptyUnitsAndMerging) {
  const std::int32_t id = New();
  ASSERT_EQ(manager.AddItemExpression(id, "<TOP>", ("<EMPTY> " + kJia).c_str()), kVokOk);
  char names[32];
  ASSERT_EQ(manager.FindEmptyUnits(id, names, sizeof names), kVokOk);
  // Names are written one after another, each ended by a zero, with one more zero after the last:
  // seven characters and two zeros take 9 bytes.
  EXPECT_EQ(std::string(names, 9), std::string("<EMPTY>\0\0", 9));
  // Buffers of 1 and 8 bytes are both too small for those 9 bytes.
  EXPECT_EQ(manager.FindEmptyUnits(id, names, 1), kVokOutOfMemory);
  EXPECT_EQ(manager.FindEmptyUnits(id, names, 8), kVokOutOfMemory);
  ASSERT_EQ(manager.ClearUnit(id, "<TOP>"), kVokOk);
  EXPECT_EQ(manager.ClearUnit(id, "<NONE>"), kVokGrammarItemRefused);

  // Units of the same name are not merged: the other top unit has its own.
  const std::int32_t other = New("<OTHER>");
  ASSERT_EQ(manager.AddItem(other, nullptr, kYi.c_str()), kVokOk);
  // A grammar cannot be added to itself.
  EXPECT_EQ(manager.AddGrammar(id, id), kVokGrammarItemRefused);
  ASSERT_EQ(manager.AddGrammar(id, other), kVokOk);
  // After the merge, id parses kYi through the other grammar's items, even though its own <TOP>
  // was cleared.
  EXPECT_TRUE(Parses(id, kYi));
}

}  // namespace
}  // namespace vok::api
