// Text operations of the disassembler and the symbol annotation of addresses.
#include "target/disasm/disasm_text.h"

#include <bit>
#include <cstring>

#include "target/disasm/disasm_services.h"
#include "target/disasm/disassembler.h"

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

void AnnotateAddress(TextCursor& output, uint32_t address, bool always) {
  DisasmSymbol candidates[3];
  bool found[3] = {
      Symbols.NearestGlobalSymbol(address, &candidates[0]),
      Symbols.StaticVariableAt(DisassemblyAddress, address, &candidates[1]),
      Symbols.LocalVariable(DisassemblyAddress, address, 129, &candidates[2]),
  };
  int best = -1;
  uint32_t best_offset = 0;
  for (int i = 0; i < 3; ++i) {
    if (!found[i] || !candidates[i].name) continue;
    uint32_t offset = address - candidates[i].address;
    // Strictly smaller: on equal offsets the earlier candidate keeps its place.
    if (best < 0 || offset < best_offset) {
      best = i;
      best_offset = offset;
    }
  }
  if (best < 0 || (!always && best_offset != 0)) return;
  char label[128];
  FormatSymbolLabel(candidates[best], best_offset, label, sizeof label);
  AppendLabelText(output, label);
}

bool IsSymbolChar(int c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         c == '\'';
}

int32_t SignExtend5(uint32_t value) { return static_cast<int32_t>((value & 0x1F) ^ 0x10) - 0x10; }
