// Set-up and resets of the symbol database.
#include "symbols/storage/symbol_database.h"

#include "symbols/storage/modules_lines.h"
#include "symbols/storage/name_pool.h"
#include "symbols/storage/page_pool.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/storage/type_records.h"

// Empties the symbol tables in one fixed order and wraps that reset in optional hooks, so that
// components with data in the pool can put it aside first and bring it back afterwards.
uint16_t SymbolPoolFull = 0;
SymbolResetHooks SymbolReset = {nullptr, nullptr, nullptr, nullptr, nullptr};

namespace {
bool g_ready = false;

void Call(void (*hook)()) {
  if (hook) hook();
}
}  // namespace

void InitSymbolTables(uint32_t page_limit) {
  // Has to come first, because the table resets reserve their block lists from PoolCapacity.
  InitPagePool(page_limit);
  g_ready = true;
  ResetSymbolTables();
}

bool SymbolTablesReady() { return g_ready; }

void ResetSymbolTables() {
  CodeRangeStart = 0;
  CodeRangeSize = 0;
  EmptyPoolPages();
  ResetSymbolTable();
  ResetModuleTables();
  ResetTypeTable();
  ResetScopeTable();
  ResetNamePool();
  // While this is set, TypeSize answers 0 for every type record.
  SymbolPoolFull = 0;
  Call(SymbolReset.ResetSourceViews);
}

void ResetSymbolDatabase() {
  Call(SymbolReset.SaveStateFile);
  Call(SymbolReset.SwapOutIoDatabase);
  ResetSymbolTables();
  Call(SymbolReset.SwapInIoDatabase);
  Call(SymbolReset.LoadStateFile);
}
