// Port input and output.
#include "target/memory_commands/port_commands.h"

#include <cctype>
#include <cstring>

#include "engine/argument_lexer.h"
#include "engine/console_output.h"
#include "engine/host_services.h"
#include "engine/command_table.h"
#include "engine/key_input.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/settings/shared_buffers.h"
#include "target/access/target_access.h"
#include "target/memory_commands/memory_commands.h"

namespace {

// Reads and writes I/O ports in units of one, two or four bytes. PortInput and PortOutput take the
// unit from the size letter, demand an aligned address and parse the whole command line before the
// first port access, so a bad argument touches no port. A nonzero LastIoResult after an access
// ends the command.
constexpr size_t kBitTextSize = 48;

// The size letter behind "PI" / "PO" (B, W or D) and its unit, with the address alignment.
int PortUnit() {
  uint16_t letter = ReadByteWordDoubleSize(2);
  return letter == 'D' ? 4 : letter == 'W' ? 2 : 1;
}

void CheckAlignment(uint32_t address, int unit) {
  // A word at 0x1002 leaves remainder 2 and is refused; bytes pass at each address.
  if (address % static_cast<uint32_t>(unit) != 0) AbortWithError(kErrorBadAddress);
}

uint32_t ReadPort(uint32_t address, int unit) {
  if (unit == 4) return ReadIoWord(address);
  if (unit == 2) return ReadIoHalf(address);
  return ReadIoByte(address);
}

void WritePort(uint32_t address, uint32_t value, int unit) {
  if (unit == 4)
    WriteIoWord(address, value);
  else if (unit == 2)
    WriteIoHalf(address, static_cast<uint16_t>(value));
  else
    WriteIoByte(address, static_cast<uint8_t>(value));
}

// One reading: the line without its end; false after a driver error.
bool PrintPortLine(uint32_t address, int unit) {
  uint32_t value = ReadPort(address, unit);
  if (LastIoResult != 0) return false;
  char bits[kBitTextSize];
  FormatPortBits(value, unit, bits, sizeof bits);
  // The padding makes up for the shorter data, so the bit text starts at column 22 in all three
  // forms, under the "bit data" title.
  if (unit == 4)
    ConsolePrintf("%08lx   %08lx   %s", address, value, bits);
  else if (unit == 2)
    ConsolePrintf("%08lx   %04x       %s", address, value, bits);
  else
    ConsolePrintf("%08lx    %02x        %s", address, value, bits);
  return true;
}

// The switch ",/X" at the cursor (a leading comma and blanks skipped); true when it is there.
bool MatchSwitch(char letter) {
  // The cursor moves only on a match, so the text of another argument stays in place for the next
  // parser.
  const char* p = SkipBlanksIn(CommandCursor);
  if (*p == ',') p = SkipBlanksIn(p + 1);
  if (p[0] == '/' && std::toupper(static_cast<unsigned char>(p[1])) == letter) {
    CommandCursor = p + 2;
    return true;
  }
  return false;
}

}  // namespace

void FormatPortBits(uint32_t value, int bytes, char* text, size_t size) {
  // Four bytes need 32 digits, 4 blanks inside bytes, 3 between them and the NUL, 40 characters in
  // all. The single byte 0xA5 gives "1010 0101".
  char out[kBitTextSize];
  size_t k = 0;
  for (int b = bytes - 1; b >= 0; --b) {
    uint32_t byte = (value >> (8 * b)) & 0xFF;
    for (int bit = 7; bit >= 0; --bit) {
      out[k++] = (byte >> bit) & 1 ? '1' : '0';
      if (bit == 4) out[k++] = ' ';
    }
    if (b > 0) out[k++] = ' ';
  }
  out[k] = '\0';
  CopyText(text, size, out);
}

void PortInput() {
  int unit = PortUnit();
  uint32_t address = ParseValueArg();
  if (CommandError) AbortWithError(kErrorBadAddress);
  CheckAlignment(address, unit);
  bool repeat = MatchSwitch('C');
  // /S counts only behind /C; on its own it is left in the text for the checks below.
  bool new_lines = repeat && MatchSwitch('S');
  // Without a second address the range is one unit long.
  uint32_t end = address;
  if (!repeat) {
    SkipBlanks();
    if (*CommandCursor == ',') {
      end = ParseNextValueArg();
      if (CommandError || end < address) AbortWithError(kErrorBadAddress);
    }
  }
  SkipBlanks();
  if (*CommandCursor) AbortWithError(kErrorBadAddress);

  ConsolePutChar('\n');
  ConsolePrintf("address  : data     : bit data\n");
  if (!repeat) {
    // The counter has 64 bits because a 32-bit one would wrap to 0 behind an end of 0xFFFFFFFF and
    // the loop would not stop.
    for (uint64_t at = address; at <= end; at += static_cast<uint32_t>(unit)) {
      if (!PrintPortLine(static_cast<uint32_t>(at), unit)) return;
      ConsolePutChar('\n');
      if (CheckBreakKey()) return;
    }
    return;
  }
  // The same-line loop writes at the console's cursor, bypassing the line handling, so that the
  // carriage return goes back to the start of the row.
  if (!new_lines) CurrentRegion = kRegionCode;
  bool ok = true;
  for (;;) {
    ok = PrintPortLine(address, unit);
    if (!ok) break;
    ConsolePutChar(new_lines ? '\n' : '\r');
    // The key is tested after the line, so at least one reading is shown.
    if (PeekKey()) break;
  }
  // Reached after a key as well as after a driver error, so the console region is back in both
  // cases.
  CurrentRegion = kRegionConsole;
  // The last row ended in a carriage return only; the line feed keeps later output from
  // overwriting it.
  if (!new_lines) ConsolePutChar('\n');
}

void PortOutput() {
  int unit = PortUnit();
  uint32_t address = ParseValueArg();
  if (CommandError) AbortWithError(kErrorBadAddress);
  CheckAlignment(address, unit);
  uint32_t value = ParseNextValueArg();
  if (CommandError) AbortWithError(kErrorBadValue);
  bool repeat = MatchSwitch('C');
  uint32_t interval = 1;
  if (repeat) {
    const char* p = SkipBlanksIn(CommandCursor);
    if (*p == ',') p = SkipBlanksIn(p + 1);
    CommandCursor = p;
    if (*p) {
      interval = ParseDecimalArg();
      if (CommandError) AbortWithError(kErrorBadValue);
    }
  }
  SkipBlanks();
  if (*CommandCursor) AbortWithError(kErrorBadValue);
  ConsolePutChar('\n');
  // The first write happens in both forms and without a pause; the interval applies between
  // repetitions.
  WritePort(address, value, unit);
  if (!repeat || LastIoResult != 0) return;
  for (;;) {
    // The pause is cut into steps of 1 ms with a key test before each, so a key also ends a long
    // interval early.
    for (uint32_t ms = 0; ms < interval; ++ms) {
      if (PeekKey()) return;
      DelayMs(1);
    }
    WritePort(address, value, unit);
    if (LastIoResult != 0) return;
  }
}
