// The Qt window side's services.
#include "frontend/qt/bridge/qt_window_services.h"

#include <QGuiApplication>
#include <QTimer>

#include "engine/window_side.h"
#include "frontend/project/project_file.h"
#include "frontend/qt/bridge/qt_window_side.h"
#include "frontend/qt/bridge/dialog_requests.h"
#include "frontend/qt/cells/selection.h"
#include "frontend/qt/cells/tvn_window.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame/frame_menus.h"
#include "frontend/qt/frame/menu_commands.h"
#include "frontend/qt/dialogs/watch_dialog.h"
#include "frontend/qt/frame/vn_frame.h"
#include "frontend/qt/frame_dialogs/input_dialogs.h"
#include "frontend/qt/windows/code_window.h"
#include "frontend/qt/windows/sub_window.h"

// ShowMessageBoxEx is a replaceable function: after QtWindowSide::InstallBoxes it is the wrapper
// that counts open boxes, so a heartbeat tick arriving while this box is up only writes the dump.
int QtHeartbeatServices::ShowBox(const QString& title, const QString& text, int style) {
  return ShowMessageBoxEx(title, text, style);
}

void QtHeartbeatServices::CloseFrame() {
  // The close is queued so that it runs from the event loop, after the caller has returned, and
  // not in the middle of a tick. The frame is also the call's context object, so Qt drops the call
  // if the frame is destroyed first.
  if (VN_Frame* frame = frame_)
    QMetaObject::invokeMethod(frame, [frame] { frame->close(); }, Qt::QueuedConnection);
}

void QtHeartbeatServices::RefreshDataWindows() { RefreshListWindows(); }

// A drag outside its window keeps extending the selection.
void QtHeartbeatServices::StepTextSelection() {
  // The leading :: is needed: without it the name finds this method, which takes no argument.
  if (TextSelection.SelectionWindow) ::StepTextSelection(TextSelection.SelectionWindow);
}

// The register engine's PC.
bool QtHeartbeatServices::ReadPc(uint32_t* pc) {
  *pc = RegisterPc();
  return true;
}

void QtHeartbeatServices::Reinitialize() { ReinitializeEnvironment(); }

TVNStatusBar* QtHeartbeatServices::StatusBar() { return frame_ ? frame_->status_bar() : nullptr; }

bool QtHeartbeatServices::CtrlAltHeld() {
  // queryKeyboardModifiers asks for the keys' state at this moment; keyboardModifiers would give
  // the state as of the last event received.
  Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
  return (held & Qt::ControlModifier) && (held & Qt::AltModifier);
}

// ---- the window manager's services ----

void QtWindowManagerServices::ProcessKey() { QtWindowSide::Get().ProcessKey(); }

void QtWindowManagerServices::PostTick() {
  // A zero delay runs Tick from the event loop once the current handler has returned, so the tick
  // never nests inside its caller.
  QTimer::singleShot(0, [] { QtWindowSide::Get().Tick(); });
}

void QtWindowManagerServices::SetSelectionIdle(QMdiSubWindow* window) {
  if (auto* cell = dynamic_cast<TVNWindow*>(window)) cell->selection_state = kSelectionIdle;
}

void QtWindowManagerServices::ApplyLayout(int layout) {
  // The layout number is an offset from kProjectLayoutRequest: QtWindowSide::ProjectAction passes
  // 0 and so asks for the base request itself.
  if (frame_) ReadProjectSection(*frame_, kProjectLayoutRequest + layout);
}

int QtWindowManagerServices::MinimumClientHeight(const QMdiSubWindow* window) {
  const auto* cell = dynamic_cast<const TVNWindow*>(window);
  return cell ? cell->MinimumHeight() : 0;
}

// ---- the windows' services ----

namespace {
// The column of the click that moves the code cursor in the disassembly and mixed views.
constexpr uint16_t kOtherViewClickColumn = 8;
}  // namespace

void QtWindowServices::BreakWait() { ::BreakWait(); }

void QtWindowServices::CloseTopInspector() { ::CloseTopInspector(); }

void QtWindowServices::ActivateChildWindow(int kind) { ::ActivateChildWindow(kind); }

void QtWindowServices::NoteActivation(int kind, uint16_t hint) {
  // QtWindowSide::GoToLineDialog reads this index and does nothing unless it names one of the two
  // code windows.
  ActiveWindowIndex = static_cast<uint16_t>(kind);
  HintCode = hint;
}

bool QtWindowServices::HotKey(int qt_key, Qt::KeyboardModifiers modifiers) {
  ::HotKey hot = ClassifyHotKey(qt_key, modifiers & Qt::ShiftModifier,
                                modifiers & Qt::ControlModifier, modifiers & Qt::AltModifier);
  return RunHotKey(hot);
}

QMenu* QtWindowServices::FramePopup(int index) {
  FrameCommands* commands = FrameCommands::Get();
  return commands ? commands->popup(index) : nullptr;
}

