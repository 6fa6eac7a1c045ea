// The window side's boxes: installed before the frame exists, so that the frame constructor's
// reports reach the user; listed in the window dump, with their icons, while they are open; and
// the engine's error box with the exclamation icon.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/gui_request.h"
#include "engine/messages.h"
#include "engine/settings/shared_buffers.h"
#include "engine/window_side.h"
#include "frontend/project/project_file.h"
#include "frontend/qt/bridge/engine_host.h"
#include "frontend/qt/bridge/qt_window_side.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame/mdi_client.h"
#include "frontend/qt/frame/vn_frame.h"
#include "frontend/window_side/window_side_host.h"
#include "system/system_initializer.h"
#include "target/access/target_environment.h"
#include "tests/frontend/qt_frame/frame_services_doubles.h"
#include "tests/support/scratch_directory.h"

namespace {

struct ShownBox {
  std::string title;
  std::string text;
  int style;
};

class WindowSideBoxesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDefaultServices();
    ResetModuleState();
    ResetProjectFile();
    ResetWindowManager();
    ExitRequest = 0;
    // A connection an earlier test left open would be taken instead of opening the port; a
    // frame opens none unless the test says so.
    CloseTarget();
    services_.connect = false;
    directory_.CopyRunConfiguration();
  }
  void TearDown() override {
    QtWindowSide::Get().Uninstall();
    ShowMessageBoxEx = ShowLibraryMessageBox;
    unsetenv("ZVNDRV_COM1");
    ResetWindowManager();
    ResetProjectFile();
    ExitRequest = 0;
    GuiRequest = 0;
  }
  // The boxes answered by the test, each kept with its style.
  void AnswerBoxes() {
    ShowMessageBoxEx = [this](const QString& title, const QString& text, int style) {
      boxes_.push_back({title.toStdString(), text.toStdString(), style});
      return kBoxAnswerOk;
    };
  }

  // Runs `show`, which opens a box of the library titled `title`; once the dump file lists the
  // box, presses its default button. The dump as it was then ("" when it never listed the box;
  // the box is then closed after 30 seconds).
  std::string DumpWhileBoxIsOpen(const std::string& title, const std::function<void()>& show) {
    std::string seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      const std::string text = directory_.ReadFile("dump.txt");
      if (text.find("== dialog " + title + " | " + title) == std::string::npos) return;
      seen = text;
      poll.stop();
      for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
          box->defaultButton()->click();
    });
    poll.start(10);
    QTimer give_up;
    give_up.setSingleShot(true);
    QObject::connect(&give_up, &QTimer::timeout, [] {
      for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) box->reject();
    });
    give_up.start(30000);
    show();
    return seen;
  }

  vtest::ScratchDirectory directory_{vtest::ScratchDirectory::kEnter, "vantrel_boxes"};
  std::vector<ShownBox> boxes_;
  // A frame opens no connection unless the test says so.
  frametest::TestQtFrameServices services_;
};

// The connection that fails while the frame's constructor reads "%SYS": the driver's text and
// "Exit VANTREL" in the stop box, shown through the window side, and the start is over.
TEST_F(WindowSideBoxesTest, AConnectionFailureInTheFramesConstructorReachesTheBox) {
  directory_.WriteFile(kProjectFileName, "%SYS\r\n%END\r\n\x1A");
  setenv("ZVNDRV_COM1", "tcp:127.0.0.1:1", 1);  // a port that refuses
  services_.connect = true;
  AnswerBoxes();
  QtWindowSide::Get().InstallBoxes("");
  TMDICltNEW* client = new TMDICltNEW(QtClientKeys());
  {
    VN_Frame frame(client, kProductTitle, ProgramEngineHost(), services_);
    EXPECT_EQ(ExitRequest, 1);
  }
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].title, kErrorTitle);
  EXPECT_EQ(boxes_[0].style, kBoxStopOk);
  const std::string& text = boxes_[0].text;
  ASSERT_GT(text.size(), std::strlen("\nExit VANTREL"));
  EXPECT_EQ(text.substr(text.size() - 13), "\nExit VANTREL") << text;
}

