// The I/O register window: the item tree, its layout with the splitter, the pane and the scroll
// bar, its commands and the calls the pane makes on it.
#include "iowin/window/io_window.h"

#include <QEvent>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>
#include <string>
#include <vector>

#include "engine/window_side.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/text/cp932_text.h"
#include "iowin/window/io_help_window.h"
#include "iowin/window/io_info.h"
#include "iowin/window/io_scroll_bar.h"
#include "iowin/window/io_splitter.h"

namespace {

int ScrollBarExtent(const QWidget* widget) {
  return widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget);
}

}  // namespace

TIOWindow::TIOWindow(QWidget* client, const QString& title, WindowServices& services)
    : TSubWindow(client, title, services, &lines_) {
  header_rows = 0;
  kind = static_cast<int16_t>(window_kind::kIo);
  ApplyWindowSettings(0);
  SetMenuTitle(QStringLiteral("I/O(&I)"));
  split_position = IoSplitPosition;
  splitter_width = kSplitterWidth;

  // The client area places its children itself: the list's cells left of the scroll bar, then
  // the splitter and the pane. The list window's own scroll bar is kept out of sight in a
  // hidden holder, where it still says whether the list needs a bar and where its thumb is.
  client_ = widget();
  delete client_->layout();
  auto* holder = new QWidget(this);
  holder->hide();
  scroll_bar()->setParent(holder);
  scroll_bar()->installEventFilter(this);
  pane_ = new TIOInfo(client_);
  pane_->setObjectName(QStringLiteral("ioPane"));
  pane_->hooks.window_key = [this](int qt_key, Qt::KeyboardModifiers modifiers) {
    TSubWindow::HandleKeyDown(qt_key, modifiers, false);
  };
  pane_->hooks.window_control_char = [this](int character) {
    TSubWindow::HandleControlChar(character);
  };
  help_ = new TIOHelp(this);
  splitter_ = new TIOSeparater(this, client_);
  io_scroll_bar_ = new TIOscrlbar(client_);
  io_scroll_bar_->pane = [this]() -> QWidget* { return pane_; };
  io_scroll_bar_->pane_keys = [this](QKeyEvent* event) {
    pane_->HandleKeyDown(event->key(), event->modifiers());
  };
  PaneColours();
  PaneFont();
  client_->installEventFilter(this);

  // The I/O scroll bar scrolls the list as the window's bar would, and shows its thumb.
  connect(scroll_bar(), &QScrollBar::rangeChanged, io_scroll_bar_,
          [this](int low, int high) { io_scroll_bar_->setRange(low, high); });
  connect(scroll_bar(), &QScrollBar::valueChanged, io_scroll_bar_, [this](int value) {
    const QSignalBlocker blocker(io_scroll_bar_);
    io_scroll_bar_->setSliderPosition(value);
  });
  connect(io_scroll_bar_, &QScrollBar::actionTriggered, this, [this](int action) {
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub: HandleVScroll(ListScroll::kLineUp); break;
      case QAbstractSlider::SliderSingleStepAdd: HandleVScroll(ListScroll::kLineDown); break;
      case QAbstractSlider::SliderPageStepSub: HandleVScroll(ListScroll::kPageUp); break;
      case QAbstractSlider::SliderPageStepAdd: HandleVScroll(ListScroll::kPageDown); break;
      case QAbstractSlider::SliderToMinimum: HandleVScroll(ListScroll::kTop); break;
      case QAbstractSlider::SliderToMaximum: HandleVScroll(ListScroll::kBottom); break;
      default: return;  // the thumb is tracked: the position counts when it is let go
    }
    UpdateListScrollThumb();
    io_scroll_bar_->setSliderPosition(scroll_bar()->sliderPosition());
  });
  connect(io_scroll_bar_, &QScrollBar::sliderReleased, this, [this] {
    HandleVScroll(ListScroll::kThumbPosition, io_scroll_bar_->sliderPosition());
  });
  RouteWheel(io_scroll_bar_);

  // The window's commands.
  AddCommand({499, QStringLiteral("略称(&N)"), {}, [this] { SetTitles(false); }, {},
              [] { return !IoListShowsTitles(); }});
  AddCommand({500, QStringLiteral("名称(&T)"), {}, [this] { SetTitles(true); }, {},
              [] { return IoListShowsTitles(); }});
  AddCommand({501, QStringLiteral("説明文の表示(&H)"), {}, [this] { ShowCurrentItemHelp(); },
              [] { return IoPaneState != kIoPaneEmpty && CurrentIoItem.help_position != 0; },
              {}});
  AddCommand({502, QStringLiteral("定義ﾌｧｲﾙの読込み(&L)"), {}, [this] { Reload(); }, {}, {}});

  // What the pane asks of the window.
  IoWindow.move_to_item = [this](uint16_t item, uint16_t index) { MoveToItem(item, index); };
  IoWindow.show_help = [this](const char* caption, uint32_t position, const QRect& place) {
    ShowIoHelpWindow(this, FromCp932(caption), position, place.x(), place.y(), place.width(),
                     place.height());
  };
  IoWindow.show_current_help = [this] { ShowCurrentItemHelp(); };
  IoWindow.refresh = [this] { Refresh(1); };
  IoWindow.reload = [this] { Reload(); };

  OpenIoDatabase();
  ShowModeItem();
  IoWindowClosing = 0;
  IoPaneState = kIoPaneEmpty;
  LayoutIoWindow();
}

