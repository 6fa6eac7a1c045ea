// The tool-bar customising dialog and the about box.
#include "frontend/qt/frame_dialogs/custom_dialog.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "frontend/project/window_settings.h"
#include "frontend/window_side/engine_session.h"
#include "frontend/qt/window_dump/window_dump.h"
#include "frontend/qt/dialogs/dialog_base.h"
#include "frontend/qt/frame/frame_bars.h"
#include "frontend/qt/frame/menu_commands.h"
#include "frontend/qt/text/cp932_text.h"

namespace {

// Edits the tool-bar definition as list items, each carrying its command id under Qt::UserRole and
// its label as text. The delegate paints from these two values, and the ids are read back from the
// items. Focus events reach ListFocused, which records the list in use; together with
// SelectionMoved it sets the enabled buttons and the description. ToolBarDefinition stays
// untouched until accept copies the list into it, and RunToolBarDialog then rebuilds the bar. The
// about box fills its labels from the session's texts.
constexpr int kIdDescription = 100;
constexpr int kIdButtonList = 101;
constexpr int kIdDefinitionList = 102;
constexpr int kIdReset = 103;
constexpr int kIdAdd = 104;
constexpr int kIdDelete = 105;
constexpr int kIdUp = 106;
constexpr int kIdDown = 107;
constexpr int kFaceSize = 24;
constexpr int kPictureSize = 16;
constexpr int kSeparatorLabelX = 15;

// The face drawn behind each button's picture: a raised button.
const QPixmap& ButtonFace() {
  // Built on the first call and then kept, because a QPixmap needs the running application and
  // cannot be made during static initialisation.
  static const QPixmap face = [] {
    QPixmap pixmap(kFaceSize, kFaceSize);
    pixmap.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter painter(&pixmap);
    painter.setPen(Qt::white);
    // For a face of 24 pixels, white runs along the top and left from 0 to 22, grey along the
    // inner bottom and right at 22, and black along the outer edge at 23.
    painter.drawLine(0, 0, kFaceSize - 2, 0);
    painter.drawLine(0, 0, 0, kFaceSize - 2);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawLine(1, kFaceSize - 2, kFaceSize - 2, kFaceSize - 2);
    painter.drawLine(kFaceSize - 2, 1, kFaceSize - 2, kFaceSize - 2);
    painter.setPen(Qt::black);
    painter.drawLine(0, kFaceSize - 1, kFaceSize - 1, kFaceSize - 1);
    painter.drawLine(kFaceSize - 1, 0, kFaceSize - 1, kFaceSize - 1);
    return pixmap;
  }();
  return face;
}

// What the description shows for a list's selected item.
QString DescriptionOf(const QListWidgetItem* item) {
  // Without a selected item the empty string clears the description.
  if (!item) return QString();
  // A separator's item text has dashes around it, so the description uses the bare word instead.
  if (item->data(Qt::UserRole).toInt() != kToolBarSeparator) return item->text();
  return EngineSession::JapaneseMessages() ? QStringLiteral("ｾﾊﾟﾚｰﾀ") : QStringLiteral("Separator");
}

}  // namespace

int ButtonIndex(int id) {
  // The size is tested first, so a table without an end mark is not read past its last element.
  for (size_t i = 0; i < ToolBarButtons.size() && ToolBarButtons[i] != kToolBarEnd; ++i)
    if (ToolBarButtons[i] == id) return static_cast<int>(i);
  return 1;
}

QString ToolItemLabel(int id) {
  if (id == kToolBarSeparator)
    return EngineSession::JapaneseMessages() ? QStringLiteral("- ｾﾊﾟﾚｰﾀ -")
                                             : QStringLiteral("- Separator -");
  return CommandHintOf(id).short_text;
}

void TToolItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  const QPalette& palette = option.palette;
  const QColor back = palette.color(selected ? QPalette::Highlight : QPalette::Button);
  const QColor text = palette.color(selected ? QPalette::HighlightedText : QPalette::ButtonText);
  const QRect r = option.rect;
  // The view uses one painter for its items, so the pen set here must not carry over to the next
  // one.
  painter->save();
  painter->fillRect(r, back);
  painter->setPen(text);
  // The id, not the label, decides the branch, as the separator's label depends on the message
  // language.
  const int id = index.data(Qt::UserRole).toInt();
  const QString label = index.data(Qt::DisplayRole).toString();
  if (id == kToolBarSeparator) {
    painter->drawText(QRect(r.left() + kSeparatorLabelX, r.top(), r.width(), r.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, label);
  } else {
    const QPixmap& face = ButtonFace();
    painter->drawPixmap(r.left() + 2, r.top() + 2, face);
    painter->drawText(QRect(r.left() + face.width() + 5, r.top(), r.width(), r.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, label);
    // An id the table does not offer shows the Load button's picture.
    QIcon picture = CommandPicture(ToolBarButtons[static_cast<size_t>(ButtonIndex(id))]);
    // The face starts 2 pixels inside the row and the picture 4, so the picture lies 2 pixels
    // within the face's top left corner.
    painter->drawPixmap(r.left() + 4, r.top() + 4, picture.pixmap(kPictureSize, kPictureSize));
  }
  if (selected) {
    // Drawn for the selected item whether or not the list has the focus; the focus state is set by
    // hand because the style expects it in the option.
    QStyleOptionFocusRect focus;
    focus.rect = r.adjusted(0, 0, -1, -1);
    focus.state = QStyle::State_HasFocus;
    focus.backgroundColor = back;
    QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter);
  }
  painter->restore();
}

