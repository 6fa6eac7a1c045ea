// The evaluator against GDB on GCC-built programs stopped at a breakpoint on the simulated
// board: globals, locals, parameters, struct members, array elements and pointers evaluate to
// the numbers GDB printed for them at the same stop (tests/fixtures/programs/gdb/*.stops.txt
// and *.globals.txt).
//
// The programs are put on the board by L and completed in the symbol tables by the stand-ins
// of fixture_program_shim.h (the file-local ELF symbols, frame offsets from GDB's "info
// scope", the entry stack pointer as the frame base); the variables' types are built here with
// the loaders' encoders, as the DWARF reader will build them. Every print and every "info args"
// and "info locals" line whose answer is a number (an integer, a character, a pointer, an
// enumerator) is compared; structs, arrays, strings and floating values are not numbers here.
//
// Deliberate differences (kDifferences and ListedDifference below): names GDB qualifies with a
// function or a file, anonymous struct and union members (the member walk sees only named
// members), the value of a function (not fetched; GDB shows its address), 8-byte integers (the
// internal error, also for their address and size, since the name is read first), and floating
// values (not fetched by the evaluator; the value printer reads them).
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/coroutine.h"
#include "engine/messages.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/storage/type_records.h"
#include "target/access/target_access.h"
#include "target/go/go_commands.h"
#include "target/link/link_primitives.h"
#include "target/registers/register_table.h"
#include "tests/support/gdb_reference.h"
#include "tests/support/run_test_support.h"
#include "tests/symbols/evaluator/fixture_program_shim.h"
#include "tests/support/symbol_test_support.h"

