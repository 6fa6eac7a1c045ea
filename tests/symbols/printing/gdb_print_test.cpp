// "?" against GDB's print on GCC-built programs stopped at a breakpoint on the simulated board
// (tests/fixtures/programs/gdb: types_O0.globals.txt and the stops of types_O0 and calls_O0).
//
// The programs are loaded with L. GdbPrintTest gives every global of the types program its
// type by hand with the loaders' encoders (so the printer is checked apart from the reader's
// choices, 8-byte integers included); GdbDwarfPrintTest and GdbStopPrintTest take the types the
// DWARF reader gives, and compare every global and the locals, parameters, members, elements
// and pointers GDB printed at three stops, with the frame base GDB reports for the stopped frame
// ("frame at"), as the stack unwinder will give it.
//
// The print forms differ on purpose and are compared after both are brought to one form: GDB's
// "72 'H'" and "'H'     72 (0x48)" are the number 72, "0x10080c <g_array+8>" and "*0010080C"
// the same pointer, "{int (int, int)} 0x10030c <add_ints>" and "fnction @10030C" the same
// function, "{x = 1, y = 2}" and "@00100838 {x=1,y=2}" (compact, in radix 10) the same struct,
// GDB's octal escapes and "\000" the escapes "\x01" and "\0"; enums by name (an unnamed value
// by its number), floating values as numbers.
//
// Deliberate differences (kDifferences, kDwarfDifferences): floating members inside a one-line
// aggregate print with the fixed 6 or 15 significant digits; a char
// array shows every byte (GDB leaves out the last zero byte, which the comparison allows for)
// and a double quote inside it as it is; anonymous struct and union members are left out; GDB's
// qualified names and output formats have no counterpart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/settings/settings.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/storage/type_records.h"
#include "target/access/target_access.h"
#include "target/go/go_commands.h"
#include "target/link/link_primitives.h"
#include "tests/support/quiet_regex.h"
#include "tests/support/symbol_test_support.h"
#include "tests/support/gdb_reference.h"
#include "tests/symbols/printing/printer_fixture.h"

namespace printtest {
namespace {

using gdbref::FixturePath;
using gdbref::GdbForm;
using gdbref::GdbGlobal;
using gdbref::GlobalValues;
using gdbref::HexAfter;
using gdbref::OurForm;
using gdbref::PrintedValue;
using gdbref::ReadText;
using gdbref::SameFloating;
using gdbref::Section;
using gdbref::StopValues;

using symtest::AggregateBytes;
using symtest::ArrayBytes;
using symtest::BitField;
using symtest::EnumBytes;
using symtest::Field;
using symtest::FunctionBytes;
using symtest::PointerBytes;
using symtest::Store;
using symtest::StoreAt;

struct Difference {
  const char* name;
  const char* reason;
};
const Difference kDifferences[] = {
    {"g_mixed", "a double member prints with 15 significant digits"},
    {"g_number", "a float member prints with 6 significant digits"},
    {"b_number", "a float member prints with 6 significant digits"},
    {"g_variant", "anonymous struct and union members are left out"},
    {"g_escapes", "a double quote inside a char array prints as it is"},
};
const char* ListedDifference(const std::string& name) {
  for (const Difference& d : kDifferences)
    if (name == d.name) return d.reason;
  return nullptr;
}

class GdbPrintTest : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    InstallGoCommands();
  }

  // L of the program (its segments, symbols and debugging information), then a run to `stop`.
  void LoadAndRun(const std::string& name, uint32_t stop) {
    const std::string program = ReadText(FixturePath(name + ".elf"));
    ASSERT_FALSE(program.empty());
    {
      std::ofstream out(directory() + "/prog.elf", std::ios::binary);
      out << program;
    }
    const std::string loaded = Run("L prog.elf");
    ASSERT_NE(loaded.find("\rComplete"), std::string::npos) << loaded;
    Run("BP " + runtest::Hex(stop));
    Run("G");
    ASSERT_TRUE(TickUntilStopped(20000));
    ASSERT_EQ(Pc(), stop) << "the program did not stop at the breakpoint";
    host().TakeOutput();
    DefaultRadix = 10;
  }