QSize TToolItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  // The fixed height must stay the same constant that keyPressEvent divides by to get the rows of
  // a page.
  return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kToolItemHeight);
}

TToolListBox::TToolListBox(TCustomDialog* dialog, bool definition)
    : VNListBox(dialog), dialog_(dialog), definition_(definition) {
  setObjectName(QString::number(definition ? kIdDefinitionList : kIdButtonList));
  // The view does not take ownership of a delegate, so the list is made its parent and deletes it.
  setItemDelegate(new TToolItemDelegate(this));
  // Lets the view measure one item for all of them, which holds as long as sizeHint gives one
  // height.
  setUniformItemSizes(true);
}

void TToolListBox::InsertId(int row, int id) {
  auto* item = new QListWidgetItem(ToolItemLabel(id));
  item->setData(Qt::UserRole, id);
  // A negative row or one past the end appends; a row equal to the count appends as well. The list
  // then owns the item.
  if (row < 0 || row > count()) row = count();
  insertItem(row, item);
}

int TToolListBox::IdAt(int row) const {
  QListWidgetItem* it = item(row);
  // A row without an item gives the end mark, which is not the id of a button.
  return it ? it->data(Qt::UserRole).toInt() : kToolBarEnd;
}

void TToolListBox::keyPressEvent(QKeyEvent* event) {
  int key = event->key();
  // The keypad flag is dropped so that Ctrl with a keypad key still compares equal to Ctrl alone.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  if (mods == Qt::ControlModifier) {
    // Ctrl+G is turned into Delete before the WordStarKey lookup; a result of 0 there leaves the
    // key as it was.
    if (key == Qt::Key_G) key = Qt::Key_Delete;
    else if (int replaced = WordStarKey(key)) key = replaced;
  }
  // The paging needs at least one item: with none, the upper bound of the clamp would be -1, below
  // its lower bound.
  if (count() > 0) {
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
      // A viewport 300 pixels high gives 10 rows. At least one row is used, so the keys still move
      // in a very low list.
      const int page = std::max(1, viewport()->height() / kToolItemHeight);
      const int row = std::max(0, currentRow());
      // Page Up from row 4 with a page of 10 gives -6, which becomes row 0.
      setCurrentRow(std::clamp(key == Qt::Key_PageUp ? row - page : row + page, 0, count() - 1));
      event->accept();
      return;
    }
    if (key == Qt::Key_Delete && definition_) {
      dialog_->Delete();
      event->accept();
      return;
    }
  }
  if (key != event->key()) {
    // A translated key is sent on as a new event without modifiers, so the list sees a plain key
    // instead of one with Ctrl.
    QKeyEvent moved(QEvent::KeyPress, key, Qt::NoModifier, QString(), event->isAutoRepeat(),
                    static_cast<quint16>(event->count()));
    QListWidget::keyPressEvent(&moved);
    // The caller looks at the original event, so it must show whether the replacement was
    // accepted.
    event->setAccepted(moved.isAccepted());
    return;
  }
  QListWidget::keyPressEvent(event);
}

void TToolListBox::focusInEvent(QFocusEvent* event) {
  dialog_->ListFocused(this);
  VNListBox::focusInEvent(event);
}

