// The data inspector windows.
#include "frontend/qt/windows/ins_window.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMenu>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/window_side.h"
#include "frontend/qt/icons/program_icons.h"
#include "frontend/qt/dialogs/ins_dialogs.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/windows/code_window.h"

namespace {

constexpr int kEnterCharacter = 13, kTabCharacter = 9, kEscapeCharacter = 27;
constexpr int kControlV = 22, kControlW = 23, kControlZ = 26;

// Where the inspector of the next inspect window command opens (OpenInspector); unset: at the
// client's corner.
QPoint g_pending_position;

QWidget* ClientViewport() {
  return ChildWindowClient ? ChildWindowClient->viewport() : nullptr;
}

// The inspector's caption: "ｲﾝｽﾍﾟｸﾄ" and where the value lives.
QString InspectorTitle(const InspectorLines& lines) {
  return QStringLiteral("ｲﾝｽﾍﾟｸﾄ") + QString::fromLatin1(lines.location());
}

}  // namespace

TInsWindow::TInsWindow(QWidget* client, const QString& title, WindowServices& services,
                       std::unique_ptr<InspectorLines> lines, QMdiSubWindow* opener)
    : TSubWindow(client, title, services, lines.get()), lines_(std::move(lines)), opener_(opener) {
  kind = static_cast<int16_t>(window_kind::kInspect);
  setAttribute(Qt::WA_DeleteOnClose);
  ApplyWindowSettings(0);
  // The colours of the window it was opened from (an inspector's are its opener's in turn);
  // the inspectors' own record keeps its colours for the project file.
  if (auto* from = dynamic_cast<TVNWindow*>(opener)) SetOwnColours(from->colours());
  WatchSystemMenu();
  header_rows = 1;
  line_count = static_cast<uint32_t>(lines_->Recount());
  cursor_row = saved_cursor_row = line_count > 1 ? 1 : 0;
  SetMenuTitle(QStringLiteral("ｲﾝｽﾍﾟｸﾄ(&I)"));
  AddCommand({422, QStringLiteral("ｳｫｯﾁ(&W)"), QStringLiteral("F7,Ctrl+W"), [this] { Watch(); },
              {}, {}});
  AddCommand({423, QStringLiteral("ｲﾝｽﾍﾟｸﾄ(&I)"), QStringLiteral("F6,Enter"),
              [this] { Inspect(); }, [this] { return !OnHeaderLine(); }, {}});
  AddCommand({441, QStringLiteral("表示(&V)"), QStringLiteral("F8,Ctrl+V"), [this] { View(); },
              {}, {}});
  AddCommand({442, QStringLiteral("範囲指定(&R).."), QStringLiteral("F9"), [this] { Range(); },
              [this] { return lines_->has_range(); }, {}});
  AddCommand({443, QStringLiteral("ﾃﾞｰﾀ変更(&C).."), QStringLiteral("F10"),
              [this] { Change(); },
              [this] {
                bool storable = false;
                const int line = static_cast<int>(CursorLine());
                RunEngineForWindow(this->services(), [&] { storable = lines_->CanChange(line); });
                return storable;
              },
              {}});
  AddCommand({444, QStringLiteral("基数切替(&X)"), QStringLiteral("F5"),
              [this] { ToggleRadix(); }, {}, {}});
}

TInsWindow::~TInsWindow() {
  EndSystemCommand();
  // Whatever deletes it, those after it close and the list and the table never keep it.
  CloseInspectorsAfter(this, false);
  ForgetInspector(this);
}

void TInsWindow::closeEvent(QCloseEvent* event) {
  CloseInspectorsAfter(this, false);
  TSubWindow::closeEvent(event);
  if (event->isAccepted()) ForgetInspector(this);
}

void TInsWindow::WatchSystemMenu() {
  QMenu* menu = systemMenu();
  if (!menu) return;
  // The menu closes just before it carries out the chosen action, within the same key or click
  // (the library does its part after the menu's own report of the action): busy from the close
  // until the next pass of the event loop, which also ends it after a menu closed without a
  // choice.
  connect(menu, &QMenu::aboutToHide, this, [this] {
    InspectorBusy = 1;
    system_command_ = true;
    QMetaObject::invokeMethod(this, [this] { EndSystemCommand(); }, Qt::QueuedConnection);
  });
}

void TInsWindow::EndSystemCommand() {
  if (!system_command_) return;
  system_command_ = false;
  InspectorBusy = 0;
}

void TInsWindow::changeEvent(QEvent* event) {
  TSubWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || !isMinimized()) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        showNormal();
        ReturnToOpener();
      },
      Qt::QueuedConnection);
}

// ---- lines ----

int TInsWindow::GetLineText(int row, int line, char* buffer, size_t size) {
  // Row 0 is the header whatever the top line.
  if (row == 0) line = 0;
  if (BaseLineText(line, buffer, size)) return kLineNormal;
  uint16_t attribute = kNoLine;
  RunUnderWindowTrap([&] { attribute = lines_->GetLineText(line, buffer, size); });
  if (attribute == kNoLine) return kNoLine;
  if (row == cursor_row && row != kSearchRow) return kLineCursor;
  return kLineNormal;
}