  // "? expression" brought to the common form, and whether it agrees with GDB's value.
  bool Agrees(const std::string& expression, const std::string& gdb_value, std::string* ours) {
    std::string out = Output("? " + expression);
    // "\n(type) value", or an error message.
    if (out.rfind("\n(", 0) != 0) out = "\n() " + out;
    int depth = 0;
    size_t end = 1;
    for (; end < out.size(); ++end) {
      if (out[end] == '(') ++depth;
      if (out[end] == ')' && --depth == 0) break;
    }
    *ours = end + 2 <= out.size() ? OurForm(out.substr(end + 2)) : out;
    const std::string gdb = GdbForm(gdb_value);
    return *ours == gdb || SameFloating(*ours, gdb);
  }

  // The types of the program's globals (types.h): the aggregates, enums and arrays here, the
  // base and pointer types from GDB's ptype text.
  std::map<std::string, TypeIndex> GlobalTypes(const std::vector<GdbGlobal>& globals) {
    auto pointer = [](TypeIndex target) { return Store(PointerBytes(kPointerKindLong, target)); };
    auto array = [](TypeIndex element, uint32_t count) {
      return Store(ArrayBytes(count, element));
    };
    const TypeIndex point = Store(
        AggregateBytes(kTagStruct, 8, "point", {Field(kInt, "x", 0), Field(kInt, "y", 4)}, true));
    const TypeIndex node = TakeNewTypeIndex();
    StoreAt(node, AggregateBytes(kTagStruct, 8, "node",
                                 {Field(kInt, "value", 0), Field(pointer(node), "next", 4)}, true));
    const TypeIndex flags =
        Store(AggregateBytes(kTagStruct, 8, "flags",
                             {BitField(kUint, "three", 0, 3, 0), BitField(kUint, "one", 0, 1, 3),
                              BitField(kInt, "small", 0, 4, 4), BitField(kInt, "plain", 0, 5, 8),
                              BitField(kUint, "wide", 0, 12, 13), BitField(kUchar, "low", 3, 2, 1),
                              BitField(kUchar, "high", 4, 6, 0)},
                             true));
    const TypeIndex rect =
        Store(AggregateBytes(kTagStruct, 24, "rect",
                             {Field(point, "top_left", 0), Field(point, "bottom_right", 8),
                              Field(array(kChar, 8), "name", 16)},
                             true));
    const TypeIndex number = Store(AggregateBytes(
        kTagStruct, 4, "number",
        {Field(kInt, "i", 0), Field(kFloat, "f", 0), Field(array(kUchar, 4), "bytes", 0)}, true));
    const TypeIndex mixed =
        Store(AggregateBytes(kTagStruct, 32, "mixed",
                             {Field(kChar, "c", 0), Field(kShort, "s", 2), Field(kChar, "c2", 4),
                              Field(kInt, "i", 8), Field(kChar, "c3", 12), Field(kDouble, "d", 16),
                              Field(kLongLong, "ll", 24), Field(array(kUchar, 3), "tail", 32)},
                             true));
    const TypeIndex anonymous_union = Store(AggregateBytes(
        kTagStruct, 4, "", {Field(kInt, "as_int", 0), Field(kFloat, "as_float", 0)}, true));
    const TypeIndex anonymous_struct = Store(
        AggregateBytes(kTagStruct, 4, "", {Field(kShort, "lo", 0), Field(kShort, "hi", 2)}, true));
    const TypeIndex variant = Store(AggregateBytes(
        kTagStruct, 12, "variant",
        {Field(kInt, "tag", 0), Field(anonymous_union, "", 4), Field(anonymous_struct, "", 8)},
        true));
    const TypeIndex color =
        Store(EnumBytes("color", kNoType, {{"RED", 0}, {"GREEN", 5}, {"BLUE", 6}}));
    const TypeIndex direction = Store(EnumBytes(
        "direction", kNoType, {{"WEST", 0xFFFFFFFE}, {"SOUTH", 0xFFFFFFFF}, {"NORTH", 100}}));
    const TypeIndex function_pointer = pointer(Store(FunctionBytes(kInt)));
    const TypeIndex char_pointer = pointer(kChar);
    std::map<std::string, TypeIndex> types = {
        {"b_buffer", array(kChar, 12)},
        {"b_color", color},
        {"g_color", color},
        {"g_color_unnamed", color},
        {"g_direction", direction},
        {"b_flags", flags},
        {"g_flags", flags},
        {"b_number", number},
        {"g_number", number},
        {"b_rect", rect},
        {"g_rect", rect},
        {"b_ring", array(node, 2)},
        {"g_nodes", array(node, 3)},
        {"b_table", array(array(kInt, 2), 4)},
        {"g_array", array(kInt, 5)},
        {"g_cube", array(array(array(kUchar, 4), 3), 2)},
        {"g_escapes", array(kChar, 10)},
        {"g_full", array(kChar, 4)},
        {"g_greeting", array(kChar, 16)},
        {"g_int_ptrs", array(pointer(kInt), 3)},
        {"g_matrix", array(array(kShort, 3), 2)},
        {"g_mixed", mixed},
        {"g_names", array(char_pointer, 3)},
        {"g_ops", array(function_pointer, 2)},
        {"g_origin", point},
        {"g_point", point},
        {"g_points", array(point, 3)},
        {"g_variant", variant},
        {"g_const_ptr", char_pointer},
        {"g_const_str", char_pointer},
        {"g_str", char_pointer},
        {"g_null_str", char_pointer},
        {"g_list", pointer(node)},
        {"g_point_ptr", pointer(point)},
        {"g_array_ptr", pointer(array(kInt, 5))},
        {"g_opaque", pointer(Store(AggregateBytes(kTagStruct, 0, "opaque", {}, true)))},
    };
    static const std::map<std::string, TypeIndex> kBase = {
        {"char", kChar},
        {"signed char", kChar},
        {"unsigned char", kUchar},
        {"short", kShort},
        {"unsigned short", kUshort},
        {"int", kInt},
        {"unsigned int", kUint},
        {"long", kInt},
        {"unsigned long", kUint},
        {"long long", kLongLong},
        {"unsigned long long", 0x87},
        {"_Bool", kBool},
        {"float", kFloat},
        {"double", kDouble},
        {"long double", kDouble},
    };
    for (const GdbGlobal& g : globals) {
      if (types.count(g.name)) continue;
      std::string text = g.ptype;
      for (const char* qualifier : {"const ", "volatile "})
        for (size_t at; (at = text.find(qualifier)) != std::string::npos;)
          text.erase(at, std::strlen(qualifier));
      if (text.find('*') != std::string::npos && text.find('{') == std::string::npos &&
          text.back() != ']') {
        types[g.name] = pointer(kVoid);  // only the pointer's own value is printed
        continue;
      }
      if (auto base = kBase.find(text); base != kBase.end()) types[g.name] = base->second;
    }
    return types;
  }
};

