// The trace display's installation into the interpreter, the run control and the window
// requests, and its reset.
#include "target/trace/trace_display.h"

#include "engine/command_table.h"
#include "engine/subsystem_hooks.h"
#include "target/trace/trace_browser.h"
#include "target/trace/trace_cache.h"
#include "target/trace/trace_history.h"
#include "target/trace/trace_lines.h"
#include "target/trace/trace_switch.h"

namespace {

constexpr uint8_t kTokenTd = 0xC2;
constexpr uint8_t kTokenTs = 0xDB;
constexpr uint8_t kTokenTg = 0xDC;
constexpr uint8_t kTokenTrc = 0xE5;
constexpr uint8_t kTokenTrg = 0xE6;

}  // namespace

void InstallTraceDisplay() {
  SetCommandHandler(kTokenTd, TraceDisplayCommand);
  SetCommandHandler(kTokenTg, TraceGoCommand);
  SetCommandHandler(kTokenTs, TraceStopCommand);
  SetCommandHandler(kTokenTrg, TraceTriggerCommand);
  SetCommandHandler(kTokenTrc, TraceConditionCommand);
  Hooks.TraceStoppedStatus = TraceStoppedStatus;
  Hooks.TraceOnOff = TraceOnOff;
}

void ResetTraceDisplay() {
  ResetTraceSwitch();
  // Also marks all 400 records as kTraceNoFrame, whereas ClearTraceBrowserMarks leaves them in
  // place.
  ResetTraceCache();
  ResetTraceLines();
  ResetTraceBrowser();
  ResetTraceHistory();
}

void ClearTraceBrowserMarks() {
  // With no current frame, the next TD starts at the first frame of the trace.
  TraceFrameNumber = kTraceNoFrame;
  // Enough to retire the old records: FetchTraceFrame loads from the driver again before it looks
  // one up.
  TraceFrameRange.loaded = 0;
  TraceFrameRange.shown_first = kTraceNoFrame;
  // Lets status text 731 be posted again in the next run.
  ForgetTraceHistoryRun();
}

void TraceOnOff() {
  // A stopped target counts as having data, so TS is reached only while the target runs and its
  // trace has not stopped.
  if (HasTraceData())
    TraceGoCommand();
  else
    TraceStopCommand();
}
