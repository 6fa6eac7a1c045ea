// The I/O window's list scroll bar: it stands at the list's right edge in front of the
// splitter (the window's own bar stays hidden) and scrolls the list like the window's bar. The
// keys it would take go to the detail pane, and so does the focus whenever it gets it.
#pragma once
#include <QScrollBar>
#include <cstdint>
#include <functional>

class TIOscrlbar : public QScrollBar {
 public:
  static constexpr int kControlId = 100;

  explicit TIOscrlbar(QWidget* parent);

  // Set while the list needs its scroll bar (the list window's refresh decides).
  uint16_t visible = 0;
  // Where its keys and the focus go: the detail pane's key operation and the pane itself.
  std::function<void(QKeyEvent* event)> pane_keys;
  std::function<QWidget*()> pane;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
};

// Shows the bar when its visible field is set, hides it otherwise, and repaints it.
void ShowIoScrollBar(TIOscrlbar* bar);
