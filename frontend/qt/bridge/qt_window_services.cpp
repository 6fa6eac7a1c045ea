// The Qt window side's services.
#include "frontend/qt/bridge/qt_window_services.h"

#include <QGuiApplication>

#include "engine/window_side.h"
#include "frontend/qt/bridge/qt_window_side.h"
#include "frontend/qt/cells/selection.h"
#include "frontend/qt/frame/vn_frame.h"
#include "frontend/qt/windows/sub_window.h"

int QtHeartbeatServices::ShowBox(const QString& title, const QString& text, int style) {
  return ShowMessageBoxEx(title, text, style);
}

void QtHeartbeatServices::CloseFrame() {
  if (VN_Frame* frame = frame_)
    QMetaObject::invokeMethod(frame, [frame] { frame->close(); }, Qt::QueuedConnection);
}

void QtHeartbeatServices::RefreshDataWindows() { RefreshListWindows(); }

// A drag outside its window keeps extending the selection.
void QtHeartbeatServices::StepTextSelection() {
  if (TextSelection.SelectionWindow) ::StepTextSelection(TextSelection.SelectionWindow);
}

bool QtHeartbeatServices::ReadPc(uint32_t* pc) {
  return ReadTargetPcForStatus && ReadTargetPcForStatus(pc);
}

void QtHeartbeatServices::Reinitialize() { ReinitializeEnvironment(); }

TVNStatusBar* QtHeartbeatServices::StatusBar() { return frame_ ? frame_->status_bar() : nullptr; }

bool QtHeartbeatServices::CtrlAltHeld() {
  Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
  return (held & Qt::ControlModifier) && (held & Qt::AltModifier);
}
