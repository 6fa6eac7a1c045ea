// The back-trace lines and the K command.
#include "target/unwind/backtrace_list.h"

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/key_input.h"
#include "engine/screen.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "symbols/storage/symbol_table.h"
#include "target/unwind/backtrace_step.h"
#include "target/unwind/unwind_state.h"

// Builds the back-trace as text in BacktraceLineBuffer, the current function at index 0, and gives
// the lines out singly or prints them for K from the last index down. After the unwinder's set-up,
// each BacktraceStep prints into a capture and moves the frame state to the caller, so the steps
// must run in sequence. Readers depend on the count that the last rebuild left.
int RebuildBacktrace() {
  BacktraceLineCount = 0;
  if (UnwinderOff()) return 0;
  PushScreenContext(kAttrNormal, 0);
  // Each line is the step's output behind a blank; an error raised meanwhile ends the list.
  char line[kBacktraceLineSize];
  bool going = CaptureWindowLine(line, sizeof line, [] { SetupUnwind(); });
  for (int n = 0; going && n < kBacktraceLines; ++n) {
    int result = 0;
    line[0] = ' ';
    going = CaptureWindowLine(
        line + 1, sizeof line - 1,
        [&] { result = BacktraceStep(kStepPrintLabel | kStepWithFile); }, 1);
    if (!going || !result) break;
    CopyText(BacktraceLineBuffer[n], kBacktraceLineSize, line);
    ++BacktraceLineCount;
    // Tested after the copy because the step that sets it has still printed its own frame: main's
    // line stays in the list.
    if (BacktraceStop) break;
  }
  PushScreenContext(kAttrNormal, 1);
  return BacktraceLineCount;
}

void GetBacktraceLine(char* buffer, size_t size, int n) {
  if (size == 0) return;
  if (n < 0 || n >= BacktraceLineCount) {
    buffer[0] = '\0';
    return;
  }
  CopyText(buffer, size, BacktraceLineBuffer[n]);
}

void BacktraceCommand() {
  if (CompilerKind == kCompilerKindAssembler || SymbolCount == 0) return;
  ConsolePutChar('\n');
  const int count = RebuildBacktrace();
  for (int n = count - 1, shown = 0; n >= 0 && shown < ScreenRows; --n, ++shown) {
    if (CheckBreakKey()) break;
    ConsolePutString(BacktraceLineBuffer[n]);
    ConsolePutChar('\n');
  }
}
