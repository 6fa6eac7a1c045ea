// The trace switch: TG, TS, TRG and TRC, switching the trace recording on and off for the runs,
// and the trace's answer to the run control whether it has stopped by itself (a full buffer).
//
// The trace records the target's bus cycles while it runs, on a board with trace hardware. A
// plain G starts it with the run (run_control.h); TG and TS start and stop it while the target
// runs in the background. TD stops it before it reads the frames.
#pragma once
#include <cstdint>

#include "engine/window_records.h"
#include "target/trace/trace_facade.h"

// TraceFeature: the high byte of HistoryDisplayMode. Its bit 4 refuses TD, TG, TS, TRC and TRG.
inline uint16_t TraceFeature() { return static_cast<uint16_t>(HistoryDisplayMode >> 8); }
inline constexpr uint16_t kTraceFeatureOff = 0x10;

// TraceGoState: 1 after a TS during a background run, 0 after TG and at every start of a run.
// While it is 1, a background run resumed after a memory access does not start the trace again.
extern uint16_t TraceGoState;

// TraceStopMark values.
inline constexpr uint16_t kTraceRunning = 0;
inline constexpr uint16_t kTraceStopped = 1;    // by TS, TD or a full buffer
inline constexpr uint16_t kTraceFullShown = 2;  // a full buffer was reported once
extern uint16_t TraceStopMark;

// TraceStoppedStatus's answer for a stopped trace.
inline constexpr int kTraceStatusStopped = 128;

// True (after the not-supported error) when the trace feature bit refuses the trace commands.
bool TraceCommandsRefused();

// TvxTrace 1 with TraceStopMark 0; TvxTrace 0 with TraceStopMark 1.
void StartTrace();
void StopTrace();
// 128 when the trace is stopped, else 0. A full trace buffer (the break status's bit 3) stops
// the trace when the History window shows the dump form; otherwise it is reported on the
// status line, then and at every later call, while the trace goes on.
int TraceStoppedStatus();

// The work of TG and TS, without the feature check (the History window's run/stop).
void TraceGo();
void TraceStop();

// Commands.
void TraceGoCommand();         // TG
void TraceStopCommand();       // TS
void TraceTriggerCommand();    // TRG
void TraceConditionCommand();  // TRC

// The trace words back to their start values.
void ResetTraceSwitch();
