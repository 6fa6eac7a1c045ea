// The tool bar and the window bar.
#include "frontend/qt/frame/frame_bars.h"

#include <QAction>
#include <QEvent>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>
#include <algorithm>
#include <cstring>

#include "frontend/project/window_settings.h"
#include "frontend/qt/frame/frame_menus.h"
#include "frontend/qt/frame/menu_commands.h"

using namespace command_id;

// Builds the tool bar and the window bar and keeps their side, visibility and hint mode.
// CreateFrameBars makes both; RebuildToolBar refills the first from ToolBarDefinition, while the
// second has a fixed set of entries. AddCommand turns an id into a button, using the frame's
// shared action where it can and an action owned by the bar otherwise. That ownership decides what
// a rebuild deletes. Bars holds the state the functions share, and most of them accept a bar that
// has not been created yet.
const std::array<int, 30> ToolBarButtons = {
    -1,  406, 407, 411, 413, 414, 415, 416, 422,   423,   419, 420, 400, 403, 482, 483,
    447, 424, 425, 426, 24361, 24362, 409, 410, 402, 405, 445, 486, 24310, -2};
// In these lists -1 is a gap between buttons and -2 ends the list.
const std::array<int, 16> ToolBarDefault = {406, 407, -1,  411, 413, 414, 415, 416,
                                            -1,  422, 423, -1,  419, -1,  420, -2};
FrameBars Bars;

