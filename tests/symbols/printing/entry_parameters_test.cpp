// Parameters at a function's first instruction, where the caller put them (the argument
// registers r6 to r9, the words after them in the caller's frame), against GDB's "info args" at
// the first call of every function of every GCC fixture (tests/fixtures/programs/gdb/*.args.txt:
// GDB stops after the prologue, where the parameters hold the same values). Every reader
// agrees: "?" (the evaluator), the Local lines, a watch and the back-trace line of K.
//
// Deliberate differences: GDB's "<optimized out>" has no counterpart at the entry, where the
// value is still in its argument register; such parameters are counted apart, not compared.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/shell/options.h"
#include "engine/settings/settings.h"
#include "symbols/local_lines.h"
#include "symbols/watch_list.h"
#include "target/registers/register_table.h"
#include "tests/support/gdb_reference.h"
#include "tests/symbols/printing/data_window_fixture.h"

namespace printtest {
namespace {

using gdbref::FixturePath;
using gdbref::GdbForm;
using gdbref::OurForm;
using gdbref::ReadText;
using gdbref::SameFloating;

struct FunctionArgs {
  std::string function;
  std::vector<std::pair<std::string, std::string>> args;  // name, GDB's value
};

// "== args F" sections, in the order of the functions' first calls.
std::vector<FunctionArgs> ReadArgs(const std::string& program) {
  std::istringstream in(ReadText(FixturePath("gdb/" + program + ".args.txt")));
  std::vector<FunctionArgs> functions;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("== args ", 0) == 0) {
      functions.push_back({line.substr(8), {}});
      continue;
    }
    const size_t equals = line.find(" = ");
    if (functions.empty() || equals == std::string::npos) continue;
    functions.back().args.emplace_back(line.substr(0, equals), line.substr(equals + 3));
  }
  return functions;
}

bool Agrees(const std::string& ours, const std::string& gdb) {
  const std::string a = OurForm(ours);
  const std::string b = GdbForm(gdb);
  return a == b || SameFloating(a, b);
}

// "name=value,name=value" of a back-trace line's "fn(...)": the value of `name`.
std::string BacktraceArgument(const std::string& line, const std::string& name) {
  const size_t open = line.find('(');
  if (open == std::string::npos) return "";
  std::string list = line.substr(open + 1);
  if (!list.empty() && list.back() == ')') list.pop_back();
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i <= list.size(); ++i) {
    const char c = i < list.size() ? list[i] : ',';
    if (c == '{' || c == '(') ++depth;
    if (c == '}' || c == ')') --depth;
    if (c != ',' || depth != 0) continue;
    const std::string item = list.substr(start, i - start);
    start = i + 1;
    const size_t equals = item.find('=');
    if (equals != std::string::npos && item.substr(0, equals) == name)
      return item.substr(equals + 1);
  }
  return "";
}

struct Program {
  const char* name;
  const char* elf;  // from the fixtures' directory
  int compared;     // parameters compared
  int optimized;    // GDB says "<optimized out>"
  int no_symbol;    // functions without a global symbol
};
void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

class EntryParametersTest : public DataWindowTest, public ::testing::WithParamInterface<Program> {
 protected:
  void LoadProgram(const Program& p) {
    std::string source_path;
    ASSERT_TRUE(ParseEngineOptions("-XG", source_path).ok);
    const std::string bytes = ReadText(FixturePath(p.elf));
    ASSERT_FALSE(bytes.empty());
    {
      std::ofstream out(directory() + "/prog.elf", std::ios::binary);
      out << bytes;
    }
    const std::string loaded = Run("L prog.elf");
    ASSERT_NE(loaded.find("\rComplete"), std::string::npos) << loaded;
  }
};

TEST_P(EntryParametersTest, EveryReaderShowsTheCallersValues) {
  const Program& p = GetParam();
  const std::vector<FunctionArgs> functions = ReadArgs(p.name);
  ASSERT_GT(functions.size(), 5u);
  LoadProgram(p);
  int compared = 0;
  int optimized = 0;
  int no_symbol = 0;
  for (const FunctionArgs& f : functions) {
    if (f.args.empty()) continue;
    const uint32_t entry = SymbolAddress(f.function.c_str());
    if (entry == 0) {
      // A file's static function: L takes the global symbols only.
      ++no_symbol;
      continue;
    }
    RunTo(entry);
    DefaultRadix = 10;  // GDB's members are decimal
    // The set-up: stopped at the first instruction.
    ASSERT_EQ(RegisterValues[kRegisterSlotPc], entry) << f.function;
    const std::vector<std::string> locals = LocalLinesNow();
    std::string backtrace = Output("K");
    backtrace = backtrace.substr(backtrace.rfind('\n') + 1);
    for (const auto& [name, gdb] : f.args) {
      SCOPED_TRACE(f.function + ": " + name + " (GDB: " + gdb + ")");
      if (gdb == "<optimized out>") {
        ++optimized;
        continue;
      }
      std::string query = Output("? " + name);
      const size_t type_end = query.find(") ");
      query = type_end == std::string::npos ? query : query.substr(type_end + 2);
      EXPECT_TRUE(Agrees(query, gdb)) << "?: " << query;
      // "  name = value", the expansion mark in the second column.
      std::string local;
      for (const std::string& line : locals)
        if (line.size() > 2 && line.compare(2, name.size() + 3, name + " = ") == 0)
          local = line.substr(name.size() + 5);
      EXPECT_TRUE(Agrees(local, gdb)) << "Local line: " << local;
      ASSERT_EQ(Output("W ?" + name), "");
      const std::vector<std::string> watches = WatchLinesNow();
      ASSERT_EQ(watches.size(), 1u);
      const size_t equals = watches[0].find(" = ");
      const std::string watched = equals == std::string::npos ? "" : watches[0].substr(equals + 3);
      EXPECT_TRUE(Agrees(watched, gdb)) << "watch: " << watches[0];
      Run("Y *");
      const std::string traced = BacktraceArgument(backtrace, name);
      EXPECT_TRUE(Agrees(traced, gdb)) << "K: " << backtrace;
      ++compared;
    }
    DefaultRadix = 16;
  }
  EXPECT_EQ(compared, p.compared);
  EXPECT_EQ(optimized, p.optimized);
  EXPECT_EQ(no_symbol, p.no_symbol);
}

INSTANTIATE_TEST_SUITE_P(Programs, EntryParametersTest,
                         ::testing::Values(Program{"calls_O0", "calls_O0.elf", 29, 0, 3},
                                           Program{"calls_O1", "calls_O1.elf", 29, 0, 1},
                                           Program{"calls_O2", "calls_O2.elf", 29, 0, 0},
                                           Program{"types_O0", "types_O0.elf", 4, 0, 1},
                                           Program{"types_O1", "types_O1.elf", 4, 0, 1},
                                           Program{"demo", "../../../run/demo/demo.elf", 15, 0, 0}));

}  // namespace
}  // namespace printtest
