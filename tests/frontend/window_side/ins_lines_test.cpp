// The data inspectors' lines (InspectorLines) on the GCC-built types program, stopped at its
// globals on the built-in board: each inspector is opened the way the window side opens one,
// from the record it takes while the engine's inspector request (GuiRequest 1) is served.
//
// Compared with GDB's prints of the same globals where GDB shows the same values. Deliberate
// differences from GDB: the lines have the printer's listing form ("  [5] = 44 (0x2c) ','"
// where GDB prints a string); only the values are compared.
#include "frontend/window_side/line_sources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/gui_request.h"
#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/shell/window_commands.h"
#include "platform/text_encoding.h"
#include "symbols/value_printing.h"
#include "tests/support/gdb_reference.h"
#include "tests/symbols/printing/data_window_fixture.h"

namespace {

using gdbref::FixturePath;
using gdbref::HexAfter;
using gdbref::ReadText;
using gdbref::Section;

const char kBadValue[] = "データ指定が誤りです";

std::string Globals(const std::string& name) {
  return Section(ReadText(FixturePath("gdb/types_O0.globals.txt")), "== " + name);
}
// What GDB printed for `print name` ("$n = " taken off).
std::string GdbPrint(const std::string& name) {
  const std::string section = Globals(name);
  const size_t at = section.find(">>> print " + name + "\n");
  if (at == std::string::npos) return "";
  const size_t value = section.find(" = ", at);
  const size_t end = section.find('\n', value);
  return section.substr(value + 3, end - value - 3);
}

class InspectorLinesTest : public printtest::DataWindowTest {
 protected:
  void SetUp() override {
    DataWindowTest::SetUp();
    host().on_request = [this](uint16_t code) {
      if (code != kGuiInspect) return false;
      // The window side takes the value while the request is served.
      requested_line_ = reinterpret_cast<const char*>(GuiRequestBlock[2]);
      requested_value_ = TakeInspectedValue();
      return false;
    };
    ASSERT_NO_FATAL_FAILURE(Load("types_O0"));
    // Where GDB printed the globals.
    ASSERT_NO_FATAL_FAILURE(RunTo(
        HexAfter(ReadText(FixturePath("gdb/types_O0.globals.txt")), "Breakpoint 1 at 0x")));
    InspectorRadix = 16;
    RememberedInspectorRange = {};
  }
  void TearDown() override {
    host().on_request = nullptr;
    DeleteInspectedValue(requested_value_);
    RememberedInspectorRange = {};
    DataWindowTest::TearDown();
  }

  // An inspector on `expression` as the inspect window command opens one.
  std::unique_ptr<InspectorLines> Open(const std::string& expression) {
    requested_value_ = nullptr;
    CopyText(TextExchangeBuffer, sizeof TextExchangeBuffer, expression.c_str());
    host().SendWindowCommand(kWindowInspect, 0, 11);
    EXPECT_NE(requested_value_, nullptr) << expression << ": no value came with the request";
    InspectedValue* value = requested_value_;
    requested_value_ = nullptr;
    return std::make_unique<InspectorLines>(value, expression, requested_line_);
  }

  static std::string Line(InspectorLines& lines, int line) {
    char text[kLineTextSize];
    EXPECT_NE(lines.GetLineText(line, text, sizeof text), kNoLine) << line;
    return text;
  }
  static std::string TakeStatus() {
    const std::string text = vplatform::Cp932ToUtf8(DecodeStatusMessage(StatusMessageCode).text);
    StatusMessageCode = 0;
    return text;
  }

  std::string requested_line_;
  InspectedValue* requested_value_ = nullptr;
};

TEST_F(InspectorLinesTest, AStructOfThreeMembersGivesTheHeaderAndAMemberLineEach) {
  auto lines = Open("g_rect");
  ASSERT_EQ(lines->shape().mode, kInspectedStruct);
  EXPECT_EQ(lines->Recount(), 4);
  EXPECT_EQ(Line(*lines, 0), requested_line_);
  // GDB: "$194 = (struct rect *) 0x10079c <g_rect>".
  EXPECT_EQ(lines->location(), std::string("(@0010079C)"));
  // Each member line is what "?" prints for the member, "(type) value", with the member's name
  // between the two behind two blanks: no character of it is lost.
  const char* members[] = {"top_left", "bottom_right", "name"};
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(members[n]);
    std::string printed = Output(std::string("? g_rect.") + members[n]);
    while (!printed.empty() && printed[0] == '\n') printed.erase(0, 1);
    const size_t type_end = printed.find(") ");
    ASSERT_NE(type_end, std::string::npos) << printed;
    EXPECT_EQ(Line(*lines, n + 1), "  " + printed.substr(0, type_end + 1) + members[n] + " =" +
                                       printed.substr(type_end + 1));
  }
  // GDB's print of the struct holds the same numbers (in hexadecimal here, the radix being 16).
  const std::string gdb = GdbPrint("g_rect");
  ASSERT_EQ(gdb.rfind("{top_left = {x = 1, y = 2}, bottom_right = {x = 30, y = 40}", 0), 0u)
      << gdb;
  EXPECT_NE(Line(*lines, 1).find("{x=1,y=2}"), std::string::npos) << Line(*lines, 1);
  EXPECT_NE(Line(*lines, 2).find("{x=1E,y=28}"), std::string::npos) << Line(*lines, 2);
  char text[kLineTextSize];
  EXPECT_EQ(lines->GetLineText(4, text, sizeof text), kNoLine);
}

