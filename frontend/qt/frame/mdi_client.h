// The MDI client: it holds the child windows, gives the keys that reach it to the active child,
// and keeps the engine's keys away from the widget library's own MDI shortcuts.
//
// The library takes Ctrl+Tab (and Ctrl+Shift+Tab) for its own window switching and closes a
// child on Ctrl+F4 and Ctrl+W; those keys belong to the child windows (window cycling, the
// memo's find-next, the code window's watch key). The client keeps them from the library's
// shortcuts and its window switching; the press goes to the focused widget of the child, whose
// own key path takes the key and the character it types.
#pragma once
#include <QKeyEvent>

#include "frontend/qt/wrappers/wrappers.h"

// Where the client hands a key that reaches it itself (the focus on a child's frame or on the
// client, or a key the child's widget left) while a child is active: the active child window's
// key-down handler. The window side implements it; the client is given it when it is made.
class ClientKeyServices {
 public:
  virtual void ForwardKey(QMdiSubWindow* active, QKeyEvent* event) = 0;

 protected:
  ~ClientKeyServices() = default;
};

class TMDICltNEW : public JMDIClient {
 public:
  // `keys` outlives the client.
  explicit TMDICltNEW(ClientKeyServices& keys, QWidget* parent = nullptr);
  ~TMDICltNEW() override;

  // True for the keys the library would take: Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+F4, Ctrl+W and
  // Ctrl+F6 (with or without Shift).
  static bool IsTakenMdiKey(const QKeyEvent* event);

  // Adds a child and takes the library's shortcuts out of its system menu.
  QMdiSubWindow* AddChild(QMdiSubWindow* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // The wheel never scrolls the client: that would move every window off its place.
  void wheelEvent(QWheelEvent* event) override;

 private:
  bool Holds(QObject* object) const;
  void FilterFirst();

  ClientKeyServices& keys_;
};

// Keeps the frame's saved placement and the children's rectangles in step with the client's
// size: records the frame (record 14) and the client's usable area (record 15) and, while
// WindowResizeMode is set, scales every child's record by the change of the usable area and
// places it. An old area of zero width or height is not divided by: the windows keep their
// records then. A new area narrower or lower than kMinRescaleExtent is not recorded at all.
struct RescaleResult {
  int factor_x = 10000;  // per ten thousand
  int factor_y = 10000;
  bool scaled = false;
};
RescaleResult ScaleChildRecords(int usable_width, int usable_height);
