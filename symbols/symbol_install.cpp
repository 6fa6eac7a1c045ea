// Wiring of the symbol tables into the engine: user symbols of the "." command, the sort after
// every command, the completion's symbol walk, labels for breakpoints, dumps, register lines,
// the stop report and the disassembler's operands.
#include "symbols/symbol_install.h"

#include <cstring>
#include <string>

#include "engine/command_table.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/symbol_services.h"
#include "symbols/address_labels.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/symbol_listing.h"
#include "symbols/wildcard_match.h"

namespace {

constexpr uint8_t kSymbolListingToken = 0xA4;  // X
constexpr size_t kServiceNameSize = 512;
constexpr int kSourceNameSlots = 4;

void InitSymbolStorage() { InitSymbolTables(SymbolAreaSize); }

// "." NAME=value defines or changes a user symbol, NAME=CAN deletes it.
int SetUserSymbol(const char* name, uint32_t value, bool remove) {
  if (!SymbolTablesReady()) return -1;
  if (remove) return DeleteSymbol(name) ? 1 : 0;
  DeleteSymbol(name);
  return DefineSymbol(name, value, kNoTypeIndex) ? 3 : 0;
}

void UpdateSymbolOrder() {
  if (SortSymbolsByAddress() == 3) AbortWithError(kErrorTableFull);
}

// The completion's walk over the symbols by index; a leading '_' of a name is passed over
// unless the pattern begins with one, and the name goes out as compared.
int SearchSymbolNames(const char* pattern, char* out, size_t out_size, int older, uint32_t* index) {
  if (SymbolCount == 0 || out_size == 0) return 0;
  const bool keep_underscore = pattern[0] == '_';
  uint32_t i = *index;
  for (;;) {
    if (older) {
      if (i == kSymbolBrowseStart || i > SymbolCount) i = SymbolCount;
      if (i == 0) return 0;
      --i;
    } else {
      i = i == kSymbolBrowseStart ? 0 : i + 1;
      if (i >= SymbolCount) return 0;
    }
    const char* name = SymbolNameText(*SymbolByIndex(i));
    if (!*name) continue;
    const char* compared = !keep_underscore && name[0] == '_' ? name + 1 : name;
    if (MatchWildcard(pattern, compared)) {
      CopyText(out, out_size, compared);
      *index = i;
      return 1;
    }
  }
}

// --- Breakpoints ---

// The breakpoint texts ask for two source lines before they use the first: each answer keeps
// its own buffer for a while.
char g_source_names[kSourceNameSlots][kModuleNameSize];
int g_next_source_name = 0;

bool BreakpointSourceLineAt(uint32_t address, uint16_t* module, const char** file, uint16_t* line) {
  uint32_t found_line = 0;
  const char* name = AddressToSourceLine(address, &found_line);
  if (!name) return false;
  char* kept = g_source_names[g_next_source_name];
  g_next_source_name = (g_next_source_name + 1) % kSourceNameSlots;
  CopyText(kept, kModuleNameSize, name);
  *module = static_cast<uint16_t>(CurrentModuleIndex);
  *file = kept;
  *line = static_cast<uint16_t>(found_line);
  return true;
}

char g_function_name[kServiceNameSize];

// The function holding an address: the scope search's function and the symbol at its start.
bool BreakpointFunctionAt(uint32_t address, const char** name, uint32_t* start) {
  if (!FindScopeAtAddress(address) || ScopeSearch.function == kNoScope) return false;
  const ScopeRecord* function = ScopeRecordByIndex(ScopeSearch.function);
  uint32_t begin = function->location;
  if (begin == kScopeRangeList) {
    uint32_t length = 0;
    const uint8_t* range = PoolItemData(function->size, &length);
    if (!range || length < 4) return false;
    std::memcpy(&begin, range, 4);
  }
  uint32_t position = FindSymbolBelow(begin);
  const SymbolRecord* symbol = position ? SymbolBySortedPosition(position - 1) : nullptr;
  if (!symbol || symbol->address != begin) return false;
  CopyText(g_function_name, sizeof g_function_name, SymbolNameText(*symbol));
  *name = g_function_name;
  *start = begin;
  return true;
}

bool NamesKeepUnderscores() { return UnderscoreNames != 0; }

// --- The disassembler: each candidate keeps its name until the disassembly call returns ---

char g_global_name[kServiceNameSize];
char g_static_name[kServiceNameSize];
char g_local_name[kServiceNameSize];

bool NearestGlobalSymbol(uint32_t address, DisasmSymbol* found) {
  uint32_t position = FindSymbolBelow(address);
  const SymbolRecord* symbol = position ? SymbolBySortedPosition(position - 1) : nullptr;
  if (!symbol) return false;
  CopyText(g_global_name, sizeof g_global_name, SymbolNameText(*symbol));
  *found = {g_global_name, symbol->address, symbol->name};
  return true;
}

bool ScopeVariable(uint32_t found_index, char* buffer, DisasmSymbol* found) {
  if (!found_index) return false;
  const ScopeRecord* record = ScopeRecordByIndex(found_index - 1);
  NameHandle name = ScopeDisplayName(*record);
  GetNameText(name, buffer, kServiceNameSize);
  *found = {buffer, record->location, name};
  return true;
}

bool StaticVariableAt(uint32_t pc, uint32_t address, DisasmSymbol* found) {
  return ScopeVariable(FindStaticVariableAt(pc, address), g_static_name, found);
}

bool LocalVariable(uint32_t pc, uint32_t value, uint16_t selector, DisasmSymbol* found) {
  return ScopeVariable(FindLocalVariable(pc, value, selector), g_local_name, found);
}

void DisasmAddressLabel(const DisasmSymbol& symbol, uint32_t offset, char* label, size_t size) {
  if (size == 0) return;
  CopyText(label, size, FormatAddressLabel(symbol.handle, offset, false, symbol.address + offset));
}

}  // namespace

bool SourceModuleFileName(int module, std::string* name) {
  const ModuleRecord* record =
      module >= 0 ? ModuleRecordByIndex(static_cast<uint32_t>(module)) : nullptr;
  if (!record) return false;
  char text[kModuleNameSize];
  GetNameText(record->name, text, sizeof text);
  *name = StripModulePaths ? FileNamePart(text) : text;
  return true;
}

void InstallSymbolServices() {
  Symbols.InitSymbolStorage = InitSymbolStorage;
  Symbols.SetUserSymbol = SetUserSymbol;
  Symbols.UpdateSymbolOrder = UpdateSymbolOrder;
  Symbols.SearchSymbolNames = SearchSymbolNames;
  Symbols.SourceModuleFileName = SourceModuleFileName;

  Symbols.SymbolLabelForAddress = SymbolLabelForAddress;
  Symbols.SourceLineAt = BreakpointSourceLineAt;
  Symbols.FunctionAt = BreakpointFunctionAt;
  Symbols.NamesKeepUnderscores = NamesKeepUnderscores;

  Symbols.NearestGlobalSymbol = NearestGlobalSymbol;
  Symbols.StaticVariableAt = StaticVariableAt;
  Symbols.LocalVariable = LocalVariable;
  Symbols.FormatAddressLabel = DisasmAddressLabel;
  Symbols.FrameLabel = FormatAddressLabel;

  SetCommandHandler(kSymbolListingToken, ListSymbolTables);
}
