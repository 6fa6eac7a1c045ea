// The GCC-built fixture programs (tests/fixtures/programs, run/demo) read by the DWARF 2 and
// line readers, compared with what GDB 13.1 says about the same files (the reference text in
// tests/fixtures/programs/gdb, recorded by tools/program_fixtures/record_gdb.sh): the type,
// size and address of every global and static variable, the variables of every function and
// nested block, and the address of every source line.
//
// Where the system deliberately reads or shows a fact otherwise than GDB, the GDB text is
// rewritten by the rules listed in kDifferences (and the scope and line rules beside them)
// before it is compared; everything else must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/settings/settings.h"
#include "symbols/readers/elf_reader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"
#include "symbols/readers/transfer_progress.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/name_pool.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/storage/type_records.h"
#include "tests/support/quiet_regex.h"

namespace {

const std::string kPrograms = std::string(VANTREL_SOURCE_DIR) + "/tests/fixtures/programs/";

// --- The deliberate differences from GDB ---------------------------------------------------

struct Rewrite {
  const char* why;
  const char* pattern;
  const char* replacement;
};

// Applied in order to GDB's ptype text.
const Rewrite kDifferences[] = {
    {"(long long is kept through the rules for long)", R"(\blong long\b)", "long_long"},
    {"long double (8 bytes) is a double", R"(\blong double\b)", "double"},
    {"long is the 4-byte int", R"(\bunsigned long\b)", "unsigned int"},
    {"long is the 4-byte int", R"(\blong\b)", "int"},
    {"signed char is char", R"(\bsigned char\b)", "char"},
    {"qualifiers are aliases: not shown", R"(\b(const|volatile) )", ""},
    {"qualifiers are aliases: not shown", R"( (const|volatile)\b)", ""},
    {"a function type keeps no parameter types", R"(\((?!\*)[^()]*\))", "()"},
    {"a function type without a result returns int", R"(\bvoid \()", "int ("},
    {"a pointer without a target type points to int", R"(\bvoid \*)", "int *"},
    {"a structure that is only declared reads as unsigned int",
     R"(struct \w+ \{\n\s*<incomplete type>\n\})", "unsigned int"},
    {"(long long is kept through the rules for long)", R"(\blong_long\b)", "long long"},
};

std::string Normalised(std::string gdb) {
  for (const Rewrite& r : kDifferences)
    gdb = std::regex_replace(gdb, std::regex(r.pattern), r.replacement);
  return gdb;
}

// --- GDB's reference text ------------------------------------------------------------------

struct GdbCommand {
  std::string command;
  std::vector<std::string> output;
  std::string heading;  // the "== " heading it stands under
};

std::vector<GdbCommand> ReadGdb(const std::string& name) {
  std::ifstream file(kPrograms + "gdb/" + name);
  EXPECT_TRUE(file) << name;
  std::vector<GdbCommand> commands;
  std::string heading;
  for (std::string line; std::getline(file, line);) {
    if (line.rfind("== ", 0) == 0) {
      heading = line.substr(3);
    } else if (line.rfind(">>> ", 0) == 0) {
      commands.push_back({line.substr(4), {}, heading});
    } else if (!commands.empty()) {
      commands.back().output.push_back(line);
    }
  }
  return commands;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += (text.empty() ? "" : "\n") + l;
  return text;
}

uint32_t Hex(const std::string& text) {
  return static_cast<uint32_t>(std::stoul(text, nullptr, 16));
}

// --- The program, read as the loader reads it ----------------------------------------------

// The readers' file service: the file system itself.
bool ReadWholeFile(const char* name, std::vector<uint8_t>* bytes) {
  std::ifstream file(name, std::ios::binary);
  if (!file) return false;
  bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

std::string ProgramPath(const std::string& program) {
  return program == "demo" ? std::string(VANTREL_SOURCE_DIR) + "/run/demo/demo.elf"
                           : kPrograms + program + ".elf";
}

class GccFixtureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineSettings();
    InitSymbolTables(16);
    ResetFrameScopeServices();
    ResetObjectFile();
    ResetElfReader();
    ResetTransferProgress();
  }
  void TearDown() override {
    ResetObjectFile();
    ResetElfReader();
    ResetTransferProgress();
    ResetSymbolTables();
    ObjectFormatKind = kObjectFormatCoff;
    ResetEngineSettings();
  }

