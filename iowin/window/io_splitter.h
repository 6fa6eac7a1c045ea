// The bar between the I/O window's list and its detail pane. Dragging it with the left button
// moves a grey tracking line, held five average character widths inside the window's client
// area (at the right, also clear of the list's scroll bar); letting go makes the line's place
// the window's split position and the project file's (IoSplitPosition). Keys pressed on it are
// the list's.
#pragma once
#include <QWidget>
#include <cstdint>

class TIOWindow;

class TIOSeparater : public QWidget {
 public:
  TIOSeparater(TIOWindow* window, QWidget* parent);

  // The bounds of a drag (x in screen pixels) for the window's client area as it is now.
  void DragBounds(int* lowest, int* highest) const;

  // Fields.
  int32_t dragging = 0;
  int32_t track_x = 0, track_y = 0;  // screen coordinates of the tracking line's top
  int32_t width = 0, height = 0;     // of the splitter
  int32_t lowest_x = 0, highest_x = 0;

  // The tracking line: shown while a drag is under way (null before the first drag).
  QWidget* tracking_line() const { return line_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void DrawTrackingLine();
  void RemoveTrackingLine();

  TIOWindow* window_;
  QWidget* line_ = nullptr;
};
