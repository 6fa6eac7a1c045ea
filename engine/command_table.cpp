// The command table and the commands' exits.
#include "engine/command_table.h"

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/macro_state.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/settings/shared_buffers.h"
#include "engine/symbol_services.h"

uint16_t HelpContext = 0;
uint16_t LastCommandError = 0;
CommandHandler CommandHandlerTable[kCommandHandlerCount];

void SetCommandHandler(uint8_t token, CommandHandler handler) {
  if (token >= 0xA0) CommandHandlerTable[token - 0xA0] = handler ? handler : CommandNotSupported;
}

void AbortWithError(int16_t n) {
  // An error of engine code that the window side runs (a data window line, a dialog's request)
  // only becomes PendingErrorId: it leaves the user's typed-ahead keys and the '<' and '>'
  // files of the command session alone, which a window refresh must not end.
  bool engine_error = EngineActive != 0;
  if (engine_error) PendingInput = nullptr;
  Symbols.EndOutputCapture();
  ConsoleEcho = 1;
  MacroLineEcho = 1;
  PrintErrorMessage(n);
  if (n == kErrorCommand) CommandError = 0;
  if (engine_error) {
    CloseMacroInputFile();
    // A '>' file whose flush fails keeps its old file: that is said too.
    if (!CloseRedirectOutputFile()) PrintErrorMessage(kErrorDiskFull);
  }
  AbortToRetmain();
}

void AbortInternalError() {
  SelectConsoleRegion();
  AbortWithError(kErrorInternal);
}

void CommandNotSupported() {
  HelpContext = 0;
  PrintErrorMessage(kErrorCommand);
}

void FileAccessHook(int) {}