  // LS of the program with the run set-up's tool chain for GCC programs (-XG): the ELF symbols,
  // the DWARF 2 information and the line table, then the sort that the load command ends with.
  void Load(const std::string& program) {
    ObjectFiles.read_file = ReadWholeFile;
    LoaderCompilerKind = kToolChainGnu;
    LoadVariant = kLoadNoDownload;
    ASSERT_EQ(LoadElfFile(ProgramPath(program).c_str(), kReadSymbols), kLoadSuccess);
    ASSERT_EQ(ElfSections.dwarf_flags, kDwarf2Sections | kDwarfLineTable);
    ASSERT_EQ(SortSymbolsByAddress(), 0);
    ASSERT_GT(ModuleCount, 0u);
    ASSERT_GT(ScopeCount, ModuleCount);
  }

  static std::string NameText(NameHandle handle) {
    char text[512];
    GetNameText(handle, text, sizeof text);
    return text;
  }

  // The first record index behind module `file`'s record and the end of its records.
  static bool ModuleScopes(const std::string& file, uint32_t* first, uint32_t* end) {
    for (uint32_t i = 0; i < ScopeCount; ++i) {
      const ScopeRecord* r = ScopeRecordByIndex(i);
      if (r->kind != kScopeModule || NameText(r->name) != file) continue;
      *first = i + 1;
      *end = r->link ? r->link - 1 : ScopeCount;
      return true;
    }
    return false;
  }

  // The address of a function: its global symbol, or the static record of a static one.
  static bool FunctionAddress(const std::string& name, uint32_t* address) {
    if (LookupSymbolAddress(name.c_str(), address)) return true;
    for (uint32_t i = 0; i < ScopeCount; ++i) {
      const ScopeRecord* r = ScopeRecordByIndex(i);
      if (r->kind == kScopeStatic && NameText(ScopeDisplayName(*r)) == name) {
        *address = r->location;
        return true;
      }
    }
    return false;
  }

  struct Variable {
    bool found = false;
    uint32_t address = 0;
    TypeIndex type = kNoType;
  };

  // A variable as GDB names it: "name" (a global symbol, else a module static), "'file'::name"
  // or "function::name".
  static Variable FindVariable(const std::string& expression) {
    Variable v;
    const size_t qualifier = expression.find("::");
    if (qualifier == std::string::npos) {
      const uint32_t found = FindSymbolByName(expression.c_str(), kFindDefault);
      if (found) {
        const SymbolRecord* s = SymbolByIndex(found - 1);
        return {true, s->address, s->type};
      }
      for (uint32_t i = 0; i < ScopeCount; ++i) {
        const ScopeRecord* r = ScopeRecordByIndex(i);
        if (r->kind == kScopeStatic && NameText(ScopeDisplayName(*r)) == expression)
          return {true, r->location, r->type};
      }
      return v;
    }
    const std::string scope = expression.substr(0, qualifier);
    const std::string name = expression.substr(qualifier + 2);
    uint32_t first = 0, end = 0;
    if (scope.front() == '\'') {
      if (!ModuleScopes(scope.substr(1, scope.size() - 2), &first, &end)) return v;
    } else {
      uint32_t address = 0;
      if (!FunctionAddress(scope, &address)) return v;
      const uint32_t block = FindScopeAtAddress(address);
      if (!block) return v;
      first = block;
      end = ScopeCount;
    }
    for (uint32_t i = first; i < end; ++i) {
      const ScopeRecord* r = ScopeRecordByIndex(i);
      if (scope.front() != '\'' && (r->kind == kScopeBlock || r->kind == kScopeModule)) break;
      if (r->kind == kScopeStatic && NameText(ScopeDisplayName(*r)) == name)
        return {true, r->location, r->type};
    }
    return v;
  }
};

std::string NameOfHandle(NameHandle handle) {
  char text[512];
  GetNameText(handle, text, sizeof text);
  return text;
}

// --- Type text in GDB's notation, from the system's type records ---------------------------

