// The download progress dialog of a load the menus started: the file's name as its caption, a
// bar and "n %" under it, and Cancel (or ESC), which stops the load as ESC does at the console.
// It is modal for the whole program while the load runs, so no window takes a key or a click
// meanwhile, and the heartbeat pauses: the engine is busy with the load on this side.
#pragma once
#include <QDialog>
#include <functional>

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

// The heartbeat's pause and resume around the dialog (the frame's).
struct ProgressDialogFrame {
  std::function<void()> pause_heartbeat;
  std::function<void()> resume_heartbeat;
};
extern ProgressDialogFrame ProgressFrame;

// The engine's dialog hooks: open over the frame, show a percentage (true once cancelled),
// close.
bool OpenProgressDialog(const char* caption);
bool ShowProgressPercent(int p);
void CloseProgressDialog();
// The dialog while it is open, null otherwise.
TProgressDialog* CurrentProgressDialog();
