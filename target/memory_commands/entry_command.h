// Memory entry: the E command family (E, EB, EW, ED, ES, EL, ET), interactive (the value at the
// address is shown and a new one typed, unit by unit) or from a value list on the command line,
// and the value-list parser shared with the fill and search commands.
#pragma once
#include <cstdint>

constexpr int kMaxDataListValues = 16;

// Values of one list: B, W, D in the low 32 bits; S the float's bits; L and T the double's bits.
struct DataList {
  uint64_t value[kMaxDataListValues];
  int count;
};

extern uint32_t EntryAddress;  // the E command's current address, kept between commands

// E family (token 0xB0).
void EntryCommand();
// The interactive entry from `address` (SizeLetter gives the unit).
void EnterMemory(uint32_t address);
// Parses the list at CommandCursor (engine error 1 when it does not parse) and writes it with
// verified writes from `address` (engine error 8 at a read-back difference). Returns the address
// behind the stored values.
uint32_t StoreValueList(uint32_t address);
// Up to 16 values of SizeLetter at CommandCursor, separated by one character each, ending at '/'
// or the end; B also takes 'text' (up to 16 characters). A 17th value, a bad value or a missing
// quote sets CommandError. Returns the number of values.
int ParseDataList(DataList* list);
// Bytes one entry unit of the letter takes (T: an 8-byte double, like L).
int EntryUnitBytes(uint16_t letter);
// The Memory window's entry of the value list `text` in `radix` (16 or 10) at the address and
// in the unit of `record` (a MemoryEntryRecord): the address is checked before anything is
// written, each value written verified. Returns the bytes written; errors abort with the
// engine error (bad value, outside the map, verify).
int EnterWindowMemoryValues(const char* text, uint32_t radix, uintptr_t record);