TCustomDialog::TCustomDialog(QWidget* frame) : QDialog(frame), frame_(frame) {
  setObjectName(QStringLiteral("TCustomDialog"));
  setWindowTitle(QStringLiteral("ﾂｰﾙﾊﾞｰ設定"));
  setModal(true);
  buttons_ = new TToolListBox(this, false);
  definition_ = new TToolListBox(this, true);
  description_ = new QLabel(this);
  description_->setObjectName(QString::number(kIdDescription));
  auto* buttons_label = new QLabel(QStringLiteral("ﾎﾞﾀﾝ(&B)"), this);
  buttons_label->setBuddy(buttons_);
  auto* definition_label = new QLabel(QStringLiteral("ﾂｰﾙﾊﾞｰ(&T)"), this);
  definition_label->setBuddy(definition_);

  // Ties each command's id and label to its method; the order of the table is the order of the
  // buttons from top to bottom.
  struct Command {
    int id;
    const char* label;
    void (TCustomDialog::*run)();
  };
  static constexpr Command kCommands[] = {
      {kIdAdd, "追加(&A) ->", &TCustomDialog::Add},
      {kIdDelete, "<- 削除(&D)", &TCustomDialog::Delete},
      {kIdUp, "上へ(&U)", &TCustomDialog::Up},
      {kIdDown, "下へ(&N)", &TCustomDialog::Down},
      {kIdReset, "ﾘｾｯﾄ(&R)", &TCustomDialog::Reset},
  };
  auto* middle = new QVBoxLayout;
  middle->addStretch(1);
  for (const Command& command : kCommands) {
    QPushButton* button = MakeDialogButton(this, command.id, QString::fromUtf8(command.label));
    // The member pointer is copied into the lambda, as the click comes long after the loop has
    // ended.
    connect(button, &QPushButton::clicked, this, [this, run = command.run] { (this->*run)(); });
    middle->addWidget(button);
  }
  middle->addStretch(1);
  const DialogButtons dialog_buttons = MakeDialogButtons(this, [] { return kToolBarHelpTopic; });

  auto* lists = new QGridLayout;
  lists->addWidget(buttons_label, 0, 0);
  lists->addWidget(buttons_, 1, 0);
  lists->addLayout(middle, 1, 1);
  lists->addWidget(definition_label, 0, 2);
  lists->addWidget(definition_, 1, 2);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(description_, 1);
  bottom->addWidget(dialog_buttons.ok);
  bottom->addWidget(dialog_buttons.cancel);
  bottom->addWidget(dialog_buttons.help);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lists, 1);
  layout->addLayout(bottom);
  resize(560, 420);

  for (size_t i = 0; i < ToolBarButtons.size() && ToolBarButtons[i] != kToolBarEnd; ++i)
    buttons_->InsertId(-1, ToolBarButtons[i]);
  // Stops at the end mark or after the last slot, whichever comes first.
  for (int i = 0; i < kToolBarSlots && ToolBarDefinition[i] != kToolBarEnd; ++i)
    definition_->InsertId(-1, ToolBarDefinition[i]);
  // The row changes just below arrive while in_use_ is still null, and SelectionMoved returns at
  // once for them.
  connect(buttons_, &QListWidget::currentRowChanged, this, [this] { SelectionMoved(); });
  connect(definition_, &QListWidget::currentRowChanged, this, [this] { SelectionMoved(); });
  buttons_->setCurrentRow(0);
  if (definition_->count() > 0) definition_->setCurrentRow(0);
  buttons_->setFocus();
  // The dialog is not shown yet, so setFocus brings no focus event at this point; the call sets
  // in_use_ and the buttons' first state.
  ListFocused(buttons_);
}

void TCustomDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CenterDialogOnFrame(this, frame_);
}

QPushButton* TCustomDialog::command_button(int id) const {
  // Finds the button by its id as object name and gives null if there is none. The methods below
  // use the result unchecked, so their ids must be among kCommands.
  return findChild<QPushButton*>(QString::number(id));
}

std::vector<int> TCustomDialog::DefinitionIds() const {
  std::vector<int> ids;
  for (int row = 0; row < definition_->count(); ++row) ids.push_back(definition_->IdAt(row));
  return ids;
}

// Enables the buttons by list first; SelectionMoved then refines this by row. With the definition
// in use at row 0, Up is enabled here and disabled again there.
void TCustomDialog::ListFocused(TToolListBox* list) {
  in_use_ = list;
  const bool definition = list == definition_;
  const bool selected = definition_->currentRow() >= 0;
  command_button(kIdAdd)->setEnabled(!definition);
  command_button(kIdDelete)->setEnabled(definition && selected);
  command_button(kIdUp)->setEnabled(definition && selected);
  command_button(kIdDown)->setEnabled(definition && selected);
  SelectionMoved();
}

void TCustomDialog::SelectionMoved() {
  if (!in_use_) return;
  description_->setText(DescriptionOf(in_use_->currentItem()));
  // Up and Down follow the definition's selection while it is the list in use.
  if (in_use_ == definition_) {
    const int row = definition_->currentRow();
    // With 5 entries, row 0 allows Down alone, row 4 allows Up alone, and row -1 allows neither.
    command_button(kIdUp)->setEnabled(row > 0);
    command_button(kIdDown)->setEnabled(row >= 0 && row < definition_->count() - 1);
    command_button(kIdDelete)->setEnabled(row >= 0);
  }
}

