// Installs the memory and port command handlers.
#include "target/memory_commands/memory_commands.h"

#include "engine/command_table.h"
#include "engine/subsystem_hooks.h"
#include "target/memory_commands/block_commands.h"
#include "target/memory_commands/dump_command.h"
#include "target/memory_commands/entry_command.h"
#include "target/memory_commands/port_commands.h"

// Connects the memory and port commands to the interpreter: command tokens get their handlers in
// the command table, while the Memory window's value entry is installed as a hook, so the callers
// reach this code through function pointers.
void InstallMemoryCommands() {
  // Run-line kind 5: the Memory window's entry.
  Hooks.EnterMemoryValues = EnterWindowMemoryValues;
  SetCommandHandler(0xA3, DumpCommand);
  SetCommandHandler(0xB0, EntryCommand);
  SetCommandHandler(0xAB, MoveCommand);
  SetCommandHandler(0xA6, FillCommand);
  SetCommandHandler(0xA5, SearchCommand);
  SetCommandHandler(0xB2, CompareCommand);
  SetCommandHandler(0xAC, PortInput);
  SetCommandHandler(0xAD, PortOutput);
}
