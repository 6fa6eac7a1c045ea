// The test stand-in for the DWARF reader on the GCC-built fixtures: the scopes and lines from
// the committed readelf dumps.
#include "tests/target/unwind/program_shim.h"

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

#include "engine/settings.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/storage/type_records.h"

namespace unwindtest {

namespace {

// Turns two readelf text dumps into records in the shared symbol, type, scope and line tables. The
// entry dump is first flattened into a list in dump order, then walked once to gather types and
// once to write scopes, with parents told from children by depth alone. The line dump is read row
// by row as a small state machine holding the current file, address and line. The program's
// symbols must already be loaded, because external functions and variables only get a type on an
// existing symbol. A failure stops the load with a message, and records added before it stay in
// the tables.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// --- The debugging information, from readelf -wi ---

struct Die {
  // Depth is the only link between entries: the children of an entry are those that follow it with
  // a greater depth, up to the first one at its own depth or less.
  int depth = 0;
  uint32_t offset = 0;
  std::string tag;
  std::map<std::string, std::string> attributes;
  bool Has(const std::string& a) const { return attributes.count(a) != 0; }
  std::string Get(const std::string& a) const {
    auto found = attributes.find(a);
    return found == attributes.end() ? std::string() : found->second;
  }
  // Base 0 accepts both 0x100 and 256, and parsing stops at the first character that is no digit,
  // so text after the number does no harm. An absent attribute reads as an empty string, on which
  // std::stoul throws, so optional attributes need Has first.
  uint32_t Number(const std::string& a) const {
    return static_cast<uint32_t>(std::stoul(Get(a), nullptr, 0));
  }
};

std::vector<Die> ParseDies(const std::string& text) {
  static const std::regex kEntry(
      R"(^\s*<(\d+)><([0-9a-f]+)>: Abbrev Number: (\d+)(?: \((\w+)\))?)");
  static const std::regex kAttribute(R"(^\s*<[0-9a-f]+>\s+(DW_AT_\w+)\s*: ?(.*)$)");
  std::vector<Die> dies;
  std::istringstream in(text);
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, kEntry)) {
      if (m[3] == "0") continue;  // the end of a list of children
      Die d;
      d.depth = std::stoi(m[1]);
      d.offset = static_cast<uint32_t>(std::stoul(m[2], nullptr, 16));
      d.tag = m[4];
      dies.push_back(d);
    } else if (std::regex_search(line, m, kAttribute) && !dies.empty()) {
      // An attribute row belongs to the entry read last. Rows before the first entry are dropped,
      // and a repeated attribute keeps its last value.
      dies.back().attributes[m[1]] = m[2];
    }
  }
  return dies;
}

// The reference <0x..> of a type attribute.
uint32_t Reference(const std::string& value) {
  // Parsing starts after the '<' and ends at the '>', so <0x1a> gives 26. Text without a reference
  // gives 0, which TypeOf then fails to find.
  size_t at = value.find("<0x");
  return at == std::string::npos
             ? 0
             : static_cast<uint32_t>(std::stoul(value.substr(at + 1), nullptr, 16));
}

// The base types as the DWARF reader maps them (byte size and encoding).
uint32_t BaseType(const Die& d) {
  const uint32_t size = d.Has("DW_AT_byte_size") ? d.Number("DW_AT_byte_size") : 0;
  const uint32_t encoding = d.Has("DW_AT_encoding") ? d.Number("DW_AT_encoding") : 0;
  // The size only picks a variant within an encoding: encoding 7 gives 0x85 for 2 bytes, 0x86 for
  // 4 and 0x84 for any other size. A missing encoding reads as 0 and falls to kBaseInt.
  switch (encoding) {
    case 5: return size == 2 ? 0x81 : size == 4 ? 0x82 : 0x80;
    case 6: return 0x80;
    case 7: return size == 2 ? 0x85 : size == 4 ? 0x86 : 0x84;
    case 8: return 0x84;
    default: return kBaseInt;
  }
}

