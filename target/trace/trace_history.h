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
#include "target/trace/trace_facade.h"

// Lines one PrepareTraceHistory adds to the range for the window's scroll range.
inline constexpr int32_t kHistoryExtraLines = 64;

// The text lines of the last capture, each ending with a NUL.
inline constexpr size_t kTraceFrameTextSize = 8192;
extern char TraceFrameText[kTraceFrameTextSize];

// TraceCaptureRecord: engine/window_records.h.

// The trace display for the record: the frame base + frame with the record's view, the
// browser's own position kept. 0, kTraceNoFrame or -1 as ShowTraceFrame.
int32_t DecodeTraceFrameText(const TraceCaptureRecord& record);
// The next run may tell once more that the trace cannot be shown while it runs.
void ForgetTraceHistoryRun();

void ResetTraceHistory();
