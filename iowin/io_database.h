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

#include "engine/settings/shared_buffers.h"
#include "iowin/defs/io_format.h"
#include "iowin/defs/io_help.h"
#include "iowin/defs/io_parser.h"
#include "iowin/defs/io_records.h"
#include "iowin/defs/io_store.h"
#include "iowin/defs/io_tree.h"
#include "iowin/io_database_facade.h"
#include "iowin/io_register_access.h"

// The definition file is looked for in ProgramDirectory (engine/settings/shared_buffers.h; empty:
// the working directory).
inline constexpr char kIoDefinitionFileName[] = "ZVNZ850UZO1.IO";
// Definition files larger than this are refused with kIoErrorNoMemory.
constexpr uint32_t kIoDefinitionFileLimit = 4u << 20;
// The most characters of a typed number, and of the layout elements' text.
constexpr size_t kIoNumberTextLimit = 100;
constexpr size_t kIoLayoutTextChars = 8;

// The window's operations (IoDefinitionFileName, OpenIoDatabase, CloseIoDatabase,
// EvaluateIoNumber, ReadIoLayoutText, WriteIoLayoutText): iowin/io_database_facade.h.
