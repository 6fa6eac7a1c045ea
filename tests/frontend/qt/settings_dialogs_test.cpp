// The colour dialog, the tool-bar customising dialog and the about box on the offscreen screen:
// which entries they open on, what their controls change, and what OK writes into the window
// settings and the tool-bar definition.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/window_side.h"
#include "frontend/project/window_settings.h"
#include "frontend/qt/bridge/qt_window_services.h"
#include "frontend/qt/window_dump/window_dump.h"
#include "frontend/qt/dialogs/dialog_base.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame/frame_bars.h"
#include "frontend/qt/frame/frame_menus.h"
#include "frontend/qt/frame/menu_commands.h"
#include "frontend/qt/frame_dialogs/color_dialog.h"
#include "frontend/qt/frame_dialogs/custom_dialog.h"
#include "frontend/qt/frame_dialogs/dialog_hooks.h"
#include "frontend/qt/frame_dialogs/input_dialogs.h"
#include "frontend/qt/windows/history_window.h"
#include "tests/frontend/qt/recording_dialog_help.h"
#include "tests/frontend/qt_frame/command_services_double.h"

namespace {

// Distinct colours for every record: record r's colour A, B and C.
int32_t ColourOf(int record, int c) { return 0x010101 * (record + 1) + (c << 20); }

// Every record starts with three colours of its own, so a value written to the wrong record or the
// wrong component shows up as a mismatch. The low byte is the record number plus one and the third
// hex pair from the right also carries the component: record 3 holds 0x040404, 0x140404 and
// 0x240404.
class ColourDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSettings();
    for (int record = 0; record < kColourRecords; ++record) {
      WindowSettings[record].colour_a = ColourOf(record, 0);
      WindowSettings[record].colour_b = ColourOf(record, 1);
      WindowSettings[record].colour_c = ColourOf(record, 2);
    }
    // TearDown puts this back, because the tests choose the dialog's opening entry by assigning
    // the global directly.
    saved_active_ = ActiveWindowIndex;
  }
  void TearDown() override {
    ActiveWindowIndex = saved_active_;
    ResetWindowSettings();
  }
  // Packs the bars in the order the settings use, bar 0 in the low byte: 0x56, 0x34 and 0x12 read
  // back as 0x123456.
  static int32_t BarsColour(const SetupColorDialog& dialog) {
    return dialog.bar(0)->value() | dialog.bar(1)->value() << 8 | dialog.bar(2)->value() << 16;
  }
  // The inverse of BarsColour. The bars move one after the other, so the dialog passes through two
  // mixed colours before the last setValue completes the requested one.
  static void SetBars(SetupColorDialog& dialog, int32_t colour) {
    for (int c = 0; c < 3; ++c) dialog.bar(c)->setValue((colour >> (8 * c)) & 0xFF);
  }
  uint16_t saved_active_ = 0;
};

// In these cases the entry is twice the record number, since each window has a background row
// followed by a text row. Window 13 is the exception: it opens on row 24 with kind 12, so its own
// colours are not edited directly.
TEST_F(ColourDialogTest, ItOpensOnTheActiveWindowsBackgroundWithCode1AsTheCodeWindow) {
  struct Case {
    uint16_t active;
    int entry;
    int kind;
  } cases[] = {{0, 0, 0}, {6, 12, 6}, {11, 22, 11}, {12, 24, 12}, {13, 24, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.active);
    // The index has to be set before the dialog is built, because the constructor picks the
    // opening entry from it.
    ActiveWindowIndex = c.active;
    SetupColorDialog dialog(nullptr);
    ASSERT_EQ(dialog.list()->count(), kColourEntries);
    EXPECT_EQ(dialog.list()->currentRow(), c.entry);
    EXPECT_EQ(dialog.kind(), c.kind);
    EXPECT_EQ(dialog.colour_index(), 0);
    EXPECT_EQ(BarsColour(dialog), ColourOf(c.kind, 0)) << "the bars hold colour A";
  }
  SetupColorDialog dialog(nullptr);
  EXPECT_EQ(dialog.list()->item(0)->text(), QStringLiteral("Watch Window"));
  EXPECT_EQ(dialog.list()->item(1)->text(), QStringLiteral("Watch Text"));
  EXPECT_EQ(dialog.list()->item(21)->text(), QStringLiteral("I/O text"));
  EXPECT_EQ(dialog.list()->item(25)->text(), QStringLiteral("Code Text"));
  EXPECT_EQ(dialog.list()->item(26)->text(), QStringLiteral("Code Line No."));
}

