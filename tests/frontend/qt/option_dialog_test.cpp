// The option dialog over option tables, and the register dialog built on it, on the offscreen
// screen with the engine on the built-in board (the values are read by the engine's readers).
#include "frontend/qt/option_dialog/option_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <string>

#include "engine/window_side.h"
#include "target/registers/register_table.h"
#include "tests/support/run_test_support.h"

namespace {

// PSW is system register 5.
constexpr int kPswSlot = 33 + 5;

// Each test starts with the engine set up, because the dialog reads typed values with the engine's
// readers, and with the status code at 0, so a code seen later was posted by the test's own
// dialog.
class OptionDialogTest : public runtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    StatusMessageCode = 0;
  }
  // Gives null when the id has no control or the control is not a line edit. The tests use the
  // result unchecked, so the id must belong to an edit item.
  static QLineEdit* Edit(TOptionDialog& dialog, int id) {
    return qobject_cast<QLineEdit*>(dialog.Control(id));
  }
  // What `field6` holds depends on the kind: the address of the high word for kOptionHex64, the
  // address of the mask for kOptionMasked32, the bit for kOptionCheck16. `target` is a plain
  // pointer, so the variable must be as wide as the kind says and outlive the dialog.
  static OptionItem Item(int16_t control, uint16_t kind, void* target, uintptr_t field6 = 0) {
    OptionItem item;
    item.control = control;
    item.kind = kind;
    item.target = target;
    item.field6 = field6;
    return item;
  }
};

TEST_F(OptionDialogTest, EditKindsShowTheirFormsAndReadBack) {
  // Declared before the dialog, so they are still alive when it is destroyed.
  uint32_t low = 0x23456789, high = 0x1, word = 0xABCD, masked = 0x12, mask = 0xF0F;
  uint16_t half = 7;
  TOptionDialog dialog(nullptr, 200, 0,
                       {Item(100, kOptionHex64, &low, reinterpret_cast<uintptr_t>(&high)),
                        Item(101, kOptionHex32, &word, 4), Item(102, kOptionDecimal16, &half),
                        Item(103, kOptionMasked32, &masked, reinterpret_cast<uintptr_t>(&mask))});
  dialog.Fill(true);
  EXPECT_EQ(Edit(dialog, 100)->text(), "0000000123456789");
  EXPECT_EQ(Edit(dialog, 101)->text(), "ABCD");
  EXPECT_EQ(Edit(dialog, 102)->text(), "7");
  // A 64-bit kind takes the digits from the right: the last eight are the low word.
  low = high = 0;
  // With both words zeroed, the values checked below can only come from OK. Of these nine digits
  // the last eight, 23456789, go to `low` and the remaining 1 to `high`.
  Edit(dialog, 100)->setText("123456789");
  Edit(dialog, 101)->setText("10");
  // The kind sets the radix: "12" is stored here as twelve, while "10" in the hexadecimal field
  // above becomes 0x10.
  Edit(dialog, 102)->setText("12");
  dialog.Ok();
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(high, 0x1u);
  EXPECT_EQ(low, 0x23456789u);
  EXPECT_EQ(word, 0x10u) << "hexadecimal by default";
  EXPECT_EQ(half, 12);
}

TEST_F(OptionDialogTest, AFailingItemLeavesTheItemsBeforeItUnchanged) {
  uint32_t first = 0x11, second = 0x22;
  uint16_t third = 3;
  TOptionDialog dialog(nullptr, 200, 0,
                       {Item(100, kOptionHex32, &first), Item(101, kOptionHex64, &second),
                        Item(102, kOptionDecimal16, &third)});
  dialog.Fill(true);
  // A valid value ahead of the bad one: if OK stored each item as it was read, `first` would
  // already be 0x99 after the refusal.
  Edit(dialog, 100)->setText("99");
  Edit(dialog, 101)->setText("12G4");  // not hexadecimal
  Edit(dialog, 102)->setText("5");
  dialog.Ok();
  EXPECT_NE(dialog.result(), 1) << "the dialog stays open";
  EXPECT_EQ(first, 0x11u) << "the item read before the failure is not stored";
  EXPECT_EQ(second, 0x22u);
  EXPECT_EQ(third, 3);
  EXPECT_EQ(StatusMessageCode, kStatusCodeTargetMessage);
  EXPECT_NE(TargetMessage[0], '\0') << "the engine message is shown";
  // A second OK with the same bad value is refused again, its message shown again.
  StatusMessageCode = 0;
  dialog.Ok();
  EXPECT_NE(dialog.result(), 1);
  EXPECT_EQ(first, 0x11u);
  EXPECT_EQ(StatusMessageCode, kStatusCodeTargetMessage);
  // Mended, everything is stored at once.
  Edit(dialog, 101)->setText("12F4");
  // The refused OKs left the typed texts in the controls, so only the bad field is typed again; 99
  // and 5 are stored from the earlier input.
  dialog.Ok();
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(first, 0x99u);
  EXPECT_EQ(second, 0x12F4u);
  EXPECT_EQ(third, 5);
}

TEST_F(OptionDialogTest, CancelChangesNothing) {
  uint32_t value = 0x5;
  uint16_t flags = 0x1;
  TOptionDialog dialog(nullptr, 200, 0,
                       {Item(100, kOptionHex32, &value), Item(101, kOptionCheck16, &flags, 0x4)});
  dialog.Fill(true);
  Edit(dialog, 100)->setText("77");
  qobject_cast<QCheckBox*>(dialog.Control(101))->setChecked(true);
  qobject_cast<QPushButton*>(dialog.Control(kOptionCancel))->click();
  EXPECT_EQ(dialog.result(), 0);
  EXPECT_EQ(value, 0x5u);
  EXPECT_EQ(flags, 0x1);
  // Cancel left the edits in the controls, so OK on the same dialog now stores them. This shows
  // that they were pending and that Cancel alone had kept them from the variables.
  qobject_cast<QPushButton*>(dialog.Control(kOptionOk))->click();
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(value, 0x77u);
  // The check box owns bit 0x4 only: 0x1 with that bit set gives 0x5, and bit 0 stays as it was.
  EXPECT_EQ(flags, 0x5);
}

