// The code windows: twins, snapshots, locks, captions and the mouse.
#include "frontend/qt/windows/code_window.h"

#include <QEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <algorithm>
#include <cstring>

#include "engine/window_side.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/windows/heartbeat.h"
#include "platform/text_encoding.h"

namespace {

constexpr int kRedrawCodePane = 11;  // RunLineRequest: the code pane drawn again
constexpr int32_t kStopAfterGo = 0x1000;
constexpr uint16_t kLockLowBits = 0x0F;

TCODEWindow* CodeWindowOf(int kind) {
  return kind == 12 || kind == 13 ? dynamic_cast<TCODEWindow*>(ChildWindowTable[kind]) : nullptr;
}

bool TargetRunning() { return (TargetRunState & kRunStateRunning) != 0; }

bool ActiveIsCodeWindow() {
  QMdiSubWindow* active = ChildWindowClient ? ChildWindowClient->activeSubWindow() : nullptr;
  return active && (active == ChildWindowTable[12] || active == ChildWindowTable[13]);
}

}  // namespace

TCODEWindow* CurrentCodeWindow() { return CodeWindowOf(CurrentCodeWindowKind); }

TCODEWindow::TCODEWindow(QWidget* client, const QString& title, int window_kind)
    : TMainWindow(client, title, window_kind == 13 ? 13 : 12) {
  if (title == QStringLiteral("Code")) JapaneseMessages = 0;
  view_state = NewCodeViewState();
  QString base = title;
  if (kind == 13 && base.endsWith(QStringLiteral("-1"))) base.chop(2);
  saved_title = vplatform::Utf8ToCp932(base.toStdString());
}

TCODEWindow::~TCODEWindow() {
  if (twin && twin->twin == this) twin->twin = nullptr;
  if (CurrentCodeWindowKind == kind && ChildWindowTable[kind] == this) CurrentCodeWindowKind = -1;
  DeleteCodeViewState(view_state);
}

void LinkCodeWindows() {
  TCODEWindow* code = CodeWindowOf(12);
  TCODEWindow* code1 = CodeWindowOf(13);
  if (code && code1) {
    code->twin = code1;
    code1->twin = code;
  }
  if (!CurrentCodeWindow()) {
    if (code) CurrentCodeWindowKind = 12;
    else if (code1) CurrentCodeWindowKind = 13;
  }
}

void MakeCurrentCodeWindow(TCODEWindow* window) {
  TCODEWindow* old = CurrentCodeWindow();
  if (!window || old == window) return;
  if (old) {
    SaveRestoreCodeView(old->view_state, false);
    old->view_saved = true;
    if (!old->isMinimized()) {
      RunUnderWindowTrap([] { ClearPcHighlight(); });
      old->TakeSnapshot();
    }
  }
  CurrentCodeWindowKind = window->kind;
  if (window->view_saved) SaveRestoreCodeView(window->view_state, true);
  // The engine's pane takes this window's size and is drawn again (the bridge's layout).
  window->TellEngineSize();
  if (GuiRequest != kGuiCodeWindowForward && old && !old->isMinimized()) old->RepaintClientArea();
}

void TCODEWindow::TakeSnapshot() {
  snapshot_characters.assign(static_cast<size_t>(columns) * rows, ' ');
  snapshot_attributes.assign(static_cast<size_t>(columns) * rows, kAttributePlain);
  for (int row = 0; row < rows; ++row) {
    int screen_row = ScreenRowOf(row);
    if (screen_row < 0) continue;
    const ConsoleCell* cells = ScreenBuffer + screen_row * kScreenBufferColumns;
    int n = std::min<int>(columns, kScreenBufferColumns);
    for (int c = 0; c < n; ++c) {
      size_t at = static_cast<size_t>(row) * columns + c;
      snapshot_characters[at] = cells[c].character ? cells[c].character : ' ';
      snapshot_attributes[at] = cells[c].attribute ? cells[c].attribute : kAttributePlain;
    }
  }
}

int TCODEWindow::FormatLine(int row) {
  if (is_current()) return TMainWindow::FormatLine(row);
  // Not current: the snapshot of the pane as this window last showed it.
  size_t stride = columns;
  size_t at = static_cast<size_t>(row) * stride;
  if (row < 0 || at + stride > snapshot_characters.size()) return 0;
  int n = std::min<int>(columns, kSharedLineSize);
  std::memcpy(SharedLineBuffers.characters, snapshot_characters.data() + at, n);
  std::memcpy(SharedLineBuffers.attributes, snapshot_attributes.data() + at, n);
  return n;
}

