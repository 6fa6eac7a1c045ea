// The code windows: twins, snapshots, locks, captions and the mouse.
#include "frontend/qt/windows/code_window.h"

#include <QEvent>
#include <QMenu>
#include <QMdiArea>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "engine/window_side.h"
#include "frontend/qt/dialogs/watch_dialog.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame/menu_commands.h"
#include "frontend/window_side/engine_session.h"
#include "platform/text_encoding.h"

namespace {

constexpr int kRedrawCodePane = 11;  // RunLineRequest: the code pane drawn again
constexpr int32_t kStopAfterGo = 0x1000;
constexpr uint16_t kLockLowBits = 0x0F;
constexpr int kShowPcRequest = 7;                 // RunLineRequest: the pane shows the PC
constexpr uint16_t kStatusTargetRunning = 7;      // the status message of a refused command

// Gives null for a kind other than 12 and 13, which covers the -1 that stands for no current
// window, and for an empty slot.
TCODEWindow* CodeWindowOf(int kind) {
  return kind == 12 || kind == 13 ? dynamic_cast<TCODEWindow*>(ChildWindowTable[kind]) : nullptr;
}

bool TargetRunning() { return (TargetRunState & kRunStateRunning) != 0; }
bool EngineBusy() { return EngineSession::Busy(); }
bool SourceView() { return CodeViewMode == kCodeViewSource; }

// Tells whether either code window, not necessarily the current one, is the active child.
bool ActiveIsCodeWindow() {
  QMdiSubWindow* active = ChildWindowClient ? ChildWindowClient->activeSubWindow() : nullptr;
  return active && (active == ChildWindowTable[12] || active == ChildWindowTable[13]);
}

}  // namespace

TCODEWindow* CurrentCodeWindow() { return CodeWindowOf(CurrentCodeWindowKind); }

TCODEWindow::TCODEWindow(QWidget* client, const QString& title, WindowServices& services,
                         int window_kind)
    : TMainWindow(client, title, services, window_kind == 13 ? 13 : 12) {
  // A window titled exactly "Code" switches the program's messages away from Japanese, a global
  // effect of opening it.
  if (title == QStringLiteral("Code")) JapaneseMessages = 0;
  view_state = NewCodeViewState();
  QString base = title;
  // The suffix is cut here because UpdateTitle adds it again at the end, behind a lock's name;
  // otherwise the caption would show it twice.
  if (kind == 13 && base.endsWith(QStringLiteral("-1"))) base.chop(2);
  // Kept in CP932, like the lock names appended to it; UpdateTitle converts the whole caption back
  // to UTF-8.
  saved_title = vplatform::Utf8ToCp932(base.toStdString());
  BuildMenu();
}

void TCODEWindow::BuildMenu() {
  // The window's own popup, which the frame merges into its menu bar while the window is active
  // (and renames 445 and 446 from the pane's view as it opens).
  auto* menu = new QMenu(QStringLiteral("ｺｰﾄﾞ(&C)"), this);
  menu->setObjectName(QStringLiteral("childMenu"));
  struct Item {
    int id;
    const char* text;
  };
  // Id 0 marks a separator. The other ids must agree with MenuEnable and RunMenuCommand, and the
  // three lock modes must stay at 451 and above, where the menu shows check marks.
  static constexpr Item kItems[] = {
      {423, "ｲﾝｽﾍﾟｸﾄ(&I)\tF6, Ctrl+I"}, {422, "ｳｫｯﾁ(&W)\tCtrl+W"}, {0, nullptr},
      {412, "ｶﾑ(&C)\tF7"}, {0, nullptr},
      {445, "表示切り替え(&S)\tF3"}, {447, "ﾓｼﾞｭｰﾙ(&M)..\tF1"}, {446, "行番号(&L)..\tCtrl+QL"},
      {448, "先頭(&T)\tCtrl+QR"}, {449, "最後(&B)\tCtrl+QC"}, {450, "PC位置(&P)\tCtrl+QP"},
      {0, nullptr},
      {451, "ﾌｧｲﾙ固定(&S)"}, {452, "関数固定(&F)"}, {453, "ﾌﾘｯﾌﾟ(&P)"},
  };
  for (const Item& item : kItems) {
    if (item.id == 0) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(QString::fromUtf8(item.text));
    action->setProperty("commandId", item.id);
    connect(action, &QAction::triggered, this, [this, id = item.id] { RunMenuCommand(id); });
  }
  // States are worked out each time the menu opens. A separator has no commandId, so its property
  // reads as 0 and it is passed over.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    for (QAction* action : menu->actions()) {
      int id = action->property("commandId").toInt();
      if (id == 0) continue;
      Enable e = MenuEnable(id);
      action->setEnabled(e.enabled);
      if (id >= 451) {
        action->setCheckable(true);
        action->setChecked(e.checked);
      }
    }
  });
}

