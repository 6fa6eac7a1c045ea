// Listing lines of the disassembler and the address label lines above them.
#include "target/disasm/disasm_listing.h"

#include <cstring>

#include "engine/console_output.h"
#include "engine/messages.h"
#include "target/disasm/disasm_services.h"
#include "target/disasm/disasm_text.h"
#include "target/disasm/disassembler.h"

uint32_t CodeViewAddress = 0;

size_t FormatDisassemblyLine(bool text_only, char* line, size_t size) {
  constexpr size_t kTextColumn = 21;
  // The text goes straight to its column when the line has room for it.
  char spare[kDisassemblyTextSize];
  const bool in_place = size > kTextColumn;
  char* text = in_place ? line + kTextColumn : spare;
  const DisasmResult result =
      DisassembleAt(CodeViewAddress, text, in_place ? size - kTextColumn : sizeof spare);
  ReportDisassemblyStatus(result.status);
  const int length = result.halfwords;
  size_t line_length = kTextColumn + result.text_length;

  const InstructionWordsType& w = InstructionWords;
  char columns[kTextColumn + 1];
  // The columns go straight to the line's start when they fit before its text.
  char* p = in_place ? line : columns;
  PutHex16(p, static_cast<uint16_t>(CodeViewAddress >> 16));
  PutHex16(p + 4, static_cast<uint16_t>(CodeViewAddress));
  p[8] = ' ';
  PutHex16(p + 9, w.hw1);
  if (w.second_state) {
    PutHex16(p + 13, w.hw2);
  } else {
    std::memcpy(p + 13, "    ", 4);
  }
  std::memcpy(p + 17, length > 2 ? "..  " : "    ", 4);
  if (!in_place) {
    columns[kTextColumn] = '\0';
    TextCursor whole = MakeTextCursor(line, size);
    CursorAppend(whole, columns);
    CursorAppend(whole, spare);
    line_length = whole.length;
  }

  CodeViewAddress += 2 * static_cast<uint32_t>(length);
  if (!text_only) ConsolePutString(line);
  return line_length;
}

void ReportDisassemblyStatus(DisasmStatus status) {
  if (status == DisasmStatus::kDecoded) CommandError = 0;
  if (status == DisasmStatus::kNoRow) CommandError = 1;
}

int PrintAddressLabelLine(uint32_t address, bool allow_offset) {
  const char* label = Symbols.SymbolLabelForAddress(address, allow_offset);
  if (!label) return 0;
  ConsolePutChar('\n');
  ConsolePutString(label);
  ConsolePutChar(':');
  return 1;
}
