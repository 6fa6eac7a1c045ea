// The GCC-built fixtures (tests/fixtures/programs) run on the simulated board, compared with
// GDB 13.1 on its simulator at the same points (the references in gdb/):
// - at every -O0 stop of <p>.stops.txt, K shows the frames of GDB's `bt` in the same order
//   (outermost first, where bt lists innermost first), each with GDB's function, file, line and
//   PC; the walk's argument base of every frame is GDB's "frame at" (GCC's frame base, the SP at
//   the function's entry); main's locals under a recursion are GDB's "info locals";
// - at -O1, where GDB's bt stops after frame 1, the reference call chain is that of
//   <p>.entries.txt (GDB stopping at every function's entry); at every one of those entries,
//   in the calls and types programs at -O0, -O1 and -O2, the walk is GDB's chain;
// - P and T in source mode from main's line 19 stop on the lines GDB's `next` and `step` reach;
//   "G @" and the Return key return to the caller that bt names; the first source step after
//   the load runs to main.
//
// Deliberate differences from GDB, checked as such:
// - K keeps the leading underscore that GCC's global symbols carry in ELF ("_square"), since the
//   label stands behind the file prefix; static functions ("level3") have none; GDB drops it.
//   The names are compared without it.
// - T into a function stops on the function's first line record, at its first instruction;
//   GDB's step goes on past the prologue to the body's first line record: the same line when
//   the function's first line repeats (square: square+14 instead of square), the next one when
//   the first is the function's opening line (expect: line 9 instead of 8, one T further).
// - The first source step after a load stops at main's first instruction (line 12); GDB's
//   `break main` stops behind the prologue (line 14).
// - -O1: GDB reads the frame base from the location list, which leaves out the PREPARE push
//   (4 bytes off); the walk's frame base is the entry SP that entries.txt records.
// - K's arguments are "name=value" in the compact print form: numbers in the default radix
//   (hexadecimal), pointers as '*' and eight digits without GDB's "<symbol>"; the names and the
//   numbers are compared. mix_wide's arguments are not: its char, short and unsigned char print
//   as masked hexadecimal and its long long is left out, as 8-byte integers have no value here.
//
// - Code inlined into a function (level2 and level3 inside level1 at -O1 and -O2) is part of that
//   function's frame; GDB's bt would list each inlined call as a frame of its own (its entries
//   have none, since inlined code has no entry of its own).
//
// The programs are loaded by L with their DWARF information and line tables.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/code_pane_services.h"
#include "engine/settings/settings.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"
#include "target/access/target_access.h"
#include "target/go/go_commands.h"
#include "target/registers/register_table.h"
#include "target/run/run_control.h"
#include "target/unwind/backtrace_step.h"
#include "target/unwind/unwind_state.h"
#include "tests/support/quiet_regex.h"
#include "tests/target/unwind/unwind_test_support.h"