TEST_F(GdbPrintTest, EveryGlobalOfTheTypesProgramAgreesWithGdb) {
  const std::string text = ReadText(FixturePath("gdb/types_O0.globals.txt"));
  const uint32_t stop = HexAfter(text, "Breakpoint 1 at 0x");
  ASSERT_EQ(stop, 0x1000A2u);
  const std::vector<GdbGlobal> globals = GlobalValues(text);
  ASSERT_GT(globals.size(), 60u);
  {
    const std::string program = ReadText(FixturePath("types_O0.elf"));
    ASSERT_FALSE(program.empty());
    std::ofstream out(directory() + "/prog.elf", std::ios::binary);
    out << program;
  }
  const std::string loaded = Run("L prog.elf");
  ASSERT_NE(loaded.find("\rComplete"), std::string::npos) << loaded;
  ObjectFormatKind = kObjectFormatElf;
  // Each global gets its type. L takes the global ELF symbols only: a name it did not take
  // must be a file's static (its scope record comes from the debugging information).
  std::map<std::string, TypeIndex> types = GlobalTypes(globals);
  const std::string readelf = ReadText(FixturePath("gdb/types_O0.readelf-a.txt"));
  std::vector<std::string> statics;
  for (auto it = types.begin(); it != types.end();) {
    const uint32_t symbol = FindSymbolByName(("_" + it->first).c_str(), kFindExact);
    if (symbol) {
      SymbolByIndex(symbol - 1)->type = it->second;
      ++it;
      continue;
    }
    EXPECT_TRUE(std::regex_search(
        readelf, std::regex("OBJECT +LOCAL +DEFAULT +[0-9]+ _" + it->first + "(___[0-9]+)?\\n")))
        << it->first << " is no file static";
    statics.push_back(it->first);
    it = types.erase(it);
  }
  // checks_failed, file_counter (of two files), next_id's id.
  EXPECT_EQ(statics.size(), 3u);
  Run("BP " + runtest::Hex(stop));
  Run("G");
  ASSERT_TRUE(TickUntilStopped(20000));
  ASSERT_EQ(Pc(), stop) << "the program did not stop at the breakpoint";
  host().TakeOutput();
  DefaultRadix = 10;

  int compared = 0;
  int listed = 0;
  for (const GdbGlobal& g : globals) {
    const std::string value = PrintedValue(g);
    if (value.empty()) continue;
    if (!types.count(g.name)) {
      // Every global but the statics has its type.
      EXPECT_NE(std::find(statics.begin(), statics.end(), g.name), statics.end()) << g.name;
      continue;
    }
    SCOPED_TRACE(g.name + " (GDB: " + value + ")");
    std::string out = Output("? " + g.name);
    // "\n(type) value", or an error message.
    if (out.rfind("\n(", 0) != 0) out = "\n() " + out;
    int depth = 0;
    size_t end = 1;
    for (; end < out.size(); ++end) {
      if (out[end] == '(') ++depth;
      if (out[end] == ')' && --depth == 0) break;
    }
    const std::string ours = end + 2 <= out.size() ? OurForm(out.substr(end + 2)) : out;
    const std::string gdb = GdbForm(value);
    const bool agrees = ours == gdb || SameFloating(ours, gdb);
    if (const char* reason = ListedDifference(g.name)) {
      EXPECT_FALSE(agrees) << g.name << " is listed (" << reason << ") but agrees";
      ++listed;
      continue;
    }
    EXPECT_TRUE(agrees) << "ours: " << ours << "\nGDB:  " << gdb;
    ++compared;
  }
  EXPECT_EQ(compared, 69);
  EXPECT_EQ(listed, 5);
}

