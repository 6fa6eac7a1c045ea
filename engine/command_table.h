// What every command uses of the interpreter: the handler table it is installed in, the exits it
// fails through, and the words of the command line being run.
//
// The interpreter (engine/shell/interpreter.h, the command shell) dispatches every command token
// through CommandHandlerTable, which the components' installers fill (InstallDefaultServices); a
// command that fails calls AbortWithError, which goes back to the command loop through the
// restart point. Nothing here knows the shell.
#pragma once
#include <cstdint>

#include "resources/engine_message_ids.h"  // the names of the numbers AbortWithError takes

extern uint16_t HelpContext;       // token - 128 of the last command; 0 for unknown ones
extern uint16_t LastCommandError;  // CommandError of the last executed line

using CommandHandler = void (*)();
constexpr int kCommandHandlerCount = 96;  // tokens 0xA0 to 0xFF
extern CommandHandler CommandHandlerTable[kCommandHandlerCount];
// Installs the handler of a command token (0xA0 to 0xFF).
void SetCommandHandler(uint8_t token, CommandHandler handler);

// The failure exit of every command: message, redirection closed, back to the command loop.
[[noreturn]] void AbortWithError(int16_t n);
[[noreturn]] void AbortInternalError();
void CommandNotSupported();
// Called before a command opens a file.
void FileAccessHook(int flag);
