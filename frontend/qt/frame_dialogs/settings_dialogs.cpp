// The execution-mode dialog and the font dialog.
#include "frontend/qt/frame_dialogs/settings_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "frontend/qt/dialogs/dialog_base.h"
#include "frontend/window_side/engine_session.h"

namespace {

constexpr uint16_t kModeBits = 0x000F;
constexpr uint16_t kSwitchBits = 0x00F0;

}  // namespace

TOptDlg::TOptDlg(QWidget* frame) : QDialog(frame), frame_(frame) {
  setObjectName(QStringLiteral("TOptDlg"));
  setWindowTitle(QStringLiteral("各種状態の設定"));
  setModal(true);
  auto* group = new QGroupBox(QStringLiteral("実行ﾓｰﾄﾞ(&M)"), this);
  group->setObjectName(QStringLiteral("100"));
  auto* group_layout = new QVBoxLayout(group);
  // An exclusive group of its own, so that no radio is checked for a mode of 3 or more.
  auto* radios = new QButtonGroup(this);
  static constexpr const char* kLabels[3] = {"ﾓｰﾄﾞ0(&0)", "ﾓｰﾄﾞ1(&1)", "ﾓｰﾄﾞ2(&2)"};
  for (int n = 0; n < 3; ++n) {
    modes_[n] = new QRadioButton(QString::fromUtf8(kLabels[n]), group);
    modes_[n]->setObjectName(QString::number(103 - n));
    radios->addButton(modes_[n], n);
    group_layout->addWidget(modes_[n]);
  }
  case_sensitive_ = new QCheckBox(QStringLiteral("大文字/小文字判別(&C)"), this);
  case_sensitive_->setObjectName(QStringLiteral("105"));

  const DialogButtons dialog_buttons = MakeDialogButtons(this, [] { return kOptionModeHelpTopic; });
  QHBoxLayout* buttons = DialogButtonRow(dialog_buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(case_sensitive_);
  layout->addLayout(buttons);

  const int stored = EngineSession::ExecutionOptions() & kModeBits;
  if (stored < 3) modes_[stored]->setChecked(true);
  case_sensitive_->setChecked(EngineSession::CaseSensitiveSymbols() != 0);
}

void TOptDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CenterDialogOnFrame(this, frame_);
}

void TOptDlg::accept() {
  // With no radio checked (a stored mode of 3 or more) the stored mode stays.
  uint16_t& options = EngineSession::ExecutionOptions();
  uint16_t mode = options & kModeBits;
  for (uint16_t n = 0; n < 3; ++n)
    if (modes_[n]->isChecked()) mode = n;
  options = static_cast<uint16_t>(mode | (options & kSwitchBits));
  EngineSession::CaseSensitiveSymbols() = case_sensitive_->isChecked() ? 1 : 0;
  QDialog::accept();
}

bool RunOptionModeDialog(QWidget* frame) {
  TOptDlg dialog(frame);
  return dialog.exec() == QDialog::Accepted;
}

TFontDlg::TFontDlg(QWidget* frame, const QFont& current, std::function<bool(const QFont&)> fixed)
    : TFontChooser(frame, current, std::move(fixed)), frame_(frame) {}

void TFontDlg::showEvent(QShowEvent* event) {
  TFontChooser::showEvent(event);
  CenterDialogOnFrame(this, frame_);
}

bool RunFontDialog(QWidget* frame, const QFont& current,
                   const std::function<bool(const QFont&)>& fixed, QFont* chosen) {
  TFontDlg dialog(frame, current, fixed);
  if (dialog.exec() != QDialog::Accepted || dialog.faces()->count() == 0) return false;
  *chosen = dialog.chosen();
  return true;
}

TFileLoadVNDialog::TFileLoadVNDialog(QWidget* frame, const QString& title,
                                     const QString& directory)
    : QFileDialog(frame, title, directory), frame_(frame) {
  // The program's own dialog (never the desktop's), with the help button every dialog of the
  // program has; there is no help file, and the help says so in a box over the dialog.
  setOption(QFileDialog::DontUseNativeDialog);
  if (auto* box = findChild<QDialogButtonBox*>()) {
    QPushButton* help = box->addButton(QStringLiteral("ﾍﾙﾌﾟ(&H)"), QDialogButtonBox::HelpRole);
    help->setObjectName(QString::number(kIdHelp));
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, [] { OpenDialogHelp(0); });
  }
}

void TFileLoadVNDialog::showEvent(QShowEvent* event) {
  QFileDialog::showEvent(event);
  CenterDialogOnFrame(this, frame_);
}
