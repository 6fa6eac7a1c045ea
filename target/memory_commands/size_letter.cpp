// The size letter behind a memory or port command's keyword.
#include "target/memory_commands/size_letter.h"

#include <cctype>
#include <cstring>

#include "engine/argument_lexer.h"
#include "engine/command_table.h"
#include "engine/settings/shared_buffers.h"
#include "target/state/target_state.h"

// Refuses the command while the target runs, then starts again from the beginning of the command
// line and reads the optional size letter behind the keyword.
uint16_t ReadByteWordDoubleSize(size_t keyword_length) {
  if (TargetRunState & kRunStateRunning) AbortWithError(kErrorTargetRuns);
  CommandCursor = SkipBlanksIn(CommandLineBuffer) + keyword_length;
  char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*CommandCursor)));
  uint16_t letter = 'B';
  // The test of c comes first because strchr would also find the terminating NUL.
  if (c && std::strchr("BWDSLTA", c)) {
    if (!std::strchr("BWD", c)) AbortWithError(kErrorBadAddress);
    letter = static_cast<uint16_t>(c);
    ++CommandCursor;
  }
  SizeLetter = letter;
  return letter;
}