struct DebugState {
  std::map<uint32_t, uint32_t> types;  // DIE offset -> TypeIndex
  // True from a function's block record until the next static entry or module record. It tells
  // AddStatic whether an end record is due.
  bool chain_open = false;
};

// Only base and pointer types are in the map, so a structure, a typedef or a missing type
// attribute comes out as kBaseInt.
uint32_t TypeOf(const DebugState& state, const Die& d) {
  auto found = state.types.find(Reference(d.Get("DW_AT_type")));
  return found == state.types.end() ? kBaseInt : found->second;
}

bool Add(const ScopeRecord& record, std::string* error) {
  if (AddScopeRecord(record) == 0) return true;
  *error = "scope table full";
  return false;
}

// A static variable at module level while a chain of functions is open: the chain ends with a
// 255 record first.
bool AddStatic(DebugState& state, uint32_t type, uint32_t address, const std::string& name,
               std::string* error) {
  if (state.chain_open) {
    // The chain is closed with the count as it stands before the end record is appended, so these
    // two steps must keep their order.
    CloseScopeChain(ScopeCount);
    if (!Add({kScopeChainEnd, 0, 0, 0, 0, 0, 0}, error)) return false;
    state.chain_open = false;
  }
  if (AddScopeEntry(kScopeStatic, type, address, name.c_str()) == 0) return true;
  *error = "scope table full";
  return false;
}

// The symbol exactly at `address` gets `type`.
void AttachType(uint32_t address, uint32_t type) {
  // The position counts from 1, with 0 for no symbol. The symbol found may lie below the address,
  // so without the equality test a neighbour would get the type. When none matches, nothing
  // changes.
  uint32_t position = FindSymbolBelow(address);
  SymbolRecord* symbol = position ? SymbolBySortedPosition(position - 1) : nullptr;
  if (symbol && symbol->address == address) symbol->type = type;
}