void QtWindowServices::CodeCursorToRow(int row) {
  TCODEWindow* code = CurrentCodeWindow();
  if (!code) return;
  // ProcessKey takes no arguments: the click travels in MouseCell and KeyEventRecord, so both must
  // be filled before the call.
  MouseCell.column = code->SourceViewShown() ? kLineNumberColumns : kOtherViewClickColumn;
  MouseCell.row = static_cast<uint16_t>(row);
  KeyEventRecord.KeyCode = kWindowMouseDown;
  KeyEventRecord.SenderKind = static_cast<uint16_t>(code->kind);
  code->ProcessKey();
}

int32_t QtWindowServices::HeartbeatTicks() {
  return static_cast<int32_t>(QtWindowSide::Get().heartbeat().ticks());
}

QSize QtWindowServices::ClientSize() {
  // The size is the difference of the stored edges: left 10 and right 650 give a width of 640.
  const WindowSettingsRecord& client = WindowSettings[kClientRecord];
  return QSize(client.right - client.left, client.bottom - client.top);
}

// While a download runs the windows take no clicks.
bool QtWindowServices::DownloadActive() {
  const int16_t mode = Progress.mode;
  // Two neighbouring mode values count as running, kDownloadRunning and the one after it.
  return mode == kDownloadRunning || mode == kDownloadRunning + 1;
}

void QtWindowServices::FixedWindowDestroyed() { HeartbeatStopped = 1; }

std::string QtWindowServices::PendingErrorText() {
  // Id 0 means that no error is pending. While it is not 0, QtWindowSide::ProcessKey does not
  // resume the engine either.
  return PendingErrorId != 0 ? StringText(PendingErrorId) : std::string();
}

void QtWindowServices::ShowWarning(const QString& title, const QString& text) {
  ShowMessageBoxEx(title, text, kBoxExclamationOk);
}

void QtWindowServices::SearchNotFound() { PostStatusMessage(1, kStatusKindText); }

const QObject* QtWindowServices::HeartbeatTimer() { return QtWindowSide::Get().heartbeat_timer(); }

void QtWindowServices::CountTick() { QtWindowSide::Get().heartbeat().CountTick(); }

int QtWindowServices::SearchListLines(TVNWindow* window, int again, uint32_t start,
                                      uint32_t line_count) {
  return window->SearchWindowLines(again, static_cast<int32_t>(start),
                                   static_cast<int32_t>(line_count));
}

// What a list window's own engine call asked for is served at once.
void QtWindowServices::ServeRequests() { ServeGuiRequest(QtWindowSide::Get()); }

// The loop resumes the engine and serves its requests for as long as it yields. It returns at once
// if an error, a request or a close is pending, a search is running or the engine's coroutine has
// ended.
void QtWindowServices::ResumeUntilWait() { QtWindowSide::Get().ProcessKey(); }

void QtWindowServices::PaneResized(int kind, int rows, int columns) {
  // Kinds other than the command window and the current code window are ignored there, and rows
  // are capped at 78 before they reach the engine.
  QtWindowSide::Get().EngineWindowResized(kind, rows, columns);
}

void QtWindowServices::UpdateCodeTitle() {
  // The window is looked up first, so a pending title is not taken when there is no code window to
  // show it.
  if (TCODEWindow* code = CurrentCodeWindow())
    if (const char* title = TakePendingCodeTitle()) code->UpdateTitle(title);
}

int QtDialogLineServices::ShowCodeAt(const char* text) {
  return ::RunLineRequest(text, LineRequestKind::kCodeJump);
}

int QtDialogLineServices::SetBreakpoint(const char* text) {
  return ::RunLineRequest(text, LineRequestKind::kSetBreakpoint);
}

int QtDialogLineServices::ReadAddressAndCount(const char* text, uintptr_t* count) {
  const int failed = ::RunLineRequest(text, LineRequestKind::kAddressAndCount);
  // The count is read only after a result of 0, which means success; on failure the caller's
  // variable keeps its old value.
  if (failed == 0) *count = GuiRequestBlock[1];
  return failed;
}

DialogLineServices& QtDialogLines() {
  // Built on first use and kept until the program exits. A static object whose constructor calls
  // this function is destroyed before it, so the reference held in lines_ stays valid.
  static QtDialogLineServices lines;
  return lines;
}

bool QtWindowServices::RunBreakPointDialog() {
  // False stands for a missing frame as well as for a false result of the dialog.
  return frame_ && ::RunBreakPointDialog(frame_, lines_);
}

bool QtWindowServices::RunCodeLineDialog() { return frame_ && ::RunCodeLineDialog(frame_, lines_); }

std::optional<int32_t> QtWindowServices::AskHistoryFrame() {
  uint16_t number = 0;
  // An empty result, not 0, stands for no answer, since 0 is itself a number the dialog can
  // return.
  if (!frame_ || !RunHistFadrDialog(frame_, lines_, &number)) return std::nullopt;
  return number;
}

bool QtWindowServices::AskWatchString(QWidget* parent, std::string* text) {
  // The dialog opens over the caller's own parent, so unlike the other dialogs here it does not
  // depend on frame_.
  return RunInsWatchString(parent, 0, text);
}

// Unanswered without a frame: the request is answered as cancelled.
std::optional<std::string> QtWindowServices::ChooseFromList(ListDialogRequest& request) {
  if (!frame_) return std::nullopt;
  return ChooseFromListWithDialog(frame_, request);
}