std::string BaseName(TypeIndex t) {
  switch (t) {
    case 0: return "char";  // a signed type without a base code of its own (size 0)
    case 4: return "unsigned char";
    case 0x80: return "char";
    case 0x81: return "short";
    case 0x82: return "int";
    case 0x83: return "long long";
    case 0x84: return "unsigned char";
    case 0x85: return "unsigned short";
    case 0x86: return "unsigned int";
    case 0x87: return "unsigned long long";
    case 0x88: return "float";
    case 0x89: return "double";
    case 0x8E: return "_Bool";
    case 0x8F: return "void";
    default: return "<base " + std::to_string(t) + ">";
  }
}

std::string Join(const std::string& base, const std::string& declarator) {
  return declarator.empty() ? base : base + " " + declarator;
}

bool IsArrayOrFunction(TypeIndex t) {
  uint32_t length = 0;
  const uint8_t* r = TypeRecordBytes(ResolveTypeIndex(t), &length);
  return r && (r[0] == kTagArray || r[0] == kTagFunction);
}

std::string Render(TypeIndex t, const std::string& declarator, bool expand, int indent);

std::string Enumerators(TypeIndex t) {
  TypeIndex underlying = 0;
  const uint8_t* tag = nullptr;
  uint8_t tag_length = 0;
  if (!ReadEnumRecord(t, &underlying, &tag, &tag_length)) return "<enum?>";
  uint32_t length = 0;
  const uint8_t* record = TypeRecordBytes(t, &length);
  const uint8_t* p = tag + tag_length;
  const uint8_t* end = record + length;
  std::string text = " {";
  int64_t next = 0;
  bool first = true;
  while (p + 2 <= end && p[0] == kCountedName) {
    const std::string name(reinterpret_cast<const char*>(p + 2), p[1]);
    p += 2 + p[1];
    int64_t value = 0;
    if (p < end && p[0] == kNumber8)
      value = p[1], p += 2;
    else if (p < end && p[0] == kNumber16)
      value = p[1] | p[2] << 8, p += 3;
    else if (p < end && p[0] == kNumber32)
      value =
          static_cast<int32_t>(p[1] | p[2] << 8 | p[3] << 16 | static_cast<uint32_t>(p[4]) << 24),
      p += 5;
    else if (p < end)
      value = *p++;
    text += (first ? "" : ", ") + name;
    if (value != next) text += " = " + std::to_string(value);
    next = value + 1;
    first = false;
  }
  return text + "}";
}

std::string Members(TypeIndex t, int indent) {
  std::string text = " {\n";
  MemberInfo m;
  for (uint32_t n = 0; WalkToMember(t, n, &m); ++n) {
    const std::string name(reinterpret_cast<const char*>(m.name), m.name_length);
    text += std::string(4 * (indent + 1), ' ') + Render(m.type, name, false, indent + 1);
    if (m.bit_field) text += " : " + std::to_string(m.bit_field >> 8);
    text += ";\n";
  }
  return text + std::string(4 * indent, ' ') + "}";
}

std::string Render(TypeIndex t, const std::string& declarator, bool expand, int indent) {
  t = ResolveTypeIndex(t);
  if (t < kFirstSlotType) return Join(BaseName(t), declarator);
  uint32_t length = 0;
  const uint8_t* r = TypeRecordBytes(t, &length);
  if (!r) return Join("<no record>", declarator);
  switch (r[0]) {
    case kTagPointer: {
      uint8_t kind = 0;
      TypeIndex target = kNoType;
      ReadPointerRecord(t, &kind, &target);
      std::string inner = (kind == kPointerKindReference ? "&" : "*") + declarator;
      if (IsArrayOrFunction(target)) inner = "(" + inner + ")";
      return Render(target, inner, expand, indent);
    }
    case kTagArray: {
      uint32_t size = 0;
      TypeIndex element = kNoType;
      ReadArrayRecord(t, &size, &element);
      return Render(element, declarator + "[" + (size ? std::to_string(size) : "") + "]", expand,
                    indent);
    }
    case kTagFunction: {
      uint8_t returns = 0;
      TypeIndex result = kNoType;
      ReadFunctionRecord(t, &returns, &result);
      return Render(returns == kTypeEntry ? result : kBaseVoid, declarator + "()", expand, indent);
    }
    case kTagStruct:
    case kTagClass: {
      AggregateHeader h;
      if (!ReadAggregateHeader(t, &h)) return "<struct?>";
      std::string text = RecordPrintsAsUnion(h) ? "union" : "struct";
      if (h.tag_name_length)
        text += " " + std::string(reinterpret_cast<const char*>(h.tag_name), h.tag_name_length);
      if (expand || !h.tag_name_length) text += Members(t, indent);
      return Join(text, declarator);
    }
    case kTagEnum: {
      TypeIndex underlying = 0;
      const uint8_t* tag = nullptr;
      uint8_t tag_length = 0;
      ReadEnumRecord(t, &underlying, &tag, &tag_length);
      std::string text = "enum " + std::string(reinterpret_cast<const char*>(tag), tag_length);
      if (expand) text += Enumerators(t);
      return Join(text, declarator);
    }
    case kTagBitField: return Join("unsigned int", declarator);
    default: return Join("<tag " + std::to_string(r[0]) + ">", declarator);
  }
}