TEST_F(InspectorLinesTest, ARangeSetsTheElementsAndASingleIndexGrowsItToThatIndex) {
  auto lines = Open("g_greeting");
  ASSERT_EQ(lines->shape().mode, kInspectedArray);
  ASSERT_EQ(lines->Recount(), 17);  // char [16] and the header
  const std::string gdb = GdbPrint("g_greeting");
  ASSERT_EQ(gdb.substr(0, 15), "\"Hello, world!\\");

  uint32_t top = 99;
  ASSERT_TRUE(lines->SetRange("5,9", 10, &top));
  EXPECT_EQ(top, 0u);
  EXPECT_EQ(lines->Recount(), 6);
  EXPECT_EQ(lines->first_index(), 5);
  EXPECT_EQ(lines->last_index(), 9);
  for (int index = 5; index <= 9; ++index) {
    const std::string line = Line(*lines, index - 4);
    char head[32];
    std::snprintf(head, sizeof head, "  [%d] = '%c'    %3d (0x%02X)", index, gdb[1 + index],
                  gdb[1 + index], gdb[1 + index]);
    EXPECT_EQ(line, head);
  }
  // Index 20 with the six rows the range shows: elements 5 to 24, element 20 at the top.
  ASSERT_TRUE(lines->SetRange("20", 6, &top));
  EXPECT_EQ(lines->first_index(), 5);
  EXPECT_EQ(lines->last_index(), 24);
  EXPECT_EQ(lines->Recount(), 21);
  EXPECT_EQ(top, 15u);
  EXPECT_EQ(Line(*lines, static_cast<int>(top) + 1).rfind("  [20] = ", 0), 0u);
  // An index below the range extends it downwards.
  ASSERT_TRUE(lines->SetRange("2", 6, &top));
  EXPECT_EQ(lines->first_index(), 2);
  EXPECT_EQ(lines->last_index(), 24);
  EXPECT_EQ(top, 0u);

  // A new inspector of the same expression starts with the remembered line count.
  auto again = Open("g_greeting");
  EXPECT_EQ(again->Recount(), 24);
  EXPECT_EQ(again->first_index(), 0);
  EXPECT_EQ(Open("g_array")->Recount(), 6);
}

TEST_F(InspectorLinesTest, AReversedOrOverlongRangeIsRefused) {
  auto lines = Open("g_array");
  ASSERT_EQ(lines->Recount(), 6);
  uint32_t top = 0;
  ASSERT_TRUE(lines->SetRange("1,3", 10, &top));
  ASSERT_EQ(lines->Recount(), 4);
  TakeStatus();
  struct Case {
    const char* text;
    bool accepted;
    int32_t first;
    int32_t last;
  };
  const Case cases[] = {
      {"3,1", false, 1, 3},
      {"3,2", false, 1, 3},  // one below: no single index 3 either
      {"3,3", true, 3, 3},
      {"-2,-1", true, -2, -1},
      {"0x7fffffff", false, -2, -1},   // the rows after it lie past the last index
      {"-0x7fffffff,0x7ffffffd", false, -2, -1},  // more lines than a list counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const bool accepted = lines->SetRange(c.text, 10, &top);
    const std::string status = TakeStatus();
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(lines->first_index(), c.first);
    EXPECT_EQ(lines->last_index(), c.last);
    if (c.accepted) {
      EXPECT_EQ(status, "");
    } else {
      EXPECT_NE(status.find(kBadValue), std::string::npos) << status;
    }
  }
}

// GCC gives the elements of an array of `struct {}` the size 0: the record of such an array has
// no elements and formats its lines without dividing by the size.
TEST_F(InspectorLinesTest, AnArrayOfZeroSizeElementsShowsItsHeaderAlone) {
  requested_value_ = nullptr;
  CopyText(TextExchangeBuffer, sizeof TextExchangeBuffer, "g_array");
  host().on_request = [this](uint16_t code) {
    if (code != kGuiInspect) return false;
    requested_line_ = reinterpret_cast<const char*>(GuiRequestBlock[2]);
    EXPECT_EQ(InspectRequest.mode, kInspectArray);
    InspectRequest.element_size = 0;
    InspectRequest.total_size = 0;
    requested_value_ = TakeInspectedValue();
    return false;
  };
  host().SendWindowCommand(kWindowInspect, 0, 11);
  ASSERT_NE(requested_value_, nullptr);
  InspectorLines lines(requested_value_, "g_array", requested_line_);
  requested_value_ = nullptr;
  EXPECT_EQ(lines.shape().element_count, 0u);
  EXPECT_EQ(lines.Recount(), 1);
  lines.ClearHeader();
  EXPECT_EQ(Line(lines, 0), requested_line_);
  uint32_t top = 0;
  ASSERT_TRUE(lines.SetRange("0,2", 10, &top));
  EXPECT_EQ(lines.Recount(), 4);
  for (int line = 1; line <= 3; ++line) EXPECT_EQ(Line(lines, line).rfind("  [", 0), 0u);
}