TIOWindow::~TIOWindow() {
  IoWindowClosing = 1;
  IoWindow = IoWindowCalls{};
  CloseIoDatabase();
  ResetIoWindowState();
}

void TIOWindow::ShowModeItem() {
  uint16_t line = 0;
  lines_.titles = IoListShowsTitles();
  line_count = RevealIoItem(IoWindowMode & kIoModeItemMask, &line);
  lines_.Recount();
  top_line = line > 0 ? line - 1u : 0u;
  cursor_row = 0;
  SavePosition();
}

// ---- lines ----

int TIOWindow::GetLineText(int row, int line, char* buffer, size_t size) {
  if (row == kSearchRow) {
    // A search asks for items by their index (SearchItemRange), in the list's form so that the
    // hit's column is the one the list shows; a missing item is an empty text.
    const IoItemNode* node =
        line > 0 && line <= CountIoItems() ? GetIoItemNode(static_cast<uint16_t>(line)) : nullptr;
    FormatIoItemLine(node, IoLineForm::kList, IoListShowsTitles(), buffer, size);
    return kLineNormal;
  }
  if (BaseLineText(line, buffer, size)) {
    if (line_count == 0) IoPaneState = kIoPaneEmpty;
    return kLineNormal;
  }
  uint16_t index = 0;
  const IoItemNode* node = IoItemAtLine(static_cast<uint16_t>(line + 1), &index);
  if (node == nullptr) return kLineNormal;
  FormatIoItemLine(node, IoLineForm::kList, IoListShowsTitles(), buffer, size);
  if (row != cursor_row || row == kSearchRow) return kLineNormal;
  PaneAfterChange(MakeIoItemCurrent(index, static_cast<uint16_t>(line + 1)));
  return kLineCursor;
}

bool TIOWindow::SearchItemRange(int32_t start_line, bool forward, int32_t* first,
                                int32_t* count) {
  const int32_t item = start_line >= 0 ? IoLineToItem(static_cast<uint32_t>(start_line)) : 0;
  *first = forward ? item + 1 : item - 1;
  *count = CountIoItems() + 1;
  return true;
}

int32_t TIOWindow::ShowFoundItem(int32_t item) {
  uint16_t line = 0;
  line_count = RevealIoItem(static_cast<uint16_t>(item), &line);
  Refresh(1);
  return line > 0 ? line - 1 : 0;
}

