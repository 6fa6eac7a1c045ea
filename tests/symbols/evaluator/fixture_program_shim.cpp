// Stand-ins for the debugging-information reader and the unwinder on the GCC fixture programs.
#include "tests/symbols/evaluator/fixture_program_shim.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "support/byte_cursor.h"

namespace fixtureshim {

namespace {

// Turns an ELF image, a function's machine code and GDB's scope text into the addresses, symbols
// and offsets needed to find a variable on a stopped board. ReadElfProgram holds the whole file in
// memory and reads each table through its own cursor, checking Ok() before trusting the values.
// EntryStackPointer reads instructions from board memory, so the program must already be loaded
// there. Its result plus an offset from ScopeFrameVariables is a variable's address.
constexpr uint32_t kProgramHeaderLoad = 1;
constexpr uint32_t kSectionSymbolTable = 2;
constexpr uint8_t kSymbolObject = 1;
constexpr uint8_t kSymbolFunction = 2;
constexpr size_t kElfHeaderSize = 52;
constexpr size_t kProgramHeaderSize = 32;
constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kSymbolSize = 16;
constexpr size_t kMaxSymbolName = 256;
constexpr int kMaxPrologueInstructions = 16;

struct Section {
  uint32_t type, offset, size, link, entry_size;
};

// Consumes all ten words, 40 bytes, even the unused ones, so that repeated calls walk the section
// table.
Section ReadSection(vsupport::ByteCursor& c) {
  Section s{};
  c.U32();  // name
  s.type = c.U32();
  c.U32();  // flags
  c.U32();  // address
  s.offset = c.U32();
  s.size = c.U32();
  s.link = c.U32();
  c.U32();  // info
  c.U32();  // alignment
  s.entry_size = c.U32();
  return s;
}

vsupport::ByteCursor Range(const std::string& file, uint32_t offset, uint32_t size) {
  vsupport::ByteCursor whole(file);
  whole.Seek(offset);
  return whole.SubCursor(size);
}

}  // namespace

// Fills the program as it goes: symbols are appended to those already there, and a false return
// can leave it partly filled.
bool ReadElfProgram(const std::string& path, ElfProgram* program) {
  std::ifstream in(path, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), {});
  vsupport::ByteCursor header = Range(file, 0, kElfHeaderSize);
  const auto magic = header.Bytes(6);
  // Ok() comes first so that a short file never has its magic bytes indexed. The last two bytes
  // select 32-bit and little-endian.
  if (!header.Ok() || magic[0] != 0x7F || magic[1] != 'E' || magic[2] != 'L' || magic[3] != 'F' ||
      magic[4] != 1 || magic[5] != 1)
    return false;
  header.Seek(24);
  program->entry = header.U32();
  const uint32_t program_headers = header.U32();
  const uint32_t section_headers = header.U32();
  header.Seek(44);
  const uint16_t program_count = header.U16();
  header.U16();  // section header size
  const uint16_t section_count = header.U16();
  if (!header.Ok()) return false;

  // An inverted range, so that the first loaded segment sets both ends.
  program->load_start = 0xFFFFFFFF;
  program->load_end = 0;
  vsupport::ByteCursor headers =
      Range(file, program_headers, static_cast<uint32_t>(program_count * kProgramHeaderSize));
  for (uint16_t i = 0; i < program_count; ++i) {
    const uint32_t type = headers.U32();
    const uint32_t offset = headers.U32();
    headers.U32();  // virtual address
    // The range is built from this physical address, not the virtual one before it.
    const uint32_t address = headers.U32();
    const uint32_t file_size = headers.U32();
    const uint32_t memory_size = headers.U32();
    headers.Skip(8);
    if (!headers.Ok()) return false;
    if (type != kProgramHeaderLoad) continue;
    // Comparing with the bytes left after offset avoids a 32-bit sum that could wrap.
    if (offset > file.size() || file_size > file.size() - offset) return false;
    if (address < program->load_start) program->load_start = address;
    if (address + memory_size > program->load_end) program->load_end = address + memory_size;
  }

