// The frame's services the tests give their frames: the Qt window side's without a plug-in,
// and those of a frame whose windows are plain MDI children. Both connect to the target the
// test set up, or (connect false) open nothing and succeed, so that a later frame never takes
// a connection a test left open.
#pragma once
#include <QMdiSubWindow>
#include <QWidget>
#include <functional>

#include "frontend/qt/bridge/qt_frame_services.h"
#include "frontend/qt/frame/frame_services.h"
#include "frontend/qt/frame/mdi_client.h"
#include "target/access/access_facade.h"

namespace frametest {

class TestQtFrameServices final : public QtFrameServices {
 public:
  bool connect = true;
  int OpenTarget() override { return connect ? QtFrameServices::OpenTarget() : 0; }
  void CloseTarget() override {
    if (connect) QtFrameServices::CloseTarget();
  }
  void UnloadPlugin() override {}
};

// No heartbeat and no settings to apply; the children's close query answers as the test says
// (unset: they agree).
class PlainFrameServices final : public FrameServices {
 public:
  bool connect = true;
  std::function<bool()> children_can_close;

  int OpenTarget() override { return connect ? ::OpenTarget() : 0; }
  void CloseTarget() override {
    if (connect) ::CloseTarget();
  }
  QMdiSubWindow* CreateChildWindow(TMDICltNEW* client, int, const QString& title) override {
    auto* window = new QMdiSubWindow;
    window->setWidget(new QWidget);
    window->setWindowTitle(title);
    client->AddChild(window);
    return window;
  }
  void ChildWindowsMade() override {}
  void StartHeartbeat() override {}
  void StopHeartbeat() override {}
  void ApplyWindowSettings(int, int) override {}
  bool ChildWindowsCanClose() override { return !children_can_close || children_can_close(); }
  void UnloadPlugin() override {}
};

}  // namespace frametest
