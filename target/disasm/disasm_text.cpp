// Text operations of the disassembler and the label text of its symbol annotations.
#include "target/disasm/disasm_text.h"

#include <bit>
#include <cstring>

#include "target/disasm/disasm_services.h"

void FormatHexValue(uint32_t value, TextCursor& output) {
  const size_t count = value ? (static_cast<size_t>(std::bit_width(value)) + 3) / 4 : 1;
  if constexpr (std::endian::native == std::endian::little) {
    if (output.length + 8 < output.size) {  // room for eight digits and the NUL
      // All eight digits in one word, the first in its lowest byte; the leading zeros are
      // shifted out, and the word is stored whole.
      uint64_t digits = 0;
      for (int i = 0; i < 4; ++i) {
        uint16_t pair;
        std::memcpy(&pair, kHexPairs.digits[(value >> (24 - 8 * i)) & 0xFF], 2);
        digits |= uint64_t{pair} << (16 * i);
      }
      digits >>= 8 * (8 - count);
      std::memcpy(output.text + output.length, &digits, 8);
      output.length += count;
      output.text[output.length] = '\0';
      return;
    }
  }
  char digits[8];
  PutHex16(digits, static_cast<uint16_t>(value >> 16));
  PutHex16(digits + 4, static_cast<uint16_t>(value));
  CursorAppendLength(output, digits + 8 - count, count);
}

void FormatRegisterNumberSlowly(TextCursor& output, uint32_t number) {
  char name[3] = {'r'};
  size_t length = 2;
  if (number < 32) {
    length = number < 10 ? 2 : 3;
    std::memcpy(name, kRegisterNames[number], length);
  } else {
    name[1] = static_cast<char>('0' + number / 10 % 10);
    name[2] = static_cast<char>('0' + number % 10);
    length = 3;
  }
  CursorAppendLength(output, name, length);
}

void AppendLabelText(TextCursor& output, const char* name) {
  constexpr int kLabelKept = 28;
  CursorAppendChar(output, ' ');
  int n = 0;
  while (name[n] && n < kLabelKept) CursorAppendChar(output, name[n++]);
  if (name[n]) CursorAppendChar(output, '\xFE');
  CursorAppendChar(output, ' ');
}

void FormatSymbolLabel(const DisasmSymbol& symbol, uint32_t offset, char* label, size_t size) {
  Symbols.FormatAddressLabel(symbol, offset, label, size);
}

bool IsSymbolChar(int c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         c == '\'';
}

int32_t SignExtend5(uint32_t value) { return static_cast<int32_t>((value & 0x1F) ^ 0x10) - 0x10; }