namespace {

constexpr int kToolBarWindowId = 32041;
constexpr int kWindowBarWindowId = 32042;
constexpr int kSeparatorWidth = 6;
constexpr int kPictureSize = 16;

// The window bar: its side button (picture 420, command 421), then one button per window.
constexpr int kWindowBarEntries[] = {kWindowBarSide, -1, kCodeWindow, kCommandWindow,
                                     kWatchWindow, kWatchWindow + 1, kWatchWindow + 2,
                                     kWatchWindow + 3, kWatchWindow + 4, kWatchWindow + 5,
                                     kWatchWindow + 6, kWatchWindow + 7, kHistoryWindow,
                                     kIoWindow, -1, kCode1Window};

enum class Shape { kBox, kPlay, kArrow, kStop, kLetters };
struct Picture {
  int id;
  Shape shape;
  QRgb colour;
  // Read only for kLetters; the other shapes leave it empty.
  const char* letters;
};
// The pictures: a shape in a colour, or one or two letters on a coloured tile.
constexpr Picture kPictures[] = {
    {406, Shape::kLetters, 0xFF2060C0, "L"},   {407, Shape::kLetters, 0xFF2080E0, "RL"},
    {411, Shape::kPlay, 0xFF10A030, ""},       {413, Shape::kArrow, 0xFF2070D0, ""},
    {414, Shape::kLetters, 0xFF2070D0, "S"},   {415, Shape::kLetters, 0xFF2070D0, "R"},
    {416, Shape::kStop, 0xFFD02020, ""},       {422, Shape::kLetters, 0xFF806000, "W"},
    {423, Shape::kLetters, 0xFF806000, "I"},   {419, Shape::kLetters, 0xFFC0A000, "?"},
    {420, Shape::kBox, 0xFF606060, ""},        {400, Shape::kLetters, 0xFFC04080, "C"},
    {403, Shape::kLetters, 0xFF404040, "A"},   {482, Shape::kLetters, 0xFF008080, "F"},
    {483, Shape::kLetters, 0xFF008080, "N"},   {447, Shape::kLetters, 0xFF604080, "M"},
    {424, Shape::kLetters, 0xFF507050, "1"},   {425, Shape::kLetters, 0xFF507050, "2"},
    {426, Shape::kLetters, 0xFF507050, "3"},   {24361, Shape::kLetters, 0xFF505090, "Ca"},
    {24362, Shape::kLetters, 0xFF505090, "Ti"}, {409, Shape::kLetters, 0xFF906030, "P"},
    {410, Shape::kLetters, 0xFF906030, "Cp"},  {402, Shape::kLetters, 0xFF606060, "T"},
    {405, Shape::kLetters, 0xFF606060, "Rs"},  {445, Shape::kLetters, 0xFF207070, "SD"},
    {486, Shape::kLetters, 0xFF2040A0, "H"},   {24310, Shape::kLetters, 0xFF802020, "X"},
    {543, Shape::kLetters, 0xFF304080, "Cd"},  {542, Shape::kLetters, 0xFF304080, "Cm"},
    {531, Shape::kLetters, 0xFF304080, "W"},   {532, Shape::kLetters, 0xFF304080, "M"},
    {533, Shape::kLetters, 0xFF304080, "R"},   {534, Shape::kLetters, 0xFF304080, "S"},
    {535, Shape::kLetters, 0xFF304080, "L"},   {536, Shape::kLetters, 0xFF304080, "T"},
    {537, Shape::kLetters, 0xFF304080, "B"},   {538, Shape::kLetters, 0xFF304080, "Me"},
    {539, Shape::kLetters, 0xFF304080, "H"},   {541, Shape::kLetters, 0xFF304080, "IO"},
    {544, Shape::kLetters, 0xFF304080, "C1"},
};

// 0 means the tool bar and any other number the window bar, here and in SideOf.
TVNControlBar* BarOf(int bar) { return bar == 0 ? Bars.tool_bar : Bars.window_bar; }
bool& SideOf(int bar) { return bar == 0 ? Bars.tool_bar_at_left : Bars.window_bar_at_left; }

// The gap is a plain fixed-size widget. The action that addWidget returns belongs to the bar, so
// RebuildToolBar deletes it, and its commandId of -1 makes Entries() report a separator.
QAction* AddSeparator(QToolBar* bar) {
  auto* gap = new QWidget(bar);
  gap->setFixedSize(kSeparatorWidth, kSeparatorWidth);
  QAction* action = bar->addWidget(gap);
  action->setProperty("commandId", -1);
  return action;
}

// A button for an id without a command of this program: no picture, nothing enables it.
QAction* UnknownCommandAction(QToolBar* bar, int id) {
  auto* action = new QAction(bar);
  action->setObjectName(QStringLiteral("command%1").arg(id));
  action->setProperty("commandId", id);
  action->setEnabled(false);
  return action;
}

// A further button of a command already on the bar: a bar shows an action once however often
// it is added, so the repeat is an action of the bar's own that shows what the command's shows
// (picture, texts, enabled and checked state) and runs the command.
QAction* RepeatedCommandAction(QToolBar* bar, QAction* command) {
  auto* repeat = new QAction(bar);
  repeat->setObjectName(command->objectName());
  repeat->setProperty("commandId", command->property("commandId"));
  // Captures both actions by pointer. The connection below has the command as sender and the
  // repeat as context, so Qt drops it when either one is destroyed.
  auto mirror = [repeat, command] {
    repeat->setIcon(command->icon());
    repeat->setText(command->text());
    repeat->setToolTip(command->toolTip());
    repeat->setStatusTip(command->statusTip());
    repeat->setCheckable(command->isCheckable());
    repeat->setChecked(command->isChecked());
    repeat->setEnabled(command->isEnabled());
  };
  mirror();
  QObject::connect(command, &QAction::changed, repeat, mirror);
  // Clicks go from the repeat to the command, and state comes back only through the command's
  // changed signal, so the two do not trigger each other in a loop.
  QObject::connect(repeat, &QAction::triggered, command, [command] { command->trigger(); });
  return repeat;
}

void AddCommand(QToolBar* bar, int id, int picture_id) {
  FrameCommands* commands = FrameCommands::Get();
  QAction* action = commands ? commands->action(id) : nullptr;
  // The tool bar takes only ids listed in ToolBarButtons, a limit the window bar does not have.
  // The comparison needs Bars.tool_bar to be set before the bar is filled.
  if (!action || (bar == Bars.tool_bar && !IsToolBarButton(id))) {
    action = UnknownCommandAction(bar, id);
  } else {
    // An icon the action already has is kept, unless the caller asks for a picture under another
    // id. The icon is set on the shared action, so it also appears wherever else that action is
    // shown.
    if (action->icon().isNull() || picture_id != id) {
      QIcon icon = CommandPicture(picture_id);
      if (!icon.isNull()) action->setIcon(icon);
    }
    // Must be tested before addAction, since afterwards the bar would contain the action in any
    // case.
    if (bar->actions().contains(action)) action = RepeatedCommandAction(bar, action);
  }
  bar->addAction(action);
  if (QWidget* button = bar->widgetForAction(action)) {
    button->setObjectName(QStringLiteral("button%1").arg(id));
    button->setFixedSize(kPictureSize + 8, kPictureSize + 8);
    // Sends the button's events through TVNControlBar::eventFilter, which holds back tool tips
    // according to the hint mode. Buttons have to be found here because the bar creates them
    // itself in addAction.
    button->installEventFilter(bar);
  }
}

// Also serves to move a bar that is already docked: QMainWindow takes it out of its old area when
// it is added to the new one.
void Dock(QMainWindow* frame, TVNControlBar* bar, bool at_left) {
  bar->setOrientation(at_left ? Qt::Vertical : Qt::Horizontal);
  frame->addToolBar(at_left ? Qt::LeftToolBarArea : Qt::TopToolBarArea, bar);
}

}  // namespace