// The engine's error box (request 11): its text without the leading line feed, the exclamation
// icon with OK only.
TEST_F(WindowSideBoxesTest, TheEnginesErrorBoxHasTheExclamationIcon) {
  AnswerBoxes();
  QtWindowSide::Get().InstallBoxes("");
  std::strcpy(MessageText, "\n  Cannot trace");
  GuiRequest = kGuiErrorBox;
  ServeGuiRequest(QtWindowSide::Get());
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].title, kErrorTitle);
  EXPECT_EQ(boxes_[0].text, "Cannot trace");
  EXPECT_EQ(boxes_[0].style, kBoxExclamationOk);
  EXPECT_EQ(GuiRequest, 0);
}

// A box of the library opened before any frame or heartbeat exists is in the dump while it is
// open, with its title, its text and its icon, and gone from it as soon as it closed. Each kind
// of box in turn: the engine's boxes through WindowSide (the connection failure's stop, the
// engine's own exclamation) and the frame's.
TEST_F(WindowSideBoxesTest, AnOpenBoxIsInTheDumpWithItsIconUntilItCloses) {
  struct Case {
    const char* name;
    std::function<void()> show;
    const char* title;
    const char* line;  // the dialog's line, then its icon line
  };
  const Case cases[] = {
      {"connection failure", [] { WindowSide.ShowMessageBox("VANTREL ERROR", "no port", 1); },
       "VANTREL ERROR", "| no port\n\ticon stop\n"},
      {"engine box", [] { WindowSide.ShowMessageBox("VANTREL ERROR", "full", 0); },
       "VANTREL ERROR", "| full\n\ticon exclamation\n"},
      {"exit question",
       [] { ShowMessageBoxEx(kExitTitle, QStringLiteral("bye"), kBoxInformationOkCancel); },
       "Exit VANTREL", "| bye\n\ticon information\n"}};
  const std::string dump_path = directory_.PathOf("dump.txt");
  for (const Case& c : cases) {
    QtWindowSide::Get().Uninstall();
    ShowMessageBoxEx = ShowLibraryMessageBox;
    QtWindowSide::Get().InstallBoxes(dump_path);
    const std::string seen = DumpWhileBoxIsOpen(c.title, c.show);
    ASSERT_FALSE(seen.empty()) << c.name << ": the dump never listed the box";
    EXPECT_NE(seen.find(c.line), std::string::npos) << c.name << "\n" << seen;
    const std::string after = directory_.ReadFile("dump.txt");
    EXPECT_EQ(after.find("== dialog "), std::string::npos) << c.name << "\n" << after;
  }
}

// The heartbeat's own box ("System Error" with OK for error 808) holds up the tick that opened
// it: the dump still lists it while it is open.
TEST_F(WindowSideBoxesTest, TheHeartbeatsSystemErrorBoxIsInTheDumpWhileOpen) {
  TMDICltNEW* client = new TMDICltNEW(QtClientKeys());
  directory_.WriteFile(kProjectFileName, "%SYS\r\n%END\r\n\x1A");
  VN_Frame frame(client, kProductTitle, ProgramEngineHost(), services_);
  ASSERT_EQ(ExitRequest, 0);
  QtWindowSide::Get().Install(&frame, directory_.PathOf("dump.txt"));
  PendingErrorId = 808;
  const std::string seen = DumpWhileBoxIsOpen("System Error", [] { QtWindowSide::Get().Tick(); });
  EXPECT_EQ(PendingErrorId, 0) << "the tick showed the pending error";
  ASSERT_FALSE(seen.empty()) << "the dump never listed the box";
  EXPECT_NE(seen.find("\ticon exclamation\n"), std::string::npos) << seen;
  QtWindowSide::Get().Uninstall();
}

}  // namespace
