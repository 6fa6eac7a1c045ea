// The register arithmetic and the texts of the detail pane: bit columns, field values packed
// from and deposited into a register value, the input formats of value fields, and the texts
// of the data, the value names, the display formats and the layout elements.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/window_side.h"

// 8, 16 or 32 bits for a register of 1, 2 or 4 bytes; any other size counts as 4.
int IoRegisterBits(uint16_t size);
// The column of `bit` in the mask and bit rows (from column 37, most significant bit first, a
// blank before bits 3, 7, 11, ... 27), and the bit at a column (-1 for a blank or none).
int IoBitColumn(int bit, int bits);
int IoBitAtColumn(int column, int bits);

// A header row of the register view (CP932) with a mask written over it from column 37: `mark`
// for each bit of `mask` that is set, '-' for the others, most significant bit first, and a
// blank in the column before bits 3, 7, ... 27. A double-byte character of the row that the
// mask cuts in two (its lead byte before column 37, or its trail byte after the mask) leaves a
// blank for its remaining half.
std::string IoMaskRow(std::string row, uint32_t mask, int bits, char mark);

// The register bits of `mask`, packed towards bit 0 in their order (the lowest mask bit becomes
// bit 0), and the reverse: `field_value`'s bits from bit 0 up into the mask's bits from the
// lowest up. Both walk the 32 bits one by one, never shifting by 32.
uint32_t PackIoField(uint32_t value, uint32_t mask);
uint32_t DepositIoBits(uint32_t value, uint32_t mask, uint32_t field_value);

// A value field's input format: the first character "H" radix 16, "D" radix 10; ":low-high"
// (low <= high < 32) sets shift low and a mask of high - low + 1 ones. Anything else: radix 16
// (unless "D"), shift 0, every bit.
struct IoInputFormat {
  uint16_t radix = 16;
  uint16_t shift = 0;
  uint32_t mask = 0xFFFFFFFFu;
};
IoInputFormat ParseIoInputFormat(const char* format);
// The mask of `bytes` bytes (1: 0xFF, 2: 0xFFFF, else every bit).
uint32_t IoSizeMask(uint16_t size);

// The data of the register as the header shows it: two hexadecimal digits per byte, or two
// question marks per byte while it has not been read.
std::string IoDataText(const IoItemNode& item);
// "%02lX", "%04lX" or "%08lX" of the value by its size in bytes (1, 2, else 4).
std::string IoHexText(uint32_t value, uint16_t bytes);
// The title lines of a field's packed title list.
std::vector<std::string> IoTitleLines(IoStringId title_list);
// The field's first value name whose value is `value`, -1 when none.
int MatchingIoValueName(const IoFieldRecord& field, uint32_t value);
std::string IoValueNameText(uint16_t index);
// The text of a flag value that has no name (CP932).
const std::string& IoReservedValueText();
// `value` through the field's display format (the database's formatter).
std::string IoFieldValueText(const IoFieldRecord& field, uint32_t value);
// A layout element's text cut to its width and filled with blanks to it.
std::string IoLayoutElementText(uint16_t number, uint16_t width);
// The current item's selected field record (null when it has none).
IoFieldRecord* SelectedIoField();
