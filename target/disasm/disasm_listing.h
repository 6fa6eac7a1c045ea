// Listing lines of the disassembler (the U command and the code pane's disassembly) and the
// label lines printed above instructions that start a symbol.
#pragma once
#include <cstddef>
#include <cstdint>

#include "target/disasm/disassembler.h"

// The address of the next instruction to list; the listing commands use it as their position.
extern uint32_t CodeViewAddress;

// Room for a listing line: 21 columns of address and halfwords, then the instruction text.
constexpr size_t kDisassemblyLineSize = 21 + 201;

// Formats the listing line of the instruction at CodeViewAddress into `line` and advances
// CodeViewAddress past it; prints the line on the console unless `text_only` is set. Returns the
// line's length (the place of its NUL), so that a caller collecting lines needs no strlen.
// Columns: 0-7 the address, 9-12 hw1, 13-16 hw2 (blank for a one-halfword instruction),
// 17-18 ".." for three or four halfwords, the text from column 21.
// The engine's error word is left as ReportDisassemblyStatus leaves it.
size_t FormatDisassemblyLine(bool text_only, char* line, size_t size);

// What a command that shows a disassembled instruction leaves in CommandError: 0 after an
// instruction, 1 after "????" (no row matches), unchanged after "???" (unreadable memory).
void ReportDisassemblyStatus(DisasmStatus status);

// Starts a new console line with the label of `address` and ":"; 1 when a label was printed,
// 0 (and nothing printed) when the address has none.
int PrintAddressLabelLine(uint32_t address, bool allow_offset);
