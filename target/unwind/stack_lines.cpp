// The Stack window's lines.
#include "target/unwind/stack_lines.h"

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/screen.h"
#include "engine/settings/shared_buffers.h"
#include "engine/symbol_services.h"
#include "target/state/target_state.h"
#include "target/unwind/unwind_state.h"

// Builds one Stack window line per call: the frame is set up from the registers, then the word at
// SP + 4n is printed, with address and label as the options ask.
uint16_t StackWindowOptions = 0;

void FormatStackWindowLine(char* buffer, size_t size, int n) {
  CaptureWindowLine(buffer, size, [&] {
    // A walk may have moved FrameSp to an outer frame; this puts it back to r3 and drops the
    // recorded register saves.
    SetupUnwind();
    const uint32_t offset = 4 * static_cast<uint32_t>(n);
    const uint32_t address = FrameSp + offset;
    ConsolePutString(" SP");
    if (n == 0)
      ConsolePutString("    ");
    else
      ConsolePrintf("+%3x", offset);
    if (StackWindowOptions & kStackShowAddresses) ConsolePrintf("[%08lX]", address);
    ConsolePutString(" : ");
    const bool running = (TargetRunState & kRunStateRunning) != 0;
    uint32_t word = 0;
    // While the target runs, the short circuit skips the read, and readable stays false, so no
    // label is looked up either.
    const bool readable = !running && UnwindReadWord(address, &word);
    if (running)
      ConsolePutString("FFFFFFFF");
    else if (readable)
      ConsolePrintf("%08lX", word);
    else
      ConsolePutString("????????");
    if ((StackWindowOptions & kStackShowSymbols) && readable) {
      if (const char* label = Symbols.SymbolLabelForAddress(word, true)) {
        ConsolePutChar(' ');
        ConsolePutString(label);
      }
    }
  });
}
