// Masked values and the console's erase routine.
#include "target/memory_commands/masked_values.h"

#include <cstring>

#include "engine/argument_lexer.h"
#include "engine/console_output.h"
#include "engine/messages.h"

namespace {

// Reads and prints values in which some bits do not count. ParseMasked serves both widths: it
// builds the mask from the typed digits, then has ParseValueArg evaluate a copy with each X turned
// into 0. FormatMaskedValue goes the other way and picks the shorter hexadecimal form where the
// mask allows it.
constexpr size_t kMaskedTextSize = 128;

// The masked text ends at ',', a tab, a blank, '/', '-' or the end.
bool EndsMaskedText(char c) {
  return c == '\0' || c == ',' || c == '\t' || c == ' ' || c == '/' || c == '-';
}

bool IsX(char c) { return c == 'X' || c == 'x'; }

// Scans the masked text at the cursor into `mask` (`bits` wide) and evaluates it with every X
// read as 0.
uint32_t ParseMasked(uint32_t* mask, int bits) {
  // A shift of a 32-bit value by 32 is undefined, hence the separate case.
  const uint32_t full = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
  uint32_t m = full;
  if (CommandError) {
    *mask = m;
    return 0;
  }
  SkipBlanks();
  const char* start = CommandCursor;
  bool binary_form = *start == '@';
  const char* p = binary_form ? start + 1 : start;
  for (; !EndsMaskedText(*p); ++p) {
    int step = binary_form ? 1 : 4;
    uint32_t set = binary_form ? 1u : 0xFu;
    // Starting from all ones makes digits that were not typed count as zeros to compare. In 16
    // bits "12X4" takes the mask through FFFF, FFFF, FFF0 to FF0F.
    m = static_cast<uint32_t>((static_cast<uint64_t>(m) << step) & full);
    if (!IsX(*p)) m |= set;
  }
  *mask = m;
  size_t length = static_cast<size_t>(p - start);
  if (length >= kMaskedTextSize) {
    CommandError = 1;
    return 0;
  }
  char text[kMaskedTextSize];
  for (size_t i = 0; i < length; ++i) text[i] = IsX(start[i]) ? '0' : start[i];
  text[length] = '\0';
  // The cursor points into a local buffer during the call and must be moved back before returning.
  // The copy has the same length as the original, so the offset carries over.
  CommandCursor = text;
  uint32_t value = ParseValueArg();
  size_t used = static_cast<size_t>(CommandCursor - text);
  CommandCursor = start + used;
  if (used != length) CommandError = 1;
  return CommandError ? 0 : value & full;
}

}  // namespace

uint32_t ParseMaskedWord(uint32_t* mask) { return ParseMasked(mask, 32); }

uint16_t ParseMaskedHalf(uint16_t* mask) {
  uint32_t m = 0;
  uint32_t value = ParseMasked(&m, 16);
  *mask = static_cast<uint16_t>(m);
  return static_cast<uint16_t>(value);
}

void FormatMaskedValue(char* buffer, size_t size, uint32_t value, uint32_t mask, int digits) {
  if (size == 0) return;
  if (digits < 1) digits = 1;
  if (digits > 8) digits = 8;
  bool nibbles = true;
  for (int i = 0; i < digits; ++i) {
    // Mask 0xFF0F keeps the hexadecimal form; 0xFF0E has a mixed nibble and forces the binary one.
    uint32_t n = (mask >> (4 * i)) & 0xF;
    if (n != 0 && n != 0xF) nibbles = false;
  }
  char text[40];
  size_t k = 0;
  if (nibbles) {
    for (int i = digits - 1; i >= 0; --i) {
      uint32_t n = (value >> (4 * i)) & 0xF;
      text[k++] = ((mask >> (4 * i)) & 0xF) == 0 ? 'X' : "0123456789ABCDEF"[n];
    }
  } else {
    text[k++] = '@';
    for (int i = 4 * digits - 1; i >= 0; --i)
      text[k++] = ((mask >> i) & 1) == 0 ? 'X' : ((value >> i) & 1 ? '1' : '0');
  }
  text[k] = '\0';
  size_t n = k < size - 1 ? k : size - 1;
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

void EraseChars(int n) {
  for (int i = 0; i < n; ++i) {
    ConsolePutChar(8);
    ConsolePutChar(' ');
    ConsolePutChar(8);
  }
}
