// The back-trace lines and the K command.
#include "target/unwind/backtrace_list.h"

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/keys.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/shared_buffers.h"
#include "symbols/storage/symbol_table.h"
#include "target/unwind/backtrace_step.h"
#include "target/unwind/unwind_state.h"

int RebuildBacktrace() {
  BacktraceLineCount = 0;
  if (UnwinderOff()) return 0;
  PushScreenContext(kAttrNormal, 0);
  RunUnderWindowTrap([] {
    SetupUnwind();
    for (int n = 0; n < kBacktraceLines; ++n) {
      char line[kBacktraceLineSize];
      line[0] = ' ';
      LineCapture.pointer = line + 1;
      LineCapture.count = 1;
      const int result = BacktraceStep(kStepPrintLabel | kStepWithFile);
      *LineCapture.pointer = '\0';
      LineCapture.pointer = nullptr;
      if (!result) break;
      CopyText(BacktraceLineBuffer[n], kBacktraceLineSize, line);
      ++BacktraceLineCount;
      if (BacktraceStop) break;
    }
  });
  // An error raised meanwhile ends the list; the capture and the screen context end with it.
  LineCapture.pointer = nullptr;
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
