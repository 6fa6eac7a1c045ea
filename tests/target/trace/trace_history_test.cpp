// The History window's trace services: the frame range, one frame's captured lines with the
// frame index, and whether trace data can be shown.
#include "target/trace/trace_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/console_output.h"
#include "engine/gui_request.h"
#include "engine/messages.h"
#include "target/go/go_commands.h"
#include "target/link/driver_api.h"
#include "target/state/target_state.h"
#include "target/trace/trace_cache.h"
#include "target/trace/trace_lines.h"
#include "target/trace/trace_switch.h"
#include "tests/target/trace/trace_test_support.h"

namespace tracetest {
namespace {

constexpr uint16_t kDumpForm = kHistoryDumpForm;            // the raw view
constexpr uint16_t kDisassemblyForm = 2;                    // the decoded view
constexpr uint16_t kTraceWhileRunningStatus = 0x8015 + 10;  // status text 731

// Each test hands the engine a record that points into index_. The 64 entries start at -1, so a
// test can tell an entry the capture left alone from one it set to 0 for a frame without lines.
class TraceHistoryTest : public TraceEngineTest {
 protected:
  // The record borrows index_'s storage, so index_ must not be resized while a record is in use.
  // Fields not set here are zero, among them no_refresh and base.
  TraceCaptureRecord NewRecord(uint16_t mode) {
    TraceCaptureRecord record{};
    record.mode = mode;
    record.frame_index = index_.data();
    record.frame_index_entries = static_cast<uint32_t>(index_.size());
    return record;
  }
  // Asking for one line more than were captured also checks that the line after the last one reads
  // as empty.
  std::vector<std::string> Lines(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back(TraceFrameLine(i));
    return lines;
  }
  std::vector<int16_t> index_ = std::vector<int16_t>(64, -1);
};

TEST_F(TraceHistoryTest, WithoutTraceHardwareTheWindowStaysEmpty) {
  // SetUp has installed the source, so it is taken away again here; TearDown's second Uninstall
  // only repeats the same assignments.
  Uninstall();
  ASSERT_EQ(TvxTraceSource, nullptr);
  TraceCaptureRecord record = NewRecord(kDumpForm);
  EXPECT_EQ(PrepareTraceHistory(&record), 1);
  EXPECT_EQ(HasTraceData(), 1);  // the target is stopped
  record.frame = 0;
  EXPECT_EQ(CaptureTraceFrame(&record), 0);
  // The entry went from -1 to 0: the frame was asked for and has no lines.
  EXPECT_EQ(index_[0], 0);
}

TEST_F(TraceHistoryTest, RangeHeaderAndFrameLines) {
  Source().records = Frames(10, 29);
  // Position 3 lies just behind frames 10, 11 and 12, so the two records become further records of
  // frame 12. The trace then has 22 records but still 20 frames, and the result below counts
  // frames.
  Source().records.insert(Source().records.begin() + 3,
                          {Record(12, 2, {0xAB}), Record(12, 2, {0xCD})});
  TraceCaptureRecord record = NewRecord(kDumpForm);
  // Stale values, which the preparation has to set back to 0.
  record.frame = 7;
  record.line_count = 9;
  EXPECT_EQ(PrepareTraceHistory(&record), 20 + kHistoryExtraLines);
  EXPECT_EQ(record.base, 10);
  EXPECT_EQ(record.trace_end, 29);
  EXPECT_EQ(record.range_last, 19);
  EXPECT_EQ(record.frame, 0);
  EXPECT_EQ(record.line_count, 0);

  // The header: a capture without a frame index, one line in the record's view.
  TraceCaptureRecord header = record;
  // Only the null index asks for the header; the copied frame_index_entries still says 64.
  header.frame_index = nullptr;
  EXPECT_EQ(CaptureTraceFrame(&header), 1);
  EXPECT_EQ(std::string(TraceFrameLine(0)),
            "  Flam  Cnt 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");
  header.mode = kDisassemblyForm;
  EXPECT_EQ(CaptureTraceFrame(&header), 1);
  EXPECT_EQ(std::string(TraceFrameLine(0)),
            "  Flam   Address:ID Status EXT   Data/Code  Instruction");

  // Frame 12 (index 2) has three records, frame 13 one.
  TraceFrameNumber = 25;  // the browser's position is not the window's
  // Frames are counted from base, so index 2 is frame 10 + 2 = 12.
  record.frame = 2;
  EXPECT_EQ(CaptureTraceFrame(&record), 3);
  EXPECT_EQ(record.line_count, 3);
  EXPECT_EQ(index_[2], 3);
  // Each data byte is printed with its low nibble first: frame 12 is stored as 0C 00 and shows as
  // C0 00, and AB shows as BA. The inserted records have 2 nibbles and so show one byte.
  EXPECT_EQ(Lines(4), (std::vector<std::string>{"     12  04 C0 00 ", "     12  02 BA ",
                                                "     12  02 DC ", ""}));
  record.frame = 3;
  EXPECT_EQ(CaptureTraceFrame(&record), 1);
  EXPECT_EQ(index_[3], 1);
  EXPECT_EQ(std::string(TraceFrameLine(0)), "     13  04 D0 00 ");
  EXPECT_EQ(TraceFrameNumber, 25);

  // The decoded view has no lines here: every frame counts 0.
  record.mode = kDisassemblyForm;
  record.frame = 4;
  EXPECT_EQ(CaptureTraceFrame(&record), 0);
  EXPECT_EQ(index_[4], 0);
}

TEST_F(TraceHistoryTest, FramesOutsideTheWindowsIndexAreNotWritten) {
  Source().records = Frames(0, 99);
  TraceCaptureRecord record = NewRecord(kDumpForm);
  ASSERT_GT(PrepareTraceHistory(&record), 1);
  // Entries 0 to 7 are now the window's. Frame 8 is still captured and returns its line, but its
  // entry must stay untouched. The vector itself keeps 64 entries, so index_[8] can be read to
  // check that.
  record.frame_index_entries = 8;  // the window's index ends here
  index_[8] = -1;
  record.frame = 8;
  EXPECT_EQ(CaptureTraceFrame(&record), 1);
  EXPECT_EQ(index_[8], -1);
  for (int32_t frame : {-1, static_cast<int32_t>(kHistoryFrameIndexEntries), INT32_MAX}) {
    record.frame = frame;
    EXPECT_EQ(CaptureTraceFrame(&record), 0) << frame;
  }
  // Frames the trace does not hold give no lines.
  record.frame_index_entries = static_cast<uint32_t>(index_.size());
  // 90 + 60 = 150 lies behind the last frame, 99, while entry 60 is inside the index and therefore
  // gets a 0.
  record.frame = 60;
  record.base = 90;
  EXPECT_EQ(CaptureTraceFrame(&record), 0);
  EXPECT_EQ(index_[60], 0);
}

TEST_F(TraceHistoryTest, BackwardDecodingFindsTheFrameBeforeAMissingOne) {
  Source().records = Frames(0, 9);
  for (const TraceRecord& r : Frames(20, 29)) Source().records.push_back(r);
  TraceCaptureRecord record = NewRecord(kDumpForm);
  ASSERT_GT(PrepareTraceHistory(&record), 1);
  // Frame 15 falls in the gap between 9 and 20. Forward, the capture moves on to 20 (hex 14, shown
  // as 41); with the backward flag it goes back to 9 (shown as 90).
  record.frame = 15;
  EXPECT_EQ(CaptureTraceFrame(&record), 1);
  EXPECT_EQ(std::string(TraceFrameLine(0)), "     20  04 41 00 ");
  record.mode = kDumpForm | kHistoryDecodeBackwards;
  EXPECT_EQ(CaptureTraceFrame(&record), 1);
  EXPECT_EQ(std::string(TraceFrameLine(0)), "      9  04 90 00 ");
}

TEST_F(TraceHistoryTest, CapturedTextExpandsTabsSplitsLinesAndStaysInItsBuffer) {
  Source().records = Frames(0, 3);
  TraceCaptureRecord record = NewRecord(kDisassemblyForm);
  ASSERT_GT(PrepareTraceHistory(&record), 1);
  // The first tab fills from column 2 to column 8, which is six blanks, and the second from column
  // 0, which is eight. The carriage return and the line feed each end a line, so the text makes
  // three lines.
  TraceRecordDecoder = [](const TraceRecord&) {
    BeginTraceLine();
    ConsolePutString("ab\tc\r\tX\nlast");
  };
  record.frame = 1;
  EXPECT_EQ(CaptureTraceFrame(&record), 3);
  EXPECT_EQ(Lines(3), (std::vector<std::string>{"ab      c", "        X", "last"}));

  TraceRecordDecoder = [](const TraceRecord&) {
    // Three times the buffer's size is written, with a line feed before every 99 x's. At most
    // kTraceFrameTextSize / 100 lines fit, and the 2 added below leaves room for the incomplete
    // ones at the ends.
    for (size_t i = 0; i < 3 * kTraceFrameTextSize; ++i) ConsolePutChar(i % 100 ? 'x' : '\n');
  };
  record.frame = 2;
  int lines = CaptureTraceFrame(&record);
  EXPECT_GT(lines, 0);
  EXPECT_LE(static_cast<size_t>(lines), kTraceFrameTextSize / 100 + 2);
  EXPECT_EQ(TraceFrameText[kTraceFrameTextSize - 1], '\0');
  EXPECT_EQ(std::string(TraceFrameLine(lines)), "");
}

TEST_F(TraceHistoryTest, ATraceThatCannotBeReadIsAHistoryError) {
  Source().records = Frames(0, 2000);
  TraceCaptureRecord record = NewRecord(kDumpForm);
  ASSERT_GT(PrepareTraceHistory(&record), 1);
  // Refused only after the range is known. Frame 1500 + 50 = 1550 is far outside the 400 records
  // that can be cached from frame 0, so the capture needs a new open and cannot get it.
  Source().refuse_opens = true;
  index_[50] = -1;
  record.frame = 50;
  record.base = 1500;
  EXPECT_EQ(CaptureTraceFrame(&record), -1);
  // A failed capture leaves the entry at -1, unlike a frame without lines, which gets 0.
  EXPECT_EQ(index_[50], -1);
}

TEST_F(TraceHistoryTest, WhileTheTargetRunsWithTheTraceOn) {
  InstallGoCommands();
  Source().records = Frames(0, 9);
  LoadImage("run_prog");
  Poke32(kRunProgScenario, 0);
  SetPc(kRunProgStart);
  Run("G");
  ASSERT_EQ(TargetRunState, 1);
  ASSERT_EQ(TraceStopMark, kTraceRunning);
  EXPECT_EQ(HasTraceData(), 0);

  TraceCaptureRecord record = NewRecord(kDumpForm);
  record.no_refresh = 1;  // the trace goes on
  StatusMessageCode = 0;
  // Cleared so that the 2 expected below can only come from the call.
  TraceSampleState = 0;
  EXPECT_EQ(PrepareTraceHistory(&record), 1);
  EXPECT_EQ(StatusMessageCode, kTraceWhileRunningStatus);
  EXPECT_EQ(TraceSampleState, 2);
  StatusMessageCode = 0;
  EXPECT_EQ(PrepareTraceHistory(&record), 1);
  EXPECT_EQ(StatusMessageCode, 0) << "once per run";

  // A refresh stops the trace: its frames can be shown while the target goes on.
  record.no_refresh = 0;
  EXPECT_EQ(PrepareTraceHistory(&record), 10 + kHistoryExtraLines);
  EXPECT_EQ(TraceStopMark, kTraceStopped);
  EXPECT_EQ(HasTraceData(), 1);
  EXPECT_EQ(TargetRunState, 1);
  // Esc ends the endless loop, so that the target is stopped before the fixture is torn down.
  host().Type(27);
  ASSERT_TRUE(TickUntilStopped(400));
}

}  // namespace
}  // namespace tracetest
