// The trace's frame lines: the header, the raw view and the decoded view of one frame.
#include "target/trace/trace_lines.h"

#include <algorithm>
#include <cstdint>

#include "engine/console_output.h"

namespace {

constexpr char kDecodedHeader[] = "  Flam   Address:ID Status EXT   Data/Code  Instruction";
constexpr char kRawHeader[] = "  Flam  Cnt 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F";
constexpr int kHeaderRuleWidth = 60;
// Frames the search for one that exists moves over (each step jumps to the nearest frame the
// reloaded cache holds, so gaps of any size take few steps).
constexpr int kFrameSearchSteps = kTraceReloadAttempts;

void DecodeNothing(const TraceRecord&) {}

// The view of the last frame shown: a change re-reads the range.
int g_view = -1;
int g_lines = 0;

void PrintHeader(int flags) {
  const char* text = (flags & kTraceDecoded) ? kDecodedHeader : kRawHeader;
  if (TraceBrowserActive) {
    ConsolePutChar('\n');
    ConsolePutString(text);
    ConsolePutChar('\n');
    for (int i = 0; i < kHeaderRuleWidth; ++i) ConsolePutChar('-');
  } else {
    ConsolePutString(text);
  }
}

// The raw view of a record: the frame number, the nibble count and the data bytes with their
// two nibbles swapped. A count beyond the record's 16 bytes is cut to them.
void PrintRawRecord(const TraceRecord& record) {
  const int nibbles = std::min<int>(record.half[0], kTraceDataBytes * 2);
  BeginTraceLine();
  ConsolePrintf("%7d  %02d ", record.frame, nibbles);
  for (int i = 0; i < (nibbles + 1) / 2; ++i) {
    const uint8_t b = record.data[i];
    ConsolePrintf("%02X ", static_cast<uint8_t>((b << 4) | (b >> 4)));
  }
}

// The frame to show from `frame` on: itself, or the nearest one that exists in the direction
// of the search. Its first record goes to *record. 0, kTraceNoFrame or -1 as FetchTraceFrame.
int32_t FindFrameToShow(int32_t* frame, int backwards, TraceRecord* record) {
  int32_t at = *frame;
  for (int step = 0; step < kFrameSearchSteps; ++step) {
    if (at == kTraceNoFrame || at < TraceFrameRange.first || at > TraceFrameRange.last)
      return kTraceNoFrame;
    int32_t result = FetchTraceFrame(at, 0, record);
    if (result != kTraceNoFrame) {
      *frame = at;
      return result;
    }
    // The fetch reloaded the cache around the frame: the nearest frame it holds is the next
    // candidate; with none there the search goes on past the cache's end.
    int32_t next = NearestCachedFrame(at, backwards);
    if (next == kTraceNoFrame) return kTraceNoFrame;
    at = next;
  }
  return kTraceNoFrame;
}

}  // namespace

void (*TraceRecordDecoder)(const TraceRecord& record) = DecodeNothing;

void BeginTraceLine() {
  if (TraceBrowserActive || g_lines > 0) ConsolePutChar('\n');
  ++g_lines;
}

int32_t ShowTraceFrame(int flags) {
  g_lines = 0;
  if (flags & kTraceHeaderOnly) {
    PrintHeader(flags);
    return 0;
  }
  TraceAccessFlags = flags & (kTraceDecoded | kTraceBackwards);
  const int view = flags & kTraceDecoded;
  if (view != g_view) {
    g_view = view;
    ReadTraceRange();
  }
  int32_t frame = TraceFrameNumber;
  TraceRecord record{};
  int32_t result = FindFrameToShow(&frame, flags & kTraceBackwards, &record);
  if (result != 0) {
    TraceFrameNumber = kTraceNoFrame;
    return result;
  }
  const int records = record.further + 1;
  for (int index = 0; index < records; ++index) {
    if (index > 0 && FetchTraceFrame(frame, index, &record) != 0) break;
    if (view)
      TraceRecordDecoder(record);
    else
      PrintRawRecord(record);
  }
  TraceFrameNumber = frame < INT32_MAX ? frame + 1 : kTraceNoFrame;
  return 0;
}

int TraceLinesShown() { return g_lines; }

void ResetTraceLines() {
  TraceRecordDecoder = DecodeNothing;
  g_view = -1;
  g_lines = 0;
}