namespace {

using gdbref::FixturePath;
using gdbref::GdbGlobal;
using gdbref::GdbValue;
using gdbref::GlobalValues;
using gdbref::HexAfter;
using gdbref::ReadText;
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

constexpr TypeIndex kChar = 0x80;
constexpr TypeIndex kShort = 0x81;
constexpr TypeIndex kInt = 0x82;
constexpr TypeIndex kLongLong = 0x83;
constexpr TypeIndex kUchar = 0x84;
constexpr TypeIndex kUshort = 0x85;
constexpr TypeIndex kUint = 0x86;
constexpr TypeIndex kUlongLong = 0x87;
constexpr TypeIndex kFloat = 0x88;
constexpr TypeIndex kDouble = 0x89;
constexpr TypeIndex kBool = 0x8E;
constexpr TypeIndex kVoid = 0x8F;

// --- GDB's answers ---

const std::map<std::string, int32_t> kEnumerators = {
    {"RED", 0}, {"GREEN", 5}, {"BLUE", 6}, {"WEST", -2}, {"SOUTH", -1}, {"NORTH", 100},
};

// The number in GDB's answer: "-3", "72 'H'", "0x10080c <g_array+8>", "(int *) 0x1eff9c",
// "{int (int, int)} 0x10030c <add_ints>", an enumerator; false for anything else.
bool NumberOf(const std::string& text, uint32_t* value) {
  std::string t = text;
  if (t.rfind("(", 0) == 0 || t.rfind("{", 0) == 0) {
    // A type in front of a pointer or function value.
    const char close = t[0] == '(' ? ')' : '}';
    const size_t end = t.find(close);
    if (end == std::string::npos || t.compare(end, 4, std::string(1, close) + " 0x") != 0)
      return false;
    t = t.substr(end + 2);
  }
  if (t == "true" || t == "false") {
    *value = t == "true" ? 1 : 0;
    return true;
  }
  if (auto e = kEnumerators.find(t); e != kEnumerators.end()) {
    *value = static_cast<uint32_t>(e->second);
    return true;
  }
  size_t used = 0;
  try {
    if (t.rfind("0x", 0) == 0) {
      const unsigned long long n = std::stoull(t, &used, 16);
      if (n > 0xFFFFFFFFull) return false;
      *value = static_cast<uint32_t>(n);
    } else {
      const long long n = std::stoll(t, &used, 10);
      if (n > 0xFFFFFFFFll || n < -0x80000000ll) return false;
      *value = static_cast<uint32_t>(n);
    }
  } catch (const std::exception&) {
    return false;
  }
  const std::string rest = t.substr(used);
  // What may follow the number: a character, a symbol, a string.
  return rest.empty() || rest.rfind(" '", 0) == 0 || rest.rfind(" <", 0) == 0 ||
         rest.rfind(" \"", 0) == 0;
}

// --- The comparison ---

struct Difference {
  const char* program;
  const char* expression;
  const char* reason;
};
const Difference kDifferences[] = {
    {"types_O0", "g_variant.as_int", "a member of an anonymous union"},
    {"types_O0", "g_variant.hi", "a member of an anonymous struct"},
    {"types_O0", "*g_fn", "a function's value is not fetched (GDB shows its address)"},
    // An 8-byte integer's value is not held in the evaluator's 32 bits (the printer shows it);
    // its address and its size are.
    {"types_O0", "g_llong", "8-byte integer"},
    {"types_O0", "g_llong_big", "8-byte integer"},
    {"types_O0", "g_ullong", "8-byte integer"},
    {"types_O0", "b_llong", "8-byte integer"},
    {"types_O0", "b_double", "floating values are not fetched (GDB prints 0.0 as 0)"},
    {"calls_O0", "wide", "8-byte integer"},
    {"calls_O0", "w", "8-byte integer"},
    {"calls_O0", "result", "8-byte integer"},
};
bool ListedDifference(const std::string& program, const std::string& expression) {
  // GDB's qualified names: a static local through its function (next_id::id), and the file
  // statics of one name in two files ('types_data.c'::file_counter).
  if (expression.find("::") != std::string::npos) return true;
  for (const Difference& d : kDifferences)
    if (program == d.program && expression == d.expression) return true;
  return false;
}

// The variables' types of one stop: globals by their C name, locals by theirs.
struct StopTypes {
  std::map<std::string, TypeIndex> globals;
  std::map<std::string, TypeIndex> locals;
};

TypeIndex Array(TypeIndex element, uint32_t count) { return Store(ArrayBytes(count, element)); }
TypeIndex Pointer(TypeIndex target) { return Store(PointerBytes(kPointerKindLong, target)); }

// The types program: what its globals and main's locals are (types.h, types_data.c,
// types_more.c, types_main.c), in the records the DWARF reader writes (interleaved member
// lists, array sizes in elements, bit fields counted from the least significant bit).
StopTypes TypesProgramTypes() {
  StopTypes t;
  const TypeIndex point = Store(
      AggregateBytes(kTagStruct, 8, "point", {Field(kInt, "x", 0), Field(kInt, "y", 4)}, true));
  const TypeIndex node = TakeNewTypeIndex();
  const TypeIndex node_pointer = Pointer(node);
  StoreAt(node, AggregateBytes(kTagStruct, 8, "node",
                               {Field(kInt, "value", 0), Field(node_pointer, "next", 4)}, true));
  const TypeIndex flags =
      Store(AggregateBytes(kTagStruct, 8, "flags",
                           {BitField(kUint, "three", 0, 3, 0), BitField(kUint, "one", 0, 1, 3),
                            BitField(kInt, "small", 0, 4, 4), BitField(kInt, "plain", 0, 5, 8),
                            BitField(kUint, "wide", 0, 12, 13), BitField(kUchar, "low", 3, 2, 1),
                            BitField(kUchar, "high", 4, 6, 0)},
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
  const TypeIndex function = Store(FunctionBytes(kInt));
  const TypeIndex function_pointer = Pointer(function);
  const TypeIndex int_pointer = Pointer(kInt);
  const TypeIndex char_pointer = Pointer(kChar);
  const TypeIndex int_array5 = Array(kInt, 5);

  t.globals = {
      {"g_list", node_pointer},
      {"g_nodes", Array(node, 3)},
      {"b_ring", Array(node, 2)},
      {"g_array", int_array5},
      {"g_array_ptr", Pointer(int_array5)},
      {"g_matrix", Array(Array(kShort, 3), 2)},
      {"g_cube", Array(Array(Array(kUchar, 4), 3), 2)},
      {"b_table", Array(Array(kInt, 2), 4)},
      {"g_points", Array(point, 3)},
      {"g_point_ptr", Pointer(point)},
      {"g_flags", flags},
      {"b_flags", flags},
      {"g_variant", variant},
      {"g_int_big", kInt},
      {"g_int_ptr", int_pointer},
      {"g_int_ptr_ptr", Pointer(int_pointer)},
      {"g_names", Array(char_pointer, 3)},
      {"g_str", char_pointer},
      {"g_escapes", Array(kChar, 10)},
      {"g_ops", Array(function_pointer, 2)},
      {"g_fn", function_pointer},
      {"b_color", color},
      {"g_color", color},
      {"g_color_unnamed", color},
  };
  t.locals = {
      {"corner", point},
      {"walk", node_pointer},
      {"sum", kInt},
      {"bits", kUchar},
      {"first", kChar},
      {"shade", color},
      {"element", int_pointer},
      {"a", kInt},
      {"b", kInt},
  };
  return t;
}

// The calls program: sum_many's parameters and local, main's locals (calls.h, calls_main.c).
StopTypes CallsProgramTypes() {
  StopTypes t;
  const TypeIndex triple =
      Store(AggregateBytes(kTagStruct, 20, "triple",
                           {Field(kInt, "x", 0), Field(kInt, "y", 4), Field(kInt, "z", 8),
                            Field(Array(kChar, 8), "label", 12)},
                           true));
  const TypeIndex pair = Store(AggregateBytes(
      kTagStruct, 8, "pair", {Field(kInt, "first", 0), Field(kInt, "second", 4)}, true));
  t.globals = {{"pings", kInt}, {"trail_log", Array(kInt, 8)}};
  t.locals = {{"a", kInt},
              {"b", kInt},
              {"c", kInt},
              {"d", kInt},
              {"e", kInt},
              {"f", kInt},
              {"g", kInt},
              {"total", kInt},
              {"i", kInt},
              {"t", triple},
              {"p", pair},
              {"wide", kLongLong},
              {"n", kInt},
              {"x", kInt},
              {"y", kInt},
              {"z", kInt},
              {"trail", Pointer(kInt)}};
  return t;
}

// mix_wide's parameters and local (calls_math.c), whose names other functions use for ints.
StopTypes MixWideTypes() {
  StopTypes t = CallsProgramTypes();
  t.locals = {{"c", kChar},  {"s", kShort},  {"w", kLongLong},     {"i", kInt},
              {"u", kUchar}, {"tail", kInt}, {"result", kLongLong}};
  return t;
}

// A base or pointer type from GDB's ptype text, for the globals of simple types.
bool TypeFromPtype(std::string text, TypeIndex* type) {
  for (const char* qualifier : {"const ", "volatile "})
    for (size_t at; (at = text.find(qualifier)) != std::string::npos;)
      text.erase(at, std::strlen(qualifier));
  // A pointer of any kind (not an array of them, not a struct holding one).
  if (text.find('*') != std::string::npos && text.find('{') == std::string::npos &&
      text.back() != ']') {
    *type = Pointer(kVoid);  // only the pointer's own value is compared
    return true;
  }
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
      {"unsigned long long", kUlongLong},
      {"_Bool", kBool},
      {"float", kFloat},
      {"double", kDouble},
      {"long double", kDouble},
  };
  auto base = kBase.find(text);
  if (base == kBase.end()) return false;
  *type = base->second;
  return true;
}

class GdbFixtureTest : public runtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    InstallGoCommands();
    ObjectFormatKind = kObjectFormatElf;
  }
  void TearDown() override {
    ResetFrameScopeServices();
    ObjectFormatKind = kObjectFormatCoff;
    EngineTest::TearDown();
  }

