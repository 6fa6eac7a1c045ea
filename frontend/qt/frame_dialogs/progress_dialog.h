// The download progress dialog of a load the menus started: the file's name as its caption, a
// bar and "n %" under it, and Cancel (or ESC), which stops the load as ESC does at the console.
// It is modal for the whole program while the load runs, so no window takes a key or a click
// meanwhile, and the heartbeat pauses: the engine is busy with the load on this side.
#pragma once
#include <QDialog>

class QLabel;
class QProgressBar;

class TProgressDialog : public QDialog {
 public:
  TProgressDialog(QWidget* parent, const QString& caption);
  void SetPercent(int p);
  bool cancelled() const { return cancelled_; }
  QProgressBar* bar() const { return bar_; }
  QLabel* text() const { return text_; }

  // Cancel and ESC mark the load cancelled; the dialog stays until the load has ended.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QProgressBar* bar_;
  QLabel* text_;
  bool cancelled_ = false;
};

// What the dialog asks of the frame around it: the heartbeat pauses when the dialog opens and
// runs again once it has closed. The window side implements it; the program installs it with
// the frame's commands, before any load can run.
class ProgressHeartbeat {
 public:
  virtual void Pause() = 0;
  virtual void Resume() = 0;

 protected:
  ~ProgressHeartbeat() = default;
};
// Installs `heartbeat` (which outlives the install) for the dialog while the install lives; the
// one installed before comes back at its end. A dialog opened with none installed is a wiring
// fault: the program stops with a message, never a dialog without its pause.
class ProgressHeartbeatInstall {
 public:
  explicit ProgressHeartbeatInstall(ProgressHeartbeat& heartbeat);
  ~ProgressHeartbeatInstall();
  ProgressHeartbeatInstall(const ProgressHeartbeatInstall&) = delete;
  ProgressHeartbeatInstall& operator=(const ProgressHeartbeatInstall&) = delete;

 private:
  ProgressHeartbeat* previous_;
};

// The engine's dialog hooks: open over the frame, show a percentage (true once cancelled),
// close.
bool OpenProgressDialog(const char* caption);
bool ShowProgressPercent(int p);
void CloseProgressDialog();
// The dialog while it is open, null otherwise.
TProgressDialog* CurrentProgressDialog();
