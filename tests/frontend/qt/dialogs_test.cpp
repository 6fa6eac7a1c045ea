// The find dialog and the list dialogs on the offscreen screen: their openings, the WordStar keys
// of their list box, what OK, Enter, Esc and a double click answer, the histories and the centring.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QtGlobal>
#include <string>
#include <vector>

#include "frontend/qt/dialogs/dialog_base.h"
#include "frontend/qt/dialogs/find_dialog.h"
#include "frontend/qt/dialogs/ins_dialogs.h"
#include "frontend/qt/dialogs/list_dialogs.h"
#include "frontend/qt/dialogs/memory_dialogs.h"
#include "frontend/qt/dialogs/vn_list_box.h"
#include "frontend/qt/dialogs/watch_dialog.h"
#include "platform/text_encoding.h"
#include "tests/frontend/qt/recording_dialog_help.h"

namespace {

std::string Cells(const char* utf8) { return vplatform::Utf8ToCp932(utf8); }

// Runs `act` on the modal dialog once it is up (the run itself blocks in its own loop).
// A dialog still up a few seconds later is cancelled, so that a test fails instead of hanging;
// that guard goes with the dialog, so that it never reaches into a later test.
void WhenModalIsUp(std::function<void(QWidget*)> act) {
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    act(modal);
    QDialog* dialog = qobject_cast<QDialog*>(modal);
    if (!dialog) return;
    QTimer::singleShot(5000, dialog, [dialog] {
      if (dialog->isVisible()) {
        ADD_FAILURE() << "the dialog did not close";
        dialog->done(-1);
      }
    });
  });
}

TEST(DialogCentring, TheDialogIsCentredOverTheFrameAndKeptOnTheScreen) {
  struct Case {
    QRect frame;
    QSize dialog;
    QPoint expected;
  } cases[] = {
      {{100, 100, 800, 600}, {200, 100}, {400, 350}},
      {{0, 0, 301, 201}, {100, 100}, {100, 50}},        // (301-100)/2 rounds down
      {{-500, -400, 300, 200}, {200, 100}, {0, 0}},     // negative becomes 0
      {{1100, 900, 400, 300}, {300, 200}, {980, 824}},  // ends at the screen's edges
      {{0, 0, 100, 100}, {400, 300}, {0, 0}},           // a dialog wider than the frame
  };
  for (const Case& c : cases)
    EXPECT_EQ(CenteredDialogPosition(c.frame, c.dialog, QSize(1280, 1024)), c.expected)
        << c.frame.x() << "," << c.frame.y();
}

TEST(ComboHistories, AnEqualEntryMovesToTheTopAndThe31stPushesOutTheOldest) {
  QComboBox box;
  box.setEditable(true);
  std::string text;
  for (int i = 1; i <= 30; ++i) {
    box.setEditText(QString::number(i));
    AddComboHistory(&box, &text);
  }
  ASSERT_EQ(box.count(), 30);
  EXPECT_EQ(box.itemText(29), QStringLiteral("1"));
  box.setEditText(QStringLiteral("5"));
  AddComboHistory(&box, &text);
  EXPECT_EQ(box.count(), 30) << "the same text twice keeps one entry";
  EXPECT_EQ(box.itemText(0), QStringLiteral("5"));
  EXPECT_EQ(box.findText(QStringLiteral("5")), 0);
  box.setEditText(QStringLiteral("new"));
  AddComboHistory(&box, &text);
  EXPECT_EQ(box.count(), 30);
  EXPECT_EQ(box.itemText(0), QStringLiteral("new"));
  EXPECT_EQ(box.findText(QStringLiteral("1")), -1) << "the oldest is gone";
  EXPECT_EQ(text, "new");
}

