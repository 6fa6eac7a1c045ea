// Text buffers shared across the engine and with the window side.
#pragma once
#include <cstddef>

// TextExchangeBuffer, PendingInput, ProgramDirectory with their sizes, and CopyText:
// engine/settings/shared_buffers_facade.h.
#include "engine/settings/shared_buffers_facade.h"

constexpr size_t kCommandLineBufferSize = 1024;
constexpr size_t kFileIoBufferSize = 4096;
constexpr size_t kPendingInputBufferSize = 1024;

extern char InputLineBuffer[kCommandLineBufferSize];      // the line being executed
extern char CommandLineBuffer[kCommandLineBufferSize];    // the copy the argument readers parse
extern unsigned char FileIoBuffer[kFileIoBufferSize];     // the engine's one file buffer
extern char PendingInputBuffer[kPendingInputBufferSize];
