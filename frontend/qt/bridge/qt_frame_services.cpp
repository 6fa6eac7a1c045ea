// The frame's services of the Qt window side.
#include "frontend/qt/bridge/qt_frame_services.h"

#include <QGuiApplication>

#include "engine/window_side.h"
#include "frontend/project/window_settings.h"
#include "frontend/qt/bridge/heartbeat.h"
#include "frontend/qt/bridge/engine_windows.h"
#include "frontend/qt/bridge/qt_window_side.h"
#include "frontend/qt/cells/tvn_window.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame/mdi_client.h"
#include "frontend/qt/frame/vn_frame.h"
#include "frontend/qt/windows/code_window.h"
#include "frontend/qt/windows/main_window.h"
#include "target/access/access_facade.h"

// Connects the service interfaces of the frame, the menu commands, the progress dialog and the MDI
// client to the engine's global words, the child-window table and QtWindowSide. Most methods only
// forward. Several share their name with the free function or global they use, so the leading ::
// is required: without it the name would find the member itself. Starting and stopping the
// heartbeat goes through QtWindowSide for both the frame and the progress dialog.
int QtFrameServices::OpenTarget() { return ::OpenTarget(); }

void QtFrameServices::CloseTarget() { ::CloseTarget(); }

QMdiSubWindow* QtFrameServices::CreateChildWindow(TMDICltNEW* client, int kind,
                                                  const QString& title) {
  return ::CreateChildWindow(client, QtWindowSide::Get().window_services(), kind, title);
}

void QtFrameServices::ChildWindowsMade() {
  LinkCodeWindows();
  for (int kind : {window_kind::kCode, window_kind::kCommand}) {
    // The cast skips a window that was not made. The sizes are told before the paint below, so the
    // engine's panes already fit when they are drawn.
    if (auto* window = dynamic_cast<TMainWindow*>(ChildWindowTable[kind])) window->TellEngineSize();
  }
  QtWindowSide::Get().PaintEngineWindows(true);
}

void QtFrameServices::StartHeartbeat() { QtWindowSide::Get().StartHeartbeat(); }

void QtFrameServices::StopHeartbeat() {
  QtWindowSide::Get().StopHeartbeat();
  QtWindowSide::Get().FinishDump();
}

void QtFrameServices::ApplyWindowSettings(int kind, int mode) {
  // The range test must come before the table is indexed, as `kind` is used directly as the index.
  if (kind < 0 || kind >= window_kind::kCount) return;
  if (auto* window = dynamic_cast<TVNWindow*>(ChildWindowTable[kind]))
    window->ApplyWindowSettings(mode);
}

bool QtFrameServices::ChildWindowsCanClose() { return ::ChildWindowsCanClose(); }

bool QtCommandServices::TargetRunning() { return (TargetRunState & kRunStateRunning) != 0; }

int16_t QtCommandServices::ProgressMode() { return Progress.mode; }

void QtCommandServices::SetProgressMode(int16_t mode) { Progress.mode = mode; }

std::string QtCommandServices::ProjectDirectory() { return ::ProjectDirectory; }

void QtCommandServices::ArmHeartbeatGate() { HeartbeatGate = 1; }

void QtCommandServices::RefreshAfterLoad() { RefreshWindowsAfterLoad(); }

void QtCommandServices::WaitCursor(bool on) {
  if (on) {
    // Qt keeps override cursors on a stack, so each call with true needs its own call with false.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QGuiApplication::restoreOverrideCursor();
  }
}

bool QtCommandServices::ChildHasCommand(int id, bool* enabled) {
  return ActiveChildHasCommand(id, enabled);
}

void QtCommandServices::RunChildCommand(int id) { RunActiveChildCommand(id); }

void QtProgressHeartbeat::Pause() { frame_.services().StopHeartbeat(); }

void QtProgressHeartbeat::Resume() {
  // Asks the frame whether its heartbeat counts as running, since Pause stops it without noting
  // the earlier state here.
  if (frame_.heartbeat_running()) frame_.services().StartHeartbeat();
}

void QtClientKeyServices::ForwardKey(QMdiSubWindow* active, QKeyEvent* event) {
  if (auto* cell = dynamic_cast<TVNWindow*>(active))
    cell->HandleKeyDown(event->key(), event->modifiers(), event->isAutoRepeat());
}

ClientKeyServices& QtClientKeys() {
  // Built on the first call, so it is ready however early the client asks for it.
  static QtClientKeyServices keys;
  return keys;
}
