// The command interpreter: line fetch, argument splitting, classification, lookup in the macro
// table and dispatch of command tokens to their handlers (the table and the commands' exits are
// the engine base's, engine/command_table.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/command_table.h"

constexpr int kMaxArguments = 40;
constexpr int kArgumentPoolSize = 1024;

struct ArgumentTableType {
  char* argument[kMaxArguments];  // into ArgumentPool; argument 0 includes the command word
  uint16_t count;
};
extern ArgumentTableType ArgumentTable;
extern char ArgumentPool[kArgumentPoolSize];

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


// The "." command: NAME=value defines a user symbol, NAME alone asks for its value, CAN deletes.
void SymbolDefinitionCommand();

// Prints the prompt on a new line at column 0 of the console's last row.
void PrintPrompt();
