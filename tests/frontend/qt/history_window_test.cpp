// The History window on the offscreen screen over a trace the test makes up: the header, the
// frames' lines decoded as they come into view, paging to the end, the jump with frame numbers
// outside the trace, the text while the target runs without trace data, the row limit.
#include "frontend/qt/windows/history_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QTest>
#include <climits>
#include <functional>
#include <utility>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/window_side.h"
#include "frontend/qt/frame/child_window_table.h"
#include "platform/text_encoding.h"
#include "tests/frontend/qt/window_records.h"
#include "tests/frontend/qt/fake_window_services.h"

namespace {

// Drives a history window through key presses, refreshes and direct calls, then compares the text
// rows it shows with what a scripted trace provider supplied. A test first stores a setup function
// with Trace(), and Make() runs it on a new FakeTrace before handing that trace to the window. The
// window then owns the trace, while trace_ stays behind as a borrowed pointer for reading its
// counters and changing its answers. HistoryDisplayMode and TargetRunState are globals shared
// between tests, so SetUp puts both back to 0 before a window exists.
constexpr char kHeader[] = "  Flam   Address:ID Status";

// A trace of frames, each a list of lines; frame numbers start at `base`.
class FakeTrace : public TraceHistoryProvider {
 public:
  int HasTraceData() override { return has_data; }
  // Describes the trace in two numberings: base and trace_end are frame numbers, range_last is a
  // zero-based index. Ten frames from base 1000 give trace_end 1009, range_last 9 and a result of
  // 74; an empty trace gives 1.
  int32_t Prepare(TraceCaptureRecord* record) override {
    ++prepares;
    record->base = base;
    record->trace_end = base + static_cast<int32_t>(frames.size()) - 1;
    record->range_last = static_cast<int32_t>(frames.size()) - 1;
    return frames.empty() ? 1 : static_cast<int32_t>(frames.size()) + 64;
  }
  int32_t Capture(TraceCaptureRecord* record) override {
    // A record without a frame_index array asks for the header line instead of a frame. This path
    // leaves decoded untouched, so fetching the header doesn't count as decoding a frame.
    if (!record->frame_index) {
      last = {kHeader};
      return 1;
    }
    // The frame asked for is an index from 0, not a frame number: 1002 with base 1000 arrives here
    // as 2.
    const int32_t f = record->frame;
    EXPECT_GE(f, 0) << "a frame below the trace's base is never asked for";
    EXPECT_LT(f, static_cast<int32_t>(frames.size())) << "nor one beyond its end";
    if (f < 0 || f >= static_cast<int32_t>(frames.size())) return -1;
    ++captures;
    // Recorded before the unreadable check, so a frame that fails to read still counts as one the
    // window tried to decode.
    decoded.insert(f);
    if (unreadable.count(f)) return -1;
    last = frames[static_cast<size_t>(f)];
    // The frame's slot receives its line count, and the result repeats it. A failed read returns
    // earlier and leaves the slot as it was.
    record->frame_index[f] = static_cast<int16_t>(last.size());
    return static_cast<int32_t>(last.size());
  }
  // Serves lines of the latest Capture only, since each successful one replaces last. The pointer
  // is into that vector, so it must be used before the next Capture; a line number out of range
  // gives an empty string.
  const char* FrameLine(int n) override {
    return n >= 0 && n < static_cast<int>(last.size()) ? last[static_cast<size_t>(n)].c_str() : "";
  }
  void SetFrameNumber(int32_t number) override { frame_number = number; }
  // Reports new data once: the exchange clears the flag as it is read.
  bool TakeNewTraceData() override { return std::exchange(new_data, false); }
  void SetSampleState(uint16_t state) override { sample_state = state; }
  void SwitchTrace() override { ++switches; }

