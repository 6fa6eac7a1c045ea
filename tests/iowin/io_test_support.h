// Test support of the I/O definition reader: a definition text preprocessed and parsed the way
// the database's open does it, without the engine, and look-ups by item name.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "iowin/defs/io_records.h"

namespace iotest {

// The board's peripheral I/O base of the run set-up.
constexpr uint32_t kIoBase = 0xFFFFF000;

// Empties the database (every page dropped) and the lexer, as at the program's start.
void FreshIoDatabase();
// Preprocesses `text` with "Z850UZO1" (and "CPUID_0045") predefined and parses it; returns the
// visible line count (0 on error).
uint16_t LoadIoText(std::string_view text, uint32_t io_base = kIoBase);
// The run set-up's definition file, as the repository holds it.
std::string RunDefinitionFile();
// The index of the item named `name` (0 when none), searched over every item.
uint16_t FindIoItem(std::string_view name);
std::string IoString(IoStringId id);
// "code/value@line" of the error record, for readable comparisons.
std::string IoErrorText();

}  // namespace iotest