  // Loads the program with L and runs it to `stop_address`.
  void LoadAndRun(const std::string& name, uint32_t stop_address) {
    program_name_ = name;
    ASSERT_TRUE(fixtureshim::ReadElfProgram(FixturePath(name + ".elf"), &program_));
    {
      const std::string file = ReadText(FixturePath(name + ".elf"));
      std::ofstream out(directory() + "/prog.elf", std::ios::binary);
      out.write(file.data(), static_cast<std::streamsize>(file.size()));
    }
    const std::string loaded = Run("L prog.elf");
    ASSERT_NE(loaded.find("\rComplete"), std::string::npos) << loaded;
    ASSERT_EQ(Pc(), program_.entry);
    Run("BP " + runtest::Hex(stop_address));
    Run("G");
    ASSERT_TRUE(TickUntilStopped(20000));
    ASSERT_EQ(Pc(), stop_address) << "the program did not stop at the breakpoint";
  }

  // The symbol tables as the DWARF reader will complete them after L: every ELF symbol typed
  // when `types` knows it (the file-local ones added, as statics of unlimited scope), one module
  // for the program's code, and the stopped function with its frame variables.
  void DescribeProgram(const StopTypes& types, const std::string& function) {
    int kept = 0;
    for (const fixtureshim::ElfSymbol& symbol : program_.symbols) {
      const std::string c_name = symbol.name[0] == '_' ? symbol.name.substr(1) : symbol.name;
      auto typed = types.globals.find(c_name);
      const uint32_t type = typed == types.globals.end() ? kNoTypeIndex : typed->second;
      // A file-local symbol may share its name with a global one of another file.
      const uint32_t found = FindSymbolByName(symbol.name.c_str(), kFindExact);
      if (found && SymbolByIndex(found - 1)->address == symbol.address) {
        SymbolByIndex(found - 1)->type = type;
        ++kept;
        continue;
      }
      ASSERT_EQ(AddSymbol(symbol.name.c_str(), symbol.address, type), 0) << symbol.name;
    }
    // L kept the program's global symbols.
    ASSERT_GT(kept, 10);
    ASSERT_EQ(SortSymbolsByAddress(), 0);
    const fixtureshim::ElfSymbol* code = fixtureshim::FindElfSymbol(program_, "_" + function);
    ASSERT_NE(code, nullptr) << function;
    CodeRangeStart = program_.load_start;
    CodeRangeSize = program_.load_end - program_.load_start;
    ScopeRecord module = {kScopeModule,
                          CodeRangeStart,
                          0,
                          CodeRangeSize,
                          0,
                          MakeNameHandle(program_name_.c_str()),
                          0};
    ASSERT_EQ(AddScopeRecord(module), 0);
    ScopeRecord block = {kScopeBlock, code->address, 0, code->size, 0, kBlockScopeName, 0};
    ASSERT_EQ(AddScopeRecord(block), 0);
    const auto variables = fixtureshim::ScopeFrameVariables(
        ReadText(FixturePath("gdb/" + program_name_ + ".scopes.txt")), function);
    ASSERT_FALSE(variables.empty()) << function;
    for (const auto& v : variables) {
      auto typed = types.locals.find(v.name);
      ASSERT_NE(typed, types.locals.end()) << v.name;
      // The set-up's types have the sizes GDB gives the variables.
      ASSERT_EQ(TypeSize(typed->second), v.length) << v.name;
      ASSERT_EQ(AddScopeEntry(kScopeFrame, typed->second, static_cast<uint32_t>(v.offset),
                              v.name.c_str()),
                0);
    }
    // The frame base: the stack pointer at the function's entry.
    g_frame_base = fixtureshim::EntryStackPointer(code->address, Pc(),
                                                  RegisterValues[kRegisterSlotSp], board());
    // The frame is named here (the scope at the PC, the live registers, the base GDB's
    // frame gives), not asked of the unwinder, whose own tests compare its frames with GDB.
    FrameScopes.scope_at_pc = FindScopeAtAddress;
    FrameScopes.register_value = [](uint32_t register_number) {
      return register_number < static_cast<uint32_t>(kRegisterValueCount)
                 ? RegisterValues[register_number]
                 : 0u;
    };
    FrameScopes.frame_base = [] { return g_frame_base; };
  }

