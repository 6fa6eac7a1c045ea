// The data windows' line formatters: value lines evaluated or given, placeholders, element and
// member lines, the expression texts of child lines, errors that end only their line, lines cut
// to the caller's buffer, and FormatDecimal16.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/messages.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/value_lines.h"
#include "tests/support/symbol_test_support.h"
#include "tests/symbols/printing/printer_fixture.h"

namespace printtest {
namespace {

using symtest::AggregateBytes;
using symtest::ArrayBytes;
using symtest::Base;
using symtest::Field;
using symtest::PointerBytes;
using symtest::Store;

// Larger than the full lines expected here, so a line is cut only where a test passes a smaller
// size.
constexpr size_t kLine = 200;

// Memory from kData holds the ints 10, 20 and 30, and the tests view the same words as a struct,
// an array and the target of a pointer. A value such as 20 can therefore turn up as y, as element
// 1 or as *(ptr+1).
class ValueLinesTest : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    // Laid over the first two words, this type gives x = 10 and y = 20, which the struct form
    // prints in hexadecimal as A and 14.
    point_ = Store(
        AggregateBytes(kTagStruct, 8, "point", {Field(kInt, "x", 0), Field(kInt, "y", 4)}, true));
    array_ = Store(ArrayBytes(3, kInt));
    pointer_ = Store(PointerBytes(kPointerKindLong, kInt));
    // Symbols are entered with a leading underscore, while the expressions in the tests name them
    // without it: "count" finds _count.
    ASSERT_EQ(AddSymbol("_count", kData + 0x40, kInt), 0);
    ASSERT_EQ(AddSymbol("_big", kData + 0x48, kLongLong), 0);
    // A struct whose member's type record has an unknown tag: reading it is the internal error.
    const TypeIndex unknown = Store({'q', 0});
    holder_ = Store(AggregateBytes(kTagStruct, 4, "holder", {Field(unknown, "m", 0)}, true));
    ASSERT_EQ(AddSymbol("_bad", kData + 0x50, holder_), 0);
    ASSERT_EQ(SortSymbolsByAddress(), 0);
    PokeWord(kData, 10);
    PokeWord(kData + 4, 20);
    PokeWord(kData + 8, 30);
    // The pointer variable lies at kData + 0x20 and points back to kData, so indexing through it
    // reaches the same ints as indexing the array.
    PokeWord(kData + 0x20, kData);
    PokeWord(kData + 0x40, 42);
  }
  TypeIndex point_ = 0;
  TypeIndex array_ = 0;
  TypeIndex pointer_ = 0;
  TypeIndex holder_ = 0;
};

// With flag 0 the text is evaluated and the result stored in the caller's record. With
// kLineValueGiven the record passed in is printed, and the text serves as its label: "here" is
// printed as given.
TEST_F(ValueLinesTest, ValueLinesEvaluatedOrGiven) {
  char line[kLine];
  ValueRecord value{};
  EXPECT_EQ(FormatValueLine(0, &value, line, sizeof line, "count"), 1);
  EXPECT_STREQ(line, " (int )count = 42 (0x2A)");
  const uint32_t location = value.location;
  EXPECT_EQ(location, kData + 0x40);  // the caller gets the evaluated value
  ValueRecord given = At(kData, point_);
  EXPECT_EQ(FormatValueLine(kLineValueGiven, &given, line, sizeof line, "here"), 1);
  EXPECT_STREQ(line, " (struct point )here = @00100100 {x=A,y=14}");
  // The union rule decides the type's name: members all at offset 0 make a union.
  const TypeIndex both = Store(
      AggregateBytes(kTagStruct, 4, "both", {Field(kInt, "i", 0), Field(kUshort, "h", 0)}, true));
  // One member at offset 0 is not enough to make a union: this type has the same tag as "both" but
  // keeps the name struct, because no second member shares the offset.
  const TypeIndex one = Store(AggregateBytes(kTagStruct, 4, "one", {Field(kInt, "i", 0)}, true));
  ValueRecord u = At(kData, both);
  EXPECT_EQ(FormatValueLine(kLineValueGiven, &u, line, sizeof line, "u"), 1);
  EXPECT_STREQ(line, " (union both )u = @00100100 {i=A,h=A}");
  ValueRecord s = At(kData, one);
  EXPECT_EQ(FormatValueLine(kLineValueGiven, &s, line, sizeof line, "s"), 1);
  EXPECT_STREQ(line, " (struct one )s = @00100100 {i=A}");
  // An untyped result is shown as an int.
  EXPECT_EQ(FormatValueLine(0, &value, line, sizeof line, "2*3"), 1);
  EXPECT_STREQ(line, " (int )2*3 = 6 (0x6)");
}

