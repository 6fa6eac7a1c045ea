// The window program's frame around the real engine on the built-in simulated board, for the
// tests of the frame and of the engine windows: a scratch copy of the run set-up, the message
// boxes answered by the test, and (WindowSideTest) the program's start up to its first paint
// with the window dump written.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QTest>
#include <QWidget>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/settings/command_phase.h"
#include "engine/coroutine.h"
#include "engine/messages.h"
#include "engine/settings/shared_buffers.h"
#include "engine/window_side.h"
#include "frontend/project/project_file.h"
#include "frontend/qt/bridge/engine_host.h"
#include "frontend/qt/bridge/qt_window_side.h"
#include "frontend/qt/dialogs/dialog_base.h"
#include "frontend/qt/dialogs/list_dialogs.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame/frame_bars.h"
#include "frontend/qt/frame/mdi_client.h"
#include "frontend/qt/frame/status_bar.h"
#include "frontend/qt/frame/vn_frame.h"
#include "frontend/qt/windows/main_window.h"
#include "platform/clock.h"
#include "platform/driver/builtin_board.h"
#include "platform/text_encoding.h"
#include "system/system_initializer.h"
#include "target/access/target_environment.h"
#include "target/registers/register_table.h"
#include "tests/frontend/qt_frame/command_services_double.h"
#include "tests/frontend/qt_frame/frame_services_doubles.h"
#include "tests/support/scratch_directory.h"

namespace frametest {

class FrameEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ZVNDRV_COM1", "sim", 1);  // the built-in simulated board
    vplatform::ResetBuiltInBoard();
    TextExchangeBuffer[0] = '\0';
    // A key an earlier test left in the hand-over (an injected run command, say) would be the
    // new engine's first key.
    KeyEventRecord.Character = 0;
    KeyEventRecord.KeyCode = 0;
    KeyEventRecord.ShiftBits = 0;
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
    unsetenv("ZVNDRV_COM1");
  }
  // A frame whose windows are plain MDI children.
  std::unique_ptr<VN_Frame> MakeFrame() {
    auto* client = new TMDICltNEW(QtClientKeys());
    return std::make_unique<VN_Frame>(client, kProductTitle, ProgramEngineHost(),
                                      plain_services_);
  }

  PlainFrameServices plain_services_;
  // The menu commands' services: the target stopped, no download, no chooser or dialog.
  FakeCommandServices command_services_;
  CommandServicesInstall command_install_{command_services_};
  vtest::ScratchDirectory directory_{vtest::ScratchDirectory::kEnter, "vantrel_frame"};
  vplatform::VirtualClock clock_{1000};
  vplatform::ScopedClock scoped_{&clock_};
  std::string shipped_project_;
  std::vector<std::string> boxes_;
  int answer_ = kBoxAnswerOk;
  uint16_t phase_in_box_ = 0;
};

class WindowSideTest : public FrameEngineTest {
 protected:
  void TearDown() override {
    frame_.reset();
    Bars = {};
    FindHistory() = ComboHistory{};
    QtWindowSide::Get().Uninstall();
    FrameEngineTest::TearDown();
  }
  // The program's start up to its first paint, with the dump written to dump.txt.
  void Start() {
    auto* client = new TMDICltNEW(QtClientKeys());
    frame_ = std::make_unique<VN_Frame>(client, kProductTitle, ProgramEngineHost(), qt_services_);
    frame_->set_status_bar(new TVNStatusBar);
    QtWindowSide::Get().Install(frame_.get(), directory_.PathOf("dump.txt"));
    frame_->SetupWindow();
    frame_->resize(1280, 984);
    frame_->show();
    QApplication::processEvents();
  }
  TVNWindow* Window(int kind) { return dynamic_cast<TVNWindow*>(ChildWindowTable[kind]); }
  std::string Rows(int kind) {
    std::string text;
    for (const std::string& row : Window(kind)->DumpEntry("", false).rows) {
      std::string line = vplatform::Cp932ToUtf8(row);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      text += line + "\n";
    }
    return text;
  }
  void Type(int kind, const char* text) {
    QTest::keyClicks(Window(kind)->view(), text);
    QTest::keyClick(Window(kind)->view(), Qt::Key_Return);
  }
  TestQtFrameServices qt_services_;
  std::unique_ptr<VN_Frame> frame_;
};

}  // namespace frametest