// The source view's top and bottom may be used while the target runs, as long as the engine is not
// busy; changing the view, showing the PC and the word commands need both at rest. Ids without a
// case are enabled, so that RunMenuCommand can pass them to the application.
TCODEWindow::Enable TCODEWindow::MenuEnable(int id) const {
  Enable e;
  bool free = !TargetRunning() && !EngineBusy();
  switch (id) {
    case 445:
    case 447: e.enabled = free && HasSourceModules != 0; break;
    case 450: e.enabled = free; break;
    case 448:
    case 449: e.enabled = SourceView() && !EngineBusy(); break;
    case 422:
    case 423: e.enabled = SourceView() && free; break;
    case 446: e.enabled = (SourceView() || !TargetRunning()) && !EngineBusy(); break;
    case 451: return CeFileLock();
    case 452: return CeFunctionLock();
    case 453: return CeFlipMode();
    default: e.enabled = true; break;
  }
  return e;
}

void TCODEWindow::RunMenuCommand(int id) {
  // The grey states date from the menu's last opening, so the rule is asked again before anything
  // runs.
  if (!MenuEnable(id).enabled) return;
  switch (id) {
    case 423: CmInspectWord(); break;
    case 422: CmWatchWord(); break;
    case 445: CmToggleView(); break;
    case 447: CmModules(); break;
    case 448: CmTop(); break;
    case 449: CmBottom(); break;
    case 450: CmShowPc(); break;
    case 446: CmCodeLine(); break;
    case 451: CmFileLock(); break;
    case 452: CmFunctionLock(); break;
    case 453: CmFlipMode(); break;
    default: RunApplicationCommand(id); break;  // the frame's Come
  }
}

void TCODEWindow::CmToggleView() {
  if (TargetRunning()) {
    StatusMessageCode = kStatusTargetRunning;
    return;
  }
  InjectCommandKey(SourceView() ? kWindowDisassemblyView : kWindowSourceView);
}

void TCODEWindow::CmModules() { InjectCommandKey(kWindowChooseSource); }

void TCODEWindow::CmCodeLine() {
  // Cleared before the dialog opens, so no earlier request is left pending; a cancelled dialog
  // also leaves it cleared.
  GuiRequest = 0;
  if (!services().RunCodeLineDialog()) return;
  RepaintClientArea();
}

void TCODEWindow::CmTop() {
  // The sender kind goes with the key code, so the engine can tell which code window asked; both
  // must be set before ProcessKey.
  KeyEventRecord.KeyCode = kWindowTop;
  KeyEventRecord.SenderKind = static_cast<uint16_t>(kind);
  ProcessKey();
}

void TCODEWindow::CmBottom() {
  KeyEventRecord.KeyCode = kWindowBottom;
  KeyEventRecord.SenderKind = static_cast<uint16_t>(kind);
  ProcessKey();
}

// Runs in two stages: the engine first tries the word at the cursor, and only its refusal for lack
// of a word leads to the dialog, whose text goes through TextExchangeBuffer with a different key
// code.
void TCODEWindow::EngineWordKey(uint8_t character, bool inspect) {
  // The engine's own key takes the identifier at the code cursor; its status message says when
  // it found none, and the dialog then asks for the expression instead.
  KeyEventRecord.Character = character;
  KeyEventRecord.KeyCode = 0;
  KeyEventRecord.ShiftBits = kCtrlBit;
  // Cleared so that a code found after the key was set by this key and not by an earlier command.
  StatusMessageCode = 0;
  // A cursor without a word is only the cue for the dialog: its message comes without a beep.
  SuppressBeep = 1;
  ProcessKey();
  // A status message of kind text n reads as the hint code of string 721 + n.
  const uint16_t refused = static_cast<uint16_t>(
      kStatusCodeHint + (kStatusStringBase - kHintStringBase) +
      (inspect ? kStatusCannotInspect : kStatusCannotWatch));
  // Only the exact refusal for this command opens the dialog; success or a different message ends
  // here.
  if (StatusMessageCode != refused) return;
  // The user is asked again as long as the engine refuses what was typed.
  do {
    StatusMessageCode = 0;
    std::string text;
    if (!RunInsWatchString(window(), inspect ? 1 : 0, &text) || text.empty()) return;
    // The text must be in the exchange buffer before the key is processed. The copy is given the
    // buffer's size as its limit.
    CopyText(TextExchangeBuffer, sizeof TextExchangeBuffer, text.c_str());
    KeyEventRecord.KeyCode = inspect ? kWindowInspect : kWindowAddWatch;
    KeyEventRecord.SenderKind = static_cast<uint16_t>(kind);
    ProcessKey();
  } while (StatusMessageCode != 0);
}

