// The symbol database as a whole: set-up at engine start, the table reset and the reset before a
// full program load, which keeps the pool-held data of other components through their hooks.
#pragma once
#include <cstdint>

// Set when a load stopped because the symbol memory ran out; type and scope queries then
// answer as if empty.
extern uint16_t SymbolPoolFull;

// What ResetSymbolDatabase asks of the components that keep data in the pool: the state file is
// saved before the pool is emptied and read back after it (it refills what it keeps there), the
// I/O register database swaps its pages out and in. A null slot is a component with nothing in
// the pool. ResetSourceViews is the table reset's own last step: the code pane forgets the file
// it shows, the source reader its located files and its ring of lines (they name modules and
// files of the tables being emptied).
struct SymbolResetHooks {
  void (*SaveStateFile)();
  void (*SwapOutIoDatabase)();
  void (*SwapInIoDatabase)();
  void (*LoadStateFile)();
  void (*ResetSourceViews)();
};
extern SymbolResetHooks SymbolReset;

// At start-up, with the page limit P of the -B option: sets the capacity table and empties
// every table.
void InitSymbolTables(uint32_t page_limit);
bool SymbolTablesReady();
// Frees every page and empties every table.
void ResetSymbolTables();
// The reset before a full load and at the target environment's set-up.
void ResetSymbolDatabase();
