// The detail pane's register arithmetic and texts.
#include "iowin/window/io_info_fields.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/qt/cells/cell_text.h"
#include "iowin/window/io_window_state.h"

// Converts between register bits, field values and screen columns, and makes the texts the pane
// shows. A field value is the bits under the field's mask packed to the right: PackIoField takes
// it out for display and name lookup, and DepositIoBits puts it back. IoBitColumn and
// IoBitAtColumn are inverses over the bit display, so drawing and hit tests must keep the same
// spacing. Text lengths are bytes, which equal cells in CP932.
int IoRegisterBits(uint16_t size) { return size == 1 ? 8 : size == 2 ? 16 : 32; }

int IoBitColumn(int bit, int bits) {
  const int position = bits - 1 - bit;
  // A blank follows every four bits. Bit 27 of 32 is position 4 and lands on 37 + 4 + 1 = 42; bit
  // 0 lands on 37 + 31 + 7 = 75.
  return 37 + position + position / 4;
}

int IoBitAtColumn(int column, int bits) {
  if (column < 37) return -1;
  const int offset = column - 37;
  // The fifth cell of a group is the blank: column 41 gives -1, while column 42 has offset 5,
  // position 4 and so bit 27 of 32.
  if (offset % 5 == 4) return -1;
  const int position = offset / 5 * 4 + offset % 5;
  return position < bits ? bits - 1 - position : -1;
}

std::string IoMaskRow(std::string row, uint32_t mask, int bits, char mark) {
  const size_t first = static_cast<size_t>(IoBitColumn(bits - 1, bits));
  const size_t end = static_cast<size_t>(IoBitColumn(0, bits)) + 1;
  if (row.size() < end) row.resize(end, ' ');
  // The characters of the row as written, found from its start (a trail byte can have a lead
  // byte's value): a pair across either edge of the mask loses its other half.
  for (size_t at = 0; at < row.size();) {
    const bool pair = IsCellLeadByte(static_cast<uint8_t>(row[at])) && at + 1 < row.size();
    if (pair && at < first && at + 1 >= first) row[at] = ' ';
    if (pair && at < end && at + 1 >= end) row[at + 1] = ' ';
    at += pair ? 2 : 1;
  }
  for (size_t column = first; column < end; ++column) row[column] = ' ';
  for (int bit = bits - 1; bit >= 0; --bit)
    row[static_cast<size_t>(IoBitColumn(bit, bits))] = ((mask >> bit) & 1u) != 0 ? mark : '-';
  return row;
}

// The mask need not be contiguous: `out` advances only on mask bits, lowest first. Value 0x10
// under mask 0x12 gives 2.
uint32_t PackIoField(uint32_t value, uint32_t mask) {
  uint32_t packed = 0, out = 1;
  for (uint32_t bit = 1; bit != 0; bit <<= 1) {
    if ((mask & bit) == 0) continue;
    if ((value & bit) != 0) packed |= out;
    out <<= 1;
  }
  return packed;
}

// Mask bits take successive bits of field_value, lowest first, and surplus bits of field_value are
// ignored: 0xA5 with mask 0xF0 and field value 0x13 gives 0x35.
uint32_t DepositIoBits(uint32_t value, uint32_t mask, uint32_t field_value) {
  uint32_t in = 1;
  for (uint32_t bit = 1; bit != 0; bit <<= 1) {
    if ((mask & bit) == 0) continue;
    if ((field_value & in) != 0)
      value |= bit;
    else
      value &= ~bit;
    in <<= 1;
  }
  return value;
}

namespace {

// A decimal number at *text (at least one digit, at most 2 digits' worth below 100).
bool TakeDecimal(const char** text, unsigned* number) {
  const char* p = *text;
  if (*p < '0' || *p > '9') return false;
  unsigned n = 0;
  while (*p >= '0' && *p <= '9') {
    n = n * 10 + static_cast<unsigned>(*p - '0');
    // Gives up long before a long run of digits could overflow. On failure neither *text nor
    // *number is written.
    if (n > 1000) return false;
    ++p;
  }
  *text = p;
  *number = n;
  return true;
}

}  // namespace

