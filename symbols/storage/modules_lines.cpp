// Source modules and line records: building them during a load and the lookups between files,
// lines and addresses.
#include "symbols/storage/modules_lines.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/settings/settings.h"
#include "symbols/storage/comb_sort.h"
#include "symbols/storage/page_pool.h"

// Builds one record per source file while a program loads and answers look-ups between files,
// lines and addresses. BeginModule finds or makes the current module, AddLineRecord appends to it,
// EndModule and ExtendModuleCode settle its address range, and FinishModules reserves the seek
// indexes and sorts. Address look-ups use a binary search, so they need FinishModules first; line
// look-ups scan the records. CurrentModuleIndex ties the steps together, and the look-ups move it
// too: one made between BeginModule and EndModule can send the following lines to another module.
uint32_t ModuleCount = 0;
uint32_t CurrentModuleIndex = 0;
uint16_t HasSourceModules = 0;
uint16_t ModulesPending = 0;
uint16_t ModuleFallbackMatch = 0;
FoundLineState FoundLine = {0, kLineChainEnd};
NearestLineState NearestLine = {0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF};
ModuleCreationHooks ModuleCreation = {nullptr};

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;

// Both tables hold pointers to blocks taken from the page pool. Line blocks are numbered across
// all modules in the order they are requested, so the blocks of one module need not be neighbours;
// ModuleRecord.line_blocks maps them.
struct ModuleTableState {
  std::vector<uint8_t*> blocks;       // capacity PoolCapacity.module_blocks
  std::vector<uint8_t*> line_blocks;  // the line-block table, PoolCapacity.line_blocks
};
ModuleTableState g_modules;

// The file name that AddressToSourceLine hands out (its own buffer: the shared text buffers may
// hold text that is still being read when a window line asks for a source line).
char g_line_file_name[kModuleNameSize];

ModuleRecord* CurrentModule() {
  return CurrentModuleIndex < ModuleCount ? ModuleRecordByIndex(CurrentModuleIndex) : nullptr;
}

// The cast matters: toupper is undefined for negative values, which bytes above 0x7F become where
// char is signed.
char UpperChar(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Upper-cases a name in place, leaving the trail bytes of double-byte characters alone.
void UpperCaseName(char* name) {
  for (char* p = name; *p; ++p) {
    // A trail byte can have the value of an ASCII letter: in 0x83 0x61 the second byte would turn
    // from 'a' into 'A' and name another character.
    if (IsShiftJisLeadByte(static_cast<uint8_t>(*p)) && p[1]) {
      ++p;
      continue;
    }
    *p = UpperChar(*p);
  }
}

// Must run before line_count grows or a record changes its line, since a finished chain would miss
// the change. A next of 0 makes FindLineAddress link the line again.
void ClearLineChains(ModuleRecord* module) {
  for (int32_t n = 0; n < module->line_count; ++n) LineRecordOf(module, n)->next = 0;
  module->chains_built = 0;
}

// Cuts the text so that used stays below size and the terminator fits; size must be at least 1.
void Append(char* out, size_t size, size_t& used, const char* text) {
  for (; *text && used + 1 < size; ++text) out[used++] = *text;
  out[used] = '\0';
}

bool HasDrive(const char* name) {
  return std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

// The module name of a file: with StripModulePaths and a directory, the directory (with the
// object file's drive when it has none, '\' separators, ending in '\') and the file name;
// otherwise the file name's last part.
void FormModuleName(const char* file_name, const char* directory, char* out, size_t size) {
  size_t used = 0;
  out[0] = '\0';
  if (!(StripModulePaths && directory && *directory)) {
    Append(out, size, used, FileNamePart(file_name));
    return;
  }
  if (!HasDrive(directory) && HasDrive(LoadNameBuffer)) {
    const char drive[3] = {LoadNameBuffer[0], ':', '\0'};
    Append(out, size, used, drive);
  }
  // Separators are converted from here on, in the directory only; the file name is appended
  // afterwards as it stands. With an object file on C:, directory "/src" and file "b.c" give
  // "C:\src\b.c".
  size_t start = used;
  Append(out, size, used, directory);
  for (size_t i = start; i < used; ++i) {
    if (out[i] == '/') out[i] = '\\';
  }
  if (used > 0 && out[used - 1] != '\\') Append(out, size, used, "\\");
  Append(out, size, used, file_name);
}

bool SameSeparatorOrChar(char searched, char stored) {
  bool searched_separator = searched == '/' || searched == '\\';
  bool stored_separator = stored == '/' || stored == '\\';
  if (searched_separator || stored_separator) return searched_separator && stored_separator;
  return searched == stored;
}

bool SameTextIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (UpperChar(*a) != UpperChar(*b)) return false;
  }
  // The loop stops at the first terminator, so the texts are equal only if both end here.
  return *a == *b;
}

