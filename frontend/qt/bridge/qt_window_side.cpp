// The window program's side of the engine.
#include "frontend/qt/bridge/qt_window_side.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTextBlock>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/scrollback_facade.h"
#include "engine/window_side.h"
#include "frontend/project/window_settings.h"
#include "frontend/qt/bridge/dialog_requests.h"
#include "frontend/qt/bridge/engine_requests.h"
#include "frontend/qt/bridge/heartbeat.h"
#include "frontend/qt/cells/search.h"
#include "frontend/qt/cells/selection.h"
#include "frontend/qt/icons/program_icons.h"
#include "frontend/qt/dialogs/dialog_base.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame/frame_bars.h"
#include "frontend/qt/frame/mdi_client.h"
#include "frontend/qt/frame/menu_commands.h"
#include "frontend/qt/frame/status_bar.h"
#include "frontend/qt/frame/vn_frame.h"
#include "frontend/qt/option_dialog/option_dialog.h"
#include "frontend/qt/text/cp932_text.h"
#include "frontend/qt/windows/break_window.h"
#include "frontend/qt/windows/code_window.h"
#include "frontend/qt/windows/command_window.h"
#include "frontend/qt/windows/ins_window.h"
#include "frontend/qt/windows/main_window.h"
#include "frontend/qt/windows/memo_window.h"
#include "frontend/qt/windows/memory_window.h"
#include "frontend/qt/windows/sub_window.h"
#include "frontend/window_side/engine_session.h"
#include "platform/text_encoding.h"

namespace {

constexpr int kRunLineRedrawCodePane = 11;

std::function<int(const QString&, const QString&, int)> g_show_box;

// Every box goes through here, so that a tick arriving while one is open does only its dump.
int ShowBox(const QString& title, const QString& text, int style) {
  QtWindowSide::Get().BoxOpening();
  int answer = g_show_box ? g_show_box(title, text, style) : kBoxAnswerOk;
  QtWindowSide::Get().BoxClosed();
  return answer;
}

DumpBoxIcon DumpIconOf(QMessageBox::Icon icon) {
  switch (icon) {
    case QMessageBox::Critical: return DumpBoxIcon::kStop;
    case QMessageBox::Warning: return DumpBoxIcon::kExclamation;
    case QMessageBox::Information: return DumpBoxIcon::kInformation;
    case QMessageBox::Question: return DumpBoxIcon::kQuestion;
    case QMessageBox::NoIcon: break;
  }
  return DumpBoxIcon::kNone;
}

TVNWindow* CellWindowOf(QMdiSubWindow* window) { return dynamic_cast<TVNWindow*>(window); }

}  // namespace

QtWindowSide& QtWindowSide::Get() {
  static QtWindowSide side;
  return side;
}

void QtWindowSide::InstallBoxes(const std::string& dump_path) {
  if (boxes_installed_) return;
  boxes_installed_ = true;
  start_ms_ = QDateTime::currentMSecsSinceEpoch();
  dump_ = std::make_unique<WindowDumpWriter>(dump_path);
  // The boxes of the window side and of the engine go through the counting wrapper.
  g_show_box = ShowMessageBoxEx;
  ShowMessageBoxEx = ShowBox;
  WindowSide.ShowMessageBox = [](const char* title, const char* text, int icon) {
    int style = icon == 1 ? kBoxStopOk : icon == 2 ? 0x2040 : kBoxExclamationOk;
    ShowMessageBoxEx(QString::fromLatin1(title), FromCp932(text), style);
  };
  WindowSide.Beep = [] { Beep(); };
}

void QtWindowSide::BoxOpening() {
  if (++boxes_open_ > 1 || !dump_ || !dump_->enabled()) return;
  if (!box_dump_timer_) {
    box_dump_timer_ = std::make_unique<QTimer>();
    QObject::connect(box_dump_timer_.get(), &QTimer::timeout,
                     [] { QtWindowSide::Get().UpdateDump(); });
  }
  box_dump_timer_->start(kHeartbeatPeriodMs);
}

void QtWindowSide::BoxClosed() {
  if (boxes_open_ > 0 && --boxes_open_ > 0) return;
  if (box_dump_timer_) box_dump_timer_->stop();
  UpdateDump();
}

