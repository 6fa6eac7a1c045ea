// The DWARF readers' fuzz body: the sections as views into the input, no object file, no board.
#include "tests/fuzz/dwarf_reader_fuzz.h"

#include <span>

#include "support/byte_cursor.h"
#include "symbols/readers/dwarf2_reader.h"
#include "symbols/readers/elf_reader.h"
#include "symbols/readers/line_table.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/reader_helpers.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/storage/type_records.h"

namespace {

// Builds and replays inputs made of a head of sizes followed by the section bytes. DwarfFuzzInput
// packs sections into that form, and FuzzReadDwarf cuts them out again as views. It then runs the
// info, line table and source info readers once per row of kPasses, resetting the global symbol
// tables and reader state before each pass.
constexpr uint32_t kFuzzPageLimit = 4;
constexpr uint32_t kFuzzFileOffset = 0x1000;

struct Pass {
  uint16_t kind;
  bool module_directories;
  uint32_t prebuilt_type_limit;
};
constexpr Pass kPasses[] = {
    {kToolChainGnu, true, 0},
    {kToolChainC, false, 0x200},
    {kToolChainAssembler, false, 0},
};
static_assert(sizeof kPasses / sizeof kPasses[0] == kDwarfFuzzPasses);

bool IsLoadResult(int result) {
  return result == kLoadSuccess || result == kLoadBadFormat || result == kLoadTableFull;
}

// A few symbols for the readers to type by address (the fixtures' code and data start there).
void AddSomeSymbols() {
  AddSymbol("_main", 0x100000, 0);
  // Two names share 0x100800, so the readers also meet an address with more than one symbol.
  AddSymbol("__bss_start", 0x100800, 0);
  AddSymbol("_counter", 0x100800, 0);
  SortSymbolsByAddress();
}

}  // namespace

// Sections missing from the list get size 0, and those past kDwarfFuzzSections are left out.
std::vector<uint8_t> DwarfFuzzInput(const std::vector<std::vector<uint8_t>>& sections) {
  std::vector<uint8_t> input(kDwarfFuzzHeadBytes, 0);
  for (int i = 0; i < kDwarfFuzzSections; ++i) {
    const size_t size = i < static_cast<int>(sections.size()) ? sections[i].size() : 0;
    // The span is made anew in each round because the insert below may move the vector's storage.
    vsupport::StoreLittleEndian(std::span<uint8_t>(input).subspan(4 * i, 4), size);
    if (size) input.insert(input.end(), sections[i].begin(), sections[i].end());
  }
  return input;
}

int FuzzReadDwarf(const uint8_t* data, size_t size) {
  if (!SymbolTablesReady()) InitSymbolTables(kFuzzPageLimit);
  vsupport::ByteCursor input(data, size);
  // If the input is shorter than the head, this fails and the cursor has nothing remaining, so all
  // sections are empty and the passes still run.
  vsupport::ByteCursor head = input.SubCursor(kDwarfFuzzHeadBytes);
  DwarfSections sections;
  // The order here gives each size in the head its meaning; changing it changes what stored inputs
  // stand for.
  DwarfSection* fields[] = {&sections.info, &sections.abbrev,  &sections.loc,     &sections.str,
                            &sections.line, &sections.srcinfo, &sections.sfnames, &sections.lines};
  static_assert(sizeof fields / sizeof fields[0] == kDwarfFuzzSections);
  uint32_t file_offset = kFuzzFileOffset;
  for (int i = 0; i < kDwarfFuzzSections; ++i) {
    const uint32_t wanted = head.U32();  // 0 once the head is cut short
    // A size past the end is cut to what is left, so Bytes never fails for being asked too much.
    const size_t n = wanted < input.Remaining() ? wanted : input.Remaining();
    fields[i]->bytes = input.Bytes(n);
    fields[i]->file_offset = file_offset;
    // The sections get file offsets that follow on: sizes 0x10 and 0x20 put the first three at
    // 0x1000, 0x1010 and 0x1030.
    file_offset += static_cast<uint32_t>(n);
  }

  int read = 0;
  for (const Pass& pass : kPasses) {
    ResetSymbolTables();
    ResetElfReader();
    ObjectFormatKind = kObjectFormatElf;
    ElfSections.dwarf_flags = kDwarf2Sections | kDwarfLineTable;
    // Must come after ResetSymbolTables, which empties the tables these symbols go into.
    AddSomeSymbols();
    DwarfReadOptions options;
    options.compiler_kind = pass.kind;
    options.module_directories = pass.module_directories;
    options.prebuilt_type_limit = pass.prebuilt_type_limit;
    BeginCodeRange();
    int result = ReadDwarf2Info(sections, options);
    if (!IsLoadResult(result)) __builtin_trap();
    // Each reader runs only if the one before it succeeded, so result holds the first failure.
    if (result == kLoadSuccess) result = ReadLineTable(sections, options);
    if (!IsLoadResult(result)) __builtin_trap();
    if (result == kLoadSuccess && pass.kind == kToolChainGnu)
      result = ReadSourceInfoLines(sections, options);
    if (!IsLoadResult(result)) __builtin_trap();
    EndCodeRange();
    // As the load ends: the symbols sorted and the modules' line records finished.
    SortSymbolsByAddress();
    // Adds 1 for a pass whose readers all succeeded, so the return value lies between 0 and
    // kDwarfFuzzPasses.
    read += result == kLoadSuccess;
  }
  ResetElfReader();
  return read;
}