void TCODEWindow::CmWatchWord() { EngineWordKey(0x17, false); }
void TCODEWindow::CmInspectWord() { EngineWordKey(0x09, true); }

TCODEWindow::~TCODEWindow() {
  // The twin outlives this window, so its pointer back is cleared, but only if it still points
  // here.
  if (twin && twin->twin == this) twin->twin = nullptr;
  // The current kind is given up only while the table still holds this window; a successor already
  // in the slot stays current.
  if (CurrentCodeWindowKind == kind && ChildWindowTable[kind] == this) CurrentCodeWindowKind = -1;
  DeleteCodeViewState(view_state);
}

// Can be called after either window opens: pairs them once both exist, and picks a current one
// only when there is none, kind 12 first.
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

// Hands the engine's single code pane from one window to the other. The old window's view and
// picture must be taken before the new one sets the size, since that draws the pane again and
// overwrites the cells.
void MakeCurrentCodeWindow(TCODEWindow* window) {
  TCODEWindow* old = CurrentCodeWindow();
  if (!window || old == window) return;
  if (old) {
    SaveRestoreCodeView(old->view_state, false);
    old->view_saved = true;
    if (!old->isMinimized()) {
      // The PC highlight is removed first, so that the frozen picture does not show a PC line that
      // will go out of date.
      RunUnderWindowTrap([] { ClearPcHighlight(); });
      old->TakeSnapshot();
    }
  }
  // From here on the old window counts as not current and draws from its snapshot.
  CurrentCodeWindowKind = window->kind;
  // A window that has not yet given up the pane has no stored view to restore, so it takes the
  // pane as it stands.
  if (window->view_saved) SaveRestoreCodeView(window->view_state, true);
  // The engine's pane takes this window's size and is drawn again (the bridge's layout).
  window->TellEngineSize();
  // The old window is repainted to show its snapshot, except while a request to bring a code
  // window forward is under way.
  if (GuiRequest != kGuiCodeWindowForward && old && !old->isMinimized()) old->RepaintClientArea();
  window->TakeScrollPosition();
}

void TCODEWindow::TakeScrollPosition() {
  uint16_t position = 0;
  RunUnderWindowTrap([&position] { position = GetCodeScrollPosition(); });
  SetScrollThumb(position);
}

