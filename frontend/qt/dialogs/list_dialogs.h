// The list dialogs the engine asks for: the module list (dialog 105 "ﾓｼﾞｭｰﾙ", for the
// source-file choice) and the command-history or symbol-completion list (dialog 113 "ｺﾏﾝﾄﾞ履歴"
// or "ｼﾝﾎﾞﾙ拡張"). Both are modal, centred over the frame, and answer through their request:
// OK or a double click chooses the selected entry, Cancel and Esc choose nothing.
#pragma once
#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "frontend/qt/dialogs/vn_list_box.h"

inline constexpr int kModuleHelpTopic = 1073;
inline constexpr int kHistoryHelpTopic = 1009;
inline constexpr int kSymbolHelpTopic = 1012;

// A dialog with one VNListBox (control 100) over OK, Cancel and Help. The chosen row is
// result_row(), -1 until OK or a double click.
class ListChoiceDialog : public QDialog {
 public:
  ListChoiceDialog(QWidget* frame, const QString& object_name, const QString& title,
                   const QString& label, int help_topic);

  VNListBox* list() const { return list_; }
  int result_row() const { return result_row_; }
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* frame_;
  VNListBox* list_;
  int result_row_ = -1;
};

// The module dialog: the module names (CP932) in display order with the current module's
// position selected.
class ModuleDialog : public ListChoiceDialog {
 public:
  ModuleDialog(QWidget* frame, const std::vector<std::string>& names, int current);
};

// The history or symbol list: history entries are numbered count down to 1 ("%3d: %s") with
// the last one selected; symbols are listed as they are with the first one selected.
class HistSymExtDialog : public ListChoiceDialog {
 public:
  HistSymExtDialog(QWidget* frame, bool history, const std::vector<std::string>& entries);
  // The entry of the chosen row as the engine gave it (without the number), or nothing.
  std::optional<std::string> chosen() const;

 private:
  std::vector<std::string> entries_;
};

// Modal runs: the chosen position or entry, nothing for Cancel.
std::optional<int> RunModuleDialog(QWidget* frame, const std::vector<std::string>& names,
                                   int current);
std::optional<std::string> RunHistSymExtDialog(QWidget* frame, bool history,
                                               const std::vector<std::string>& entries);
