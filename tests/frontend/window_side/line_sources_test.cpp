// The list windows' line sources on the engine and the built-in board: every source stops at
// its last line, formats under the capture (nothing reaches the console, a line is cut to the
// buffer), and nothing is formatted while an error is pending.
#include "frontend/window_side/line_sources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/console_output.h"
#include "engine/shell/interpreter.h"
#include "tests/support/run_test_support.h"

namespace {

class LineSourcesTest : public runtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    view_ = {0x100000, 0, nullptr, 0, 'B'};
  }
  // One source of every list-window kind.
  std::vector<std::pair<const char*, LineSource*>> Sources() {
    return {{"Register", &registers_}, {"Stack", &stack_},   {"Backtrace", &backtrace_},
            {"Break", &breaks_},       {"Memory", &memory_}, {"Watch", &watch_},
            {"Local", &local_},        {"History", history_.get()}};
  }
  DumpViewState view_{};
  uint16_t backtrace_options_ = kBacktraceShowSource | kBacktraceShowAddress;
  RegisterWindowLines registers_;
  StackWindowLines stack_;
  BacktraceWindowLines backtrace_{&backtrace_options_};
  BreakpointWindowLines breaks_;
  MemoryWindowLines memory_{&view_};
  WatchWindowLines watch_;
  LocalWindowLines local_;
  std::unique_ptr<HistoryWindowLines> history_ = std::make_unique<HistoryWindowLines>();
};

TEST_F(LineSourcesTest, EverySourceEndsAtItsLineCount) {
  for (auto [name, source] : Sources()) {
    SCOPED_TRACE(name);
    const int count = source->Recount();
    char text[kLineTextSize];
    for (int line : {count, count + 1, -1}) {
      std::memset(text, 'x', sizeof text);
      EXPECT_EQ(source->GetLineText(line, text, sizeof text), kNoLine) << line;
      EXPECT_STREQ(text, "") << line;
    }
    if (count > 0) {
      EXPECT_NE(source->GetLineText(count - 1, text, sizeof text), kNoLine);
    }
  }
  // The windows that always have lines here have them.
  EXPECT_GT(registers_.Recount(), 0);
  EXPECT_EQ(stack_.Recount(), StackWindowLines::kLines);
  EXPECT_GT(breaks_.Recount(), 0);  // the header
  EXPECT_GT(memory_.Recount(), 0);
}

TEST_F(LineSourcesTest, LinesAreCapturedAndCutNeverPrinted) {
  host().TakeOutput();
  const std::string console_before = host().all_output();
  for (auto [name, source] : Sources()) {
    SCOPED_TRACE(name);
    const int count = source->Recount();
    for (int line = 0; line < count && line < 40; ++line) {
      char whole[kLineTextSize];
      char cut[8];
      const uint16_t attribute = source->GetLineText(line, whole, sizeof whole);
      EXPECT_EQ(source->GetLineText(line, cut, sizeof cut), attribute);
      // The cut text is the line's beginning, within the buffer.
      EXPECT_LT(std::strlen(cut), sizeof cut);
      EXPECT_EQ(std::string(whole).substr(0, sizeof cut - 1), cut) << line;
    }
  }
  host().Tick();
  EXPECT_EQ(host().TakeOutput(), "");
  EXPECT_EQ(host().all_output(), console_before);
  EXPECT_EQ(PendingErrorId, 0);
}

TEST_F(LineSourcesTest, APendingErrorFormatsNothingAndStaysPending) {
  char text[kLineTextSize];
  ASSERT_GT(registers_.Recount(), 0);
  ASSERT_GT(memory_.Recount(), 0);
  registers_.GetLineText(0, text, sizeof text);
  ASSERT_STRNE(text, "");  // a line there is
  PendingErrorId = kErrorBadValue + 1;
  for (LineSource* source : {static_cast<LineSource*>(&registers_),
                             static_cast<LineSource*>(&stack_), static_cast<LineSource*>(&memory_)}) {
    std::memset(text, 'x', sizeof text);
    source->GetLineText(0, text, sizeof text);
    EXPECT_STREQ(text, "");
  }
  EXPECT_EQ(PendingErrorId, kErrorBadValue + 1);
  PendingErrorId = 0;
}

