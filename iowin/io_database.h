// The I/O register database as the I/O register window sees it: opening the chip's definition
// file (read whole, preprocessed and parsed in memory), the item tree and its visible lines,
// body loads, help reading, register access, number input and the layout placeholder.
//
// Everything below the window: the database keeps no window state. The tree, body and help
// operations come from the reader (iowin/defs/); the operations here reach the engine (host
// files, the configuration's I/O base and environment id, the argument readers) and run under
// the database's guard (iowin/io_guard.h).
//
// The pages are the reader's (iowin/defs/io_store.h): host memory today; to keep them in the
// symbol database's block pool, install the pool's block allocation with InstallIoPageSource
// and have the pool's reset call SwapOutIoDatabase before it empties the pool and
// SwapInIoDatabase after.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/shared_buffers.h"
#include "iowin/defs/io_format.h"
#include "iowin/defs/io_help.h"
#include "iowin/defs/io_parser.h"
#include "iowin/defs/io_records.h"
#include "iowin/defs/io_store.h"
#include "iowin/defs/io_tree.h"
#include "iowin/io_register_access.h"

// The definition file is looked for in ProgramDirectory (engine/shared_buffers.h; empty: the
// working directory).
inline constexpr char kIoDefinitionFileName[] = "ZVNZ850UZO1.IO";
// Definition files larger than this are refused with kIoErrorNoMemory.
constexpr uint32_t kIoDefinitionFileLimit = 4u << 20;
// The most characters of a typed number, and of the layout elements' text.
constexpr size_t kIoNumberTextLimit = 100;
constexpr size_t kIoLayoutTextChars = 8;

// The definition file of the board's chip (EnvironmentId): every id gives "ZVNZ850UZO1.IO".
const char* IoDefinitionFileName();

// Reads ProgramDirectory + IoDefinitionFileName() again: error record cleared, file read,
// preprocessed with "Z850UZO1" and "CPUID_nnnn" (the environment id) defined, and parsed.
// Returns the visible line count, 0 on error (the error record says which).
uint16_t OpenIoDatabase();
// Lets the preprocessed text go (the I/O window is destroyed).
void CloseIoDatabase();

// A number typed in the detail pane (at most kIoNumberTextLimit characters): radix 16 as an
// engine expression in the current default radix, any other radix decimal unless the text
// carries a radix prefix. Returns 0 with *value set, or 1 when the text is not a number.
int EvaluateIoNumber(const char* text, int radix, uint32_t* value);

// The value source of layout elements: one placeholder text shared by every element number,
// "12345678" at first, at most kIoLayoutTextChars characters. Both return 0 (success).
int ReadIoLayoutText(uint16_t element, char* buffer, size_t size);
int WriteIoLayoutText(uint16_t element, const char* text);
