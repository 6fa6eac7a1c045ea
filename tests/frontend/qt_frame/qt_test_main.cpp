// The main function of the frame's window tests: an application on the off-screen platform with
// one 1280x1024 screen, then every test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include "tests/frontend/qt/left_behind.h"
#include <cstdlib>
#include <string>

namespace {

// The frame ends the program with QCoreApplication::exit once it has closed. Outside the
// application's own loop (which the tests never run) that exit stays in force: every later
// event loop, a modal dialog's exec() among them, would return at once. After each test the
// application's loop runs once, which puts that right and delivers what the test left posted.
class ApplicationLoopAfterEachTest : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::string platform = std::string("offscreen:configfile=") + VANTREL_OFFSCREEN_SCREENS;
  setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication app(argc, argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || screen->geometry().size() != QSize(1280, 1024)) {
    fprintf(stderr, "the off-screen platform did not give the 1280x1024 screen\n");
    return 1;
  }
  ::testing::UnitTest::GetInstance()->listeners().Append(new ApplicationLoopAfterEachTest);
  ::testing::UnitTest::GetInstance()->listeners().Append(new qttest::LeftBehindCheck);
  return RUN_ALL_TESTS();
}
