// The memory dump and the Memory window's lines.
#include "target/memory_commands/dump_command.h"

#include <cctype>
#include <cstring>
#include <span>

#include "engine/argument_lexer.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/command_table.h"
#include "engine/key_input.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/scrollback.h"
#include "engine/settings/shared_buffers.h"
#include "support/byte_cursor.h"
#include "target/access/target_access.h"
#include "engine/symbol_services.h"
#include "target/disasm/disasm_services.h"
#include "target/memory_commands/float_format.h"

// Formats target memory as dump lines, for the console command and for the Memory window. The
// command parses its arguments into a range, prints it line by line and keeps the following
// address and layout in DumpCommandState, from which a bare repeat goes on. The window keeps its
// own view and captures the same formatter's output into a buffer. The formatter takes the unit
// size from the shared SizeLetter, so callers must set that first; the ones here put it back
// afterwards.
DumpViewState DumpCommandState = {0, kDumpRadixHex, nullptr, 16, 'B'};
// Units of 0 and a null format mean not chosen: DumpViewUnits and CaptureDumpLine then pick them
// from radix and letter.
DumpViewState MemoryViewState = {0, kDumpRadixHex, nullptr, 0, 'B'};

namespace {

// Three groups of three, hex, decimal and octal, each for bytes, half-words and words. The index
// is radix plus size index, so a radix value must equal the position of its group's first entry,
// here and in kUnitsPerLine.
constexpr const char* kFormats[9] = {"%02lx ", "%04lx ", "%08lx ", "%4ld ",  "%6ld ",
                                     "%11ld ", "%03lo ", "%06lo ", "%011lo "};
constexpr int kUnitsPerLine[9] = {16, 8, 4, 8, 4, 4, 8, 4, 4};
constexpr char kLetters[] = "BWDSLTA";
constexpr int kUnreadableWidth = 53;

// The last line's read failed on the link (not on unreadable memory): the dump ends there.
bool g_line_failed_on_link = false;

int SizeIndex(uint16_t letter) {
  return letter == 'W' ? 1 : (letter == 'D' || letter == 'S') ? 2 : 0;
}

bool IsLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsTrail(uint8_t c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// Bytes from `address` on that lie in the memory map, up to `length`; TargetAccessError is left
// as it was.
uint32_t MappedPrefix(uint32_t address, uint32_t length) {
  uint16_t saved = TargetAccessError;
  uint32_t n = 0;
  while (n < length && static_cast<uint64_t>(address) + n <= 0xFFFFFFFFull &&
         IsValidTargetAddress(address + n))
    ++n;
  TargetAccessError = saved;
  return n;
}

int32_t SignExtend(uint32_t value, int bytes) {
  if (bytes == 1) return static_cast<int8_t>(value);
  if (bytes == 2) return static_cast<int16_t>(value);
  return static_cast<int32_t>(value);
}

void PutDouble(double value, int digits) {
  char text[kDoubleTextSize];
  FormatDouble(value, text, sizeof text, digits);
  ConsolePutIndented(text);
}

// Prints one line and returns the address of the line after it. The bytes are fetched in one block
// read before any unit is shown.
uint32_t FormatLine(uint32_t address, uint16_t radix, const char* format, uint16_t units, int type,
                    bool leading_newline) {
  const uint16_t letter = SizeLetter;
  const bool window = type >= kDumpWindow;
  const int unit = DumpUnitBytes(letter, window);
  if (units < 1) units = 1;
  const int max_units = letter == 'A' ? kMaxAsciiDumpUnits : kMaxDumpUnits;
  if (units > max_units) units = static_cast<uint16_t>(max_units);
  const uint32_t line_bytes = static_cast<uint32_t>(units) * static_cast<uint32_t>(unit);

  if (!window && EngineActive && !IsValidTargetAddress(address)) {
    TargetAccessError = 0;
    ConsolePutChar('\n');
    PrintErrorMessage(kErrorBusAddressMap);
    return address - 1;
  }

  if (leading_newline) ConsolePutChar('\n');
  ConsolePrintf("%08lx", address);
  if (type >= kDumpWindowMark) {
    // The mark arrives as an offset on the type: 0 to 15 show as one hex digit, higher ones as an
    // asterisk.
    int mark = type - kDumpWindowMark;
    ConsolePutChar('+');
    ConsolePutChar(mark < 16 ? static_cast<uint8_t>("0123456789ABCDEF"[mark]) : '*');
  } else {
    ConsolePutChar(' ');
    if (type == kDumpWindow) ConsolePutChar(' ');
  }
  ConsolePutChar(' ');

  // One block read of the part of the line that lies in the memory map; a line that leaves the
  // map is not sent to the board beyond it.
  uint8_t bytes[kDumpLineBytes];
  std::memset(bytes, 0xFF, sizeof bytes);
  uint32_t mapped = MappedPrefix(address, line_bytes);
  g_line_failed_on_link = false;
  // With nothing mapped no read is made, and LastReadResult and TargetReadFailed would still
  // describe an earlier one; both are consulted only when mapped is above 0.
  if (mapped > 0) {
    ReadTargetBlock(bytes, address, static_cast<uint16_t>(mapped));
    g_line_failed_on_link = LastReadResult != 0 && !IsUnreadableMemoryCode(LastReadResult);
  }
  const uint32_t next = address + line_bytes;
  if (mapped > 0 && TargetReadFailed) {
    ConsolePutString("????");
    for (int i = 4; i < kUnreadableWidth; ++i) ConsolePutChar(' ');
    return next;
  }

  DumpAsciiColumn ascii;
  const bool even = units % 2 == 0 && units > 1;
  // The units are taken from the mapped part only: one that reaches past it is shown as unread.
  vsupport::ByteCursor line(bytes, mapped);
  for (int u = 0; u < units; ++u) {
    const std::span<const uint8_t> item = line.Bytes(static_cast<size_t>(unit));
    if (!line.Ok()) {
      TargetAccessError = 3;
      ConsolePutString("????");
      return next;
    }
    const uint8_t* p = item.data();
    switch (letter) {
      case 'A': ascii.Put(p[0]); break;
      case 'S': {
        for (int i = 0; i < 4; ++i) ConsolePrintf("%02x ", p[i]);
        uint32_t bits = vsupport::ByteCursor(item).U32();
        PutDouble(FloatToDouble(bits), 6);
        break;
      }
      case 'L':
      case 'T': {
        // Only T in a window has 10-byte units; on the console T is read as 8 bytes and shown like
        // L.
        if (unit == 10) {
          PutDouble(ExtendedToDouble(p), 15);
          break;
        }
        if (!window)
          for (int i = 0; i < 8; ++i) ConsolePrintf("%02x ", p[i]);
        uint64_t bits = vsupport::ByteCursor(item).U64();
        PutDouble(DoubleFromBits(bits), 15);
        break;
      }
      default: {
        uint32_t value = static_cast<uint32_t>(vsupport::ByteCursor(item).Unsigned(item.size()));
        for (int i = 0; i < unit; ++i) ascii.Put(p[i]);
        // Only decimal is signed: the byte 0xFF shows as -1 there, but as ff in hex and 377 in
        // octal.
        if (radix == kDumpRadixDecimal)
          ConsolePrintf(format, SignExtend(value, unit));
        else
          ConsolePrintf(format, value);
        if (even && u == units / 2 - 1) ConsolePutChar(' ');
        break;
      }
    }
  }
  if (letter == 'A') {
    ConsolePutString(ascii.text());
  } else if (letter != 'S' && letter != 'L' && letter != 'T' && !window) {
    ConsolePutChar(' ');
    ConsolePutString(ascii.text());
  }
  // The form with the label of the line's address (the memory lines of the watch list).
  if (type == kDumpConsoleLabel) {
    const char* label = Symbols.SymbolLabelForAddress(address, true);
    if (label) {
      ConsolePutChar(' ');
      ConsolePutString(label);
    }
  }
  return next;
}

}  // namespace

bool ContinueDump() {
  uint16_t saved_letter = SizeLetter;
  SizeLetter = DumpCommandState.letter;
  DumpCommandState.address =
      FormatLine(DumpCommandState.address, DumpCommandState.radix, DumpCommandState.format,
                 DumpCommandState.units, kDumpConsole, false);
  SizeLetter = saved_letter;
  return true;
}

namespace {

[[noreturn]] void BadDumpArgument() { AbortWithError(kErrorBadAddress); }

uint32_t ParseDumpValue() {
  uint32_t value = ParseValueArg();
  if (CommandError) BadDumpArgument();
  return value;
}

}  // namespace

// --- Tables ---

const char* DumpFormat(int radix, int size_index) { return kFormats[radix + size_index]; }
int DumpUnitsPerLine(int radix, int size_index) { return kUnitsPerLine[radix + size_index]; }

int DumpUnitBytes(uint16_t letter, bool window) {
  switch (letter) {
    case 'W': return 2;
    case 'D':
    case 'S': return 4;
    case 'L': return 8;
    case 'T': return window ? 10 : 8;
    default: return 1;
  }
}

void DumpAsciiColumn::Put(uint8_t byte) {
  if (length_ >= kDumpLineBytes) return;
  if (lead_) {
    // The lead byte was stored as a dot when it came, so length_ is at least 1 here. For 0x82 0xA0
    // the dot is replaced by 0x82 and 0xA0 follows; for 0x82 0x20 the dot stays and 0x20 is judged
    // on its own.
    uint8_t lead = lead_;
    lead_ = 0;
    if (IsTrail(byte)) {
      text_[length_ - 1] = static_cast<char>(lead);
      text_[length_++] = static_cast<char>(byte);
      text_[length_] = '\0';
      return;
    }
  }
  if (IsLead(byte)) {
    lead_ = byte;
    text_[length_++] = '.';
  } else {
    text_[length_++] = DumpCharacter(byte);
  }
  text_[length_] = '\0';
}

// --- Lines ---

uint32_t FormatDumpLine(uint32_t address, uint16_t radix, const char* format, uint16_t units,
                        int type) {
  return FormatLine(address, radix, format, units, type, type < kDumpWindow);
}

uint32_t DumpMemoryRange(uint32_t start, uint32_t end, uint16_t radix, const char* format,
                         uint16_t units, int type) {
  // Only an access error of this dump ends it. One still pending from an earlier command (it is
  // reported and cleared when the engine next waits for a key, which typed-ahead input and macro
  // lines never let happen) would otherwise make every later dump print nothing; it is kept for
  // that report.
  const uint16_t pending = TargetAccessError;
  TargetAccessError = 0;
  uint32_t address = start;
  // The test against start catches a wrap past 0xFFFFFFFF, as when 0xFFFFFFF0 plus 16 gives 0.
  while (address <= end && address >= start && TargetAccessError == 0) {
    uint32_t next = FormatDumpLine(address, radix, format, units, type);
    // Outside the map, the end of the address space, or a link that has failed: every later
    // line would only repeat its message.
    bool stop = next <= address || g_line_failed_on_link;
    address = next;
    if (stop || CheckBreakKey()) break;
  }
  // An error of this dump takes precedence; the earlier one comes back only if there was none.
  if (TargetAccessError == 0) TargetAccessError = pending;
  return address;
}

uint16_t DumpViewUnits(const DumpViewState& view) {
  const char* found = std::strchr(kLetters, view.letter);
  // strchr also finds the terminating zero, so a zero letter needs its own test before it may
  // count as valid.
  const uint16_t letter = found && view.letter ? view.letter : 'B';
  if (letter == 'S' || letter == 'L' || letter == 'T') return 1;
  if (view.units != 0) return view.units;
  return static_cast<uint16_t>(letter == 'A' ? 32
                                             : DumpUnitsPerLine(view.radix, SizeIndex(letter)));
}

void CaptureDumpLine(char* buffer, size_t size, uint32_t address, const DumpViewState& view,
                     int type) {
  if (size == 0) return;
  buffer[0] = '\0';
  if (PendingErrorId != 0) return;
  int16_t saved_error = CommandError;
  uint16_t saved_letter = SizeLetter;
  const char* found = std::strchr(kLetters, view.letter);
  SizeLetter = found && view.letter ? view.letter : 'B';
  const uint16_t units = DumpViewUnits(view);
  const char* format = view.format ? view.format : DumpFormat(view.radix, SizeIndex(SizeLetter));
  char captured[kScreenBufferColumns + 1];
  // A line that failed is no line.
  if (!CaptureWindowLine(captured, sizeof captured,
                         [&] { FormatDumpLine(address, view.radix, format, units, type); }))
    captured[0] = '\0';
  // The console forms begin with their line feed.
  CopyText(buffer, size, captured[0] == '\n' ? captured + 1 : captured);
  CommandError = saved_error;
  SizeLetter = saved_letter;
}

void FormatMemoryWindowLine(char* buffer, size_t size, int line, const DumpViewState& view,
                            int mark) {
  const char* found = std::strchr(kLetters, view.letter);
  const int unit = DumpUnitBytes(found && view.letter ? view.letter : 'B', true);
  const uint32_t address = view.address + static_cast<uint32_t>(line) * DumpViewUnits(view) *
                                              static_cast<uint32_t>(unit);
  // Marks count from 1 and 0 means none, so mark 1 shows as the digit 0.
  CaptureDumpLine(buffer, size, address, view, mark ? kDumpWindowMark + mark - 1 : kDumpWindow);
}

// --- The command ---

void ParseDumpArguments(int mode) {
  char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*CommandCursor)));
  // The letter counts only directly at the cursor: DB 1000 selects bytes, while in D B000 the
  // blank comes first and B begins the address.
  bool letter_given = c && std::strchr(kLetters, c);
  uint16_t letter = letter_given ? static_cast<uint16_t>(c) : 'B';
  if (letter_given) ++CommandCursor;
  SkipBlanks();

  bool start_given = *CommandCursor && *CommandCursor != ',' && *CommandCursor != '/';
  if (!start_given && mode == 1) BadDumpArgument();
  // Without a start the dump goes on from its stored address; the window form has been refused
  // above in that case.
  uint32_t start = start_given ? ParseDumpValue() : DumpCommandState.address;
  // Only a command with neither start nor letter keeps the last letter and unit count; a new
  // letter without a start keeps just the address and the radix.
  bool continuing = !start_given && !letter_given && mode == 0;
  if (continuing) letter = DumpCommandState.letter;

  bool end_given = false;
  uint32_t end = 0;
  uint32_t units = 0;
  int radix = -1;
  // An empty place skips a field and a radix option uses none: D 1000,,8 gives 8 units, and D
  // 1000,/D,10FF still reads 10FF as the end. The window form has no end, so it begins at the
  // units.
  int field = mode == 1 ? 1 : 0;  // 0 end, 1 units
  for (;;) {
    SkipBlanks();
    if (*CommandCursor == '\0') break;
    if (*CommandCursor != ',') BadDumpArgument();
    ++CommandCursor;
    SkipBlanks();
    if (*CommandCursor == '/') {
      char s = static_cast<char>(std::toupper(static_cast<unsigned char>(CommandCursor[1])));
      if (s == 'H')
        radix = kDumpRadixHex;
      else if (s == 'D')
        radix = kDumpRadixDecimal;
      else if (s == 'O')
        radix = kDumpRadixOctal;
      else
        BadDumpArgument();
      CommandCursor += 2;
      continue;
    }
    if (*CommandCursor == ',' || *CommandCursor == '\0') {
      ++field;
      continue;
    }
    if (field > 1) BadDumpArgument();
    uint32_t value = ParseDumpValue();
    if (field == 0) {
      end = value;
      end_given = true;
    } else {
      units = value;
      // Zero is refused because units of 0 means not given further down.
      if (units == 0) BadDumpArgument();
    }
    ++field;
  }
  if (end_given && end < start) BadDumpArgument();
  if (radix < 0) radix = mode == 0 ? DumpCommandState.radix : static_cast<uint16_t>(kDumpRadixHex);

  int unit = DumpUnitBytes(letter, false);
  int size_index = SizeIndex(letter);
  bool single = letter == 'S' || letter == 'L' || letter == 'T';
  if (single) {
    units = 1;
  } else if (units == 0) {
    if (continuing)
      units = DumpCommandState.units;
    else if (letter == 'A')
      units = 32;
    else if (mode == 0)
      units = static_cast<uint32_t>(DumpUnitsPerLine(radix, size_index));
  }
  uint32_t max_units = letter == 'A' ? kMaxAsciiDumpUnits : kMaxDumpUnits;
  // Only the window form may keep 0, which DumpViewUnits resolves when a line is shown.
  if (units > max_units || (mode == 0 && units == 0)) BadDumpArgument();

  const char* format = DumpFormat(radix, size_index);
  if (mode == 1) {
    MemoryViewState = {start, static_cast<uint16_t>(radix), format, static_cast<uint16_t>(units),
                       letter};
    return;
  }
  if (!end_given) {
    uint64_t lines = CurrentRegion != kRegionConsole ? 8 : 1;
    // Eight lines of 16 bytes from 0x1000 end at 0x107F; in the console region it is one line. The
    // sum is made in 64 bits and cut at 0xFFFFFFFF, so that the end cannot wrap below the start.
    uint64_t last = start + static_cast<uint64_t>(unit) * units * lines - 1;
    end = last > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(last);
  }
  uint16_t saved_letter = SizeLetter;
  SizeLetter = letter;
  uint32_t next = DumpMemoryRange(start, end, static_cast<uint16_t>(radix), format,
                                  static_cast<uint16_t>(units), kDumpConsole);
  SizeLetter = saved_letter;
  // The stored address and layout serve both a later D without a start and ContinueDump, which
  // prints one more line per call.
  DumpCommandState = {next, static_cast<uint16_t>(radix), format, static_cast<uint16_t>(units),
                      letter};
  ContinueLastListing = ContinueDump;
}

void DumpCommand() {
  // The cursor stands behind the D; the size letter follows it directly.
  CommandCursor = SkipBlanksIn(CommandLineBuffer) + 1;
  ParseDumpArguments(0);
}

// Moves only the address; letter, radix and units stay, and the next dump without a start begins
// here.
void SetDumpPosition(uint32_t address) { DumpCommandState.address = address; }