// --- Globals --------------------------------------------------------------------------------

struct GlobalFacts {
  std::string expression;  // as GDB was asked
  std::string ptype;
  uint32_t size = 0;
  uint32_t address = 0;
};

std::vector<GlobalFacts> ReadGlobals(const std::string& program) {
  std::vector<GlobalFacts> globals;
  for (const GdbCommand& c : ReadGdb(program + ".globals.txt")) {
    if (c.command.rfind("ptype ", 0) == 0) {
      globals.push_back({c.command.substr(6), "", 0, 0});
      std::string text = Joined(c.output);
      if (text.rfind("type = ", 0) == 0) text = text.substr(7);
      globals.back().ptype = text;
    } else if (!globals.empty() && c.command.rfind("print sizeof(", 0) == 0) {
      std::smatch m;
      const std::string out = Joined(c.output);
      if (std::regex_search(out, m, std::regex(R"(= (\d+))")))
        globals.back().size = std::stoul(m[1]);
    } else if (!globals.empty() && c.command.rfind("print &", 0) == 0) {
      std::smatch m;
      const std::string out = Joined(c.output);
      if (std::regex_search(out, m, std::regex(R"(0x([0-9a-f]+) <)")))
        globals.back().address = Hex(m[1]);
    }
  }
  return globals;
}

class GccGlobalsTest : public GccFixtureTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(GccGlobalsTest, TypesSizesAndAddressesOfVariablesAgreeWithGdb) {
  const std::string program = GetParam();
  Load(program);
  const std::vector<GlobalFacts> globals = ReadGlobals(program);
  ASSERT_GE(globals.size(), 3u) << "the reference has its variables";
  std::vector<std::string> mismatches;
  for (const GlobalFacts& g : globals) {
    const Variable v = FindVariable(g.expression);
    if (!v.found) {
      mismatches.push_back(g.expression + ": not found");
      continue;
    }
    if (v.address != g.address) {
      char text[96];
      std::snprintf(text, sizeof text, ": at %08x, GDB %08x", v.address, g.address);
      mismatches.push_back(g.expression + text);
    }
    const std::string ours = Render(v.type, "", true, 0);
    const std::string theirs = Normalised(g.ptype);
    if (ours != theirs)
      mismatches.push_back(g.expression + ": type\n" + ours + "\nGDB (rewritten)\n" + theirs);
    const uint32_t size = TypeSize(v.type);
    const uint32_t expected = g.size;
    if (size != expected)
      mismatches.push_back(g.expression + ": size " + std::to_string(size) + ", expected " +
                           std::to_string(expected));
  }
  EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " of " << globals.size() << ":\n"
                                  << Joined(mismatches);
}

// The four bytes the program file holds for [address, address + 4): through the section table
// as readelf lists it (gdb/<program>.readelf-a.txt), so that the reader is not its own witness.
bool InitialWord(const std::string& program, uint32_t address, uint32_t* word) {
  std::ifstream text(kPrograms + "gdb/" + program + ".readelf-a.txt");
  std::vector<uint8_t> file;
  if (!text || !ReadWholeFile(ProgramPath(program).c_str(), &file)) return false;
  const std::regex header(
      R"(^\s*\[\s*\d+\]\s+\S+\s+PROGBITS\s+([0-9a-f]{8})\s+([0-9a-f]{6})\s+([0-9a-f]{6}))");
  for (std::string line; std::getline(text, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, header)) continue;
    const uint32_t start = Hex(m[1]), offset = Hex(m[2]), size = Hex(m[3]);
    if (start == 0 || address < start || address - start + 4 > size) continue;
    const size_t at = offset + (address - start);
    if (at + 4 > file.size()) return false;
    *word = file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t{file[at + 3]} << 24;
    return true;
  }
  return false;
}