// For each case the first element of `after` names the colour the entry edits, and the rest are
// the copies OK makes from the code window's record 12 into records 13, 8 and 11.
TEST_F(ColourDialogTest, EachEntryEditsItsColourAndTheCodeWindowsPassToItsTwinAndTheThirdColour) {
  constexpr int32_t kChosen = 0x123456;
  struct Colour {
    int record, colour;
    int32_t value;  // kChosen, or the original colour of another record
  };
  // Record 12's original colours, which the copies still carry where the case did not edit them.
  // With entry 24 edited, record 13 gets the chosen colour A but record 12's old B and C.
  const int32_t code_a = ColourOf(12, 0), code_b = ColourOf(12, 1), code_c = ColourOf(12, 2);
  struct Case {
    int entry;
    std::vector<Colour> after;  // what OK changed; every other colour stays
  } cases[] = {
      {1, {{0, 1, kChosen}}},   // Watch Text
      {14, {{7, 0, kChosen}}},  // Memo Window
      // The code window's: Code-1 takes its three colours, History and Command its colour C.
      {24, {{12, 0, kChosen}, {13, 0, kChosen}, {13, 1, code_b}, {13, 2, code_c},
            {8, 2, code_c}, {11, 2, code_c}}},
      {25, {{12, 1, kChosen}, {13, 0, code_a}, {13, 1, kChosen}, {13, 2, code_c},
            {8, 2, code_c}, {11, 2, code_c}}},
      {26, {{12, 2, kChosen}, {13, 0, code_a}, {13, 1, code_b}, {13, 2, kChosen},
            {8, 2, kChosen}, {11, 2, kChosen}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // The previous case's OK wrote into WindowSettings, so the starting colours are laid down
    // again for each case. This also saves ActiveWindowIndex a second time, which does no harm
    // only while this test leaves that index alone.
    SetUp();
    SetupColorDialog dialog(nullptr);
    dialog.show();
    dialog.list()->setCurrentRow(c.entry);
    const Colour& edited = c.after[0];
    // Checks that selecting the row loaded the right colour into the bars before they are
    // overwritten; otherwise a wrong row could pass by receiving the chosen value.
    ASSERT_EQ(BarsColour(dialog), ColourOf(edited.record, edited.colour));
    SetBars(dialog, kChosen);
    // The edit is already in the dialog's working copy here, while WindowSettings is compared only
    // after the click on OK.
    EXPECT_EQ(dialog.working(edited.record).colour[edited.colour], kChosen);
    // The dialogs' buttons are found by object name, which is a number: "1" is OK, "2" Cancel and
    // "9" Help.
    dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
    for (int record = 0; record < kColourRecords; ++record) {
      const int32_t colours[3] = {WindowSettings[record].colour_a, WindowSettings[record].colour_b,
                                  WindowSettings[record].colour_c};
      for (int k = 0; k < 3; ++k) {
        // Each colour is expected to be its original unless the case lists it, so the loop also
        // catches a write to a record the case does not mention.
        int32_t expected = ColourOf(record, k);
        for (const Colour& changed : c.after)
          if (changed.record == record && changed.colour == k) expected = changed.value;
        EXPECT_EQ(colours[k], expected) << record << "," << k;
      }
    }
  }
}

// Entry 25 is used because its colour goes to two records on OK, 12 and 13, so both are checked
// for a leak after Cancel.
TEST_F(ColourDialogTest, CancelLeavesEveryColour) {
  SetupColorDialog dialog(nullptr);
  dialog.show();
  dialog.list()->setCurrentRow(25);
  SetBars(dialog, 0);
  // Without this check the test would also pass if the bars had never changed anything.
  ASSERT_EQ(dialog.working(12).colour[1], 0);
  dialog.findChild<QPushButton*>(QStringLiteral("2"))->click();
  EXPECT_EQ(WindowSettings[12].colour_b, ColourOf(12, 1));
  EXPECT_EQ(WindowSettings[13].colour_b, ColourOf(13, 1));
}

// The page step is 16 and the range 0 to 255, so 250 plus a page would be 266 and stops at 255,
// and 10 minus a page would be -6 and stops at 0.
TEST_F(ColourDialogTest, TheBarsStepByOneAndSixteenAndStopAtTheEnds) {
  struct Case {
    int from;
    QAbstractSlider::SliderAction action;
    int to;
  } cases[] = {
      {250, QAbstractSlider::SliderPageStepAdd, 255}, {10, QAbstractSlider::SliderPageStepSub, 0},
      {100, QAbstractSlider::SliderPageStepAdd, 116}, {100, QAbstractSlider::SliderPageStepSub, 84},
      {255, QAbstractSlider::SliderSingleStepAdd, 255}, {0, QAbstractSlider::SliderSingleStepSub, 0},
      {7, QAbstractSlider::SliderSingleStepAdd, 8},   {7, QAbstractSlider::SliderToMinimum, 0},
      {7, QAbstractSlider::SliderToMaximum, 255},
  };
  // With window 3 active the dialog opens on its colour A, so no row has to be selected before
  // working(3).colour[0] is examined.
  ActiveWindowIndex = 3;
  for (int component = 0; component < 3; ++component) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.from);
      // A new dialog for each case brings back the stored colour. Nothing is confirmed with OK, so
      // WindowSettings keeps the starting values throughout.
      SetupColorDialog dialog(nullptr);
      QScrollBar* bar = dialog.bar(component);
      ASSERT_EQ(bar->objectName(), QString::number(100 + component));
      bar->setValue(c.from);
      // triggerAction applies the bar's own step sizes and limits, which setValue with a computed
      // number would bypass.
      bar->triggerAction(c.action);
      EXPECT_EQ(bar->value(), c.to);
      // Red is the low byte of the colour, blue the high one; the other components stay.
      const int32_t expected = (ColourOf(3, 0) & ~(0xFF << (8 * component))) | c.to << (8 * component);
      // For example, moving the middle bar of 0x040404 from 100 to 116 (0x74) must give 0x047404.
      EXPECT_EQ(dialog.working(3).colour[0], expected);
    }
  }
}

