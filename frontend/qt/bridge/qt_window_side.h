// The window program's side of the engine: it hands typed keys to the engine and resumes it
// until it waits again (ProcessKey), runs the 55 ms heartbeat's timer (the tick itself is the
// Code window's, frontend/qt/bridge/heartbeat.h), carries out the engine's requests
// after each resume through the window side's one dispatch (it overrides the WindowSideHost
// operations it has windows for; the others keep the answers of a side that cannot show them),
// shows the engine's boxes, status messages and beeps, keeps the engine screen windows painted,
// and writes the window dump (VANTREL_WINDOW_DUMP).
//
// A request to close (the engine has finished) is carried out after the key loop that received
// it has returned, from the event loop: the window whose loop runs must not be deleted under it.
#pragma once
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>

#include "frontend/qt/bridge/engine_windows.h"
#include "frontend/qt/bridge/heartbeat.h"
#include "frontend/qt/bridge/qt_window_services.h"
#include "frontend/qt/window_dump/window_dump.h"
#include "frontend/window_side/window_side_host.h"

class VN_Frame;

class QtWindowSide : public WindowSideHost {
 public:
  static QtWindowSide& Get();

  // The boxes first, before the frame exists: the frame's constructor already reports (a
  // project file that cannot be opened, a board that cannot be reached), and a report that
  // came before the window side's box was there would be lost. Every box of the window side and
  // of the engine is shown through it from then on, and the dump (`dump_path`, empty: none) is
  // written while one is open. Nothing when already done.
  void InstallBoxes(const std::string& dump_path);
  // Installs the engine's window services, the cell windows' and the window manager's hooks and
  // the frame's (the boxes too, when InstallBoxes has not run); `dump_path` empty: no dump.
  void Install(VN_Frame* frame, const std::string& dump_path);
  // Back to nothing installed (the frame is gone).
  void Uninstall();

  // Resumes the engine with KeyEventRecord as it stands until it waits again, serving its
  // requests and painting after every yield. Nothing while an error or a request is pending.
  void ProcessKey();
  // One heartbeat tick. The engine is resumed behind any dialog, unless engine code is in use:
  // a request being carried out, a line request or a key loop running, or a dialog opened from
  // inside engine code.
  void Tick();
  bool EngineCodeInUse() const;
  void StartHeartbeat();
  void StopHeartbeat();

  // An engine screen window has a new grid size: the engine's pane gets it.
  void EngineWindowResized(int kind, int rows, int columns);
  // How often the engine's panes were laid out again for a window of `kind` (the Command window
  // or the current code window) since the side was installed.
  int pane_layouts(int kind) const;
  // Paints the engine screen windows: the rectangles the engine marked changed, or every row
  // (with `all`, and at the paint after a scrolled region).
  void PaintEngineWindows(bool all);

  // The paint check: after every yield's paint, the Command window and the current code window
  // must show the engine screen's rows of their panes cell for cell. The first window that does
  // not is kept in paint_mismatch(); with `abort_on_mismatch` (VANTREL_PAINT_CHECK set, as the
  // window sessions run the program) it is written to standard error and the program aborts.
  void CheckPaintAfterEveryYield(bool on, bool abort_on_mismatch = false);
  const std::string& paint_mismatch() const { return paint_mismatch_; }

  // The dump as it stands now, and its writing.
  WindowDump CollectDump() const;
  void UpdateDump();
  void FinishDump();

  bool close_pending() const { return close_pending_; }
  // The heartbeat the side's timer ticks (over the side's own services).
  THeartbeat& heartbeat() { return heartbeat_; }
  const QObject* heartbeat_timer() const { return timer_.get(); }
  // What the windows the side creates ask of it.
  QtWindowServices& window_services() { return window_services_; }

  // Around every box of the program: while one is open the dump keeps being written (a box
  // opened by a heartbeat tick holds that tick's timer up), and once the last one closed the
  // dump says so at once.
  void BoxOpening();
  void BoxClosed();

 private:
  QtWindowSide() = default;
  void Serve();
  void CheckPaint();
  void QueueClose();

  // The requests this side serves (WindowSideHost); the engine screen windows are painted from
  // the screen after every yield, the list windows refreshed when the engine asks, and the data
  // windows whose kinds come later have nothing to refresh.
  void ShowErrorBox(const ErrorBoxRequest& request) override;
  void EngineFinished() override;
  void ActivateWindow(const ActivateWindowRequest& request) override;
  void ToggleZoom() override;
  void CycleWindow(const CycleWindowRequest& request) override;
  void CopyToClipboard(const CopyTextRequest& request) override;
  // The module dialog, and the text search in the Command window or the current code window.
  std::optional<uint16_t> ChooseModule(const ChooseModuleRequest& request) override;
  TextSearchAnswer SearchText(const TextSearchRequest& request) override;
  // The page copy of the Command window when it is active, else of the current code window.
  void CopyPage() override;
  // The history and symbol-extension lists and the paste go to the Command window.
  std::optional<std::string> ChooseFromList(ListDialogRequest& request) override;
  void PasteClipboard() override;
  // The code windows' twin and locks, the Watch window's return, the key-input hint, the PC in
  // the code window and the layout's re-application.
  void BringCodeWindowForward() override;
  bool ChooseCodeWindow(const CodeWindowChoiceRequest& request) override;
  void ProgramLoaded() override;
  void RefreshWatchWindow() override;
  // A data inspector on the value the engine printed.
  void OpenInspector(const OpenInspectorRequest& request) override;
  void ShowInputModeHint(const InputModeHintRequest& request) override;
  void ShowPc() override;
  void ProjectAction() override;
  void RefreshDataWindows() override;
  void RefreshBreakWindow(const RefreshBreakWindowRequest& request) override;
  // The History window reloads its frames (it stays as it is while the history is off).
  void RefreshHistoryWindow() override;
  // The execution-mode dialog (the frame's command 404), and the current code window's line
  // dialog while a code window is active; the latter opens once the engine waits at its command
  // line again, since the dialog hands its text to the engine.
  void OptionDialog() override;
  void GoToLineDialog() override;
  // There is no help file to open: the status line says so (alert style, no beep) and the
  // window keeps its focus, instead of a box the user must close first.
  void OpenHelp(const HelpRequest& request) override;
  // The vertical thumb of the current code window or of the Command window.
  void SetScrollPosition(const ScrollPositionRequest& request) override;
  // A scrolled region: its pane's window paints whole once the engine has moved the rows.
  void ScrollRegion(const ScrollRegionRequest& request) override;

  VN_Frame* frame_ = nullptr;
  QtHeartbeatServices heartbeat_services_;
  THeartbeat heartbeat_{heartbeat_services_};
  QtWindowServices window_services_;
  QtWindowManagerServices window_manager_services_;
  std::unique_ptr<QTimer> timer_;
  std::unique_ptr<QTimer> box_dump_timer_;
  std::unique_ptr<WindowDumpWriter> dump_;
  bool boxes_installed_ = false;
  int boxes_open_ = 0;
  int key_loop_depth_ = 0;
  int engine_dialogs_open_ = 0;  // dialogs opened from inside engine code (the register dialog)
  bool close_pending_ = false;
  bool repaint_whole_[2] = {false, false};
  int layouts_[2] = {0, 0};  // per pane (0 code, 1 console): EngineWindowResized's layouts  // per pane (0 console, 1 code) at the next paint
  int64_t start_ms_ = 0;
  bool paint_check_ = false;
  bool abort_on_paint_mismatch_ = false;
  std::string paint_mismatch_;
};
