// The heartbeat by manual ticks: status messages and hints, the error boxes and their guard,
// the gate, the PC field and the return to a window.
#include "frontend/qt/bridge/heartbeat.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/window_side.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame/status_bar.h"
#include "frontend/qt/windows/command_window.h"
#include "frontend/qt/windows/main_window.h"
#include "platform/text_encoding.h"
#include "tests/frontend/qt/fake_window_services.h"
#include "tests/frontend/qt/window_records.h"
#include "tests/frontend/qt/fake_window_manager.h"

namespace {

QString Text(unsigned id) { return QString::fromStdString(vplatform::Cp932ToUtf8(StringText(id))); }

class HeartbeatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitScreen();
    ResetWindowSettings();
    for (int kind : {11, 12}) {
      const int left = kind == 11 ? 0 : 400;
      qttest::SetWindowRecord(kind, left, 0, left + 380, 300);
    }
    ResetWindowManager();
    InstallWindowManager(window_manager_);
    KeyEventRecord = {};
    KeyEventRecord.EngineWaitState = kEngineWaitKey;
    StatusMessageCode = 0;
    PendingErrorId = 0;
    ExitRequest = 0;
    HintCode = 0;
    area_.resize(800, 600);
    area_.show();
    ChildWindowClient = &area_;
    command_ = new TCMDWindow(&area_, QStringLiteral("コマンド"), window_services_);
    code_ = new TMainWindow(&area_, QStringLiteral("コード"), window_services_, 12);
    ChildWindowTable[11] = command_;
    ChildWindowTable[12] = code_;
    CurrentCodeWindowKind = 12;
    command_->show();
    code_->show();
    area_.setActiveSubWindow(command_);
    QApplication::processEvents();
    window_services_ = qttest::FakeWindowServices{};
    window_services_.resume_until_wait = [this] {
      ++resumes_;
      if (engine_step_) engine_step_();
    };
    heartbeat_.Reset();
    HeartbeatGate = 1;
    resumes_ = 0;
  }
  void TearDown() override {
    ResetWindowManager();
    for (QMdiSubWindow* window : area_.subWindowList()) delete window;
    window_services_ = qttest::FakeWindowServices{};
    heartbeat_.Reset();
    PendingErrorId = 0;
    ExitRequest = 0;
  }
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) heartbeat_.HandleTimer(code_);
  }

  struct Box {
    QString title, text;
    int style;
  };
  // The heartbeat's services as the test arranges them: boxes answered from answers_, the
  // re-initialisation posting the next of errors_after_reinit_, a status bar of the test's own.
  class Services final : public HeartbeatServices {
   public:
    explicit Services(HeartbeatTest& test) : test_(test) {}
    int ShowBox(const QString& title, const QString& text, int style) override {
      test_.boxes_.push_back({title, text, style});
      if (test_.in_box_) test_.in_box_();
      int answer = test_.answers_.empty() ? 0 : test_.answers_.front();
      if (!test_.answers_.empty()) test_.answers_.erase(test_.answers_.begin());
      return answer;
    }
    void CloseFrame() override { ++test_.closes_; }
    void RefreshDataWindows() override {}
    void StepTextSelection() override {}
    bool ReadPc(uint32_t* pc) override {
      *pc = test_.pc_;
      return true;
    }
    void Reinitialize() override {
      if (reinitialize_exits) {
        ExitRequest = 1;
        return;
      }
      ++test_.reinitialisations_;
      if (!test_.errors_after_reinit_.empty()) {
        PendingErrorId = test_.errors_after_reinit_.front();
        test_.errors_after_reinit_.erase(test_.errors_after_reinit_.begin());
      }
    }
    TVNStatusBar* StatusBar() override { return &test_.bar_; }
    bool CtrlAltHeld() override { return test_.ctrl_alt_; }
    bool reinitialize_exits = false;

   private:
    HeartbeatTest& test_;
  };
  qttest::FakeWindowManager window_manager_;
  qttest::FakeWindowServices window_services_;  // before the windows, which ask it until they go
  QMdiArea area_;
  TVNStatusBar bar_;
  TCMDWindow* command_ = nullptr;
  TMainWindow* code_ = nullptr;
  int resumes_ = 0;
  std::function<void()> engine_step_;
  std::function<void()> in_box_;
  std::vector<Box> boxes_;
  std::vector<int> answers_;
  std::vector<uint16_t> errors_after_reinit_;
  int reinitialisations_ = 0;
  int closes_ = 0;
  uint32_t pc_ = 0x00100234;
  bool ctrl_alt_ = false;
  Services heartbeat_services_{*this};
  THeartbeat heartbeat_{heartbeat_services_};
};