bool LoadDebugInfo(const std::string& text, std::string* error) {
  std::vector<Die> dies = ParseDies(text);
  DebugState state;
  // Pointers and base types first: variables refer to types further down too.
  for (const Die& d : dies) {
    if (d.tag == "DW_TAG_base_type") state.types[d.offset] = BaseType(d);
    // The type pointed to is not followed: every pointer becomes the same pointer to kBaseInt.
    if (d.tag == "DW_TAG_pointer_type") state.types[d.offset] = kBaseInt | 0x20;
  }
  ObjectFormatKind = kObjectFormatElf;
  int skip_below = -1;  // children of a declaration are passed over
  for (size_t i = 0; i < dies.size(); ++i) {
    const Die& d = dies[i];
    // With a declaration at depth 1, entries at depth 2 and more are passed over. The next one at
    // depth 1 or less ends the skip and is itself handled.
    if (skip_below >= 0 && d.depth > skip_below) continue;
    skip_below = -1;
    if (d.tag == "DW_TAG_compile_unit") {
      // A unit without a low address gets the kScopeRangeList marker. As high then defaults to
      // low, its length is 0.
      const uint32_t low = d.Has("DW_AT_low_pc") ? d.Number("DW_AT_low_pc") : kScopeRangeList;
      const uint32_t high = d.Has("DW_AT_high_pc") ? d.Number("DW_AT_high_pc") : low;
      if (!Add(
              {kScopeModule, low, 0, high - low, 0, MakeNameHandle(d.Get("DW_AT_name").c_str()), 0},
              error))
        return false;
      state.chain_open = false;
    } else if (d.tag == "DW_TAG_subprogram") {
      // No low address means no code here. Its parameters and variables must be skipped too, or
      // they would land in the scope of the function before it.
      if (!d.Has("DW_AT_low_pc")) {
        skip_below = d.depth;
        continue;
      }
      const uint32_t low = d.Number("DW_AT_low_pc");
      const uint32_t high = d.Number("DW_AT_high_pc");
      uint8_t parameters = 0;
      // Only direct children count, so the parameters of inlined code nested deeper do not raise
      // the function's own number.
      for (size_t j = i + 1; j < dies.size() && dies[j].depth > d.depth; ++j)
        if (dies[j].depth == d.depth + 1 && dies[j].tag == "DW_TAG_formal_parameter") ++parameters;
      const uint32_t result = d.Has("DW_AT_type") ? TypeOf(state, d) : kBaseInt;
      // The result type is stored low byte first: 0x82 becomes 82 00 00 00. The parameter count is
      // the last byte.
      const uint8_t record[] = {kTagFunction,
                                kFunctionMark,
                                kTypeEntry,
                                static_cast<uint8_t>(result),
                                static_cast<uint8_t>(result >> 8),
                                static_cast<uint8_t>(result >> 16),
                                static_cast<uint8_t>(result >> 24),
                                'd',
                                parameters};
      const TypeIndex function = TakeNewTypeIndex();
      if (StoreTypeRecord(function - kFirstSlotType, record, record + sizeof record, 0) != 0) {
        *error = "type table full";
        return false;
      }
      // This comes before the function's block record, since AddStatic may first have to end the
      // previous function's chain. Two static functions in a row give: block A, end record, static
      // entry B, block B.
      if (d.Has("DW_AT_external")) {
        AttachType(low, function);
      } else if (!AddStatic(state, function, low, d.Get("DW_AT_name"), error)) {
        return false;
      }
      if (!Add({kScopeBlock, low, result, high - low, 0, kBlockScopeName, 0}, error)) return false;
      state.chain_open = true;
    } else if (d.tag == "DW_TAG_lexical_block" || d.tag == "DW_TAG_inlined_subroutine") {
      // A block without a low address adds no record, but its children are still read and fall
      // into the scope around it.
      if (!d.Has("DW_AT_low_pc")) continue;
      const uint32_t low = d.Number("DW_AT_low_pc");
      const uint32_t high = d.Number("DW_AT_high_pc");
      if (!Add({kScopeBlock, low, 0, high - low, 0, kBlockScopeName, 0}, error)) return false;
    } else if (d.tag == "DW_TAG_variable" || d.tag == "DW_TAG_formal_parameter") {
      const std::string name = d.Get("DW_AT_name");
      const std::string location = d.Get("DW_AT_location");
      // Entries with no name of their own or no location have nothing to show and are dropped.
      if (name.empty() || location.empty()) continue;
      const uint32_t type = TypeOf(state, d);
      std::smatch m;
      if (std::regex_search(location, m, std::regex(R"(DW_OP_fbreg: (-?\d+))"))) {
        // The frame offset is signed and kept as its 32-bit pattern: -20 is stored as 0xffffffec.
        if (AddScopeEntry(kScopeFrame, type, static_cast<uint32_t>(std::stol(m[1])), name.c_str()))
          return *error = "scope table full", false;
      } else if (std::regex_search(location, m, std::regex(R"(DW_OP_addr: ([0-9a-f]+))"))) {
        const uint32_t address = static_cast<uint32_t>(std::stoul(m[1], nullptr, 16));
        if (d.Has("DW_AT_external"))
          AttachType(address, type);
        else if (!AddStatic(state, type, address, name, error))
          return false;
      } else if (std::regex_search(location, m, std::regex(R"(DW_OP_reg(\d+))"))) {
        if (AddScopeEntry(kScopeRegister, type, static_cast<uint32_t>(std::stoul(m[1])),
                          name.c_str()))
          return *error = "scope table full", false;
      }
      // A location list: its variable is left out here.
    }
  }
  return true;
}

// --- The line programs, from readelf -wl ---