uint16_t TIOWindow::IoLineToItem(uint32_t line) {
  uint16_t index = 0;
  if (line >= 0xFFFFu || IoItemAtLine(static_cast<uint16_t>(line + 1), &index) == nullptr)
    return 0;
  return index;
}

// ---- the list window's operations ----

void TIOWindow::Redraw() {
  TVNWindow::Redraw();
  PaneColours();
  RepaintPane(true);
}

void TIOWindow::HandleSize(int size_type, QSize client) {
  TSubWindow::HandleSize(size_type, client);
  // A font chosen for the window is the pane's too.
  if (cell_font() != pane_font_) PaneFont();
}

void TIOWindow::Refresh(int recount) {
  TSubWindow::Refresh(1);
  RepaintPane(false);
}

void TIOWindow::SelectLine(QPoint point, int key) {
  TSubWindow::SelectLine(point, key);
  const uint32_t line = CursorLine();
  uint16_t index = 0;
  const IoItemNode* node =
      line < line_count ? IoItemAtLine(static_cast<uint16_t>(line + 1), &index) : nullptr;
  if (node == nullptr || (node->flags & kIoItemGroup) == 0) return;
  const auto visible = static_cast<uint16_t>(line + 1);
  line_count = node->collapsed ? ExpandIoItem(visible) : CollapseIoItem(visible);
  Refresh(1);
}

void TIOWindow::HandleKeyDown(int qt_key, Qt::KeyboardModifiers modifiers, bool repeat) {
  pane_->HandleKeyDown(qt_key, modifiers);
}

void TIOWindow::HandleChar(const QString& text) { pane_->HandleChar(text); }

void TIOWindow::HandleControlChar(int character) { pane_->PassCharacter(character); }

bool TIOWindow::CanClose() {
  IoWindowClosing = 1;
  // The help window agrees now and closes.
  return help_->close();
}

bool TIOWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) {
    LayoutIoWindow();
  } else if (watched == scroll_bar()) {
    // The list window shows and hides its bar as the list needs it: the I/O bar follows.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
      io_scroll_bar_->visible = event->type() == QEvent::ShowToParent ? 1 : 0;
      ShowIoScrollBar(io_scroll_bar_);
    }
  } else if (watched == view() && event->type() == QEvent::MouseButtonPress) {
    // A click in the list gives the keys back to it.
    if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && IoPaneFocus != 0) {
      IoPaneFocus = 0;
      RepaintPane(false);
    }
  }
  return TSubWindow::eventFilter(watched, event);
}

// ---- the window dump ----

DumpWindow TIOWindow::DumpEntry(const std::string& key, bool active) const {
  DumpWindow entry = TSubWindow::DumpEntry(key, active);
  const uint8_t* characters = pane_ ? pane_->grid_characters() : nullptr;
  const uint8_t* attributes = pane_ ? pane_->grid_attributes() : nullptr;
  if (!characters || !attributes || !pane_->isVisible()) return entry;
  // The grid from the pane's origin, cut at its edges and at the grid's.
  const int first_row = std::clamp(pane_->first_row(), 0, kIoGridSize);
  const int first_column = std::clamp(pane_->first_column(), 0, kIoGridSize);
  const int rows = std::min(pane_->VisibleRows(), kIoGridSize - first_row);
  const int columns = std::min(pane_->VisibleColumns(), kIoGridSize - first_column);
  if (columns <= 0) return entry;
  for (int row = 0; row < rows; ++row) {
    const size_t at = static_cast<size_t>(first_row + row) * kIoGridSize + first_column;
    std::string text(reinterpret_cast<const char*>(characters + at), columns);
    std::vector<uint16_t> cells(columns);
    for (int column = 0; column < columns; ++column) {
      cells[column] = static_cast<uint16_t>(kIoDumpPaneCell | attributes[at + column]);
      if (text[column] == '\0') text[column] = ' ';
    }
    entry.rows.push_back(std::move(text));
    entry.attributes.push_back(std::move(cells));
  }
  return entry;
}

