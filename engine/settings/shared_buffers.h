// Text buffers shared across the engine and with the window side.
#pragma once
#include <cstddef>

constexpr size_t kCommandLineBufferSize = 1024;
constexpr size_t kTextExchangeBufferSize = 16384;
constexpr size_t kFileIoBufferSize = 4096;
constexpr size_t kPendingInputBufferSize = 1024;
constexpr size_t kProgramDirectorySize = 256;

extern char InputLineBuffer[kCommandLineBufferSize];      // the line being executed
extern char CommandLineBuffer[kCommandLineBufferSize];    // the copy the argument readers parse
extern char TextExchangeBuffer[kTextExchangeBufferSize];  // texts between window side and engine
extern unsigned char FileIoBuffer[kFileIoBufferSize];     // the engine's one file buffer
extern char PendingInputBuffer[kPendingInputBufferSize];
extern const char* PendingInput;  // text read as typed keys before any key; null when none
// The folder of the running program file with its '/' ("" when unknown): the files that come
// with the program (the I/O definitions, the help file, the plug-in) are looked for there.
extern char ProgramDirectory[kProgramDirectorySize];

// Bounded copy of a NUL-terminated text: at most size-1 bytes and always terminated.
// Returns false when the text had to be cut.
bool CopyText(char* destination, size_t size, const char* source);