// The comb sort of a module's line records by address (unsigned), through a scratch copy.
void SortLineRecords(ModuleRecord* module) {
  const uint32_t count = static_cast<uint32_t>(module->line_count);
  std::vector<LineRecord> records(count);
  for (uint32_t n = 0; n < count; ++n) records[n] = *LineRecordOf(module, n);
  // A continued module may replace the line of the record added last: find it again below.
  const LineRecord last = count ? records[module->last_record] : LineRecord{};
  CombSort(records, [](const LineRecord& r) { return r.address; });
  for (uint32_t n = 0; n < count; ++n) {
    records[n].next = 0;  // same-line chains refer to positions: built again when asked for
    *LineRecordOf(module, n) = records[n];
    if (records[n].address == last.address && records[n].line == last.line) module->last_record = n;
  }
  module->chains_built = 0;
}

// The last record whose address is not above `address` in a sorted module; kNone when none.
uint32_t LastRecordNotAbove(ModuleRecord* module, uint32_t address) {
  // Records below low are not above the address, those from high on are above it. For addresses
  // 10, 20, 30 and a search for 25, low goes to 2, high comes down to 2, and the result is record
  // 1. Among equal addresses the last is found.
  uint32_t low = 0;
  uint32_t high = static_cast<uint32_t>(module->line_count);
  while (low < high) {
    uint32_t middle = low + (high - low) / 2;
    if (LineRecordOf(module, middle)->address <= address)
      low = middle + 1;
    else
      high = middle;
  }
  return low == 0 ? kNone : low - 1;
}

}  // namespace

bool IsShiftJisLeadByte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

const char* FileNamePart(const char* path) {
  const char* part = path;
  // Double-byte characters are stepped over as a pair because a trail byte may be 0x5C, the code
  // of '\'.
  for (const char* p = path; *p; ++p) {
    if (IsShiftJisLeadByte(static_cast<uint8_t>(*p))) {
      if (!p[1]) break;
      ++p;
      continue;
    }
    if (*p == '/' || *p == ':' || *p == '\\') part = p + 1;
  }
  return part;
}

// Drops the block pointers without releasing the blocks, so record pointers obtained earlier must
// not be used afterwards.
void ResetModuleTables() {
  g_modules.blocks.clear();
  g_modules.blocks.reserve(PoolCapacity.module_blocks);
  g_modules.line_blocks.clear();
  g_modules.line_blocks.reserve(PoolCapacity.line_blocks);
  ModuleCount = 0;
  CurrentModuleIndex = 0;
  HasSourceModules = 0;
  ModulesPending = 0;
  ModuleFallbackMatch = 0;
  FoundLine = {0, kLineChainEnd};
  NearestLine = {kNone, 0, kNone, 0, kNone};
}

ModuleRecord* ModuleRecordByIndex(uint32_t n) {
  uint32_t block = n / kModulesPerBlock;
  // With 19 records per block, n = 20 is slot 1 of block 1.
  if (n >= ModuleCount || block >= g_modules.blocks.size()) return nullptr;
  return reinterpret_cast<ModuleRecord*>(g_modules.blocks[block]) + n % kModulesPerBlock;
}

