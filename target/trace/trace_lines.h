// The trace's frame lines: the column header, the raw view (the record's data nibbles) and the
// decoded view (each record handed to the decoding step), one frame at a time from
// TraceFrameNumber on.
#pragma once
#include <cstdint>

#include "target/trace/trace_cache.h"

// The decoding step of the decoded view: turns a record into the decoded columns (address,
// status, data or code, instruction). This board has no trace hardware whose records it could
// decode, so it is empty and the decoded view shows only its header. A decoder starts each
// line it prints with BeginTraceLine.
extern void (*TraceRecordDecoder)(const TraceRecord& record);

// Starts a frame line: in the browser every line begins on a new line; elsewhere (the History
// window's capture, the scroll-back's continuation) the lines of one call are separated.
void BeginTraceLine();

// With kTraceHeaderOnly the column header of the view. Otherwise the current frame (the next
// one that exists when TraceFrameNumber names none, searching backwards with kTraceBackwards)
// is shown and TraceFrameNumber moves one past it. 0 shown; kTraceNoFrame no frame to show or
// -1 the trace cannot be read (TraceFrameNumber is then kTraceNoFrame).
int32_t ShowTraceFrame(int flags);
// The lines the last ShowTraceFrame printed.
int TraceLinesShown();

void ResetTraceLines();