namespace {

using unwindtest::Frame;
using unwindtest::ProgramFixturePath;

std::string ReadReference(const std::string& name) {
  std::ifstream in(ProgramFixturePath("gdb/" + name));
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

uint32_t Hex(const std::string& text) {
  return static_cast<uint32_t>(std::stoul(text, nullptr, 16));
}

std::string WithoutUnderscore(const std::string& name) {
  return !name.empty() && name[0] == '_' ? name.substr(1) : name;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// --- GDB's stops: bt and info frame per breakpoint ---

struct GdbFrame {
  std::string function;
  std::string file;
  uint32_t line = 0;
  uint32_t pc = 0;   // from info frame
  uint32_t cfa = 0;  // "frame at"
  std::map<std::string, std::string> locals;
  std::string arguments;  // what bt shows between the parentheses
};

struct GdbStop {
  std::string heading;
  uint32_t breakpoint = 0;
  std::vector<GdbFrame> frames;  // innermost first
};

std::vector<GdbStop> ParseStops(const std::string& text) {
  static const std::regex kHeading(R"(^== stop (.*)$)");
  static const std::regex kBreakpoint(R"(^Breakpoint 1 at (0x[0-9a-f]+))");
  static const std::regex kBt(R"(^#(\d+)  (?:0x[0-9a-f]+ in )?(\w+) \((.*)\) at ([\w.]+):(\d+))");
  static const std::regex kLevel(R"(^Stack level (\d+), frame at (0x[0-9a-f]+):)");
  static const std::regex kPc(R"(^ pc = (0x[0-9a-f]+) in)");
  static const std::regex kLocal(R"(^(\w+) = (-?\d+)$)");
  std::vector<GdbStop> stops;
  std::istringstream in(text);
  std::string line;
  std::smatch m;
  int level = -1;
  bool in_bt = false;
  bool in_locals = false;
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, kHeading)) {
      stops.push_back({m[1], 0, {}});
      level = -1;
      continue;
    }
    if (stops.empty()) continue;
    GdbStop& stop = stops.back();
    if (line.rfind(">>> ", 0) == 0) {
      in_bt = line == ">>> bt";
      in_locals = line == ">>> info locals";
      continue;
    }
    if (std::regex_search(line, m, kBreakpoint)) stop.breakpoint = Hex(m[1]);
    if (in_bt && std::regex_search(line, m, kBt)) {
      GdbFrame f;
      f.function = m[2];
      f.arguments = m[3];
      f.file = m[4];
      f.line = static_cast<uint32_t>(std::stoul(m[5]));
      stop.frames.push_back(f);
    }
    if (std::regex_search(line, m, kLevel)) {
      level = std::stoi(m[1]);
      if (level < static_cast<int>(stop.frames.size())) stop.frames[level].cfa = Hex(m[2]);
    }
    if (level >= 0 && level < static_cast<int>(stop.frames.size())) {
      if (std::regex_search(line, m, kPc)) stop.frames[level].pc = Hex(m[1]);
      if (in_locals && std::regex_search(line, m, kLocal)) stop.frames[level].locals[m[1]] = m[2];
    }
  }
  return stops;
}

// GDB's conditions become pass counts on the breakpoint: x == 3 is square's fourth call, n == 1
// fib's seventh.
int PassCount(const std::string& heading) {
  if (heading == "square if x == 3") return 4;
  if (heading == "fib if n == 1") return 7;
  return 1;
}

// --- GDB's entries: the call chain at every function entry ---

struct Entry {
  std::string function;
  uint32_t lp = 0;
  uint32_t sp = 0;
};

// The chains of the entries: for each entry, the functions active at it (innermost last).
std::vector<std::vector<Entry>> ParseChains(const std::string& text) {
  static const std::regex kEntry(R"(^entry (\w+) lp=(0x[0-9a-f]+) <[^>]*> sp=(0x[0-9a-f]+))");
  std::vector<std::vector<Entry>> chains;
  std::vector<Entry> active;
  std::istringstream in(text);
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (!std::regex_search(line, m, kEntry)) continue;
    Entry e{m[1], Hex(m[2]), Hex(m[3])};
    // A function entered at this SP or below has returned: a caller's entry SP lies above.
    while (!active.empty() && active.back().sp <= e.sp) active.pop_back();
    active.push_back(e);
    chains.push_back(active);
  }
  return chains;
}

class GccProgramTest : public unwindtest::UnwindTest {
 protected:
  void LoadProgram(const std::string& name) {
    UseToolChain("-XG");
    const std::string out = Run("L " + ProgramFixturePath(name + ".elf"));
    ASSERT_NE(out.find("\rComplete"), std::string::npos) << out;
    ASSERT_NE(MainAddress, 0u);
    ASSERT_NE(CodeRangeSize, 0u);
    ASSERT_GT(ModuleCount, 0u);  // the debugging information was read
  }
  uint32_t Symbol(const std::string& name) {
    uint32_t address = 0;
    EXPECT_TRUE(LookupSymbolAddress(name.c_str(), &address)) << name;
    return address;
  }
  // From the program's entry to the breakpoint's `count`th arrival.
  void RunToBreakpoint(uint32_t address, int count) {
    SetPc(Symbol("_start"));
    Run("BC *");
    Run("BP " + runtest::Hex(address) + "," + std::to_string(count));
    Run("G ,/W");
    Run("BC *");
    ASSERT_EQ(Pc(), address);
  }
  // The line of the record at or below `address`, 0 when none.
  uint32_t LineAt(uint32_t address, std::string* file = nullptr) {
    uint32_t line = 0;
    const char* name = AddressToNearestLine(address, &line);
    if (file) *file = name ? name : "";
    return name ? line & 0x7FFF : 0;
  }
};

// K's lines, outermost first: " FILE        :LINE : ADDRESS name+offset(...)".
struct KLine {
  std::string file;
  uint32_t line;
  uint32_t address;
  std::string function;
  std::string arguments;  // between the parentheses
};

