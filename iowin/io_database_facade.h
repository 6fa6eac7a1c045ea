// What the I/O register window does with the database beyond its storage: opening and closing
// it with the window, the current item's register read and write, a typed number, the definition
// file's name and the layout elements' text. The database implements it; the window side
// includes it through engine/window_side.h (the storage's part:
// iowin/defs/io_definitions_facade.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "iowin/defs/io_records.h"

// --- Opening and closing (iowin/io_database.h) ---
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

// --- The current item's register (iowin/io_register_access.h; its results, IoAccessResult:
//     iowin/defs/io_records.h) ---
// Reading the current item (a copy of its node): a register with kIoItemNoAutoRead is read only
// when `now` is set (the user's explicit read); the read goes to the second address when the
// register has one. Done: the value is the register's and no longer unknown. Not done: the
// value is marked unknown. Returns the access result (kIoAccessDone also when nothing was to be
// read).
int ReadIoItemValue(IoItemNode* node, bool now);
// Writing the current item: at its address, and at its second address when it has one;
// without one the value is read back from the address (a failed read-back marks the value
// unknown), except for a register marked N (kIoItemNoAutoRead), which a read would change: its
// value is then unknown until the user reads it. Returns the first failing write's result.
int WriteIoItemValue(IoItemNode* node);