// The dialog runs modally, so the changes from outside and the user's edit are both made by a
// timer callback inside its event loop.
TEST_F(ColourDialogTest, ALayoutChangeWhileTheDialogIsOpenSurvivesOk) {
  ActiveWindowIndex = 0;
  // Queued before RunColourDialog, which does not return until the dialog closes. A failed ASSERT
  // leaves only this callback, so the dialog then stays up until the second timer ends it.
  QTimer::singleShot(0, [] {
    auto* dialog = dynamic_cast<SetupColorDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // The heartbeat re-lays the windows: a new rectangle, and a layout's colours for record 5.
    WindowSettings[3].left = 123;
    WindowSettings[3].z_order = 9;
    WindowSettings[5].colour_a = 0x00ABCDEF;
    // Row 1 is record 0's colour B, 0x110101. Setting the low bar to 0x11 makes it 0x110111, which
    // is the value expected below.
    dialog->list()->setCurrentRow(1);
    dialog->bar(0)->setValue(0x11);
    dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
  });
  // A dialog still up a few seconds later is cancelled, so that the test fails instead of
  // hanging; the guard goes with the test, so that it never closes a later test's dialog.
  QObject guard;
  QTimer::singleShot(5000, &guard, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      ADD_FAILURE() << "the dialog did not close";
      qobject_cast<QDialog*>(modal)->done(-1);
    }
  });
  ASSERT_TRUE(RunColourDialog(nullptr));
  EXPECT_EQ(WindowSettings[0].colour_b, (ColourOf(0, 1) & ~0xFF) | 0x11) << "the edit arrived";
  EXPECT_EQ(WindowSettings[3].left, 123);
  EXPECT_EQ(WindowSettings[3].z_order, 9);
  // Record 5 changed after the dialog had opened. An OK that stored all the colours the dialog had
  // loaded would bring back the old one here.
  EXPECT_EQ(WindowSettings[5].colour_a, 0x00ABCDEF) << "a colour the dialog did not edit";
}

