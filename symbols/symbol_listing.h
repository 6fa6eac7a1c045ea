// The X command: listings of the symbol database's tables for looking at what a load produced.
//   X [%%GLOBAL%%] [pattern]   the global symbols in address order (with their types)
//   X %%LOCAL%%                every scope record
//   X %%CHAIN%%                every type slot with the first bytes of its record
//   X %%LINE%%                 every module with its line records
#pragma once

void ListSymbolTables();
