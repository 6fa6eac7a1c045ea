// The painter against the engine itself: after every step the terminal shows the console rows
// exactly as the engine screen holds them, and its caret where the engine puts it.
#include "frontend/terminal/terminal_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/coroutine.h"
#include "engine/shell/line_editor.h"
#include "engine/screen.h"
#include "system/system_initializer.h"
#include "tests/support/recording_host.h"
#include "platform/clock.h"
#include "platform/text_encoding.h"
#include "tests/frontend/console/terminal_model.h"
#include "tests/support/scratch_directory.h"

namespace {

class TerminalScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDefaultServices();
    ResetModuleState();
  }
  void TearDown() override { DestroyEngineCoroutine(); }

  // Starts the engine and paints it on a terminal of `rows` x `columns`.
  void Start(int rows, int columns) {
    model_ = std::make_unique<TerminalModel>(rows, columns);
    host_.Start({});
    host_.on_refresh = [this](uint16_t request) { screen_.Refresh(request); };
    screen_.SetTerminalSize(rows, columns);
    host_.SetConsoleSize(screen_.ConsoleRows(), screen_.Columns());
    screen_.Refresh(0);
  }
  // Types the UTF-8 text as the CP932 characters the engine reads.
  void Type(const std::string& text) {
    host_.TypeText(vplatform::Utf8ToCp932(text));
    for (int i = 0; i < 1000 && host_.Busy(); ++i) host_.Tick();
  }
  // The engine's console row t cut to the terminal's width (UTF-8).
  std::string EngineRow(int t) { return host_.ScreenRowText(PaneHeights[0] + t); }
  void ExpectTerminalShowsTheConsole(const std::string& step) {
    ASSERT_EQ(PaneHeights[1], screen_.ConsoleRows()) << step;
    for (int t = 0; t < screen_.ConsoleRows(); ++t) {
      ASSERT_EQ(model_->Row(t), EngineRow(t)) << step << ", row " << t << "\n" << model_->Dump();
    }
    if (EngineCaret.column != 0xFFFF) {
      EXPECT_TRUE(model_->cursor_visible()) << step;
      EXPECT_EQ(model_->cursor_row(), EngineCaret.row - PaneHeights[0]) << step;
      EXPECT_EQ(model_->cursor_column(), EngineCaret.column) << step;
    }
  }

  vplatform::VirtualClock clock_;
  vplatform::ScopedClock scoped_{&clock_};
  std::unique_ptr<TerminalModel> model_;
  TerminalScreen screen_{[this](std::string_view bytes) { model_->Feed(bytes); }};
  // The engine runs in a scratch directory (it makes its memo file there).
  vtest::ScratchDirectory directory_{vtest::ScratchDirectory::kEnter};
  RecordingHost host_;
};

TEST_F(TerminalScreenTest, TheTerminalShowsTheConsoleRowsAsTheEngineHasThem) {
  Start(21, 200);
  ExpectTerminalShowsTheConsole("start");
  Type("PRINTF '日本語の表示 ｶﾀｶﾅ\\n'\n");
  ExpectTerminalShowsTheConsole("Japanese text");
  Type(
      "REPEAT{ 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25\n"
      "PRINTF 'line &d\\n', %0\n}\n");
  ExpectTerminalShowsTheConsole("the console scrolled");
  host_.PressKey(kKeyPageUp);
  ExpectTerminalShowsTheConsole("page up");
  host_.PressKey(kKeyUp);
  ExpectTerminalShowsTheConsole("line up");
  host_.PressKey(kKeyDown);
  host_.PressKey(kKeyPageDown);
  ExpectTerminalShowsTheConsole("back at the end");
  Type("CLS\n");
  ExpectTerminalShowsTheConsole("CLS");
  Type("{AT\nLOCATE 30,4\nPRINTF 'here'\n}\nAT\n");
  ExpectTerminalShowsTheConsole("LOCATE");
  Type("PRINT");
  ExpectTerminalShowsTheConsole("a line being typed");
}

// At 80 columns the rows are cut; a double-byte character that would cross the right edge is
// shown as a blank, and one the terminal may show narrow keeps the columns after it in place.
TEST_F(TerminalScreenTest, RowsAreCutAtTheTerminalsWidthWithoutSplittingACharacter) {
  Start(12, 80);
  Type("PRINTF '" + std::string(79, 'x') + "日\\n'\n");
  int row = model_->FindRow(std::string(79, 'x'));
  ASSERT_GE(row, 0) << model_->Dump();
  EXPECT_EQ(model_->Row(row), std::string(79, 'x'));
  Type("PRINTF '①②=12\\n'\n");
  // The model shows ① one column wide, as many terminals do: the blank the painter adds keeps
  // "=12" in the columns the engine has it in.
  row = model_->FindRow(">PRINTF '①");
  ASSERT_GE(row, 0) << model_->Dump();
  EXPECT_EQ(model_->Row(row + 1), "① ② =12") << model_->Dump();
}

// The status bar on the last row takes every column but the last (a character there would
// scroll the terminal): a longer message is cut there, one of that length is shown whole.
TEST_F(TerminalScreenTest, TheStatusBarFillsTheLastRowButItsLastColumn) {
  Start(12, 40);
  const std::string digits = "0123456789012345678901234567890123456789012345678901234567";
  screen_.ShowStatus(digits);
  EXPECT_EQ(model_->Row(11), digits.substr(0, 39)) << model_->Dump();
  screen_.ShowStatus(digits.substr(10, 39));
  EXPECT_EQ(model_->Row(11), digits.substr(10, 39)) << model_->Dump();
  EXPECT_EQ(model_->FindRow(digits.substr(10, 39)), 11) << model_->Dump();
}

}  // namespace
