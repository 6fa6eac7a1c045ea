// The trace cache: 400 trace records read from the driver's open trace, reloaded around a frame
// that lies outside them, and the range of frames the trace holds.
#include "target/trace/trace_cache.h"

#include <algorithm>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "target/access/target_access.h"
#include "target/link/driver_api.h"
#include "target/trace/trace_switch.h"

TraceRecord TraceCache[kTraceCacheRecords];
TraceFrameRangeType TraceFrameRange = {kTraceNoFrame, 0, 0, 0, kTraceNoFrame};
int32_t TraceFrameNumber = kTraceNoFrame;
uint16_t TraceBrowserActive = 0;
int TraceAccessFlags = 0;

namespace {

// The last open succeeded, so that loading may read from where it left the trace.
bool g_open_usable = false;

int32_t ClampFrame(int64_t frame) {
  return static_cast<int32_t>(std::clamp<int64_t>(frame, INT32_MIN, INT32_MAX));
}

bool IsTraceResult(int32_t result) {
  return result == 0 || result == kTvxTraceNoSuchFrame || result == kTvxTraceEnd;
}

// The access mode for the display's flags: 1 for the decoded view, 3 when it also searches
// backwards; frame numbers alone (the bounds) are read with 0.
int32_t AccessMode(int bounds) {
  if (bounds || (TraceAccessFlags & kTraceDecoded) == 0) return 0;
  return (TraceAccessFlags & kTraceBackwards) ? 3 : 1;
}

void MarkNoFrames(int from) {
  for (int i = from; i < kTraceCacheRecords; ++i) {
    TraceCache[i] = TraceRecord{};
    TraceCache[i].frame = kTraceNoFrame;
  }
}

// The frame number of the first record at one end of the trace; a read that delivers no record
// counts as frame 0.
int32_t ReadBoundFrame(int32_t end) {
  int32_t result = TvxOpenTraceEx(TvxHandle, end, 0, kTraceOpenCount);
  if (!IsTraceResult(result)) {
    CheckTvxResult(result);
    return 0;
  }
  TraceRecord record{};
  result = TvxReadTraceEx(TvxHandle, &record);
  if (result != 0) {
    if (result != kTvxTraceEnd) ReportTvxError(result);
    return 0;
  }
  return record.frame == kTraceNoFrame ? 0 : record.frame;
}

void ReadTraceBounds(int32_t* first, int32_t* last) {
  *first = ReadBoundFrame(kTvxTraceOpenStart);
  *last = ReadBoundFrame(kTvxTraceOpenEnd);
  if (*last < *first) *last = *first;
}

// Reads records from the open trace into the cache; repeated frame numbers become the further
// records of the frame. 0, or kTraceNoFrame when the driver failed.
int32_t LoadTraceCache() {
  g_open_usable = false;
  int head = 0;
  for (int i = 0; i < kTraceCacheRecords; ++i) {
    TraceRecord record{};
    record.frame = kTraceNoFrame;
    int32_t result = TvxReadTraceEx(TvxHandle, &record);
    if (result != 0 && result != kTvxTraceEnd) {
      ReportTvxError(result);
      MarkNoFrames(i);
      TraceFrameRange.loaded = 0;
      return kTraceNoFrame;
    }
    if (result == kTvxTraceEnd || record.frame == kTraceNoFrame) {
      // The end of the trace: what was read last is its last frame.
      MarkNoFrames(i);
      if (i > 0) TraceFrameRange.last = TraceCache[i - 1].frame;
      break;
    }
    if (i > 0 && record.frame == TraceCache[head].frame) {
      ++TraceCache[head].further;
      record.further = static_cast<int16_t>(head - i);
    } else {
      head = i;
      record.further = 0;
    }
    TraceCache[i] = record;
  }
  if (TraceCache[0].frame != kTraceNoFrame) TraceFrameRange.cache_first = TraceCache[0].frame;
  TraceFrameRange.loaded = 1;
  return 0;
}

// Opens the trace some frames before `frame` and loads the cache from there. A frame the trace
// does not hold moves the start on by one, at most kTraceReloadAttempts times. 0, kTraceNoFrame
// (the driver failed while loading) or -1 (the trace cannot be opened).
int32_t ReloadAround(int32_t frame) {
  int64_t start = static_cast<int64_t>(frame) - kTraceReloadLead;
  if (TraceFrameRange.first <= frame && start < TraceFrameRange.first)
    start = TraceFrameRange.first;
  for (int attempt = 0; attempt < kTraceReloadAttempts && start <= INT32_MAX; ++attempt, ++start) {
    int32_t result = OpenTraceRange(ClampFrame(start), 0);
    if (result == 0 || result == kTvxTraceEnd) return LoadTraceCache();
    if (result != kTvxTraceNoSuchFrame) break;
  }
  MarkNoFrames(0);
  TraceFrameRange.loaded = 0;
  g_open_usable = false;
  return -1;
}

// The position of the first record of `frame` in the cache, or -1. The walk starts where the
// frame would be without sub-records and goes one way only, so it ends within the cache.
int FindCachedFrame(int32_t frame) {
  if (!TraceFrameRange.loaded) return -1;
  int64_t expected = static_cast<int64_t>(frame) - TraceFrameRange.cache_first;
  int p = static_cast<int>(std::clamp<int64_t>(expected, 0, kTraceCacheRecords - 1));
  const int32_t here = TraceCache[p].frame;
  if (here == kTraceNoFrame || here > frame) {
    while (p > 0 && (TraceCache[p].frame == kTraceNoFrame || TraceCache[p].frame > frame)) --p;
  } else {
    while (p < kTraceCacheRecords - 1 && TraceCache[p].frame < frame &&
           TraceCache[p + 1].frame != kTraceNoFrame)
      ++p;
  }
  if (TraceCache[p].frame != frame) return -1;
  while (p > 0 && TraceCache[p - 1].frame == frame) --p;
  return p;
}

// The open trace, not loaded yet, will hold the frame within its first 400 records.
bool InOpenWindow(int32_t frame) {
  int64_t offset = static_cast<int64_t>(frame) - TraceFrameRange.cache_first;
  return g_open_usable && TraceFrameRange.cache_first != kTraceNoFrame && offset >= 0 &&
         offset < kTraceCacheRecords;
}

// The frame lies within the frames the cached records hold: from the first to the last, or
// beyond the last when the trace ended inside the cache.
bool CacheHolds(int32_t frame) {
  if (!TraceFrameRange.loaded || TraceCache[0].frame == kTraceNoFrame) return false;
  int last = kTraceCacheRecords - 1;
  while (last > 0 && TraceCache[last].frame == kTraceNoFrame) --last;
  const bool ended = last < kTraceCacheRecords - 1;
  return frame >= TraceCache[0].frame && (frame <= TraceCache[last].frame || ended);
}

}  // namespace

