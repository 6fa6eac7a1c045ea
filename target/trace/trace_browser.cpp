// The TD command: the trace browser.
#include "target/trace/trace_browser.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "engine/argument_lexer.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/command_table.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/scrollback.h"
#include "engine/settings/shared_buffers.h"
#include "engine/shell_services.h"
#include "target/trace/trace_cache.h"
#include "target/trace/trace_lines.h"
#include "target/trace/trace_switch.h"

namespace {

// "-B" starts this many frames less than a page before the end.
constexpr int kLastPageShortfall = 3;

// The view the browser shows (kTraceDecoded or 0).
int g_flags = kTraceDecoded;

// TraceBrowserActive for the browser's lifetime, also when an error leaves it.
struct BrowserScope {
  BrowserScope() { TraceBrowserActive = 1; }
  ~BrowserScope() { TraceBrowserActive = 0; }
  BrowserScope(const BrowserScope&) = delete;
  BrowserScope& operator=(const BrowserScope&) = delete;
};

int PageFrames() {
  const ScreenRegion& r = ScreenRegionTable[kRegionConsole];
  const int top = CurrentRegion == kRegionConsole ? RegionTop : r.top;
  const int bottom = CurrentRegion == kRegionConsole ? RegionBottom : r.bottom;
  return std::max(bottom - top, 1);
}

bool InTrace(int64_t frame) {
  return frame >= TraceFrameRange.first && frame <= TraceFrameRange.last;
}

int32_t ClampToTrace(int64_t frame) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(frame, TraceFrameRange.first, TraceFrameRange.last));
}

bool FramesRemain() { return TraceFrameNumber != kTraceNoFrame && InTrace(TraceFrameNumber); }

// A page of frames from `start` on, after the header.
void ShowPage(int32_t start) {
  TraceFrameRange.shown_first = start;
  TraceFrameNumber = start;
  ShowTraceFrame(g_flags | kTraceHeaderOnly);
  for (int i = 0; i < PageFrames() && FramesRemain(); ++i)
    if (ShowTraceFrame(g_flags) != 0) break;
}

// A frame number in decimal at the cursor; engine error 0 when it is none or outside the trace.
int32_t ReadFrameInTrace() {
  const uint32_t value = ParseDecimalArg();
  const int32_t frame = static_cast<int32_t>(value);
  if (CommandError || !InTrace(frame)) AbortWithError(kErrorBadAddress);
  return frame;
}

// "D", "L" and "U": the view, and the frames of a range when one follows.
void SelectView(int flags, const char* rest) {
  g_flags = flags;
  CommandCursor = rest;
  SkipBlanks();
  if (*CommandCursor == '\0') return;
  const int32_t first = ReadFrameInTrace();
  SkipBlanks();
  if (*CommandCursor != ',') AbortWithError(kErrorBadAddress);
  ++CommandCursor;
  const int32_t last = ReadFrameInTrace();
  SkipBlanks();
  if (*CommandCursor != '\0' || last < first) AbortWithError(kErrorBadAddress);
  TraceFrameRange.shown_first = first;
  TraceFrameNumber = first;
  ShowTraceFrame(g_flags | kTraceHeaderOnly);
  while (FramesRemain() && TraceFrameNumber <= last)
    if (ShowTraceFrame(g_flags) != 0) break;
}

void NextPages(const char* rest) {
  CommandCursor = rest;
  SkipBlanks();
  uint32_t pages = 1;
  if (*CommandCursor != '\0') {
    pages = ParseDecimalArg();
    if (CommandError) AbortWithError(kErrorBadAddress);
  }
  for (uint32_t i = 0; i < pages && FramesRemain(); ++i) ShowPage(TraceFrameNumber);
}

// One input line of the browser; false when it leaves.
bool BrowseInput(const char* line) {
  CommandError = 0;
  const char* p = SkipBlanksIn(line);
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  const int page = PageFrames();
  switch (c) {
    case '\0':
      if (FramesRemain()) ShowPage(TraceFrameNumber);
      return true;
    case '-': {
      const char next = static_cast<char>(std::toupper(static_cast<unsigned char>(p[1])));
      if (next == 'B') {
        ShowPage(ClampToTrace(static_cast<int64_t>(TraceFrameRange.last) -
                              std::max(page - kLastPageShortfall, 0)));
      } else if (next == '\0' || next == 'P') {
        const int64_t from = TraceFrameRange.shown_first == kTraceNoFrame
                                 ? TraceFrameRange.first
                                 : TraceFrameRange.shown_first;
        ShowPage(ClampToTrace(from - page));
      }
      return true;
    }
    case '.':
    case 'Q': return false;
    case 'B': ShowPage(TraceFrameRange.first); return true;
    case 'D': SelectView(0, p + 1); return true;
    case 'L':
    case 'U': SelectView(kTraceDecoded, p + 1); return true;
    case 'N':
      CommandCursor = p + 1;
      ShowPage(ReadFrameInTrace());
      return true;
    case 'P': NextPages(p + 1); return true;
    default: AbortWithError(kErrorCommand);
  }
}

}  // namespace

void TraceDisplayCommand() {
  if (TraceCommandsRefused()) return;
  StopTrace();
  g_flags = kTraceDecoded;
  if (!QueryTraceRange()) AbortWithError(kErrorNoTraceData);
  if (!FramesRemain()) TraceFrameNumber = TraceFrameRange.first;
  TraceFrameRange.shown_first = TraceFrameNumber;
  {
    BrowserScope browsing;
    for (;;) {
      ConsolePutString("\n*");
      if (!Shell.FetchInputLine()) AbortToRetmain();
      if (!BrowseInput(InputLineBuffer)) break;
    }
  }
  ContinueLastListing = ContinueTraceListing;
}

bool ContinueTraceListing() {
  // A frame whose view prints nothing (the decoded view here) does not end the continuation.
  for (int i = 0; i < kTraceCacheRecords && FramesRemain(); ++i) {
    if (ShowTraceFrame(g_flags) != 0) return false;
    if (TraceLinesShown() > 0) return true;
  }
  return false;
}

void ResetTraceBrowser() { g_flags = kTraceDecoded; }
