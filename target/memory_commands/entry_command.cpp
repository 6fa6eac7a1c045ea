// Memory entry and value lists.
#include "target/memory_commands/entry_command.h"

#include <cctype>
#include <cstring>

#include "engine/argument_lexer.h"
#include "engine/console_output.h"
#include "engine/gui_request.h"
#include "engine/command_table.h"
#include "engine/macro_state.h"
#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/shell_services.h"
#include "engine/window_records.h"
#include "target/access/target_access.h"
#include "target/memory_commands/dump_command.h"
#include "target/memory_commands/float_format.h"

// Shows and changes target memory in units of one, two, four or eight bytes. EntryCommand picks
// the unit and the address, then either stores a value list from the command line or hands over to
// the interactive loop in EnterMemory; the Memory window enters through EnterWindowMemoryValues.
// All three store through StoreValueList, which parses at CommandCursor in the unit of SizeLetter,
// so both globals must be set before it is called. EntryAddress carries the current address from
// one command to the next.
uint32_t EntryAddress = 0;

namespace {

constexpr char kEntryLetters[] = "BWDSLT";

// The titles line up with the field widths in ShowEntryValue: "address  " and "%08lx " both take
// nine characters, so a width changed there must change here too.
const char* EntryHeader(uint16_t letter) {
  switch (letter) {
    case 'W': return " asc   oct    dec  hex   data";
    case 'D': return "  asc      oct         dec       hex       data";
    case 'S': return "       float            data";
    case 'L':
    case 'T': return "             float                data";
    default: return "asc oct  dec hex data";
  }
}

// The unit's bytes as characters, from the most significant.
void UnitCharacters(uint32_t value, int bytes, char* text) {
  for (int i = 0; i < bytes; ++i)
    text[i] = DumpCharacter(static_cast<uint8_t>(value >> (8 * (bytes - 1 - i))));
  text[bytes] = '\0';
}

void ShowEntryValue(uint32_t address, uint16_t letter) {
  ConsolePrintf("\n%08lx ", address);
  char chars[5];
  char number[kDoubleTextSize];
  switch (letter) {
    case 'B': {
      uint32_t v = ReadTargetByte(address);
      UnitCharacters(v, 1, chars);
      // Only the decimal column is signed: the byte 0xFF shows as 377, -1 and ff.
      ConsolePrintf("'%1s' %03lo %4ld %02lx", chars, v, static_cast<int8_t>(v), v);
      break;
    }
    case 'W': {
      uint32_t v = ReadTargetHalf(address);
      UnitCharacters(v, 2, chars);
      ConsolePrintf("'%2s' %06lo %6ld %04lx", chars, v, static_cast<int16_t>(v), v);
      break;
    }
    case 'D': {
      uint32_t v = ReadTargetWord(address);
      UnitCharacters(v, 4, chars);
      ConsolePrintf("'%4s' %011lo %11ld %08lx", chars, v, static_cast<int32_t>(v), v);
      break;
    }
    case 'S':
      FormatDouble(FloatToDouble(ReadTargetWord(address)), number, sizeof number, 6);
      ConsolePutString(number);
      break;
    default:
      FormatDouble(ReadTargetDouble(address), number, sizeof number, 15);
      ConsolePutString(number);
      break;
  }
}

// Clears the access error first, so that none stays pending after the refused address.
[[noreturn]] void OutsideMap() {
  TargetAccessError = 0;
  ConsolePutChar('\n');
  AbortWithError(kErrorBusAddressMap);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int EntryUnitBytes(uint16_t letter) {
  switch (letter) {
    case 'W': return 2;
    case 'D':
    case 'S': return 4;
    case 'L':
    case 'T': return 8;
    default: return 1;
  }
}

int ParseDataList(DataList* list) {
  list->count = 0;
  if (CommandError) return 0;
  SkipBlanks();
  // Quoted text is the whole list: 'AB' gives the two values 0x41 and 0x42, and nothing behind the
  // closing quote is read here.
  if (SizeLetter == 'B' && *CommandCursor == '\'') {
    const char* p = CommandCursor + 1;
    while (*p && *p != '\'') {
      if (list->count == kMaxDataListValues) {
        CommandError = 1;
        return list->count;
      }
      list->value[list->count++] = static_cast<uint8_t>(*p++);
    }
    if (*p != '\'') {
      CommandError = 1;
      return list->count;
    }
    CommandCursor = p + 1;
    return list->count;
  }
  for (;;) {
    SkipBlanks();
    // The '/' is left unread for the caller.
    if (*CommandCursor == '\0' || *CommandCursor == '/') break;
    if (list->count == kMaxDataListValues) {
      CommandError = 1;  // a 17th value
      break;
    }
    uint64_t value;
    if (SizeLetter == 'S' || SizeLetter == 'L' || SizeLetter == 'T') {
      double d = 0;
      ParseFloatArg(&d);
      value = SizeLetter == 'S' ? DoubleToFloat(d) : DoubleBits(d);
    } else {
      value = ParseValueArg();
    }
    if (CommandError) break;
    list->value[list->count++] = value;
    if (*CommandCursor == '\0' || *CommandCursor == '/') break;
    // A trailing separator adds no value: "1," steps over the comma, meets the end at the top of
    // the loop and returns one value.
    ++CommandCursor;  // the separator
  }
  return list->count;
}

// The whole list is parsed before the first write, so a list that does not parse changes no
// memory.
uint32_t StoreValueList(uint32_t address) {
  DataList list;
  ParseDataList(&list);
  // A list that gives no value would store nothing: it is refused like a bad one.
  if (CommandError || list.count == 0) AbortWithError(kErrorBadValue);
  const uint16_t letter = SizeLetter;
  const int unit = EntryUnitBytes(letter);
  for (int i = 0; i < list.count; ++i) {
    // The casts below keep the low bits that fit the unit: 0x1FF entered as a byte stores 0xFF.
    uint64_t v = list.value[i];
    switch (letter) {
      case 'W': WriteTargetHalfVerified(address, static_cast<uint16_t>(v)); break;
      case 'D':
      case 'S': WriteTargetWordVerified(address, static_cast<uint32_t>(v)); break;
      case 'L':
      case 'T': WriteTargetDouble(address, DoubleFromBits(v)); break;
      default: WriteTargetByteVerified(address, static_cast<uint8_t>(v)); break;
    }
    // Tested after each unit, so the first difference stops the list; the units before it stay
    // written.
    if (CommandError) AbortWithError(kErrorVerify);
    address += static_cast<uint32_t>(unit);
  }
  if (MacroDepth == 0) RequestWindowRefresh();
  SizeLetter = letter;
  return address;
}

void EnterMemory(uint32_t address) {
  const uint16_t letter = SizeLetter;
  const uint32_t unit = static_cast<uint32_t>(EntryUnitBytes(letter));
  ConsolePrintf("\naddress  %s", EntryHeader(letter));
  char line[kMaxCommandLineLength + 1];
  for (;;) {
    // Saved on each pass, so that a later E without an address resumes at the unit this loop stood
    // on.
    EntryAddress = address;
    if (!IsValidTargetRange(address, unit)) OutsideMap();
    ShowEntryValue(address, letter);
    ConsolePutString("  ");
    Shell.EditCommandLine(line);
    const char* typed = line;
    while (IsBlank(*typed)) ++typed;
    size_t length = std::strlen(typed);
    while (length > 0 && IsBlank(typed[length - 1])) --length;
    if (length == 0) {
      address += unit;
    } else if (typed[0] == '.') {
      return;
    } else if (typed[0] == '/') {
      CommandCursor = typed + 1;
      uint32_t target = ParseValueArg();
      if (CommandError) AbortWithError(kErrorBadAddress);
      // Only a lone '-' steps back; "-5" is longer and goes on to the value list.
      address = target;
    } else if (length == 1 && typed[0] == '-') {
      address -= unit;
    } else {
      // StoreValueList takes its input from the globals, so the typed line and the unit are put
      // there on each pass.
      CommandCursor = typed;
      SizeLetter = letter;
      address = StoreValueList(address);
    }
  }
}

int EnterWindowMemoryValues(const char* text, uint32_t radix, uintptr_t record) {
  const auto* entry = reinterpret_cast<const MemoryEntryRecord*>(record);
  // Zero needs its own test because strchr finds the terminating NUL for it and would accept it as
  // a letter.
  if (entry == nullptr || text == nullptr || entry->letter == 0 ||
      std::strchr(kEntryLetters, entry->letter) == nullptr)
    AbortWithError(kErrorBadValue);
  const uint16_t letter = entry->letter;
  const uint32_t address = entry->address;
  if (!IsValidTargetRange(address, static_cast<uint32_t>(EntryUnitBytes(letter)))) {
    TargetAccessError = 0;
    AbortWithError(kErrorBusAddressMap);
  }
  // The destructor puts the caller's SizeLetter back on return, after the size has been computed.
  struct KeptLetter {
    uint16_t letter = SizeLetter;
    ~KeptLetter() { SizeLetter = letter; }
  } kept;
  DefaultRadix = radix == 10 ? 10 : 16;
  CommandCursor = text;
  SizeLetter = letter;
  const uint16_t request = GuiRequest;
  const uint32_t next = StoreValueList(address);
  // The list asks for a refresh of the data windows, which the window that entered the values
  // carries out itself: a request raised inside a line request cannot be served.
  if (GuiRequest == kGuiRefreshDataWindows) GuiRequest = request;
  // Three half-words from 0x1000 end at 0x1006, which gives 6.
  return static_cast<int>(next - address);
}

void EntryCommand() {
  CommandCursor = SkipBlanksIn(CommandLineBuffer) + 1;
  char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*CommandCursor)));
  uint16_t letter = 'B';
  // The size letter wins over a hexadecimal digit: "EB000" is a byte entry at 000, not an entry at
  // B000. The test of c keeps strchr from matching the NUL.
  if (c && std::strchr(kEntryLetters, c)) {
    letter = static_cast<uint16_t>(c);
    ++CommandCursor;
  }
  SizeLetter = letter;
  SkipBlanks();
  uint32_t address = EntryAddress;
  // A comma first means no address was given: "E ,5" stores 5 at the kept EntryAddress.
  if (*CommandCursor && *CommandCursor != ',') {
    address = ParseValueArg();
    if (CommandError) AbortWithError(kErrorBadAddress);
  }
  if (!IsValidTargetRange(address, static_cast<uint32_t>(EntryUnitBytes(letter)))) OutsideMap();
  EntryAddress = address;
  SkipBlanks();
  if (*CommandCursor == ',') ++CommandCursor;
  SkipBlanks();
  if (*CommandCursor) {
    EntryAddress = StoreValueList(address);
    return;
  }
  EnterMemory(address);
}