  // `count` frames of `lines` lines each: "<number> head" then " more n".
  void MakeFrames(int count, int lines) {
    // The texts are built from base at this moment, so a setup that wants another base has to set
    // it before calling MakeFrames.
    frames.clear();
    for (int f = 0; f < count; ++f) {
      std::vector<std::string> text;
      for (int l = 0; l < lines; ++l)
        text.push_back(l == 0 ? std::to_string(base + f) + " head" : " more " + std::to_string(l));
      frames.push_back(text);
    }
  }

  std::vector<std::vector<std::string>> frames;
  int32_t base = 1000;
  int has_data = 1;
  bool new_data = false;
  std::set<int32_t> unreadable;
  std::set<int32_t> decoded;
  std::vector<std::string> last;
  int captures = 0, prepares = 0, switches = 0;
  // Starts at -1, which is no frame number of this trace, so a window that never reports its frame
  // can't pass a comparison by chance.
  int32_t frame_number = -1;
  uint16_t sample_state = 0;
};

class HistoryWindowTest : public ::testing::Test {
 protected:
  qttest::FakeWindowServices services_;  // before the windows, which ask it until they go
  void SetUp() override {
    ResetWindowSettings();
    qttest::SetWindowRecord(window_kind::kHistory, 0, 0, 500, 300);
    services_ = qttest::FakeWindowServices{};
    HistoryDisplayMode = 0;
    TargetRunState = 0;
    area_.resize(1024, 768);
    area_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area_));
  }
  void TearDown() override {
    // subWindowList returns its own list, so deleting the windows doesn't disturb the loop. Each
    // window takes its trace with it, and trace_ dangles from here on.
    for (QMdiSubWindow* window : area_.subWindowList()) delete window;
    HistoryDisplayMode = 0;
  }

  // A window `rows` rows tall over the trace, loaded.
  THistoryWindow* Make(int rows = 10) {
    auto trace = std::make_unique<FakeTrace>();
    trace_ = trace.get();
    setup_(*trace_);
    auto* window = new THistoryWindow(&area_, QStringLiteral("ヒストリ"), services_, std::move(trace));
    window->show();
    area_.setActiveSubWindow(window);
    QApplication::processEvents();
    // The window's height minus its view's height is what the surroundings take up; adding rows
    // times the cell height leaves the view exactly that many rows.
    window->resize(500, window->height() - window->view()->height() + rows * window->cell_height);
    QApplication::processEvents();
    window->Refresh(THistoryWindow::kRefreshReload);
    EXPECT_EQ(window->rows, rows) << "the window holds the rows the test asked for";
    return window;
  }
  void Trace(std::function<void(FakeTrace&)> setup) { setup_ = std::move(setup); }

  static std::string Row(const THistoryWindow* window, int row) {
    std::string text = window->DumpEntry("History", false).rows.at(static_cast<size_t>(row));
    // The padding blanks are cut off. For a row of blanks find_last_not_of gives npos, and npos +
    // 1 wraps to 0, so the row comes back as an empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  static std::vector<std::string> Rows(const THistoryWindow* window) {
    std::vector<std::string> rows;
    for (int row = 0; row < window->rows; ++row) rows.push_back(Row(window, row));
    return rows;
  }
  static void Key(THistoryWindow* window, int key) {
    QTest::keyClick(window->view(), static_cast<Qt::Key>(key));
  }

  QMdiArea area_;
  FakeTrace* trace_ = nullptr;
  std::function<void(FakeTrace&)> setup_ = [](FakeTrace&) {};
};

