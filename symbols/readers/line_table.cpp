// The DWARF 2 line-number programs of ".debug_line".
#include "symbols/readers/line_table.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/byte_cursor.h"
#include "symbols/readers/compilation_directories.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/load_entry.h"
#include "symbols/storage/modules_lines.h"

namespace {

using vsupport::ByteCursor;

constexpr uint32_t kUnitLengthBytes = 4;

// Standard opcodes.
constexpr uint8_t kLnsCopy = 1;
constexpr uint8_t kLnsAdvancePc = 2;
constexpr uint8_t kLnsAdvanceLine = 3;
constexpr uint8_t kLnsSetFile = 4;
constexpr uint8_t kLnsSetColumn = 5;
constexpr uint8_t kLnsNegateStmt = 6;
constexpr uint8_t kLnsSetBasicBlock = 7;
constexpr uint8_t kLnsConstAddPc = 8;
constexpr uint8_t kLnsFixedAdvancePc = 9;
// Extended opcodes.
constexpr uint8_t kLneEndSequence = 1;
constexpr uint8_t kLneSetAddress = 2;
constexpr uint8_t kLneDefineFile = 3;

// The window onto the section: a cursor over [start, start + 256 KB), cut at the limit (the end
// of the unit being read, or of the section between units).
struct LineWindow {
  std::span<const uint8_t> section;
  uint32_t start = 0;
  uint32_t limit = 0;
  uint32_t counted = 0;  // the section's bytes read into the window so far
  void (*count_bytes)(uint32_t) = nullptr;
  ByteCursor cursor;

  uint32_t Position() const { return start + static_cast<uint32_t>(cursor.Offset()); }
  uint32_t Depth() const { return static_cast<uint32_t>(cursor.Offset()); }

