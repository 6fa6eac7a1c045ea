// The MDI client.
#include "frontend/qt/frame/mdi_client.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWheelEvent>

#include "frontend/project/window_settings.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame/window_arrangement.h"

TMDICltNEW::TMDICltNEW(ClientKeyServices& keys, QWidget* parent)
    : JMDIClient(parent), keys_(keys) {
  setObjectName("mdiClient");
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FilterFirst();
  connect(this, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* window) {
    int kind = KindOfWindow(window);
    if (kind >= 0) ActiveWindowIndex = static_cast<uint16_t>(kind);
  });
}

TMDICltNEW::~TMDICltNEW() {
  if (qApp) qApp->removeEventFilter(this);
}

// Application filters run newest first: the client's goes in again whenever the library may
// have put one of its own in front of it.
void TMDICltNEW::FilterFirst() {
  qApp->removeEventFilter(this);
  qApp->installEventFilter(this);
}

void TMDICltNEW::showEvent(QShowEvent* event) {
  JMDIClient::showEvent(event);
  FilterFirst();
}

bool TMDICltNEW::IsTakenMdiKey(const QKeyEvent* event) {
  Qt::KeyboardModifiers modifiers =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  bool ctrl = modifiers == Qt::ControlModifier;
  bool ctrl_shift = modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
  switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_F6: return ctrl || ctrl_shift;
    case Qt::Key_Backtab: return ctrl || ctrl_shift;
    case Qt::Key_F4:
    case Qt::Key_W: return ctrl;
    default: return false;
  }
}

bool TMDICltNEW::Holds(QObject* object) const {
  for (QObject* o = object; o; o = o->parent()) {
    if (o == this) return true;
  }
  return false;
}

QMdiSubWindow* TMDICltNEW::AddChild(QMdiSubWindow* window) {
  addSubWindow(window);
  if (QMenu* menu = window->systemMenu()) {
    for (QAction* action : menu->actions()) action->setShortcuts({});
  }
  FilterFirst();
  return window;
}

bool TMDICltNEW::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
    return JMDIClient::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (!watched->isWidgetType() || !IsTakenMdiKey(key) || !Holds(watched)) return JMDIClient::eventFilter(watched, event);
  if (event->type() == QEvent::ShortcutOverride) {
    // The key is wanted as a key: no shortcut of the library fires for it.
    event->accept();
    return true;
  }
  // The press goes on to the widget that has the focus, past the library's own window
  // switching: the window's key path takes the key and the character it types (the code
  // window's watch key, the memo's find next). A press no widget of the child takes reaches
  // the client's keyPressEvent, which hands it to the active child.
  return false;
}

void TMDICltNEW::wheelEvent(QWheelEvent* event) { event->accept(); }

void TMDICltNEW::keyPressEvent(QKeyEvent* event) {
  // With no child active the library's own handling stays (there is nobody to hand it to).
  if (QMdiSubWindow* active = activeSubWindow()) {
    keys_.ForwardKey(active, event);
    return;
  }
  JMDIClient::keyPressEvent(event);
}

RescaleResult ScaleChildRecords(int usable_width, int usable_height) {
  RescaleResult result;
  WindowSettingsRecord& client = WindowSettings[kClientRecord];
  // In 64 bits: the reference size is the project file's, whatever its edges say.
  const int64_t old_width = int64_t{client.right} - client.left;
  const int64_t old_height = int64_t{client.bottom} - client.top;
  // A client squeezed to a few pixels is not scaled to: the records and the reference size
  // stay, so the layout comes back when the client grows again.
  if (usable_width < kMinRescaleExtent || usable_height < kMinRescaleExtent) return result;
  client.left = client.top = 0;
  client.right = usable_width;
  client.bottom = usable_height;
  if (old_width <= 0 || old_height <= 0 || WindowResizeMode == 0) return result;
  result.factor_x = static_cast<int>(int64_t{usable_width} * 10000 / old_width);
  result.factor_y = static_cast<int>(int64_t{usable_height} * 10000 / old_height);
  result.scaled = true;
  auto scale = [](int32_t value, int factor) {
    return static_cast<int32_t>((int64_t{value} * factor + 5000) / 10000);
  };
  for (int kind = 0; kind < kChildWindowKinds; ++kind) {
    if (kind == kInspectRecord || !ChildWindowTable[kind]) continue;
    WindowSettingsRecord& record = WindowSettings[kind];
    record.left = scale(record.left, result.factor_x);
    record.right = scale(record.right, result.factor_x);
    record.top = scale(record.top, result.factor_y);
    record.bottom = scale(record.bottom, result.factor_y);
  }
  return result;
}
