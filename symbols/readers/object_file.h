// The object file a reader works on, and what the load command tells the readers.
//
// The file is read into memory whole when it is opened; the readers take it apart through byte
// cursors over its ranges, never by raw offsets. Four handles with a position each read it, so
// that headers, string tables and section contents can be read alternately: handle 0 headers,
// section and symbol tables; 1 string tables, abbreviations and line tables; 2 section contents
// for the download; 3 the magic number and the COFF headers. What is read through handles 1 and
// 2 counts towards the transfer's progress (transfer_progress.h); once the transfer has been
// cancelled nothing more is read.
//
// The readers see no files of their own: the load command installs the file services
// (ObjectFiles) that read a whole file and look up an environment value.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/byte_cursor.h"

// LoadVariant bits, from the letter that ends the load keyword.
inline constexpr uint16_t kLoadFull = 0;        // L
inline constexpr uint16_t kLoadCodeOnly = 1;    // LP: program code only, no symbol work
inline constexpr uint16_t kLoadNoDownload = 4;  // LS: symbols only; nothing written, PC kept
inline constexpr uint16_t kLoadKeepTables = 8;  // LA: the symbol database is kept
extern uint16_t LoadVariant;

// The tool chain of the program (the engine's CompilerKind), copied here by the load command.
extern uint16_t LoaderCompilerKind;
inline constexpr uint16_t kToolChainC = 1;           // -XC
inline constexpr uint16_t kToolChainVdebug = 3;      // -XN: .vdebug sections
inline constexpr uint16_t kToolChainGnu = 4;         // -XG, -XGX
inline constexpr uint16_t kToolChainCw = 5;          // -XCW: ELF code by program headers
inline constexpr uint16_t kToolChainAssembler = 16;  // -X alone, and the default
// -XGX (the engine's StripModulePaths with the -XG tool chain), copied here by the load command:
// the line readers give each module the directory its source was compiled in.
extern uint16_t LoaderModuleDirectories;

// Flags of LoadElfFile and LoadCoffFile.
inline constexpr uint16_t kReadSymbols = 1;       // symbols and debugging information
inline constexpr uint16_t kHandlesOpen = 0x8000;  // the object file is open already

// Object file handles.
inline constexpr int kHandleHeaders = 0;
inline constexpr int kHandleStrings = 1;
inline constexpr int kHandleContents = 2;
inline constexpr int kHandleMagic = 3;
inline constexpr int kObjectFileHandleCount = 4;

// The largest object file taken (the progress counts its size in 32 bits).
inline constexpr uint32_t kMaxObjectFileBytes = 0x40000000;
// The memory a closed file keeps at most for the next one.
inline constexpr uint32_t kKeptObjectFileBytes = 0x100000;
// The granularity of the string-table reads; a longer string is cut to it.
inline constexpr uint32_t kStringTableWindowBytes = 4096;

struct ObjectFileServices {
  // The whole file; false when it cannot be opened or read, or is larger than
  // kMaxObjectFileBytes.
  bool (*read_file)(const char* name, std::vector<uint8_t>* bytes);
  // The value of an environment variable; false when it is not set.
  bool (*environment_value)(const char* name, std::string* value);
};
extern ObjectFileServices ObjectFiles;
// The defaults: no file can be opened, no variable is set.
void ResetObjectFileServices();

// Reads the file into memory and puts the four handles at its start; the progress total becomes
// its size and the bytes done 0. False when it cannot be read.
bool OpenObjectFile(const char* name);
// Closes the file (every reader closes on every path); the memory of a file larger than
// kKeptObjectFileBytes is given back, a smaller one's is kept for the next file.
void CloseObjectFile();
bool ObjectFileIsOpen();
uint32_t ObjectFileSize();

// Positions a handle at base + offset from the start of the file (a position beyond the end
// reads nothing).
void SeekObjectFile(int handle, uint32_t offset, uint32_t base = 0);
uint32_t ObjectFilePosition(int handle);
// The next `count` bytes at the handle's position as a cursor of their own, and the handle moves
// behind them. Near the end the cursor holds what is left (fewer bytes), so reading a whole
// record from it fails; once the transfer is cancelled it is empty.
vsupport::ByteCursor ReadObjectBytes(int handle, uint32_t count);
// True when [offset, offset + size) lies inside the file.
bool ObjectRangeInFile(uint32_t offset, uint32_t size);
// A cursor over [offset, offset + size) of the file, not counted as progress; an empty cursor
// with its error set when the range is not inside the file.
vsupport::ByteCursor ObjectFileRange(uint32_t offset, uint32_t size);

// The current string table: a range of the file (a section's offset and size).
void SetStringTable(uint32_t offset, uint32_t size);
// The zero-terminated string at `offset` of the current string table, read through handle 1 in
// windows of kStringTableWindowBytes; it stays valid until the next call. A string that runs to
// the end of its table, or is longer than the window, is cut there and terminated. Null when the
// offset lies outside the table.
const char* ReadStringTableEntry(uint32_t offset);

// Every word of the object file back to its start (a new engine, tests).
void ResetObjectFile();
