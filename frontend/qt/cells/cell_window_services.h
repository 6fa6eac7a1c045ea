// What a cell window needs of the window manager, the frame and the heartbeat around it. The
// window side implements it and hands it to every window's constructor; there are no default
// answers, so an implementation that leaves one out does not compile.
#pragma once
#include <QSize>
#include <QString>
#include <Qt>
#include <cstdint>
#include <string>

class QMenu;
class QObject;

class CellWindowServices {
 public:
  // A key or click while the engine waits in a break wait ends it.
  virtual void BreakWait() = 0;
  virtual void CloseTopInspector() = 0;
  virtual void ActivateChildWindow(int kind) = 0;
  // The window has been activated: ActiveWindowIndex = kind, HintCode = hint.
  virtual void NoteActivation(int kind, uint16_t hint) = 0;
  // The window hot keys (Ctrl+Alt+letter, Ctrl+Tab, Ctrl+0..3): true when the key was taken.
  virtual bool HotKey(int qt_key, Qt::KeyboardModifiers modifiers) = 0;
  // The popup `index` (0-based) of the frame's menu bar, null when there is none.
  virtual QMenu* FramePopup(int index) = 0;
  // Moves the current code window's cursor to a row (1-based; window command 0x8010 with the
  // view's cursor column through its ProcessKey) before the Run menu opens over it.
  virtual void CodeCursorToRow(int row) = 0;
  // HeartbeatTicks.
  virtual int32_t HeartbeatTicks() = 0;
  // The frame's last recorded client size, against which restored rectangles are clamped.
  virtual QSize ClientSize() = 0;
  // True while the download progress dialog is up: the windows' clicks are discarded (that the
  // click activates no window is the dialog's modality).
  virtual bool DownloadActive() = 0;
  // The destruction of a fixed window: the heartbeat stops.
  virtual void FixedWindowDestroyed() = 0;
  // The text of the string PendingErrorId names (CP932), the base window's line text; empty
  // when no error is pending.
  virtual std::string PendingErrorText() = 0;
  // A warning box (exclamation icon, OK) on the frame.
  virtual void ShowWarning(const QString& title, const QString& text) = 0;
  // A search found nothing: the status line says so.
  virtual void SearchNotFound() = 0;
  // The heartbeat's timer, whose ticks a search counts (CountTick advances HeartbeatTicks)
  // instead of running them; null while there is none.
  virtual const QObject* HeartbeatTimer() = 0;
  virtual void CountTick() = 0;

 protected:
  ~CellWindowServices() = default;
};