// "name=value" pairs of an argument list, GDB's ("x=3, trail=0x100ba0 <trail_log>") or K's
// ("x=3,trail=*00100BA0"), as names and numbers: GDB's in decimal or 0x hexadecimal, K's in
// hexadecimal behind an optional '*'.
std::vector<std::pair<std::string, uint32_t>> ArgumentValues(const std::string& text, bool gdb) {
  static const std::regex kGdb(R"((\w+)=(0x[0-9a-f]+|-?\d+))");
  static const std::regex kOurs(R"((\w+)=\*?([0-9A-Fa-f]+))");
  std::vector<std::pair<std::string, uint32_t>> values;
  for (std::sregex_iterator it(text.begin(), text.end(), gdb ? kGdb : kOurs), end; it != end;
       ++it) {
    const std::string number = (*it)[2];
    const uint32_t value = static_cast<uint32_t>(
        gdb ? std::stoll(number, nullptr, number.rfind("0x", 0) == 0 ? 16 : 10)
            : std::stoull(number, nullptr, 16));
    values.push_back({(*it)[1], value});
  }
  return values;
}

std::vector<KLine> ParseK(const std::string& text) {
  static const std::regex kLine(R"(^ (\S+)\s*:\s*(\d+) : ([0-9A-F]{8}) (\w+)(?:\+\w+)?\((.*)\))");
  std::vector<KLine> lines;
  std::istringstream in(text);
  std::string line;
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_search(line, m, kLine))
      lines.push_back({m[1], static_cast<uint32_t>(std::stoul(m[2])), Hex(m[3]), m[4], m[5]});
  return lines;
}

TEST_F(GccProgramTest, KShowsTheFramesOfGdbsBacktraceAtEveryStopOfTheO0Program) {
  LoadProgram("calls_O0");
  const std::vector<GdbStop> stops = ParseStops(ReadReference("calls_O0.stops.txt"));
  ASSERT_EQ(stops.size(), 8u);
  for (const GdbStop& stop : stops) {
    SCOPED_TRACE(stop.heading);
    ASSERT_FALSE(stop.frames.empty());
    RunToBreakpoint(stop.breakpoint, PassCount(stop.heading));
    const std::vector<KLine> k = ParseK(Run("K"));
    ASSERT_EQ(k.size(), stop.frames.size());
    for (size_t i = 0; i < k.size(); ++i) {
      const GdbFrame& gdb = stop.frames[stop.frames.size() - 1 - i];
      SCOPED_TRACE(gdb.function);
      EXPECT_EQ(WithoutUnderscore(k[i].function), gdb.function);
      EXPECT_EQ(k[i].file, Upper(gdb.file));
      EXPECT_EQ(k[i].line, gdb.line);
      EXPECT_EQ(k[i].address, gdb.pc);
      if (gdb.function != "mix_wide") {
        EXPECT_EQ(ArgumentValues(k[i].arguments, false), ArgumentValues(gdb.arguments, true))
            << k[i].arguments << " / " << gdb.arguments;
      }
    }
    // The walk: each frame's PC and argument base are GDB's frame PC and frame address.
    const std::vector<Frame> walk = Walk();
    ASSERT_EQ(walk.size(), stop.frames.size());
    for (size_t i = 0; i < walk.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(walk[i].pc, stop.frames[i].pc);
      EXPECT_EQ(walk[i].argument_base, stop.frames[i].cfa);
    }
    EXPECT_TRUE(walk.back().stop);
  }
}

// The frame search finds the innermost frame of each function on the chain (through the
// recursions), and its frame variables read what GDB's info locals shows there.
TEST_F(GccProgramTest, LocalsOfEveryFunctionOnTheChainAreGdbsAtTheO0Stops) {
  LoadProgram("calls_O0");
  const std::vector<GdbStop> stops = ParseStops(ReadReference("calls_O0.stops.txt"));
  int compared = 0;
  for (const GdbStop& stop : stops) {
    SCOPED_TRACE(stop.heading);
    RunToBreakpoint(stop.breakpoint, PassCount(stop.heading));
    std::map<std::string, bool> seen;
    for (const GdbFrame& frame : stop.frames) {
      if (seen[frame.function]) continue;  // only the innermost frame of a function is found
      seen[frame.function] = true;
      SCOPED_TRACE(frame.function);
      for (const auto& [name, value] : frame.locals) {
        SCOPED_TRACE(name);
        uint32_t address = 0;
        ASSERT_EQ(LocalVariableValue(name.c_str(), &address, frame.pc), 1);
        // The first word (a long long's low half).
        EXPECT_EQ(ReadTargetWord(address), static_cast<uint32_t>(std::stoll(value)));
        ++compared;
      }
    }
  }
  EXPECT_GE(compared, 10);
}

