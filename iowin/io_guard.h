// The guard around the I/O database's operations that run engine code on the window side: the
// engine's CommandError and argument cursor are kept, and an abort inside the operation (an
// engine error of the evaluator or the target layer) ends the operation here instead of
// reaching the engine's restart point.
#pragma once
#include <cstdint>

#include "engine/argument_lexer.h"
#include "engine/coroutine.h"
#include "engine/messages.h"

// Runs `work` under the guard. With `skip_while_error_pending` the work does not run while the
// window side has an engine error to show (so an access that aborted is not repeated). Guards
// nest: an inner one leaves the outer one's trap in place.
template <typename Work>
void RunIoGuarded(Work&& work, bool skip_while_error_pending = false) {
  const int16_t saved_error = CommandError;
  const char* saved_cursor = CommandCursor;
  const bool trap_held = IsRetmainTrapSaved();
  CommandError = 0;
  SaveRetmainTrap();
  try {
    if (!skip_while_error_pending || PendingErrorId == 0) work();
  } catch (const RetmainAbort&) {
    // The operation ends where the abort happened; its caller sees its failure result.
  }
  if (!trap_held) RestoreRetmainTrap();
  CommandCursor = saved_cursor;
  CommandError = saved_error;
}