void QtWindowSide::Install(VN_Frame* frame, const std::string& dump_path) {
  InstallBoxes(dump_path);
  frame_ = frame;
  close_pending_ = false;
  layouts_[0] = layouts_[1] = 0;
  const char* check = std::getenv("VANTREL_PAINT_CHECK");
  CheckPaintAfterEveryYield(check && *check, true);
  heartbeat_services_.set_frame(frame);
  window_services_.set_frame(frame);
  heartbeat_.Reset();
  HeartbeatGate = 1;
  heartbeat_.ConnectIdleGate();
  WindowSide.ChildWindowsCreated = [] { return ChildWindowsCreated == 1; };
  WindowSide.OpensInspectors = [] { return true; };

  InstallRegisterDialog();
  // The register dialog is opened by the engine's register code, which waits for its answer:
  // the engine is in use while it is open.
  static int (*run_register_dialog)(int, const char*) = nullptr;
  run_register_dialog = RegisterDialog.run_dialog;
  RegisterDialog.run_dialog = [](int row, const char* name_text) {
    QtWindowSide& side = QtWindowSide::Get();
    ++side.engine_dialogs_open_;
    const int answer = run_register_dialog ? run_register_dialog(row, name_text) : 0;
    --side.engine_dialogs_open_;
    return answer;
  };
  OptionDialogParent = frame;

  window_manager_services_.set_frame(frame);
  InstallWindowManager(window_manager_services_);

  // A dialog's help button: there is no help file. The status line is not redrawn while a modal
  // dialog is up, so the dialog's help says so in a box over it.
  class NoHelpFileBox final : public DialogHelp {
   public:
    void Open(int) override {
      ShowMessageBoxEx(kErrorTitle, FromCp932(ErrorBoxOf(StringText(kErrorNoHelpFile + 1)).text),
                       kBoxStopOk);
    }
  };
  static NoHelpFileBox no_help_file;
  InstallDialogHelp(&no_help_file);
}

void QtWindowSide::Uninstall() {
  StopHeartbeat();
  if (box_dump_timer_) box_dump_timer_->stop();
  boxes_open_ = 0;
  boxes_installed_ = false;
  if (g_show_box) ShowMessageBoxEx = g_show_box;
  g_show_box = nullptr;
  WindowSide.ShowMessageBox = kNoWindowSide.ShowMessageBox;
  WindowSide.Beep = kNoWindowSide.Beep;
  WindowSide.ChildWindowsCreated = kNoWindowSide.ChildWindowsCreated;
  WindowSide.OpensInspectors = kNoWindowSide.OpensInspectors;
  window_manager_services_.set_frame(nullptr);
  OptionDialogParent = nullptr;
  heartbeat_services_.set_frame(nullptr);
  window_services_.set_frame(nullptr);
  InstallDialogHelp(nullptr);
  frame_ = nullptr;
  dump_.reset();
  CheckPaintAfterEveryYield(false);
}

void QtWindowSide::StartHeartbeat() {
  if (!timer_) {
    timer_ = std::make_unique<QTimer>();
    QObject::connect(timer_.get(), &QTimer::timeout, [] { QtWindowSide::Get().Tick(); });
  }
  timer_->start(kHeartbeatPeriodMs);
}

void QtWindowSide::StopHeartbeat() {
  if (timer_) timer_->stop();
}

void QtWindowSide::ProcessKey() {
  if (PendingErrorId != 0 || GuiRequest != 0 || close_pending_ || !EngineCoroutineAlive() ||
      SearchRunning())
    return;
  ++key_loop_depth_;
  do {
    ResumeEngine();
    Serve();
  } while (EngineCoroutineAlive() && !close_pending_ && PendingErrorId == 0 &&
           EngineSession::Yielded());
  --key_loop_depth_;
}

void QtWindowSide::Serve() {
  // The window program shows the screen, not the console's byte stream: it is taken and dropped.
  TakeConsoleStream();
  for (; BeepPending > 0; --BeepPending) Beep();
  PaintEngineWindows(false);
  if (paint_check_) CheckPaint();
  ServeGuiRequest(*this);
}

void QtWindowSide::CheckPaintAfterEveryYield(bool on, bool abort_on_mismatch) {
  paint_check_ = on;
  abort_on_paint_mismatch_ = on && abort_on_mismatch;
  paint_mismatch_.clear();
}

void QtWindowSide::CheckPaint() {
  if (!paint_mismatch_.empty()) return;  // the first one tells
  for (int kind : {int{window_kind::kCommand}, CurrentCodeWindowKind}) {
    if (kind < 0 || kind >= window_kind::kCount) continue;
    auto* window = dynamic_cast<TMainWindow*>(ChildWindowTable[kind]);
    if (!window) continue;
    const std::string mismatch = window->RowNotFollowingScreen();
    if (mismatch.empty()) continue;
    paint_mismatch_ = std::string(ProjectLineKey(kind)) + ": " + mismatch;
    if (abort_on_paint_mismatch_) {
      std::fprintf(stderr, "VANTREL: paint check: %s\n", paint_mismatch_.c_str());
      std::abort();
    }
    return;
  }
}

