// The frame's first paint: the order it creates the fixed windows in, whatever the project file
// gives; and how the frame starts the board set-up tool.
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <string>
#include <vector>

#include "engine/settings/shared_buffers.h"
#include "frontend/project/window_settings.h"
#include "frontend/qt/start/program_start.h"
#include "frontend/qt/frame/vn_frame.h"

namespace {

class CreationOrderTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetWindowSettings(); }
  void TearDown() override { ResetWindowSettings(); }
  // Every fixed kind exactly once, the inspector never.
  static void ExpectEveryFixedKindOnce(const std::vector<int>& order) {
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13}));
    for (int kind : order) {
      EXPECT_GE(WindowSettings[kind].z_order, 1);
      EXPECT_LE(WindowSettings[kind].z_order, 13);
    }
  }
};

TEST_F(CreationOrderTest, WithoutWindowLinesEveryWindowTakesTheShippedLayout) {
  std::vector<int> order = VN_Frame::CreationOrder();
  ExpectEveryFixedKindOnce(order);
  // The shipped layout's z-orders: Memo 1, History 2, I/O 3, ... Command 12, Code 13.
  EXPECT_EQ(order, (std::vector<int>{7, 8, 10, 3, 5, 13, 1, 6, 4, 0, 2, 11, 12}));
  EXPECT_EQ(WindowSettings[12].right, 760);
  EXPECT_EQ(WindowSettings[11].colour_c, 16711680);
  EXPECT_EQ(WindowSettings[kInspectRecord].z_order, 0);
}

TEST_F(CreationOrderTest, ARecordWithoutALineTakesTheWatchWindowsRecord) {
  ASSERT_EQ(ApplyProjectLine(0, "[1,2,301,202],0,5,[1,2,3],0,[-16,0,400,0,1,2,1,49,128],IPAGothic"),
            ProjectLineProblem::kNone);
  ASSERT_EQ(WindowSettings[0].z_order, 5);
  ApplyProjectLine(12, "[0,0,760,540],0,13,[16777215,0,8421504],0,[-16,0,400,0,1,2,1,49,128],X");
  std::vector<int> order = VN_Frame::CreationOrder();
  ExpectEveryFixedKindOnce(order);
  // The Break window has the Watch window's placement and colours (its z-order had to move).
  EXPECT_EQ(WindowSettings[6].left, 1);
  EXPECT_EQ(WindowSettings[6].bottom, 202);
  EXPECT_EQ(WindowSettings[6].colour_b, 2);
  EXPECT_EQ(WindowSettings[0].z_order, 5);
  EXPECT_EQ(WindowSettings[12].z_order, 13);
  EXPECT_EQ(order.back(), 12);
}

TEST_F(CreationOrderTest, ZOrdersOutOfRangeAndSharedOnesStillGiveEveryWindowOnce) {
  for (int kind = 0; kind < kChildWindowKinds; ++kind) {
    if (kind == kInspectRecord) continue;
    ApplyProjectLine(kind, "[0,0,100,100],0,200,[1,2,3],0,[-16,0,400,0,1,2,1,49,128],IPAGothic");
    ASSERT_EQ(WindowSettings[kind].z_order, 200);
  }
  std::vector<int> order = VN_Frame::CreationOrder();
  ExpectEveryFixedKindOnce(order);
  // The first record examined keeps position 13; the others take the free ones in index order.
  EXPECT_EQ(order.back(), 0);
  EXPECT_EQ(order.front(), 1);
}

// The board set-up tool: the program beside vantrel by its absolute path, an argument list (no
// shell), the project file of the current directory.
TEST(SetupTool, RunsFromTheProgramsDirectoryWithAnArgumentList) {
  CopyText(ProgramDirectory, sizeof ProgramDirectory, "/opt/vantrel bin/");
  std::string project = QDir::currentPath().toStdString() + "/ZVNZ850UZO1C.JPJ";
  EXPECT_EQ(VN_Frame::SetupToolCommand(true),
            (std::vector<std::string>{"/opt/vantrel bin/RIDAVOVU.EXE", "/Z850UZO1C", project}));
  EXPECT_EQ(VN_Frame::SetupToolCommand(false),
            (std::vector<std::string>{"/opt/vantrel bin/RIDAVOVU.EXE", project}));
  // Absent there, its start fails (and the caller shows its box).
  EXPECT_FALSE(VN_Frame::RunSetupTool(true));
  // A program directory that is not absolute starts nothing through the search path.
  CopyText(ProgramDirectory, sizeof ProgramDirectory, "");
  EXPECT_FALSE(VN_Frame::RunSetupTool(false));
}

}  // namespace