TEST(ComboHistories, NoHistoryBoxCompletesWhatIsTyped) {
  // A history entry that begins with the typed text stays an offer: what is typed is what the
  // box holds, so Enter never takes an entry that only began like it.
  uint16_t word = 1;
  std::string text;
  ComboHistory addresses, values;
  FindDialog find(nullptr, &word, &text);
  InsWatchString watch(nullptr, 0, &text);
  InsRngDialog range(nullptr, "", [](const std::string&) { return true; });
  InsChgDialog change(nullptr, [](const std::string&) { return true; });
  MemAdrDialog address(nullptr, &addresses, 16, [](const std::string&) { return true; });
  MemEnterDialog entry(nullptr, &addresses, &values,
                       [](const std::string&, const std::string&, std::string*, std::string*) {
                         return true;
                       });
  int boxes = 0;
  // (The breakpoint dialog's address box is the frame dialogs' test's.)
  for (QDialog* dialog :
       std::initializer_list<QDialog*>{&find, &watch, &range, &change, &address, &entry}) {
    for (QComboBox* box : dialog->findChildren<QComboBox*>()) {
      ++boxes;
      const std::string where = dialog->objectName().toStdString() + " box " +
                                box->objectName().toStdString();
      box->clear();
      box->addItem(QStringLiteral("100880,21"));
      box->addItem(QStringLiteral("1008"));
      box->setEditText(QString());
      ASSERT_EQ(box->count(), 2) << where;
      dialog->show();
      box->lineEdit()->setFocus();
      QTest::keyClicks(box->lineEdit(), QStringLiteral("100880"));
      EXPECT_EQ(box->currentText().toStdString(), "100880") << where;
      EXPECT_FALSE(box->lineEdit()->hasSelectedText()) << where;
      dialog->hide();
    }
  }
  EXPECT_EQ(boxes, 7) << "every history box was tried";
}

TEST(ComboHistories, ATextIsCutTo29BytesWithoutSplittingADoubleByteCharacter) {
  QComboBox box;
  box.setEditable(true);
  std::string text;
  // 28 ASCII bytes and a double-byte character: 30 bytes, and the character does not fit.
  box.setEditText(QString(28, QLatin1Char('a')) + QStringLiteral("漢"));
  AddComboHistory(&box, &text);
  EXPECT_EQ(text, std::string(28, 'a'));
  box.setEditText(QString(27, QLatin1Char('b')) + QStringLiteral("漢"));
  AddComboHistory(&box, &text);
  EXPECT_EQ(text, std::string(27, 'b') + Cells("漢"));
}

class FindDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { FindHistory() = ComboHistory{}; }
  void TearDown() override { FindHistory() = ComboHistory{}; }
};

TEST_F(FindDialogTest, OpeningFollowsTheDirectionWordAndClearsIt) {
  struct Case {
    uint16_t word;
    bool start_enabled;
    bool end_checked;
  } cases[] = {
      {0x0001, true, true},
      {0x0000, true, false},
      {0x8001, false, true},  // bit 15: only towards the end
      {0x8000, false, false},
  };
  for (const Case& c : cases) {
    uint16_t word = c.word;
    std::string text;
    FindDialog dialog(nullptr, &word, &text);
    EXPECT_TRUE(dialog.towards_end()->isEnabled()) << c.word;
    EXPECT_EQ(dialog.towards_start()->isEnabled(), c.start_enabled) << c.word;
    EXPECT_EQ(dialog.towards_end()->isChecked(), c.end_checked) << c.word;
    EXPECT_EQ(dialog.towards_start()->isChecked(), !c.end_checked) << c.word;
    EXPECT_EQ(word, 0) << c.word;
  }
}

