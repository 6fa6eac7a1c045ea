// The frame around the real engine on the built-in simulated board: a start that fails, the
// first paint, and the shut-down with its question.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/command_phase.h"
#include "engine/coroutine.h"
#include "engine/messages.h"
#include "system/system_initializer.h"
#include "frontend/project/project_file.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame/mdi_client.h"
#include "frontend/qt/frame/vn_frame.h"
#include "platform/clock.h"
#include "platform/driver/builtin_board.h"
#include "engine/shared_buffers.h"
#include "tests/support/scratch_directory.h"

namespace {

class FrameEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ZVNDRV_COM1", "sim", 1);  // the built-in simulated board
    vplatform::ResetBuiltInBoard();
    TextExchangeBuffer[0] = '\0';
    InstallDefaultServices();
    ResetModuleState();
    ResetProjectFile();
    ResetWindowManager();
    ExitRequest = 0;
    CommandPhase = 0;
    directory_.CopyRunConfiguration();
    std::ifstream in(VANTREL_SOURCE_DIR "/run/ZVNZ850UZO1C.JPJ", std::ios::binary);
    shipped_project_ = std::string((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(shipped_project_.empty());
    directory_.WriteFile(kProjectFileName, shipped_project_);
    ShowMessageBoxEx = [this](const QString& title, const QString& text, int style) {
      boxes_.push_back(title.toStdString() + ": " + text.toStdString());
      phase_in_box_ = CommandPhase;
      return answer_;
    };
  }
  void TearDown() override {
    DestroyEngineCoroutine();
    ShowMessageBoxEx = ShowLibraryMessageBox;
    ResetWindowManager();
    ResetProjectFile();
    ExitRequest = 0;
    ChildWindowsCreated = 0;
  }
  // A frame whose windows are plain MDI children.
  std::unique_ptr<VN_Frame> MakeFrame() {
    auto* client = new TMDICltNEW;
    auto frame = std::make_unique<VN_Frame>(client, kProductTitle);
    frame->hooks.create_window = [client](int kind, const QString& title) {
      auto* window = new QMdiSubWindow;
      window->setWidget(new QWidget);
      window->setWindowTitle(title);
      client->AddChild(window);
      return window;
    };
    return frame;
  }

  vtest::ScratchDirectory directory_{vtest::ScratchDirectory::kEnter, "vantrel_frame"};
  vplatform::VirtualClock clock_{1000};
  vplatform::ScopedClock scoped_{&clock_};
  std::string shipped_project_;
  std::vector<std::string> boxes_;
  int answer_ = kBoxAnswerOk;
  uint16_t phase_in_box_ = 0;
};

TEST_F(FrameEngineTest, AMissingProjectFileEndsTheProgramWithoutEngineWindowsOrSaving) {
  std::remove(kProjectFileName);
  auto frame = MakeFrame();
  ASSERT_EQ(ExitRequest, 1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "VANTREL ERROR: Can't Open ZVNZ850UZO1C.JPJ");
  frame->SetupWindow();
  EXPECT_FALSE(EngineCoroutineAlive());
  frame->show();
  QApplication::processEvents();  // the first paint, then the queued close
  QApplication::processEvents();
  EXPECT_EQ(ChildWindowsCreated, 0);
  EXPECT_TRUE(frame->destroyed());
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(boxes_.size(), 1u);  // no "Exit VANTREL" question
  EXPECT_EQ(directory_.ReadFile("ZVNZ850UZO1C.DAT"), "");
  EXPECT_EQ(directory_.ReadFile(kProjectFileName), "");
}

TEST_F(FrameEngineTest, TheFirstPaintCreatesEveryFixedWindowAndOkOnExitSavesBothFiles) {
  auto frame = MakeFrame();
  ASSERT_EQ(ExitRequest, 0);
  frame->SetupWindow();
  ASSERT_TRUE(frame->engine_reached_prompt());
  ASSERT_EQ(EngineWaitState, kEngineWaitKey);
  frame->HandleFirstPaint();
  ASSERT_EQ(ChildWindowsCreated, 1);
  for (int kind = 0; kind < window_kind::kCount; ++kind) {
    if (kind == window_kind::kInspect) {
      EXPECT_EQ(ChildWindowTable[kind], nullptr);
    } else {
      ASSERT_NE(ChildWindowTable[kind], nullptr) << kind;
    }
  }
  EXPECT_EQ(ChildWindowTable[window_kind::kCode]->windowTitle(), "コード");
  EXPECT_EQ(ChildWindowTable[window_kind::kCommand]->windowTitle(), "コマンド");
  EXPECT_TRUE(directory_.ReadFile("ZVNZ850UZO1C.DAT").empty());
  frame->resize(900, 700);  // the saved frame line changes with it
  answer_ = kBoxAnswerOk;
  EXPECT_TRUE(frame->close());
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "Exit VANTREL: ＶＡＴＮＲＥＬを終了します");
  EXPECT_EQ(phase_in_box_, kCommandPhaseClosing);
  EXPECT_TRUE(frame->destroyed());
  EXPECT_FALSE(directory_.ReadFile("ZVNZ850UZO1C.DAT").empty());
  std::string project = directory_.ReadFile(kProjectFileName);
  EXPECT_NE(project, shipped_project_);
  EXPECT_NE(project.find("Frame Window=[0,0,900,700]"), std::string::npos) << project;
}

TEST_F(FrameEngineTest, CancelOnExitKeepsTheProgramAndGivesBackTheCommandPhase) {
  auto frame = MakeFrame();
  frame->SetupWindow();
  frame->HandleFirstPaint();
  CommandPhase = kCommandPhaseBackgroundGo;
  answer_ = kBoxAnswerCancel;
  EXPECT_FALSE(frame->close());
  EXPECT_EQ(phase_in_box_, kCommandPhaseClosing);
  EXPECT_EQ(CommandPhase, kCommandPhaseBackgroundGo);
  EXPECT_FALSE(frame->destroyed());
  EXPECT_EQ(directory_.ReadFile(kProjectFileName), shipped_project_);
  EXPECT_TRUE(directory_.ReadFile("ZVNZ850UZO1C.DAT").empty());
  CommandPhase = 0;
}

TEST_F(FrameEngineTest, APendingErrorAtExitIsShownAndTheStateFileStillSaved) {
  auto frame = MakeFrame();
  frame->SetupWindow();
  frame->HandleFirstPaint();
  PendingErrorId = 100;
  answer_ = kBoxAnswerOk;
  EXPECT_TRUE(frame->close());
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1].rfind("System Error: ", 0), 0u) << boxes_[1];
  EXPECT_EQ(PendingErrorId, 0);
  EXPECT_FALSE(directory_.ReadFile("ZVNZ850UZO1C.DAT").empty());
}

}  // namespace