void TCODEWindow::Redraw() {
  RepaintClientArea();
  if (twin) twin->RepaintClientArea();
}

void TCODEWindow::HandleSize(int size_type, QSize client) {
  if (is_current()) {
    TMainWindow::HandleSize(size_type, client);
  } else {
    // The twin's pane is the engine's only while it is current: a new size keeps the snapshot
    // where it still fits.
    TVNWindow::HandleSize(size_type, client);
  }
  if (!isMinimized() &&
      snapshot_characters.size() != static_cast<size_t>(columns) * rows) {
    snapshot_characters.assign(static_cast<size_t>(columns) * rows, ' ');
    snapshot_attributes.assign(static_cast<size_t>(columns) * rows, kAttributePlain);
  }
  TCODEWindow* current = CurrentCodeWindow();
  if (current && current->isMinimized() && current->twin && !current->twin->isMinimized())
    MakeCurrentCodeWindow(current->twin);
}

void TCODEWindow::ProcessKey() {
  TMainWindow::ProcessKey();
  if (CodeCursorMode != 0) return;
  QMdiSubWindow* command = ChildWindowTable[window_kind::kCommand];
  QMdiArea* area = mdiArea();
  if (command && area && area->activeSubWindow() != command)
    ActivateChildWindow(window_kind::kCommand);
}

void TCODEWindow::HandleSetFocus() {
  if (PendingErrorId & 0x8000) return;
  MakeCurrentCodeWindow(this);
  TMainWindow::HandleSetFocus();
}

void TCODEWindow::HandleTimer() { Heartbeat.HandleTimer(this); }

void TCODEWindow::UpdateTitle(const char* title) {
  if (title) saved_title = title;
  std::string caption = saved_title;
  uint16_t mode = lock_mode & kLockLowBits;
  if ((lock_mode & kLockPassive) == 0 && mode >= kLockFile && mode <= kLockFlip)
    caption += lock_suffix;
  if (kind == 13) caption += "-1";
  setWindowTitle(QString::fromStdString(vplatform::Cp932ToUtf8(caption)));
}

void TCODEWindow::Lock(int context, uint16_t mode) {
  if (!twin) return;
  if (lock_mode == mode) {
    lock_mode = twin->lock_mode = kLockNone;
  } else {
    uint32_t range[2] = {0, 0};
    if (GetPcContext(context, range) == 0) return;
    std::string name(MessageText, strnlen(MessageText, kMessageTextSize));
    if (mode == kLockFunction) {
      if (!name.empty() && name[0] == '_') name.erase(0, 1);
      name += "()";
    }
    lock_start = twin->lock_start = range[0];
    lock_size = twin->lock_size = range[1];
    lock_mode = mode;
    twin->lock_mode = static_cast<uint16_t>(kLockPassive | mode);
    lock_suffix = "[" + name + "]";
  }
  UpdateTitle();
}

void TCODEWindow::CmFileLock() {
  if (CeFileLock().enabled) Lock(1, kLockFile);
}

void TCODEWindow::CmFunctionLock() {
  if (CeFunctionLock().enabled) Lock(0, kLockFunction);
}

void TCODEWindow::CmFlipMode() {
  if (!twin || twin->isMinimized()) return;
  if (lock_mode == kLockFlip) {
    lock_mode = twin->lock_mode = kLockNone;
  } else {
    lock_mode = twin->lock_mode = kLockFlip;
    lock_suffix = twin->lock_suffix = "[Flip Mode]";
  }
  UpdateTitle();
}

TCODEWindow::Enable TCODEWindow::CeFileLock() const {
  uint32_t range[2];
  Enable e;
  e.enabled = (lock_mode & kLockPassive) == 0 && twin && !twin->isMinimized() && !TargetRunning() &&
              GetPcContext(1, range) != 0;
  e.checked = (lock_mode & kLockLowBits) == kLockFile;
  return e;
}

TCODEWindow::Enable TCODEWindow::CeFunctionLock() const {
  uint32_t range[2];
  Enable e;
  e.enabled = (lock_mode & kLockPassive) == 0 && twin && !twin->isMinimized() && !TargetRunning() &&
              GetPcContext(0, range) != 0;
  e.checked = (lock_mode & kLockLowBits) == kLockFunction;
  return e;
}