TEST_F(FindDialogTest, OkSetsTheDirectionAndRemembersTheTextAnEmptyOkIsCancel) {
  uint16_t word = 1;
  std::string text;
  WhenModalIsUp([](QWidget* modal) {
    auto* box = modal->findChild<QComboBox*>(QStringLiteral("100"));
    ASSERT_NE(box, nullptr);
    box->lineEdit()->insert(QStringLiteral("検索"));  // typed through the input method
    QTest::keyClicks(box->lineEdit(), QStringLiteral("abc"));
    modal->findChild<QRadioButton*>(QStringLiteral("102"))->setChecked(true);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
  });
  EXPECT_TRUE(RunFindDialog(nullptr, &word, &text));
  EXPECT_EQ(text, Cells("検索abc"));
  EXPECT_EQ(word, 0) << "towards the start";
  EXPECT_EQ(FindDialogText(), Cells("検索abc"));

  // The next opening shows the remembered text; towards the end this time.
  word = 0;
  WhenModalIsUp([](QWidget* modal) {
    auto* box = modal->findChild<QComboBox*>(QStringLiteral("100"));
    EXPECT_EQ(box->currentText(), QStringLiteral("検索abc"));
    modal->findChild<QRadioButton*>(QStringLiteral("103"))->setChecked(true);
    modal->findChild<QPushButton*>(QStringLiteral("1"))->click();
  });
  EXPECT_TRUE(RunFindDialog(nullptr, &word, &text));
  EXPECT_EQ(word, 1);

  // Empty text and OK: Cancel.
  word = 1;
  WhenModalIsUp([](QWidget* modal) {
    modal->findChild<QComboBox*>(QStringLiteral("100"))->setEditText(QString());
    modal->findChild<QPushButton*>(QStringLiteral("1"))->click();
  });
  EXPECT_FALSE(RunFindDialog(nullptr, &word, &text));
  EXPECT_EQ(FindDialogText(), "");

  // Esc: Cancel, the direction word stays cleared.
  word = 1;
  WhenModalIsUp([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
  EXPECT_FALSE(RunFindDialog(nullptr, &word, &text));
  EXPECT_EQ(word, 0);
}

TEST(VNListBoxKeys, TheWordStarKeysMoveTheSelectionAsTheCursorKeysDo) {
  VNListBox list;
  for (int i = 0; i < 40; ++i) list.addItem(QString::number(i));
  list.resize(200, 10 * list.sizeHintForRow(0) + 2 * list.frameWidth());
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  list.setCurrentRow(20);
  // Each WordStar key against its cursor key, both from row 20.
  struct Case {
    int letter;
    int cursor;
  } cases[] = {{Qt::Key_E, Qt::Key_Up},
               {Qt::Key_X, Qt::Key_Down},
               {Qt::Key_R, Qt::Key_PageUp},
               {Qt::Key_C, Qt::Key_PageDown}};
  for (const Case& c : cases) {
    list.setCurrentRow(20);
    QTest::keyClick(&list, static_cast<Qt::Key>(c.cursor));
    int by_cursor = list.currentRow();
    list.setCurrentRow(20);
    QTest::keyClick(&list, static_cast<Qt::Key>(c.letter), Qt::ControlModifier);
    EXPECT_EQ(list.currentRow(), by_cursor) << c.letter;
    EXPECT_NE(list.currentRow(), 20) << c.letter;
    ASSERT_EQ(list.selectedItems().size(), 1);
    EXPECT_EQ(list.selectedItems().front(), list.currentItem()) << "the selection moved too";
  }
  // Other Ctrl keys and the plain letters are not moves.
  list.setCurrentRow(20);
  QTest::keyClick(&list, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(list.currentRow(), 20);
}

TEST(ListDialogs, TheModuleDialogSelectsTheCurrentAndAnswersThePositionOrNothing) {
  std::vector<std::string> names = {"alpha.c", "beta.c", Cells("日本.c"), "gamma.c"};
  {
    ModuleDialog dialog(nullptr, names, 2);
    ASSERT_EQ(dialog.list()->count(), 4);
    EXPECT_EQ(dialog.list()->item(2)->text(), QStringLiteral("日本.c"));
    EXPECT_EQ(dialog.list()->currentRow(), 2);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ﾓｼﾞｭｰﾙ"));
  }
  // Enter after moving down with Ctrl+X.
  WhenModalIsUp([](QWidget* modal) {
    auto* list = modal->findChild<QListWidget*>(QStringLiteral("100"));
    QTest::keyClick(list, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_Return);
  });
  EXPECT_EQ(RunModuleDialog(nullptr, names, 2), std::optional<int>(3));
  // Esc.
  WhenModalIsUp([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
  EXPECT_EQ(RunModuleDialog(nullptr, names, 2), std::nullopt);
  // A double click on a row.
  WhenModalIsUp([](QWidget* modal) {
    auto* list = modal->findChild<QListWidget*>(QStringLiteral("100"));
    QRect row = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  });
  EXPECT_EQ(RunModuleDialog(nullptr, names, 0), std::optional<int>(1));
}

TEST(ListDialogs, AHistoryIsNumberedDownToOneWithTheLastSelectedAndAnswersTheEntry) {
  std::vector<std::string> entries = {"g main", "l demo/demo.elf", "bp hanoi", "d 0", "t"};
  HistSymExtDialog dialog(nullptr, true, entries);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ｺﾏﾝﾄﾞ履歴"));
  ASSERT_EQ(dialog.list()->count(), 5);
  EXPECT_EQ(dialog.list()->item(0)->text(), QStringLiteral("  5: g main"));
  EXPECT_EQ(dialog.list()->item(4)->text(), QStringLiteral("  1: t"));
  EXPECT_EQ(dialog.list()->currentRow(), 4);

  WhenModalIsUp([](QWidget* modal) {
    auto* list = modal->findChild<QListWidget*>(QStringLiteral("100"));
    QTest::keyClick(list, Qt::Key_E, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_E, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_Enter);
  });
  EXPECT_EQ(RunHistSymExtDialog(nullptr, true, entries), std::optional<std::string>("bp hanoi"));
  WhenModalIsUp([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
  EXPECT_EQ(RunHistSymExtDialog(nullptr, true, entries), std::nullopt);
}

TEST(ListDialogs, AThousandthHistoryEntryComesBackWithoutItsWiderNumber) {
  // "%3d: " is six characters wide from 1000 on: the entry, not the shown text, is answered.
  std::vector<std::string> entries(1000, "x");
  entries[0] = "first";
  HistSymExtDialog dialog(nullptr, true, entries);
  EXPECT_EQ(dialog.list()->item(0)->text(), QStringLiteral("1000: first"));
  WhenModalIsUp([](QWidget* modal) {
    auto* list = modal->findChild<QListWidget*>(QStringLiteral("100"));
    list->setCurrentRow(0);
    modal->findChild<QPushButton*>(QStringLiteral("1"))->click();
  });
  EXPECT_EQ(RunHistSymExtDialog(nullptr, true, entries), std::optional<std::string>("first"));
}

TEST(ListDialogs, ASymbolListIsShownAsItIsWithTheFirstSelected) {
  std::vector<std::string> entries = {"hanoi", "main", "move_disk"};
  HistSymExtDialog dialog(nullptr, false, entries);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ｼﾝﾎﾞﾙ拡張"));
  EXPECT_EQ(dialog.list()->item(1)->text(), QStringLiteral("main"));
  EXPECT_EQ(dialog.list()->currentRow(), 0);
  WhenModalIsUp([](QWidget* modal) {
    auto* list = modal->findChild<QListWidget*>(QStringLiteral("100"));
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);  // a page down: the last
    QTest::keyClick(list, Qt::Key_Return);
  });
  EXPECT_EQ(RunHistSymExtDialog(nullptr, false, entries),
            std::optional<std::string>("move_disk"));
}

TEST(DialogHelp, EachHelpButtonOpensItsTopic) {
  qttest::RecordingDialogHelp help;
  uint16_t word = 1;
  std::string text;
  FindDialog find(nullptr, &word, &text);
  ModuleDialog modules(nullptr, {"a.c"}, 0);
  HistSymExtDialog history(nullptr, true, {"g"});
  HistSymExtDialog symbols(nullptr, false, {"main"});
  for (QDialog* dialog : std::initializer_list<QDialog*>{&find, &modules, &history, &symbols})
    dialog->findChild<QPushButton*>(QStringLiteral("9"))->click();
  EXPECT_EQ(help.topics, (std::vector<int>{kFindHelpTopic, kModuleHelpTopic, kHistoryHelpTopic,
                                           kSymbolHelpTopic}));
  EXPECT_EQ(help.topics, (std::vector<int>{1076, 1073, 1009, 1012}));
}

std::vector<std::string> g_logged_errors;
void KeepLoggedErrors(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtCriticalMsg) g_logged_errors.push_back(text.toStdString());
}

// A help button pressed before any help is installed is a wiring fault, never a quiet no-op: a
// debug build stops on it, any other build logs it.
TEST(DialogHelp, AHelpRequestWithNoHelpInstalledIsAFault) {
  DialogHelp* before = InstallDialogHelp(nullptr);
  uint16_t word = 1;
  std::string text;
  FindDialog find(nullptr, &word, &text);
  QPushButton* button = find.findChild<QPushButton*>(QStringLiteral("9"));
  ASSERT_NE(button, nullptr);
  g_logged_errors.clear();
  QtMessageHandler previous = qInstallMessageHandler(KeepLoggedErrors);
  EXPECT_DEBUG_DEATH(button->click(), "no dialog help installed");
  qInstallMessageHandler(previous);
#ifdef NDEBUG
  EXPECT_EQ(g_logged_errors,
            std::vector<std::string>{"no dialog help installed: help topic 1076 not opened"});
#endif
  {
    // The same button reaches a help once one is installed, and the one before comes back.
    qttest::RecordingDialogHelp help;
    button->click();
    EXPECT_EQ(help.topics, std::vector<int>{kFindHelpTopic});
  }
  EXPECT_EQ(InstallDialogHelp(before), nullptr);
}

}  // namespace
