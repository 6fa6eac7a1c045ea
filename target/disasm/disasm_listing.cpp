// Listing lines of the disassembler and the address label lines above them.
#include "target/disasm/disasm_listing.h"

#include <cstring>

#include "engine/console_output.h"
#include "target/disasm/disasm_services.h"
#include "target/disasm/disasm_text.h"
#include "target/disasm/disassembler.h"

uint32_t CodeViewAddress = 0;

void FormatDisassemblyLine(bool text_only, char* line, size_t size) {
  constexpr size_t kTextColumn = 21;
  // The text goes straight to its column when the line has room for it.
  char spare[kDisassemblyTextSize];
  const bool in_place = size > kTextColumn;
  char* text = in_place ? line + kTextColumn : spare;
  int length = DisassembleInstructionText(CodeViewAddress, text,
                                          in_place ? size - kTextColumn : sizeof spare);

  const InstructionWordsType& w = InstructionWords;
  char columns[kTextColumn + 1];
  TextCursor out = MakeTextCursor(columns, sizeof columns);
  FormatHex16(out, static_cast<uint16_t>(CodeViewAddress >> 16));
  FormatHex16(out, static_cast<uint16_t>(CodeViewAddress));
  CursorAppendChar(out, ' ');
  FormatHex16(out, w.hw1);
  if (w.second_state) {
    FormatHex16(out, w.hw2);
  } else {
    CursorAppend(out, "    ");
  }
  CursorAppend(out, length > 2 ? "..  " : "    ");
  if (in_place) {
    std::memcpy(line, columns, kTextColumn);
  } else {
    TextCursor whole = MakeTextCursor(line, size);
    CursorAppend(whole, columns);
    CursorAppend(whole, spare);
  }

  CodeViewAddress += 2 * static_cast<uint32_t>(length);
  if (!text_only) ConsolePutString(line);
}

int PrintAddressLabelLine(uint32_t address, bool allow_offset) {
  const char* label = Symbols.SymbolLabelForAddress(address, allow_offset);
  if (!label) return 0;
  ConsolePutChar('\n');
  ConsolePutString(label);
  ConsolePutChar(':');
  return 1;
}