void TInsWindow::Refresh(int recount) {
  line_count = static_cast<uint32_t>(lines_->Recount());
  TSubWindow::Refresh(recount);
}

void TInsWindow::Redraw() {
  for (QMdiSubWindow* window : InspectorList) {
    auto* inspector = dynamic_cast<TInsWindow*>(window);
    if (!inspector) continue;
    inspector->lines_->ClearHeader();
    inspector->RepaintClientArea();
  }
}

QPoint TInsWindow::BelowCursorLine() const {
  const QPoint below(0, (cursor_row + 1) * cell_height);
  QWidget* viewport = ClientViewport();
  return viewport ? view()->mapTo(viewport, below) : below;
}

void TInsWindow::PlaceInClient(QPoint position, int visible_rows) {
  QWidget* viewport = ClientViewport();
  const QSize client = viewport ? viewport->size() : QSize(0, 0);
  // The frame around the cells: the window's size less its client widget's.
  QSize frame = size() - widget()->size();
  if (frame.width() < 0 || frame.height() < 0) frame = QSize(0, 0);
  const int client_columns = cell_width > 0 ? client.width() / cell_width : 0;
  const int columns_wanted = std::min(client_columns * 2 / 3 + 1, kMaxColumns);
  int width = columns_wanted * cell_width + frame.width();
  if (line_count > static_cast<uint32_t>(visible_rows)) width += scroll_bar()->sizeHint().width();
  int height = visible_rows * cell_height + frame.height();
  if (client.width() > 0) width = std::min(width, client.width());
  if (client.height() > 0) height = std::min(height, client.height());
  int x = std::min(position.x(), client.width() - width);
  int y = std::min(position.y(), client.height() - height);
  resize(width, height);
  move(std::max(x, 0), std::max(y, 0));
}

// ---- actions ----

void TInsWindow::Inspect() {
  if (OnHeaderLine()) {
    PostStatusMessage(kStatusCannotInspect, kStatusKindText);
    return;
  }
  if (isMaximized()) showNormal();
  const int line = static_cast<int>(CursorLine());
  std::unique_ptr<InspectorLines> child;
  RunEngineForWindow(services(), [&] { child = lines_->OpenChild(line); });
  if (!child) {
    PostStatusMessage(kStatusCannotInspect, kStatusKindText);
    return;
  }
  OpenInspectorWindow(services(), std::move(child), BelowCursorLine());
}

void TInsWindow::Watch() {
  std::string expression;
  const int line = static_cast<int>(CursorLine());
  bool named = false;
  RunEngineForWindow(services(), [&] { named = lines_->LineExpression(line, &expression); });
  if (!named) {
    Beep();
    return;
  }
  CopyText(TextExchangeBuffer, sizeof TextExchangeBuffer, expression.c_str());
  KeyEventRecord.SenderKind = static_cast<uint16_t>(kind);
  InjectCommandKey(kWindowAddWatch);
}

void TInsWindow::View() {
  char text[kLineTextSize];
  GetLineText(kSearchRow, static_cast<int>(CursorLine()), text, sizeof text);
  // The line without its first character: the console line starts with its own blank.
  CopyText(TextExchangeBuffer, sizeof TextExchangeBuffer, text[0] ? text + 1 : text);
  KeyEventRecord.SenderKind = static_cast<uint16_t>(kind);
  InjectCommandKey(kWindowWriteLine);
}

void TInsWindow::Range() {
  if (!lines_->has_range()) {
    Beep();
    return;
  }
  char range[32];
  std::snprintf(range, sizeof range, "%ld,%ld", static_cast<long>(lines_->first_index()),
                static_cast<long>(lines_->last_index()));
  RunInsRngDialog(window(), range, [this](const std::string& text) { return SetRange(text); });
}

void TInsWindow::Change() {
  bool storable = false;
  const int line = static_cast<int>(CursorLine());
  RunEngineForWindow(services(), [&] { storable = lines_->CanChange(line); });
  if (!storable) {
    Beep();
    return;
  }
  RunInsChgDialog(window(), [this](const std::string& text) { return ChangeValue(text); });
}

void TInsWindow::ToggleRadix() {
  InspectorRadix = InspectorRadix == 10 ? 16 : 10;
  Redraw();
}

void TInsWindow::ReturnToOpener() {
  if (isMaximized()) showNormal();
  if (opener_ && ChildWindowClient) ChildWindowClient->setActiveSubWindow(opener_);
}

