// Global symbols typed by the debug readers.
#include "symbols/readers/symbol_typing.h"

#include "symbols/storage/symbol_table.h"

namespace {

// The symbol at exactly `address` named `name` (null when there is none), and the last symbol
// at that address in the order (null when no symbol stands there).
SymbolRecord* SymbolsAt(uint32_t address, const char* name, SymbolRecord** last_there) {
  *last_there = nullptr;
  const uint32_t last = FindSymbolBelow(address);
  for (uint32_t position = last; position-- > 0;) {
    SymbolRecord* symbol = SymbolBySortedPosition(position);
    if (!symbol || symbol->address != address) break;
    if (!*last_there) *last_there = symbol;
    if (!name || !*name) break;
    if (SymbolNameMatches(name, SymbolNameText(*symbol), kFindDefault)) return symbol;
  }
  return nullptr;
}

}  // namespace

TypeIndex AttachSymbolTypeAt(TypeIndex type, uint32_t address, const char* name) {
  SymbolRecord* last = nullptr;
  SymbolRecord* named = SymbolsAt(address, name, &last);
  SymbolRecord* chosen = named ? named : last;
  if (!chosen) return 0;
  chosen->type = type;
  return type;
}

TypeIndex AttachNamedSymbolTypeAt(TypeIndex type, uint32_t address, const char* name) {
  SymbolRecord* last = nullptr;
  SymbolRecord* named = SymbolsAt(address, name, &last);
  if (!named) return 0;
  named->type = type;
  return type;
}
