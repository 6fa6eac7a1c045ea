// The main of the widget tests: one application on the offscreen platform, whose one screen is
// 1280x1024 (the platform's own default is 800x600), then the tests, each checked for what it
// left behind.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/frontend/qt/left_behind.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::string platform = std::string("offscreen:configfile=") + VANTREL_OFFSCREEN_SCREENS;
  std::vector<char*> args(argv, argv + argc);
  args.push_back(const_cast<char*>("-platform"));
  args.push_back(platform.data());
  int qt_argc = static_cast<int>(args.size());
  args.push_back(nullptr);
  QApplication app(qt_argc, args.data());
  ::testing::UnitTest::GetInstance()->listeners().Append(new qttest::LeftBehindCheck);
  return RUN_ALL_TESTS();
}