void TCustomDialog::Add() {
  const int offered = buttons_->currentRow();
  if (offered < 0) return;
  // The definition's slots hold kMaxToolBarEntries ids and the end mark.
  if (definition_->count() >= kMaxToolBarEntries) {
    Beep();
    return;
  }
  const int selected = definition_->currentRow();
  // With row 2 selected the button goes in at row 3; without a selection it goes to the end.
  const int row = selected >= 0 ? selected + 1 : definition_->count();
  // The id is copied and the offered item stays, so the same button or separator can be added more
  // than once.
  definition_->InsertId(row, buttons_->IdAt(offered));
  // The new entry becomes the selected one, so repeated additions line up in the order they were
  // made.
  definition_->setCurrentRow(row);
}

void TCustomDialog::Delete() {
  const int row = definition_->currentRow();
  // The last remaining entry is kept, so this command cannot empty the definition.
  if (row < 0 || definition_->count() <= 1) return;
  // takeItem hands the item over to the caller, which has to delete it.
  delete definition_->takeItem(row);
  if (definition_->count() == 0) {
    command_button(kIdDelete)->setEnabled(false);
    return;
  }
  // The same row now holds the following entry. After deleting row 4 of 5 there is none, and row 3
  // is selected.
  definition_->setCurrentRow(std::min(row, definition_->count() - 1));
  // The row number may be the same as before and then sends no signal, although the smaller count
  // can change whether Down is possible.
  SelectionMoved();
}

// The id is read before the item is deleted. The target row counts after the removal: moving row 3
// to 4 in a list of 5 inserts at the end of the remaining 4.
void TCustomDialog::Move(int from, int to) {
  const int id = definition_->IdAt(from);
  delete definition_->takeItem(from);
  definition_->InsertId(to, id);
  definition_->setCurrentRow(to);
  SelectionMoved();
}

void TCustomDialog::Up() {
  const int row = definition_->currentRow();
  if (row > 0) Move(row, row - 1);
}

void TCustomDialog::Down() {
  const int row = definition_->currentRow();
  if (row >= 0 && row < definition_->count() - 1) Move(row, row + 1);
}

void TCustomDialog::Reset() {
  // Clearing also drops the selection, so the first row is selected again after the refill. The
  // stored definition does not change until OK.
  definition_->clear();
  for (size_t i = 0; i < ToolBarDefault.size() && ToolBarDefault[i] != kToolBarEnd; ++i)
    definition_->InsertId(-1, ToolBarDefault[i]);
  definition_->setCurrentRow(0);
}

void TCustomDialog::accept() {
  // The limit leaves a slot for the end mark. Slots behind the mark keep their old ids, which the
  // constructor's loop does not reach.
  const int count = std::min(definition_->count(), kMaxToolBarEntries);
  for (int row = 0; row < count; ++row) ToolBarDefinition[row] = definition_->IdAt(row);
  ToolBarDefinition[count] = kToolBarEnd;
  QDialog::accept();
}

bool RunToolBarDialog(QWidget* frame) {
  TCustomDialog dialog(frame);
  if (dialog.exec() != QDialog::Accepted) return false;
  // Needed after OK because accept changes just the stored ids, not the bar on the screen.
  RebuildToolBar();
  return true;
}

TAboutDlg::TAboutDlg(QWidget* frame) : QDialog(frame), frame_(frame) {
  setObjectName(QStringLiteral("TAboutDlg"));
  setWindowTitle(QStringLiteral("VANTRELについて"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  const struct {
    int id;
    std::string text;
  } kTexts[] = {
      {100, EngineSession::ProductName()},
      {101, EngineSession::FileVersion()},
      {102, EngineSession::Copyright()},
  };
  for (const auto& entry : kTexts) {
    auto* label = new QLabel(entry.id == 100 ? QStringLiteral("VANTREL") : QString(), this);
    label->setObjectName(QString::number(entry.id));
    // The session's texts are CP932 bytes and need converting before Qt can show them.
    if (!entry.text.empty()) label->setText(FromCp932(entry.text));
    layout->addWidget(label, 0, Qt::AlignHCenter);
  }
  QPushButton* ok = MakeDialogButton(this, kIdOk, QStringLiteral("OK"));
  // As the default button it also answers the Enter key.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &TAboutDlg::accept);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
}

// Gives null for an id that none of the labels carries.
QLabel* TAboutDlg::text(int id) const { return findChild<QLabel*>(QString::number(id)); }

void TAboutDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CenterDialogOnFrame(this, frame_);
}

void RunAboutDialog(QWidget* frame) {
  TAboutDlg dialog(frame);
  dialog.exec();
}