int32_t OpenTraceRange(int32_t frame, int bounds) {
  int32_t result = TvxOpenTraceEx(TvxHandle, frame, AccessMode(bounds), kTraceOpenCount);
  TraceFrameRange.loaded = 0;
  TraceFrameRange.cache_first = frame;
  g_open_usable = result == 0;
  if (!IsTraceResult(result)) CheckTvxResult(result);
  return result;
}

void GetTraceRange(int32_t* first, int32_t* last) {
  *first = 0;
  *last = 0;
  if (TraceFeature() & kTraceFeatureOff) return;
  OpenTraceRange(0, 1);
  ReadTraceBounds(first, last);
  OpenTraceRange(*first, 0);
}

int32_t FetchTraceFrame(int32_t frame, int index, TraceRecord* record) {
  if (frame == kTraceNoFrame) return kTraceNoFrame;
  if (!TraceFrameRange.loaded && InOpenWindow(frame)) {
    int32_t result = LoadTraceCache();
    if (result != 0) return result;
  }
  bool reloaded = false;
  if (!CacheHolds(frame)) {
    int32_t result = ReloadAround(frame);
    if (result != 0) return result;
    reloaded = true;
  }
  int p = FindCachedFrame(frame);
  if (p < 0 && !reloaded) {
    int32_t result = ReloadAround(frame);
    if (result != 0) return result;
    p = FindCachedFrame(frame);
  }
  if (p < 0) return kTraceNoFrame;
  // Sub-records beyond the frame's own, or beyond the cache, are not there.
  if (index < 0 || index > TraceCache[p].further || p + index >= kTraceCacheRecords)
    return kTraceNoFrame;
  *record = TraceCache[p + index];
  return 0;
}

int32_t NearestCachedFrame(int32_t frame, int backwards) {
  if (!TraceFrameRange.loaded) return kTraceNoFrame;
  int32_t best = kTraceNoFrame;
  for (const TraceRecord& record : TraceCache) {
    if (record.frame == kTraceNoFrame) continue;
    if (backwards ? record.frame < frame && (best == kTraceNoFrame || record.frame > best)
                  : record.frame > frame && (best == kTraceNoFrame || record.frame < best))
      best = record.frame;
  }
  return best;
}

bool ReadTraceRange() {
  GetTraceRange(&TraceFrameRange.first, &TraceFrameRange.last);
  return !(TraceFrameRange.first == 0 && TraceFrameRange.last == 0);
}

int QueryTraceRange() {
  bool have = ReadTraceRange();
  if (!EngineActive || TraceBrowserActive) return have ? 1 : 0;
  if (!have) {
    ConsolePutString("\n No Trace Data");
    return 0;
  }
  ConsolePrintf("\n Trace Data  = %d to %d", TraceFrameRange.first, TraceFrameRange.last);
  return 1;
}

void ResetTraceCache() {
  MarkNoFrames(0);
  TraceFrameRange = {kTraceNoFrame, 0, 0, 0, kTraceNoFrame};
  TraceFrameNumber = kTraceNoFrame;
  TraceBrowserActive = 0;
  TraceAccessFlags = 0;
  g_open_usable = false;
}