TEST_F(ColourDialogTest, TheSampleShowsTheColoursWithTheThirdRowInverted) {
  ActiveWindowIndex = 4;
  SetupColorDialog dialog(nullptr);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // Red is the low byte, so this is red 0x80, green 0x40 and blue 0x20. Each component of the
  // inverted row is 255 minus that: 0x7F, 0xBF and 0xDF.
  SetBars(dialog, 0x00204080);
  const QImage image = dialog.sample()->grab().toImage();
  // The test repeats the sample's layout: a caption one and a half font heights tall, then rows of
  // the fixed font's height. A change to the sample's layout has to be made here too.
  const int caption = QFontMetrics(dialog.sample()->font()).height() * 3 / 2;
  const int line = QFontMetrics(QFontDatabase::systemFont(QFontDatabase::FixedFont)).height();
  // The lowest point read lies in the fourth row, so the image must reach past it for pixelColor
  // to have a pixel there.
  ASSERT_GT(image.height(), caption + 4 * line);
  const int x = image.width() - 2;  // right of the text: the background
  EXPECT_EQ(image.pixelColor(x, caption / 2),
            dialog.palette().color(QPalette::Active, QPalette::Highlight));
  EXPECT_EQ(image.pixelColor(x, caption + line / 2), QColor(0x80, 0x40, 0x20));
  EXPECT_EQ(image.pixelColor(x, caption + 2 * line + line / 2), QColor(0x7F, 0xBF, 0xDF))
      << "the cursor row in the complement";
  EXPECT_EQ(image.pixelColor(x, caption + 3 * line + line / 2), QColor(0x80, 0x40, 0x20));
}

// The tool-bar dialog over a definition of `ids`.
class CustomDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_japanese_ = JapaneseMessages;
    ResetBeepCount();
  }
  void TearDown() override {
    JapaneseMessages = saved_japanese_;
    ResetWindowSettings();
  }
  // Every slot is set to the end marker first, so that a shorter definition leaves no tail of an
  // earlier one. The copy has no bound of its own: `ids` must be shorter than kToolBarSlots, so
  // that a marker remains behind it.
  static void Define(const std::vector<int>& ids) {
    for (int32_t& slot : ToolBarDefinition) slot = kToolBarEnd;
    for (size_t i = 0; i < ids.size(); ++i) ToolBarDefinition[i] = ids[i];
  }
  // Reads up to the first end marker, or through all slots if there is none. A separator is the
  // ordinary entry -1 and does not end the list.
  static std::vector<int> Definition() {
    std::vector<int> ids;
    for (int i = 0; i < kToolBarSlots && ToolBarDefinition[i] != kToolBarEnd; ++i)
      ids.push_back(ToolBarDefinition[i]);
    return ids;
  }
  // The item of `id` drawn selected or not, as the list draws it.
  static QImage DrawItem(TToolListBox* list, int id, bool selected) {
    // The first -1 is a position, meaning at the end, and not the separator's id. The temporary
    // item is therefore the last row, which is the one painted and then removed.
    list->InsertId(-1, id);
    QStyleOptionViewItem option;
    // initFrom fills in the rectangle and the state from the widget, so both must be assigned
    // after it or the requested selection would be lost.
    option.initFrom(list);
    option.rect = QRect(0, 0, 200, kToolItemHeight);
    option.state = selected ? QStyle::State_Selected : QStyle::State_None;
    // A new QImage has undefined pixels, so only areas the delegate paints can be compared.
    QImage image(200, kToolItemHeight, QImage::Format_ARGB32);
    QPainter painter(&image);
    list->itemDelegate()->paint(&painter, option, list->model()->index(list->count() - 1, 0));
    painter.end();
    // takeItem hands ownership of the item to the caller, so it is deleted here.
    delete list->takeItem(list->count() - 1);
    return image;
  }
  uint16_t saved_japanese_ = 1;
};