  // Puts the window at `new_start`, the read position at `position`.
  void Place(uint32_t new_start, uint32_t new_limit, uint32_t position) {
    start = new_start;
    limit = new_limit;
    const uint32_t end = static_cast<uint32_t>(
        std::min<uint64_t>(uint64_t{start} + kLineWindowBytes, section.size()));
    if (end > counted) {
      if (count_bytes) count_bytes(end - std::max(counted, start));
      counted = end;
    }
    cursor = ByteCursor(section.subspan(start, std::min(end, limit) - start));
    cursor.Seek(position - start);
  }
  void SlideIfBeyond(uint32_t depth) {
    if (Depth() > depth) Place(Position(), limit, Position());
  }
};

struct LineProgramState {
  uint32_t file;
  uint32_t line;
  uint32_t column;
  uint32_t address;
  bool first_address;
  bool discard;
  bool is_stmt;
};

// The unit being read: its header's facts, its files and the module its rows go to.
struct LineUnit {
  uint8_t minimum_instruction_length;
  int8_t line_base;
  uint8_t line_range;
  uint8_t opcode_base;
  uint8_t operand_counts[256];  // of the standard opcodes, by opcode
  // What each special opcode adds to the address and to the line, worked out once for the
  // header's four numbers (the units of one program share them) instead of a division per row.
  uint32_t special_address[256];
  uint32_t special_line[256];
  uint32_t special_key;  // the four numbers the tables were made for; 0 before the first unit
  std::vector<std::string_view> files;
  const char* directory;  // the unit's compilation directory (-XGX), null when none
  uint32_t module_file;   // the file of the open module, 0 none
};

struct LineReaderState {
  const DwarfReadOptions* options;
  LineWindow window;
  LineUnit unit;
  int error;
};
LineReaderState g_lines;

bool Fail(int error) {
  if (!g_lines.error) g_lines.error = error;
  return false;
}
bool Bad() { return Fail(kLoadBadFormat); }

bool Cancelled() {
  const volatile uint16_t* flag = g_lines.options->cancelled;
  return flag && *flag != 0;
}

// A file entry of the header or of DW_LNE_define_file: the name and three numbers not used.
bool ReadFileEntry(ByteCursor& cursor, bool* end) {
  const std::string_view name = cursor.CString();
  *end = name.empty();
  if (!cursor.Ok()) return Bad();
  if (*end) return true;
  cursor.Uleb128();
  cursor.Uleb128();
  cursor.Uleb128();
  if (!cursor.Ok()) return Bad();
  if (g_lines.unit.files.size() >= kMaxLineFiles) return Fail(kLoadTableFull);
  g_lines.unit.files.push_back(name);
  return true;
}

bool ReadHeader(ByteCursor& cursor) {
  LineUnit& unit = g_lines.unit;
  cursor.U16();  // the version and the header length are not used
  cursor.U32();
  unit.minimum_instruction_length = cursor.U8();
  cursor.U8();  // default is_stmt
  unit.line_base = static_cast<int8_t>(cursor.U8());
  unit.line_range = cursor.U8();
  unit.opcode_base = cursor.U8();
  if (!cursor.Ok()) return Bad();
  // A line range of 0 would divide by zero; a base below 10 would take standard opcodes for
  // special ones.
  if (unit.line_range == 0 || unit.opcode_base < kLineOpcodeBase) return Bad();
  const uint32_t key = 1u << 31 | uint32_t{unit.minimum_instruction_length} << 24 |
                      uint32_t{static_cast<uint8_t>(unit.line_base)} << 16 |
                      uint32_t{unit.line_range} << 8 | unit.opcode_base;
  if (unit.special_key != key) {
    for (uint32_t op = unit.opcode_base; op < 256; ++op) {
      const uint32_t adjusted = op - unit.opcode_base;
      unit.special_address[op] = (adjusted / unit.line_range) * unit.minimum_instruction_length;
      unit.special_line[op] =
          static_cast<uint32_t>(unit.line_base + static_cast<int>(adjusted % unit.line_range));
    }
    unit.special_key = key;
  }
  std::fill(std::begin(unit.operand_counts), std::end(unit.operand_counts), 0);
  for (uint32_t op = 1; op < unit.opcode_base; ++op) unit.operand_counts[op] = cursor.U8();
  // The include directories are passed over.
  while (!cursor.CString().empty() && cursor.Ok()) {
  }
  if (!cursor.Ok()) return Bad();
  unit.files.clear();
  for (bool end = false; !end;)
    if (!ReadFileEntry(cursor, &end)) return false;
  return true;
}

void ResetProgram(LineProgramState& state) {
  state.file = 1;
  state.line = 1;
  state.column = 0;
  state.address = 0;
  state.first_address = true;
}

bool OpenModuleOf(uint32_t file) {
  LineUnit& unit = g_lines.unit;
  if (unit.module_file) EndModule();
  unit.module_file = 0;
  const std::string_view name = unit.files[file - 1];
  int failed = 0;
  if (g_lines.options->module_directories) {
    const ModuleNameParts parts = SplitModuleName(name, unit.directory);
    failed =
        BeginSourceModule(parts.name.c_str(), parts.has_directory ? parts.directory.c_str() : nullptr);
  } else {
    failed = BeginSourceModule(std::string(name).c_str(), nullptr);
  }
  if (failed) return Fail(kLoadTableFull);
  unit.module_file = file;
  return true;
}

bool EmitRow(const LineProgramState& state) {
  if (state.discard) return true;
  if (state.file == 0 || state.file > g_lines.unit.files.size()) return Bad();
  if (state.file != g_lines.unit.module_file && !OpenModuleOf(state.file)) return false;
  if (state.line != 0 && AddLineRecord(static_cast<uint16_t>(state.line), state.address))
    return Fail(kLoadTableFull);
  return true;
}

// DW_LNE_set_address; the first address of a sequence decides whether its rows are kept.
void SetAddress(LineProgramState& state, uint32_t address) {
  state.address = address;
  if (state.first_address) {
    state.discard = state.address == 0 && g_lines.options->compiler_kind == kToolChainGnu;
    state.first_address = false;
  }
}

bool ExtendedOpcode(ByteCursor& cursor, LineProgramState& state) {
  const uint64_t length = cursor.Uleb128();
  if (!cursor.Ok() || length > cursor.Remaining()) return Bad();
  if (length == 0) return true;
  const uint8_t sub = cursor.U8();
  // The form of nearly every row: an address of exactly four bytes, read in place (the length
  // check above leaves them in the cursor).
  if (sub == kLneSetAddress && length == 5) {
    SetAddress(state, cursor.U32());
    return cursor.Ok() || Bad();
  }
  ByteCursor body = cursor.SubCursor(static_cast<size_t>(length - 1));
  if (!cursor.Ok()) return Bad();
  switch (sub) {
    case kLneEndSequence:
      // The sequence's code ends here: the code behind its last row belongs to its module.
      if (!state.discard && g_lines.unit.module_file) ExtendModuleCode(state.address);
      ResetProgram(state);
      return true;
    case kLneSetAddress:
      SetAddress(state, body.U32());
      return body.Ok() || Bad();
    case kLneDefineFile: {
      bool end = false;
      return ReadFileEntry(body, &end);
    }
    default: return true;
  }
}

bool RunProgram(LineWindow& window, uint32_t unit_end) {
  LineUnit& unit = g_lines.unit;
  LineProgramState state = {};
  state.discard = false;
  ResetProgram(state);
  while (window.Position() < unit_end) {
    if (Cancelled()) return true;
    window.SlideIfBeyond(kLineWindowProgramSlide);
    ByteCursor& cursor = window.cursor;
    const uint8_t op = cursor.U8();
    if (op >= unit.opcode_base) {
      state.address += unit.special_address[op];
      state.line += unit.special_line[op];
      if (!EmitRow(state)) return false;
      continue;
    }
    switch (op) {
      case 0:
        if (!ExtendedOpcode(cursor, state)) return false;
        break;
      case kLnsCopy:
        if (!EmitRow(state)) return false;
        break;
      case kLnsAdvancePc:
        state.address += static_cast<uint32_t>(cursor.Uleb128()) * unit.minimum_instruction_length;
        break;
      case kLnsAdvanceLine: state.line += static_cast<uint32_t>(cursor.Sleb128()); break;
      case kLnsSetFile: state.file = static_cast<uint32_t>(cursor.Uleb128()); break;
      case kLnsSetColumn: state.column = static_cast<uint32_t>(cursor.Uleb128()); break;
      case kLnsNegateStmt: state.is_stmt = !state.is_stmt; break;
      case kLnsSetBasicBlock: break;
      case kLnsConstAddPc:
        state.address +=
            ((255u - unit.opcode_base) / unit.line_range) * unit.minimum_instruction_length;
        break;
      case kLnsFixedAdvancePc: state.address += cursor.U16(); break;
      default:
        // A standard opcode this reader has no use for (set_prologue_end and the others of a
        // base above 10): its operands, as many as the header says.
        for (uint32_t n = 0; n < unit.operand_counts[op]; ++n) cursor.Uleb128();
        break;
    }
    if (!cursor.Ok()) return Bad();
  }
  return true;
}

bool ReadUnit(LineWindow& window, CompilationDirectoryWalk& directories) {
  const uint32_t section_end = static_cast<uint32_t>(window.section.size());
  window.SlideIfBeyond(kLineWindowUnitSlide);
  const uint32_t unit_start = window.Position();
  const uint32_t length = window.cursor.U32();
  if (!window.cursor.Ok() || length > section_end - unit_start - kUnitLengthBytes) return Bad();
  const uint32_t unit_end = unit_start + kUnitLengthBytes + length;
  window.Place(window.start, unit_end, window.Position());

  LineUnit& unit = g_lines.unit;
  unit.directory = FindCompilationDirectory(directories, unit_start);
  unit.module_file = 0;
  if (!ReadHeader(window.cursor)) return false;
  const bool read = RunProgram(window, unit_end);
  if (unit.module_file) EndModule();
  unit.module_file = 0;
  if (!read || Cancelled()) return read;
  window.Place(window.start, section_end, unit_end);
  return true;
}

}  // namespace

int ReadLineTable(const DwarfSections& sections, const DwarfReadOptions& options) {
  g_lines.options = &options;
  g_lines.error = 0;
  g_lines.unit.special_key = 0;
  g_lines.unit.files.clear();
  if (!sections.line.present()) return kLoadSuccess;
  LineWindow& window = g_lines.window;
  window = {};
  window.section = sections.line.bytes;
  window.count_bytes = options.count_bytes;
  const uint32_t section_end = static_cast<uint32_t>(window.section.size());
  window.Place(0, section_end, 0);
  CompilationDirectoryWalk directories;
  while (window.Position() < section_end && !Cancelled()) {
    if (!ReadUnit(window, directories)) break;
  }
  g_lines.unit.files.clear();
  g_lines.unit.files.shrink_to_fit();
  return g_lines.error;
}