bool TInsWindow::SetRange(const std::string& text) {
  bool set = false;
  uint32_t top = 0;
  const int visible = rows;
  RunEngineForWindow(services(), [&] { set = lines_->SetRange(text.c_str(), visible, &top); });
  if (!set) return false;
  line_count = lines_->lines();
  top_line = saved_top_line = top;
  cursor_row = saved_cursor_row = line_count > 1 ? 1 : 0;
  const int wanted = static_cast<int>(std::min<uint32_t>(line_count, kRangeRows));
  if (wanted != rows) {
    // The grid the window is given now: its size handling, when the new size arrives, finds
    // the rows unchanged and leaves the range's top line and the cursor where they are (a
    // window grown to hold every line would otherwise go back to the first).
    rows = static_cast<uint16_t>(wanted);
    PlaceInClient(pos(), wanted);
  }
  TSubWindow::Refresh(1);
  return true;
}

bool TInsWindow::ChangeValue(const std::string& text) {
  bool changed = false;
  const int line = static_cast<int>(CursorLine());
  RunEngineForWindow(services(), [&] { changed = lines_->ChangeValue(line, text.c_str()); });
  if (!changed) return false;
  Redraw();
  RefreshListWindows();
  return true;
}

// ---- keys, mouse and activation ----

void TInsWindow::SelectLine(QPoint point, int key) {
  TSubWindow::SelectLine(point, key);
  if (!OnHeaderLine()) Inspect();
}

void TInsWindow::HandleChar(const QString& text) {
  // Characters that come while an inspector is made or a system command is carried out are
  // not the inspector's.
  if (InspectorBusy != 0) return;
  if (text.size() != 1) return;
  switch (text[0].toLatin1()) {
    case 'I': case 'i': Inspect(); break;
    case 'W': case 'w': Watch(); break;
    case 'V': case 'v': View(); break;
    case 'R': case 'r': Range(); break;
    case 'C': case 'c': Change(); break;
    case 'Z': case 'z': ToggleChildZoom(); break;
    default: break;
  }
}

void TInsWindow::HandleControlChar(int character) {
  if (InspectorBusy != 0) return;
  switch (character) {
    case kTabCharacter:
    case kEnterCharacter: Inspect(); return;
    case kControlW: Watch(); return;
    case kControlV: View(); return;
    case kControlZ: ToggleChildZoom(); return;
    case kEscapeCharacter: ReturnToOpener(); return;
    default: TSubWindow::HandleControlChar(character);
  }
}

void TInsWindow::HandleActivate(bool activated) {
  TSubWindow::HandleActivate(activated);
  if (activated) CloseInspectorsAfter(this, false);
}

// ---- opening ----

TInsWindow* OpenInspectorWindow(WindowServices& services, std::unique_ptr<InspectorLines> lines,
                                QPoint position) {
  if (!lines || !ChildWindowClient) return nullptr;
  if (InspectorList.size() >= TInsWindow::kMaxInspectors) {
    Beep();
    return nullptr;
  }
  if (InspectorList.empty()) InspectorRadix = DefaultRadix;
  // The request's line was printed in the engine's radix; in another one the header is
  // formatted again, in the inspectors' radix, as every other line of the window is.
  if (InspectorRadix != DefaultRadix) lines->ClearHeader();
  InspectorBusy = 1;
  QMdiSubWindow* opener = ChildWindowClient->activeSubWindow();
  const QString title = InspectorTitle(*lines);
  auto* window = new TInsWindow(ChildWindowClient, title, services, std::move(lines), opener);
  SetWindowKindIcon(window, window_kind::kInspect);
  InspectorList.insert(InspectorList.begin(), window);
  ChildWindowTable[window_kind::kInspect] = window;
  window->show();
  window->PlaceInClient(position, std::min<int>(static_cast<int>(window->line_count),
                                                TInsWindow::kFirstRows));
  window->Refresh(1);
  ChildWindowClient->setActiveSubWindow(window);
  InspectorBusy = 0;
  return window;
}

void OpenInspectorForRequest(WindowServices& services, const OpenInspectorRequest& request) {
  // The value is taken before anything else formats a line; without one nothing was printed
  // and there is nothing to show.
  InspectedValue* value = TakeInspectedValue();
  QPoint position = g_pending_position;
  g_pending_position = QPoint();
  if (value == nullptr) return;
  if (request.at_code_cell) {
    // Below the code cursor's cell; the window's row 0 is the engine screen's row 1.
    TCODEWindow* code = CurrentCodeWindow();
    QWidget* viewport = ClientViewport();
    if (code && viewport) {
      position = code->view()->mapTo(viewport, QPoint(request.cell_column * code->cell_width,
                                                       request.cell_row * code->cell_height));
    }
  }
  auto lines = std::make_unique<InspectorLines>(
      value, request.expression ? request.expression : "", request.line ? request.line : "");
  OpenInspectorWindow(services, std::move(lines), position);
}

void OpenInspector(const std::string& expression, QPoint position) {
  g_pending_position = position;
  CopyText(TextExchangeBuffer, sizeof TextExchangeBuffer, expression.c_str());
  InjectCommandKey(kWindowInspect);
}
