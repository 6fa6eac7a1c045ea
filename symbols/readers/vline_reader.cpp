// The ".vline" line records of the -XN tool chain: 16 bytes each {u32 line, u32 a, u32 b, u32
// c}. A record with line 0 starts a function at address a (1: none); the lines after it lie at
// the function's start, then at b + a. Each function start finds its module among the kind-1
// scope records that ".vdebug" gave, and its function among the kind-2 ones.
#include <string>

#include "symbols/readers/dwarf2_reader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/load_entry.h"
#include "symbols/readers/vdebug_reader.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/name_pool.h"
#include "symbols/storage/scopes.h"

namespace {

using vsupport::ByteCursor;

constexpr uint32_t kNoFunctionAddress = 1;

bool Bad() { return DwarfFail(kLoadBadFormat); }
bool Full() { return DwarfFail(kLoadTableFull); }

struct VlineState {
  bool module_open;
  uint32_t module_index;  // its kind-1 scope record, 0-based
  uint32_t module_start;
  uint32_t module_size;
  bool in_function;
  bool first_line;
  uint32_t function_start;
  uint32_t function_address;  // a of the function start
};
VlineState g_vline;

void CloseModule() {
  if (!g_vline.module_open) return;
  EndModule();
  g_vline.module_open = false;
}

bool StartFunction(uint32_t address) {
  VlineState& s = g_vline;
  if (!s.module_open || address - s.module_start >= s.module_size) {
    const uint32_t module = ScanScopeRange(0, kScopeModule, address);
    const ScopeRecord* record = module ? ScopeRecordByIndex(module - 1) : nullptr;
    if (!record) return Bad();  // a line in no module
    CloseModule();
    char name[kModuleNameSize];
    GetNameText(record->name, name, sizeof name);
    if (BeginSourceModule(name, nullptr)) return Full();
    s.module_open = true;
    s.module_index = module - 1;
    s.module_start = record->location;
    s.module_size = record->size;
  }
  const uint32_t function = ScanScopeRange(s.module_index + 1, kScopeBlock, address);
  const ScopeRecord* record = function ? ScopeRecordByIndex(function - 1) : nullptr;
  s.function_start = record ? record->location : address;
  s.function_address = address;
  s.in_function = true;
  s.first_line = true;
  return true;
}

}  // namespace

int ReadVlineTable(const VdebugSections& sections, const DwarfReadOptions& options) {
  Dwarf2Reader.error = 0;
  Dwarf2Reader.options = options;
  g_vline = {};
  if (!sections.vline.present()) return kLoadSuccess;
  // The section holds whole records only.
  if (sections.vline.bytes.size() % kVdLineRecordBytes) return kLoadBadFormat;
  ByteCursor records(sections.vline.bytes);
  while (!records.AtEnd() && !Dwarf2Reader.error) {
    if (DwarfCancelled()) break;
    const uint32_t line = records.U32();
    const uint32_t a = records.U32();
    const uint32_t b = records.U32();
    records.U32();
    if (!records.Ok()) {
      Bad();
      break;
    }
    if (line == 0) {
      if (a == kNoFunctionAddress) continue;
      if (!StartFunction(a)) break;
      continue;
    }
    if (!g_vline.in_function) continue;  // lines before any function start belong nowhere
    const uint32_t address =
        g_vline.first_line ? g_vline.function_start : b + g_vline.function_address;
    g_vline.first_line = false;
    if (AddLineRecord(static_cast<uint16_t>(line), address)) {
      Full();
      break;
    }
  }
  CloseModule();
  return Dwarf2Reader.error;
}
