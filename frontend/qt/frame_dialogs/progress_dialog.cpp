// The download progress dialog.
#include "frontend/qt/frame_dialogs/progress_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/text_encoding.h"

namespace {

TProgressDialog* g_dialog = nullptr;
ProgressHeartbeat* g_heartbeat = nullptr;

ProgressHeartbeat& InstalledHeartbeat() {
  if (!g_heartbeat) qFatal("the progress dialog opens without the frame's heartbeat");
  return *g_heartbeat;
}

}  // namespace

ProgressHeartbeatInstall::ProgressHeartbeatInstall(ProgressHeartbeat& heartbeat)
    : previous_(g_heartbeat) {
  g_heartbeat = &heartbeat;
}

ProgressHeartbeatInstall::~ProgressHeartbeatInstall() { g_heartbeat = previous_; }

TProgressDialog::TProgressDialog(QWidget* parent, const QString& caption) : QDialog(parent) {
  setObjectName("progressDialog");
  setWindowTitle(caption);
  setWindowModality(Qt::ApplicationModal);
  bar_ = new QProgressBar(this);
  bar_->setObjectName("progressBar");
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  text_ = new QLabel(QStringLiteral("0 %"), this);
  text_->setObjectName("progressText");
  text_->setAlignment(Qt::AlignCenter);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &TProgressDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bar_);
  layout->addWidget(text_);
  layout->addWidget(buttons);
  setFixedWidth(352);
}

void TProgressDialog::SetPercent(int p) {
  bar_->setValue(p);
  text_->setText(QStringLiteral("%1 %").arg(p));
}

void TProgressDialog::reject() { cancelled_ = true; }

void TProgressDialog::closeEvent(QCloseEvent* event) {
  // Closing from the title bar is a cancel too; the load closes the dialog itself.
  cancelled_ = true;
  event->ignore();
}

TProgressDialog* CurrentProgressDialog() { return g_dialog; }

bool OpenProgressDialog(const char* caption) {
  if (g_dialog) return false;
  InstalledHeartbeat().Pause();
  g_dialog = new TProgressDialog(
      QApplication::activeWindow(),
      QString::fromStdString(vplatform::Cp932ToUtf8(caption ? caption : "")));
  g_dialog->show();
  QCoreApplication::processEvents();
  return true;
}

bool ShowProgressPercent(int p) {
  if (!g_dialog) return false;
  g_dialog->SetPercent(p);
  // The dialog's own input (Cancel, ESC) is taken here; the other windows are blocked by it.
  QCoreApplication::processEvents();
  return g_dialog->cancelled();
}

void CloseProgressDialog() {
  if (!g_dialog) return;
  TProgressDialog* dialog = g_dialog;
  g_dialog = nullptr;
  dialog->hide();
  // Its window goes at once, before the window system's events about it are read. A short load
  // hides the dialog before the window manager has mapped it; the library, which asked for the
  // dialog's activation while it was unmapped, asks again when the late map arrives and takes
  // its own request for a focus-in of the hidden dialog. The dialog's window then going later
  // counts as a focus-out, and a tenth of a second afterwards the library takes no window of
  // the program for active, though the frame kept the keyboard: a click into the frame that
  // came meanwhile is undone, and the keys and menus are dead until another one.
  delete dialog;
  QCoreApplication::processEvents();
  InstalledHeartbeat().Resume();
}