// At -O1 GDB's bt ends after frame 1; the chain comes from GDB's stops at every entry. At the
// entries of the deepest calls (at entry: the SP is the caller's, lp its PC) and at the -O1
// stops inside functions (after PREPARE), the walk finds every function of the chain with its
// caller's PC (the entry's lp) and its frame base (the entry's SP).
TEST_F(GccProgramTest, TheO1WalkFollowsGdbsCallChains) {
  LoadProgram("calls_O1");
  const std::vector<std::vector<Entry>> chains = ParseChains(ReadReference("calls_O1.entries.txt"));
  ASSERT_GT(chains.size(), 20u);
  // The stops: the entry by its function and occurrence whose chain is active there, the
  // address to stop at (0: the function's first instruction) and its arrivals up to the stop.
  struct {
    const char* function;
    int occurrence;
    uint32_t address;
    int arrivals;
  } cases[] = {
      {"factorial", 5, 0, 5},         // the deepest factorial
      {"square", 4, 0, 4},            // square from level1
      {"fib", 7, 0, 7},               // fib(1), seven deep
      {"ping", 5, 0x100362, 1},       // ping bottom, ten frames of ping and pong
      {"factorial", 1, 0x10023e, 1},  // inside, after PREPARE
      {"sum_many", 1, 0x10029c, 1},
      {"make_triple", 1, 0x1003aa, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.function << " " << c.occurrence);
    std::vector<Entry> chain;
    int seen = 0;
    for (const auto& candidate : chains) {
      if (candidate.back().function == c.function && ++seen == c.occurrence) {
        chain = candidate;
        break;
      }
    }
    ASSERT_FALSE(chain.empty());
    const uint32_t start = Symbol(std::string("_") + c.function);
    const uint32_t stop_at = c.address ? c.address : start;
    RunToBreakpoint(stop_at, c.arrivals);
    const std::vector<Frame> walk = Walk(40);
    ASSERT_EQ(walk.size(), chain.size());
    for (size_t i = 0; i < walk.size(); ++i) {
      const Entry& e = chain[chain.size() - 1 - i];
      SCOPED_TRACE(e.function);
      EXPECT_EQ(WithoutUnderscore(walk[i].function), e.function);
      EXPECT_EQ(walk[i].argument_base, e.sp);
      if (!walk[i].stop) {
        EXPECT_EQ(walk[i].caller_pc, e.lp);
        EXPECT_EQ(walk[i].caller_sp, e.sp);
      }
    }
    EXPECT_EQ(walk.front().at_entry, c.address ? 0 : kAtFunctionEntry);
    EXPECT_TRUE(walk.back().stop);
  }
}

// The functions' first instructions as objdump labels them ("0010005c <_main>:"), by their
// names without the leading underscore.
std::map<std::string, uint32_t> FunctionStarts(const std::string& objdump) {
  static const std::regex kLabel(R"(^([0-9a-f]{8}) <_?([\w.]+)>:$)");
  std::map<std::string, uint32_t> starts;
  std::istringstream in(objdump);
  std::string line;
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_search(line, m, kLabel)) starts[m[2]] = Hex(m[1]);
  return starts;
}

class GccEntryTest : public GccProgramTest, public ::testing::WithParamInterface<const char*> {};

