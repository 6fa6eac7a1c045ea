// The engine's requests the dialogs and the search answer, as the engine reads them back from
// the request block: the module list's chosen position or its cancel, and the search's hit,
// direction and resume column.
#include "frontend/qt/bridge/dialog_requests.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QTest>
#include <QTimer>
#include <cstring>

#include "engine/gui_request.h"
#include "frontend/qt/cells/tvn_window.h"
#include "frontend/qt/dialogs/dialog_base.h"
#include "frontend/qt/dialogs/find_dialog.h"
#include "tests/frontend/qt/fake_window_services.h"

namespace {

void WhenModalIsUp(std::function<void(QWidget*)> act) {
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    act(modal);
  });
}

TEST(ModuleRequest, ReturnAnswersThePositionInTheHighHalfAndEscTheCancel) {
  uint16_t order[3] = {2, 0, 1};
  uint16_t list[3] = {0, 1, 2};
  auto ask = [&] {
    GuiRequestBlock[0] = (uintptr_t{1} << 16) | 3;  // three modules, the current at position 1
    GuiRequestBlock[1] = reinterpret_cast<uintptr_t>(order);
    GuiRequestBlock[2] = reinterpret_cast<uintptr_t>(list);
    ChooseModuleRequest request = DecodeChooseModule();
    ASSERT_EQ(request.count, 3);
    ASSERT_EQ(request.current_position, 1);
    AnswerChooseModule(ChooseModuleWithDialog(nullptr, request));
  };
  WhenModalIsUp([](QWidget* modal) {
    auto* box = modal->findChild<QListWidget*>(QStringLiteral("100"));
    EXPECT_EQ(box->currentRow(), 1) << "the current module is selected";
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Return);
  });
  ask();
  EXPECT_EQ(GuiRequestBlock[0], uintptr_t{2} << 16);
  WhenModalIsUp([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
  ask();
  EXPECT_EQ(GuiRequestBlock[0], ~uintptr_t{0}) << "cancelled: the engine keeps its module";
}

class LinesWindow : public TVNWindow {
 public:
  LinesWindow(QMdiArea* area, CellWindowServices& services, std::vector<std::string> text)
      : TVNWindow(area, QStringLiteral("code"), services), lines(std::move(text)) {
    kind = 12;
    ApplyWindowSettings(0);
  }
  int GetLineText(int, int line, char* buffer, size_t size) override {
    if (line < 0 || static_cast<size_t>(line) >= lines.size()) return 0xFFFF;
    std::snprintf(buffer, size, "%s", lines[static_cast<size_t>(line)].c_str());
    return 0;
  }
  std::vector<std::string> lines;
};

TEST(SearchRequest, TheHitGoesBackInTheEnginesNumberingAndARepeatResumesAfterTheStartColumn) {
  ResetWindowSettings();
  qttest::FakeWindowServices services;  // before the area, whose window asks it until it goes
  QMdiArea area;
  area.resize(800, 600);
  area.show();
  auto* window = new LinesWindow(&area, services, {"int a;", "a = a + a;", "return a;"});
  FindHistory().text = "a";
  // A repeat from the cursor in line 1, column 4 (word 4: the cursor line + 1).
  TextSearchRequest request;
  request.pane = 2;
  request.repeat = true;
  request.start_line = 1;
  request.start_column = 4;
  request.previous_hit = 2;
  TextSearchAnswer answer = SearchWindowForRequest(window, request);
  ASSERT_TRUE(answer.found);
  EXPECT_EQ(answer.hit_line, 1u);
  EXPECT_EQ(answer.hit_column, 4u + 4u) << "after the cursor's column";
  EXPECT_EQ(answer.hit_end, 9u);
  EXPECT_FALSE(answer.backwards);
  AnswerTextSearch(answer);
  EXPECT_EQ(GuiRequestBlock[kSearchFound], 1u);
  EXPECT_EQ(GuiRequestBlock[kSearchHitLine], 1u);
  EXPECT_EQ(GuiRequestBlock[kSearchHitColumn], 8u);
  EXPECT_EQ(GuiRequestBlock[kSearchHitEnd], 9u);
  EXPECT_EQ(GuiRequestBlock[kSearchFlags], 0u);

  // Backwards from line 2: line 1's first "a"; the direction goes back as backwards.
  request.backwards = true;
  request.start_line = 2;
  request.previous_hit = 0;
  request.start_column = 0;
  answer = SearchWindowForRequest(window, request);
  EXPECT_TRUE(answer.found);
  EXPECT_EQ(answer.hit_line, 2u) << "the start line is searched first";
  EXPECT_TRUE(answer.backwards);
  FindHistory().text = "int";
  answer = SearchWindowForRequest(window, request);
  EXPECT_FALSE(answer.found) << "a backward search stops below line 1";
  FindHistory() = ComboHistory{};
}

}  // namespace
