// The object reader of every tool chain but -XN: it tells the file's format by its magic
// number. An ELF file is handed over to the ELF reader with the file already open; anything else
// is read as a COFF object file: its sections are written to the target, its symbol table gives
// the global symbols, the scope records (modules, functions, blocks and their variables) and the
// type records, its line numbers the source lines of the modules, and the PC goes to "__start".
//
// Every count, offset and index taken from the file is checked before it is used: the section,
// symbol and line-number tables lie in the file, auxiliary entries end inside the symbol table,
// tag and end indexes name entries of the table, names lie inside the string table. A file that
// fails a check is a bad format; nothing is written to the target before the section table has
// been checked as a whole.
#pragma once
#include <cstdint>

#include "symbols/readers/coff_reader.h"
#include "symbols/storage/type_records.h"

// flags: kReadSymbols (object_file.h). Result: a load result code.
int32_t LoadCoffFile(const char* name, uint16_t flags);

// The name of a symbol entry (the 8 inline characters, or the string-table name when the first
// four bytes are 0; a name beginning '.' is empty) without one leading '_' unless
// `keep_underscore`. False when the string-table offset lies outside the table.
bool CoffSymbolName(const CoffSymbol& symbol, bool keep_underscore, char* name, uint32_t size);
// The TypeIndex of a type word (base type, then the derivations from the innermost out, each a
// new pointer, function or array record); arrays take their dimensions from the auxiliary entry.
// kLoadTableFull when the pool or the slot table is full, kLoadBadFormat for a tag index outside
// the symbol table.
int32_t CoffTypeIndex(uint16_t n_type, const CoffSymbol& symbol, TypeIndex* type);
// The byte size of a member: base types by their size, struct, union and enum and arrays by the
// auxiliary size, pointers 4, functions 0.
uint32_t CoffMemberSize(uint16_t n_type, const CoffSymbol& symbol);

// The symbol pass over the whole symbol table (coff_symbols.cpp): a load result code.
int32_t CoffSymbolPass();
// The line numbers of one function from its first line entry (coff_lines.cpp). `base_line` is
// the function's first source line - 1. kLoadSuccess, or kLoadTableFull.
int32_t ReadFunctionLines(uint32_t line_pointer, uint32_t function_start, uint16_t base_line,
                          const char* file_name, bool* module_begun);

// Every word of the reader back to its start (a new engine, tests).
void ResetCoffReader();