class GccBitFieldsTest : public GccFixtureTest,
                         public ::testing::WithParamInterface<const char*> {};

// Bit fields read from the program's initialised data with the positions the reader gave them
// hold the values GDB prints.
TEST_P(GccBitFieldsTest, BitFieldsHoldTheValuesGdbPrints) {
  const std::string program = GetParam();
  Load(program);
  const Variable flags = FindVariable("g_flags");
  ASSERT_TRUE(flags.found);
  std::string printed;
  for (const GdbCommand& c : ReadGdb(program + ".globals.txt"))
    if (c.command == "print g_flags") printed = Joined(c.output);
  ASSERT_FALSE(printed.empty());
  int fields = 0;
  MemberInfo m;
  for (uint32_t n = 0; WalkToMember(ResolveTypeIndex(flags.type), n, &m); ++n) {
    ASSERT_NE(m.bit_field, 0u);
    uint32_t unit = 0;
    ASSERT_TRUE(InitialWord(program, flags.address + m.offset, &unit));
    const uint32_t width = m.bit_field >> 8;
    const uint32_t position = m.bit_field & 0xFF;
    int64_t value = (unit >> position) & ((1u << width) - 1);
    if (ResolveTypeIndex(m.type) == kBaseInt && value >> (width - 1)) value -= int64_t{1} << width;
    const std::string name(reinterpret_cast<const char*>(m.name), m.name_length);
    std::smatch found;
    ASSERT_TRUE(std::regex_search(printed, found, std::regex("\\b" + name + " = (-?\\d+)")))
        << name;
    EXPECT_EQ(value, std::stoll(found[1])) << name;
    ++fields;
  }
  EXPECT_EQ(fields, 7);
}

INSTANTIATE_TEST_SUITE_P(Programs, GccBitFieldsTest, ::testing::Values("types_O0", "types_O1"));

// --- Scopes ---------------------------------------------------------------------------------

// A variable as both sides describe it; GDB's "optimized out" and constants (which have no
// location, so the reader keeps them as declarations only) are left out of its list.
std::string GdbVariable(const std::string& name, const std::string& d) {
  std::smatch m;
  auto text = [&](const std::string& where, const std::string& length) {
    return name + ": " + where + " length " + length;
  };
  if (std::regex_search(
          d, m,
          std::regex(
              R"(^a variable at frame base reg \$r\d+ offset -?\d+\+(-?\d+), length (\d+))")))
    return text("frame " + std::string(m[1]), m[2]);
  if (std::regex_search(d, m, std::regex(R"(^a variable in \$r(\d+), length (\d+))")))
    return text("register " + std::string(m[1]), m[2]);
  if (std::regex_search(d, m,
                        std::regex(R"(^in static storage at address 0x([0-9a-f]+), length (\d+))")))
    return text("static " + std::to_string(Hex(m[1])), m[2]);
  // Several locations: the first one is the one the reader keeps.
  if (std::regex_search(
          d, m,
          std::regex(
              R"(^multi-location:\n  Range [^:]*: a variable in \$r(\d+)[^]*, length (\d+))")))
    return text("register " + std::string(m[1]), m[2]);
  // The address of a structure passed by reference, in a register: a frame variable relative to
  // that register.
  if (std::regex_search(
          d, m,
          std::regex(
              R"(^a complex DWARF expression:\n\s+0: DW_OP_breg(\d+) (-?\d+) [^]*, length (\d+))")))
    return text("frame " + std::string(m[2]) + " base r" + std::string(m[1]), m[3]);
  if (d == "optimized out." || d.rfind("a constant with value", 0) == 0) return "";
  return name + ": ? " + d;
}

std::vector<std::string> GdbScope(const std::vector<std::string>& output) {
  std::vector<std::string> variables;
  for (size_t i = 0; i < output.size(); ++i) {
    std::smatch m;
    if (!std::regex_match(output[i], m, std::regex(R"(Symbol (\w+) is (.*))"))) continue;
    std::string description = m[2];
    if (!description.empty() && description.back() == ':') {
      while (++i < output.size()) {
        description += "\n" + output[i];
        if (output[i].rfind(", length", 0) == 0) break;
      }
    }
    const std::string v = GdbVariable(m[1], description);
    if (!v.empty()) variables.push_back(v);
  }
  return variables;
}

