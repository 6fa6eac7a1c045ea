// The memory dump: the D command family (D, DB, DW, DD, DS, DL, DT, DA), its continuation by the
// next-line key, and the line provider of the Memory window. Lines are formatted once, here,
// and go wherever console output goes (the console, or a window's line under LineCapture).
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/window_records.h"
#include "target/memory_commands/dump_character.h"
#include "target/memory_commands/dump_continuation.h"
#include "target/memory_commands/memory_facade.h"

// Radix index: also the first index of the format table.
enum DumpRadix : uint16_t { kDumpRadixHex = 0, kDumpRadixDecimal = 3, kDumpRadixOctal = 6 };

constexpr int kMaxDumpUnits = 32;        // units per line of B, W, D
constexpr int kMaxAsciiDumpUnits = 128;  // bytes per line of A
constexpr int kDumpLineBytes = 256;      // the most bytes one line reads

// Dump type of FormatDumpLine.
constexpr int kDumpConsole = 0;
constexpr int kDumpConsoleLabel = 1;
constexpr int kDumpWindow = 2;
constexpr int kDumpWindowMark = 128;  // + the mark

// DumpViewState: engine/window_records.h.
extern DumpViewState DumpCommandState;

// The format of radix index + size index (0 byte, 1 half-word, 2 word), and its units per line.
const char* DumpFormat(int radix, int size_index);
int DumpUnitsPerLine(int radix, int size_index);

// D family (token 0xA3).
void DumpCommand();
// Reads the dump arguments behind the command word's first letter: mode 0 the command (prints
// and keeps DumpCommandState), mode 1 a view (stores MemoryViewState). Errors abort with engine
// error 0.
void ParseDumpArguments(int mode);
// Prints lines from start up to end (SizeLetter gives the unit); returns the next address.
uint32_t DumpMemoryRange(uint32_t start, uint32_t end, uint16_t radix, const char* format,
                         uint16_t units, int type);
// One line at the address; returns the next address (address - 1 when the address lies outside
// the memory map while a command runs: error 108 was printed).
uint32_t FormatDumpLine(uint32_t address, uint16_t radix, const char* format, uint16_t units,
                        int type);
// One line of `view` at `address` captured into buffer (at most size - 1 characters) in the
// dump type `type`, under a trap of its own; the line feed of the console forms is left out.
void CaptureDumpLine(char* buffer, size_t size, uint32_t address, const DumpViewState& view,
                     int type);

// The next address of D without a start (INIT puts it at the PC).
void SetDumpPosition(uint32_t address);
// The next-line key after a dump (ContinueLastListing): one more line at the saved address.
bool ContinueDump();

// The ASCII column: printable bytes as they are, others as '.', a Shift-JIS pair in two cells.
class DumpAsciiColumn {
 public:
  void Put(uint8_t byte);
  const char* text() const { return text_; }

 private:
  char text_[kDumpLineBytes + 1] = {};
  size_t length_ = 0;
  uint8_t lead_ = 0;  // a held lead byte (its cell shows '.')
};
