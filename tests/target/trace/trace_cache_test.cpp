// The trace cache: loading, sub-record counts, reloads around frames outside the 400 cached,
// the end of the trace, failing reads and opens, and the range query.
#include "target/trace/trace_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/messages.h"
#include "target/link/driver_api.h"
#include "target/trace/trace_switch.h"
#include "tests/target/trace/trace_test_support.h"

namespace tracetest {
namespace {

using TraceCacheTest = TraceEngineTest;

// The frame a record of Frames() belongs to, from its data bytes.
int32_t DataFrame(const TraceRecord& record) { return record.data[0] | (record.data[1] << 8); }

TEST_F(TraceCacheTest, RangeWithoutDataIsZeroToZero) {
  ASSERT_TRUE(Source().records.empty());
  EXPECT_FALSE(ReadTraceRange());
  EXPECT_EQ(TraceFrameRange.first, 0);
  EXPECT_EQ(TraceFrameRange.last, 0);
  // The feature bit: no driver call at all.
  Source().records = Frames(5, 9);
  HistoryDisplayMode = kHistoryUnavailable;
  Source().opens.clear();
  EXPECT_FALSE(ReadTraceRange());
  EXPECT_TRUE(Source().opens.empty());
  HistoryDisplayMode = 0;
  EXPECT_TRUE(ReadTraceRange());
  EXPECT_EQ(TraceFrameRange.first, 5);
  EXPECT_EQ(TraceFrameRange.last, 9);
  // The trace is left open at its first frame, for the cache to load from.
  EXPECT_EQ(Source().opens.back().frame, 5);
  EXPECT_EQ(Source().opens.back().count, kTraceOpenCount);
}

TEST_F(TraceCacheTest, FramesOutsideTheCachedRecordsReloadAroundTheFrame) {
  Source().records = Frames(0, 999);
  ASSERT_TRUE(ReadTraceRange());
  const size_t opens = Source().opens.size();
  TraceRecord record{};
  struct Step {
    int32_t frame;
    bool reopens;
    int32_t opened_at;  // where the reload opened the trace
  };
  const Step steps[] = {
      {10, false, 0},                    // loaded from where the range query left the trace open
      {399, false, 0},                   // the last of the 400 cached
      {700, true, 500},                  // outside: 200 frames before it
      {899, false, 0},                   // within the reloaded cache
      {450, true, 250}, {100, true, 0},  // not before the trace's first frame
      {999, true, 799},
  };
  size_t expected_opens = opens;
  for (const Step& s : steps) {
    ASSERT_EQ(FetchTraceFrame(s.frame, 0, &record), 0) << s.frame;
    EXPECT_EQ(record.frame, s.frame);
    EXPECT_EQ(DataFrame(record), s.frame & 0xFFFF);
    if (s.reopens) {
      ++expected_opens;
      EXPECT_EQ(Source().opens.back().frame, s.opened_at) << s.frame;
    }
    EXPECT_EQ(Source().opens.size(), expected_opens) << s.frame;
  }
  EXPECT_EQ(FetchTraceFrame(1000, 0, &record), kTraceNoFrame);
}

TEST_F(TraceCacheTest, RepeatedFrameNumbersBecomeSubRecords) {
  Source().records = {Record(0, 2, {0x01}), Record(1, 2, {0x11}), Record(1, 2, {0x12}),
                      Record(1, 2, {0x13}), Record(3, 2, {0x31})};
  ASSERT_TRUE(ReadTraceRange());
  TraceRecord record{};
  ASSERT_EQ(FetchTraceFrame(1, 0, &record), 0);
  EXPECT_EQ(record.data[0], 0x11);
  EXPECT_EQ(record.further, 2);
  ASSERT_EQ(FetchTraceFrame(1, 2, &record), 0);
  EXPECT_EQ(record.data[0], 0x13);
  EXPECT_LT(record.further, 0);
  EXPECT_EQ(FetchTraceFrame(1, 3, &record), kTraceNoFrame);
  EXPECT_EQ(FetchTraceFrame(1, -1, &record), kTraceNoFrame);
  ASSERT_EQ(FetchTraceFrame(0, 0, &record), 0);
  EXPECT_EQ(record.further, 0) << "the source's garbage count is replaced";
  EXPECT_EQ(FetchTraceFrame(0, 1, &record), kTraceNoFrame) << "frame 1 is not frame 0's";
  EXPECT_EQ(FetchTraceFrame(2, 0, &record), kTraceNoFrame);  // a missing frame
  EXPECT_EQ(NearestCachedFrame(2, 0), 3);
  EXPECT_EQ(NearestCachedFrame(2, 1), 1);
  EXPECT_EQ(NearestCachedFrame(3, 0), kTraceNoFrame);
}

TEST_F(TraceCacheTest, SubRecordsBeyondTheCacheAreNotThere) {
  // Frame 1 has more records than the cache holds after it.
  Source().records = {Record(0, 2, {0x01})};
  for (int i = 0; i < kTraceCacheRecords + 20; ++i) Source().records.push_back(Record(1, 2, {}));
  ASSERT_TRUE(ReadTraceRange());
  TraceRecord record{};
  ASSERT_EQ(FetchTraceFrame(1, 0, &record), 0);
  EXPECT_EQ(record.further, kTraceCacheRecords - 2);
  EXPECT_EQ(FetchTraceFrame(1, kTraceCacheRecords - 2, &record), 0);
  EXPECT_EQ(FetchTraceFrame(1, kTraceCacheRecords - 1, &record), kTraceNoFrame);
  EXPECT_EQ(FetchTraceFrame(1, 100000, &record), kTraceNoFrame);
}

TEST_F(TraceCacheTest, EndOfTraceMarksTheRestAndEndsTheRange) {
  Source().records = Frames(0, 59);
  Source().readable_last = 40;
  ASSERT_TRUE(ReadTraceRange());
  ASSERT_EQ(TraceFrameRange.last, 59);
  TraceRecord record{};
  ASSERT_EQ(FetchTraceFrame(40, 0, &record), 0);
  EXPECT_EQ(TraceFrameRange.last, 40);
  EXPECT_EQ(TraceCache[41].frame, kTraceNoFrame);
  EXPECT_EQ(TraceCache[kTraceCacheRecords - 1].frame, kTraceNoFrame);
  EXPECT_EQ(FetchTraceFrame(41, 0, &record), kTraceNoFrame);
}

TEST_F(TraceCacheTest, AFailingReadGivesNoFrameAndIsReported) {
  Source().records = Frames(0, 99);
  Source().fail_read_at = 5;
  ASSERT_TRUE(ReadTraceRange());
  TraceRecord record{};
  record.frame = 1234;
  StatusMessageCode = 0;
  EXPECT_EQ(FetchTraceFrame(2, 0, &record), kTraceNoFrame);
  EXPECT_EQ(record.frame, 1234) << "nothing delivered";
  EXPECT_NE(StatusMessageCode, 0) << "the driver's failure is on the status line";
  EXPECT_EQ(TraceCache[5].frame, kTraceNoFrame);
  // Once the source reads again, so does the cache.
  Source().fail_read_at = -1;
  ASSERT_EQ(FetchTraceFrame(2, 0, &record), 0);
  EXPECT_EQ(record.frame, 2);
}

TEST_F(TraceCacheTest, ReloadAttemptsEnd) {
  Source().records = Frames(0, 2000);
  ASSERT_TRUE(ReadTraceRange());
  Source().refuse_opens = true;
  const size_t before = Source().opens.size();
  TraceRecord record{};
  EXPECT_EQ(FetchTraceFrame(1500, 0, &record), -1);
  EXPECT_EQ(Source().opens.size() - before, static_cast<size_t>(kTraceReloadAttempts));
  // The opens moved on one frame at a time from 200 frames before.
  EXPECT_EQ(Source().opens[before].frame, 1300);
  EXPECT_EQ(Source().opens.back().frame, 1300 + kTraceReloadAttempts - 1);
  EXPECT_EQ(TraceCache[0].frame, kTraceNoFrame);
  // Opens that get past the missing frames reach the frame.
  Source().refuse_opens = false;
  Source().records.erase(Source().records.begin() + 1250, Source().records.begin() + 1320);
  ASSERT_EQ(FetchTraceFrame(1500, 0, &record), 0);
  EXPECT_EQ(record.frame, 1500);
  EXPECT_EQ(Source().opens.back().frame, 1320);
}

TEST_F(TraceCacheTest, OpensAtTheEndsOfTheFrameNumbersDoNotOverflow) {
  Source().records = Frames(INT32_MIN + 2, INT32_MIN + 10);
  ASSERT_TRUE(ReadTraceRange());
  TraceRecord record{};
  ASSERT_EQ(FetchTraceFrame(INT32_MIN + 5, 0, &record), 0);
  EXPECT_EQ(record.frame, INT32_MIN + 5);
  EXPECT_EQ(FetchTraceFrame(INT32_MAX, 0, &record), kTraceNoFrame);
  EXPECT_EQ(FetchTraceFrame(INT32_MIN, 0, &record), kTraceNoFrame);
}

TEST_F(TraceCacheTest, QueryPrintsTheRangeOnTheConsole) {
  // The window side's query prints nothing; the engine's is shown by TD (trace_browser_test).
  Source().records = Frames(-3, 12);
  EXPECT_EQ(QueryTraceRange(), 1);
  EXPECT_EQ(TraceFrameRange.first, -3);
  EXPECT_EQ(TraceFrameRange.last, 12);
  EXPECT_EQ(host().TakeOutput(), "");
  std::string out = Run("TD");
  EXPECT_NE(out.find("\n Trace Data  = -3 to 12"), std::string::npos) << out;
  Run("Q");
}

}  // namespace
}  // namespace tracetest
