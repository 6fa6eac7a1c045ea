// The frame's bars: the tool bar from its definition, the window bar's buttons, the sides and
// the visibility kept for the project file, and the status bar's colours.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QMainWindow>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <memory>
#include <string>
#include <vector>

#include "engine/coroutine.h"
#include "frontend/project/window_settings.h"
#include "frontend/qt/frame/frame_bars.h"
#include "frontend/qt/frame/frame_menus.h"
#include "frontend/qt/frame/menu_commands.h"
#include "frontend/qt/frame/status_bar.h"
#include "tests/frontend/qt_frame/command_services_double.h"

namespace {

using namespace command_id;

class BarsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSettings();
    services_ = {};
    Bars = {};
    // The engine waits at its command line, whatever an earlier test left it doing: the run
    // commands' enablers read it. The hand-over record is given back afterwards: a later test's
    // engine starts from it, and would take a run key a button here left in it.
    saved_key_record_ = KeyEventRecord;
    EngineWaitState = kEngineWaitKey;
  }
  void TearDown() override {
    frame_.reset();
    Bars = {};
    ResetWindowSettings();
    HintMode = 2;
    KeyEventRecord = saved_key_record_;
  }
  void Build(std::vector<int> definition, uint8_t options) {
    int i = 0;
    for (int id : definition) ToolBarDefinition[i++] = id;
    ToolBarDefinition[i] = kToolBarEnd;
    BarOptions = options;
    frame_ = std::make_unique<QMainWindow>();
    frame_->resize(800, 600);
    new FrameCommands(frame_.get(), services_);
    CreateFrameBars(frame_.get());
    frame_->show();
    QApplication::processEvents();
  }
  frametest::FakeCommandServices services_;
  std::unique_ptr<QMainWindow> frame_;
  KeyEventRecordType saved_key_record_{};
};

TEST_F(BarsTest, AProjectWithoutAToolBarLineGivesAnEmptyToolBar) {
  ResetWindowSettings();
  ASSERT_EQ(ToolBarDefinition[0], kToolBarEnd);
  frame_ = std::make_unique<QMainWindow>();
  BarOptions = kToolBarShown | kWindowBarShown;
  new FrameCommands(frame_.get(), services_);
  CreateFrameBars(frame_.get());
  EXPECT_TRUE(Bars.tool_bar->Entries().empty());
  EXPECT_FALSE(Bars.window_bar->Entries().empty());
}

TEST_F(BarsTest, TheToolBarKeepsItsDefinitionAndAnUnknownIdAsAButtonWithoutAPicture) {
  Build({kLoad, kToolBarSeparator, 9999, kGo, kExit}, kToolBarShown);
  EXPECT_EQ(Bars.tool_bar->Entries(), (std::vector<int>{kLoad, -1, 9999, kGo, kExit}));
  QList<QAction*> actions = Bars.tool_bar->actions();
  EXPECT_FALSE(actions[0]->icon().isNull());
  EXPECT_TRUE(actions[2]->icon().isNull());
  EXPECT_FALSE(actions[2]->isEnabled());
  // The known buttons are the menus' own actions, enabled by their enablers.
  EXPECT_EQ(actions[3], FrameCommands::Get()->action(kGo));
  EXPECT_TRUE(actions[0]->isEnabled());
}

TEST_F(BarsTest, AButtonTheDefinitionHoldsTwiceShowsTwiceAndBothRunTheCommand) {
  Build({kGo, kStep, kToolBarSeparator, kGo, kToolBarSeparator, kGo}, kToolBarShown);
  EXPECT_EQ(Bars.tool_bar->Entries(),
            (std::vector<int>{kGo, kStep, -1, kGo, -1, kGo}));
  QList<QAction*> actions = Bars.tool_bar->actions();
  ASSERT_EQ(actions.size(), 6);
  QAction* go = FrameCommands::Get()->action(kGo);
  ASSERT_EQ(actions[0], go);
  for (int at : {3, 5}) {
    // Each repeat has a button of its own on the bar, with the command's picture.
    QWidget* button = Bars.tool_bar->widgetForAction(actions[at]);
    ASSERT_NE(button, nullptr) << at;
    EXPECT_TRUE(button->isVisible()) << at;
    EXPECT_NE(button, Bars.tool_bar->widgetForAction(go)) << at;
    EXPECT_FALSE(actions[at]->icon().isNull()) << at;
  }
  // The repeats follow the command's enabler and run the command.
  for (bool enabled : {false, true}) {
    go->setEnabled(enabled);
    EXPECT_EQ(actions[3]->isEnabled(), enabled);
    EXPECT_EQ(actions[5]->isEnabled(), enabled);
  }
  int runs = 0;
  QObject::connect(go, &QAction::triggered, [&runs] { ++runs; });
  actions[5]->trigger();
  EXPECT_EQ(runs, 1);
  // A rebuild from the same definition gives the same bar again.
  RebuildToolBar();
  EXPECT_EQ(Bars.tool_bar->Entries(),
            (std::vector<int>{kGo, kStep, -1, kGo, -1, kGo}));
}

