// The main function of the frame's window tests: an application on the off-screen platform with
// one 1280x1024 screen, then every test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <cstdlib>
#include <string>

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
  return RUN_ALL_TESTS();
}