struct DwarfDifference {
  const char* program;
  const char* expression;
  const char* reason;
};
const DwarfDifference kDwarfDifferences[] = {
    {"types_O0", "g_mixed", "a double member prints with 15 significant digits"},
    {"types_O0", "g_number", "a float member prints with 6 significant digits"},
    {"types_O0", "b_number", "a float member prints with 6 significant digits"},
    {"types_O0", "g_variant", "anonymous struct and union members are left out"},
    {"types_O0", "g_variant.as_int", "a member of an anonymous union"},
    {"types_O0", "g_variant.hi", "a member of an anonymous struct"},
    {"types_O0", "g_escapes", "a double quote inside a char array prints as it is"},
};
const char* ListedDwarfDifference(const std::string& program, const std::string& expression) {
  // GDB's qualified names: a static local through its function, the file statics of one name.
  if (expression.find("::") != std::string::npos) return "a name qualified by GDB";
  if (expression.rfind("/", 0) == 0) return "GDB's output formats";
  for (const DwarfDifference& d : kDwarfDifferences)
    if (program == d.program && expression == d.expression) return d.reason;
  return nullptr;
}

struct Tally {
  int compared = 0;
  int listed = 0;
};

class GdbDwarfPrintTest : public GdbPrintTest {
 protected:
  void Compare(const std::string& program, const std::string& expression, const std::string& gdb,
               Tally* tally) {
    SCOPED_TRACE(expression + " (GDB: " + gdb + ")");
    std::string ours;
    const bool agrees = Agrees(expression, gdb, &ours);
    if (const char* reason = ListedDwarfDifference(program, expression)) {
      if (expression.rfind("/", 0) != 0 && expression.find("::") == std::string::npos) {
        EXPECT_FALSE(agrees) << expression << " is listed (" << reason << ") but agrees";
      }
      ++tally->listed;
      return;
    }
    EXPECT_TRUE(agrees) << "ours: " << ours << "\nGDB:  " << GdbForm(gdb);
    ++tally->compared;
  }
  void CompareStop(const std::string& program, const std::string& heading, Tally* tally) {
    const std::string section =
        Section(ReadText(FixturePath("gdb/" + program + ".stops.txt")), "== stop " + heading);
    ASSERT_FALSE(section.empty()) << heading;
    LoadAndRun(program, HexAfter(section, "Breakpoint 1 at 0x"));
    static uint32_t frame_base;
    frame_base = HexAfter(section, "Stack level 0, frame at 0x");
    ASSERT_NE(frame_base, 0u);
    // The frame: the scope at the PC, the live registers and the base GDB's frame gives.
    FrameScopes.scope_at_pc = FindScopeAtAddress;
    FrameScopes.frame_base = [] { return frame_base; };
    const auto values = StopValues(section);
    ASSERT_GT(values.size(), 5u);
    for (const auto& [expression, gdb] : values) Compare(program, expression, gdb, tally);
  }
};

