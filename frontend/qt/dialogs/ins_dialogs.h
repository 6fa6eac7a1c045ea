// The data inspector's input dialogs: the element range (101 "範囲指定") and a new value for the
// cursor line (102 "ﾃﾞｰﾀ変更").
//
// Each has one combo box (100) over a history of its own that lasts for the whole run. OK puts
// the text on top of the history and hands it to the inspector's operation; the dialog closes
// with OK only when the operation took the text, and stays open otherwise so that the user can
// correct it (the engine's status message says why it was refused).
#pragma once
#include <QDialog>
#include <QString>
#include <functional>
#include <string>

#include "frontend/qt/dialogs/dialog_base.h"

class QComboBox;

inline constexpr int kInsRngHelpTopic = 1031;
inline constexpr int kInsChgHelpTopic = 1024;

// The inspector's operation on the text (CP932): true when it took it.
using InspectorTextOperation = std::function<bool(const std::string& text)>;

// The histories of the two dialogs.
ComboHistory& InsRngHistory();
ComboHistory& InsChgHistory();

// What the two dialogs share.
class InspectorInputDialog : public QDialog {
 public:
  InspectorInputDialog(QWidget* frame, const QString& object_name, const QString& title,
                       const QString& label, int help_topic, ComboHistory* history,
                       const std::string& text, InspectorTextOperation operation);
  void accept() override;
  QComboBox* text_box() const { return text_box_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* frame_;
  ComboHistory* history_;
  InspectorTextOperation operation_;
  QComboBox* text_box_;
};

// The range: "first,last" or a single index, preset with the inspector's range.
class InsRngDialog : public InspectorInputDialog {
 public:
  InsRngDialog(QWidget* frame, const std::string& range, InspectorTextOperation set_range);
};

// The new value of the cursor line's expression, from an empty text.
class InsChgDialog : public InspectorInputDialog {
 public:
  InsChgDialog(QWidget* frame, InspectorTextOperation change_value);
};

// Modal runs: true for OK.
bool RunInsRngDialog(QWidget* frame, const std::string& range, InspectorTextOperation set_range);
bool RunInsChgDialog(QWidget* frame, InspectorTextOperation change_value);
