// The line entries of a DWARF 1 unit in ".line": an 8-byte header {u32 length, u32 base
// address}, then entries of 10 bytes {u32 line, u16 position in the line, u32 address offset
// from the base}. Line 0 ends the unit's entries.
//
// Every unit's header and length are checked against the section: a unit that does not fit, or
// whose length cannot hold its header, is a bad format.
#include "symbols/readers/dwarf1_reader.h"
#include "symbols/readers/dwarf2_reader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/load_entry.h"
#include "symbols/storage/modules_lines.h"

namespace {

using vsupport::ByteCursor;

// The position field of the entry after a line 0 that does not end a -XCW unit.
constexpr uint16_t kNoPosition = 0xFFFF;

bool Bad() { return DwarfFail(kLoadBadFormat); }
bool Full() { return DwarfFail(kLoadTableFull); }

void CloseModule() {
  Dwarf1ReaderState& reader = Dwarf1Reader;
  if (!reader.module_open) return;
  EndModule();
  reader.module_open = false;
}

}  // namespace

bool ReadDwarf1Lines(uint32_t offset, const char* name) {
  Dwarf1ReaderState& reader = Dwarf1Reader;
  const bool per_function = Dwarf2Reader.options.compiler_kind == kToolChainCw;
  const std::span<const uint8_t> section = reader.sections->line.bytes;
  if (offset > section.size() || section.size() - offset < kD1LineHeaderBytes) return Bad();
  ByteCursor header(section.subspan(offset, kD1LineHeaderBytes));
  const uint32_t length = header.U32();
  const uint32_t base = header.U32();
  if (length < kD1LineHeaderBytes || length > section.size() - offset) return Bad();

  if (!name) {
    // The lines of one -XCW function: a unit read last is not read again.
    if (reader.line_read && reader.last_line_offset == offset) return true;
  } else {
    if (per_function) CloseModule();
    if (BeginSourceModule(name, nullptr)) return Full();
    reader.module_open = true;
    reader.highest_line = 0;
  }
  reader.last_line_offset = offset;
  reader.line_read = true;

  if (!(per_function && base == 0)) {
    const uint32_t count = (length - kD1LineHeaderBytes) / kD1LineEntryBytes;
    ByteCursor entries(
        section.subspan(offset + kD1LineHeaderBytes, size_t{count} * kD1LineEntryBytes));
    for (uint32_t i = 0; i < count; ++i) {
      if (DwarfCancelled()) return true;
      const uint32_t line = entries.U32();
      entries.U16();
      const uint32_t address = entries.U32();
      if (!entries.Ok()) return Bad();
      if (line == 0) {
        // -XCW: a line 0 followed by an entry without a position continues the unit.
        if (!per_function) break;
        ByteCursor next = entries;
        next.U32();
        const uint16_t position = next.U16();
        if (!next.Ok() || position != kNoPosition) break;
        continue;
      }
      if (!reader.module_open) continue;  // per-function lines before any named unit
      const uint16_t line16 = static_cast<uint16_t>(line);
      if (line16 > reader.highest_line) reader.highest_line = line16;
      if (AddLineRecord(line16, base + address)) return Full();
    }
  }
  if (!per_function) CloseModule();
  return true;
}