TEST_F(LineSourcesTest, TheMemoryLinesRunFromTheViewToTheEndOfItsRange) {
  // 0x1FFF00 lies in the range 0x100000 to 0x1FFFFF.
  view_.address = 0x1FFF00;
  const int bytes = DumpViewUnits(view_) * DumpUnitBytes('B', true);
  ASSERT_EQ(bytes, 16);
  const int count = memory_.Recount();
  EXPECT_EQ(count, 0x100 / bytes);
  char text[kLineTextSize];
  memory_.GetLineText(count - 1, text, sizeof text);
  EXPECT_EQ(std::string(text).substr(0, 8), "001FFFF0") << text;
  // Two words of 4 bytes a line: more lines for the same range.
  view_.letter = 'D';
  view_.units = 2;
  const int word_bytes = DumpViewUnits(view_) * DumpUnitBytes('D', true);
  ASSERT_EQ(word_bytes, 8);
  EXPECT_EQ(memory_.Recount(), 0x100 / word_bytes);
  // No range holds the address: no lines.
  view_.address = 0x00080000;
  EXPECT_EQ(memory_.Recount(), 0);
  EXPECT_EQ(memory_.GetLineText(0, text, sizeof text), kNoLine);
}

TEST_F(LineSourcesTest, TheHistoryWithoutTraceFramesIsItsHeaderAlone) {
  // The board records no trace: one line.
  EXPECT_EQ(history_->Recount(), 1);
  char text[kLineTextSize];
  EXPECT_EQ(history_->GetLineText(0, text, sizeof text), kLineNormal);
  EXPECT_EQ(history_->GetLineText(1, text, sizeof text), kNoLine);
}

TEST(BacktraceShownTextTest, TheOptionsChooseTheFields) {
  const std::string line = " DEMO_MAIN.C :  14 : 001000EA _main+A6()";
  ASSERT_EQ(line[20], ' ');
  ASSERT_EQ(line.substr(21, 8), "001000EA");
  struct Case {
    uint16_t options;
    const char* shown;
  };
  const Case kCases[] = {
      {0, " _main+A6()"},
      {kBacktraceShowSource, " DEMO_MAIN.C :  14 : _main+A6()"},
      {kBacktraceShowAddress, " 001000EA _main+A6()"},
      {kBacktraceShowSource | kBacktraceShowAddress, line.c_str()},
  };
  for (const Case& c : kCases) EXPECT_EQ(BacktraceShownText(line, c.options), c.shown) << c.options;
  // A line as short as its source field, and one without a word after the address.
  EXPECT_EQ(BacktraceShownText(" SHORT", 0), "");
  EXPECT_EQ(BacktraceShownText(line.substr(0, 29), 0), " ");
}

// The capture helper the providers run under.
TEST_F(LineSourcesTest, TheCaptureKeepsTheOuterCaptureAndEndsAtAnAbort) {
  char outer[32] = {};
  LineCapture = {outer, 0};
  char text[kLineTextSize];
  const bool finished = CaptureWindowLine(text, sizeof text, [] {
    ConsolePutString("partial");
    AbortWithError(kErrorBadValue);
    ConsolePutString(" never");
  });
  EXPECT_FALSE(finished);
  EXPECT_STREQ(text, "partial");
  EXPECT_EQ(LineCapture.pointer, outer);
  EXPECT_EQ(LineCapture.count, 0);
  EXPECT_STREQ(outer, "");
  LineCapture = {nullptr, 0};
  PendingErrorId = 0;
  // A whole line, and a reserved start that shortens it.
  std::string wide(300, 'w');
  EXPECT_TRUE(CaptureWindowLine(text, sizeof text, [&] { ConsolePutString(wide.c_str()); }));
  EXPECT_EQ(std::strlen(text), static_cast<size_t>(ScreenColumns - 1));
  EXPECT_TRUE(CaptureWindowLine(text, sizeof text, [&] { ConsolePutString(wide.c_str()); }, 5));
  EXPECT_EQ(std::strlen(text), static_cast<size_t>(ScreenColumns - 1 - 5));
}

}  // namespace
