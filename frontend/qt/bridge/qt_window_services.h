// The Qt window side's answers to what the heartbeat and the windows ask of the program around
// them. QtHeartbeatServices: the boxes, the frame and its status bar, the data windows, the text
// selection, the PC and the re-initialisation. QtWindowServices: the window manager, the frame's
// menus and boxes, the heartbeat's ticks and timer, the engine's resume loop and pane sizes and
// the requests of a window's own engine call. QtWindowSide owns one of each and hands them to
// its heartbeat and to every window it creates.
#pragma once
#include "frontend/qt/bridge/heartbeat.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame_dialogs/input_dialogs.h"
#include "frontend/qt/windows/window_services.h"

class VN_Frame;

class QtHeartbeatServices final : public HeartbeatServices {
 public:
  // The frame the boxes and the status bar belong to; null: there is none yet (or no longer).
  void set_frame(VN_Frame* frame) { frame_ = frame; }

  int ShowBox(const QString& title, const QString& text, int style) override;
  void CloseFrame() override;
  void RefreshDataWindows() override;
  void StepTextSelection() override;
  bool ReadPc(uint32_t* pc) override;
  void Reinitialize() override;
  TVNStatusBar* StatusBar() override;
  bool CtrlAltHeld() override;

 private:
  VN_Frame* frame_ = nullptr;
};

// The window manager's: the code window's key loop and tick, the cell windows' selection state
// and rows, the project's layouts over the frame.
class QtWindowManagerServices final : public WindowManagerServices {
 public:
  // The frame whose project holds the layouts; null: there is none yet (or no longer), and no
  // layout is applied.
  void set_frame(VN_Frame* frame) { frame_ = frame; }

  void ProcessKey() override;
  void PostTick() override;
  void SetSelectionIdle(QMdiSubWindow* window) override;
  void ApplyLayout(int layout) override;
  int MinimumClientHeight(const QMdiSubWindow* window) override;

 private:
  VN_Frame* frame_ = nullptr;
};

// The input dialogs' engine: the engine's RunLineRequest of each kind (the code jump, BP, the
// address and count, whose count the engine leaves in the request block).
class QtDialogLineServices final : public DialogLineServices {
 public:
  int ShowCodeAt(const char* text) override;
  int SetBreakpoint(const char* text) override;
  int ReadAddressAndCount(const char* text, uintptr_t* count) override;
};
// The program's one.
DialogLineServices& QtDialogLines();

class QtWindowServices final : public WindowServices {
 public:
  // The input dialogs it opens hand their texts to `lines` (which outlives it).
  QtWindowServices() : QtWindowServices(QtDialogLines()) {}
  explicit QtWindowServices(DialogLineServices& lines) : lines_(lines) {}

  // The frame the dialogs open over; null: there is none yet (or no longer), and no dialog opens.
  void set_frame(QWidget* frame) { frame_ = frame; }

  // --- CellWindowServices ---
  void BreakWait() override;
  void CloseTopInspector() override;
  void ActivateChildWindow(int kind) override;
  void NoteActivation(int kind, uint16_t hint) override;
  bool HotKey(int qt_key, Qt::KeyboardModifiers modifiers) override;
  QMenu* FramePopup(int index) override;
  // Window command 0x8010 (mouse down) at the row, column 5 in source view and 8 in the others,
  // through the current code window's ProcessKey.
  void CodeCursorToRow(int row) override;
  int32_t HeartbeatTicks() override;
  QSize ClientSize() override;
  bool DownloadActive() override;
  void FixedWindowDestroyed() override;
  std::string PendingErrorText() override;
  void ShowWarning(const QString& title, const QString& text) override;
  void SearchNotFound() override;
  const QObject* HeartbeatTimer() override;
  void CountTick() override;

  // --- WindowServices ---
  int SearchListLines(TVNWindow* window, int again, uint32_t start, uint32_t line_count) override;
  void ServeRequests() override;
  void ResumeUntilWait() override;
  void PaneResized(int kind, int rows, int columns) override;
  void UpdateCodeTitle() override;
  bool RunBreakPointDialog() override;
  bool RunCodeLineDialog() override;
  std::optional<int32_t> AskHistoryFrame() override;
  bool AskWatchString(QWidget* parent, std::string* text) override;
  std::optional<std::string> ChooseFromList(ListDialogRequest& request) override;

 private:
  QWidget* frame_ = nullptr;
  DialogLineServices& lines_;
};
