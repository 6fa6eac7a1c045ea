// Variables of optimised code that the debugging information places in pieces (DW_OP_piece),
// at the first address of their location list's first entry, against GDB's "print" there
// (tests/fixtures/programs/gdb/split_values.txt): "?" and the Local line read every word from the
// register the information names for it, and a variable part of which has no place shows as
// unavailable. calls_O1_apart is calls_O1 with the second piece of w's first entry moved from
// r9 to r6 (the copy that tools/program_fixtures/record_gdb.sh gives GDB), so that the high
// word of a long long is not in the register after the low one.
//
// Deliberate differences: where GDB shows the parts it has and "<optimized out>" for the others
// ({x = 30, y = <optimized out>}), the whole variable is "????" here, as one that is
// unavailable at this address.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/shell/options.h"
#include "engine/settings/settings.h"
#include "target/registers/register_table.h"
#include "tests/support/gdb_reference.h"
#include "tests/symbols/printing/data_window_fixture.h"

namespace printtest {
namespace {

using gdbref::FixturePath;
using gdbref::GdbForm;
using gdbref::OurForm;
using gdbref::ReadText;

constexpr char kOptimizedOut[] = "<optimized out>";
constexpr char kUnavailable[] = "????";

struct PieceStop {
  std::string program;
  uint32_t address = 0;
  std::string variable;
  std::string gdb;  // what GDB's "print" gave
};

// The "== pieces PROGRAM ADDRESS VARIABLE" sections with GDB's "$1 = " line.
std::vector<PieceStop> ReadStops() {
  std::istringstream in(ReadText(FixturePath("gdb/split_values.txt")));
  std::vector<PieceStop> stops;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("== pieces ", 0) == 0) {
      std::istringstream words(line.substr(10));
      PieceStop stop;
      std::string address;
      words >> stop.program >> address >> stop.variable;
      stop.address = static_cast<uint32_t>(std::stoul(address, nullptr, 16));
      stops.push_back(stop);
    } else if (!stops.empty() && line.rfind("$1 = ", 0) == 0) {
      stops.back().gdb = line.substr(5);
    }
  }
  return stops;
}

// The program's bytes; calls_O1_apart is made from calls_O1 here as the recording script makes
// it (the r9 of w's first entry, DW_OP_reg9, becomes DW_OP_reg6).
std::string ProgramBytes(const std::string& program) {
  if (program != "calls_O1_apart") return ReadText(FixturePath(program + ".elf"));
  std::string bytes = ReadText(FixturePath("calls_O1.elf"));
  const std::string entry("\x7c\0\0\0\x98\0\0\0\x06\0\x58\x93\x04\x59", 14);
  const size_t at = bytes.find(entry);
  if (at == std::string::npos || bytes.find(entry, at + 1) != std::string::npos) return "";
  bytes[at + 13] = '\x56';
  return bytes;
}

class RegisterPiecesTest : public DataWindowTest {};

TEST_F(RegisterPiecesTest, EveryWordComesFromItsOwnPieceOrTheVariableIsUnavailable) {
  const std::vector<PieceStop> stops = ReadStops();
  ASSERT_EQ(stops.size(), 4u);
  int unavailable = 0;
  int agreeing = 0;
  for (const PieceStop& stop : stops) {
    SCOPED_TRACE(stop.program + " " + stop.variable + " (GDB: " + stop.gdb + ")");
    ASSERT_FALSE(stop.gdb.empty());
    std::string source_path;
    ASSERT_TRUE(ParseEngineOptions("-XG", source_path).ok);
    const std::string bytes = ProgramBytes(stop.program);
    ASSERT_FALSE(bytes.empty()) << "the program, or the piece to move in it";
    {
      std::ofstream out(directory() + "/prog.elf", std::ios::binary | std::ios::trunc);
      out << bytes;
    }
    const std::string loaded = Run("L prog.elf");
    ASSERT_NE(loaded.find("\rComplete"), std::string::npos) << loaded;
    RunTo(stop.address);
    ASSERT_EQ(RegisterValues[kRegisterSlotPc], stop.address);
    DefaultRadix = 10;
    std::string query = Output("? " + stop.variable);
    const size_t type_end = query.find(") ");
    query = type_end == std::string::npos ? query : query.substr(type_end + 2);
    std::string local;
    for (const std::string& line : LocalLinesNow())
      if (line.compare(2, stop.variable.size() + 3, stop.variable + " = ") == 0)
        local = line.substr(stop.variable.size() + 5);
    ASSERT_FALSE(local.empty()) << "no Local line";
    if (stop.gdb.find(kOptimizedOut) != std::string::npos) {
      EXPECT_EQ(query, kUnavailable);
      EXPECT_EQ(local, kUnavailable);
      ++unavailable;
    } else {
      EXPECT_EQ(OurForm(query), GdbForm(stop.gdb)) << query;
      EXPECT_EQ(OurForm(local), GdbForm(stop.gdb)) << local;
      ++agreeing;
    }
    DefaultRadix = 16;
  }
  EXPECT_EQ(unavailable, 3);
  EXPECT_EQ(agreeing, 1);
}

}  // namespace
}  // namespace printtest