// The definition holds an id that is not among the buttons, 9999, and the dialog must keep it in
// place instead of dropping it.
TEST_F(CustomDialogTest, ItOffersEveryButtonAndShowsTheDefinition) {
  Define({406, -1, 411, 9999});
  TCustomDialog dialog(nullptr);
  ASSERT_EQ(dialog.buttons()->count(), 29);
  EXPECT_EQ(dialog.buttons()->IdAt(0), -1);
  EXPECT_EQ(dialog.buttons()->IdAt(28), 24310);
  EXPECT_EQ(dialog.DefinitionIds(), (std::vector<int>{406, -1, 411, 9999}));
  EXPECT_EQ(dialog.buttons()->currentRow(), 0);
  EXPECT_EQ(dialog.definition()->currentRow(), 0);
  EXPECT_EQ(dialog.definition()->item(0)->text(), QStringLiteral("ﾛｰﾄﾞ"));
  EXPECT_EQ(dialog.definition()->item(2)->text(), QStringLiteral("実行"));
  EXPECT_EQ(dialog.definition()->sizeHintForRow(0), kToolItemHeight);
}

TEST_F(CustomDialogTest, AddDeleteUpAndDownEditTheDefinitionAndOkWritesIt) {
  Define({406, 407, 411});
  TCustomDialog dialog(nullptr);
  // ButtonIndex turns a command id into its row in the button list, which is what Add takes its
  // button from.
  dialog.buttons()->setCurrentRow(ButtonIndex(416));
  dialog.definition()->setCurrentRow(0);
  dialog.Add();  // behind the selection, and selected
  EXPECT_EQ(dialog.DefinitionIds(), (std::vector<int>{406, 416, 407, 411}));
  EXPECT_EQ(dialog.definition()->currentRow(), 1);
  dialog.Down();
  EXPECT_EQ(dialog.DefinitionIds(), (std::vector<int>{406, 407, 416, 411}));
  EXPECT_EQ(dialog.definition()->currentRow(), 2);
  dialog.Up();
  dialog.Up();
  EXPECT_EQ(dialog.DefinitionIds(), (std::vector<int>{416, 406, 407, 411}));
  dialog.Up();  // the first stays
  EXPECT_EQ(dialog.DefinitionIds(), (std::vector<int>{416, 406, 407, 411}));
  dialog.definition()->setCurrentRow(3);
  dialog.Down();  // the last stays
  dialog.Delete();  // the last: the selection moves to the new last
  EXPECT_EQ(dialog.DefinitionIds(), (std::vector<int>{416, 406, 407}));
  EXPECT_EQ(dialog.definition()->currentRow(), 2);
  // Both the selection and the current row are cleared, so that Add finds no place to insert
  // behind and appends instead.
  dialog.definition()->clearSelection();
  dialog.definition()->setCurrentRow(-1);
  dialog.buttons()->setCurrentRow(0);
  dialog.Add();  // nothing selected in the definition: a separator at the end
  EXPECT_EQ(dialog.DefinitionIds(), (std::vector<int>{416, 406, 407, -1}));
  dialog.accept();
  EXPECT_EQ(Definition(), (std::vector<int>{416, 406, 407, -1}));
  // The old definition had three entries and the new one has four, so OK must also place the end
  // marker behind the longer list.
  EXPECT_EQ(ToolBarDefinition[4], kToolBarEnd);
}

TEST_F(CustomDialogTest, DeletingStopsAtTheLastItemAndResetThenOkGivesTheDefault) {
  Define({406, 407, 411});
  TCustomDialog dialog(nullptr);
  // The selection starts on the first row and stays there as items go: 406 is deleted, then 407,
  // and the third call finds only 411 and does nothing.
  for (int i = 0; i < 3; ++i) dialog.Delete();
  EXPECT_EQ(dialog.DefinitionIds(), (std::vector<int>{411})) << "the last item stays";
  dialog.Reset();
  EXPECT_EQ(dialog.definition()->currentRow(), 0);
  dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
  // The default table includes its end marker, which Definition leaves out, so the last element is
  // dropped before the comparison.
  std::vector<int> expected(ToolBarDefault.begin(), ToolBarDefault.end() - 1);
  ASSERT_EQ(ToolBarDefault.back(), kToolBarEnd);
  EXPECT_EQ(Definition(), expected);
  // The ids are also written out, so that a change to the default table itself is noticed, which
  // the comparison with that table cannot do.
  EXPECT_EQ(Definition(), (std::vector<int>{406, 407, -1, 411, 413, 414, 415, 416, -1, 422, 423,
                                            -1, 419, -1, 420}));
}

