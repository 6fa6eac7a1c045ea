// Text operations of the disassembler: bounded text building, hexadecimal and register
// formatting, and the symbol annotations that follow addresses, registers and displacements.
#pragma once
#include <cstddef>
#include <cstdint>

// A NUL-terminated text under construction in a caller's buffer. Appends that do not fit are
// dropped, so the text always stays within `size` bytes including the NUL.
struct TextCursor {
  char* text;
  size_t size;    // capacity including the NUL; 0 makes every append a no-op
  size_t length;  // characters written
};

// A cursor over `buffer` with the text set to "".
TextCursor MakeTextCursor(char* buffer, size_t size);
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

// The uppercase hexadecimal digit of the low four bits of `value`.
char HexDigit(uint32_t value);
// Uppercase hexadecimal, leading zeros dropped, at least one digit, no prefix or suffix.
void FormatHexValue(uint32_t value, TextCursor& output);
// Exactly four uppercase hexadecimal digits.
void FormatHex16(TextCursor& output, uint16_t value);
// "r" and the decimal register number without a leading zero.
void FormatRegisterNumber(TextCursor& output, uint32_t number);

struct DisasmSymbol;
// FormatAddressLabel through the symbol tables, or without them the plain form: the name, then
// "+" and the hexadecimal offset when it is not 0.
void FormatSymbolLabel(const DisasmSymbol& symbol, uint32_t offset, char* label, size_t size);
// A blank, the name, a blank; a name of 29 characters or more is cut after 28, and the
// console's attribute-reset byte 0xFE takes the 29th place.
void AppendLabelText(TextCursor& output, const char* name);
// The label of the symbol or static variable nearest at or below `address` (searched for the
// instruction at DisassemblyAddress), when `always` is set or the address is the symbol's own.
void AnnotateAddress(TextCursor& output, uint32_t address, bool always);

// A digit, a letter, an underscore or an apostrophe.
bool IsSymbolChar(int c);
// Sign-extends a 5-bit field.
int32_t SignExtend5(uint32_t value);