  // Evaluates under the window side's trap: 0, the evaluator's error, or 1000 + an engine
  // error.
  int Evaluate(const std::string& expression, ValueRecord* value) {
    CommandError = 0;
    PendingErrorId = 0;
    int result = 0;
    RunUnderWindowTrap(
        [&] { result = EvaluateExpression(value, Pc(), expression.c_str(), false); });
    if (PendingErrorId) result = 1000 + PendingErrorId - 1;
    PendingErrorId = 0;
    CommandError = 0;
    return result;
  }

  struct Tally {
    int compared = 0;
    int listed = 0;
  };
  // Compares one GDB answer; answers that are no number are passed over.
  void Compare(const GdbValue& gdb, Tally* tally) {
    if (gdb.expression.rfind("/", 0) == 0) return;  // GDB's output formats
    uint32_t expected = 0;
    const bool is_number = NumberOf(gdb.text, &expected);
    const bool listed = ListedDifference(program_name_, gdb.expression);
    if (!is_number && !listed) return;
    ValueRecord value{};
    const int error = Evaluate(gdb.expression, &value);
    const uint16_t kind = value.kind;
    const uint32_t immediate = value.immediate;
    const bool agrees =
        error == 0 && (kind & (kValueScalarHeld | kValueAddressHeld)) && immediate == expected;
    if (listed) {
      EXPECT_FALSE(agrees) << gdb.expression << " is listed as a difference but agrees";
      ++tally->listed;
      return;
    }
    EXPECT_EQ(error, 0) << gdb.expression << " (GDB: " << gdb.text << ")";
    EXPECT_TRUE(kind & (kValueScalarHeld | kValueAddressHeld)) << gdb.expression;
    EXPECT_EQ(immediate, expected) << gdb.expression << " (GDB: " << gdb.text << ")";
    ++tally->compared;
  }