TEST_F(ValueLinesTest, AnErrorEndsOnlyItsLine) {
  char line[kLine];
  ValueRecord value{};
  // Start from no pending error, so that the check for 0 further down speaks for the failing lines
  // of this test.
  PendingErrorId = 0;
  EXPECT_EQ(FormatValueLine(0, &value, line, sizeof line, "nosuch+"), 0);
  EXPECT_STREQ(line, "");
  // An internal error while the expression is evaluated (its member's record is read), and
  // while a given value prints: the line keeps what was captured before the error.
  EXPECT_EQ(FormatValueLine(0, &value, line, sizeof line, "bad.m"), 0);
  EXPECT_STREQ(line, "");
  // The record describes _bad itself, so its type and address print first and the failure comes at
  // member m. That is why the text up to "{m=" stays, whereas the evaluated "bad.m" above leaves
  // an empty line.
  ValueRecord bad = At(kData + 0x50, holder_);
  EXPECT_EQ(FormatValueLine(kLineValueGiven, &bad, line, sizeof line, "bad"), 0);
  EXPECT_STREQ(line, " (struct holder )bad = @00100150 {m=");
  // The error, the output capture and the command error are shared state. If one of them stayed
  // set after a failed line, it would carry over into the lines built next.
  EXPECT_EQ(PendingErrorId, 0);
  EXPECT_EQ(LineCapture.pointer, nullptr);
  EXPECT_EQ(CommandError, 0);
  // The next line is built as usual.
  EXPECT_EQ(FormatValueLine(0, &value, line, sizeof line, "count"), 1);
  EXPECT_STREQ(line, " (int )count = 42 (0x2A)");
}

TEST_F(ValueLinesTest, LinesAreCutToTheCallersBuffer) {
  char line[12];
  // The filler makes a write past the given size visible.
  std::memset(line, '#', sizeof line);
  ValueRecord value{};
  // A size of 10 leaves room for nine characters and the terminator: " (int )co" fills line[0] to
  // line[8], the zero goes to line[9], and line[10] must keep its '#'.
  FormatValueLine(0, &value, line, 10, "count");
  EXPECT_STREQ(line, " (int )co");
  EXPECT_EQ(line[10], '#');  // nothing written beyond the size given
  char element[8];
  // Eight bytes hold seven characters and the terminator, so the line ends after the '=' and the
  // value is lost.
  FormatArrayElementLine(kInspectArray, At(kData, array_), element, sizeof element, 1, 4);
  EXPECT_STREQ(element, "  [1] =");
}

TEST_F(ValueLinesTest, ElementLinesOfArraysAndPointers) {
  char line[kLine];
  // Index 2 of 4-byte ints is the word at kData + 8, which holds 30.
  EXPECT_EQ(FormatArrayElementLine(kInspectArray, At(kData, array_), line, sizeof line, 2, 4), 1);
  EXPECT_STREQ(line, "  [2] = 30 (0x1E)");
  EXPECT_EQ(
      FormatArrayElementLine(kInspectPointer, At(kData + 0x20, pointer_), line, sizeof line, 1, 4),
      1);
  EXPECT_STREQ(line, "  [1] = 20 (0x14)");
  EXPECT_EQ(
      FormatArrayElementLine(kInspectPointer, At(kData + 0x20, pointer_), line, sizeof line, -1, 4),
      1);
  EXPECT_STREQ(line, "  [-1] = 0 (0x0)");
  // Not a pointer or array: no line.
  EXPECT_EQ(FormatArrayElementLine(kInspectArray, At(kData, kInt), line, sizeof line, 0, 4), 0);
  EXPECT_STREQ(line, "");
}