// At every function entry GDB stopped at while the program ran, from main's to the last one,
// the walk finds GDB's call chain there: every function of it, innermost first, with its
// frame base (the SP at its entry) and, below main, its caller's PC and SP. The run stops at
// each entry in turn through a breakpoint on every entered function.
TEST_P(GccEntryTest, AtEveryFunctionEntryTheWalkIsGdbsCallChain) {
  const std::string name = GetParam();
  LoadProgram(name);
  const std::vector<std::vector<Entry>> chains = ParseChains(ReadReference(name + ".entries.txt"));
  const std::map<std::string, uint32_t> starts =
      FunctionStarts(ReadReference(name + ".objdump-d.txt"));
  ASSERT_GT(chains.size(), 10u);
  ASSERT_EQ(chains[0].back().function, "main");
  std::map<std::string, uint32_t> entered;
  for (const auto& chain : chains) {
    ASSERT_EQ(starts.count(chain.back().function), 1u) << chain.back().function;
    entered[chain.back().function] = starts.at(chain.back().function);
  }
  SetPc(Symbol("_start"));
  Run("BC *");
  Run("G " + runtest::Hex(entered.at("main")));
  ASSERT_EQ(Pc(), entered.at("main"));
  entered.erase("main");
  ASSERT_LE(entered.size(), 15u);  // the user breakpoints
  for (const auto& [function, start] : entered) Run("BP " + runtest::Hex(start));
  for (size_t n = 0; n < chains.size(); ++n) {
    const std::vector<Entry>& chain = chains[n];
    SCOPED_TRACE(testing::Message() << "entry " << n << ": " << chain.back().function);
    if (n > 0) Run("G ,/W");
    ASSERT_EQ(Pc(), starts.at(chain.back().function));
    const std::vector<Frame> walk = Walk(40);
    ASSERT_EQ(walk.size(), chain.size());
    EXPECT_EQ(walk.front().at_entry, kAtFunctionEntry);
    for (size_t i = 0; i < walk.size(); ++i) {
      const Entry& e = chain[chain.size() - 1 - i];
      SCOPED_TRACE(e.function);
      EXPECT_EQ(WithoutUnderscore(walk[i].function), e.function);
      EXPECT_EQ(walk[i].argument_base, e.sp);
      if (i + 1 < walk.size()) {
        EXPECT_EQ(walk[i].caller_pc, e.lp);
        EXPECT_EQ(walk[i].caller_sp, e.sp);
      }
    }
    ASSERT_TRUE(walk.back().stop);
  }
  Run("BC *");
}

INSTANTIATE_TEST_SUITE_P(Programs, GccEntryTest,
                         ::testing::Values("calls_O0", "calls_O1", "calls_O2", "types_O0",
                                           "types_O1"));

// At -O1 GDB takes the frame base from GCC's location list, which leaves out what PREPARE
// pushes: inside a function that begins with one, GDB's frame 0 lies that many bytes below the
// entry SP that the walk takes (factorial's {r29, lp}, ping's {lp}, main's {r26 - r29, lp});
// elsewhere they agree.
TEST_F(GccProgramTest, AtO1GdbsFrameBaseLeavesOutThePreparePush) {
  LoadProgram("calls_O1");
  const std::vector<GdbStop> stops = ParseStops(ReadReference("calls_O1.stops.txt"));
  const std::map<std::string, uint32_t> pushed = {
      {"square if x == 3", 0}, {"calls_math.c:10", 8},  {"fib if n == 1", 0},
      {"calls_math.c:28", 0},  {"calls_math.c:38", 0},  {"calls_shapes.c:13", 0},
      {"calls_chain.c:27", 4}, {"calls_main.c:40", 20},
  };
  ASSERT_EQ(stops.size(), pushed.size());
  for (const GdbStop& stop : stops) {
    SCOPED_TRACE(stop.heading);
    ASSERT_EQ(pushed.count(stop.heading), 1u);
    RunToBreakpoint(stop.breakpoint, PassCount(stop.heading));
    const std::vector<Frame> walk = Walk();
    ASSERT_FALSE(walk.empty());
    EXPECT_EQ(walk[0].function, "_" + stop.frames[0].function);
    EXPECT_EQ(walk[0].argument_base - stop.frames[0].cfa, pushed.at(stop.heading));
  }
}

// --- Source-line steps against GDB's next and step ---

struct GdbLine {
  std::string file;
  uint32_t line;
  uint32_t start;  // where the line's range starts
};

std::vector<GdbLine> ParseInfoLines(const std::string& text) {
  static const std::regex kInfo(R"re(^Line (\d+) of "([\w.]+)" starts at address (0x[0-9a-f]+))re");
  std::vector<GdbLine> lines;
  std::istringstream in(text);
  std::string line;
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_search(line, m, kInfo))
      lines.push_back({m[2], static_cast<uint32_t>(std::stoul(m[1])), Hex(m[3])});
  return lines;
}

uint32_t g_source_mode = 2;

