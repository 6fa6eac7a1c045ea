// The I/O register window over the run set-up's definition file on the built-in board: the
// current item's change and the reads it makes (counted in the board's transcript), the group
// view's row, and the current register's write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/window_side.h"
#include "frontend/project/window_settings.h"
#include "frontend/qt/windows/io_window_state.h"
#include "tests/iowin/io_test_support.h"
#include "tests/support/run_test_support.h"

namespace {

// The board's monitor commands of an I/O read and an I/O write.
constexpr uint8_t kIoReadCommand = 'B', kIoWriteCommand = 'C';

class IoWindowStateTest : public runtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ResetIoWindowState();
    IoWindowMode = 0;
    CopyText(ProgramDirectory, sizeof ProgramDirectory, VANTREL_SOURCE_DIR "/run/");
    ASSERT_GT(OpenIoDatabase(), 0);
    ClearTranscript();
  }
  void TearDown() override {
    CloseIoDatabase();
    ProgramDirectory[0] = '\0';
    ResetIoWindowState();
    IoWindowMode = 0;
    EngineTest::TearDown();
  }
  // The item named `name` and the line it is shown on once its groups are open.
  struct Shown {
    uint16_t item;
    uint16_t line;
  };
  Shown Show(const char* name) {
    const uint16_t item = iotest::FindIoItem(name);
    EXPECT_NE(item, 0) << name;
    uint16_t line = 0;
    RevealIoItem(item, &line);
    EXPECT_NE(line, 0) << name;
    return {item, line};
  }
  // The host's commands `code` at `address` since the transcript was cleared.
  int Sent(uint8_t code, uint32_t address) {
    const std::vector<uint8_t> bytes = HostBytes();
    const uint8_t command[] = {code, static_cast<uint8_t>(address),
                               static_cast<uint8_t>(address >> 8),
                               static_cast<uint8_t>(address >> 16),
                               static_cast<uint8_t>(address >> 24)};
    int count = 0;
    for (auto at = bytes.begin();
         (at = std::search(at, bytes.end(), std::begin(command), std::end(command))) != bytes.end();
         ++at)
      ++count;
    return count;
  }
  // Every I/O read the host sent.
  int IoReads() {
    const std::vector<uint8_t> bytes = HostBytes();
    return static_cast<int>(std::count(bytes.begin(), bytes.end(), kIoReadCommand));
  }
};

TEST_F(IoWindowStateTest, ARegisterIsReadOncePerChangeOfTheCurrentItemAndAnNRegisterNever) {
  // RXB0 is marked N: a read takes the received byte.
  const Shown rxb = Show("RXB0");
  ASSERT_NE(iotest::FindIoItem("RXB0"), 0);
  struct Step {
    const char* name;
    IoPaneRestart restart;
    int reads;
    uint16_t pane;
  };
  const Step kSteps[] = {
      {"P0", IoPaneRestart::kRegister, 1, kIoPaneRegister},
      {"P0", IoPaneRestart::kNone, 0, kIoPaneRegister},  // a repaint of the same line
      {"PORT0", IoPaneRestart::kGroup, 0, kIoPaneGroup},
      {"P0", IoPaneRestart::kRegister, 1, kIoPaneRegister},  // moved off and back: read again
      {"PM0", IoPaneRestart::kRegister, 1, kIoPaneRegister},
      {"RXB0", IoPaneRestart::kRegister, 0, kIoPaneRegister},
      {"RXB0", IoPaneRestart::kNone, 0, kIoPaneRegister},
  };
  IoWindowMode = kIoModeTitles;
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.name);
    const Shown shown = Show(step.name);
    const int before = IoReads();
    EXPECT_EQ(MakeIoItemCurrent(shown.item, shown.line), step.restart);
    EXPECT_EQ(IoReads() - before, step.reads);
    EXPECT_EQ(IoPaneState, step.pane);
    EXPECT_EQ(IoLoadedItem, shown.item);
    EXPECT_EQ(IoWindowMode, kIoModeTitles | shown.item);  // the titles bit kept
  }
  // The N register shows question marks until the user reads it.
  EXPECT_NE(CurrentIoItem.flags & kIoItemValueUnknown, 0);
  const int before = IoReads();
  EXPECT_EQ(ReadCurrentIoRegisterNow(), kIoAccessDone);
  EXPECT_EQ(IoReads() - before, 1);
  EXPECT_EQ(Sent(kIoReadCommand, CurrentIoItem.address), 1);
  EXPECT_EQ(CurrentIoItem.flags & kIoItemValueUnknown, 0);
  EXPECT_EQ(rxb.item, IoLoadedItem);
}