TEST_F(ValueLinesTest, MemberLinesWalkFromTheMemberListPosition) {
  const TypeIndex base = Store(AggregateBytes(kTagClass, 4, "base", {Field(kInt, "b", 0)}, true));
  const TypeIndex derived = Store(AggregateBytes(
      kTagClass, 8, "derived", {Base(kBaseClassEntry, base, 0), Field(kInt, "d", 4)}, true));
  char line[kLine];
  // The position InspectRequest keeps for the struct.
  CaptureLine captured;
  // The struct is printed for its side effect, which is to fill InspectRequest with the member
  // list position used below. The capture takes the text, which is not checked.
  BeginOutputCapture(captured);
  ValueRecord value = At(kData, derived);
  PrintValue(&value, kPrintListing);
  EndOutputCapture();
  ASSERT_EQ(InspectRequest.mode, kInspectStruct);
  // The inherited b counts as well as the derived class's own d.
  ASSERT_EQ(InspectRequest.count, 2);
  const struct {
    uint32_t member;
    const char* line;
  } cases[] = {{0, "  (int )d = 20 (0x14)"}, {1, "  (int )base::b = 10 (0xA)"}, {2, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    EXPECT_EQ(FormatAggregateLine(At(kData, derived), line, sizeof line, c.member,
                                  InspectRequest.members),
              c.line[0] ? 1 : 0);
    EXPECT_STREQ(line, c.line);
  }
  // A member position of zeros works too: the members then come from the value's own type, and
  // number 1 of point_ is y.
  EXPECT_EQ(FormatAggregateLine(At(kData, point_), line, sizeof line, 1, {0, {}}), 1);
  EXPECT_STREQ(line, "  (int )y = 20 (0x14)");
}

TEST_F(ValueLinesTest, ChildExpressions) {
  const struct {
    uint16_t kind;  // kInspectPointer or kInspectArray; 0: a member line
    const char* parent;
    // The line as the window shows it. The formatter takes the index or the member name from this
    // text.
    const char* line;
    // True appends the index read from the line; false dereferences the parent as a whole.
    bool element;
    const char* child;
  } cases[] = {
      {kInspectPointer, "p", "  [3] = 1 (0x1)", true, "*(p+3)"},
      {kInspectPointer, "p", "  [-2] = 1 (0x1)", true, "*(p-2)"},
      {kInspectPointer, "s.p", "  [0] = 1 (0x1)", true, "*(s.p+0)"},
      {kInspectPointer, "p", " (int *)p = *00100100", false, "*p"},
      {kInspectPointer, "a[1]", " (int *)a[1] = *00100100", false, "*a[1]"},
      {kInspectPointer, "s.p", " (int *)s.p = *00100100", false, "*(s.p)"},
      {kInspectPointer, "*pp", " (int *)*pp = *00100100", false, "*(*pp)"},
      {kInspectArray, "arr", "  [4] = 1 (0x1)", true, "arr[4]"},
      {kInspectArray, "m[1]", "  [4] = 1 (0x1)", true, "m[1][4]"},
      {kInspectArray, "*pp", "  [4] = 1 (0x1)", true, "(*pp)[4]"},
      {kInspectArray, "s.a", "  [4] = 1 (0x1)", true, "(s.a)[4]"},
      {0, "s", "  (int )x = 1 (0x1)", false, "s.x"},
      {0, "*p", "  (int )x = 1 (0x1)", false, "p->x"},
      {0, "**pp", "  (int )x = 1 (0x1)", false, "(*pp)->x"},
      {0, "s", "  (int )base::b = 2 (0x2)", false, "s.b"},
      {0, "s", "  (struct node *)next = *00000000", false, "s.next"},
      {0, "s", "  (int ()())fn = fnction @100000", false, "s.fn"},
  };
  // Parentheses go round a parent such as s.p or *pp, but not round a plain name or one that ends
  // in an index. A member of *p is written p->x, and a qualifier such as base:: is dropped. The
  // type's text may hold parentheses of its own, as in "(int ()())fn".
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.parent) + " / " + c.line);
    char line[kLine];
    char expression[64];
    // Both texts are copied into arrays because the formatters rewrite the line and the expression
    // in place.
    std::snprintf(line, sizeof line, "%s", c.line);
    std::snprintf(expression, sizeof expression, "%s", c.parent);
    ValueRecord value{};
    if (c.kind)
      FormatPointerChildLine(c.kind, &value, line, sizeof line, expression, sizeof expression,
                             c.element);
    else
      FormatMemberChildLine(0, &value, line, sizeof line, expression, sizeof expression);
    EXPECT_STREQ(expression, c.child);
  }
}