TEST_F(OptionDialogTest, ACheckBoxEnablesTheItemsThatDependOnIt) {
  uint16_t on = 0, a = 0, b = 0, other = 0;
  // The role flags are combined with the kind in one word. `on` starts at 0, so Fill shows the box
  // unticked and the dependent items disabled; item 103 lacks kOptionDependent and stays enabled.
  OptionItem owner = Item(100, kOptionCheck16 | kOptionEnables, &on, 1);
  OptionItem first = Item(101, kOptionHex16 | kOptionDependent, &a);
  OptionItem second = Item(102, kOptionHex16 | kOptionDependent, &b);
  OptionItem free = Item(103, kOptionHex16, &other);
  TOptionDialog dialog(nullptr, 200, 0, {owner, first, second, free});
  dialog.Fill(true);
  EXPECT_FALSE(dialog.Control(101)->isEnabled());
  EXPECT_FALSE(dialog.Control(102)->isEnabled());
  EXPECT_TRUE(dialog.Control(103)->isEnabled());
  qobject_cast<QCheckBox*>(dialog.Control(100))->click();
  EXPECT_TRUE(dialog.Control(101)->isEnabled());
  EXPECT_TRUE(dialog.Control(102)->isEnabled());
}

// The register dialog opens from the register engine (EditRegisterAtLine on a register line);
// `act` runs inside it.
class RegisterDialogTest : public OptionDialogTest {
 protected:
  void SetUp() override {
    OptionDialogTest::SetUp();
    InstallRegisterDialog();
  }
  // The timer is set before the dialog opens, since EditRegisterAtLine returns only after the
  // dialog's own event loop has run. That loop fires the timer, so `act` has to close the dialog
  // for the call to come back.
  void OpenOn(int line, const std::function<void(TOptionDialog&)>& act) {
    bool acted = false;
    QTimer::singleShot(0, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = dynamic_cast<TOptionDialog*>(widget); dialog && dialog->isVisible()) {
          acted = true;
          act(*dialog);
        }
    });
    // `line` counts lines of the current layout, so RegisterWindowOptions must not change between
    // LineOf and this call.
    LayoutRegisterWindow();
    RunUnderWindowTrap([&] { EditRegisterAtLine(0, 0, line); });
    EXPECT_TRUE(acted) << "the dialog opened";
  }
  // Finds the first line that starts with a space and `name`. This is a prefix match: "R1" would
  // also accept a line for R10. Returns -1 when no line fits, which callers must check before
  // using it.
  static int LineOf(const char* name) {
    int count = LayoutRegisterWindow();
    for (int line = 0; line < count; ++line) {
      char text[1024];
      FormatRegisterWindowLine(text, sizeof text, line);
      std::string row(text);
      if (row.rfind(std::string(" ") + name, 0) == 0) return line;
    }
    return -1;
  }
};

TEST_F(RegisterDialogTest, ThePswDialogShowsItsValueAndNameAndKeepsABadExpression) {
  // Must come before LineOf, which searches only the lines that the current options lay out.
  RegisterWindowOptions = 0x100;  // the system registers' section
  const int line = LineOf("PSW");
  ASSERT_GE(line, 0);
  const uint32_t before = RegisterValues[kPswSlot];
  OpenOn(line, [&](TOptionDialog& dialog) {
    EXPECT_EQ(dialog.objectName(), "110");
    char expected[16];
    std::snprintf(expected, sizeof expected, "%08X", before);
    EXPECT_EQ(Edit(dialog, kRegisterValueControl)->text(), expected);
    EXPECT_EQ(qobject_cast<QLabel*>(dialog.Control(kRegisterNameControl))->text(), "PSW(5)");
    // The operator has no right operand, so the expression cannot be evaluated.
    Edit(dialog, kRegisterValueControl)->setText("1+");
    dialog.Ok();
    EXPECT_TRUE(dialog.isVisible()) << "a bad expression keeps the dialog";
    EXPECT_EQ(StatusMessageCode, kStatusCodeTargetMessage);
    // Cleared so that the next check sees a message posted by the second OK and not the one left
    // from the first.
    StatusMessageCode = 0;
    dialog.Ok();
    EXPECT_TRUE(dialog.isVisible()) << "and again at the second OK";
    EXPECT_EQ(StatusMessageCode, kStatusCodeTargetMessage);
    // Neither OK closed the dialog, so it is ended here to let OpenOn return.
    dialog.reject();
  });
  EXPECT_EQ(RegisterValues[kPswSlot], before);
}

TEST_F(RegisterDialogTest, OkWritesTheRegister) {
  const int line = LineOf("R10");
  ASSERT_GE(line, 0);
  OpenOn(line, [](TOptionDialog& dialog) {
    Edit(dialog, kRegisterValueControl)->setText("1234ABCD");
    dialog.Ok();
    EXPECT_FALSE(dialog.isVisible()) << TargetMessage << " " << CommandError;
  });
  // General registers sit in RegisterValues at their own number, whereas PSW is at slot 33 + 5 =
  // 38.
  EXPECT_EQ(RegisterValues[10], 0x1234ABCDu);
  // The console's R command must show the new value too, not just the array.
  EXPECT_NE(Run("R").find("1234ABCD"), std::string::npos);
}

}  // namespace