TEST_F(HistoryWindowTest, FramesShowUnderTheHeaderAndOnlyThoseInViewAreDecoded) {
  Trace([](FakeTrace& t) { t.MakeFrames(5000, 2); });
  THistoryWindow* window = Make(9);
  const std::vector<std::string> want = {kHeader,     "1000 head", " more 1", "1001 head",
                                         " more 1",   "1002 head", " more 1", "1003 head",
                                         " more 1"};
  EXPECT_EQ(Rows(window), want);
  // Eight lines below the header hold four frames of two lines; the limit of 5 leaves room for one
  // frame beyond the view.
  EXPECT_LE(trace_->decoded.size(), 5u) << "frames out of view are not decoded";
  EXPECT_EQ(window->FrameEntry(0), 2);
  EXPECT_EQ(window->FrameEntry(4000), THistoryWindow::kNotDecoded);
  // A frame's first line is highlighted, the others plain.
  const DumpWindow dump = window->DumpEntry("History", false);
  // Row 3 is "1001 head" and row 4 its " more 1". Row 1 is left out because the cursor bar starts
  // there and would change the attribute.
  EXPECT_EQ(dump.attributes[3][0], kAttributeThird);
  EXPECT_EQ(dump.attributes[4][0], kAttributePlain);
  // Scrolling back over decoded frames decodes none again.
  Key(window, Qt::Key_PageDown);
  // A page is the eight lines under the header, which is four frames here, so 1000 moves to 1004.
  EXPECT_EQ(Row(window, 1), "1004 head");
  const int decodes = window->decode_count();
  Key(window, Qt::Key_PageUp);
  EXPECT_EQ(Row(window, 1), "1000 head");
  EXPECT_EQ(window->decode_count(), decodes);
}

// The trace display begins a frame's further lines with a blank or a '-' (a separator line):
// those are drawn plain; a line that begins with anything else is a frame's first line and
// highlighted.
TEST_F(HistoryWindowTest, OnlyALineBeginningWithNeitherABlankNorADashIsHighlighted) {
  struct Case {
    const char* line;
    uint16_t attribute;
  };
  const Case cases[] = {
      {"1001 head", kAttributeThird},  {" continued", kAttributePlain},
      {"----------", kAttributePlain}, {"-1 below zero", kAttributePlain},
      {"+plus", kAttributeThird},      {"Xletter", kAttributeThird},
  };
  Trace([&cases](FakeTrace& t) {
    // Frame 0 holds the cursor row; frame 1 the lines of the cases, one row each.
    t.frames = {{"1000 head"}, {}};
    for (const Case& c : cases) t.frames[1].push_back(c.line);
  });
  THistoryWindow* window = Make(10);
  ASSERT_EQ(window->cursor_row, 1) << "the cursor bar lies on frame 0, above the cases";
  const DumpWindow dump = window->DumpEntry("History", false);
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Row 0 is the header and row 1 frame 0's single line, so case i lands on row 2 + i.
    const int row = 2 + static_cast<int>(i);
    SCOPED_TRACE(cases[i].line);
    ASSERT_EQ(Row(window, row), cases[i].line) << "the case's line is on row " << row;
    EXPECT_EQ(dump.attributes.at(static_cast<size_t>(row)).at(0), cases[i].attribute);
  }
}

TEST_F(HistoryWindowTest, ATraceWhoseFramesHaveNoLinesShowsOnlyTheHeader) {
  Trace([](FakeTrace& t) { t.MakeFrames(6, 0); });
  THistoryWindow* window = Make();
  ASSERT_EQ(trace_->prepares, 1);
  // The header counts as a line, so 1 means that no frame contributed any.
  EXPECT_EQ(window->line_count, 1u);
  EXPECT_EQ(Row(window, 0), kHeader);
  for (int row = 1; row < window->rows; ++row) EXPECT_EQ(Row(window, row), "") << row;
  EXPECT_FALSE(window->CommandEnabled(history_command::kJump)) << "nothing to jump to";
  Key(window, Qt::Key_PageDown);
  Key(window, Qt::Key_Down);
  EXPECT_EQ(Row(window, 1), "");
}

