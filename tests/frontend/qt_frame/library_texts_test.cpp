// The widget library's own texts in the program's language, and the load dialog's help button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <vector>

#include "frontend/qt/app/tmdi_app.h"
#include "frontend/qt/dialogs/dialog_base.h"
#include "frontend/qt/frame_dialogs/settings_dialogs.h"
#include "tests/frontend/qt/recording_dialog_help.h"

namespace {

QString CancelButtonText() {
  QMessageBox box(QMessageBox::Question, QStringLiteral("VANTREL"), QStringLiteral("?"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  return box.button(QMessageBox::Cancel)->text();
}

QString FileNameLabelText() {
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  auto* label = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
  return label ? label->text() : QString();
}

// Whatever the locale the test runs in, the boxes' standard buttons and the file dialog's labels
// are the library's Japanese ones once the program has installed its translation.
TEST(LibraryTextsTest, StandardButtonsAndTheFileDialogSpeakJapanese) {
  // Without the translation the library's texts are its English ones (the set-up is real).
  ASSERT_EQ(CancelButtonText(), QStringLiteral("Cancel"));
  ASSERT_EQ(FileNameLabelText(), QStringLiteral("File &name:"));

  QTranslator* translator = InstallWidgetLibraryTranslation();
  ASSERT_NE(translator, nullptr) << "qtbase_ja is not installed (scripts/setup.sh installs it)";
  EXPECT_EQ(CancelButtonText(), QStringLiteral("キャンセル"));
  QString label = FileNameLabelText();
  EXPECT_NE(label, QStringLiteral("File &name:"));
  EXPECT_TRUE(label.contains(QStringLiteral("ファイル"))) << label.toStdString();

  QCoreApplication::removeTranslator(translator);
  delete translator;
  EXPECT_EQ(CancelButtonText(), QStringLiteral("Cancel"));
}

// The load dialog has the help button of every dialog; it opens the dialog help, which says that
// there is no help file.
TEST(LibraryTextsTest, TheLoadDialogsHelpButtonOpensTheDialogHelp) {
  qttest::RecordingDialogHelp help_opened;
  {
    TFileLoadVNDialog dialog(nullptr, QString::fromUtf8("ﾛｰﾄﾞ"), QString());
    auto* help = dialog.findChild<QPushButton*>(QString::number(kIdHelp));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->text(), QString::fromUtf8("ﾍﾙﾌﾟ(&H)"));
    auto* box = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->buttonRole(help), QDialogButtonBox::HelpRole);
    help->click();
    EXPECT_EQ(help_opened.topics, std::vector<int>{0});
    EXPECT_FALSE(dialog.isVisible());
  }
}

}  // namespace
