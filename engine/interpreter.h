// The command interpreter: line fetch, argument splitting, classification, lookup in the macro
// table and dispatch of command tokens to their handlers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "resources/engine_message_ids.h"  // the names of the numbers AbortWithError takes

constexpr int kMaxArguments = 40;
constexpr int kArgumentPoolSize = 1024;

struct ArgumentTableType {
  char* argument[kMaxArguments];  // into ArgumentPool; argument 0 includes the command word
  uint16_t count;
};
extern ArgumentTableType ArgumentTable;
extern char ArgumentPool[kArgumentPoolSize];

extern uint16_t HelpContext;       // token - 128 of the last command; 0 for unknown ones
extern uint16_t LastCommandError;  // CommandError of the last executed line

using CommandHandler = void (*)();
constexpr int kCommandHandlerCount = 96;  // tokens 0xA0 to 0xFF
extern CommandHandler CommandHandlerTable[kCommandHandlerCount];
// Installs the handler of a command token (0xA0 to 0xFF).
void SetCommandHandler(uint8_t token, CommandHandler handler);
// Installs the interpreter's own commands (the composition root installs the others' and starts
// the table with every token not supported).
void InstallDefaultHandlers();

// The command loop, entered from EngineMain and after every abort. Never returns.
[[noreturn]] void RunCommandLoop();

void ReadCommandLine();
void ExecuteCommandLine();
// Splits the line in InputLineBuffer into ArgumentTable.
void SplitArguments();
void ClassifyCommandLine();
void LookupCommand();
void RunCommandToken(uint8_t token, size_t name_length);
void DispatchCommandToken(uint8_t token);

// The failure exit of every command: message, redirection closed, back to the command loop.
[[noreturn]] void AbortWithError(int16_t n);
[[noreturn]] void AbortInternalError();
void CommandNotSupported();
// Called before a command opens a file.
void FileAccessHook(int flag);

// The "." command: NAME=value defines a user symbol, NAME alone asks for its value, CAN deletes.
void SymbolDefinitionCommand();

// Prints the prompt on a new line at column 0 of the console's last row.
void PrintPrompt();
