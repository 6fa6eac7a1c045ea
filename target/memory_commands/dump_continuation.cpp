// The end of the dump's and the trace display's continuation.
#include "target/memory_commands/dump_continuation.h"

#include "engine/scrollback.h"
#include "target/memory_commands/dump_command.h"
#include "target/trace/trace_browser.h"

void ClearDumpContinuation() {
  // The next command or typed key ends the continuation of the dump and of the trace display.
  if (ContinueLastListing == ContinueDump || ContinueLastListing == ContinueTraceListing)
    ContinueLastListing = nullptr;
}
