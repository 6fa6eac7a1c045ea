// The frame's services as the window program's Qt window side gives them: the target's
// connection, the child windows of every kind, the heartbeat of the window side, the cell
// windows' settings and the memo's close query. The plug-in's end is the program's (its host
// lies above the window side), so it stays for the program to give.
#pragma once
#include "frontend/qt/frame/frame_services.h"
#include "frontend/qt/frame/mdi_client.h"
#include "frontend/qt/frame/menu_commands.h"
#include "frontend/qt/frame_dialogs/progress_dialog.h"

class VN_Frame;

class QtFrameServices : public FrameServices {
 public:
  int OpenTarget() override;
  void CloseTarget() override;
  QMdiSubWindow* CreateChildWindow(TMDICltNEW* client, int kind, const QString& title) override;
  // The Code and Code-1 windows are linked as twins, and the engine's panes take the sizes of
  // the Command window and of the current code window.
  void ChildWindowsMade() override;
  void StartHeartbeat() override;
  // The heartbeat stops and the window dump is written a last time.
  void StopHeartbeat() override;
  void ApplyWindowSettings(int kind, int mode) override;
  bool ChildWindowsCanClose() override;
};

// The menu commands' services as the Qt window side gives them: the engine's words, the
// heartbeat's gate, the refresh after a load, the wait cursor and the active child window's
// commands. The load and font choosers, the dialogs and the frame's own commands are the
// program's (they lie above the window side).
class QtCommandServices : public CommandServices {
 public:
  bool TargetRunning() override;
  int16_t ProgressMode() override;
  void SetProgressMode(int16_t mode) override;
  std::string ProjectDirectory() override;
  void ArmHeartbeatGate() override;
  void RefreshAfterLoad() override;
  void WaitCursor(bool on) override;
  bool ChildHasCommand(int id, bool* enabled) override;
  void RunChildCommand(int id) override;
};

// The progress dialog's pause of the heartbeat: the frame's services stop it; afterwards it runs
// again only when it ran before (the Timer command may have stopped it).
class QtProgressHeartbeat final : public ProgressHeartbeat {
 public:
  // `frame` outlives it.
  explicit QtProgressHeartbeat(VN_Frame& frame) : frame_(frame) {}
  void Pause() override;
  void Resume() override;

 private:
  VN_Frame& frame_;
};

// The MDI client's keys as the Qt window side takes them: a key that reaches the client goes to
// the active cell window's key-down handler; an active window of another kind drops it.
class QtClientKeyServices final : public ClientKeyServices {
 public:
  void ForwardKey(QMdiSubWindow* active, QKeyEvent* event) override;
};
// The program's one (the client is made before the frame and the window side's install).
ClientKeyServices& QtClientKeys();