LineRecord* LineRecordOf(ModuleRecord* module, uint32_t n) {
  // The limit is the reserved blocks, not line_count: AddLineRecord needs this to reach the slot
  // behind the last record before counting it. Record 300 is slot 44 of the module's second block.
  if (!module || n / kLineRecordsPerBlock >= module->line_block_count) return nullptr;
  uint32_t table_index = module->line_blocks[n / kLineRecordsPerBlock];
  if (table_index >= g_modules.line_blocks.size()) return nullptr;
  return reinterpret_cast<LineRecord*>(g_modules.line_blocks[table_index]) +
         n % kLineRecordsPerBlock;
}

int BeginModule(const char* file_name, const char* directory) {
  char spelling[kModuleNameSize];
  FormModuleName(file_name, directory, spelling, sizeof spelling);
  char name[kModuleNameSize];
  std::memcpy(name, spelling, sizeof name);
  UpperCaseName(name);

  // A match that only lacked the extension does not count as the same file, so a new module is
  // made for it. An exact match has already been made current by the search.
  if (FindModuleByFileName(name, 0) && !ModuleFallbackMatch) {
    // A continued module: its record holds the running state of its lines.
    ModulesPending = 1;
    return 0;
  }
  // True at 0, 19, 38 and so on, unless an earlier call took the block and then failed on the
  // name; that block is used now.
  if (ModuleCount / kModulesPerBlock >= g_modules.blocks.size()) {
    if (g_modules.blocks.size() >= PoolCapacity.module_blocks) return 1;
    uint8_t* block = AllocPoolBlock();
    if (!block) return 1;
    g_modules.blocks.push_back(block);
  }
  // Both names are stored before ModuleCount rises, so a full name pool leaves no half-filled
  // record in the table.
  NameHandle handle = MakeNameHandle(name);
  if (handle == kNoPoolHandle) return 1;
  NameHandle spelled = std::strcmp(name, spelling) == 0 ? handle : MakeNameHandle(spelling);
  if (spelled == kNoPoolHandle) return 1;

  // The count must rise first, because ModuleRecordByIndex returns null for an index not below it.
  const uint32_t index = ModuleCount++;
  ModuleRecord* module = ModuleRecordByIndex(index);
  std::memset(module, 0, sizeof *module);
  module->name = handle;
  module->spelling = spelled;
  module->view_first_line = 1;
  module->view_cursor_column = 5;
  module->view_text_column = 5;
  module->last_address = kNone;
  module->lowest = kNone;
  module->highest = kNone;
  // No 16-bit line number equals this value, so the first line added is never taken for a repeat.
  module->last_line = kNone;
  CurrentModuleIndex = index;
  HasSourceModules = 1;
  ModulesPending = 1;
  if (index == 0 && ModuleCreation.FirstModuleMade) ModuleCreation.FirstModuleMade(index, name);
  return 0;
}

int AddLineRecord(uint16_t line, uint32_t address) {
  ModuleRecord* module = CurrentModule();
  if (!module) return 1;
  // Consecutive records of one line collapse into the first, which keeps its address. last_line
  // survives EndModule, so this also holds when a module is continued.
  if (line == module->last_line) return 0;
  const uint32_t count = static_cast<uint32_t>(module->line_count);
  if (count / kLineRecordsPerBlock >= module->line_block_count) {
    if (module->line_block_count >= kMaxLineBlocksPerModule) return 1;
    if (g_modules.line_blocks.size() >= PoolCapacity.line_blocks) return 1;
    uint8_t* block = AllocLineBlock();
    if (!block) return 1;
    // The index is the table size before the push below, hence the number the new block is about
    // to get.
    module->line_blocks[module->line_block_count++] =
        static_cast<uint32_t>(g_modules.line_blocks.size());
    g_modules.line_blocks.push_back(block);
  }
  if (module->chains_built) ClearLineChains(module);
  // The first record sets both bounds outright; highest starts as 0xFFFFFFFF and std::max would
  // never bring it down.
  if (count == 0) {
    module->lowest = address;
    module->highest = address;
  } else if (address == module->last_address) {
    // The same address again: the later line number wins.
    LineRecordOf(module, module->last_record)->line = line;
    module->last_line = line;
    module->highest_line = std::max<uint32_t>(module->highest_line, line);
    return 0;
  }
  *LineRecordOf(module, count) = {line, address, 0};
  module->last_record = count;
  // Compared before last_address is updated. Addresses 0x100, 0x120, 0x110 set the flag at the
  // third, and FinishModules then sorts.
  if (count > 0 && address < module->last_address) module->unsorted = 1;
  module->last_address = address;
  module->last_line = line;
  module->lowest = std::min(module->lowest, address);
  module->highest = std::max(module->highest, address);
  module->highest_line = std::max<uint32_t>(module->highest_line, line);
  module->line_count = static_cast<int32_t>(count + 1);
  return 0;
}

