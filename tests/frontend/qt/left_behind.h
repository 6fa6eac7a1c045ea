// What a widget test leaves behind fails the test binary: after each test its working directory
// is the one it began in, and every top-level window it made is gone (windows deleted later by
// deleteLater are given their deletion first). A test binary runs whole in one process and
// shuffled, so that a window or folder left by one test would change what the next one sees.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

namespace qttest {

class LeftBehindCheck : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    directory_ = WorkingDirectory();
    before_.clear();
    for (QWidget* widget : QApplication::topLevelWidgets()) before_.push_back(widget);
  }

  void OnTestEnd(const ::testing::TestInfo& test) override {
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const std::string directory = WorkingDirectory();
    if (directory != directory_)
      ADD_FAILURE() << name << " left the working directory at " << directory << " (it began in "
                    << directory_ << ")";
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      bool old = false;
      for (const QPointer<QWidget>& kept : before_) old = old || kept == widget;
      // Qt's own windows (a tool tip's label, a popup's shadow) are made once and kept.
      if (old || widget->inherits("QTipLabel")) continue;
      ADD_FAILURE() << name << " left a top-level window: "
                    << widget->metaObject()->className() << " \""
                    << widget->objectName().toStdString() << "\" \""
                    << widget->windowTitle().toStdString() << "\"";
    }
  }

 private:
  static std::string WorkingDirectory() {
    char path[4096];
    return getcwd(path, sizeof path) ? std::string(path) : std::string();
  }

  std::string directory_;
  std::vector<QPointer<QWidget>> before_;
};

}  // namespace qttest
