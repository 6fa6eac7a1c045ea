// The trace display as a whole: its commands (TD, TG, TS, TRG, TRC), its answers to the run
// control and to the window side, and the reset of its words.
//
// The trace display lives in target/trace: the switch (trace_switch.h), the cache and range
// (trace_cache.h), the frame lines (trace_lines.h), the TD browser (trace_browser.h) and the
// History window's services (trace_history.h).
#pragma once

// Installs the commands in the interpreter's table and the trace's answers in the run control's
// and the window requests' hooks. Called at engine start and by test fixtures.
void InstallTraceDisplay();
// Every trace word back to its start value (a new engine; the cache holds no frames).
void ResetTraceDisplay();
// After a background run has stopped: the browser's position and the cache are forgotten.
void ClearTraceBrowserMarks();
// The History window's trace run/stop (window request kind 13): TG while trace data can be
// shown, else TS.
void TraceOnOff();
