// What a window reads of the symbol tables: whether the loaded program gave source modules, and
// the plug-in's look-ups of symbols and source lines. The symbol tables implement it; the window
// side includes it through engine/window_side.h.
#pragma once
#include <cstddef>
#include <cstdint>

// A module was made since the last reset: without one the code windows offer neither the source
// view nor the module list.
extern uint16_t HasSourceModules;

// FindSymbolByName in mode 0: 1 and the address when found, else 0.
int LookupSymbolAddress(const char* name, uint32_t* address);
// The symbol FindSymbolBelow finds: 1 with its stored name (cut to size - 1 bytes, always
// terminated) and its address, else 0 with neither touched.
int SymbolNameBelow(uint32_t address, char* name, size_t size, uint32_t* symbol_address);

// The file name and line of the line record starting exactly at an address; null otherwise.
// The name stays valid until the next call.
const char* AddressToSourceLine(uint32_t address, uint32_t* line);
// The file and line of the record at or below an address in the module that holds it; null
// when no module holds it.
const char* AddressToNearestLine(uint32_t address, uint32_t* line);
