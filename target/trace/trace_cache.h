// The trace cache: the recorded trace frames as the display reads them, 400 records at a time,
// and the range of frame numbers that the trace holds.
//
// A frame is one bus cycle; a frame may come as several records that repeat its frame number
// (its sub-records). The cache loads records one by one from the driver's open trace; a frame
// outside it makes the cache reload around that frame.
#pragma once
#include <cstdint>

#include "target/trace/trace_facade.h"

// One trace record as TvxReadTraceEx delivers it.
struct TraceRecord {
  int32_t frame;  // kTraceNoFrame: no frame
  uint32_t word[3];
  uint16_t half[6];  // half[0]: the number of data nibbles of the raw view
  int16_t further;   // head record: its further records; a further record: -(its position)
  uint16_t spare;
  uint8_t data[16];
};
static_assert(sizeof(TraceRecord) == 48, "the driver's trace record is 48 bytes");

inline constexpr int32_t kTraceNoFrame = 0x10000000;
inline constexpr int kTraceDataBytes = 16;
inline constexpr int kTraceCacheRecords = 400;
// A reload opens the trace this many frames before the frame asked for, so that the frames
// on both sides of it are cached.
inline constexpr int32_t kTraceReloadLead = 200;
// Opens a reload tries (moving the start on after each frame the trace does not hold).
inline constexpr int kTraceReloadAttempts = 999;
// The record count per transfer that TvxOpenTraceEx is given.
inline constexpr int32_t kTraceOpenCount = 128;

// Display flags of the trace lines (also the access mode of the open trace).
inline constexpr int kTraceDecoded = 0x0002;    // set: the decoded view; clear: the raw view
inline constexpr int kTraceBackwards = 0x0010;  // search backwards for a frame that exists
inline constexpr int kTraceHeaderOnly = 0x8000;

extern TraceRecord TraceCache[kTraceCacheRecords];

struct TraceFrameRangeType {
  int32_t cache_first;  // the frame number of the cache's first record
  uint16_t loaded;      // the cache holds the records from cache_first on
  int32_t first;        // the first and last frame numbers of the trace
  int32_t last;
  int32_t shown_first;  // the first frame of the page the browser showed last
};
extern TraceFrameRangeType TraceFrameRange;

// 1 while the TD browser runs: the range query then prints nothing.
extern uint16_t TraceBrowserActive;

// The display flags the trace is read with (the access mode of OpenTraceRange).
extern int TraceAccessFlags;

// The first and last frame of the trace: 0 and 0 when the trace feature is off or the driver
// delivers no records. Leaves the trace open at the first frame.
void GetTraceRange(int32_t* first, int32_t* last);
// Opens the trace at `frame`; `bounds` reads frame numbers only (access mode 0). Returns the
// driver's result (0, kTvxTraceNoSuchFrame and kTvxTraceEnd are not failures; others have
// been reported). The cache is marked not loaded.
int32_t OpenTraceRange(int32_t frame, int bounds);
// Record `index` of frame `frame` (0 the frame's first record, then its sub-records) into
// *record: 0, kTraceNoFrame when the trace holds no such record, -1 when the trace cannot be
// read.
int32_t FetchTraceFrame(int32_t frame, int index, TraceRecord* record);
// The nearest frame that the cache holds after `frame` (before it with `backwards`), or
// kTraceNoFrame when the cache holds none there.
int32_t NearestCachedFrame(int32_t frame, int backwards);
// The trace range into TraceFrameRange; true when the trace holds frames.
bool ReadTraceRange();
// ReadTraceRange, told on the console in the engine unless the browser runs: "\n No Trace Data"
// and 0, or "\n Trace Data  = first to last" and 1.
int QueryTraceRange();

void ResetTraceCache();