TEST_F(BarsTest, TheWindowBarHasItsSideButtonAndOneButtonPerWindowWithHistoryGreyed) {
  Build({}, kWindowBarShown);
  EXPECT_EQ(Bars.window_bar->Entries(),
            (std::vector<int>{kWindowBarSide, -1, kCodeWindow, kCommandWindow, 531, 532, 533, 534,
                              535, 536, 537, 538, kHistoryWindow, kIoWindow, -1, kCode1Window}));
  SetHistoryFeatureOff();
  RunIdleEnablerPass();
  EXPECT_FALSE(FrameCommands::Get()->action(kHistoryWindow)->isEnabled());
  EXPECT_TRUE(FrameCommands::Get()->action(kIoWindow)->isEnabled());
}

// A bar button's tip (its command's short hint) shows only in hint mode 2, while ﾋﾝﾄ is
// checked; in mode 1 the library's tip request shows none, on the tool bar and the window bar
// alike, and mode 2 brings the tips back.
TEST_F(BarsTest, AButtonsTipShowsOnlyInHintModeTwo) {
  Build({kLoad, kGo}, kToolBarShown | kWindowBarShown);
  struct Button {
    const char* name;
    TVNControlBar* bar;
    int id;
    QString tip;
  };
  const Button buttons[] = {
      {"the tool bar's Go", Bars.tool_bar, kGo, QStringLiteral("実行")},
      {"the window bar's Code window", Bars.window_bar, kCodeWindow, QStringLiteral("ｺｰﾄﾞ")},
  };
  for (int mode : {2, 1, 2}) {
    HintMode = mode;
    ApplyHintMode();
    RunIdleEnablerPass();
    EXPECT_EQ(FrameCommands::Get()->action(kHint)->isChecked(), mode == 2) << mode;
    for (const Button& button : buttons) {
      SCOPED_TRACE(std::string(button.name) + ", mode " + std::to_string(mode));
      auto* widget = button.bar->findChild<QToolButton*>(QStringLiteral("button%1").arg(button.id));
      ASSERT_NE(widget, nullptr);
      ASSERT_TRUE(widget->isVisible());
      // The library takes a tip away on a timer of its own.
      QToolTip::hideText();
      ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 10000));
      // What the library sends when the pointer rests on the button.
      const QPoint at = widget->rect().center();
      QHelpEvent rest(QEvent::ToolTip, at, widget->mapToGlobal(at));
      QApplication::sendEvent(widget, &rest);
      EXPECT_EQ(QToolTip::isVisible(), mode == 2);
      if (mode == 2) {
        EXPECT_EQ(QToolTip::text(), button.tip);
      }
    }
  }
  QToolTip::hideText();
}

TEST_F(BarsTest, MovingAHiddenBarFlipsItsSideAndKeepsItHidden) {
  Build(std::vector<int>(ToolBarDefault.begin(), ToolBarDefault.end() - 1), kWindowBarShown);
  ASSERT_FALSE(BarVisible(0));
  ASSERT_TRUE(BarVisible(1));
  ToggleBarSide(0);
  QApplication::processEvents();
  EXPECT_TRUE(Bars.tool_bar_at_left);
  EXPECT_FALSE(BarVisible(0));
  EXPECT_TRUE(BarVisible(1));
  // Saved without its side, since it is hidden.
  ProjectBarState bars;
  CollectBarState(&bars.tool_bar_shown, &bars.tool_bar_at_left, &bars.window_bar_shown,
                  &bars.window_bar_at_left);
  EXPECT_EQ(BarOptionsOf(bars), kWindowBarShown);
}

