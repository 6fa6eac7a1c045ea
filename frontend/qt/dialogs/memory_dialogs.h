// The Memory window's dialogs: the address dialog (103 "ｱﾄﾞﾚｽ指定") and the data-entry dialog
// (104 "ﾃﾞｰﾀ設定"). They keep their boxes' lists in the window's two text holders (addresses and
// values) and hand the texts to the window through the callbacks they are given, which run the
// engine; the dialogs see nothing of it.
#pragma once
#include <QDialog>
#include <functional>
#include <string>

#include "frontend/qt/dialogs/dialog_base.h"

class QComboBox;
class QLineEdit;

inline constexpr int kMemoryAddressHelpTopic = 1066;
inline constexpr int kMemoryEnterHelpTopic = 1027;

// The address dialog: combo box 100 "ｱﾄﾞﾚｽ(&A)" over the address holder and edit 101
// "表示列数(&C)", which opens with the window's units per line. OK puts the address on top of
// its history and hands "address,units" to `show`; the dialog closes with OK only when that
// answers true (the window shows the address), else it stays open with the texts.
class MemAdrDialog : public QDialog {
 public:
  using ShowFunction = std::function<bool(const std::string& text)>;
  MemAdrDialog(QWidget* frame, ComboHistory* addresses, int units, ShowFunction show);

  void accept() override;
  QComboBox* address_box() const { return address_box_; }
  QLineEdit* units_edit() const { return units_edit_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* frame_;
  ComboHistory* addresses_;
  ShowFunction show_;
  QComboBox* address_box_;
  QLineEdit* units_edit_;
};

// The data-entry dialog: combo box 100 "ｱﾄﾞﾚｽ(&A)" over the address holder and combo box 102
// "ﾃﾞｰﾀ(&D)" over the value holder, filled with the texts the holders carry. OK hands the address
// and the value to `enter`; when it answers true it has put the next address and that
// address's value into its two outputs, which the boxes then show (the value box taking the
// focus), and the dialog stays open for the next value. Cancel ends it.
class MemEnterDialog : public QDialog {
 public:
  using EnterFunction = std::function<bool(const std::string& address, const std::string& value,
                                           std::string* next_address, std::string* next_value)>;
  MemEnterDialog(QWidget* frame, ComboHistory* addresses, ComboHistory* values,
                 EnterFunction enter);

  void accept() override;
  QComboBox* address_box() const { return address_box_; }
  QComboBox* value_box() const { return value_box_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* frame_;
  ComboHistory* addresses_;
  ComboHistory* values_;
  EnterFunction enter_;
  QComboBox* address_box_;
  QComboBox* value_box_;
  std::string remembered_address_;
  std::string remembered_value_;
};

// Modal runs: true when the address dialog ended with OK.
bool RunMemAdrDialog(QWidget* frame, ComboHistory* addresses, int units,
                     MemAdrDialog::ShowFunction show);
void RunMemEnterDialog(QWidget* frame, ComboHistory* addresses, ComboHistory* values,
                       MemEnterDialog::EnterFunction enter);