// The engine's error box: the exclamation icon and OK only; the answer changes nothing.
void QtWindowSide::ShowErrorBox(const ErrorBoxRequest& request) {
  ShowMessageBoxEx(kErrorTitle, FromCp932(request.text), kBoxExclamationOk);
}

void QtWindowSide::EngineFinished() { QueueClose(); }

void QtWindowSide::SetScrollPosition(const ScrollPositionRequest& request) {
  int kind = request.console ? window_kind::kCommand : CurrentCodeWindowKind;
  if (kind < 0 || kind >= window_kind::kCount) return;
  if (auto* window = dynamic_cast<TMainWindow*>(ChildWindowTable[kind]))
    window->SetScrollThumb(request.per_mille);
}

void QtWindowSide::OpenHelp(const HelpRequest&) {
  PostStatusMessage(kErrorNoHelpFile, kStatusKindAlert);
}

void QtWindowSide::ActivateWindow(const ActivateWindowRequest& request) {
  if (!request.known_kind) return;
  // The active window, shown, is left as it is: ActivateChildWindow minimises the active
  // window (the second press of its window key), and the engine's request (showing a source
  // line, an address or memory) must never hide the window it shows. A minimised window that
  // is still the MDI client's active one is restored.
  const int kind = static_cast<int>(request.kind);
  QMdiSubWindow* window =
      kind >= 0 && kind < window_kind::kCount ? ChildWindowTable[kind] : nullptr;
  const bool shown_active = window && ChildWindowClient &&
                            ChildWindowClient->activeSubWindow() == window &&
                            !window->isMinimized();
  if (window && !shown_active) ActivateChildWindow(kind);
  // The Memory window comes forward showing the address asked for.
  if (request.kind == ChildWindowKind::kMemory)
    if (auto* memory = dynamic_cast<TMemoryWindow*>(ChildWindowTable[window_kind::kMemory]))
      memory->SetAddress(request.address, request.units_per_line);
}

void QtWindowSide::ToggleZoom() { ToggleChildZoom(); }

void QtWindowSide::CycleWindow(const CycleWindowRequest& request) {
  CycleChildWindow(request.previous ? 1 : 0);
}

void QtWindowSide::CopyToClipboard(const CopyTextRequest& request) {
  PutCellTextOnClipboard(window_services_, std::string_view(request.text, strnlen(request.text, kMessageTextSize)));
}

std::optional<uint16_t> QtWindowSide::ChooseModule(const ChooseModuleRequest& request) {
  return ChooseModuleWithDialog(frame_, request);
}

TextSearchAnswer QtWindowSide::SearchText(const TextSearchRequest& request) {
  return SearchWindowForRequest(EngineWindowForRequest(), request);
}

void QtWindowSide::CopyPage() { CopyWholePage(EngineWindowForRequest()); }

std::optional<std::string> QtWindowSide::ChooseFromList(ListDialogRequest& request) {
  if (auto* command = dynamic_cast<TCMDWindow*>(ChildWindowTable[window_kind::kCommand]))
    return command->ShowHistoryDialog(request);
  return std::nullopt;
}

void QtWindowSide::RefreshDataWindows() { RefreshListWindows(); }

void QtWindowSide::RefreshHistoryWindow() {
  if (auto* history = dynamic_cast<TSubWindow*>(ChildWindowTable[window_kind::kHistory]))
    history->Refresh(1);
}

void QtWindowSide::RefreshBreakWindow(const RefreshBreakWindowRequest& request) {
  ::RefreshBreakWindow(request.added());
}

void QtWindowSide::PasteClipboard() {
  if (auto* command = dynamic_cast<TCMDWindow*>(ChildWindowTable[window_kind::kCommand]))
    command->CmPaste();
}

void QtWindowSide::QueueClose() {
  close_pending_ = true;
  if (VN_Frame* frame = frame_)
    QMetaObject::invokeMethod(frame, [frame] { frame->close(); }, Qt::QueuedConnection);
}

void QtWindowSide::BringCodeWindowForward() { BringTwinCodeWindowForward(); }

bool QtWindowSide::ChooseCodeWindow(const CodeWindowChoiceRequest& request) {
  return ChooseTwinCodeWindow(request);
}