TEST_F(HistoryWindowTest, PagingDownNearTheEndShowsTheLastPage) {
  Trace([](FakeTrace& t) { t.MakeFrames(30, 1); });
  THistoryWindow* window = Make(10);  // 9 frame lines a page
  Key(window, Qt::Key_PageDown);
  // With 30 frames and 9 a page, 30 remain from the top, at least the 18 of two pages, so the page
  // moves by 9. From 1009 there are 21 left, which still allows a full step to 1018.
  EXPECT_EQ(Row(window, 1), "1009 head") << "two pages remained: one page down";
  Key(window, Qt::Key_PageDown);
  EXPECT_EQ(Row(window, 1), "1018 head");
  // Less than two pages remain: the last page, full, the last frame on the last row.
  Key(window, Qt::Key_PageDown);
  // From 1018 only 12 frames remain, so the top becomes 30 - 9 = 21 instead of 27, which would
  // leave rows empty.
  EXPECT_EQ(Row(window, 1), "1021 head");
  EXPECT_EQ(Row(window, 9), "1029 head");
  Key(window, Qt::Key_PageDown);
  EXPECT_EQ(Row(window, 9), "1029 head") << "at the end the page stays";
  Key(window, Qt::Key_PageUp);
  // Paging up counts from the clamped top: 21 - 9 = 12, not a return to 1018.
  EXPECT_EQ(Row(window, 1), "1012 head");
}

TEST_F(HistoryWindowTest, JumpsClampFrameNumbersToTheTrace) {
  struct Case {
    const char* name;
    int32_t number;
    const char* first_row;  // row 1
    const char* last_row;   // row 9
  };
  // The last page starts at 1040 - 5 = 1035. Only numbers past the end are pulled back to it; 1039
  // itself goes to the top and leaves row 9 empty. The two extremes catch arithmetic that
  // overflows, as INT32_MIN minus the base of 1000 would in 32 bits.
  const Case cases[] = {
      {"a frame inside the trace", 1012, "1012 head", "1016 head"},
      {"beyond the end: the last page", 1500, "1035 head", "1039 head"},
      {"far beyond the end", INT32_MAX, "1035 head", "1039 head"},
      {"below the base: the first frame", 900, "1000 head", "1004 head"},
      {"far below the base", INT32_MIN, "1000 head", "1004 head"},
      {"the last frame: at the top, as any frame inside", 1039, "1039 head", ""},
  };
  Trace([](FakeTrace& t) { t.MakeFrames(40, 2); });
  THistoryWindow* window = Make(11);  // 10 frame lines a page: 5 frames
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window->JumpToFrame(c.number);
    EXPECT_EQ(Row(window, 1), c.first_row);
    EXPECT_EQ(Row(window, 9), c.last_row);
    // The trace is told the frame number, base included, of the frame that ended up on top, not
    // the number that was requested.
    EXPECT_EQ(trace_->frame_number, window->base() + window->top_frame());
  }
}

TEST_F(HistoryWindowTest, TheJumpAsksForTheFrameNumberThroughTheDialog) {
  Trace([](FakeTrace& t) { t.MakeFrames(40, 1); });
  THistoryWindow* window = Make();
  int asked = 0;
  // Set after the window was built, so the window has to look the dialog up in services_ at the
  // key press rather than keep an earlier copy.
  services_.history_frame_dialog = [&]() -> std::optional<int32_t> {
    ++asked;
    return 1020;
  };
  Key(window, Qt::Key_F6);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Row(window, 1), "1020 head");
  services_.history_frame_dialog = []() -> std::optional<int32_t> { return std::nullopt; };
  Key(window, Qt::Key_F6);
  EXPECT_EQ(Row(window, 1), "1020 head") << "a cancelled dialog moves nothing";
}

TEST_F(HistoryWindowTest, WhileTheTargetRunsWithoutTraceDataTheHeaderSaysItSamples) {
  Trace([](FakeTrace& t) {
    t.MakeFrames(10, 1);
    t.has_data = 0;
  });
  THistoryWindow* window = Make();
  // The row holds code page 932 bytes, so it is converted before being compared with the UTF-8
  // literal.
  EXPECT_EQ(vplatform::Cp932ToUtf8(Row(window, 0)), "ヒストリトレースサンプル中です");
  EXPECT_EQ(Row(window, 1), "");
  EXPECT_EQ(window->line_count, 1u);
  EXPECT_EQ(trace_->sample_state, 1) << "the trace-sample state tells the engine it samples";
  EXPECT_EQ(trace_->prepares, 0) << "the trace is not read";
  // Once the trace has stopped, its frames show.
  trace_->has_data = 1;
  window->Refresh(THistoryWindow::kRefreshReload);
  EXPECT_EQ(Row(window, 1), "1000 head");
}

