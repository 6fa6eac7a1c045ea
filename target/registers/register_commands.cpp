// The register commands and the calculator.
#include "target/registers/register_commands.h"

#include <cstring>

#include "engine/argument_lexer.h"
#include "engine/console_output.h"
#include "engine/command_table.h"
#include "engine/messages.h"
#include "engine/settings/shared_buffers.h"
#include "target/memory_commands/dump_command.h"
#include "target/memory_commands/float_format.h"
#include "target/registers/register_engine.h"

namespace {

// Turns console commands into calls of the register engine and does the calculator's arithmetic
// itself. R and STAT share ShowOrList: the engine first looks for a register name at
// CommandCursor, and its -1 for no match makes the whole general block or system section print
// instead. Bad values come back in CommandError and end the command through AbortWithError.
// InstallRegisterCommands ties the handlers to their command tokens.
void ShowOrList(int list_item) {
  if (RegisterOp(0, 0, kRegisterParseName, 0) == -1)
    RegisterOp(0, list_item, kRegisterPrint, kRegisterAllRows);
  if (CommandError) AbortWithError(kErrorBadValue);
}

void CalculatorLine(const char* label, uint32_t value) {
  char chars[5];
  // Takes the highest byte first, so 0x41424344 is shown in the order 41, 42, 43, 44.
  for (int i = 0; i < 4; ++i)
    chars[i] = DumpCharacter(static_cast<uint8_t>(value >> (8 * (3 - i))));
  chars[4] = '\0';
  char number[kDoubleTextSize];
  FormatDouble(FloatToDouble(value), number, sizeof number, 6);
  ConsolePrintf("\n%04s  %011lo  %11ld  %08lx  '%4s'  %s", label, value, value, value, chars,
                number);
}

}  // namespace

void RegisterCommand() { ShowOrList(0); }

void StatusCommand() { ShowOrList(kRegisterSystemItem); }

void CoprocessorCommand() {
  FpuRegisterOp(kRegisterParseName);
  if (CommandError) AbortWithError(kErrorBadValue);
}

void ExtraRegisterCommand() {
  ExtraRegisterOp(kRegisterParseName);
  if (CommandError) AbortWithError(kErrorBadValue);
}

void CprCommand() { CommandNotSupported(); }

void CalculatorCommand() {
  uint32_t values[2];
  int count = 0;
  for (;;) {
    SkipBlanks();
    if (*CommandCursor == '\0') break;
    // Relies on AbortWithError not returning, since a third value would land behind the array.
    if (count == 2) AbortWithError(kErrorBadValue);
    values[count++] = ParseNextValueArg();
    if (CommandError) AbortWithError(kErrorBadValue);
  }
  if (count == 0) AbortWithError(kErrorBadValue);
  ConsolePrintf("\n          oct           dec       hex      asc      float");
  if (count == 1) {
    CalculatorLine("    ", values[0]);
    return;
  }
  CalculatorLine(" + :", values[0] + values[1]);
  // Unsigned arithmetic wraps at 32 bits: 1 and 2 give FFFFFFFF in the hex column here.
  CalculatorLine(" - :", values[0] - values[1]);
  char number[kDoubleTextSize];
  // The first value is the high word: 3FF00000 and 0 form the bits of the double 1.0.
  uint64_t bits = static_cast<uint64_t>(values[0]) << 32 | values[1];
  FormatDouble(DoubleFromBits(bits), number, sizeof number, 15);
  ConsolePrintf("\ndouble: %s", number);
}

bool AssignRegisterLine(const char* line) {
  // Register names are written with a leading '_'; other names are symbols.
  if (SkipBlanksIn(line)[0] != '_') return false;
  char text[kCommandLineBufferSize];
  CopyText(text, sizeof text, line);
  const char* saved = CommandCursor;
  CommandCursor = text;
  int result = RegisterOp(0, 1, kRegisterParseName, 0);
  // Put back before the error check, because the cursor points into the local text and
  // AbortWithError leaves this function.
  CommandCursor = saved;
  if (result == -1) return false;
  if (CommandError) AbortWithError(kErrorBadValue);
  return true;
}

void InstallRegisterCommands() {
  SetCommandHandler(0xB3, RegisterCommand);
  SetCommandHandler(0xD8, StatusCommand);
  SetCommandHandler(0xC7, CoprocessorCommand);
  SetCommandHandler(0xDA, ExtraRegisterCommand);
  SetCommandHandler(0xDD, CprCommand);
  SetCommandHandler(0xA8, CalculatorCommand);
}