TCODEWindow::Enable TCODEWindow::CeFlipMode() const {
  Enable e;
  e.enabled = twin && !twin->isMinimized();
  e.checked = e.enabled && lock_mode == kLockFlip;
  return e;
}

void BringTwinCodeWindowForward() {
  TCODEWindow* current = CurrentCodeWindow();
  if (!current || !current->twin) return;
  TCODEWindow* twin = current->twin;
  if (FocusedEngineWindow == current) {
    ActivateChildWindow(twin->kind);
    twin->selection_state = kSelectionIdle;
    twin->SetCaretVisible(true);
  } else {
    MakeCurrentCodeWindow(twin);
  }
}

bool ChooseTwinCodeWindow(const CodeWindowChoiceRequest& request) {
  TCODEWindow* current = CurrentCodeWindow();
  if (!current || !current->twin || current->isMinimized() || current->twin->isMinimized())
    return false;
  uint16_t mode = current->lock_mode;
  if (mode == kLockNone) return false;
  if (mode == kLockFlip)
    return !(request.stop_kind == kStopAfterGo || (!request.other_file && request.stop_kind == 0));
  uint64_t start = current->lock_start;
  bool inside = request.pc >= start && request.pc < start + current->lock_size;
  bool passive = (mode & kLockPassive) != 0;
  return inside == passive;
}

void ResetCodeWindowLocks() {
  TCODEWindow* current = CurrentCodeWindow();
  for (int kind : {12, 13}) {
    if (TCODEWindow* window = CodeWindowOf(kind)) {
      bool locked = window->lock_mode != kLockNone;
      window->lock_mode = kLockNone;
      if (locked) window->UpdateTitle();
    }
  }
  if (current && current->twin) {
    current->twin->view_saved = false;
    current->twin->RepaintClientArea();
  }
}

// ---- the mouse ----

bool TCODEWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view() && HandleMouse(event)) return true;
  return TMainWindow::eventFilter(watched, event);
}

bool TCODEWindow::HandleMouse(QEvent* event) {
  QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
      type != QEvent::MouseButtonDblClick)
    return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  QPoint at = mouse->position().toPoint();
  bool shift = mouse->modifiers() & Qt::ShiftModifier;
  bool selecting = (selection_state & static_cast<uint16_t>(~kJustActivated)) > kSelectionArmed;
  bool shift_action = shift && !selecting && ActiveIsCodeWindow();
  auto cell_key = [this, at](uint16_t code) {
    if (cell_width <= 0 || cell_height <= 0) return;
    MouseCell.column = static_cast<uint16_t>(at.x() / cell_width);
    MouseCell.row = static_cast<uint16_t>(at.y() / cell_height + 1);
    KeyEventRecord.KeyCode = code;
    KeyEventRecord.SenderKind = static_cast<uint16_t>(kind);
    ProcessKey();
  };
  if (mouse->button() == Qt::LeftButton) {
    if (type != QEvent::MouseButtonRelease && shift_action) {
      InjectCommandKey(2);  // Shift+click: Trace
      press_taken_ = true;
      return true;
    }
    if (type == QEvent::MouseButtonPress) {
      press_at_ = at;
      press_taken_ = false;
      return false;
    }
    if (type == QEvent::MouseButtonRelease) {
      // A click without a drag places the code cursor at the cell; the release of a press that
      // traced does nothing.
      if (press_taken_) {
        press_taken_ = false;
        return true;
      }
      if (!selecting && (at - press_at_).manhattanLength() < std::max(cell_width, 1))
        cell_key(kWindowMouseDown);
      return false;
    }
    // A double click: first the click at its cell, unless the cursor stands there already.
    uint16_t column = static_cast<uint16_t>(at.x() / std::max(cell_width, 1));
    uint16_t row = static_cast<uint16_t>(at.y() / std::max(cell_height, 1) + 1);
    if (column != MouseCell.column || row != MouseCell.row) {
      selection_state = kSelectionIdle;
      cell_key(kWindowMouseDown);
    }
    cell_key(kWindowMouseUp);
    selection_state = kSelectionIdle;
    return true;
  }
  if (mouse->button() == Qt::RightButton && shift_action &&
      (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)) {
    InjectCommandKey(1);  // Shift+right click: Step
    return true;
  }
  return false;
}