class GccSourceStepTest : public GccProgramTest {
 protected:
  void SetUp() override {
    GccProgramTest::SetUp();
    CodePane.SourceModeActive = [] { return static_cast<int>(g_source_mode); };
    g_source_mode = 2;
  }
  void TearDown() override {
    CodePane = kNoCodePane;
    GccProgramTest::TearDown();
  }
  // Stepping from main's line 19 (calls_main.c:19, where both references start) with P or T,
  // each stop compared with GDB's. `function_entries` counts the stops at a function's first
  // line, where GDB stands behind the prologue.
  void CompareSteps(const std::string& command, const std::string& reference,
                    int* function_entries) {
    LoadProgram("calls_O0");
    const std::vector<GdbLine> gdb = ParseInfoLines(ReadReference(reference));
    ASSERT_GT(gdb.size(), 20u);
    RunToBreakpoint(0x100094, 1);
    for (size_t i = 0; i < gdb.size(); ++i) {
      SCOPED_TRACE(testing::Message()
                   << command << " " << i << ": " << gdb[i].file << ":" << gdb[i].line);
      Run(command);
      std::string file;
      uint32_t line = LineAt(Pc(), &file);
      if (Pc() != gdb[i].start) {
        // Only at a function's entry, where GDB stands behind the prologue in that function.
        ASSERT_NE(LookupFunctionBounds(Pc()), 0u);
        ASSERT_EQ(CurrentScope.function_start, Pc());
        const uint32_t entered = Pc();
        ASSERT_NE(LookupFunctionBounds(gdb[i].start), 0u);
        ASSERT_EQ(CurrentScope.function_start, entered);
        ++*function_entries;
        // On the function's opening line one more step reaches the body's first line, GDB's.
        if (line != gdb[i].line) {
          Run(command);
          line = LineAt(Pc(), &file);
          ASSERT_EQ(Pc(), gdb[i].start);
        }
      }
      ASSERT_EQ(file, Upper(gdb[i].file));
      ASSERT_EQ(line, gdb[i].line);
    }
  }
};

TEST_F(GccSourceStepTest, PStopsOnTheLinesOfGdbsNext) {
  int entries = 0;
  CompareSteps("P", "calls_O0.next.txt", &entries);
  EXPECT_EQ(entries, 0);
}

TEST_F(GccSourceStepTest, TStopsOnTheLinesOfGdbsStep) {
  int entries = 0;
  CompareSteps("T", "calls_O0.step.txt", &entries);
  EXPECT_GT(entries, 5);  // T went into functions
}

// "G @" at square's stop goes to level3's return address, GDB's frame 1 PC; in source mode the
// stop then moves on to the start of a line. The Return key does the same.
TEST_F(GccSourceStepTest, ReturnToTheCallerIsGdbsFrameOne) {
  LoadProgram("calls_O0");
  const std::vector<GdbStop> stops = ParseStops(ReadReference("calls_O0.stops.txt"));
  const GdbStop& square = stops[0];
  ASSERT_EQ(square.heading, "square if x == 3");
  const uint32_t caller = square.frames[1].pc;
  g_source_mode = 0;
  RunToBreakpoint(square.breakpoint, 4);
  Run("G @");
  EXPECT_EQ(Pc(), caller);
  g_source_mode = 2;
  RunToBreakpoint(square.breakpoint, 4);
  Run("G @");
  EXPECT_GT(Pc(), caller);
  EXPECT_TRUE(PcAtLineStart());
  EXPECT_EQ(LineAt(Pc()), square.frames[1].line + 1);  // level3's next line
  RunToBreakpoint(square.breakpoint, 4);
  EXPECT_EQ(RunHandler([] { ExecuteGoCommand(kReturnKey); }, ""), -1);
  EXPECT_TRUE(PcAtLineStart());
  EXPECT_EQ(LineAt(Pc()), square.frames[1].line + 1);
}

// After the load the first source step runs to main and stops there on its first line.
TEST_F(GccSourceStepTest, TheFirstSourceStepAfterTheLoadRunsToMain) {
  LoadProgram("calls_O0");
  const uint32_t main = MainAddress;
  ASSERT_EQ(Pc(), Symbol("_start"));
  Run("T");
  EXPECT_EQ(Pc(), main);
  EXPECT_EQ(LineAt(main), 12u);
  EXPECT_EQ(MainAddress, 0u);
  // The next one is an ordinary step.
  Run("T");
  EXPECT_EQ(LineAt(Pc()), 14u);
}

}  // namespace
