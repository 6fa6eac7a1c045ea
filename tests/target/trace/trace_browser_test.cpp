// The TD browser on the simulated board: with the driver's own trace entries (no trace
// hardware, so no data) and with the tests' trace source behind the same entries.
#include "target/trace/trace_browser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scrollback.h"
#include "target/link/driver_api.h"
#include "target/trace/trace_cache.h"
#include "target/trace/trace_lines.h"
#include "target/trace/trace_switch.h"
#include "tests/target/trace/trace_test_support.h"

namespace tracetest {
namespace {

// The expected texts carry their leading line feed and blanks, so a match also pins where the text
// starts on the screen. Joined without a separator, two of them prove that one message directly
// follows the other.
const std::string kNoTraceData = "\n No Trace Data";
const std::string kErrorNoTraceData = "\nトレースデータがありません";  // engine error 65
const std::string kErrorBadValue = "\n アドレス指定が誤りです";        // engine error 0
const std::string kErrorCommand = "\n コマンド エラー";                // engine error 34
// Heading and rule end without a line feed. A test can therefore append "\n" and the first row, or
// "\n*" for the prompt, to prove that nothing stands between them.
const std::string kRawHeader =
    "\n  Flam  Cnt 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n" + std::string(60, '-');
const std::string kDecodedHeader =
    "\n  Flam   Address:ID Status EXT   Data/Code  Instruction\n" + std::string(60, '-');

using NoTraceHardwareTest = runtest::EngineTest;

TEST_F(NoTraceHardwareTest, TdReportsNoTraceDataAndError65) {
  ASSERT_EQ(TvxTraceSource, nullptr);  // the driver's own entries
  std::string out = Run("TD");
  EXPECT_NE(out.find(kNoTraceData + kErrorNoTraceData), std::string::npos) << out;
  EXPECT_EQ(out.find('*'), std::string::npos) << "no browser prompt without data: " << out;
  EXPECT_TRUE(host().AtCommandLine());
  EXPECT_EQ(TraceBrowserActive, 0);
}

// Each command must fail with the command error before it looks for data, so the no-data text may
// not appear either.
TEST_F(NoTraceHardwareTest, TraceCommandsAreNotSupportedWithTheFeatureBit) {
  HistoryDisplayMode = kHistoryUnavailable;
  ASSERT_NE(TraceFeature() & kTraceFeatureOff, 0);
  for (const char* command : {"TD", "TG", "TS", "TRG", "TRC"}) {
    std::string out = Run(command);
    EXPECT_NE(out.find(kErrorCommand), std::string::npos) << command << ": " << out;
    EXPECT_EQ(out.find(kNoTraceData), std::string::npos) << command << ": " << out;
  }
  // The mode lives outside the test body, so it is put back by hand; left set, it would keep the
  // trace commands refused.
  HistoryDisplayMode = 0;
}

using TraceBrowserTest = TraceEngineTest;

// The count is in nibbles and is shown in decimal, and a row prints (count + 1) / 2 bytes. Count 3
// gives two bytes, 0x12 0x34 as "21 43"; count 1 gives one byte, although the record holds two.
// Count 40 is cut to 32, the nibbles in 16 bytes.
TEST_F(TraceBrowserTest, RawLinesSwapNibblesAndShowHalfBytesOfOddCounts) {
  Source().records = {
      Record(0, 0, {0x12}), Record(1, 1, {0x12, 0x34}), Record(2, 2, {0x12, 0x34}),
      Record(3, 3, {0x12, 0x34, 0x56}),
      Record(4, 31,
             {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x10, 0x32, 0x54, 0x76, 0x98, 0xBA,
              0xDC, 0xFE}),
      // More nibbles than the 16 data bytes hold: cut to them.
      Record(5, 40,
             {0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87, 0x78, 0x69, 0x5A, 0x4B, 0x3C, 0x2D,
              0x1E, 0x0F}),
      Record(6, 2, {0xA5}), Record(1234567, 2, {0x9C}),  // a number that fills the column
  };
  EXPECT_NE(Run("TD").find("\n Trace Data  = 0 to 1234567"), std::string::npos);
  std::string out = Run("D 0,6");
  ASSERT_NE(out.find(kRawHeader + "\n      0  00 "), std::string::npos) << out;
  const std::vector<std::string> expected = {
      "      0  00 ",
      "      1  01 21 ",
      "      2  02 21 ",
      "      3  03 21 43 ",
      "      4  31 10 32 54 76 98 BA DC FE 01 23 45 67 89 AB CD EF ",
      "      5  32 0F 1E 2D 3C 4B 5A 69 78 87 96 A5 B4 C3 D2 E1 F0 ",
      "      6  02 5A ",
  };
  EXPECT_EQ(RawLines(out), expected) << out;
  // Frame 1234567 lies outside the range listed before. Its seven digits take the whole number
  // column, so the row starts without a blank.
  out = Run("N 1234567");
  EXPECT_EQ(RawLines(out), std::vector<std::string>{"1234567  02 C9 "}) << out;
  Run("Q");
}

TEST_F(TraceBrowserTest, PagesForwardBackAndToTheEnds) {
  Source().records = Frames(0, 99);
  const int page = Page();  // the console region's height
  // The expected spans rest on these bounds. "P 2" after the first page ends at frame 3 * page -
  // 1, which must lie inside the 100 frames, and the page at the end has page - 2 rows.
  ASSERT_GE(page, 4);
  ASSERT_LT(page * 3, 100);
  std::string out = Run("TD");
  EXPECT_NE(out.find("\n Trace Data  = 0 to 99"), std::string::npos) << out;
  EXPECT_TRUE(RawFrames(Run("D")).empty());  // the view alone shows nothing
  out = Run("");
  EXPECT_EQ(Occurrences(out, kRawHeader), 1u) << out;
  EXPECT_EQ(RawFrames(out), Span(0, page - 1));
  EXPECT_EQ(RawFrames(Run("")), Span(page, 2 * page - 1));
  EXPECT_EQ(RawFrames(Run("-")), Span(0, page - 1));
  EXPECT_EQ(RawFrames(Run("-P")), Span(0, page - 1));  // not before the first frame
  // An unknown letter after the minus shows nothing and does not move the position: "P 2" then
  // goes on at frame page, right after the first page.
  EXPECT_TRUE(RawFrames(Run("-X")).empty());
  EXPECT_EQ(RawFrames(Run("P 2")), Span(page, 3 * page - 1));
  // The last page is two frames shorter than a normal one: with a page of 20 it runs from 82 to
  // 99.
  EXPECT_EQ(RawFrames(Run("-b")), Span(99 - (page - 3), 99));
  EXPECT_TRUE(RawFrames(Run("")).empty());  // no frames remain
  EXPECT_EQ(RawFrames(Run("P")), std::vector<int32_t>{});
  EXPECT_EQ(RawFrames(Run("B")), Span(0, page - 1));
  EXPECT_EQ(RawFrames(Run("n 50")), Span(50, 50 + page - 1));
  EXPECT_EQ(RawFrames(Run("P 100")), Span(50 + page, 99));  // the count ends with the trace
  out = Run(".");
  EXPECT_TRUE(host().AtCommandLine());
  EXPECT_EQ(TraceBrowserActive, 0);
}

TEST_F(TraceBrowserTest, ViewsWithFrameRangesAndBadInputs) {
  Source().records = Frames(0, 29);
  Run("TD");
  std::string out = Run("D 3,5");
  EXPECT_NE(out.find(kRawHeader + "\n      3  04 30 00 "), std::string::npos) << out;
  EXPECT_EQ(RawFrames(out), Span(3, 5));
  EXPECT_EQ(Source().opens.back().mode, 0);

  // The decoded view hands every record to the decoding step, which prints nothing here.
  out = Run("L 3,5");
  EXPECT_NE(out.find(kDecodedHeader + "\n*"), std::string::npos) << out;
  EXPECT_TRUE(RawFrames(out).empty()) << out;
  EXPECT_EQ(Source().opens.back().mode, 1) << "the decoded view reads in its access mode";
  // Static, so that the decoder can reach it without a capture and it outlives the test body. It
  // is cleared because a repeated run in the same process would find the old frames.
  static std::vector<int32_t> decoded;
  decoded.clear();
  TraceRecordDecoder = [](const TraceRecord& record) { decoded.push_back(record.frame); };
  Run("U 7,9");
  EXPECT_EQ(decoded, Span(7, 9));

  struct Case {
    const char* input;
    // A reference is enough, as it binds to the constants above, which outlive the table.
    const std::string& error;
  };
  // The trace ends at frame 29, so 30 is the first number past it. A reversed range, a range
  // without its end and a number that is absent or not numeric give the value error; an unknown
  // letter gives the command error.
  const Case bad[] = {
      {"D 5,3", kErrorBadValue}, {"D 3,30", kErrorBadValue}, {"D -1,3", kErrorBadValue},
      {"D 3", kErrorBadValue},   {"N 30", kErrorBadValue},   {"N -1", kErrorBadValue},
      {"N", kErrorBadValue},     {"P X", kErrorBadValue},    {"X", kErrorCommand},
  };
  for (const Case& c : bad) {
    out = Run(c.input);
    EXPECT_NE(out.find(c.error), std::string::npos) << c.input << ": " << out;
    // A rejected input also ends the browser, which is why each round enters it again.
    EXPECT_EQ(TraceBrowserActive, 0) << c.input;
    ASSERT_TRUE(host().AtCommandLine());
    Run("TD");  // back into the browser for the next case
  }
  Run("Q");
}

TEST_F(TraceBrowserTest, RecordsRepeatingAFrameNumberAreItsSubRecords) {
  Source().records = {Record(0, 2, {0x01}), Record(1, 2, {0x11}), Record(1, 2, {0x12}),
                      Record(1, 2, {0x13}), Record(2, 2, {0x21})};
  Run("TD");
  std::string out = Run("D 0,2");
  const std::vector<std::string> expected = {"      0  02 10 ", "      1  02 11 ",
                                             "      1  02 21 ", "      1  02 31 ",
                                             "      2  02 12 "};
  EXPECT_EQ(RawLines(out), expected) << out;
  static int calls = 0;
  calls = 0;
  TraceRecordDecoder = [](const TraceRecord&) { ++calls; };
  // The range counts frames, not records: 1,1 covers all three records numbered 1.
  Run("L 1,1");
  EXPECT_EQ(calls, 3) << "each record of the frame goes to the decoding step";
  Run("Q");
}

TEST_F(TraceBrowserTest, EndOfTraceWhileLoadingEndsTheTraceThere) {
  Source().records = Frames(0, 59);
  Source().readable_last = 40;  // the bounds promise 59, the records end after 40
  EXPECT_NE(Run("TD").find("\n Trace Data  = 0 to 59"), std::string::npos);
  // The range is accepted because the last frame still counts as 59 here. Loading then finds the
  // end at 40 and lowers the bound, so the later "N 50" is refused.
  std::string out = Run("D 30,59");
  EXPECT_EQ(RawFrames(out), Span(30, 40)) << out;
  EXPECT_EQ(TraceFrameRange.last, 40);
  out = Run("N 50");
  EXPECT_NE(out.find(kErrorBadValue), std::string::npos) << "frame 50 is past the end now";
}

TEST_F(TraceBrowserTest, MissingFramesAreSkippedAcrossALargeGap) {
  Source().records = Frames(0, 9);
  for (const TraceRecord& r : Frames(5000, 5009)) Source().records.push_back(r);
  Run("TD");
  std::string out = Run("D 0,5009");
  std::vector<int32_t> expected = Span(0, 9);
  for (int32_t f : Span(5000, 5009)) expected.push_back(f);
  EXPECT_EQ(RawFrames(out), expected) << out;
  // Frames 10 to 4999 do not exist. The bound on opens proves that the gap is jumped, not searched
  // in small steps.
  EXPECT_LT(Source().opens.size(), 20u);
  Run("Q");
}

TEST_F(TraceBrowserTest, ATraceThatCannotBeOpenedShowsNothingAndTheBrowserGoesOn) {
  Source().records = Frames(0, 2000);
  Source().refuse_opens = true;  // only the bounds can be read
  Run("TD");
  std::string out = Run("N 1500");
  EXPECT_TRUE(RawFrames(out).empty()) << out;
  // The limit grows with the reload attempts, not with the 2001 frames, so a trace that refuses to
  // open cannot keep the browser retrying.
  EXPECT_LE(Source().opens.size(), 2u * kTraceReloadAttempts + 8);
  // The command line also waits for input inside the browser, so this alone does not tell whether
  // it has ended; the active flag does.
  EXPECT_TRUE(host().AtCommandLine());
  EXPECT_EQ(TraceBrowserActive, 1);
  Run("Q");
}

TEST_F(TraceBrowserTest, LineDownAfterTdShowsTheNextFrameUntilTheNextCommand) {
  Source().records = Frames(0, 99);
  const int page = Page();
  Run("TD");
  Run("D");
  EXPECT_EQ(RawFrames(Run("N 5")), Span(5, 5 + page - 1));
  Run("Q");
  // Leaving the browser keeps the listing's continuation, and the key presses below depend on it.
  // Each adds one frame: with a page of 20, "N 5" ends at 24 and the keys show 25 and 26.
  ASSERT_EQ(ContinueLastListing, ContinueTraceListing);
  host().PressKey(0x3D);  // line down at the end of the scroll-back
  EXPECT_EQ(RawFrames(host().TakeOutput()), std::vector<int32_t>{5 + page});
  host().PressKey(0x3D);
  EXPECT_EQ(RawFrames(host().TakeOutput()), std::vector<int32_t>{6 + page});
  Run("VER");
  EXPECT_EQ(ContinueLastListing, nullptr);
}

}  // namespace
}  // namespace tracetest
