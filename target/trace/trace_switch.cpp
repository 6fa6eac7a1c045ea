// The trace switch: TG, TS, TRG, TRC, the trace's start and stop, and the trace status that
// the run control polls while the target runs.
#include "target/trace/trace_switch.h"

#include "engine/gui_request.h"
#include "engine/command_table.h"
#include "engine/messages.h"
#include "target/access/target_access.h"
#include "target/link/driver_api.h"
#include "target/run/settings_hooks.h"
#include "target/state/target_state.h"

// Switches the trace recording through the driver and keeps its outcome in TraceStopMark. The
// commands pass the feature check and then share their work with the unchecked TraceGo and
// TraceStop, which reach the driver only during a background run. A status poll looks at the mark
// first and reads the driver's break status only while the mark still says running.
uint16_t HistoryDisplayMode = 0;
uint16_t TraceGoState = 0;
uint16_t TraceStopMark = kTraceRunning;
uint16_t NewTraceData = 0;

namespace {

// Status message 12 (kind 5): the trace buffer is full.

void ReportFullBuffer() {
  SuppressBeep = 1;
  PostStatusMessage(kStatusTraceBufferFull, kStatusKindLoadText);
}

bool TargetRunsInBackground() { return (TargetRunState & kRunStateRunning) != 0; }

}  // namespace

bool TraceCommandsRefused() {
  // A HistoryDisplayMode of 0x1000 gives the feature byte 0x10, so the commands are refused.
  if ((TraceFeature() & kTraceFeatureOff) == 0) return false;
  CommandNotSupported();
  return true;
}

void StartTrace() {
  TraceStopMark = kTraceRunning;
  CheckTvxResult(TvxTrace(TvxHandle, 1));
}

void StopTrace() {
  CheckTvxResult(TvxTrace(TvxHandle, 0));
  TraceStopMark = kTraceStopped;
}

int TraceStoppedStatus() {
  if (TraceStopMark == kTraceStopped) return kTraceStatusStopped;
  // The mark spares the driver call here: the message is repeated, and the answer 0 reports no
  // stop.
  if (TraceStopMark == kTraceFullShown) {
    ReportFullBuffer();
    return 0;
  }
  uint32_t status = 0;
  int32_t result = TvxGetBreakStatus(TvxHandle, &status);
  if (result != 0) {
    CheckTvxResult(result);
    return 0;
  }
  if ((status & kTvxTraceBufferFull) == 0) return 0;
  // In the dump form only the mark changes, with no TvxTrace 0; later polls return 128 from the
  // first test.
  if (HistoryDisplayMode & kHistoryDumpForm) {
    TraceStopMark = kTraceStopped;
    return kTraceStatusStopped;
  }
  TraceStopMark = kTraceFullShown;
  ReportFullBuffer();
  return 0;
}

void TraceGo() {
  // Cleared even when nothing runs in the background, which undoes an earlier TS.
  TraceGoState = 0;
  if (TargetRunsInBackground()) {
    StartTrace();
    TraceSampleState = 2;
  }
}

void TraceStop() {
  if (!TargetRunsInBackground()) return;
  StopTrace();
  TraceGoState = 1;
}

void TraceGoCommand() {
  if (!TraceCommandsRefused()) TraceGo();
}

void TraceStopCommand() {
  if (!TraceCommandsRefused()) TraceStop();
}

void TraceTriggerCommand() {
  if (!TraceCommandsRefused()) TraceAddressHook(kHookFromCommand);
}

void TraceConditionCommand() {
  if (!TraceCommandsRefused()) TraceModeHook(kHookFromCommand);
}

// HistoryDisplayMode keeps its value, so the feature bit and the dump form outlast the reset.
void ResetTraceSwitch() {
  TraceGoState = 0;
  TraceStopMark = kTraceRunning;
  NewTraceData = 0;
}