  static uint32_t g_frame_base;
  std::string program_name_;
  fixtureshim::ElfProgram program_;
};
uint32_t GdbFixtureTest::g_frame_base = 0;

TEST_F(GdbFixtureTest, TypesProgramAtItsLastLine) {
  const std::string section =
      Section(ReadText(FixturePath("gdb/types_O0.stops.txt")), "== stop types_main.c:51");
  ASSERT_FALSE(section.empty());
  const uint32_t stop = HexAfter(section, "Breakpoint 1 at 0x");
  ASSERT_EQ(stop, 0x1002BEu);
  LoadAndRun("types_O0", stop);
  DescribeProgram(TypesProgramTypes(), "main");
  ASSERT_EQ(g_frame_base, HexAfter(section, "Stack level 0, frame at 0x"));
  Tally tally;
  for (const GdbValue& gdb : StopValues(section)) Compare(gdb, &tally);
  EXPECT_EQ(tally.compared, 29);
  EXPECT_EQ(tally.listed, 4);
}

TEST_F(GdbFixtureTest, TypesProgramGlobalsOfSimpleTypes) {
  const std::string globals = ReadText(FixturePath("gdb/types_O0.globals.txt"));
  const uint32_t stop = HexAfter(globals, "Breakpoint 1 at 0x");
  ASSERT_EQ(stop, 0x1000A2u);
  LoadAndRun("types_O0", stop);
  // Each global of a base or pointer type takes its type from GDB's ptype; file-qualified
  // names (statics of the same name in two files) are left to GDB.
  StopTypes types = TypesProgramTypes();
  const std::vector<GdbGlobal> all = GlobalValues(globals);
  ASSERT_GT(all.size(), 60u);
  for (const GdbGlobal& g : all) {
    TypeIndex type = kNoType;
    if (types.globals.count(g.name) == 0 && TypeFromPtype(g.ptype, &type))
      types.globals[g.name] = type;
  }
  DescribeProgram(types, "main");
  Tally tally;
  for (const GdbGlobal& g : all) {
    const bool qualified =
        g.values.size() && g.values[0].expression.find("::") != std::string::npos;
    if (!qualified && types.globals.count(g.name) == 0) continue;
    for (const GdbValue& value : g.values) Compare(value, &tally);
  }
  EXPECT_EQ(tally.compared, 148);
  EXPECT_EQ(tally.listed, 5 + 9);
}

TEST_F(GdbFixtureTest, CallsProgramParametersOnTheStack) {
  const std::string section =
      Section(ReadText(FixturePath("gdb/calls_O0.stops.txt")), "== stop calls_math.c:28");
  ASSERT_FALSE(section.empty());
  LoadAndRun("calls_O0", HexAfter(section, "Breakpoint 1 at 0x"));
  DescribeProgram(CallsProgramTypes(), "sum_many");
  ASSERT_EQ(g_frame_base, HexAfter(section, "Stack level 0, frame at 0x"));
  Tally tally;
  for (const GdbValue& gdb : StopValues(section)) Compare(gdb, &tally);
  // a to g, total, "e + f + g", "&e", "&g", "total".
  EXPECT_EQ(tally.compared, 12);
}