TEST_F(ValueLinesTest, ChildLinesShowTheChildsValue) {
  // This is the parent's element line. Its index 1 and the parent "ptr" make the new expression,
  // and the buffer then receives the line of that expression's value.
  char line[kLine] = "  [1] = 20 (0x14)";
  char expression[64] = "ptr";
  ASSERT_EQ(AddSymbol("_ptr", kData + 0x20, pointer_), 0);
  ASSERT_EQ(SortSymbolsByAddress(), 0);
  ValueRecord value{};
  EXPECT_EQ(FormatPointerChildLine(kInspectPointer, &value, line, sizeof line, expression,
                                   sizeof expression, true),
            1);
  EXPECT_STREQ(expression, "*(ptr+1)");
  EXPECT_STREQ(line, " (int )*(ptr+1) = 20 (0x14)");
  // The child refills InspectRequest.
  EXPECT_EQ(InspectRequest.mode, kInspectScalar);
}

// A placeholder line shows an expression's name without its value and returns 0, yet the child
// expression is still built as usual.
TEST_F(ValueLinesTest, PlaceholderLinesShowTheRememberedChildName) {
  char line[kLine] = "  (int )y = 2 (0x2)";
  char expression[64] = "spot";
  ValueRecord value{};
  // The level shares the flag word with kLinePlaceholder. The expected lines are indented by four
  // columns and two more for each level: eight at level 2, four at level 0.
  const uint16_t level2 = 2 << kLineLevelShift;
  EXPECT_EQ(FormatMemberChildLine(kLinePlaceholder | level2, &value, line, sizeof line, expression,
                                  sizeof expression),
            0);
  EXPECT_STREQ(expression, "spot.y");
  EXPECT_STREQ(line, "        spot.y");
  // Another placeholder line at level 0 shows the same name.
  EXPECT_EQ(FormatValueLine(kLinePlaceholder, &value, line, sizeof line, "ignored"), 0);
  EXPECT_STREQ(line, "    spot.y");
}

TEST(FormatDecimal16Test, DigitsWithoutLeadingZeros) {
  const struct {
    uint16_t n;
    // The size counts the terminator: 12345 in 3 bytes keeps its first two digits, and a size of 1
    // leaves room for the zero byte alone.
    size_t size;
    const char* text;
  } cases[] = {{0, 8, "0"},         {7, 8, "7"},      {10, 8, "10"}, {305, 8, "305"},
               {65535, 8, "65535"}, {12345, 3, "12"}, {9, 1, ""}};
  for (const auto& c : cases) {
    char buffer[8];
    FormatDecimal16(buffer, c.size, c.n);
    EXPECT_STREQ(buffer, c.text) << c.n;
  }
}

}  // namespace
}  // namespace printtest