TEST_F(HeartbeatTest, AMessageStays50TicksAndTheWindowHintReturnsTwoTicksLater) {
  HintCode = kHintCodeBit | 11;
  Tick(3);  // the hint is shown on the second tick after it was wanted
  ASSERT_EQ(bar_.message_text(), Text(711));
  StatusMessageCode = 7;  // a plain engine string
  Tick();
  QString message = QString::fromStdString(vplatform::Cp932ToUtf8(DecodeStatusMessage(7).text));
  ASSERT_FALSE(message.isEmpty());
  EXPECT_EQ(bar_.message_text(), message);
  EXPECT_EQ(bar_.message_style(), TVNStatusBar::kMessage);
  EXPECT_EQ(StatusMessageCode, 0);
  Tick(kStatusMessageTicks - 1);
  EXPECT_NE(DisplayedStatus, 0);  // still on show after its 50th tick
  Tick();
  EXPECT_EQ(DisplayedStatus, 0);
  Tick(2);
  EXPECT_EQ(bar_.message_text(), message);
  Tick();
  EXPECT_EQ(bar_.message_text(), Text(711));
  EXPECT_EQ(bar_.message_style(), TVNStatusBar::kPlain);
  EXPECT_EQ(resumes_, 3 + 1 + kStatusMessageTicks + 3);  // one resume per tick
}

// A menu hint over the status bar while the target runs stays 20 ticks; the 21st ends hint mode.
// While the target is stopped (and was not running) the hint stays as long as the menu is open.
TEST_F(HeartbeatTest, WhileTheTargetRunsAMenuHintLeavesTheBarAfter20Ticks) {
  const QString hint = QStringLiteral("a menu item's hint");
  bar_.showMessage(hint);
  ASSERT_TRUE(bar_.hint_shown());
  WasRunning = 0;
  TargetRunState = 0;
  Tick(40);
  EXPECT_TRUE(bar_.hint_shown());
  TargetRunState = kRunStateRunning;
  Tick(20);
  EXPECT_TRUE(bar_.hint_shown());
  EXPECT_EQ(bar_.currentMessage(), hint);
  Tick();
  EXPECT_FALSE(bar_.hint_shown());
  // A hint that comes back counts from 0 again.
  bar_.showMessage(hint);
  Tick(20);
  EXPECT_TRUE(bar_.hint_shown());
  Tick();
  EXPECT_FALSE(bar_.hint_shown());
  TargetRunState = 0;
  WasRunning = 0;
}

TEST_F(HeartbeatTest, TheWindowKeyHintGoesWhenCtrlAndAltAreLetGo) {
  ActiveWindowIndex = 12;
  ctrl_alt_ = true;
  HintCode = kHintCodeBit | kWindowKeyHint;
  Tick(3);
  ASSERT_EQ(bar_.message_text(), Text(714));
  Tick(3);
  EXPECT_EQ(bar_.message_text(), Text(714));  // held: it stays
  ctrl_alt_ = false;
  Tick(3);
  EXPECT_EQ(HintCode, kHintCodeBit | 11);
  EXPECT_EQ(bar_.message_text(), Text(711));
}