TEST_F(GdbFixtureTest, CallsProgramStructLocals) {
  const std::string section =
      Section(ReadText(FixturePath("gdb/calls_O0.stops.txt")), "== stop calls_main.c:40");
  ASSERT_FALSE(section.empty());
  LoadAndRun("calls_O0", HexAfter(section, "Breakpoint 1 at 0x"));
  DescribeProgram(CallsProgramTypes(), "main");
  ASSERT_EQ(g_frame_base, HexAfter(section, "Stack level 0, frame at 0x"));
  Tally tally;
  for (const GdbValue& gdb : StopValues(section)) Compare(gdb, &tally);
  EXPECT_EQ(tally.compared, 8);
  EXPECT_EQ(tally.listed, 2);  // wide: in info locals and printed
}

// The other stops of the calls program: a recursion's deepest frame, parameters of several
// sizes with some on the stack above the frame, a struct local, a pointer parameter.
TEST_F(GdbFixtureTest, CallsProgramOtherStops) {
  const struct {
    const char* heading;
    const char* function;
    bool mix_wide;
    int compared;
    int listed;
  } kStops[] = {
      {"== stop calls_math.c:10", "factorial", false, 2, 0},
      // w and result are 8-byte integers: in info args, info locals and one print.
      {"== stop calls_math.c:38", "mix_wide", true, 7, 3},
      {"== stop calls_shapes.c:13", "make_triple", false, 6, 0},
      {"== stop calls_chain.c:27", "ping", false, 5, 0},
  };
  const std::string stops = ReadText(FixturePath("gdb/calls_O0.stops.txt"));
  for (const auto& stop : kStops) {
    SCOPED_TRACE(stop.heading);
    const std::string section = Section(stops, stop.heading);
    ASSERT_FALSE(section.empty());
    LoadAndRun("calls_O0", HexAfter(section, "Breakpoint 1 at 0x"));
    DescribeProgram(stop.mix_wide ? MixWideTypes() : CallsProgramTypes(), stop.function);
    ASSERT_EQ(g_frame_base, HexAfter(section, "Stack level 0, frame at 0x"));
    Tally tally;
    for (const GdbValue& gdb : StopValues(section)) Compare(gdb, &tally);
    EXPECT_EQ(tally.compared, stop.compared);
    EXPECT_EQ(tally.listed, stop.listed);
    Run("BC *");
  }
}

// A function's parameters in its own frame, called from main.
TEST_F(GdbFixtureTest, TypesProgramParametersOfACall) {
  const std::string section =
      Section(ReadText(FixturePath("gdb/types_O0.stops.txt")), "== stop add_ints");
  ASSERT_FALSE(section.empty());
  LoadAndRun("types_O0", HexAfter(section, "Breakpoint 1 at 0x"));
  DescribeProgram(TypesProgramTypes(), "add_ints");
  ASSERT_EQ(g_frame_base, HexAfter(section, "Stack level 0, frame at 0x"));
  Tally tally;
  for (const GdbValue& gdb : StopValues(section)) Compare(gdb, &tally);
  EXPECT_EQ(tally.compared, 5);  // info args a and b, print a, b and a + b
  EXPECT_EQ(tally.listed, 0);
}

// The globals as L alone describes them, with the types its DWARF reader gave them (no types
// made here): every number GDB printed for a global agrees, but for the listed differences. The
// reader types a long long as 0 (no size) and an unsigned long long as 4, a byte's code without
// the mark of the other base types: neither is a value, whatever GDB prints for them.
TEST_F(GdbFixtureTest, GlobalsTypedByTheLoadedDebuggingInformation) {
  const std::string globals = ReadText(FixturePath("gdb/types_O0.globals.txt"));
  LoadAndRun("types_O0", HexAfter(globals, "Breakpoint 1 at 0x"));
  ASSERT_GT(TypeSlotCount, 20u) << "L read no type records";
  Tally tally;
  for (const GdbGlobal& g : GlobalValues(globals))
    for (const GdbValue& value : g.values) Compare(value, &tally);
  EXPECT_EQ(tally.compared, 172);
  EXPECT_EQ(tally.listed, 14);
}

}  // namespace
