// The I/O window's help window.
#include "iowin/window/io_help_window.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <string>

#include "engine/window_side.h"
#include "iowin/window/io_window.h"
#include "iowin/window/io_window_state.h"
#include "platform/text_encoding.h"

// A tool window of the I/O window's: its window is transient for the frame, which the window
// manager then keeps it above (a plain window of its own would be stacked below the frame as
// soon as the frame is activated).
TIOHelp::TIOHelp(TIOWindow* window)
    : QWidget(window, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      window_(window) {
  setObjectName(QStringLiteral("ioHelp"));
  setWindowTitle(QStringLiteral("I/O HELP"));
  setWindowIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
  setAttribute(Qt::WA_DeleteOnClose, false);
  setAttribute(Qt::WA_ShowWithoutActivating);  // the keys stay with the I/O window
  hide();
}

void TIOHelp::ReadHelp(uint32_t position) {
  lines_.clear();
  if (position == 0) return;
  // The lines are read once, when the help is set: painting never moves the definition
  // reader, which the current item's body load shares.
  RunEngineForWindow(window_->services(), [&] {
    SeekIoHelp(position);
    char buffer[kLineBytes + 1];
    for (int n = 0; n < 10000; ++n) {
      const int last = NextIoHelpLine(buffer, kLineBytes);
      lines_.append(QString::fromStdString(vplatform::Cp932ToUtf8(buffer)));
      if (last) break;
    }
  });
}

bool TIOHelp::CanClose() {
  if (IoWindowClosing) return true;
  hide();
  help_position = 0;
  lines_.clear();
  return false;
}

void TIOHelp::closeEvent(QCloseEvent* event) {
  if (CanClose()) event->accept();
  else event->ignore();
}

void TIOHelp::paintEvent(QPaintEvent*) {
  if (help_position == 0) return;
  QPainter painter(this);
  painter.setFont(window_->cell_font());
  const QFontMetrics metrics(window_->cell_font());
  const int height = metrics.height();
  for (int n = 0; n < lines_.size(); ++n)
    painter.drawText(0, n * height + metrics.ascent(), lines_[n]);
}

void ShowIoHelpWindow(TIOWindow* window, const QString& caption, uint32_t help_position, int x,
                      int y, int width, int height) {
  TIOHelp* help = window->help();
  // A help already showing stays where the user put it.
  const bool showing = help->help_position != 0 && help->isVisible();
  help->help_position = help_position;
  help->ReadHelp(help_position);
  help->resize(width, height);
  if (!showing) help->move(x, y);
  help->setWindowTitle(caption);
  help->update();
  help->show();
  window->activateWindow();
  window->view()->setFocus();
}
