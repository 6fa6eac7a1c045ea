// The tests' trace source behind the driver's trace entries (TvxTraceSource): a list of trace
// records with a read position, the opens and switches it was asked for, and the faults a
// trace source can have (an early end, refused opens, a failing read, a full buffer).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "target/trace/trace_cache.h"

namespace tracetest {

struct TraceSource {
  std::vector<TraceRecord> records;  // in frame order; repeated numbers are sub-records
  // Reads of frames beyond this one end the trace (229), as if the bounds had promised more.
  int32_t readable_last = INT32_MAX;
  bool refuse_opens = false;  // every open of a frame number answers "no such frame" (95)
  int fail_read_at = -1;      // a read at this record position fails with fail_code
  int32_t fail_code = 7;
  uint32_t status_bits = 0;  // added to the break status

  struct Open {
    int32_t frame;
    int32_t mode;
    int32_t count;
  };
  std::vector<Open> opens;
  std::vector<int32_t> switches;  // TvxTrace's arguments
  int reads = 0;

  size_t position = 0;
  bool at_bound = false;  // the next read is the bounds read after an open at an end
};

// The source the driver entries use while a test has installed it.
TraceSource& Source();
// Points TvxTraceSource at Source() (emptied first); Uninstall puts the default back.
void Install();
void Uninstall();

// A record of `frame` with `nibbles` data nibbles and the given data bytes. The record's
// sub-record count is garbage, as the cache must fill it in.
TraceRecord Record(int32_t frame, uint16_t nibbles, const std::vector<uint8_t>& data);
// One record per frame from first to last, 4 nibbles of data: the frame's low two bytes.
std::vector<TraceRecord> Frames(int32_t first, int32_t last);

}  // namespace tracetest
