// The scopes of the DWARF 2 reader: compilation units, functions (and inlined subroutines),
// lexical blocks and variables become scope records, global symbols get their types, and with
// -XGX the units' compilation directories are kept.
#pragma once
#include <cstdint>

#include "symbols/readers/dwarf_entry.h"
#include "symbols/storage/type_records.h"

bool HandleCompileUnit(const DwarfEntry& entry);
// A subprogram or inlined subroutine: its function record goes to `out`; a discarded one (-XG at
// address 0) writes nothing and starts a skip over its children.
bool HandleFunction(const DwarfEntry& entry, uint32_t key, bool has_children,
                    TypeRecordWriter& out);
// The end of a subprogram's children: its parameter count goes into its stored record
// `function`.
void FinishFunction(TypeIndex function, uint32_t parameter_count);
bool HandleLexicalBlock(const DwarfEntry& entry);
// A variable or formal parameter; a declaration without location writes its alias record to
// `out`.
bool HandleVariable(const DwarfEntry& entry, TypeRecordWriter& out);