TEST_F(InspectorLinesTest, TheInspectorRadixShowsInTheOneLineFormsAndIsPutBack) {
  auto lines = Open("g_rect");
  DefaultRadix = 16;
  InspectorRadix = 10;
  lines->ClearHeader();
  const std::string decimal = Line(*lines, 0);
  InspectorRadix = 16;
  lines->ClearHeader();
  const std::string hexadecimal = Line(*lines, 0);
  EXPECT_NE(decimal.find("x=30"), std::string::npos) << decimal;
  EXPECT_EQ(hexadecimal.find("x=30"), std::string::npos) << hexadecimal;
  EXPECT_NE(decimal, hexadecimal);
  EXPECT_EQ(DefaultRadix, 16);
  // The header is kept until it is cleared.
  InspectorRadix = 10;
  EXPECT_EQ(Line(*lines, 0), hexadecimal);
}

TEST_F(InspectorLinesTest, AChildInspectorShowsTheMemberOrTheObjectPointedTo) {
  auto rect = Open("g_rect");
  auto member = rect->OpenChild(2);
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->expression(), "g_rect.bottom_right");
  EXPECT_EQ(member->shape().mode, kInspectedStruct);
  EXPECT_EQ(member->Recount(), 3);
  EXPECT_EQ(Line(*member, 0).rfind(" (struct point )g_rect.bottom_right = ", 0), 0u)
      << Line(*member, 0);
  EXPECT_EQ(Line(*member, 1), "  (int )x = 30 (0x1E)");
  EXPECT_EQ(rect->OpenChild(0), nullptr) << "the header has no child";
  auto scalar = member->OpenChild(1);
  ASSERT_NE(scalar, nullptr);
  EXPECT_EQ(scalar->expression(), "g_rect.bottom_right.x");
  EXPECT_EQ(scalar->shape().mode, kInspectedScalar);
  EXPECT_EQ(scalar->Recount(), 1);
  EXPECT_EQ(scalar->OpenChild(1), nullptr) << "a scalar has only its header";

  // GDB: g_point_ptr points to g_points[1]; the object before it is g_points[0].
  ASSERT_EQ(GdbPrint("g_point_ptr").find("<g_points+8>"), GdbPrint("g_point_ptr").size() - 12);
  ASSERT_EQ(GdbPrint("g_points"), "{{x = 1, y = 1}, {x = 2, y = 4}, {x = 3, y = 9}}");
  auto pointer = Open("g_point_ptr");
  ASSERT_EQ(pointer->shape().mode, kInspectedPointer);
  ASSERT_EQ(pointer->Recount(), 2);
  EXPECT_NE(Line(*pointer, 1).find(" {x=2,y=4}"), std::string::npos) << Line(*pointer, 1);
  uint32_t top = 0;
  ASSERT_TRUE(pointer->SetRange("-1,1", 10, &top));
  EXPECT_EQ(Line(*pointer, 1), "  [-1] = @0010083C {x=1,y=1}");
  EXPECT_EQ(Line(*pointer, 3), "  [1] = @0010084C {x=3,y=9}");
  auto before = pointer->OpenChild(1);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->expression(), "*(g_point_ptr-1)");
  EXPECT_EQ(before->Recount(), 3);
  auto own = pointer->OpenChild(2);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->expression(), "*g_point_ptr");
}

TEST_F(InspectorLinesTest, AStorableLineTakesANewValue) {
  auto lines = Open("g_array");
  std::string expression;
  ASSERT_TRUE(lines->LineExpression(2, &expression));
  EXPECT_EQ(expression, "g_array[1]");
  EXPECT_FALSE(lines->CanChange(0)) << "an array is no storable value";
  EXPECT_TRUE(lines->CanChange(2));
  ASSERT_TRUE(lines->ChangeValue(2, "77"));
  EXPECT_NE(Output("? g_array[1]").find(" 77 (0x4D)"), std::string::npos);
  EXPECT_EQ(Line(*lines, 2), "  [1] = 77 (0x4D)");
  TakeStatus();
  EXPECT_FALSE(lines->ChangeValue(2, ""));
  EXPECT_NE(TakeStatus().find(kBadValue), std::string::npos);
}

}  // namespace