TEST_F(HeartbeatTest, Errors808And809ShowOneOkBoxWithTheirStringAlone) {
  for (uint16_t id : {808, 809}) {
    boxes_.clear();
    resumes_ = 0;
    PendingErrorId = id;
    Tick();
    ASSERT_EQ(boxes_.size(), 1u) << id;
    EXPECT_EQ(boxes_[0].title, QStringLiteral("System Error"));
    EXPECT_EQ(boxes_[0].text, Text(id));
    EXPECT_EQ(boxes_[0].style, kHeartbeatBoxOk);
    EXPECT_EQ(PendingErrorId, 0);
    EXPECT_EQ(resumes_, 0);  // the tick ends with the box
    Tick();
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(resumes_, 1);
  }
  EXPECT_EQ(reinitialisations_, 0);
}

TEST_F(HeartbeatTest, AnyOtherErrorAsksWhetherToReinitialiseUntilNoErrorIsLeft) {
  const QString question = Text(800) + "\n" + Text(802);
  struct Case {
    const char* name;
    std::vector<int> answers;
    std::vector<uint16_t> errors_after;
    size_t boxes;
    int reinitialisations;
  } cases[] = {
      {"No", {7}, {}, 1, 0},
      {"Yes", {kHeartbeatAnswerYes}, {}, 1, 1},
      // The re-initialisation fails again: asked again, with the first message's text.
      {"Yes, fails, Yes", {kHeartbeatAnswerYes, kHeartbeatAnswerYes}, {801}, 2, 2},
      {"Yes, fails, No", {kHeartbeatAnswerYes, 7}, {801}, 2, 1},
  };
  for (const Case& c : cases) {
    boxes_.clear();
    reinitialisations_ = 0;
    answers_ = c.answers;
    errors_after_reinit_ = c.errors_after;
    PendingErrorId = 800;
    Tick();
    ASSERT_EQ(boxes_.size(), c.boxes) << c.name;
    for (const Box& box : boxes_) {
      EXPECT_EQ(box.title, QStringLiteral("System Error")) << c.name;
      EXPECT_EQ(box.text, question) << c.name;
      EXPECT_EQ(box.style, kHeartbeatBoxYesNo) << c.name;
    }
    EXPECT_EQ(reinitialisations_, c.reinitialisations) << c.name;
    EXPECT_EQ(PendingErrorId, 0) << c.name;
  }
  // A re-initialisation that ends the program closes the frame.
  boxes_.clear();
  answers_ = {kHeartbeatAnswerYes};
  heartbeat_services_.reinitialize_exits = true;
  PendingErrorId = 800;
  Tick();
  EXPECT_EQ(closes_, 1);
}

TEST_F(HeartbeatTest, TicksWhileABoxIsOpenNeitherResumeNorOpenASecondBox) {
  // The box's own event loop keeps the timer firing; the engine posts another error meanwhile.
  int nested_resumes = -1;
  bool nested = false;
  in_box_ = [&] {
    if (nested) return;  // a second box would end here
    nested = true;
    PendingErrorId = 801;
    uint32_t before = heartbeat_.ticks();
    int resumes = resumes_;
    Tick(5);
    nested_resumes = resumes_ - resumes;
    EXPECT_EQ(heartbeat_.ticks(), before + 5);
    PendingErrorId = 0;
  };
  PendingErrorId = 808;
  Tick();
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(nested_resumes, 0);
}

