// The window arrangements: Tile's columns for the windows that take part, Cascade, and the
// rescale of the children's records with the client's size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <memory>
#include <vector>

#include "frontend/project/window_settings.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame/mdi_client.h"
#include "frontend/qt/frame/window_arrangement.h"
#include "tests/frontend/qt/fake_window_manager.h"

namespace {

using R = ArrangedRect;

struct TileCase {
  const char* name;
  std::vector<int> kinds;  // in TileOrder
  int width, height;
  std::vector<ArrangedRect> expected;
};

class TileTable : public ::testing::TestWithParam<TileCase> {};

TEST_P(TileTable, PlacesTheWindowsInTheirColumns) {
  const TileCase& c = GetParam();
  EXPECT_EQ(ComputeTile(c.kinds, c.width, c.height), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TileTable,
    ::testing::Values(
        // Five main windows and eight others: three columns; the first W'/2 wide with the Code
        // window H'/3 high and the others H'/6; the second W'/4 with Register and Stack side
        // by side in its first two rows.
        TileCase{"AllThirteen",
                 {12, 13, 11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10},
                 1200,
                 600,
                 {R{12, 0, 0, 600, 200}, R{13, 0, 200, 600, 300}, R{11, 0, 300, 600, 400},
                  R{0, 0, 400, 600, 500}, R{1, 0, 500, 600, 600}, R{2, 600, 0, 750, 300},
                  R{3, 750, 0, 900, 300}, R{4, 600, 300, 900, 450}, R{5, 600, 450, 900, 600},
                  R{6, 900, 0, 1200, 150}, R{7, 900, 150, 1200, 300},
                  R{8, 900, 300, 1200, 450}, R{10, 900, 450, 1200, 600}}},
        TileCase{"OnlyCode", {12}, 1000, 700, {R{12, 0, 0, 1000, 700}}},
        // No main window: n - m = 3 gives two columns, less one.
        TileCase{"RegisterStackLocal",
                 {2, 3, 4},
                 900,
                 600,
                 {R{2, 0, 0, 450, 400}, R{3, 450, 0, 900, 400}, R{4, 0, 400, 900, 600}}},
        // Two columns with main windows: the first is 2W'/3 - 15 wide.
        TileCase{"TwoMainThreeOthers",
                 {12, 11, 2, 3, 4},
                 900,
                 600,
                 {R{12, 0, 0, 585, 400}, R{11, 0, 400, 585, 600}, R{2, 585, 0, 742, 400},
                  R{3, 742, 0, 900, 400}, R{4, 585, 400, 900, 600}}},
        TileCase{"AllMinimised", {}, 1200, 600, {}},
        // A client of nothing: every rectangle empty, no division by zero.
        TileCase{"ZeroClient",
                 {12, 2, 3},
                 0,
                 0,
                 {R{12, 0, 0, 0, 0}, R{2, 0, 0, 0, 0}, R{3, 0, 0, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CascadeCase {
  const char* name;
  std::vector<CascadedWindow> windows;  // from the back to the front
  int step, width, height;
  std::vector<ArrangedRect> expected;
};

class CascadeTable : public ::testing::TestWithParam<CascadeCase> {};

TEST_P(CascadeTable, StepsTheWindowsDownInTheirOwnSizesInsideTheClient) {
  const CascadeCase& c = GetParam();
  EXPECT_EQ(ComputeCascade(c.windows, c.step, c.width, c.height), c.expected);
}

using W = CascadedWindow;

INSTANTIATE_TEST_SUITE_P(
    Cases, CascadeTable,
    ::testing::Values(
        CascadeCase{"EachKeepsItsSize",
                    {W{12, 300, 200, 100, 50}, W{11, 500, 150, 100, 50}, W{2, 120, 90, 100, 50}},
                    25,
                    1000,
                    600,
                    {R{12, 0, 0, 300, 200}, R{11, 25, 25, 525, 175}, R{2, 50, 50, 170, 140}}},
        // Wider and higher than the client at its offset: the client's size less the offset.
        CascadeCase{"TooLargeTakesTheClientLessItsOffset",
                    {W{12, 300, 200, 100, 50}, W{1, 1200, 700, 100, 50}, W{4, 990, 100, 100, 50}},
                    25,
                    1000,
                    600,
                    {R{12, 0, 0, 300, 200}, R{1, 25, 25, 1000, 600}, R{4, 50, 50, 1000, 150}}},
        // A client lower than a window's minimum: the minimum holds.
        CascadeCase{"NeverBelowTheMinimum",
                    {W{12, 300, 200, 100, 80}},
                    25,
                    1000,
                    50,
                    {R{12, 0, 0, 300, 80}}},
        // The fourth window's minimum height does not fit at 300 in a client 300 high: it
        // starts at the corner again.
        CascadeCase{"StartsAgainAtTheCorner",
                    {W{0, 150, 150, 50, 100}, W{1, 150, 150, 50, 100}, W{2, 150, 150, 50, 100},
                     W{3, 150, 150, 50, 100}},
                    100,
                    400,
                    300,
                    {R{0, 0, 0, 150, 150}, R{1, 100, 100, 250, 250}, R{2, 200, 200, 350, 300},
                     R{3, 0, 0, 150, 150}}},
        CascadeCase{"NoWindow", {}, 25, 1000, 600, {}},
        CascadeCase{"ZeroClient",
                    {W{12, 300, 200, 100, 50}, W{11, 300, 200, 100, 50}},
                    25,
                    0,
                    0,
                    {R{12, 0, 0, 100, 50}, R{11, 0, 0, 100, 50}}}),
    [](const auto& info) { return std::string(info.param.name); });

class ArrangementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowManager();
    InstallWindowManager(window_manager_);
    ResetWindowSettings();
    client_ = std::make_unique<QMdiArea>();
    client_->resize(1002, 602);
    client_->show();
    ChildWindowClient = client_.get();
    for (int kind : {window_kind::kCode, window_kind::kCommand, window_kind::kRegister,
                     window_kind::kStack, window_kind::kMemo}) {
      auto* window = new QMdiSubWindow;
      window->setWidget(new QWidget);
      client_->addSubWindow(window);
      window->setGeometry(10, 10, 200, 100);
      window->show();
      ChildWindowTable[kind] = window;
      WindowSettings[kind].flag = 5;
    }
    ChildWindowTable[window_kind::kMemo]->showMinimized();
    QApplication::processEvents();
  }
  void TearDown() override {
    ResetWindowManager();
    ResetWindowSettings();
    WindowResizeMode = 0;
    client_.reset();
  }
  QRect Geometry(int kind) const { return ChildWindowTable[kind]->geometry(); }
  qttest::FakeWindowManager window_manager_;
  std::unique_ptr<QMdiArea> client_;
};

TEST_F(ArrangementTest, TileMovesTheShownWindowsAndLeavesTheMinimisedAsIcons) {
  ASSERT_TRUE(ChildWindowTable[window_kind::kMemo]->isMinimized());
  TileChildWindows(1002, 602);
  EXPECT_EQ(WindowSettings[kClientRecord].right, 1000);
  EXPECT_EQ(WindowSettings[kClientRecord].bottom, 600);
  // Code and Command in the first column (2W'/3 - 15 wide), Register beside Stack in the second.
  EXPECT_EQ(Geometry(window_kind::kCode), QRect(0, 0, 651, 400));
  EXPECT_EQ(Geometry(window_kind::kCommand), QRect(0, 400, 651, 200));
  EXPECT_EQ(Geometry(window_kind::kRegister), QRect(651, 0, 174, 600));
  EXPECT_EQ(WindowSettings[window_kind::kCode].show, kShowArranged);
  EXPECT_EQ(WindowSettings[window_kind::kCode].right, 651);
  EXPECT_TRUE(ChildWindowTable[window_kind::kMemo]->isMinimized());
  EXPECT_NE(WindowSettings[window_kind::kMemo].show, kShowArranged);
}

TEST_F(ArrangementTest, TileAndCascadeWithEveryWindowMinimisedOrNoClientPlaceNothing) {
  for (int kind : ArrangedKinds()) ChildWindowTable[kind]->showMinimized();
  ASSERT_TRUE(ArrangedKinds().empty());
  TileChildWindows(0, 0);
  CascadeChildWindows(1, 1);
  TileChildWindows(1002, 602);
  for (int kind : {window_kind::kCode, window_kind::kMemo})
    EXPECT_TRUE(ChildWindowTable[kind]->isMinimized());
}

TEST_F(ArrangementTest, CascadeClearsThePlacementFlagsOfTheShownWindowsOnly) {
  CascadeChildWindows(1002, 602);
  for (int kind : {window_kind::kCode, window_kind::kCommand, window_kind::kRegister})
    EXPECT_EQ(WindowSettings[kind].flag, 0) << kind;
  EXPECT_EQ(WindowSettings[window_kind::kMemo].flag, 5);
  EXPECT_TRUE(ChildWindowTable[window_kind::kMemo]->isMinimized());
  EXPECT_EQ(WindowSettings[kClientRecord].right, 1000);
  // The library's cascade steps the windows down from the corner.
  QRect a = Geometry(window_kind::kCode), b = Geometry(window_kind::kCommand);
  EXPECT_NE(a.topLeft(), b.topLeft());
}

TEST_F(ArrangementTest, CascadeKeepsTheSizesInStackingOrderAndHoldsTheMinimumHeight) {
  // Sizes of their own; the Command window wider than the client; the Register window's rows
  // need more than it has; the Code window in front.
  ChildWindowTable[window_kind::kCode]->resize(400, 300);
  ChildWindowTable[window_kind::kCommand]->resize(1100, 250);
  ChildWindowTable[window_kind::kRegister]->resize(300, 60);
  ChildWindowTable[window_kind::kStack]->resize(350, 220);
  ChildWindowTable[window_kind::kCode]->raise();
  const QMdiSubWindow* register_window = ChildWindowTable[window_kind::kRegister];
  window_manager_.minimum_client_height = [&](const QMdiSubWindow* window) {
    return window == register_window ? 120 : 0;
  };
  QApplication::processEvents();
  std::vector<int> order;
  for (QMdiSubWindow* window : client_->subWindowList(QMdiArea::StackingOrder))
    if (!window->isMinimized()) order.push_back(KindOfWindow(window));
  ASSERT_EQ(order, (std::vector<int>{window_kind::kCommand, window_kind::kRegister,
                                     window_kind::kStack, window_kind::kCode}));
  const QRect contents = register_window->contentsRect();
  const int step = contents.top();
  const int frame = register_window->height() - contents.height();
  ASSERT_GT(step, 0);
  const QSize client = client_->viewport()->size();
  CascadeChildWindows(client.width(), client.height());
  EXPECT_EQ(Geometry(window_kind::kCommand), QRect(0, 0, client.width(), 250));
  EXPECT_EQ(Geometry(window_kind::kRegister), QRect(step, step, 300, 120 + frame));
  EXPECT_EQ(Geometry(window_kind::kStack), QRect(2 * step, 2 * step, 350, 220));
  EXPECT_EQ(Geometry(window_kind::kCode), QRect(3 * step, 3 * step, 400, 300));
  EXPECT_TRUE(ChildWindowTable[window_kind::kMemo]->isMinimized());
  // The stacking stays: the Code window is still in front.
  EXPECT_EQ(client_->subWindowList(QMdiArea::StackingOrder).back(),
            ChildWindowTable[window_kind::kCode]);
}

// --- The rescale of the records ---

struct RescaleCase {
  const char* name;
  uint16_t resize_mode;
  int old_width, old_height;  // the client's record before
  int new_width, new_height;
  bool scaled;
  QRect record_after;   // the Code window's record, from (100, 50)-(400, 250)
  QSize client_after;   // the client's record after
};

class RescaleTable : public ::testing::TestWithParam<RescaleCase> {};

TEST_P(RescaleTable, ScalesTheRecordsOnlyInResizeModeAndNeverFromNothing) {
  const RescaleCase& c = GetParam();
  ResetWindowSettings();
  QMdiSubWindow window;
  ChildWindowTable[window_kind::kCode] = &window;
  WindowResizeMode = c.resize_mode;
  WindowSettings[kClientRecord] = {};
  WindowSettings[kClientRecord].right = c.old_width;
  WindowSettings[kClientRecord].bottom = c.old_height;
  WindowSettingsRecord& code = WindowSettings[window_kind::kCode];
  code.left = 100;
  code.top = 50;
  code.right = 400;
  code.bottom = 250;
  RescaleResult result = ScaleChildRecords(c.new_width, c.new_height);
  EXPECT_EQ(result.scaled, c.scaled);
  EXPECT_EQ(QRect(QPoint(code.left, code.top), QPoint(code.right, code.bottom)), c.record_after);
  const WindowSettingsRecord& client = WindowSettings[kClientRecord];
  EXPECT_EQ(QSize(client.right - client.left, client.bottom - client.top), c.client_after);
  ChildWindowTable[window_kind::kCode] = nullptr;
  WindowResizeMode = 0;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RescaleTable,
    ::testing::Values(
        RescaleCase{"ModeOnHalves", 1, 1000, 600, 500, 300, true,
                    QRect(QPoint(50, 25), QPoint(200, 125)), QSize(500, 300)},
        // Mode off: the records stay, the new size is still recorded.
        RescaleCase{"ModeOffRecordsTheSize", 0, 1000, 600, 500, 300, false,
                    QRect(QPoint(100, 50), QPoint(400, 250)), QSize(500, 300)},
        RescaleCase{"OldSizeZero", 1, 0, 0, 500, 300, false,
                    QRect(QPoint(100, 50), QPoint(400, 250)), QSize(500, 300)},
        // Squeezed to a few pixels: nothing is recorded, so growing back scales from 1000x600.
        RescaleCase{"SqueezedToAFewPixels", 1, 1000, 600, 4, 3, false,
                    QRect(QPoint(100, 50), QPoint(400, 250)), QSize(1000, 600)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
