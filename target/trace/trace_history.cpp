// The History window's trace services: the frame range, the capture of one frame's lines, and
// the trace-data state.
#include "target/trace/trace_history.h"

#include <algorithm>
#include <cstring>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/messages.h"
#include "target/state/target_state.h"
#include "target/trace/trace_cache.h"
#include "target/trace/trace_lines.h"
#include "target/trace/trace_switch.h"

char TraceFrameText[kTraceFrameTextSize];

namespace {

// Status message 10 (kind 1, string 731): the trace cannot be shown while the target runs.
constexpr int kTabWidth = 8;

bool g_running_notice_posted = false;

// The capture into TraceFrameText: a tab becomes blanks to the next multiple of 8, a carriage
// return or a line feed ends the line with a NUL, every other byte is stored. What does not
// fit is dropped; the buffer always ends with a NUL.
struct CaptureState {
  size_t used;
  size_t line_start;
  int lines;
};
CaptureState g_capture = {0, 0, 0};

void StoreByte(uint8_t c) {
  if (g_capture.used + 1 < kTraceFrameTextSize)
    TraceFrameText[g_capture.used++] = static_cast<char>(c);
}

void EndCapturedLine() {
  if (g_capture.used >= kTraceFrameTextSize) return;
  TraceFrameText[g_capture.used++] = '\0';
  g_capture.line_start = g_capture.used;
  ++g_capture.lines;
}

void CaptureByte(uint8_t c) {
  if (c == '\t') {
    do {
      StoreByte(' ');
    } while ((g_capture.used - g_capture.line_start) % kTabWidth != 0 &&
             g_capture.used + 1 < kTraceFrameTextSize);
  } else if (c == '\r' || c == '\n') {
    EndCapturedLine();
  } else {
    StoreByte(c);
  }
}

// The sink is on for the capture's lifetime, also when an error leaves it.
struct CaptureScope {
  CaptureScope() {
    g_capture = {0, 0, 0};
    std::memset(TraceFrameText, 0, sizeof TraceFrameText);
    TraceCaptureSink = CaptureByte;
  }
  ~CaptureScope() {
    TraceCaptureSink = nullptr;
    if (g_capture.used > g_capture.line_start) EndCapturedLine();
    TraceFrameText[kTraceFrameTextSize - 1] = '\0';
  }
  CaptureScope(const CaptureScope&) = delete;
  CaptureScope& operator=(const CaptureScope&) = delete;
};

bool TargetRuns() { return (TargetRunState & kRunStateRunning) != 0; }

}  // namespace

int32_t PrepareTraceHistory(TraceCaptureRecord* record) {
  record->frame = 0;
  record->line_count = 0;
  record->range_last = 0;
  if (!record->no_refresh) TraceStop();
  if (TargetRuns() && TraceStoppedStatus() == 0) {
    if (!g_running_notice_posted) {
      PostStatusMessage(kStatusNoDisassemblyWhileRunning, kStatusKindText);
      g_running_notice_posted = true;
    }
    TraceSampleState = 2;
    return 1;
  }
  if (!TargetRuns()) g_running_notice_posted = false;
  if (!ReadTraceRange()) return 1;
  record->base = TraceFrameRange.first;
  record->trace_end = TraceFrameRange.last;
  const int64_t span = static_cast<int64_t>(TraceFrameRange.last) - TraceFrameRange.first;
  record->range_last = static_cast<int32_t>(span);
  return static_cast<int32_t>(std::min<int64_t>(span + 1 + kHistoryExtraLines, INT32_MAX));
}

int32_t DecodeTraceFrameText(const TraceCaptureRecord& record) {
  const int flags = (record.mode & (kTraceDecoded | kTraceBackwards)) |
                    (record.frame_index ? 0 : kTraceHeaderOnly);
  const int32_t saved_frame = TraceFrameNumber;
  const uint16_t saved_browser = TraceBrowserActive;
  TraceBrowserActive = 0;
  int32_t result = kTraceNoFrame;
  // Frames the window can index only: from its base up to kHistoryFrameIndexEntries.
  const int64_t frame = static_cast<int64_t>(record.base) + record.frame;
  const bool indexable = record.frame >= 0 &&
                         static_cast<uint32_t>(record.frame) < kHistoryFrameIndexEntries &&
                         frame <= INT32_MAX;
  if ((flags & kTraceHeaderOnly) || indexable) {
    TraceFrameNumber = static_cast<int32_t>(frame);
    result = ShowTraceFrame(flags);
  }
  TraceFrameNumber = saved_frame;
  TraceBrowserActive = saved_browser;
  return result;
}

int32_t CaptureTraceFrame(TraceCaptureRecord* record) {
  int32_t result = -1;
  {
    CaptureScope capture;
    RunUnderWindowTrap([&] { result = DecodeTraceFrameText(*record); });
  }
  record->line_count = g_capture.lines;
  if (result == -1) return -1;
  // The window's frame index holds a count for each frame from its base on: a frame outside it
  // is not counted there.
  const uint32_t entries = std::min(record->frame_index_entries, kHistoryFrameIndexEntries);
  if (record->frame_index && record->frame >= 0 && static_cast<uint32_t>(record->frame) < entries)
    record->frame_index[record->frame] = static_cast<int16_t>(std::min(g_capture.lines, 0x7FFF));
  return g_capture.lines;
}

int HasTraceData() {
  if (!TargetRuns()) return 1;
  return (TraceStoppedStatus() & kTraceStatusStopped) ? 1 : 0;
}

const char* TraceFrameLine(int n) {
  if (n < 0 || n >= g_capture.lines) return "";
  const char* p = TraceFrameText;
  const char* end = TraceFrameText + kTraceFrameTextSize;
  for (int i = 0; i < n && p < end; ++i) p += strnlen(p, static_cast<size_t>(end - p)) + 1;
  return p < end ? p : "";
}

void ForgetTraceHistoryRun() { g_running_notice_posted = false; }

void ResetTraceHistory() {
  g_capture = {0, 0, 0};
  g_running_notice_posted = false;
  std::memset(TraceFrameText, 0, sizeof TraceFrameText);
}