void TCODEWindow::TakeSnapshot() {
  // Starts as plain blanks, which remain for rows without a screen row and for columns beyond the
  // screen buffer's width.
  snapshot_characters.assign(static_cast<size_t>(columns) * rows, ' ');
  snapshot_attributes.assign(static_cast<size_t>(columns) * rows, kAttributePlain);
  for (int row = 0; row < rows; ++row) {
    int screen_row = ScreenRowOf(row);
    if (screen_row < 0) continue;
    const ConsoleCell* cells = ScreenBuffer + screen_row * kScreenBufferColumns;
    int n = std::min<int>(columns, kScreenBufferColumns);
    for (int c = 0; c < n; ++c) {
      // Cells lie row after row: with 80 columns, row 2 and column 5 land at 2 * 80 + 5 = 165.
      // FormatLine uses the same stride.
      size_t at = static_cast<size_t>(row) * columns + c;
      // A zero character or attribute is a cell not written yet and is stored as a plain blank.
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
  // A row outside the snapshot, as before the first one is taken, gives length 0. The row test
  // comes first because a negative row has wrapped to a huge offset above.
  if (row < 0 || at + stride > snapshot_characters.size()) return 0;
  int n = std::min<int>(columns, kSharedLineSize);
  std::memcpy(SharedLineBuffers.characters, snapshot_characters.data() + at, n);
  std::memcpy(SharedLineBuffers.attributes, snapshot_attributes.data() + at, n);
  return n;
}

// Both windows are repainted, as the twin may show the same change in its caption area or frozen
// rows.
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
  // Minimising leaves the snapshot alone, so the picture is still there on restoring. A changed
  // number of cells discards it for blanks.
  if (!isMinimized() &&
      snapshot_characters.size() != static_cast<size_t>(columns) * rows) {
    snapshot_characters.assign(static_cast<size_t>(columns) * rows, ' ');
    snapshot_attributes.assign(static_cast<size_t>(columns) * rows, kAttributePlain);
  }
  // A minimised current window leaves the pane to its twin, which comes to the top: the steps
  // from now on show in the window that can be seen.
  TCODEWindow* current = CurrentCodeWindow();
  // The pane moves only if the twin can be seen; with both minimised the current window keeps it.
  if (current && current->isMinimized() && current->twin && !current->twin->isMinimized()) {
    TCODEWindow* twin = current->twin;
    MakeCurrentCodeWindow(twin);
    twin->raise();
    // Come to the top, the twin is the active window too when the minimised one was (its window
    // key minimised it), so that the keys go on to the window that can be seen; once the
    // minimise is through.
    QMdiArea* area = mdiArea();
    if (area && area->activeSubWindow() == current) {
      // Runs from the event loop with the twin as context, so it is dropped if the twin is
      // destroyed first. The conditions are tested again because the windows may have changed by
      // then.
      QTimer::singleShot(0, twin, [twin] {
        QMdiArea* client = twin->mdiArea();
        if (client && !twin->isMinimized() && client->activeSubWindow() != twin)
          ActivateChildWindow(twin->kind);
      });
    }
  }
}

void TCODEWindow::ProcessKey() {
  TMainWindow::ProcessKey();
  // While the code cursor is in use the keys stay here; otherwise the focus goes to the Command
  // window, unless it is active already.
  if (CodeCursorMode != 0) return;
  QMdiSubWindow* command = ChildWindowTable[window_kind::kCommand];
  QMdiArea* area = mdiArea();
  if (command && area && area->activeSubWindow() != command)
    ActivateChildWindow(window_kind::kCommand);
}

void TCODEWindow::HandleSetFocus() {
  // With the high bit of the pending error set, the focus is ignored altogether and the pane does
  // not change hands.
  if (PendingErrorId & 0x8000) return;
  // The pane changes hands before the base handles the focus, so the base already works on the
  // current window.
  MakeCurrentCodeWindow(this);
  TMainWindow::HandleSetFocus();
}

void TCODEWindow::CmShowPc() {
  if (TargetRunning()) {
    StatusMessageCode = kStatusTargetRunning;
    return;
  }
  char saved[kTextExchangeBufferSize];
  // The exchange buffer is kept across the request, so text another command left there survives
  // it.
  std::memcpy(saved, TextExchangeBuffer, sizeof saved);
  RunLineRequest("", kShowPcRequest);
  std::memcpy(TextExchangeBuffer, saved, sizeof saved);
  TakeScrollPosition();
  RepaintClientArea();
}

// Builds the caption from its parts each time; null keeps the stored title. Only the window
// holding a lock shows its name, not the passive twin: title "Code", file lock "main.c" and kind
// 13 give "Code[main.c]-1".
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
  // Choosing the mode already set releases both windows.
  if (lock_mode == mode) {
    lock_mode = twin->lock_mode = kLockNone;
  } else {
    uint32_t range[2] = {0, 0};
    // Fills the start and size of the function (context 0) or file (context 1) around the PC.
    // Failure leaves the existing locks untouched.
    if (GetPcContext(context, range) == 0) return;
    // The name is read from MessageText right after the call, before another message can replace
    // it.
    std::string name(MessageText, strnlen(MessageText, kMessageTextSize));
    if (mode == kLockFunction) {
      // One leading underscore is dropped, so "_main" is shown as "main()".
      if (!name.empty() && name[0] == '_') name.erase(0, 1);
      name += "()";
    }
    lock_start = twin->lock_start = range[0];
    lock_size = twin->lock_size = range[1];
    lock_mode = mode;
    // The twin gets the same range with the passive bit, which makes ChooseTwinCodeWindow read the
    // range the opposite way for it.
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
    // Flip mode is symmetrical: both windows hold it without the passive bit, and no address range
    // is used.
    lock_mode = twin->lock_mode = kLockFlip;
    lock_suffix = twin->lock_suffix = "[Flip Mode]";
  }
  UpdateTitle();
}