TEST_F(BarsTest, MovingAShownBarDocksItVerticallyAtTheLeft) {
  Build({kLoad, kGo}, kToolBarShown | kWindowBarShown);
  ASSERT_EQ(frame_->toolBarArea(Bars.window_bar), Qt::TopToolBarArea);
  RunApplicationCommand(kWindowBarSide);  // without the frame's hook nothing moves
  ASSERT_EQ(frame_->toolBarArea(Bars.window_bar), Qt::TopToolBarArea);
  services_.frame_command = [](int id) {
    if (id == kWindowBarSide) ToggleBarSide(1);
  };
  RunApplicationCommand(kWindowBarSide);
  QApplication::processEvents();
  EXPECT_EQ(frame_->toolBarArea(Bars.window_bar), Qt::LeftToolBarArea);
  EXPECT_EQ(Bars.window_bar->orientation(), Qt::Vertical);
  EXPECT_TRUE(BarVisible(1));
  EXPECT_TRUE(BarVisible(0));
  ProjectBarState bars;
  CollectBarState(&bars.tool_bar_shown, &bars.tool_bar_at_left, &bars.window_bar_shown,
                  &bars.window_bar_at_left);
  EXPECT_EQ(BarOptionsOf(bars), kToolBarShown | kWindowBarShown | kWindowBarAtLeft);
}

TEST_F(BarsTest, TheBarsStartAtTheSidesAndInTheVisibilityTheProjectGave) {
  Build({kLoad}, kToolBarShown | kToolBarAtLeft);
  EXPECT_EQ(frame_->toolBarArea(Bars.tool_bar), Qt::LeftToolBarArea);
  EXPECT_TRUE(BarVisible(0));
  EXPECT_FALSE(BarVisible(1));
  EXPECT_TRUE(FrameCommands::Get()->action(kToolBarView)->isChecked());
  EXPECT_FALSE(FrameCommands::Get()->action(kWindowBarView)->isChecked());
}

// --- The status bar's colours, at the fields' cell centres ---

QColor BackgroundOf(QWidget* field) {
  QImage image = field->grab().toImage();
  // A corner inside the border, where no glyph reaches.
  return image.pixelColor(2, 2);
}

TEST(StatusBarColours, TheMessageFieldShowsItsStyleAndThePcFieldStaysBlackOnWhite) {
  QMainWindow frame;
  auto* bar = new TVNStatusBar;
  frame.setStatusBar(bar);
  frame.resize(800, 600);
  frame.show();
  QApplication::processEvents();
  struct Case {
    int style;
    const char* text;
    QColor background;
  };
  const QColor face = QPalette().color(QPalette::Button);
  const Case cases[] = {
      {TVNStatusBar::kMessage, "M", Qt::red},
      {TVNStatusBar::kAlert, "A", Qt::yellow},
      {TVNStatusBar::kPlain, "P", face},
      {TVNStatusBar::kAlert, "", face},  // a style shows only with a text
  };
  for (const Case& c : cases) {
    bar->SetStatusText(QString::fromLatin1(c.text), c.style);
    bar->SetPcText("00100000");
    QApplication::processEvents();
    EXPECT_EQ(BackgroundOf(bar->message_field()), c.background) << c.style << c.text;
    EXPECT_EQ(BackgroundOf(bar->pc_field()), QColor(Qt::white)) << c.style;
    EXPECT_EQ(bar->pc_field()->palette().color(QPalette::WindowText), QColor(Qt::black));
  }
}

}  // namespace

namespace {

// Pointing at a menu item shows its long hint over the whole bar; the heartbeat hears of every
// hint set and taken away, and the message's style comes back afterwards.
TEST_F(BarsTest, AnItemsHintCoversTheStatusBarAndTheHeartbeatHearsOfIt) {
  Build({kLoad, kGo}, kToolBarShown);
  auto* bar = new TVNStatusBar;
  frame_->setStatusBar(bar);
  int heard = 0;
  QObject::connect(bar, &QStatusBar::messageChanged, [&] { ++heard; });
  bar->SetStatusText("alert", TVNStatusBar::kAlert);
  QApplication::processEvents();
  ASSERT_TRUE(bar->message_field()->isVisible());
  FrameCommands::Get()->action(kGo)->showStatusText(frame_.get());
  QApplication::processEvents();
  EXPECT_EQ(bar->currentMessage(), QString::fromUtf8("ﾌﾟﾛｸﾞﾗﾑを実行します"));
  EXPECT_TRUE(bar->hint_shown());
  EXPECT_FALSE(bar->message_field()->isVisible());
  EXPECT_EQ(heard, 1);
  bar->clearMessage();
  QApplication::processEvents();
  EXPECT_FALSE(bar->hint_shown());
  EXPECT_EQ(heard, 2);
  EXPECT_TRUE(bar->message_field()->isVisible());
  EXPECT_EQ(BackgroundOf(bar->message_field()), QColor(Qt::yellow));
}

}  // namespace