void EndModule() {
  ModuleRecord* module = CurrentModule();
  if (!module) return;
  module->range = module->highest - module->lowest;
  // A highest line of 95 gives 4.
  module->seek_slot_count = static_cast<uint16_t>(module->highest_line / kLinesPerSeekSlot);
}

void ExtendModuleCode(uint32_t end) {
  ModuleRecord* module = CurrentModule();
  // An end of 0 is refused because end - 1 would wrap to 0xFFFFFFFF and stretch the range over the
  // whole address space.
  if (!module || module->line_count <= 0 || end == 0) return;
  if (end - 1 <= module->highest) return;
  // With highest at 0x120, an end of 0x130 raises it to 0x12F; addresses in between then resolve
  // to the last line record.
  module->highest = end - 1;
  module->range = module->highest - module->lowest;
}

int FinishModules() {
  int result = 0;
  for (uint32_t i = 0; i < ModuleCount; ++i) {
    CurrentModuleIndex = i;
    ModuleRecord* module = ModuleRecordByIndex(i);
    // A module continued by a later load may have grown past the index it had.
    if (module->seek_index == kNoPoolHandle ||
        module->seek_slots_reserved < module->seek_slot_count) {
      // At least one slot is reserved, even for a module without lines. The 16-bit line numbers
      // keep the index to 3276 slots, 13104 bytes.
      uint32_t slots = std::max<uint32_t>(module->seek_slot_count, 1);
      PoolHandle index = AddPoolData(slots * 4, nullptr);
      if (index == kNoPoolHandle) {
        result = 3;
      } else {
        // AddPoolData without a source only reserves space and writes neither data nor a length
        // prefix, so the slots are cleared here and their number is kept in the record.
        std::memset(PoolDataPointer(index), 0, slots * 4);
        module->seek_index = index;
        module->seek_slots_reserved = static_cast<uint16_t>(slots);
      }
    }
    if (module->unsorted) {
      module->unsorted = 0;
      SortLineRecords(module);
    }
  }
  ModulesPending = 0;
  return result;
}

ModuleRecord* FindModuleByFileName(const char* name, uint32_t start) {
  ModuleFallbackMatch = 0;
  if (ModuleCount == 0) return nullptr;
  const bool stripped = StripModulePaths && !HasDrive(name);
  uint32_t fallback = kNone;
  char stored_text[kModuleNameSize];
  for (uint32_t k = 0; k < ModuleCount; ++k) {
    // With 4 modules and start 3 the order is 3, 0, 1, 2.
    const uint32_t i = (start % ModuleCount + k) % ModuleCount;
    ModuleRecord* module = ModuleRecordByIndex(i);
    GetNameText(module->name, stored_text, sizeof stored_text);
    const char* stored = stripped ? FileNamePart(stored_text) : stored_text;
    const char* s = name;
    bool same = true;
    while (*s && *stored) {
      char c = *s;
      if (IsShiftJisLeadByte(static_cast<uint8_t>(c)) && s[1]) {
        // Double-byte characters must match byte for byte, without upper-casing or treating a
        // trail byte as a separator.
        if (c != *stored || s[1] != stored[1]) {
          same = false;
          break;
        }
        s += 2;
        stored += 2;
        continue;
      }
      // Only the searched character is upper-cased; stored names already are.
      if (!SameSeparatorOrChar(UpperChar(c), *stored)) {
        same = false;
        break;
      }
      ++s;
      ++stored;
    }
    if (!same) continue;
    if (*s == '\0' && *stored == '\0') {
      CurrentModuleIndex = i;
      return module;
    }
    // "MAIN" ends where the stored "MAIN.C" has its dot. The search goes on after such a match, so
    // an exact name in a later module still wins.
    if (*s == '\0' && *stored == '.') {
      if (fallback == kNone || SameTextIgnoringCase(stored, DefaultSourceExtension)) fallback = i;
    }
  }
  // A failed search leaves CurrentModuleIndex as it was.
  if (fallback == kNone) return nullptr;
  CurrentModuleIndex = fallback;
  ModuleFallbackMatch = 1;
  return ModuleRecordByIndex(fallback);
}

