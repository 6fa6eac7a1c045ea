// Text operations of the disassembler: bounded text building, hexadecimal and register
// formatting, and the label text of the symbol annotations that follow addresses, registers and
// displacements. They use nothing of the decoding state: the annotations that search for the
// instruction being decoded (AnnotateAddress) are the disassembler's own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// A NUL-terminated text under construction in a caller's buffer. Appends that do not fit are
// dropped, so the text always stays within `size` bytes including the NUL.
struct TextCursor {
  char* text;
  size_t size;    // capacity including the NUL; 0 makes every append a no-op
  size_t length;  // characters written
};

// A cursor over `buffer` with the text set to "".
inline TextCursor MakeTextCursor(char* buffer, size_t size) {
  if (size) buffer[0] = '\0';
  return TextCursor{buffer, size, 0};
}
inline void CursorAppendChar(TextCursor& output, char c) {
  if (output.length + 1 >= output.size) return;
  output.text[output.length++] = c;
  output.text[output.length] = '\0';
}
inline void CursorAppend(TextCursor& output, const char* text) {
  if (output.size == 0) return;
  char* const buffer = output.text;
  const size_t limit = output.size - 1;
  size_t n = output.length;
  while (*text && n < limit) buffer[n++] = *text++;
  buffer[n] = '\0';
  output.length = n;
}

// Appends the `length` characters at `text` (no NUL among them); as many as fit when not all do.
inline void CursorAppendLength(TextCursor& output, const char* text, size_t length) {
  if (output.length + length < output.size) {
    char* const p = output.text + output.length;
    for (size_t i = 0; i < length; ++i) p[i] = text[i];
    p[length] = '\0';
    output.length += length;
    return;
  }
  for (size_t i = 0; i < length && output.length + 1 < output.size; ++i) {
    output.text[output.length++] = text[i];
  }
  if (output.size) output.text[output.length] = '\0';
}

// The uppercase hexadecimal digit of the low four bits of `value`.
inline char HexDigit(uint32_t value) { return "0123456789ABCDEF"[value & 0xF]; }
// Uppercase hexadecimal, leading zeros dropped, at least one digit, no prefix or suffix.
void FormatHexValue(uint32_t value, TextCursor& output);
// The two uppercase hexadecimal digits of every byte value, high digit first.
struct HexPairTable {
  char digits[256][2];
};
inline constexpr HexPairTable kHexPairs = [] {
  HexPairTable table{};
  for (int i = 0; i < 256; ++i) {
    table.digits[i][0] = "0123456789ABCDEF"[i >> 4];
    table.digits[i][1] = "0123456789ABCDEF"[i & 0xF];
  }
  return table;
}();
// Writes the four uppercase hexadecimal digits of `value` at `p` (no NUL).
inline void PutHex16(char* p, uint16_t value) {
  std::memcpy(p, kHexPairs.digits[value >> 8], 2);
  std::memcpy(p + 2, kHexPairs.digits[value & 0xFF], 2);
}
// Exactly four uppercase hexadecimal digits.
inline void FormatHex16(TextCursor& output, uint16_t value) {
  if (output.length + 4 >= output.size) {  // no room for all four: as many as fit
    char digits[4];
    PutHex16(digits, value);
    CursorAppendLength(output, digits, 4);
    return;
  }
  PutHex16(output.text + output.length, value);
  output.length += 4;
  output.text[output.length] = '\0';
}
// The 32 general registers' names, each padded with NULs to four bytes.
inline constexpr char kRegisterNames[32][4] = {
    "r0",  "r1",  "r2",  "r3",  "r4",  "r5",  "r6",  "r7",  "r8",  "r9",  "r10",
    "r11", "r12", "r13", "r14", "r15", "r16", "r17", "r18", "r19", "r20", "r21",
    "r22", "r23", "r24", "r25", "r26", "r27", "r28", "r29", "r30", "r31"};
// FormatRegisterNumber where the name with its padding does not fit, or beyond r31.
void FormatRegisterNumberSlowly(TextCursor& output, uint32_t number);
// "r" and the decimal register number without a leading zero.
inline void FormatRegisterNumber(TextCursor& output, uint32_t number) {
  if (number < 32 && output.length + 4 <= output.size) {  // the padded name fits
    std::memcpy(output.text + output.length, kRegisterNames[number], 4);
    output.length += number < 10 ? 2 : 3;
    return;
  }
  FormatRegisterNumberSlowly(output, number);
}

struct DisasmSymbol;
// FormatAddressLabel through the symbol tables, or without them the plain form: the name, then
// "+" and the hexadecimal offset when it is not 0.
void FormatSymbolLabel(const DisasmSymbol& symbol, uint32_t offset, char* label, size_t size);
// A blank, the name, a blank; a name of 29 characters or more is cut after 28, and the
// console's attribute-reset byte 0xFE takes the 29th place.
void AppendLabelText(TextCursor& output, const char* name);

// A digit, a letter, an underscore or an apostrophe.
bool IsSymbolChar(int c);
// Sign-extends a 5-bit field.
int32_t SignExtend5(uint32_t value);