void QtWindowSide::ProgramLoaded() { ResetCodeWindowLocks(); }

void QtWindowSide::RefreshWatchWindow() { RefreshWatchWindowAndReturn(); }

void QtWindowSide::OpenInspector(const OpenInspectorRequest& request) {
  OpenInspectorForRequest(window_services_, request);
}

void QtWindowSide::ShowInputModeHint(const InputModeHintRequest& request) {
  ShowInputModeHintOf(request.mode);
}

void QtWindowSide::ShowPc() {
  // As the line dialog: carried out once the engine waits at its prompt again, since the key
  // that asked for it (Ctrl+Q P) is still being served and the pane is the engine's until then.
  if (!frame_) return;
  QMetaObject::invokeMethod(frame_, [] { ShowPcInActiveCodeWindow(); }, Qt::QueuedConnection);
}

void QtWindowSide::OptionDialog() {
  RunApplicationCommand(command_id::kOptions);
}

void QtWindowSide::GoToLineDialog() {
  if (ActiveWindowIndex != window_kind::kCode && ActiveWindowIndex != window_kind::kCode1) return;
  if (!frame_) return;
  QMetaObject::invokeMethod(frame_, [] {
    if (TCODEWindow* code = CurrentCodeWindow()) code->CmCodeLine();
  }, Qt::QueuedConnection);
}

void QtWindowSide::ProjectAction() {
  window_manager_services_.ApplyLayout(0);
}

void QtWindowSide::Tick() {
  if (!frame_) return;
  // Behind an open box, inside a key loop or a search the tick only writes the dump. (A tick
  // inside the heartbeat's own boxes is the heartbeat's guard's.)
  if (boxes_open_ > 0 || key_loop_depth_ > 0 || close_pending_ || SearchRunning()) {
    UpdateDump();
    return;
  }
  // Behind a dialog the engine goes on (a running command, its messages, a pending error's box),
  // unless engine code is in use and waits for the dialog; a window return waits for it.
  const bool engine_in_use = EngineCodeInUse();
  const bool dialog_open = QApplication::activeModalWidget() != nullptr;
  if (auto* code = dynamic_cast<TCODEWindow*>(ChildWindowTable[window_kind::kCode]))
    code->HandleTimer(engine_in_use, dialog_open);
  else
    heartbeat_.HandleTimer(nullptr, engine_in_use, dialog_open);
  UpdateDump();
}

bool QtWindowSide::EngineCodeInUse() const {
  return key_loop_depth_ > 0 || GuiRequest != 0 || InLineRequest != 0 || engine_dialogs_open_ > 0;
}

int QtWindowSide::pane_layouts(int kind) const {
  return kind == window_kind::kCommand ? layouts_[1] : layouts_[0];
}

void QtWindowSide::EngineWindowResized(int kind, int rows, int columns) {
  if (!ScreenBuffer) return;
  // At most 78 rows and 200 columns of a window reach the engine.
  rows = std::min(rows, 78);
  if (kind == window_kind::kCommand) {
    PaneHeights[1] = static_cast<uint16_t>(std::clamp(rows, 1, int{kMaxScreenRows}));
    KeyEventRecord.CommandWindowColumns =
        static_cast<uint16_t>(std::clamp(columns, 1, int{kScreenBufferColumns}));
  } else if (kind == CurrentCodeWindowKind) {
    PaneHeights[0] = static_cast<uint16_t>(
        std::clamp(rows + kMinCodePaneRows, int{kMinCodePaneRows}, int{kMaxScreenRows}));
    KeyEventRecord.CodeWindowColumns =
        static_cast<uint16_t>(std::clamp(columns, 1, int{kScreenBufferColumns}));
  } else {
    return;
  }
  KeyEventRecord.SenderKind = static_cast<uint16_t>(kind);
  SetScreenLayout(static_cast<uint16_t>(kind));
  ++layouts_[kind == window_kind::kCommand ? 1 : 0];
  // The panes' rows moved: both are drawn again where they now lie (the code pane through its
  // line request, the console from its scroll-back), while the engine waits at its prompt.
  if (EngineSession::WaitsForKey() && key_loop_depth_ == 0) {
    char saved[kTextExchangeBufferSize];
    std::memcpy(saved, TextExchangeBuffer, sizeof saved);
    RunLineRequest("", kRunLineRedrawCodePane);
    std::memcpy(TextExchangeBuffer, saved, sizeof saved);
    // The console is filled anew from its scroll-back, whose last line holds the prompt and
    // what has been typed so far; the line being edited goes on on that row (its old row may lie
    // in the other pane now). Starting it again behind the redrawn text would echo it twice.
    RunUnderWindowTrap([] { RedrawConsoleAfterLayout(); });
  }
  PaintEngineWindows(true);
}