// ---- layout ----

void TIOWindow::LayoutIoWindow() {
  if (!client_) return;
  const int width = client_->width(), height = client_->height();
  const int bar = ScrollBarExtent(io_scroll_bar_);
  const int x = split_position + splitter_width;
  pane_->setGeometry(x, 0, std::max(width - x + 1, 0), height);
  splitter_->setGeometry(split_position, 0, splitter_width, height);
  io_scroll_bar_->setGeometry(split_position - bar, 0, bar, height);
  ShowIoScrollBar(io_scroll_bar_);
  // The list's cells fill the client area left of the scroll bar.
  view()->setGeometry(0, 0, std::max(split_position - bar, 0), height);
  splitter_->raise();
  io_scroll_bar_->raise();
}

// ---- the pane ----

void TIOWindow::PaneAfterChange(IoPaneRestart restart) {
  // A new item starts the pane at its origin with its content measured afresh.
  if (restart != IoPaneRestart::kNone) pane_->ResetIoPaneContent();
  RepaintPane(restart != IoPaneRestart::kNone);
}

void TIOWindow::RepaintPane(bool full) { pane_->RefreshIoPane(full); }

void TIOWindow::PaneColours() {
  pane_->SetIoPaneColours(settings().colour_b, settings().colour_a);
}

void TIOWindow::PaneFont() {
  pane_font_ = cell_font();
  pane_->SetIoInfoFont(pane_font_);
}

// ---- commands ----

void TIOWindow::SetTitles(bool titles) {
  if (IoListShowsTitles() == titles) return;
  IoWindowMode = static_cast<uint16_t>(titles ? IoWindowMode | kIoModeTitles
                                              : IoWindowMode & ~kIoModeTitles);
  lines_.titles = titles;
  Refresh(1);
}

void TIOWindow::ShowCurrentItemHelp() {
  if (IoPaneState == kIoPaneEmpty || CurrentIoItem.help_position == 0) return;
  char caption[kIoStringBufferBytes];
  GetIoString(IoListShowsTitles() ? CurrentIoItem.title : CurrentIoItem.name, caption,
              sizeof caption);
  // At the pane's cell (help column, help row), in the pane's cells.
  const int cell_w = std::max(pane_->cell_width(), 1), cell_h = std::max(pane_->cell_height(), 1);
  const QPoint at = pane_->viewport()->mapToGlobal(
      QPoint((CurrentIoItem.help_column - pane_->first_column()) * cell_w,
             (CurrentIoItem.help_row - pane_->first_row()) * cell_h));
  ShowIoHelpWindow(this, FromCp932(caption), CurrentIoItem.help_position, at.x(), at.y(),
                   (CurrentIoItem.help_width + 1) * cell_w,
                   (CurrentIoItem.help_line_count + 1) * cell_h);
}

void TIOWindow::Reload() {
  line_count = OpenIoDatabase();
  IoPaneState = kIoPaneEmpty;
  // The nodes are new: the current item is copied and read again from the new file.
  IoLoadedItem = 0;
  ShowModeItem();
  pane_->ClearIoPane(3);
  RepaintPane(true);
  TSubWindow::Refresh(1);
}

void TIOWindow::MoveToItem(uint16_t item, uint16_t sibling_index) {
  IoGroupRow = static_cast<uint16_t>(sibling_index + 1);
  IoShownGroup = kIoNoShownGroup;
  uint16_t line = 0;
  line_count = RevealIoItem(item, &line);
  if (line == 0) return;
  const uint32_t at = line - 1u;
  if (at < top_line || at >= top_line + rows) {
    saved_top_line = at;
    saved_cursor_row = 0;
  } else {
    saved_cursor_row = static_cast<uint16_t>(at - top_line);
  }
  TSubWindow::Refresh(1);
}
