// The Local lines and the Watch lines of every variable of a stopped function against GDB's
// "info args", "info locals" and "print" (tests/fixtures/programs/gdb/*.stops.txt), the child
// lines of expanded locals against GDB's prints of the same expressions, the variables' places,
// and the Local lines' history across six functions of the calls program.
//
// Deliberate differences: the print forms are compared in one form (gdb_reference.h).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/settings/settings.h"
#include "symbols/local_lines.h"
#include "symbols/storage/scopes.h"
#include "symbols/watch_list.h"
#include "tests/symbols/printing/data_window_fixture.h"
#include "tests/support/gdb_reference.h"

namespace printtest {
namespace {

using gdbref::FixturePath;
using gdbref::FrameVariables;
using gdbref::GdbForm;
using gdbref::HexAfter;
using gdbref::OurForm;
using gdbref::ReadText;
using gdbref::SameFloating;
using gdbref::Section;
using gdbref::StopValues;

bool Agrees(const std::string& ours, const std::string& gdb) {
  const std::string a = OurForm(ours);
  const std::string b = GdbForm(gdb);
  return a == b || SameFloating(a, b);
}

// "  name = value" (the mark in the second column): name and value.
std::pair<std::string, std::string> NameAndValue(const std::string& line, size_t name_start) {
  const size_t equals = line.find(" = ");
  if (equals == std::string::npos || equals < name_start) return {"", ""};
  return {line.substr(name_start, equals - name_start), line.substr(equals + 3)};
}

// A child line "   (type)expression = value": the expression and the value.
std::pair<std::string, std::string> ChildExpressionAndValue(const std::string& line) {
  size_t p = line.find('(');
  int depth = 0;
  for (; p != std::string::npos && p < line.size(); ++p) {
    if (line[p] == '(') ++depth;
    if (line[p] == ')' && --depth == 0) break;
  }
  if (p == std::string::npos || p >= line.size()) return {"", ""};
  return NameAndValue(line, p + 1);
}

struct Stop {
  const char* program;
  const char* heading;
};

class GdbLocalLinesTest : public DataWindowTest, public ::testing::WithParamInterface<Stop> {};

TEST_P(GdbLocalLinesTest, LocalAndWatchLinesAgreeWithGdb) {
  const std::string section =
      Section(ReadText(FixturePath(std::string("gdb/") + GetParam().program + ".stops.txt")),
              std::string("== stop ") + GetParam().heading);
  ASSERT_FALSE(section.empty());
  Load(GetParam().program);
  RunTo(HexAfter(section, "Breakpoint 1 at 0x"));
  DefaultRadix = 10;  // GDB's compact members are decimal
  const auto gdb = FrameVariables(section);
  ASSERT_FALSE(gdb.empty());

  // The Local lines: every variable GDB lists, with the same value, and no other.
  const std::vector<std::string> lines = LocalLinesNow();
  std::map<std::string, uint32_t> ours;
  for (uint32_t n = 0; n < lines.size(); ++n) {
    const auto [name, value] = NameAndValue(lines[n], 2);
    ASSERT_FALSE(name.empty()) << lines[n];
    EXPECT_EQ(LocalItemText(n), name);
    ours[name] = n;
  }
  size_t compared = 0;
  for (const auto& [name, value] : gdb) {
    const auto found = ours.find(name);
    ASSERT_NE(found, ours.end()) << name << " is not a Local line";
    const std::string line_value = NameAndValue(lines[found->second], 2).second;
    EXPECT_TRUE(Agrees(line_value, value))
        << name << ": ours " << OurForm(line_value) << ", GDB " << GdbForm(value);
    ++compared;
  }
  EXPECT_EQ(compared, ours.size()) << "a Local line names a variable GDB does not list";

  // The same variables as watches.
  int watched = 0;
  for (const auto& [name, value] : gdb) {
    const std::string out = Output("W ?" + name);
    ASSERT_EQ(out, "") << name;
    ++watched;
  }
  ASSERT_EQ(WatchTable.count, watched);
  const std::vector<std::string> watch_lines = WatchLinesNow();
  ASSERT_EQ(watch_lines.size(), static_cast<size_t>(watched));
  int n = 0;
  for (const auto& [name, value] : gdb) {
    const auto [expression, line_value] = ChildExpressionAndValue(watch_lines[n++]);
    EXPECT_EQ(expression, name);
    EXPECT_TRUE(Agrees(line_value, value))
        << name << ": ours " << OurForm(line_value) << ", GDB " << GdbForm(value);
  }

  // Every expandable local expanded at once: the child lines GDB printed agree with its prints.
  std::map<std::string, std::string> printed;
  for (const auto& [expression, value] : StopValues(section)) printed[expression] = value;
  for (uint32_t line = 0; line < lines.size(); ++line) {
    if (SetLocalItemExpand(0, line) & kItemExpandable) {
      ASSERT_EQ(SetLocalItemExpand(1, line), 1);
    }
  }
  const std::vector<std::string> expanded = LocalLinesNow();
  size_t children = 0;
  for (uint32_t line = 0; line < expanded.size(); ++line) {
    // Child lines: two blanks, the mark column, then the child's "(type)".
    if (expanded[line].size() > 3 && expanded[line].compare(0, 2, "  ") == 0 &&
        expanded[line][3] == '(') {
      const auto [expression, value] = ChildExpressionAndValue(expanded[line]);
      EXPECT_EQ(LocalItemText(line), expression);
      const auto gdb_print = printed.find(expression);
      if (gdb_print == printed.end()) continue;
      EXPECT_TRUE(Agrees(value, gdb_print->second))
          << expression << ": ours " << OurForm(value) << ", GDB " << GdbForm(gdb_print->second);
      ++children;
    }
  }
  EXPECT_GE(expanded.size(), lines.size());
  if (expanded.size() > lines.size()) {
    EXPECT_GT(children, 0u) << "no child line GDB printed";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stops, GdbLocalLinesTest,
    ::testing::Values(Stop{"types_O0", "types_main.c:51"}, Stop{"calls_O0", "calls_math.c:28"},
                      Stop{"calls_O0", "calls_math.c:38"}, Stop{"calls_O0", "calls_shapes.c:13"},
                      Stop{"calls_O0", "calls_main.c:40"}, Stop{"calls_O0", "calls_chain.c:27"}),
    [](const ::testing::TestParamInfo<Stop>& info) {
      std::string name = std::string(info.param.program) + "_" + info.param.heading;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// With the place option each line shows where its variable lives: the frame offset GDB's
// addresses give, or the register.
class LocalPlaceTest : public DataWindowTest {
 protected:
  void TearDown() override {
    LocalWindowOptions = 0;
    DataWindowTest::TearDown();
  }
};

TEST_F(LocalPlaceTest, FrameOffsetsAndRegisters) {
  const std::string section =
      Section(ReadText(FixturePath("gdb/calls_O0.stops.txt")), "== stop calls_math.c:28");
  Load("calls_O0");
  // At sum_many's first instruction a to d are still in r6 to r9 (-XG), and only the seven
  // parameters are shown: the local `total` is not set up yet.
  RunTo(SymbolAddress("sum_many"));
  const std::vector<std::string> plain = LocalLinesNow();
  ASSERT_EQ(plain.size(), 7u);
  EXPECT_EQ(plain[0], "  a = 1 (0x1)");
  EXPECT_EQ(plain[6], "  g = 7 (0x7)");
  LocalWindowOptions = kLocalShowPlace;
  std::vector<std::string> placed = LocalLinesNow();
  ASSERT_EQ(placed.size(), 7u);
  EXPECT_EQ(placed[0], "  [     R6] a = 1 (0x1)");
  EXPECT_EQ(placed[3], "  [     R9] d = 4 (0x4)");
  // In the body the prologue has stored them in the frame; e, f and g came on the stack, e at
  // GDB's &e: its offset from the frame base the lines read frame variables from.
  RunTo(HexAfter(section, "Breakpoint 1 at 0x"));
  placed = LocalLinesNow();
  ASSERT_EQ(placed.size(), 8u);
  EXPECT_EQ(placed[0].substr(0, 6), "  [FP-") << placed[0];
  const uint32_t e_address = HexAfter(section, "(int *) 0x");
  ASSERT_NE(e_address, 0u);
  char expected[64];
  std::snprintf(expected, sizeof expected, "  [FP+%04x] e = 5 (0x5)",
                e_address - FrameScopes.frame_base());
  EXPECT_EQ(placed[4], expected);
  EXPECT_EQ(LocalItemText(4), "e");
}

// The place column is formatted by the engine's own printf, whose hexadecimal digits are upper
// case: main's frame offsets at its loop line hold letters (i at FP-000C).
TEST_F(LocalPlaceTest, FrameOffsetsAreUpperCaseHexadecimal) {
  Load("calls_O0");
  RunTo(HexAfter(ReadText(FixturePath("gdb/calls_O0.lines.txt")),
                 "Line 19 of \"calls_main.c\" starts at address 0x"));
  LocalWindowOptions = kLocalShowPlace;
  const std::vector<std::string> placed = LocalLinesNow();
  ASSERT_FALSE(placed.empty());
  int with_letters = 0;
  for (const std::string& line : placed) {
    SCOPED_TRACE(line);
    ASSERT_EQ(line.substr(2, 3), "[FP");  // behind the blank and the expansion mark
    const size_t end = line.find(']');
    ASSERT_EQ(end, 10u);
    const std::string digits = line.substr(6, 4);
    ASSERT_EQ(digits.find_first_not_of("0123456789abcdefABCDEF"), std::string::npos);
    char upper[8];
    std::snprintf(upper, sizeof upper, "%04lX", std::stoul(digits, nullptr, 16));
    EXPECT_EQ(digits, upper);
    if (digits.find_first_of("abcdefABCDEF") != std::string::npos) ++with_letters;
  }
  EXPECT_GT(with_letters, 0) << "no offset shows a letter digit";
}

// The Local lines keep, for the last five functions left, what was expanded there and where the
// window stood; a sixth function pushes the oldest out.
class LocalHistoryTest : public DataWindowTest {
 protected:
  // The calls program stopped at main's first loop line, `t` (line 2) expanded and the window's
  // view at top line 3, cursor row 2 when main is left.
  void StartInMain() {
    Load("calls_O0");
    RunTo(LineAddress("19"));
    LocalLinesNow();
    ASSERT_EQ(LocalItemText(2), "t");
    ASSERT_EQ(SetLocalItemExpand(1, 2), 1);
    ASSERT_EQ(LocalLinesNow().size(), 9u);  // i, total, t with its four members, p, wide
  }
  // Stops in each function in turn; each is new to the window, which gets the view 0, 0.
  void Visit(const std::vector<const char*>& functions) {
    uint32_t top = 3;
    uint32_t cursor = 2;
    for (const char* function : functions) {
      RunTo(SymbolAddress(function));
      RefreshLocalLines(&top, &cursor);
      EXPECT_EQ(top, 0u) << function;
      EXPECT_EQ(cursor, 0u) << function;
      top = 1;
      cursor = 1;
    }
  }
  static uint32_t LineAddress(const std::string& line) {
    return HexAfter(ReadText(FixturePath("gdb/calls_O0.lines.txt")),
                    "Line " + line + " of \"calls_main.c\" starts at address 0x");
  }
};

TEST_F(LocalHistoryTest, MainComesBackAfterFourOtherFunctions) {
  StartInMain();
  Visit({"square", "level1", "factorial", "fib"});
  RunTo(LineAddress("40"));
  uint32_t top = 1;
  uint32_t cursor = 1;
  ASSERT_EQ(RefreshLocalLines(&top, &cursor), 9u);
  EXPECT_EQ(top, 3u);
  EXPECT_EQ(cursor, 2u);
  char line[kDataLineSize];
  GetLocalLineText(line, sizeof line, 2);
  EXPECT_EQ(line[1], kMarkExpanded) << line;
  GetLocalLineText(line, sizeof line, 3);
  EXPECT_EQ(std::string(line), "   (int )t.x = 3 (0x3)");
}

TEST_F(LocalHistoryTest, AFifthOtherFunctionPushesMainOut) {
  StartInMain();
  Visit({"square", "level1", "factorial", "fib", "sum_many"});
  RunTo(LineAddress("40"));
  uint32_t top = 1;
  uint32_t cursor = 1;
  ASSERT_EQ(RefreshLocalLines(&top, &cursor), 5u);  // t collapsed again
  EXPECT_EQ(top, 0u);
  EXPECT_EQ(cursor, 0u);
  char line[kDataLineSize];
  GetLocalLineText(line, sizeof line, 2);
  EXPECT_EQ(line[1], kMarkCollapsed) << line;
}

}  // namespace
}  // namespace printtest
