// The A command: a prompt with the address, a line read, and the line stored as an instruction
// or data with verified writes, until an empty line or ".".
#include "target/asm/assemble_command.h"

#include <cctype>
#include <cstring>

#include "engine/argument_lexer.h"
#include "engine/code_pane_services.h"
#include "engine/command_table.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/key_input.h"
#include "engine/macro_state.h"
#include "engine/messages.h"
#include "engine/settings/shared_buffers.h"
#include "engine/shell_services.h"
#include "engine/symbol_services.h"
#include "target/access/target_access.h"
#include "target/asm/assembler.h"
#include "target/disasm/disassembler.h"
#include "target/memory_commands/entry_command.h"

uint32_t AssemblyAddress = 0;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '?';
}

[[noreturn]] void OutsideMap() {
  TargetAccessError = 0;
  ConsolePutChar('\n');
  AbortWithError(kErrorBusAddressMap);
}

// The address at CommandCursor: it must evaluate, be even and lie in the memory map.
uint32_t ReadAssemblyAddress() {
  uint32_t address = ParseAddressArg();
  SkipBlanks();
  if (CommandError || *CommandCursor || (address & 1)) AbortWithError(kErrorBadAddress);
  if (!IsValidTargetRange(address, 2)) OutsideMap();
  return address;
}

// The next input line into the command line, as the command loop reads its lines, through the
// shell's input (the A command runs below the shell); none left ends the command at the restart
// point.
void ReadAssemblyLine() {
  KeyWaitNesting = 0;
  if (!Shell.FetchInputLine()) AbortToRetmain();
  CopyText(CommandLineBuffer, sizeof CommandLineBuffer, InputLineBuffer);
  CommandCursor = CommandLineBuffer;
}

// The code pane shows what was written, except while lines come from a file or a macro.
void RedrawUnlessReading() {
  if (MacroInputFile == 0 && MacroDepth == 0) CodePane.RedrawCodePane();
}

// An empty line or "." (blanks around it aside) ends the command.
bool EndsAssembly(const char* line) {
  while (IsBlank(*line)) ++line;
  if (*line == '.') ++line;
  while (IsBlank(*line)) ++line;
  return *line == '\0';
}

// Cuts a comment off the line: "--", "#", ";", "*" or "//" at its start or after a blank ends
// the text. Blanks at either end go too; returns the start of what is left.
char* CutComment(char* line) {
  for (char* p = line; *p; ++p) {
    if (p != line && !IsBlank(p[-1])) continue;
    if (*p == '#' || *p == ';' || *p == '*' || (p[0] == '-' && p[1] == '-') ||
        (p[0] == '/' && p[1] == '/')) {
      *p = '\0';
      break;
    }
  }
  size_t length = std::strlen(line);
  while (length > 0 && IsBlank(line[length - 1])) line[--length] = '\0';
  while (IsBlank(*line)) ++line;
  return line;
}

// Behind `word` (upper case) when the line begins with it in any case, followed by a blank or
// the end; else null.
const char* KeywordAt(const char* line, const char* word) {
  const char* after = MatchPrefix(word, line);
  return after && (*after == '\0' || IsBlank(*after)) ? after : nullptr;
}

// Defines `name` at `value`, in place of any symbol of that name.
void DefineLabel(const char* name, uint32_t value) {
  Symbols.SetUserSymbol(name, 0, true);
  int result = Symbols.SetUserSymbol(name, value, false);
  if (result == 3) AbortWithError(kErrorTableFull);
  if (result == 1) AbortWithError(kErrorBadValue);
  if (result < 0) AbortWithError(kErrorCommand);
}

// "name:" defines the name at the address; "name = expression" at the expression's value.
// False when the line is neither.
bool DefinitionLine(char* line, uint32_t address) {
  char* p = line;
  while (IsNameChar(*p)) ++p;
  if (p == line) return false;
  if (p[0] == ':' && p[1] == '\0') {
    *p = '\0';
    DefineLabel(line, address);
    return true;
  }
  char* name_end = p;
  while (IsBlank(*p)) ++p;
  if (*p != '=') return false;
  CommandCursor = p + 1;
  uint32_t value = ParseValueArg();
  SkipBlanks();
  if (CommandError || *CommandCursor) AbortWithError(kErrorBadValue);
  *name_end = '\0';
  DefineLabel(line, value);
  return true;
}

// After a stored line: back to the start of the prompt line, the address and the halfwords as
// the target holds them now.
void PrintReadBack(uint32_t address, uint32_t halfwords) {
  ConsolePrintf("\r%08lx ", address);
  for (uint32_t i = 0; i < halfwords; ++i) ConsolePrintf("%04x", ReadTargetHalf(address + 2 * i));
}

// A DW or DD line: every value that follows is stored; returns the address behind them.
uint32_t StoreDataLine(const char* values, uint16_t letter, uint32_t address) {
  SizeLetter = letter;
  CommandCursor = values;
  uint32_t end = StoreValueList(address);
  PrintReadBack(address, (end - address) / 2);
  return end;
}

// An instruction line: assembled and written, or "?" and the same address again.
uint32_t StoreInstructionLine(const char* text, uint32_t address) {
  DisassemblyAddress = address;
  const bool assembled = AssembleLine(text);
  // The verified writes below report through the error word: it starts clear.
  CommandError = 0;
  if (!assembled) {
    ConsolePutString("\n?");
    return address;
  }
  const uint32_t length = static_cast<uint32_t>(AssembledLength());
  // A write outside the map reaches no memory; its read-back must not pass for the value.
  if (!IsValidTargetRange(address, 2 * length)) OutsideMap();
  const InstructionWordsType& w = InstructionWords;
  const uint16_t words[4] = {w.hw1, w.hw2, w.hw3, w.hw4};
  for (uint32_t i = 0; i < length; ++i) {
    WriteTargetHalfVerified(address + 2 * i, words[i]);
    if (CommandError) AbortWithError(kErrorVerify);
  }
  PrintReadBack(address, length);
  return address + 2 * length;
}

}  // namespace

void AssembleCommand() {
  CommandCursor = SkipBlanksIn(CommandLineBuffer) + 1;
  SkipBlanks();
  uint32_t address = *CommandCursor ? ReadAssemblyAddress() : AssemblyAddress;
  for (;;) {
    RedrawUnlessReading();
    AssemblyAddress = address;
    ConsolePrintf("\n%08lx\t\t\t", address);
    ReadAssemblyLine();
    if (EndsAssembly(CommandLineBuffer)) break;
    char* line = CutComment(CommandLineBuffer);
    if (*line == '\0' || DefinitionLine(line, address)) continue;
    if (const char* after = KeywordAt(line, "ORG")) {
      CommandCursor = after;
      address = ReadAssemblyAddress();
    } else if (line[0] == '/') {
      CommandCursor = line + 1;
      address = ReadAssemblyAddress();
    } else if (const char* words = KeywordAt(line, "DW")) {
      address = StoreDataLine(words, 'W', address);
    } else if (const char* doubles = KeywordAt(line, "DD")) {
      address = StoreDataLine(doubles, 'D', address);
    } else {
      address = StoreInstructionLine(line, address);
    }
  }
  CommandError = 0;
  if (!(MacroInputFile != 0 && MacroDepth != 0)) CodePane.RedrawCodePane();
}

void InstallAssemblerCommands() { SetCommandHandler(0xA0, AssembleCommand); }
