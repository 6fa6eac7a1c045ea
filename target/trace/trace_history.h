// The trace's services for the History window: the range of frames it browses, one frame's
// text lines captured from the trace display, and whether trace data can be shown now.
//
// The window keeps a frame index (a line count per frame, from the trace's first frame on) and
// asks for the text of each frame that comes into view. The window calls these from its own
// side, with the engine suspended: console output of the capture goes into TraceFrameText.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/window_records.h"

// Lines one PrepareTraceHistory adds to the range for the window's scroll range.
inline constexpr int32_t kHistoryExtraLines = 64;

// The text lines of the last capture, each ending with a NUL.
inline constexpr size_t kTraceFrameTextSize = 8192;
extern char TraceFrameText[kTraceFrameTextSize];

// TraceCaptureRecord: engine/window_records.h.

// A new look at the trace: clears the record's frame, line count and range, stops the trace
// recording (TS) unless the record asks for no refresh, and fills in the range. While the
// target runs with the trace on there is nothing to show: status text 731 once per run,
// TraceSampleState 2, and 1. Otherwise the range's size + 64 when the trace holds frames, else 1.
int32_t PrepareTraceHistory(TraceCaptureRecord* record);
// The text of the record's frame (the header without a frame index) into TraceFrameText, under
// a window-side trap. The line count goes into the record and the frame index; -1 when the
// trace cannot be read.
int32_t CaptureTraceFrame(TraceCaptureRecord* record);
// The trace display for the record: the frame base + frame with the record's view, the
// browser's own position kept. 0, kTraceNoFrame or -1 as ShowTraceFrame.
int32_t DecodeTraceFrameText(const TraceCaptureRecord& record);
// 1 while the target is stopped; while it runs, 1 when the trace has stopped (its data can be
// read), else 0.
int HasTraceData();
// Line n of the last capture (0 the first); an empty text past its end.
const char* TraceFrameLine(int n);
// The next run may tell once more that the trace cannot be shown while it runs.
void ForgetTraceHistoryRun();

void ResetTraceHistory();