TEST_F(HeartbeatTest, TheGateClosesOnABusyChangeAndTheIdleEventLoopOpensIt) {
  heartbeat_.ConnectIdleGate();
  Tick();
  ASSERT_EQ(resumes_, 1);
  // A command starts: the tick sees the busy state change and closes the gate behind it.
  KeyEventRecord.EngineWaitState = kEngineWaitBusy;
  Tick();
  EXPECT_EQ(HeartbeatGate, 0);
  int resumes = resumes_;
  Tick(3);
  EXPECT_EQ(resumes_, resumes);
  // There is no tool bar at all: the loop going idle is what opens the gate.
  QEventLoop loop;
  // The 20 ms are the input: the loop blocks waiting for the timer, which is its going idle.
  QTimer::singleShot(20, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_EQ(HeartbeatGate, 1);
  Tick();
  EXPECT_EQ(resumes_, resumes + 1);
}

TEST_F(HeartbeatTest, ThePcFieldAndTheReturnToTheWindowThatAskedForIt) {
  Tick();
  EXPECT_EQ(bar_.pc_text(), QStringLiteral("00100234"));
  pc_ = 0xFFFF0010;
  Tick();
  EXPECT_EQ(bar_.pc_text(), QStringLiteral("FFFF0010"));
  // The Command window wants the focus back after another window took it.
  area_.setActiveSubWindow(code_);
  QApplication::processEvents();
  ReturnWindowIndex = 11 + 1;
  Tick(10);
  EXPECT_EQ(area_.activeSubWindow(), code_);
  EXPECT_EQ(ReturnWindowIndex, 12);
  Tick();
  EXPECT_EQ(area_.activeSubWindow(), command_);
  EXPECT_EQ(ReturnWindowIndex, 0);
}

// While engine code is in use and waits (for a request being carried out, a line request, a
// dialog opened from inside it) a tick shows status messages and the PC but resumes no engine
// and opens no error box. Behind any other dialog the engine goes on and the error box opens. A
// window return waits for both. What was held comes with the first ticks after.
TEST_F(HeartbeatTest, WhileEngineCodeIsInUseATickKeepsTheStatusLineAndHoldsTheRest) {
  struct Case {
    const char* name;
    bool engine_in_use;
    bool dialog_open;
    bool goes_on;  // the engine resumed and the error box shown
  } cases[] = {
      {"engine code in use, behind its dialog", true, true, false},
      {"engine code in use, no dialog", true, false, false},
      {"behind a dialog of the window side", false, true, true},
  };
  uint32_t pc = 0x00100880;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    area_.setActiveSubWindow(code_);
    QApplication::processEvents();
    resumes_ = 0;  // the focus change's own resume
    boxes_.clear();
    ReturnWindowIndex = 11 + 1;
    PendingErrorId = 808;
    StatusMessageCode = kStatusCodeMessageText;
    std::snprintf(MessageText, sizeof MessageText, "refused %s", c.name);
    pc_ = pc += 4;
    for (int i = 0; i < 12; ++i) heartbeat_.HandleTimer(code_, c.engine_in_use, c.dialog_open);
    EXPECT_EQ(bar_.message_text(), QString::fromLatin1("refused ") + QString::fromLatin1(c.name));
    EXPECT_EQ(bar_.pc_text(), QString::asprintf("%08X", pc));
    EXPECT_EQ(resumes_ > 0, c.goes_on) << resumes_;
    EXPECT_EQ(boxes_.size(), c.goes_on ? 1u : 0u);
    EXPECT_EQ(PendingErrorId, c.goes_on ? 0 : 808);
    EXPECT_EQ(area_.activeSubWindow(), code_);
    EXPECT_EQ(ReturnWindowIndex, 12);
    Tick();  // the dialog has closed: the box first (when still due), and the tick ends with it
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].title, QString::fromLatin1(kSystemErrorTitle));
    Tick(12);
    EXPECT_GT(resumes_, 0);
    EXPECT_EQ(area_.activeSubWindow(), command_);
    EXPECT_EQ(ReturnWindowIndex, 0);
  }
}

TEST_F(HeartbeatTest, ATypedPasteIsFreedAndAStoppedHeartbeatDoesNothing) {
  PasteBlock = std::make_unique<std::string>("G\r");
  PendingInput = PasteBlock->c_str();
  Tick();
  EXPECT_NE(PasteBlock, nullptr);
  PendingInput = nullptr;  // the engine typed it
  Tick();
  EXPECT_EQ(PasteBlock, nullptr);
  HeartbeatStopped = 1;
  uint32_t ticks = heartbeat_.ticks();
  int resumes = resumes_;
  Tick(3);
  EXPECT_EQ(heartbeat_.ticks(), ticks);
  EXPECT_EQ(resumes_, resumes);
}

}  // namespace