  vsupport::ByteCursor sections =
      Range(file, section_headers, static_cast<uint32_t>(section_count * kSectionHeaderSize));
  std::vector<Section> table;
  // The whole table is read first because a symbol table's link may name a later section.
  for (uint16_t i = 0; i < section_count; ++i) table.push_back(ReadSection(sections));
  if (!sections.Ok()) return false;
  for (const Section& s : table) {
    if (s.type != kSectionSymbolTable || s.entry_size != kSymbolSize || s.link >= table.size())
      continue;
    const Section& names = table[s.link];
    vsupport::ByteCursor symbols = Range(file, s.offset, s.size);
    while (!symbols.AtEnd()) {
      const uint32_t name = symbols.U32();
      const uint32_t value = symbols.U32();
      const uint32_t size = symbols.U32();
      const uint8_t info = symbols.U8();
      symbols.Skip(3);
      if (!symbols.Ok()) return false;
      // The low four bits are the type and the high four the binding, so 0x12 (global) and 0x02
      // (local) both count as functions.
      const uint8_t kind = info & 0x0F;
      if (kind != kSymbolObject && kind != kSymbolFunction) continue;
      vsupport::ByteCursor text = Range(file, names.offset, names.size);
      text.Seek(name);
      const std::string_view symbol_name = text.CString(kMaxSymbolName);
      // An unreadable or empty name drops only this symbol, while a truncated symbol entry fails
      // the whole read.
      if (!text.Ok() || symbol_name.empty()) continue;
      program->symbols.push_back({std::string(symbol_name), value, size, kind == kSymbolFunction});
    }
  }
  return !program->symbols.empty();
}

// Returns the first match in file order; the pointer lasts only until program.symbols changes.
const ElfSymbol* FindElfSymbol(const ElfProgram& program, const std::string& name) {
  for (const ElfSymbol& symbol : program.symbols)
    if (symbol.name == name) return &symbol;
  return nullptr;
}

uint32_t EntryStackPointer(uint32_t start, uint32_t pc, uint32_t sp, vboard::Board& board) {
  uint32_t entry = sp;
  uint32_t at = start;
  // Stopping at pc leaves out adjustments that have not run yet.
  for (int n = 0; n < kMaxPrologueInstructions && at < pc; ++n) {
    const uint16_t hw1 = board.memory().Read16(at);
    const uint16_t hw2 = board.memory().Read16(at + 2);
    if ((hw1 & 0xFFE0) == 0x1A40) {  // add imm5, sp
      // Sign-extends the low five bits: 0x1A5C holds 28, which becomes -4, so entry rises by 4.
      const int32_t imm = static_cast<int32_t>(static_cast<uint32_t>(hw1 & 0x1F) << 27) >> 27;
      entry -= static_cast<uint32_t>(imm);
      at += 2;
    } else if (hw1 == 0x1E03) {  // addi imm16, sp, sp
      entry -= static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(hw2)));
      at += 4;
    } else if ((hw1 & 0x07E0) == 0x0760) {  // st.w reg, disp16[reg]
      at += 4;
    } else if (hw1 == 0xE803) {  // mov sp, r29
      at += 2;
    } else {
      break;
    }
  }
  return entry;
}

std::vector<FrameVariable> ScopeFrameVariables(const std::string& scopes_text,
                                               const std::string& function) {
  std::vector<FrameVariable> variables;
  std::istringstream lines(scopes_text);
  std::string line;
  bool inside = false;
  const std::string heading = "Scope for " + function + ":";
  const std::string marker = " is a variable at frame base reg $r3 offset 0+";
  while (std::getline(lines, line)) {
    if (line.rfind(">>> ", 0) == 0) {
      // The next prompt after the heading ends the answer; earlier prompts are skipped.
      if (inside) break;
      continue;
    }
    if (line == heading) {
      inside = true;
      continue;
    }
    if (!inside || line.rfind("Symbol ", 0) != 0) continue;
    const size_t at = line.find(marker);
    const size_t length_at = line.find(", length ");
    if (at == std::string::npos || length_at == std::string::npos) continue;
    const std::string name = line.substr(7, at - 7);
    // stoi stops at the comma: "0+-20, length 4." gives offset -20 and length 4. Text without
    // digits here throws.
    const int32_t offset = std::stoi(line.substr(at + marker.size()));
    const uint32_t length = static_cast<uint32_t>(std::stoul(line.substr(length_at + 9)));
    variables.push_back({name, offset, length});
  }
  return variables;
}

}  // namespace fixtureshim