bool IsToolBarButton(int id) {
  // The sign test is needed because the list itself contains the markers -1 and -2, which would
  // otherwise be found as buttons.
  return id >= 0 && std::find(ToolBarButtons.begin(), ToolBarButtons.end(), id) !=
                        ToolBarButtons.end();
}

// Draws the picture for an id from kPictures. An unknown id gives a null icon, which AddCommand
// tests for so that it does not overwrite an action's icon with nothing.
QIcon CommandPicture(int id) {
  const Picture* picture = nullptr;
  for (const Picture& p : kPictures)
    if (p.id == id) picture = &p;
  if (!picture) return QIcon();
  QPixmap pixmap(kPictureSize, kPictureSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor colour = QColor::fromRgba(picture->colour);
  switch (picture->shape) {
    case Shape::kPlay: {
      QPainterPath path;
      // A triangle pointing right, with its tip at (14, 8) and its upright edge at x = 3.
      path.moveTo(3, 2);
      path.lineTo(14, 8);
      path.lineTo(3, 14);
      path.closeSubpath();
      painter.fillPath(path, colour);
      break;
    }
    case Shape::kArrow:
      painter.setPen(QPen(colour, 2));
      // A line to the right and then down, with two short strokes meeting at the arrow's tip (12,
      // 13).
      painter.drawLine(3, 4, 12, 4);
      painter.drawLine(12, 4, 12, 13);
      painter.drawLine(9, 10, 12, 13);
      painter.drawLine(15, 10, 12, 13);
      break;
    // The 10-pixel square leaves 3 pixels free on each side of the 16-pixel picture.
    case Shape::kStop: painter.fillRect(3, 3, 10, 10, colour); break;
    case Shape::kBox:
      painter.setPen(QPen(colour, 1));
      // A one-pixel pen makes this outline 14 pixels wide and high, from 1 to 14, which matches
      // the height of the filled strip at its left.
      painter.drawRect(1, 1, 13, 13);
      painter.fillRect(1, 1, 4, 14, colour);
      break;
    case Shape::kLetters: {
      painter.setPen(Qt::NoPen);
      painter.setBrush(colour);
      // The half-pixel inset keeps the antialiased edge of the tile inside the pixmap.
      painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
      QFont font = painter.font();
      // Two letters get the smaller size so that they fit the same tile as one.
      font.setPixelSize(std::strlen(picture->letters) > 1 ? 8 : 11);
      font.setBold(true);
      painter.setFont(font);
      painter.setPen(Qt::white);
      painter.drawText(QRect(0, 0, kPictureSize, kPictureSize), Qt::AlignCenter,
                       QString::fromLatin1(picture->letters));
      break;
    }
  }
  return QIcon(pixmap);
}

TVNControlBar::TVNControlBar(QMainWindow* frame, int window_id)
    : QToolBar(frame), window_id_(window_id) {
  setObjectName(window_id == kToolBarWindowId ? "toolBar" : "windowBar");
  // The user cannot drag or float the bar, so its side changes through ToggleBarSide, which keeps
  // the flag in Bars in step.
  setMovable(false);
  setFloatable(false);
  setAllowedAreas(Qt::TopToolBarArea | Qt::LeftToolBarArea);
  setIconSize(QSize(kPictureSize, kPictureSize));
  QFont font = this->font();
  font.setPointSize(10);
  setFont(font);
  // Its View item is the frame's own command, not the library's toggle.
  toggleViewAction()->setVisible(false);
}

// Returning true swallows the tool tip event before the button sees it. HintMode is read at each
// event, so a new mode works without rebuilding the buttons.
bool TVNControlBar::eventFilter(QObject* watched, QEvent* event) {
  // The buttons' tips show only in hint mode 2.
  if (event->type() == QEvent::ToolTip && HintMode != 2) return true;
  return QToolBar::eventFilter(watched, event);
}

// Gives the ids in the order shown, separators as -1. An action without the commandId property
// would come out as 0.
std::vector<int> TVNControlBar::Entries() const {
  std::vector<int> entries;
  for (QAction* action : actions()) entries.push_back(action->property("commandId").toInt());
  return entries;
}

void RebuildToolBar() {
  TVNControlBar* bar = Bars.tool_bar;
  if (!bar) return;
  // actions() returns its list by value, so removing actions inside the loop does not disturb the
  // iteration.
  for (QAction* action : bar->actions()) {
    bar->removeAction(action);
    // The bar's own separators and unknown buttons go; the commands' actions stay with the menus.
    if (action->parent() == bar) delete action;
  }
  // The slot limit comes first, so a definition that fills all its slots without an end mark is
  // not read past its last one.
  for (int i = 0; i < kToolBarSlots && ToolBarDefinition[i] != kToolBarEnd; ++i) {
    int id = ToolBarDefinition[i];
    if (id == kToolBarSeparator) {
      AddSeparator(bar);
    } else {
      AddCommand(bar, id, id);
    }
  }
  bar->update();
}

// The order matters: Bars.tool_bar is assigned before RebuildToolBar, which returns at once on
// null, and the View items are set last, from the visibility the bars have by then.
void CreateFrameBars(QMainWindow* frame) {
  Bars.tool_bar_at_left = (BarOptions & kToolBarAtLeft) != 0;
  Bars.window_bar_at_left = (BarOptions & kWindowBarAtLeft) != 0;
  Bars.tool_bar = new TVNControlBar(frame, kToolBarWindowId);
  Dock(frame, Bars.tool_bar, Bars.tool_bar_at_left);
  RebuildToolBar();
  Bars.window_bar = new TVNControlBar(frame, kWindowBarWindowId);
  Dock(frame, Bars.window_bar, Bars.window_bar_at_left);
  for (int id : kWindowBarEntries) {
    if (id == -1) {
      AddSeparator(Bars.window_bar);
    } else {
      // The side button of the window bar borrows the picture of the tool bar's side command; the
      // other buttons use the picture of their own id.
      AddCommand(Bars.window_bar, id, id == kWindowBarSide ? kToolBarSide : id);
    }
  }
  Bars.tool_bar->setVisible((BarOptions & kToolBarShown) != 0);
  Bars.window_bar->setVisible((BarOptions & kWindowBarShown) != 0);
  ApplyHintMode();
  if (FrameCommands* commands = FrameCommands::Get()) {
    commands->SetViewChecked(kToolBarView, BarVisible(0));
    commands->SetViewChecked(kWindowBarView, BarVisible(1));
  }
}

bool BarVisible(int bar) {
  TVNControlBar* b = BarOf(bar);
  // isHidden() gives the bar's own state. isVisible() would also be false while the frame around
  // it is not shown, as during start-up.
  return b && !b->isHidden();
}

// The View item is set even when the bar does not exist.
void SetBarVisible(int bar, bool visible) {
  if (TVNControlBar* b = BarOf(bar)) b->setVisible(visible);
  if (FrameCommands* commands = FrameCommands::Get())
    commands->SetViewChecked(bar == 0 ? kToolBarView : kWindowBarView, visible);
}

void ToggleBarSide(int bar) {
  TVNControlBar* b = BarOf(bar);
  if (!b) return;
  auto* frame = qobject_cast<QMainWindow*>(b->parentWidget());
  // Both states are read before docking, because they could no longer be told afterwards.
  const bool tool_shown = BarVisible(0);
  const bool window_shown = BarVisible(1);
  // The flag flips even if the parent is not a QMainWindow; only the docking is left out then.
  SideOf(bar) = !SideOf(bar);
  if (frame) Dock(frame, b, SideOf(bar));
  // Docking again may show the bar: each keeps the visibility it had.
  if (Bars.tool_bar) Bars.tool_bar->setVisible(tool_shown);
  if (Bars.window_bar) Bars.window_bar->setVisible(window_shown);
}

// Publishes the mode as a property on the bars that exist; the buttons stay icon-only in each
// mode, and the tips are decided in eventFilter.
void ApplyHintMode() {
  for (TVNControlBar* bar : {Bars.tool_bar, Bars.window_bar}) {
    if (!bar) continue;
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setProperty("hintMode", HintMode);
    bar->updateGeometry();
  }
}

// All four pointers are written without a null test. A bar that does not exist is reported as not
// shown, with its side still taken from the flag in Bars.
void CollectBarState(bool* tool_shown, bool* tool_left, bool* window_shown, bool* window_left) {
  *tool_shown = BarVisible(0);
  *tool_left = Bars.tool_bar_at_left;
  *window_shown = BarVisible(1);
  *window_left = Bars.window_bar_at_left;
}
