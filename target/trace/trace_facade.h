// What the History window reads of the trace: its display mode, the frames and their lines. The
// trace implements it; the window side includes it through engine/window_side.h.
#pragma once
#include <cstdint>

#include "engine/window_records.h"

// The History window's display mode, kept in the project file (which sets it at start-up); its
// bits are in engine/window_records.h.
extern uint16_t HistoryDisplayMode;

// Set when a run starts the trace: the History window reloads its frames.
extern uint16_t NewTraceData;

// The browser's current frame (kTraceNoFrame: none), shared with the History window.
extern int32_t TraceFrameNumber;

// A new look at the trace: clears the record's frame, line count and range, stops the trace
// recording (TS) unless the record asks for no refresh, and fills in the range. While the
// target runs with the trace on there is nothing to show: status text 731 once per run,
// TraceSampleState 2, and 1. Otherwise the range's size + 64 when the trace holds frames, else 1.
int32_t PrepareTraceHistory(TraceCaptureRecord* record);

// The text of the record's frame (the header without a frame index) into TraceFrameText, under
// a window-side trap. The line count goes into the record and the frame index; -1 when the
// trace cannot be read.
int32_t CaptureTraceFrame(TraceCaptureRecord* record);

// 1 while the target is stopped; while it runs, 1 when the trace has stopped (its data can be
// read), else 0.
int HasTraceData();

// Line n of the last capture (0 the first); an empty text past its end.
const char* TraceFrameLine(int n);