TCODEWindow::Enable TCODEWindow::CeFileLock() const {
  uint32_t range[2];
  Enable e;
  // A passive window cannot change the lock; that is done from the window holding it. The engine
  // is asked for the PC's file last, and only when the target is stopped.
  e.enabled = (lock_mode & kLockPassive) == 0 && twin && !twin->isMinimized() && !TargetRunning() &&
              GetPcContext(1, range) != 0;
  // The low bits are compared without the passive bit, so both windows of a locked pair show the
  // check mark.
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
  // With the focus on the current window the twin is activated, so the keys follow; otherwise only
  // the pane changes hands and the focus stays where it is.
  if (FocusedEngineWindow == current) {
    ActivateChildWindow(twin->kind);
    twin->selection_state = kSelectionIdle;
    twin->SetCaretVisible(true);
  } else {
    MakeCurrentCodeWindow(twin);
  }
}

// True means that the stop should be shown in the twin. This needs both windows visible and a lock
// set.
bool ChooseTwinCodeWindow(const CodeWindowChoiceRequest& request) {
  TCODEWindow* current = CurrentCodeWindow();
  if (!current || !current->twin || current->isMinimized() || current->twin->isMinimized())
    return false;
  uint16_t mode = current->lock_mode;
  if (mode == kLockNone) return false;
  if (mode == kLockFlip)
    return !(request.stop_kind == kStopAfterGo || (!request.other_file && request.stop_kind == 0));
  uint64_t start = current->lock_start;
  // The range excludes its end: start 0x1000 and size 0x200 hold 0x11FF but not 0x1200. The sum is
  // made in 64 bits, so a range at the top of a 32-bit address space does not wrap.
  bool inside = request.pc >= start && request.pc < start + current->lock_size;
  bool passive = (mode & kLockPassive) != 0;
  // The holder of the lock keeps stops inside the range and passes on those outside; the passive
  // window does the reverse.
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
    // The twin's stored view is dropped, so its next turn as current window does not restore a
    // position from before the reset.
    current->twin->view_saved = false;
    current->twin->RepaintClientArea();
  }
}

// ---- the mouse ----

bool TCODEWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view() && HandleMouse(event)) return true;
  return TMainWindow::eventFilter(watched, event);
}

// True consumes the event; false lets eventFilter pass it to the base, which does the ordinary
// selecting.
bool TCODEWindow::HandleMouse(QEvent* event) {
  QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
      type != QEvent::MouseButtonDblClick)
    return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  QPoint at = mouse->position().toPoint();
  bool shift = mouse->modifiers() & Qt::ShiftModifier;
  bool selecting = (selection_state & static_cast<uint16_t>(~kJustActivated)) > kSelectionArmed;
  // Shift+click steps only when a code window is already active and no selection is being made, so
  // activating a window or extending a selection does not move the target.
  bool shift_action = shift && !selecting && ActiveIsCodeWindow();
  auto cell_key = [this, at](uint16_t code) {
    if (cell_width <= 0 || cell_height <= 0) return;
    MouseCell.column = static_cast<uint16_t>(at.x() / cell_width);
    // Columns count from 0 and rows from 1: with cells of 8 by 16 pixels, the point (20, 40) is
    // column 2, row 3.
    MouseCell.row = static_cast<uint16_t>(at.y() / cell_height + 1);
    KeyEventRecord.KeyCode = code;
    KeyEventRecord.SenderKind = static_cast<uint16_t>(kind);
    ProcessKey();
  };
  if (mouse->button() == Qt::LeftButton) {
    // The double-click event counts as a press too, so that quick Shift+clicks each trace once.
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
      // traced does nothing, nor does the release of the press that activated the window (which
      // armed no selection).
      if (press_taken_) {
        press_taken_ = false;
        return true;
      }
      // Movement below one cell width still counts as a click; anything longer is a drag and
      // leaves the code cursor alone.
      if (selection_state == kSelectionArmed &&
          (at - press_at_).manhattanLength() < std::max(cell_width, 1))
        cell_key(kWindowMouseDown);
      return false;
    }
    // A double click: first the click at its cell, unless the cursor stands there already.
    uint16_t column = static_cast<uint16_t>(at.x() / std::max(cell_width, 1));
    uint16_t row = static_cast<uint16_t>(at.y() / std::max(cell_height, 1) + 1);
    // MouseCell holds the last cell sent, so a double click on that cell skips the extra click.
    if (column != MouseCell.column || row != MouseCell.row) {
      selection_state = kSelectionIdle;
      cell_key(kWindowMouseDown);
    }
    cell_key(kWindowMouseUp);
    // Back to idle, so the release that follows the double click is not taken for another click.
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
