// The tool-bar customising dialog (112) with its owner-drawn lists, and the about box (100).
//
// The left list offers every button of ToolBarButtons, the right one is the tool-bar definition;
// Add copies the offered button behind the definition's selection, Delete, Up and Down work on
// the definition, Reset brings back ToolBarDefault, OK writes the definition into
// ToolBarDefinition with its end mark (the frame then rebuilds the bar). The definition holds at
// most kMaxToolBarEntries buttons: Add beeps beyond them.
#pragma once
#include <QDialog>
#include <QPixmap>
#include <QStyledItemDelegate>

#include "frontend/qt/dialogs/vn_list_box.h"

class QLabel;
class QPushButton;

inline constexpr int kToolBarHelpTopic = 1015;
inline constexpr int kToolItemHeight = 30;

// The position of `id` in ToolBarButtons; 1 (the Load button) for an id it does not offer.
int ButtonIndex(int id);
// The label of a list item: the command's, "- Separator -" (or "- ｾﾊﾟﾚｰﾀ -") for -1.
QString ToolItemLabel(int id);

class TCustomDialog;

// The owner-drawn list: items 30 pixels high, each a button face with the button's picture and
// its label, or a separator's label; the selected item in the highlight colours with a focus
// rectangle. Ctrl+E, X, R, C move the selection as Up, Down, Page Up, Page Down; Ctrl+G and
// Delete delete the definition's selected button; Page Up and Page Down move by a list's height.
class TToolListBox : public VNListBox {
 public:
  TToolListBox(TCustomDialog* dialog, bool definition);
  bool is_definition() const { return definition_; }
  // Adds an item for `id` at `row` (-1: at the end).
  void InsertId(int row, int id);
  int IdAt(int row) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  TCustomDialog* dialog_;
  bool definition_;
};

// Paints the items of a TToolListBox.
class TToolItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class TCustomDialog : public QDialog {
 public:
  explicit TCustomDialog(QWidget* frame);

  // Commands 104 Add, 105 Delete, 106 Up, 107 Down, 103 Reset.
  void Add();
  void Delete();
  void Up();
  void Down();
  void Reset();
  void accept() override;

  TToolListBox* buttons() const { return buttons_; }
  TToolListBox* definition() const { return definition_; }
  QLabel* description() const { return description_; }
  QPushButton* command_button(int id) const;
  // The ids of the definition list in order (-1 a separator).
  std::vector<int> DefinitionIds() const;
  // A list took the focus: Add, Delete, Up and Down are enabled for it, and the description
  // follows its selection.
  void ListFocused(TToolListBox* list);
  TToolListBox* list_in_use() const { return in_use_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SelectionMoved();
  void Move(int from, int to);

  QWidget* frame_;
  TToolListBox* buttons_;
  TToolListBox* definition_;
  QLabel* description_;
  TToolListBox* in_use_ = nullptr;  // the list that last had the focus
};

// Runs the dialog; true for OK (ToolBarDefinition then holds the new definition).
bool RunToolBarDialog(QWidget* frame);

// The about box: product name (100), version (101) and legal notice (102) of VersionTexts; a
// text that is missing leaves its control's text as it was.
class TAboutDlg : public QDialog {
 public:
  explicit TAboutDlg(QWidget* frame);
  QLabel* text(int id) const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* frame_;
};

void RunAboutDialog(QWidget* frame);
