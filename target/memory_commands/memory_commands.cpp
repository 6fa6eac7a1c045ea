// Installs the memory and port command handlers.
#include "target/memory_commands/memory_commands.h"

#include <cctype>
#include <cstring>

#include "engine/argument_lexer.h"
#include "engine/shell/interpreter.h"
#include "engine/shared_buffers.h"
#include "engine/subsystem_hooks.h"
#include "target/state/target_state.h"
#include "target/memory_commands/block_commands.h"
#include "target/memory_commands/dump_command.h"
#include "target/memory_commands/entry_command.h"
#include "target/memory_commands/port_commands.h"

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

uint16_t ReadByteWordDoubleSize(size_t keyword_length) {
  if (TargetRunState & kRunStateRunning) AbortWithError(kErrorTargetRuns);
  CommandCursor = SkipBlanksIn(CommandLineBuffer) + keyword_length;
  char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*CommandCursor)));
  uint16_t letter = 'B';
  if (c && std::strchr("BWDSLTA", c)) {
    if (!std::strchr("BWD", c)) AbortWithError(kErrorBadAddress);
    letter = static_cast<uint16_t>(c);
    ++CommandCursor;
  }
  SizeLetter = letter;
  return letter;
}
