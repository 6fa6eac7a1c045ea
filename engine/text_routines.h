// Small memory and string routines shared by the whole engine, and the cell-row helpers of the
// character screen (a cell row alternates character and attribute bytes).
#pragma once
#include <cstddef>
#include <cstdint>

struct ConsoleCell;

// Overlap-safe copy; note the order: source first, then destination, then count.
void CopyBytes(const void* source, void* destination, size_t count);
// The same with a 16-bit count.
void CopyBytes16(const void* source, void* destination, uint16_t count);
void FillBytes(void* destination, uint8_t value, size_t count);
// Writes `value` into `count` bytes two apart (destination[0], [2], [4], ...): fills the
// characters or the attributes of a cell row.
void FillAlternateBytes(void* destination, uint8_t value, size_t count);
// Copies `count` characters into the character bytes of a cell row; attributes are kept.
void CopyToCellCharacters(ConsoleCell* cells, const char* text, size_t count);
// Copies the character bytes of `count` cells out into a text of `size` bytes: at most
// size - 1 characters and a NUL. Returns the number copied.
size_t CopyFromCellCharacters(char* text, size_t size, const ConsoleCell* cells, size_t count);

size_t TextLength(const char* text);
// Appends as much of `source` as fits into the `size`-byte text at `destination` (always
// NUL-terminated). Returns false when the text had to be cut.
bool AppendText(char* destination, size_t size, const char* source);
// <0, 0, >0 as the unsigned bytes of a and b compare.
int CompareText(const char* a, const char* b);
// The same after upper-casing ASCII letters (other bytes, CP932 included, compare as they are).
int CompareTextIgnoringCase(const char* a, const char* b);

// Colour mode hooks of the text screen: the screen always has colour, so nothing to do.
void EnterColourMode();
void LeaveColourMode();
