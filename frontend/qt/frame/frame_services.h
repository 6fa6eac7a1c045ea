// What the main frame needs of the window side around it, handed to its constructor. The Qt
// window side implements it (frontend/qt/bridge/qt_frame_services.h) and the program adds the
// plug-in's end; nothing here has a default, so a missing answer does not compile.
#pragma once
#include <QString>

class QMdiSubWindow;
class TMDICltNEW;

class FrameServices {
 public:
  virtual ~FrameServices() = default;

  // The target connection the frame opens while it reads "%SYS" (0 connected; nonzero failed,
  // after its own error box) and closes at the end.
  virtual int OpenTarget() = 0;
  virtual void CloseTarget() = 0;
  // Makes the window of `kind` with its title in `client`.
  virtual QMdiSubWindow* CreateChildWindow(TMDICltNEW* client, int kind, const QString& title) = 0;
  // Every fixed window exists: the engine screen windows' panes take their sizes.
  virtual void ChildWindowsMade() = 0;
  // The heartbeat's start at the first paint (55 ms ticks) and its end.
  virtual void StartHeartbeat() = 0;
  virtual void StopHeartbeat() = 0;
  // A window's settings record applied to it (the modes of TVNWindow::ApplyWindowSettings).
  virtual void ApplyWindowSettings(int kind, int mode) = 0;
  // The child windows' close query once the exit is confirmed (the memo saves its text): false
  // keeps the program running.
  virtual bool ChildWindowsCanClose() = 0;
  // The plug-in's end, the first thing the frame's destruction does.
  virtual void UnloadPlugin() = 0;
};