void QtWindowSide::PaintEngineWindows(bool all) {
  // Each pane's window paints the rectangle the engine marked changed, or the whole pane after a
  // layout change or a scroll (the engine moves the rows of a scrolled region after the request
  // and marks only the freed row).
  struct Pane {
    int index;
    int kind;
  };
  const Pane panes[] = {{0, window_kind::kCommand}, {1, CurrentCodeWindowKind}};
  for (const Pane& pane : panes) {
    PaneDirtyRectsType& dirty = PaneDirtyRects;
    const bool whole = all || repaint_whole_[pane.index];
    const bool changed = dirty.bottoms[pane.index] != 0;
    TMainWindow* window = pane.kind >= 0 && pane.kind < window_kind::kCount
                              ? dynamic_cast<TMainWindow*>(ChildWindowTable[pane.kind])
                              : nullptr;
    // A pane whose window cannot paint now (minimised, or not there) keeps what is still to be
    // painted: its window paints it once it shows again.
    if (!window || window->isMinimized()) continue;
    if (whole) {
      window->RepaintClientArea();
    } else if (changed) {
      window->PaintEngineRect(dirty.lefts[pane.index], dirty.tops[pane.index],
                              dirty.rights[pane.index], dirty.bottoms[pane.index]);
    }
    repaint_whole_[pane.index] = false;
    dirty.bottoms[pane.index] = 0;
  }
}

void QtWindowSide::ScrollRegion(const ScrollRegionRequest& request) {
  // Served after this yield's paint: the next paint, after the engine moved the rows, is whole.
  const int pane = request.code_pane ? 1 : 0;
  repaint_whole_[pane] = true;
  const int kind = pane == 0 ? int{window_kind::kCommand} : CurrentCodeWindowKind;
  auto* window = kind >= 0 && kind < window_kind::kCount
                     ? dynamic_cast<TMainWindow*>(ChildWindowTable[kind])
                     : nullptr;
  if (!window || window->isMinimized()) return;
  // The text moved under a caret in this pane: the caret goes to the start of its row until the
  // engine places it again. A hidden caret stays hidden, and one in the other pane stays put.
  if (EngineCaret.column == kNoCaret ||
      EngineRowToWindowRow(window->is_command_window(), EngineCaret.row, PaneHeights[0]) < 0)
    return;
  EngineCaret.column = 0;
  window->PlaceCaret();
}

namespace {

DumpBar DumpOfBar(const QMainWindow& frame, const TVNControlBar& bar) {
  DumpBar entry;
  entry.object_name = bar.objectName().toStdString();
  entry.at_left = frame.toolBarArea(&bar) == Qt::LeftToolBarArea;
  entry.shown = !bar.isHidden();
  for (QAction* action : bar.actions()) {
    DumpBarButton button;
    button.id = action->property("commandId").toInt();
    button.enabled = action->isEnabled();
    button.checked = action->isCheckable() && action->isChecked();
    if (QWidget* widget = bar.widgetForAction(action); widget && widget->isVisible()) {
      const QPoint centre = widget->mapToGlobal(widget->rect().center());
      button.centre_x = centre.x();
      button.centre_y = centre.y();
    }
    entry.buttons.push_back(button);
  }
  return entry;
}

DumpMenu DumpOfMenu(const QMenu& menu) {
  DumpMenu entry;
  entry.object_name = menu.objectName().toStdString();
  entry.title = menu.title().toStdString();
  QRect g = menu.geometry();
  entry.x = g.x();
  entry.y = g.y();
  entry.width = g.width();
  entry.height = g.height();
  for (QAction* action : menu.actions()) {
    if (!action->isVisible()) continue;
    DumpMenuItem item;
    item.separator = action->isSeparator();
    item.text = action->text().toStdString();
    item.enabled = action->isEnabled();
    item.checked = action->isCheckable() && action->isChecked();
    entry.items.push_back(item);
  }
  return entry;
}

// The memo shows an editor instead of cells: its rows are the editor's lines from the first one
// shown, in CP932 as every window's rows, and the selected characters carry the selected bit,
// so that the memo's text and a search's hit read as in every other window.
void FillMemoRows(const TMemoWindow& memo, DumpWindow* entry) {
  TEditMemo* editor = memo.editor();
  if (!editor) return;
  entry->rows.clear();
  entry->attributes.clear();
  const QTextCursor cursor = editor->textCursor();
  const int first = cursor.selectionStart(), end = cursor.selectionEnd();
  QTextBlock block = editor->cursorForPosition(QPoint(0, 0)).block();
  for (int row = 0; row < editor->VisibleRows() && block.isValid(); ++row, block = block.next()) {
    std::string text;
    std::vector<uint16_t> attributes;
    const QString line = block.text();
    for (int i = 0; i < line.size(); ++i) {
      const int length = line[i].isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
      std::string bytes = vplatform::Utf8ToCp932(line.mid(i, length).toStdString());
      const int at = block.position() + i;
      const bool selected = at >= first && at < end;
      text += bytes;
      attributes.insert(attributes.end(), bytes.size(),
                        selected ? static_cast<uint16_t>(entry->plain_attribute | kDumpSelectedBit)
                                 : entry->plain_attribute);
      i += length - 1;
    }
    entry->rows.push_back(std::move(text));
    entry->attributes.push_back(std::move(attributes));
  }
}

}  // namespace

