// Text labels of addresses: a symbol's name with the offset from it, optionally behind the file,
// line and address of the source line that holds the address. Used by the disassembler, the
// data windows, dumps, breakpoints and the stop report.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/symbol_services.h"
#include "symbols/storage/name_pool.h"

// kAddressLabelSize and the highlight bytes kLabelHighlightStart, kLabelHighlightEnd:
// engine/symbol_services.h.

// Builds a label and returns it (valid until the next label). While the engine coroutine runs
// or a line request is active, the name is enclosed in the highlight bytes. `with_line` puts
// "file:line : address " in front (or eighteen blanks when no module holds the address); a
// nonzero offset follows as '+' or '-' and its magnitude in upper-case hexadecimal.
const char* FormatAddressLabel(NameHandle name, uint32_t offset, bool with_line, uint32_t address);
// The label of the nearest symbol at or below an address; without `allow_offset` only a
// symbol exactly there. Null when none.
const char* SymbolLabelForAddress(uint32_t address, bool allow_offset);
// The label of the variable FindLocalVariable finds; null when none.
const char* LocalVariableLabel(uint32_t pc, uint32_t value, uint16_t selector);
