// The value printer: shows a ValueRecord according to its type (integers in decimal and
// hexadecimal, characters quoted with escapes, strings behind character pointers, floating
// values, enums by name, bit fields, pointers, structs, unions, classes and arrays), or, in its
// fetch mode, reads the value for the evaluator instead.
//
// All output goes through ConsolePutChar, so the data windows get their lines by capturing it
// (BeginOutputCapture). The first value a print call meets describes itself in InspectRequest
// and LastInspectedItem, which the watch, local and inspector windows use to expand it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/screen.h"
#include "symbols/storage/type_records.h"
#include "symbols/value_record.h"

// Print modes.
constexpr uint16_t kPrintListing = 0;  // "?", the Watch and Local lines, the window lines
constexpr uint16_t kPrintCompact = 1;  // elements and members inside a one-line aggregate
constexpr uint16_t kPrintFetch = 2;    // no output: the value goes into the record

// InspectRequest modes.
constexpr uint16_t kInspectNone = 0;
constexpr uint16_t kInspectScalar = 1;  // scalar, enum or function
constexpr uint16_t kInspectPointer = 2;
constexpr uint16_t kInspectStruct = 3;  // struct, union or class
constexpr uint16_t kInspectArray = 4;

// The longest string a pointer's InspectRequest count takes.
constexpr uint16_t kInspectStringLimit = 200;

// Where a member walk starts: the struct's record and its member-list cursors.
struct MemberListPosition {
  TypeIndex record;
  MemberListCursors cursors;
};

// What the first value of a print call was, for the windows that expand it.
struct InspectRequestType {
  uint16_t mode;   // kInspect...; 0 until a value fills it
  uint16_t count;  // pointer: 1 or the string's length; struct: members shown
  uint16_t word;   // an enum's underlying type (low 16 bits); a struct's member count
  ValueRecord value;
  MemberListPosition members;  // structs
  uint32_t total_size;         // arrays
  uint32_t element_size;       // arrays
};
extern InspectRequestType InspectRequest;

// Where the first printed value lives; register_number kNoInspectedItem: nothing remembered.
constexpr uint16_t kNoInspectedItem = 0xFFFF;
struct LastInspectedItemType {
  uint32_t address;
  bool in_register;
  uint16_t register_number;
};
extern LastInspectedItemType LastInspectedItem;

// A line captured from console output: LineCapture stores at most ScreenColumns - 1 characters
// and the terminating NUL.
constexpr size_t kCaptureLineSize = kScreenBufferColumns;
using CaptureLine = char[kCaptureLineSize];

// Points LineCapture at the line, clears CommandError and the InspectRequest mode, and marks
// LastInspectedItem empty.
void BeginOutputCapture(CaptureLine& line);
// Terminates the captured text and stops capturing (also every abort: AbortWithError).
void EndOutputCapture();

// Prints the value (modes 0 and 1; the record is left as it is) or fetches it into the record
// (mode 2). Reads made for printing leave TargetAccessError as it was.
void PrintValue(ValueRecord* value, uint16_t mode);

// The value class of a base code 0 to 15 (char 2, short 4, int 6, ..., bool 3, void 1); codes
// 10 to 13 have none and end the command with the internal error.
int ValueClass(uint32_t code);

// True when the line being printed is full: the cursor column has reached ScreenColumns, an
// active capture holds its ScreenColumns - 1 characters, or this print call has written a whole
// line's worth of characters where neither shows it (echo off, another region).
bool PrintLineFull();

// The printer's state back to its start (ResetModuleState).
void ResetValuePrinting();
