// What the Stack and Back-trace windows read of the unwinder: their lines and the Stack window's
// options. The unwinder implements it; the window side includes it through engine/window_side.h.
#pragma once
#include <cstddef>
#include <cstdint>

// The Stack window's options (bits in target/unwind/stack_lines.h).
extern uint16_t StackWindowOptions;

// Line n: " SP", "+%3x" of 4n (four blanks for n = 0), with kStackShowAddresses the address in
// brackets, " : " and the word at SP + 4n ("FFFFFFFF" while the target runs, "????????" when it
// cannot be read), with kStackShowSymbols a blank and the word's label. Nothing while an error
// is pending. At most size - 1 characters.
void FormatStackWindowLine(char* buffer, size_t size, int n);

// Walks the call chain into BacktraceLineBuffer (at most 159 frames); the number of lines. 0
// while the target runs in the background and at assembler level.
int RebuildBacktrace();

// Line n of the last RebuildBacktrace into buffer (at most size - 1 characters); an empty text
// past the end.
void GetBacktraceLine(char* buffer, size_t size, int n);