std::string OurVariable(const ScopeRecord& r) {
  const std::string name = NameOfHandle(ScopeDisplayName(r));
  const uint32_t length = TypeSize(r.type);
  std::string where;
  const uint16_t kind = r.kind;
  const int32_t location = static_cast<int32_t>(r.location);
  if (kind == kScopeFrame) {
    where = "frame " + std::to_string(location);
    if (r.base_register) where += " base r" + std::to_string(r.base_register - 1);
  } else if (kind == kScopeRegister) {
    where = "register " + std::to_string(r.location);
  } else if (kind == kScopeStatic) {
    where = "static " + std::to_string(r.location);
  } else {
    where = "kind " + std::to_string(kind);
  }
  return name + ": " + where + " length " + std::to_string(length);
}

bool IsFunctionType(TypeIndex t) {
  uint32_t length = 0;
  const uint8_t* r = TypeRecordBytes(ResolveTypeIndex(t), &length);
  return r && r[0] == kTagFunction;
}

// The variables of one level of scope records: those behind the function's or block's record.
// Deliberate: a function without a global symbol (a static one, or an inlined instance) is
// recorded as a static of its module in front of its own block record, so it stands behind the
// variables of the function or block before it; it is no variable of that scope.
void AddLevel(uint32_t level, std::vector<std::string>* variables) {
  for (uint32_t j = level; j < ScopeCount; ++j) {
    const ScopeRecord* r = ScopeRecordByIndex(j);
    if (r->kind == kScopeModule || r->kind == kScopeBlock || r->kind == kScopeChainEnd) break;
    if (r->kind == kScopeStatic && IsFunctionType(r->type)) continue;
    variables->push_back(OurVariable(*r));
  }
}

class GccScopesTest : public GccFixtureTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(GccScopesTest, TheVariablesOfFunctionsAndBlocksAgreeWithGdb) {
  const std::string program = GetParam();
  Load(program);
  std::vector<std::string> mismatches;
  int scopes = 0;
  for (const GdbCommand& c : ReadGdb(program + ".scopes.txt")) {
    if (c.command.rfind("info scope ", 0) != 0) continue;
    const std::string where = c.command.substr(11);
    uint32_t address = 0;
    const size_t colon = where.find(':');
    if (colon == std::string::npos) {
      if (!FunctionAddress(where, &address)) {
        mismatches.push_back(where + ": no such function");
        continue;
      }
    } else {
      const uint32_t line = std::stoul(where.substr(colon + 1));
      if (FindLineAddress(where.substr(0, colon).c_str(), line, &address) !=
          static_cast<int32_t>(line)) {
        mismatches.push_back(where + ": no such line");
        continue;
      }
    }
    std::vector<std::string> ours;
    const uint32_t innermost = FindScopeAtAddress(address);
    if (colon == std::string::npos) {
      if (innermost) AddLevel(innermost, &ours);
    } else {
      for (uint32_t level = innermost; level; level = EnclosingScope(level)) AddLevel(level, &ours);
    }
    const std::vector<std::string> theirs = GdbScope(c.output);
    ++scopes;
    if (ours != theirs)
      mismatches.push_back(where + ":\n  ours " + Joined(ours) + "\n  GDB  " + Joined(theirs));
  }
  EXPECT_GT(scopes, 10);
  EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " of " << scopes << ":\n"
                                  << Joined(mismatches);
}

INSTANTIATE_TEST_SUITE_P(Programs, GccScopesTest,
                         ::testing::Values("types_O0", "types_O1", "calls_O0", "calls_O1",
                                           "calls_O2", "demo"));

// --- Lines ----------------------------------------------------------------------------------

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Deliberate: from -O1 on GCC marks rows that are no statements (is_stmt 0), and GDB looks
// lines up among the statements only (and prefers a statement among rows at one address), while
// the reader keeps every row (the line table has no mark for it; a later row at the same address
// replaces an earlier one, as in every module). The source lines of these programs are not
// looked up in GDB's answers: their rows are compared with readelf's decoding instead
// (LineRecordsAreTheRowsReadelfDecodes). At -O1 the first lines of the functions still agree;
// at -O2 most functions start with rows that are no statements, and those are not compared.
bool RowsMarkedAsNoStatements(const std::string& program) {
  return program.find("_O1") != std::string::npos || program.find("_O2") != std::string::npos;
}