WindowDump QtWindowSide::CollectDump() const {
  WindowDump dump;
  QMdiSubWindow* active = ChildWindowClient ? ChildWindowClient->activeSubWindow() : nullptr;
  for (int kind = 0; kind < window_kind::kCount; ++kind) {
    if (kind == window_kind::kInspect) continue;
    if (TVNWindow* window = CellWindowOf(ChildWindowTable[kind])) {
      dump.windows.push_back(
          window->DumpEntry(std::string(ProjectLineKey(kind)), window == active));
      if (auto* memo = dynamic_cast<TMemoWindow*>(window)) FillMemoRows(*memo, &dump.windows.back());
    }
  }
  for (QMdiSubWindow* inspector : InspectorList) {
    if (TVNWindow* window = CellWindowOf(inspector))
      dump.windows.push_back(window->DumpEntry(std::string(ProjectLineKey(window_kind::kInspect)),
                                               window == active));
  }
  // The frame's own bars (found among its children, so a bar already gone is never read).
  if (frame_) {
    if (QMenuBar* menu_bar = frame_->menuBar()) {
      dump.has_menu_bar = true;
      dump.frame_icon = ProgramIconName(frame_->windowIcon());
      dump.menu_bar_shown = menu_bar->isVisible();
      for (QAction* action : menu_bar->actions())
        if (action->isVisible() && !action->isSeparator())
          dump.menu_bar_titles.push_back(action->text().toStdString());
    }
    for (const char* name : {"toolBar", "windowBar"})
      if (auto* bar = frame_->findChild<TVNControlBar*>(QLatin1String(name),
                                                        Qt::FindDirectChildrenOnly))
        dump.bars.push_back(DumpOfBar(*frame_, *bar));
  }
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible()) {
      dump.menus.push_back(DumpOfMenu(*menu));
      continue;
    }
    // Dialogs, and the windows that belong to a window of the program (the I/O window's help).
    auto* dialog = qobject_cast<QDialog*>(widget);
    const Qt::WindowType type = widget->windowType();
    const bool owned_window = widget->parentWidget() && (type == Qt::Window || type == Qt::Tool);
    if ((!dialog && !owned_window) || !widget->isVisible()) continue;
    DumpDialog entry;
    entry.object_name = widget->objectName().toStdString();
    entry.title = widget->windowTitle().toStdString();
    QRect g = widget->geometry();
    entry.x = g.x();
    entry.y = g.y();
    entry.width = g.width();
    entry.height = g.height();
    entry.active = QApplication::activeWindow() == widget;
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
      entry.text = box->text().toStdString();
      entry.icon = DumpIconOf(box->icon());
    }
    dump.dialogs.push_back(entry);
  }
  dump.beeps = BeepCount();
  dump.time_ms = QDateTime::currentMSecsSinceEpoch() - start_ms_;
  if (frame_ && frame_->status_bar()) {
    dump.status_message = frame_->status_bar()->message_text().toStdString();
    dump.status_pc = frame_->status_bar()->pc_text().toStdString();
  }
  return dump;
}

void QtWindowSide::UpdateDump() {
  if (dump_ && dump_->enabled()) dump_->Update(CollectDump());
}

void QtWindowSide::FinishDump() {
  if (dump_ && dump_->enabled()) dump_->Flush(CollectDump());
}