int32_t FindLineAddress(const char* file_name, uint32_t line, uint32_t* address) {
  ModuleRecord* module = FindModuleByFileName(file_name, 0);
  if (!module) return -1;
  FoundLine = {0, kLineChainEnd};
  const uint32_t count = static_cast<uint32_t>(module->line_count);
  uint32_t best = kNone;
  for (uint32_t n = 0; n < count; ++n) {
    const LineRecord* record = LineRecordOf(module, n);
    if (record->line < line) continue;
    if (best == kNone || record->line < LineRecordOf(module, best)->line) best = n;
    if (record->line == line) break;
  }
  if (best == kNone) return kNoLine;
  LineRecord* found = LineRecordOf(module, best);
  *address = found->address;
  if (found->next == 0) {
    LineRecord* previous = found;
    for (uint32_t n = best + 1; n < count; ++n) {
      LineRecord* record = LineRecordOf(module, n);
      if (record->line != found->line) continue;
      previous->next = n;
      previous = record;
    }
    previous->next = kLineChainEnd;
    // Tells AddLineRecord to clear the chains before it changes the records.
    module->chains_built = 1;
  }
  FoundLine = {best + 1, found->next};
  return static_cast<int32_t>(found->line);
}

const char* AddressToSourceLine(uint32_t address, uint32_t* line) {
  NearestLine = {kNone, 0, kNone, 0, kNone};
  for (uint32_t i = 0; i < ModuleCount; ++i) {
    ModuleRecord* module = ModuleRecordByIndex(i);
    // One unsigned comparison tests both ends: with lowest 0x100 and range 0x20, address 0xF0
    // wraps to 0xFFFFFFF0 and is rejected.
    if (module->line_count <= 0 || address - module->lowest > module->range) continue;
    CurrentModuleIndex = i;
    uint32_t n = LastRecordNotAbove(module, address);
    if (n == kNone) continue;
    const LineRecord* record = LineRecordOf(module, n);
    // Overwritten by each further module that holds the address, together with the file name, so
    // the two stay in step for AddressToNearestLine.
    NearestLine.module = i;
    NearestLine.line = record->line;
    GetNameText(module->name, g_line_file_name, sizeof g_line_file_name);
    if (record->address == address) {
      *line = record->line;
      return g_line_file_name;
    }
    if (n + 1 < static_cast<uint32_t>(module->line_count)) {
      uint32_t distance = LineRecordOf(module, n + 1)->address - address;
      // At equal distance the earlier module is kept.
      if (distance < NearestLine.next_distance) {
        NearestLine.next_module = i;
        NearestLine.next_record = n + 1;
        NearestLine.next_distance = distance;
      }
    }
  }
  return nullptr;
}

const char* AddressToNearestLine(uint32_t address, uint32_t* line) {
  uint32_t exact = 0;
  const char* name = AddressToSourceLine(address, &exact);
  // The module is tested rather than the name: a null name only says that no record starts exactly
  // here, while the buffer may still hold the file of the line below.
  if (NearestLine.module == kNone) return nullptr;
  *line = (name ? exact : NearestLine.line) & 0x7FFF;
  return g_line_file_name;
}
