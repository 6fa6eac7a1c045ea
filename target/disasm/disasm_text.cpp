// Text operations of the disassembler and the symbol annotation of addresses.
#include "target/disasm/disasm_text.h"

#include "target/disasm/disasm_services.h"
#include "target/disasm/disassembler.h"

TextCursor MakeTextCursor(char* buffer, size_t size) {
  if (size) buffer[0] = '\0';
  return TextCursor{buffer, size, 0};
}

char HexDigit(uint32_t value) { return "0123456789ABCDEF"[value & 0xF]; }

void FormatHexValue(uint32_t value, TextCursor& output) {
  char digits[9];
  int n = 8;
  digits[n] = '\0';
  do {
    digits[--n] = HexDigit(value);
    value >>= 4;
  } while (value);
  CursorAppend(output, digits + n);
}

void FormatHex16(TextCursor& output, uint16_t value) {
  if (output.length + 4 >= output.size) {  // no room for all four: as many as fit
    const char digits[5] = {HexDigit(value >> 12), HexDigit(value >> 8), HexDigit(value >> 4),
                            HexDigit(value), '\0'};
    CursorAppend(output, digits);
    return;
  }
  char* p = output.text + output.length;
  p[0] = HexDigit(value >> 12);
  p[1] = HexDigit(value >> 8);
  p[2] = HexDigit(value >> 4);
  p[3] = HexDigit(value);
  p[4] = '\0';
  output.length += 4;
}

void FormatRegisterNumber(TextCursor& output, uint32_t number) {
  char name[4] = {'r', '\0', '\0', '\0'};
  if (number >= 10) {
    name[1] = static_cast<char>('0' + number / 10 % 10);
    name[2] = static_cast<char>('0' + number % 10);
  } else {
    name[1] = static_cast<char>('0' + number);
  }
  CursorAppend(output, name);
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
