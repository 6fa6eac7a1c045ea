// The COFF reader's line numbers: the entries of one function, from its first entry (which
// names the function's symbol with line 0) up to the next function's first entry or the end of
// its section's range, into the line records of the function's module.
//
// The entries are read through the line handle in windows of 128; each window is a cursor over
// the part of the range it holds, so no entry is read from outside its section's range.
#include <algorithm>
#include <cstring>

#include "support/byte_cursor.h"
#include "symbols/readers/coff_loader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"
#include "symbols/readers/load_entry.h"
#include "symbols/readers/transfer_progress.h"
#include "symbols/storage/modules_lines.h"

namespace {

constexpr uint32_t kLineWindowEntries = 128;

struct LineEntry {
  uint32_t address;  // a symbol index when the line is 0
  uint16_t line;
};

struct LineWindow {
  uint32_t range_end;
  uint32_t start = 0;  // file offset of the window's first entry
  uint32_t count = 0;  // entries in the window
  uint8_t bytes[kLineWindowEntries * kCoffLineBytes];
};

const CoffLineRange* RangeHolding(uint32_t pointer) {
  for (int i = 0; i < CoffFile.line_range_count; ++i) {
    const CoffLineRange& r = CoffFile.line_ranges[i];
    if (pointer >= r.start && pointer < r.end) return &r;
  }
  return nullptr;
}

// The entry at file offset `at`; false behind the range (or once the transfer is cancelled).
bool EntryAt(LineWindow& w, uint32_t at, LineEntry* entry) {
  if (at > w.range_end || w.range_end - at < kCoffLineBytes) return false;
  const bool inside = w.count != 0 && at >= w.start && (at - w.start) % kCoffLineBytes == 0 &&
                      (at - w.start) / kCoffLineBytes < w.count;
  if (!inside) {
    const uint32_t entries = std::min(kLineWindowEntries, (w.range_end - at) / kCoffLineBytes);
    SeekObjectFile(kHandleStrings, at);
    vsupport::ByteCursor c = ReadObjectBytes(kHandleStrings, entries * kCoffLineBytes);
    const size_t got = c.Size() / kCoffLineBytes;
    if (got == 0) return false;
    std::memcpy(w.bytes, c.Bytes(got * kCoffLineBytes).data(), got * kCoffLineBytes);
    w.start = at;
    w.count = static_cast<uint32_t>(got);
  }
  vsupport::ByteCursor c(w.bytes + (at - w.start), kCoffLineBytes);
  entry->address = c.U32();
  entry->line = c.U16();
  return c.Ok();
}

}  // namespace

int32_t ReadFunctionLines(uint32_t line_pointer, uint32_t function_start, uint16_t base_line,
                          const char* file_name, bool* module_begun) {
  const CoffLineRange* range = RangeHolding(line_pointer);
  if (!range) return kLoadSuccess;
  if (!*module_begun) {
    if (BeginSourceModule(file_name, nullptr)) return kLoadTableFull;
    *module_begun = true;
  }
  if (AddLineRecord(static_cast<uint16_t>(base_line + 1), function_start)) return kLoadTableFull;
  LineWindow w;
  w.range_end = range->end;
  LineEntry entry;
  uint32_t at = line_pointer + kCoffLineBytes;
  if (!EntryAt(w, at, &entry)) return kLoadSuccess;
  while (entry.line != 0) {
    LineEntry next;
    const bool has_next = EntryAt(w, at + kCoffLineBytes, &next) && next.line != 0;
    // Of several entries at one address the last one counts.
    if ((!has_next || next.address != entry.address) && entry.address != function_start) {
      if (AddLineRecord(static_cast<uint16_t>(base_line + entry.line), entry.address))
        return kLoadTableFull;
    }
    if (!has_next) break;
    entry = next;
    at += kCoffLineBytes;
  }
  return kLoadSuccess;
}
