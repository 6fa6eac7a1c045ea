// Variables of optimised code whose location is a location list: the reader keeps the first
// entry, and where the PC lies outside that entry's addresses the variable has no value there.
// "?" and the Local lines show it as unavailable ("????") instead of a stale number, against
// GDB's "info args" and "info locals" at stops of the -O1 and -O2 fixtures
// (tests/fixtures/programs/gdb/*.stops.txt).
//
// Deliberate differences: a variable whose later list entries GDB reads (it shows a value) is
// unavailable here when the PC lies outside the first entry; such variables are counted apart.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/settings/settings.h"
#include "tests/support/gdb_reference.h"
#include "tests/symbols/printing/data_window_fixture.h"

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

constexpr const char* kUnavailable = "????";

struct Stop {
  const char* program;
  const char* heading;
  int unavailable;  // GDB's "<optimized out>", "????" here
  int agreeing;     // the same value
  int first_entry;  // GDB reads a later entry; "????" here
  int no_location;  // optimised out everywhere: no variable here
};
void PrintTo(const Stop& s, std::ostream* os) { *os << s.program << " " << s.heading; }

class OptimisedLocalsTest : public DataWindowTest, public ::testing::WithParamInterface<Stop> {};

TEST_P(OptimisedLocalsTest, OutsideTheFirstEntryAVariableIsUnavailable) {
  const Stop& stop = GetParam();
  const std::string section =
      Section(ReadText(FixturePath(std::string("gdb/") + stop.program + ".stops.txt")),
              std::string("== stop ") + stop.heading);
  ASSERT_FALSE(section.empty());
  Load(stop.program);
  RunTo(HexAfter(section, "Breakpoint 1 at 0x"));
  DefaultRadix = 10;
  std::map<std::string, std::string> locals;
  for (const std::string& line : LocalLinesNow()) {
    const size_t equals = line.find(" = ");
    if (equals != std::string::npos) locals[line.substr(2, equals - 2)] = line.substr(equals + 3);
  }
  int unavailable = 0;
  int agreeing = 0;
  int first_entry = 0;
  int no_location = 0;
  for (const auto& [name, gdb] : FrameVariables(section)) {
    SCOPED_TRACE(name + " (GDB: " + gdb + ")");
    std::string query = Output("? " + name);
    const size_t type_end = query.find(") ");
    query = type_end == std::string::npos ? query : query.substr(type_end + 2);
    if (locals.count(name) == 0) {
      // No location at all: the reader keeps no variable, so nothing shows a value for it.
      EXPECT_EQ(gdb, "<optimized out>");
      EXPECT_EQ(query.find("(0x"), std::string::npos) << query;
      ++no_location;
      continue;
    }
    const std::string& local = locals[name];
    if (gdb == "<optimized out>") {
      EXPECT_EQ(query, kUnavailable);
      EXPECT_EQ(local, kUnavailable);
      ++unavailable;
    } else if (query == kUnavailable) {
      EXPECT_EQ(local, kUnavailable);
      ++first_entry;
    } else {
      const std::string ours = OurForm(query);
      EXPECT_TRUE(ours == GdbForm(gdb) || SameFloating(ours, GdbForm(gdb))) << query;
      EXPECT_EQ(OurForm(local), ours);
      ++agreeing;
    }
  }
  EXPECT_EQ(unavailable, stop.unavailable);
  EXPECT_EQ(agreeing, stop.agreeing);
  EXPECT_EQ(first_entry, stop.first_entry);
  EXPECT_EQ(no_location, stop.no_location);
  DefaultRadix = 16;
}

INSTANTIATE_TEST_SUITE_P(Stops, OptimisedLocalsTest,
                         ::testing::Values(Stop{"calls_O1", "calls_math.c:28", 2, 6, 0, 0},
                                           Stop{"calls_O2", "calls_math.c:28", 2, 6, 0, 0},
                                           Stop{"types_O1", "types_main.c:51", 3, 3, 0, 1}));

}  // namespace
}  // namespace printtest