TEST_F(HistoryWindowTest, AFrameThatCannotBeReadShowsHistoryError) {
  Trace([](FakeTrace& t) {
    t.MakeFrames(10, 1);
    // This is an index, so the failing frame is number 1002, on row 3 below the header and two
    // readable frames.
    t.unreadable = {2};
  });
  THistoryWindow* window = Make();
  EXPECT_EQ(Row(window, 1), "1000 head");
  EXPECT_EQ(Row(window, 2), "1001 head");
  EXPECT_EQ(Row(window, 3), "History Error");
}

TEST_F(HistoryWindowTest, TheFormToggleSwitchesTheModeAndReloads) {
  Trace([](FakeTrace& t) { t.MakeFrames(10, 1); });
  THistoryWindow* window = Make();
  // Sets another mode bit first, so that the comparison after F3 shows the toggle replaces the
  // whole mode and doesn't just flip one bit.
  HistoryDisplayMode |= kHistoryDecodeBackwards;
  ASSERT_EQ(HistoryDisplayMode & kHistoryDumpForm, 0) << "the window starts in disassembly form";
  Key(window, Qt::Key_F3);
  EXPECT_EQ(HistoryDisplayMode, kHistoryDumpForm) << "dump form, the other bits cleared";
  // One read came from Make's reload, the second from the toggle.
  EXPECT_EQ(trace_->prepares, 2) << "the frames are read again";
  // The menu is opened before its actions are read, since a popup gives the window the chance to
  // bring the texts up to date. The entry names the form F3 would switch to: in dump form it
  // offers disassembly.
  window->ChildMenu()->popup(QPoint(0, 0));
  QApplication::processEvents();
  bool found = false;
  for (QAction* action : window->ChildMenu()->actions())
    if (action->data().toInt() == history_command::kToggleForm) {
      found = true;
      EXPECT_EQ(action->text(), QStringLiteral("逆ｱｾﾝﾌﾞﾙ表示(&A)\tF3"));
    }
  window->ChildMenu()->close();
  EXPECT_TRUE(found);
  Key(window, Qt::Key_F3);
  // Toggling back doesn't restore the 0 the fixture started with; the mode is now 2.
  EXPECT_EQ(HistoryDisplayMode, 2);
}

TEST_F(HistoryWindowTest, RunStopSwitchesTheTraceOnlyWhileTheTargetRuns) {
  Trace([](FakeTrace& t) { t.MakeFrames(10, 1); });
  THistoryWindow* window = Make();
  Key(window, Qt::Key_F7);
  EXPECT_EQ(trace_->switches, 0) << "a stopped target has no trace to switch";
  EXPECT_FALSE(window->CommandEnabled(history_command::kRunStop));
  // The window isn't refreshed after this change, so both the command state and the key must
  // consult the global when they are used.
  TargetRunState = kRunStateRunning;
  EXPECT_TRUE(window->CommandEnabled(history_command::kRunStop));
  Key(window, Qt::Key_F7);
  EXPECT_EQ(trace_->switches, 1);
  TargetRunState = 0;
}

TEST_F(HistoryWindowTest, TheWindowShowsAtMost128Rows) {
  Trace([](FakeTrace& t) { t.MakeFrames(300, 1); });
  THistoryWindow* window = Make(10);
  // Asks for 140 rows, more than the limit, with 300 frames so that the trace itself can't be what
  // ends the page.
  window->resize(500, window->height() - window->view()->height() + 140 * window->cell_height);
  QApplication::processEvents();
  EXPECT_EQ(window->rows, kHistoryMaxRows);
  window->Refresh(THistoryWindow::kRefreshNormal);
  // Row 127 is the last of 128. Row 1 shows 1000, so row 127 shows 1000 + 126.
  EXPECT_EQ(Row(window, 127), "1126 head");
}

}  // namespace
