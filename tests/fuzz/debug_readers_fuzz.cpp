// The fuzz bodies of the DWARF 1 and .vdebug readers.
#include "tests/fuzz/debug_readers_fuzz.h"

#include <vector>

#include "symbols/readers/reader_helpers.h"
#include "symbols/readers/dwarf1_reader.h"
#include "symbols/readers/dwarf2_reader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"
#include "symbols/readers/vdebug_reader.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/storage/type_records.h"

namespace {

// Cuts an input into sections and runs the DWARF 1 and .vdebug readers on them in memory. Both
// entry points work on global symbol tables: Ready creates them once per process, and Fresh
// empties them before a read. The read runs between BeginCodeRange and EndCodeRange, CheckResult
// traps on a bad outcome, and the symbols are sorted at the end.
constexpr uint32_t kFuzzPageLimit = 4;

void Ready() {
  static bool ready = false;
  if (!ready) {
    InitSymbolTables(kFuzzPageLimit);
    ready = true;
  }
}

// The next `count` bytes (at most what is left) as a section of its own.
std::vector<uint8_t> Take(const uint8_t*& data, size_t& size, size_t count) {
  // A size larger than the input is cut to what is left: 10 wanted with 4 left gives 4 bytes and a
  // size of 0.
  if (count > size) count = size;
  std::vector<uint8_t> bytes(data, data + count);
  data += count;
  size -= count;
  return bytes;
}

// Little-endian: the bytes 0x34 0x12 give 0x1234. With fewer than two bytes left it gives 0 and
// takes nothing.
size_t TakeSize(const uint8_t*& data, size_t& size) {
  if (size < 2) return 0;
  const size_t n = data[0] | data[1] << 8;
  data += 2;
  size -= 2;
  return n;
}

void CheckResult(int result) {
  if (result != kLoadSuccess && result != kLoadBadFormat && result != kLoadTableFull)
    __builtin_trap();
  if (Dwarf2Reader.depth != 0) __builtin_trap();
}

void Fresh(uint16_t format) {
  ResetSymbolTables();
  ResetDwarfReaders();
  ResetDwarf1Reader();
  ResetVdebugReader();
  ObjectFormatKind = format;
}

}  // namespace

int FuzzReadDwarf1(const uint8_t* data, size_t size) {
  Ready();
  const size_t debug_size = TakeSize(data, size);
  const std::vector<uint8_t> debug = Take(data, size, debug_size);
  // The last section gets all the rest. The count is passed by value, so it does not shrink as
  // Take reduces size.
  const std::vector<uint8_t> line = Take(data, size, size);
  Dwarf1Sections sections;
  sections.debug.bytes = debug;
  sections.line.bytes = line;
  constexpr uint16_t kKinds[] = {kToolChainAssembler, kToolChainGnu, kToolChainCw};
  int read = 0;
  for (uint16_t kind : kKinds) {
    // Each tool chain starts from empty tables, so no pass sees the symbols of the one before.
    Fresh(kObjectFormatElf);
    DwarfReadOptions options;
    options.compiler_kind = kind;
    options.module_directories = kind == kToolChainGnu;
    options.prebuilt_type_limit = 0x200;
    BeginCodeRange();
    const int result = ReadDwarf1Info(sections, options);
    EndCodeRange();
    CheckResult(result);
    SortSymbolsByAddress();
    read += result == kLoadSuccess;
  }
  Fresh(kObjectFormatCoff);
  return read;
}

int FuzzReadVdebug(const uint8_t* data, size_t size) {
  Ready();
  const size_t vdebug_size = TakeSize(data, size);
  const size_t strings_size = TakeSize(data, size);
  const std::vector<uint8_t> vdebug = Take(data, size, vdebug_size);
  const std::vector<uint8_t> strings = Take(data, size, strings_size);
  const std::vector<uint8_t> vline = Take(data, size, size);
  VdebugSections sections;
  sections.vdebug.bytes = vdebug;
  sections.strings.bytes = strings;
  sections.vline.bytes = vline;
  Fresh(kObjectFormatVdebug);
  LoaderCompilerKind = kToolChainVdebug;  // the type map's keys follow the load's tool chain
  DwarfReadOptions options;
  options.compiler_kind = kToolChainVdebug;
  BeginCodeRange();
  int result = ReadVdebugInfo(sections, options);
  CheckResult(result);
  // The line table is read only after the symbols were read without an error; otherwise the first
  // failure is the result.
  if (result == kLoadSuccess) {
    result = ReadVlineTable(sections, options);
    CheckResult(result);
  }
  EndCodeRange();
  SortSymbolsByAddress();
  // Leaves empty tables and the COFF format behind for whatever runs next in the process.
  Fresh(kObjectFormatCoff);
  LoaderCompilerKind = kToolChainAssembler;
  return result == kLoadSuccess;
}