bool LoadLines(const std::string& text, std::string* error) {
  static const std::regex kFileEntry(R"(^\s+(\d+)\s+\d+\s+\d+\s+\d+\s+(\S+)\s*$)");
  static const std::regex kSetAddress(R"(set Address to (0x[0-9a-f]+))");
  // The patterns take the absolute value after "to", not the step, so the instruction length and
  // line base of the program are not needed here.
  static const std::regex kAdvance(
      R"(advance Address by \d+ to (0x[0-9a-f]+)(?: and Line by -?\d+ to (\d+))?)");
  static const std::regex kAdvanceLine(R"(Advance Line by -?\d+ to (\d+))");
  static const std::regex kAdvancePc(R"(Advance PC by \d+ to (0x[0-9a-f]+))");
  static const std::regex kSetFile(R"(Set File Name to entry (\d+))");
  std::map<int, std::string> files;
  bool in_files = false;
  bool open = false;
  int file = 1;
  uint32_t address = 0;
  uint32_t line = 1;
  // Line records go to the module that is open, so each change of file closes it and opens
  // another, even for a file seen before.
  auto begin = [&]() -> bool {
    if (open) EndModule();
    open = BeginModule(files[file].c_str(), nullptr) == 0;
    if (!open) *error = "module table full";
    return open;
  };
  std::istringstream in(text);
  std::string row;
  std::smatch m;
  while (std::getline(in, row)) {
    // A new line program numbers its files afresh, so the old table and position must go.
    if (row.find("  Offset:") == 0) {
      files.clear();
      file = 1;
      line = 1;
      address = 0;
      continue;
    }
    if (row.find("The File Name Table") != std::string::npos) {
      in_files = true;
      continue;
    }
    if (in_files) {
      if (std::regex_search(row, m, kFileEntry)) {
        files[std::stoi(m[1])] = m[2];
        continue;
      }
      if (row.find("Line Number Statements") != std::string::npos) {
        in_files = false;
        // File 1 is current at the start, so its module is opened before any row can arrive.
        if (!begin()) return false;
      }
      continue;
    }
    bool emit = false;
    if (std::regex_search(row, m, kSetAddress)) {
      address = static_cast<uint32_t>(std::stoul(m[1], nullptr, 16));
    } else if (row.find("Special opcode") != std::string::npos &&
               std::regex_search(row, m, kAdvance)) {
      address = static_cast<uint32_t>(std::stoul(m[1], nullptr, 16));
      if (m[2].matched) line = static_cast<uint32_t>(std::stoul(m[2]));
      emit = true;
    } else if (std::regex_search(row, m, kAdvance)) {  // Const add PC
      address = static_cast<uint32_t>(std::stoul(m[1], nullptr, 16));
    } else if (std::regex_search(row, m, kAdvancePc)) {
      address = static_cast<uint32_t>(std::stoul(m[1], nullptr, 16));
    } else if (std::regex_search(row, m, kAdvanceLine)) {
      line = static_cast<uint32_t>(std::stoul(m[1]));
    } else if (std::regex_search(row, m, kSetFile)) {
      file = std::stoi(m[1]);
      if (!begin()) return false;
    } else if (row.find("  Copy") != std::string::npos) {
      emit = true;
    } else if (row.find("End of Sequence") != std::string::npos) {
      // The end of a sequence adds no row. Clearing open keeps a later begin, or the end of the
      // dump, from closing the module twice.
      if (open) EndModule();
      open = false;
      line = 1;
    }
    if (emit && open && AddLineRecord(static_cast<uint16_t>(line), address) != 0) {
      *error = "line table full";
      return false;
    }
  }
  if (open) EndModule();
  return true;
}

}  // namespace

std::string ProgramFixturePath(const std::string& name) {
  return std::string(VANTREL_SOURCE_DIR) + "/tests/fixtures/programs/" + name;
}

bool AddGccDebugInfo(const std::string& name, std::string* error) {
  const std::string info = ReadText(ProgramFixturePath("gdb/" + name + ".readelf-wi.txt"));
  const std::string lines = ReadText(ProgramFixturePath("gdb/" + name + ".readelf-wl.txt"));
  // ReadText gives an empty string for a file it cannot open, so a missing dump and an empty one
  // are reported alike.
  if (info.empty() || lines.empty()) {
    *error = "fixture missing: " + name;
    return false;
  }
  if (!LoadDebugInfo(info, error) || !LoadLines(lines, error)) return false;
  // The comma expression sets the message first and then returns false.
  if (SortSymbolsByAddress() != 0) return *error = "sort", false;
  return true;
}

}  // namespace unwindtest