TEST_F(IoWindowStateTest, TheReadValueAndTheCurrentCopyAreTheBoards) {
  const Shown pm1 = Show("PM1");
  board().memory().Write8(iotest::kIoBase + 0x422, 0x0C);
  ASSERT_EQ(MakeIoItemCurrent(pm1.item, pm1.line), IoPaneRestart::kRegister);
  EXPECT_EQ(+CurrentIoItem.address, iotest::kIoBase + 0x422);
  EXPECT_EQ(+CurrentIoItem.value, 0x0Cu);
  EXPECT_EQ(Sent(kIoReadCommand, iotest::kIoBase + 0x422), 1);
  EXPECT_EQ(CurrentIoItem.flags & kIoItemValueUnknown, 0);
  // An edit of the copy stays while the same line is made current again.
  CurrentIoItem.value = 0x05;
  CurrentIoItem.selected_element = 1;
  EXPECT_EQ(MakeIoItemCurrent(pm1.item, pm1.line), IoPaneRestart::kNone);
  EXPECT_EQ(+CurrentIoItem.value, 0x05u);
  EXPECT_EQ(CurrentIoItem.selected_element, 1);
}

TEST_F(IoWindowStateTest, TheGroupViewKeepsItsRowOnlyForTheGroupItShowed) {
  // P0 first: opening its groups moves the lines below them.
  const Shown p0 = Show("P0"), port0 = Show("PORT0"), port1 = Show("PORT1");
  struct Step {
    Shown shown;
    uint16_t row_before, shown_before;
    uint16_t row_after;
  };
  const Step kSteps[] = {
      {port0, 3, kIoNoShownGroup, 3},  // the pane moved the list here with row 3
      {port0, 2, port0.item, 2},        // the same group again
      {port1, 2, port0.item, 1},        // another group: its first child
      {p0, 4, port1.item, 1},           // a register
  };
  for (const Step& step : kSteps) {
    IoGroupRow = step.row_before;
    IoShownGroup = step.shown_before;
    MakeIoItemCurrent(step.shown.item, step.shown.line);
    EXPECT_EQ(IoGroupRow, step.row_after) << step.shown.item;
  }
  EXPECT_EQ(IoShownGroup, port1.item);  // a register leaves the shown group
  // A line that does not hold the item leaves the pane empty.
  EXPECT_EQ(MakeIoItemCurrent(p0.item, p0.line + 1), IoPaneRestart::kNone);
  EXPECT_EQ(IoPaneState, kIoPaneEmpty);
}

TEST_F(IoWindowStateTest, AWriteIsReadBackExceptFromAnNRegister) {
  struct Case {
    const char* name;
    uint32_t value;
    int read_backs;
    bool unknown;
  };
  const Case kCases[] = {
      {"PM1", 0x0A, 1, false},
      {"ASIS0", 0x00, 0, true},  // read-sensitive: its status bits clear when it is read
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Shown shown = Show(c.name);
    MakeIoItemCurrent(shown.item, shown.line);
    ClearTranscript();
    CurrentIoItem.value = c.value;
    CurrentIoItem.flags &= static_cast<uint16_t>(~kIoItemValueUnknown);
    EXPECT_EQ(WriteCurrentIoRegister(), kIoAccessDone);
    EXPECT_EQ(Sent(kIoWriteCommand, CurrentIoItem.address), 1);
    EXPECT_EQ(Sent(kIoReadCommand, CurrentIoItem.address), c.read_backs);
    EXPECT_EQ((CurrentIoItem.flags & kIoItemValueUnknown) != 0, c.unknown);
  }
}

}  // namespace