TEST_F(CustomDialogTest, TheDefinitionHoldsSixtyThreeButtonsAndAddBeepsBeyondThem) {
  // One entry short of the limit, so the first Add must succeed silently and the second must be
  // refused with a beep.
  std::vector<int> ids(kMaxToolBarEntries - 1, 411);
  Define(ids);
  TCustomDialog dialog(nullptr);
  dialog.buttons()->setCurrentRow(ButtonIndex(416));
  dialog.definition()->setCurrentRow(-1);
  dialog.Add();
  ASSERT_EQ(dialog.definition()->count(), kMaxToolBarEntries);
  EXPECT_EQ(BeepCount(), 0u);
  dialog.Add();  // the 64th
  EXPECT_EQ(dialog.definition()->count(), kMaxToolBarEntries);
  EXPECT_EQ(BeepCount(), 1u);
  dialog.accept();
  ids.push_back(416);
  EXPECT_EQ(Definition(), ids);
  // Even a full definition needs a slot behind its last entry for the end marker.
  EXPECT_EQ(ToolBarDefinition[kMaxToolBarEntries], kToolBarEnd);
}

TEST_F(CustomDialogTest, AnIdTheTableLacksIsDrawnWithTheLoadPicture) {
  TCustomDialog dialog(nullptr);
  // Only the picture's square is compared, because the text beside it differs between the ids.
  const QRect picture(4, 4, 16, 16);
  const QImage unknown = DrawItem(dialog.definition(), 9999, false).copy(picture);
  const QImage load = DrawItem(dialog.definition(), 406, false).copy(picture);
  const QImage go = DrawItem(dialog.definition(), 411, false).copy(picture);
  // An unknown id gets row 1, the row of 406, and so shares its picture. Row 0 is the separator.
  EXPECT_EQ(ButtonIndex(9999), 1);
  EXPECT_EQ(ButtonIndex(406), 1);
  EXPECT_EQ(ButtonIndex(24310), 28);
  EXPECT_EQ(unknown, load);
  EXPECT_NE(go, load) << "the pictures differ at all";
  // A selected item is drawn in the highlight colour.
  const QImage selected = DrawItem(dialog.definition(), 406, true);
  // The point lies well to the right of the picture, so that it shows the item's background.
  EXPECT_EQ(selected.pixelColor(150, 15), dialog.palette().color(QPalette::Highlight));
  EXPECT_EQ(DrawItem(dialog.definition(), 406, false).pixelColor(150, 15),
            dialog.palette().color(QPalette::Button));
}