TEST_F(GdbDwarfPrintTest, EveryGlobalOfTheTypesProgram) {
  const std::string text = ReadText(FixturePath("gdb/types_O0.globals.txt"));
  LoadAndRun("types_O0", HexAfter(text, "Breakpoint 1 at 0x"));
  Tally tally;
  for (const GdbGlobal& g : GlobalValues(text)) {
    const std::string value = PrintedValue(g);
    if (value.empty()) continue;
    Compare("types_O0", g.name, value, &tally);
  }
  EXPECT_EQ(tally.compared, 70);
  EXPECT_EQ(tally.listed, 5);
}

// 8-byte integers as the DWARF reader types them: their type texts, their whole values (GDB
// prints -2, 18446744073709551615, 1099511627776 for the member), and an operator that would
// compute with one says it cannot instead of looking the text up as a pattern.
TEST_F(GdbDwarfPrintTest, EightByteIntegersShowTheirTypesAndWholeValues) {
  const std::string text = ReadText(FixturePath("gdb/types_O0.globals.txt"));
  LoadAndRun("types_O0", HexAfter(text, "Breakpoint 1 at 0x"));
  const struct {
    const char* line;
    const char* output;
  } cases[] = {
      {"? g_llong", "\n(long long ) -2 (0xFFFFFFFFFFFFFFFE)"},
      {"? g_ullong", "\n(unsigned long long ) 18446744073709551615 (0xFFFFFFFFFFFFFFFF)"},
      {"? g_mixed.ll", "\n(long long ) 1099511627776 (0x10000000000)"},
      {"? sizeof(g_llong)", "\n(uint ) 8 (0x8)"},
      {"? g_llong+1", "\n Ｃの式計算エラー"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Output(c.line), c.output);
  }
  for (const GdbGlobal& g : GlobalValues(text)) {
    if (g.name == "g_llong") {
      EXPECT_EQ(PrintedValue(g), "-2");
    }
    if (g.name == "g_ullong") {
      EXPECT_EQ(PrintedValue(g), "18446744073709551615");
    }
  }
}

struct Stop {
  const char* program;
  const char* heading;
  int compared;
  int listed;
};
void PrintTo(const Stop& stop, std::ostream* os) { *os << stop.program << " " << stop.heading; }

class GdbStopPrintTest : public GdbDwarfPrintTest, public ::testing::WithParamInterface<Stop> {};

TEST_P(GdbStopPrintTest, LocalsMembersAndPointersAgreeWithGdb) {
  const Stop& stop = GetParam();
  Tally tally;
  CompareStop(stop.program, stop.heading, &tally);
  EXPECT_EQ(tally.compared, stop.compared);
  EXPECT_EQ(tally.listed, stop.listed);
}

INSTANTIATE_TEST_SUITE_P(Stops, GdbStopPrintTest,
                         ::testing::Values(Stop{"types_O0", "types_main.c:51", 36, 3},
                                           Stop{"calls_O0", "calls_math.c:28", 12, 0},
                                           Stop{"calls_O0", "calls_main.c:40", 15, 1}));

}  // namespace
}  // namespace printtest
