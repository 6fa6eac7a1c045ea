// The I/O window's splitter.
#include "iowin/window/io_splitter.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>

#include "frontend/project/window_settings.h"
#include "iowin/window/io_window.h"

namespace {

// The tracking line's colour.
const QColor kTrackingColour(127, 127, 127);

}  // namespace

// The opaque attribute relies on paintEvent filling the whole rectangle; click focus lets keys
// arrive here after a press.
TIOSeparater::TIOSeparater(TIOWindow* window, QWidget* parent) : QWidget(parent), window_(window) {
  setObjectName(QStringLiteral("ioSplitter"));
  setCursor(Qt::SizeHorCursor);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
}

void TIOSeparater::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
}

void TIOSeparater::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  update();
}

void TIOSeparater::keyPressEvent(QKeyEvent* event) {
  window_->HandleKeyDown(event->key(), event->modifiers(), event->isAutoRepeat());
}

// The bounds apply to the line's left edge. With the client at screen x 100, 800 wide, characters
// averaging 8 and a 16-pixel bar, they are 140 and 900 - 16 - 40 = 844.
void TIOSeparater::DragBounds(int* lowest, int* highest) const {
  const QWidget* client = window_->client_area();
  const int left = client->mapToGlobal(QPoint(0, 0)).x();
  const int right = left + client->width();
  const int five = 5 * QFontMetrics(font()).averageCharWidth();
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  *lowest = left + five;
  *highest = right - bar - five;
}

void TIOSeparater::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || dragging) return;
  grabMouse();
  dragging = 1;
  // These fields hide QWidget's methods of the same names, hence the qualified calls; they keep
  // the size at the press for the whole drag.
  width = QWidget::width();
  height = QWidget::height();
  const QPoint top = mapToGlobal(QPoint(0, 0));
  // track_x holds the left edge plus half the width, and drawing and release subtract the same
  // half: 300 becomes 302 for width 4, and 300 again.
  track_x = top.x() + width / 2;
  track_y = top.y();
  DragBounds(&lowest_x, &highest_x);
  DrawTrackingLine();
}

void TIOSeparater::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging) return;
  RemoveTrackingLine();
  // The pointer's x becomes the line's left edge: with a highest bound of 844, a pointer at 900
  // leaves the edge at 844.
  const int x = event->globalPosition().toPoint().x();
  // The lowest bound wins where the window is too narrow for both.
  track_x = std::max(std::min(x, highest_x), lowest_x) + width / 2;
  DrawTrackingLine();
}

void TIOSeparater::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging) return;
  releaseMouse();
  dragging = 0;
  RemoveTrackingLine();
  const QWidget* client = window_->client_area();
  const int split = client->mapFromGlobal(QPoint(track_x - width / 2, track_y)).x();
  // Clamped before the cast, since a negative split would wrap to a large unsigned value.
  IoSplitPosition = static_cast<uint16_t>(std::max(split, 0));
  window_->split_position = IoSplitPosition;
  // The layout reads split_position, so it must run after the assignment.
  window_->LayoutIoWindow();
}

void TIOSeparater::DrawTrackingLine() {
  // A line of the splitter's width over its height, in front of the window's client area.
  QWidget* client = window_->client_area();
  // Created once as a child of the client area, which owns it; later drags reuse the hidden
  // widget.
  if (!line_) {
    line_ = new QWidget(client);
    line_->setObjectName(QStringLiteral("ioTrackingLine"));
    line_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without this a plain child widget would not paint its palette's window colour.
    line_->setAutoFillBackground(true);
    QPalette palette = line_->palette();
    palette.setColor(QPalette::Window, kTrackingColour);
    line_->setPalette(palette);
  }
  const QPoint at = client->mapFromGlobal(QPoint(track_x - width / 2, track_y));
  line_->setGeometry(at.x(), at.y(), std::max(width, 1), std::max(height, 1));
  line_->show();
  // Raised on each draw, because the window's layout also raises the splitter and scroll bar among
  // the same siblings.
  line_->raise();
}

void TIOSeparater::RemoveTrackingLine() {
  if (line_) line_->hide();
}