// Ctrl+E and Ctrl+X move one row up and down, Ctrl+R and Ctrl+C a page up and down. Both delete
// keys must leave the two lists alone while the button list has the focus.
TEST_F(CustomDialogTest, CtrlGDeletesInTheDefinitionOnlyAndTheWordStarKeysMove) {
  Define({406, 407, 411, 413});
  TCustomDialog dialog(nullptr);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.buttons()->setFocus();
  QTest::keyClick(dialog.buttons(), Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(dialog.buttons()->count(), 29);
  EXPECT_EQ(dialog.DefinitionIds().size(), 4u);
  QTest::keyClick(dialog.buttons(), Qt::Key_Delete);
  EXPECT_EQ(dialog.DefinitionIds().size(), 4u);
  dialog.definition()->setFocus();
  dialog.definition()->setCurrentRow(1);
  QTest::keyClick(dialog.definition(), Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(dialog.DefinitionIds(), (std::vector<int>{406, 411, 413}));
  QTest::keyClick(dialog.definition(), Qt::Key_Delete);
  EXPECT_EQ(dialog.DefinitionIds(), (std::vector<int>{406, 413}));
  QTest::keyClick(dialog.definition(), Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(dialog.definition()->currentRow(), 0);
  QTest::keyClick(dialog.definition(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(dialog.definition()->currentRow(), 1);
  // A page of the button list: as many items as it shows, clamped at the ends.
  dialog.buttons()->setFocus();
  dialog.buttons()->setCurrentRow(0);
  const int page = dialog.buttons()->viewport()->height() / kToolItemHeight;
  // With a page of a single row the test could not tell a page step from a line step.
  ASSERT_GT(page, 1);
  QTest::keyClick(dialog.buttons(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(dialog.buttons()->currentRow(), page);
  QTest::keyClick(dialog.buttons(), Qt::Key_R, Qt::ControlModifier);
  // The first Ctrl+R returns from `page` to row 0, and the second must stay there.
  QTest::keyClick(dialog.buttons(), Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(dialog.buttons()->currentRow(), 0);
  // Ten pages cover the 28 steps to the last row once a page is at least three rows; further
  // presses must stay on it.
  for (int i = 0; i < 10; ++i) QTest::keyClick(dialog.buttons(), Qt::Key_PageDown);
  EXPECT_EQ(dialog.buttons()->currentRow(), 28);
}

TEST_F(CustomDialogTest, TheFocusedListEnablesItsCommandsAndTheDescriptionFollowsItsSelection) {
  Define({406, -1, 411});
  TCustomDialog dialog(nullptr);
  // The states are in the order Add, Delete, Up, Down, which are the buttons 104 to 107.
  auto enabled = [&dialog] {
    std::vector<bool> states;
    for (int id : {104, 105, 106, 107}) states.push_back(dialog.command_button(id)->isEnabled());
    return states;
  };
  JapaneseMessages = 0;
  // ListFocused is called directly, so the result does not depend on the window really receiving
  // the focus.
  dialog.ListFocused(dialog.buttons());
  EXPECT_EQ(enabled(), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(dialog.description()->text(), QStringLiteral("Separator")) << "the first offered";
  dialog.definition()->setCurrentRow(0);
  dialog.ListFocused(dialog.definition());
  EXPECT_EQ(enabled(), (std::vector<bool>{false, true, false, true})) << "the first: no Up";
  EXPECT_EQ(dialog.description()->text(), QStringLiteral("ﾛｰﾄﾞ"));
  dialog.definition()->setCurrentRow(1);
  EXPECT_EQ(enabled(), (std::vector<bool>{false, true, true, true}));
  EXPECT_EQ(dialog.description()->text(), QStringLiteral("Separator"));
  JapaneseMessages = 1;
  // The description is rewritten when the selection changes, so after the language switch the test
  // moves to row 2 and back to 1 to see the separator's other text.
  dialog.definition()->setCurrentRow(2);
  EXPECT_EQ(enabled(), (std::vector<bool>{false, true, true, false})) << "the last: no Down";
  dialog.definition()->setCurrentRow(1);
  EXPECT_EQ(dialog.description()->text(), QStringLiteral("ｾﾊﾟﾚｰﾀ"));
  EXPECT_EQ(ToolItemLabel(-1), QStringLiteral("- ｾﾊﾟﾚｰﾀ -"));
  JapaneseMessages = 0;
  EXPECT_EQ(ToolItemLabel(-1), QStringLiteral("- Separator -"));
}

TEST(AboutDialog, ShowsTheVersionTextsAndKeepsItsTextWhereOneIsMissing) {
  // The texts are global and the test blanks one of them, so a copy is put back at the end.
  const VersionTextsType saved = VersionTexts;
  LoadVersionTexts();
  {
    TAboutDlg about(nullptr);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("VANTRELについて"));
    EXPECT_EQ(about.text(100)->text().toStdString(), VersionTexts.product_name);
    EXPECT_EQ(about.text(101)->text().toStdString(), VersionTexts.file_version);
    EXPECT_EQ(about.text(102)->text().toStdString(), VersionTexts.copyright);
    EXPECT_FALSE(about.text(101)->text().isEmpty()) << "the build's version";
  }
  // Emptying the string stands for a missing text. The second dialog must be built after this,
  // since it is expected to show its built-in name instead.
  VersionTexts.product_name[0] = '\0';
  TAboutDlg about(nullptr);
  EXPECT_EQ(about.text(100)->text(), QStringLiteral("VANTREL"));
  VersionTexts = saved;
}

TEST(FrameDialogCommands, EachCommandOpensItsDialogAndTheToolBarIsRebuiltAfterOk) {
  ResetWindowSettings();
  Bars = {};
  ToolBarDefinition[0] = 406;
  ToolBarDefinition[1] = kToolBarEnd;
  BarOptions = kToolBarShown;
  auto frame = std::make_unique<QMainWindow>();
  // The program's dialogs over the frame, as its commands' services open them.
  frametest::FakeCommandServices command_services;
  command_services.run_dialog = [over = frame.get()](int id) { RunFrameDialog(over, id); };
  new FrameCommands(frame.get(), command_services);
  CreateFrameBars(frame.get());
  ASSERT_EQ(Bars.tool_bar->Entries(), (std::vector<int>{406}));
  struct Case {
    int id;
    const char* dialog;
  } cases[] = {{command_id::kColours, "SetupColorDialog"},
               {command_id::kToolBarSettings, "TCustomDialog"},
               {command_id::kOptions, "TOptDlg"},
               {command_id::kAbout, "TAboutDlg"}};
  for (const Case& c : cases) {
    std::string opened;
    // The callback runs while RunApplicationCommand is still inside the modal dialog, so the
    // reference to `opened` stays valid. If no dialog appears, `opened` remains empty and the
    // comparison fails.
    QTimer::singleShot(0, [&opened, over = frame.get()] {
      QWidget* modal = QApplication::activeModalWidget();
      ASSERT_NE(modal, nullptr);
      opened = modal->objectName().toStdString();
      EXPECT_EQ(modal->parentWidget(), over) << "over the frame";
      qobject_cast<QDialog*>(modal)->reject();
    });
    RunApplicationCommand(c.id);
    EXPECT_EQ(opened, c.dialog) << c.id;
  }
  // The tool-bar dialog was among those rejected, so the bar must still show the single entry it
  // was created with.
  EXPECT_EQ(Bars.tool_bar->Entries(), (std::vector<int>{406})) << "Cancel rebuilds nothing";
  // Reset alone changes only the dialog's list; accept stores it, and the command then rebuilds
  // the bar from the new definition.
  QTimer::singleShot(0, [] {
    auto* dialog = dynamic_cast<TCustomDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->Reset();
    dialog->accept();
  });
  RunApplicationCommand(command_id::kToolBarSettings);
  EXPECT_EQ(Bars.tool_bar->Entries(), (std::vector<int>{406, 407, -1, 411, 413, 414, 415, 416, -1,
                                                        422, 423, -1, 419, -1, 420}));
  // The History window's jump asks the frame-number dialog over the frame, which hands its
  // text to the engine the services were given and takes the number that engine read; without
  // a frame it asks nothing.
  struct FrameNumberLines final : DialogLineServices {
    int ShowCodeAt(const char* text) override { return Refused("code", text); }
    int SetBreakpoint(const char* text) override { return Refused("BP", text); }
    int ReadAddressAndCount(const char* text, uintptr_t* count) override {
      asked.push_back(std::string("count ") + text);
      *count = 12;
      return 0;
    }
    int Refused(const char* what, const char* text) {
      asked.push_back(std::string(what) + " " + text);
      return 1;
    }
    std::vector<std::string> asked;
  } lines;
  QtWindowServices services(lines);
  // No timer is queued for this call, so a dialog opened without a frame would have nothing to
  // close it.
  EXPECT_EQ(services.AskHistoryFrame(), std::nullopt);
  services.set_frame(frame.get());
  QTimer::singleShot(0, [] {
    auto* dialog = dynamic_cast<HistFadrDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->edit()->setText(QStringLiteral("12"));
    dialog->accept();
  });
  EXPECT_EQ(services.AskHistoryFrame(), std::optional<int32_t>(12));
  // The dialog puts "0," before the typed 12 to form an address and a count. This single entry
  // also shows that neither of the other two engine calls was made.
  EXPECT_EQ(lines.asked, (std::vector<std::string>{"count 0,12"}));
  // The bars were created over this frame, so Bars is cleared once it is gone, and later tests do
  // not find its tool bar there.
  frame.reset();
  Bars = {};
  ResetWindowSettings();
}

TEST(SettingsDialogHelp, EachHelpButtonOpensItsTopic) {
  // Declared before the dialogs, so it is in place when they are built and outlives them.
  qttest::RecordingDialogHelp help;
  SetupColorDialog colours(nullptr);
  TCustomDialog tool_bar(nullptr);
  // The list type is spelled out because the two pointers have different types, from which a
  // braced list cannot deduce one.
  for (QDialog* dialog : std::initializer_list<QDialog*>{&colours, &tool_bar})
    dialog->findChild<QPushButton*>(QStringLiteral("9"))->click();
  EXPECT_EQ(help.topics, (std::vector<int>{1056, 1015}));
}

}  // namespace
