// How the debug readers give a global symbol its type: through the symbol at exactly the
// address of the function or variable they read.
#pragma once
#include <cstdint>

#include "symbols/storage/type_records.h"

// The global symbol at exactly `address` gets `type`. Several symbols can share an address (the
// linker's own symbols such as "__bss_start" or "_edata" stand at the first .bss variable): the
// one whose name a search for `name` finds (FindSymbolByName's mode 0 rule, so "count" finds
// "_count") is taken; without such a one, or without a name, the last of them in the address
// order. Returns `type`, or 0 when no symbol has that address. The symbols must be sorted.
TypeIndex AttachSymbolTypeAt(TypeIndex type, uint32_t address, const char* name);
// The global symbol at exactly `address` that a search for `name` finds gets `type`; returns
// `type`, or 0 when no symbol of that name stands there.
TypeIndex AttachNamedSymbolTypeAt(TypeIndex type, uint32_t address, const char* name);
