// The shared text buffers a window side uses: the texts it exchanges with the engine, the input
// it hands the engine as typed keys, the program's folder, and the bounded copy. The shared
// buffers implement it; the window side includes it through engine/window_side.h.
#pragma once
#include <cstddef>

constexpr size_t kTextExchangeBufferSize = 16384;
constexpr size_t kProgramDirectorySize = 256;

extern char TextExchangeBuffer[kTextExchangeBufferSize];  // texts between window side and engine
extern const char* PendingInput;  // text read as typed keys before any key; null when none
// The folder of the running program file with its '/' ("" when unknown): the files that come
// with the program (the I/O definitions, the help file, the plug-in) are looked for there.
extern char ProgramDirectory[kProgramDirectorySize];

// Bounded copy of a NUL-terminated text: at most size-1 bytes and always terminated.
// Returns false when the text had to be cut.
bool CopyText(char* destination, size_t size, const char* source);