IoInputFormat ParseIoInputFormat(const char* format) {
  IoInputFormat result;
  if (!format || format[0] == '\0') return result;
  const char first = format[0];
  if (first == 'D' || first == 'd') result.radix = 10;
  // The radix is already set, so a missing or malformed range keeps it and leaves shift and mask
  // at their defaults.
  if (format[1] != ':') return result;
  const char* p = format + 2;
  unsigned low = 0, high = 0;
  if (!TakeDecimal(&p, &low) || *p != '-') return result;
  ++p;
  if (!TakeDecimal(&p, &high) || low > high || high >= 32) return result;
  const unsigned width = high - low + 1;
  result.shift = static_cast<uint16_t>(low);
  // D:4-7 has width 4 and gives shift 4 and mask 0xF. Width 32 needs its own case because shifting
  // a 32-bit value by 32 is undefined.
  result.mask = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u;
  return result;
}

uint32_t IoSizeMask(uint16_t size) {
  return size == 1 ? 0xFFu : size == 2 ? 0xFFFFu : 0xFFFFFFFFu;
}

std::string IoDataText(const IoItemNode& item) {
  const int bits = IoRegisterBits(item.size);
  const int digits = bits / 4;
  if ((item.flags & kIoItemValueUnknown) != 0) return std::string(static_cast<size_t>(digits), '?');
  return IoHexText(item.value, static_cast<uint16_t>(bits / 8));
}

std::string IoHexText(uint32_t value, uint16_t bytes) {
  char text[16];
  const unsigned long shown = value & IoSizeMask(bytes);
  if (bytes == 1)
    std::snprintf(text, sizeof text, "%02lX", shown);
  else if (bytes == 2)
    std::snprintf(text, sizeof text, "%04lX", shown);
  else
    std::snprintf(text, sizeof text, "%08lX", shown);
  return text;
}

std::vector<std::string> IoTitleLines(IoStringId title_list) {
  std::vector<std::string> lines;
  if (title_list == 0) return lines;
  char packed[kIoStringBufferBytes];
  GetIoString(title_list, packed, sizeof packed);
  const size_t length = std::strlen(packed);
  size_t at = 0;
  // Each entry is a length byte and its text; the list ends at a zero byte (or the buffer).
  while (at < length) {
    const size_t size = static_cast<uint8_t>(packed[at]);
    // An entry claiming more bytes than remain is cut to what is there, and `at` then passes
    // `length` and ends the loop. The bytes 3 A B C 2 D E give ABC and DE.
    const size_t take = std::min(size, length - at - 1);
    lines.emplace_back(packed + at + 1, take);
    at += 1 + size;
  }
  return lines;
}

int MatchingIoValueName(const IoFieldRecord& field, uint32_t value) {
  for (uint16_t index = field.first_value_name; index < field.value_name_end; ++index) {
    const IoValueName* name = GetIoValueName(index);
    if (!name) break;
    // The first match wins when two names share a value.
    if (name->value == value) return index;
  }
  return -1;
}

std::string IoValueNameText(uint16_t index) {
  const IoValueName* name = GetIoValueName(index);
  if (!name) return {};
  char text[kIoStringBufferBytes];
  return GetIoString(name->text, text, sizeof text);
}

const std::string& IoReservedValueText() {
  static const std::string text = CellTextFromUtf8("RFU/設定禁止");
  return text;
}

std::string IoFieldValueText(const IoFieldRecord& field, uint32_t value) {
  char format[kIoStringBufferBytes];
  GetIoString(field.display_format, format, sizeof format);
  char text[kIoStringBufferBytes];
  FormatIoValue(format, value, text, sizeof text);
  return text;
}

std::string IoLayoutElementText(uint16_t number, uint16_t width) {
  char text[kIoStringBufferBytes];
  text[0] = '\0';
  ReadIoLayoutText(number, text, sizeof text);
  const size_t cells = std::min<size_t>(width, kIoStringBufferBytes);
  // Cut at the width, never through a double-byte character.
  size_t keep = 0;
  const size_t length = std::strlen(text);
  while (keep < length) {
    const size_t step = IsCellLeadByte(static_cast<uint8_t>(text[keep])) ? 2 : 1;
    // With width 5 and three double-byte characters, two are kept as 4 bytes, the third would need
    // 6, and one space fills the rest.
    if (keep + step > cells || keep + step > length) break;
    keep += step;
  }
  std::string shown(text, keep);
  shown.append(cells - shown.size(), ' ');
  return shown;
}

IoFieldRecord* SelectedIoField() {
  // Also true for an item without fields, so callers have to test for null.
  if (CurrentIoItem.selected_element >= CurrentIoItem.body_count) return nullptr;
  return GetIoFieldRecord(CurrentIoItem.selected_element);
}