class GccLinesTest : public GccFixtureTest, public ::testing::WithParamInterface<const char*> {};
class GccLineAddressesTest : public GccFixtureTest,
                             public ::testing::WithParamInterface<const char*> {};

// GDB's "starts at" and "is at address ... but contains no code" are compared with the module
// tables' answers, and the last byte before GDB's "ends at" must lie in the same line (the code
// behind a unit's last line record included, up to the end of its sequence). Deliberate: the
// next line record need not start where GDB's line ends: a line repeated in the rows that
// follow it is kept once, so where GDB ends a line at a repetition the next record starts later.
TEST_P(GccLineAddressesTest, TheAddressOfEverySourceLineAgreesWithGdb) {
  const std::string program = GetParam();
  Load(program);
  std::vector<std::string> mismatches;
  int compared = 0;
  const std::regex starts(
      R"re(Line (\d+) of "([^"]+)" starts at address 0x([0-9a-f]+) <[^>]*> and ends at 0x([0-9a-f]+))re");
  const std::regex no_code(
      R"re(Line (\d+) of "([^"]+)" is at address 0x([0-9a-f]+) <[^>]*> but contains no code\.)re");
  for (const GdbCommand& c : ReadGdb(program + ".lines.txt")) {
    if (c.command.rfind("info line ", 0) != 0) continue;
    const std::string asked = c.command.substr(10);
    const bool of_function = asked.find(':') == std::string::npos;
    if (!of_function && RowsMarkedAsNoStatements(program)) continue;
    const std::string out = Joined(c.output);
    std::smatch m;
    const bool has_code = std::regex_search(out, m, starts);
    if (!has_code && !std::regex_search(out, m, no_code)) {
      mismatches.push_back(asked + ": unexpected GDB text " + out);
      continue;
    }
    ++compared;
    const uint32_t line = std::stoul(m[1]);
    const std::string file = m[2];
    const uint32_t address = Hex(m[3]);
    char text[160];
    if (of_function) {
      // A function: the line its code starts with.
      uint32_t found_line = 0;
      const char* found = AddressToSourceLine(address, &found_line);
      if (!found || found != Upper(file) || (found_line & 0x7FFF) != line) {
        std::snprintf(text, sizeof text, ": %s line %u, GDB %s line %u", found ? found : "none",
                      found_line & 0x7FFF, file.c_str(), line);
        mismatches.push_back(asked + text);
      }
      continue;
    }
    uint32_t ours = 0;
    const int32_t found_line = FindLineAddress(file.c_str(), line, &ours);
    const bool ok = has_code ? found_line == static_cast<int32_t>(line) && ours == address
                             : found_line > static_cast<int32_t>(line) && ours == address;
    if (!ok) {
      std::snprintf(text, sizeof text, ": line %d at %08x, GDB %s at %08x", found_line, ours,
                    has_code ? "that line" : "a later line", address);
      mismatches.push_back(asked + text);
      continue;
    }
    if (!has_code) continue;
    const uint32_t last_byte = Hex(m[4]) - 1;
    uint32_t last_line = 0;
    const char* holder = AddressToNearestLine(last_byte, &last_line);
    if (!holder || holder != Upper(file) || (last_line & 0x7FFF) != line) {
      std::snprintf(text, sizeof text, ": %08x in %s line %u, GDB in that line", last_byte,
                    holder ? holder : "no module", last_line & 0x7FFF);
      mismatches.push_back(asked + text);
    }
  }
  EXPECT_GT(compared, RowsMarkedAsNoStatements(program) ? 8 : 150);
  EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " of " << compared << ":\n"
                                  << Joined(mismatches);
}

// The rows of ".debug_line" as binutils' readelf decodes them (gdb/<program>.readelf-wl.txt),
// put into modules by the module table's rules (a line repeated in a row is dropped, a row at
// the address of the one before replaces its line, line 0 adds nothing), against the records
// the reader made.
using ModuleLines = std::map<std::string, std::vector<std::pair<uint32_t, uint32_t>>>;

ModuleLines ReadelfRows(const std::string& program) {
  std::ifstream dump(kPrograms + "gdb/" + program + ".readelf-wl.txt");
  EXPECT_TRUE(dump) << program;
  struct Running {
    uint32_t last_line = 0xFFFFFFFF;
    uint32_t last_address = 0xFFFFFFFF;
    bool any = false;
  };
  ModuleLines modules;
  std::map<std::string, Running> running;
  std::vector<std::string> files;
  uint32_t file = 1, line = 1, address = 0;
  const std::regex file_entry(R"(^  (\d+)\t\d+\t\d+\t\d+\t(.+)$)");
  const std::regex to_address(R"(to 0x([0-9a-f]+))");
  const std::regex to_line(R"(Line by -?\d+ to (\d+))");
  for (std::string text; std::getline(dump, text);) {
    std::smatch m;
    if (text.rfind("  Offset:", 0) == 0) {
      files.clear();
      file = 1, line = 1, address = 0;
    } else if (std::regex_match(text, m, file_entry)) {
      files.push_back(m[2]);
    } else if (text.rfind("  [0x", 0) == 0) {
      if (std::regex_search(text, m, to_address)) address = Hex(m[1]);
      if (std::regex_search(text, m, to_line)) line = std::stoul(m[1]);
      if (text.find("Set File Name to entry") != std::string::npos)
        file = std::stoul(text.substr(text.find("entry") + 6));
      if (text.find("End of Sequence") != std::string::npos) file = 1, line = 1, address = 0;
      const bool row = text.find("Special opcode") != std::string::npos ||
                       text.find("  Copy") != std::string::npos;
      if (!row || line == 0) continue;
      const std::string name = Upper(files.at(file - 1));
      Running& r = running[name];
      auto& records = modules[name];
      if (line == r.last_line) continue;
      if (r.any && address == r.last_address) {
        records.back().first = line;
      } else {
        records.emplace_back(line, address);
      }
      r.any = true;
      r.last_line = line;
      r.last_address = address;
    }
  }
  for (auto& [name, records] : modules)
    std::sort(records.begin(), records.end(), [](auto a, auto b) {
      return a.second != b.second ? a.second < b.second : a.first < b.first;
    });
  return modules;
}

TEST_P(GccLinesTest, LineRecordsAreTheRowsReadelfDecodes) {
  const std::string program = GetParam();
  Load(program);
  ModuleLines ours;
  size_t records = 0;
  for (uint32_t i = 0; i < ModuleCount; ++i) {
    ModuleRecord* m = ModuleRecordByIndex(i);
    char name[kModuleNameSize];
    GetNameText(m->name, name, sizeof name);
    auto& lines = ours[name];
    for (int32_t n = 0; n < m->line_count; ++n) {
      const LineRecord* r = LineRecordOf(m, static_cast<uint32_t>(n));
      lines.emplace_back(r->line, r->address);
    }
    std::sort(lines.begin(), lines.end(), [](auto a, auto b) {
      return a.second != b.second ? a.second < b.second : a.first < b.first;
    });
    records += lines.size();
  }
  const ModuleLines expected = ReadelfRows(program);
  EXPECT_GT(records, 50u);
  EXPECT_EQ(ours.size(), expected.size());
  for (const auto& [name, lines] : expected) {
    ASSERT_TRUE(ours.count(name)) << name;
    EXPECT_EQ(ours[name], lines) << name;
  }
}

// Not calls_O2: its functions start with rows that are no statements (above), so GDB's answers
// there are not the line table's; its rows are compared with readelf's below.
INSTANTIATE_TEST_SUITE_P(Programs, GccLineAddressesTest,
                         ::testing::Values("types_O0", "types_O1", "calls_O0", "calls_O1", "demo"));

INSTANTIATE_TEST_SUITE_P(Programs, GccLinesTest,
                         ::testing::Values("types_O0", "types_O1", "calls_O0", "calls_O1",
                                           "calls_O2", "demo"));

INSTANTIATE_TEST_SUITE_P(Programs, GccGlobalsTest,
                         ::testing::Values("types_O0", "types_O1", "calls_O0", "calls_O1",
                                           "calls_O2", "demo"));

}  // namespace
