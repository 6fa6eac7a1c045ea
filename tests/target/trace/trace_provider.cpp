// The tests' trace source behind the driver's trace entries.
#include "tests/target/trace/trace_provider.h"

#include <algorithm>
#include <cstring>

#include "target/link/driver_api.h"

namespace tracetest {

namespace {

// The driver's entries are plain functions without a context argument, so their state has to be
// global.
TraceSource g_source;

int32_t Trace(int32_t on) {
  g_source.switches.push_back(on);
  return 0;
}

// Gives the position of the first record of the last frame: for frames 1, 3, 3 it is 1. The list
// must not be empty, which OpenTrace checks before it calls this.
size_t HeadOfLastFrame() {
  size_t i = g_source.records.size() - 1;
  while (i > 0 && g_source.records[i - 1].frame == g_source.records[i].frame) --i;
  return i;
}

// The open is logged before anything can refuse it, so failed attempts count too. Opens at either
// end ignore refuse_opens. With frames 5 and 9, opening 5 succeeds, 7 answers "no such frame" and
// leaves the position alone, and 10 answers the end of the trace.
int32_t OpenTrace(int32_t frame, int32_t mode, int32_t count) {
  g_source.opens.push_back({frame, mode, count});
  g_source.at_bound = false;
  const auto& records = g_source.records;
  if (frame == kTvxTraceOpenStart || frame == kTvxTraceOpenEnd) {
    if (records.empty()) return kTvxTraceEnd;
    g_source.position = frame == kTvxTraceOpenStart ? 0 : HeadOfLastFrame();
    g_source.at_bound = true;
    return 0;
  }
  if (g_source.refuse_opens) return kTvxTraceNoSuchFrame;
  auto at = std::find_if(records.begin(), records.end(),
                         [&](const TraceRecord& r) { return r.frame >= frame; });
  if (at == records.end()) {
    g_source.position = records.size();
    return kTvxTraceEnd;
  }
  if (at->frame != frame) return kTvxTraceNoSuchFrame;
  g_source.position = static_cast<size_t>(at - records.begin());
  return 0;
}

int32_t ReadTrace(void* out) {
  ++g_source.reads;
  const bool bound = g_source.at_bound;
  // Holds for one read only: the bounds read may deliver a frame beyond readable_last, the reads
  // after it may not.
  g_source.at_bound = false;
  // The position does not move on a failure, so reads keep failing there until the test clears
  // fail_read_at or opens elsewhere.
  if (static_cast<int>(g_source.position) == g_source.fail_read_at) return g_source.fail_code;
  if (g_source.position >= g_source.records.size()) return kTvxTraceEnd;
  const TraceRecord& record = g_source.records[g_source.position];
  if (!bound && record.frame > g_source.readable_last) return kTvxTraceEnd;
  std::memcpy(out, &record, sizeof record);
  ++g_source.position;
  return 0;
}

uint32_t BreakStatusBits() { return g_source.status_bits; }

const TvxTraceProvider kProvider = {Trace, OpenTrace, ReadTrace, BreakStatusBits};

}  // namespace

TraceSource& Source() { return g_source; }

void Install() {
  // Assigned in place, so references from Source() stay valid but see the emptied state.
  g_source = TraceSource{};
  TvxTraceSource = &kProvider;
}

void Uninstall() {
  TvxTraceSource = nullptr;
  g_source = TraceSource{};
}

TraceRecord Record(int32_t frame, uint16_t nibbles, const std::vector<uint8_t>& data) {
  TraceRecord record{};
  record.frame = frame;
  record.half[0] = nibbles;
  record.further = 77;
  // Data beyond the record's array is dropped, and bytes not given stay 0.
  std::copy_n(data.begin(), std::min<size_t>(data.size(), sizeof record.data), record.data);
  return record;
}

std::vector<TraceRecord> Frames(int32_t first, int32_t last) {
  std::vector<TraceRecord> records;
  // The counter is wider than the frame number, so a last frame of INT32_MAX still ends the loop.
  for (int64_t f = first; f <= last; ++f) {
    const auto frame = static_cast<int32_t>(f);
    records.push_back(Record(
        frame, 4, {static_cast<uint8_t>(frame & 0xFF), static_cast<uint8_t>((frame >> 8) & 0xFF)}));
  }
  return records;
}

}  // namespace tracetest
