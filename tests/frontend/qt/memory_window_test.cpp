// The Memory window on the offscreen screen over the engine on the built-in board (its memory
// map: 0-3FFFF, 100000-1FFFFF, 400000-4FFFFF, FFFFC000-FFFFEFFF, FFFFF000-FFFFFFFF): the
// address and its line grid, units and radixes, the unit cursor and its columns, and data
// entry through the dialogs, compared with what the console's D and E commands see.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/window_side.h"
#include "frontend/qt/window_dump/window_dump.h"
#include "frontend/qt/dialogs/dialog_base.h"
#include "frontend/qt/dialogs/find_dialog.h"
#include "frontend/qt/dialogs/memory_dialogs.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/windows/memory_window.h"
#include "target/memory_map.h"
#include "tests/frontend/qt/window_records.h"
#include "tests/support/run_test_support.h"
#include "tests/frontend/qt/fake_window_services.h"

namespace {

std::string Hex8(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

class MemoryWindowTest : public runtest::EngineTest {
 protected:
  qttest::FakeWindowServices services_;  // before the windows, which ask it until they go
  void SetUp() override {
    EngineTest::SetUp();
    ResetWindowSettings();
    qttest::SetWindowRecord(window_kind::kMemory, 10, 10, 10 + 720, 10 + 400,
                            qttest::kBlackOnWhite);
    services_ = qttest::FakeWindowServices{};
    ResetBeepCount();
    area_.resize(1200, 900);
    area_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area_));
    window_ = new TMemoryWindow(&area_, QStringLiteral("Memory"), services_);
    ChildWindowTable[window_kind::kMemory] = window_;
    window_->show();
    QApplication::processEvents();
    area_.setActiveSubWindow(window_);
    QApplication::processEvents();
    ASSERT_GT(window_->rows, 4);
    StatusMessageCode = 0;
  }
  void TearDown() override {
    services_ = qttest::FakeWindowServices{};
    ChildWindowTable.fill(nullptr);
    for (QMdiSubWindow* window : area_.subWindowList()) delete window;
    TargetRunState = 0;
    EngineTest::TearDown();
  }

  std::vector<std::string> Rows() const {
    std::vector<std::string> rows = window_->DumpEntry("Memory", true).rows;
    for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
    return rows;
  }
  // The status message a refusal posts for engine message n (kind 0: n + 1).
  static uint16_t MessageCode(int n) { return static_cast<uint16_t>(n + 1); }
  // The bytes DB prints at `address` (hexadecimal texts).
  std::vector<std::string> DumpedBytes(uint32_t address, int count) {
    const std::string out = Run("DB " + Hex8(address).substr(2) + "," +
                                Hex8(address + static_cast<uint32_t>(count) - 1).substr(2));
    std::vector<std::string> bytes;
    size_t at = out.find(Hex8(address));
    if (at == std::string::npos) return bytes;
    at += 8;
    while (static_cast<int>(bytes.size()) < count && at + 3 <= out.size()) {
      while (at < out.size() && out[at] == ' ') ++at;
      bytes.push_back(out.substr(at, 2));
      at += 2;
    }
    return bytes;
  }
  void Key(int key) { QTest::keyClick(window_->view(), static_cast<Qt::Key>(key)); }
  void Press(const QString& text) {
    for (QChar c : text) QTest::keyClick(window_->view(), c.toLatin1());
  }
  // Runs `work` on the modal dialog that `open` shows, once it is up.
  static void WithDialog(const std::function<void()>& open,
                         const std::function<void(QDialog*)>& work) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      ran = true;
      work(dialog);
      if (dialog->isVisible()) dialog->reject();
    });
    open();
    EXPECT_TRUE(ran) << "the dialog opened";
  }
  static void Click(QDialog* dialog, int id) {
    auto* button = dialog->findChild<QPushButton*>(QString::number(id));
    ASSERT_NE(button, nullptr);
    button->click();
  }

  QMdiArea area_;
  TMemoryWindow* window_ = nullptr;
};

TEST_F(MemoryWindowTest, TheWindowStartsEmptyAndAnAddressOutsideTheMapLeavesItAsItWas) {
  EXPECT_EQ(window_->line_count, 0u);
  for (const std::string& row : Rows()) EXPECT_EQ(row, "");
  ASSERT_EQ(window_->SetAddress(0x100040, 0), 1);
  const std::vector<std::string> shown = Rows();
  ASSERT_EQ(shown[0].substr(0, 8), "00100040") << shown[0];
  const uint32_t lines = window_->line_count;
  for (uint32_t outside : {0x00080000u, 0x00200000u, 0xFFFF0000u}) {
    StatusMessageCode = 0;
    EXPECT_EQ(window_->SetAddress(outside, 0), 0) << Hex8(outside);
    EXPECT_EQ(StatusMessageCode, MessageCode(kErrorBusAddressMap)) << Hex8(outside);
    EXPECT_EQ(Rows(), shown);
    EXPECT_EQ(window_->line_count, lines);
    EXPECT_EQ(window_->base_address(), 0x100000u);
  }
}

TEST_F(MemoryWindowTest, TheUnitsPerLineMustFitTheUnit) {
  struct Case {
    uint16_t unit;
    uint32_t units;
    bool accepted;
  };
  const Case kCases[] = {
      {TMemoryWindow::kByte, 32, true},        {TMemoryWindow::kByte, 33, false},
      {TMemoryWindow::kDoubleWord, 33, false}, {TMemoryWindow::kAscii, 128, true},
      {TMemoryWindow::kAscii, 129, false},     {TMemoryWindow::kShortFloat, 2, false},
      {TMemoryWindow::kLongFloat, 1, true},
  };
  ASSERT_EQ(window_->SetAddress(0x100000, 16), 1);
  for (const Case& c : kCases) {
    window_->SetUnit(c.unit);
    ASSERT_EQ(window_->unit(), c.unit);
    const uint32_t before = window_->units_per_line();
    StatusMessageCode = 0;
    EXPECT_EQ(window_->SetAddress(0x100000, c.units), c.accepted ? 1 : 0) << c.units;
    if (c.accepted) {
      EXPECT_EQ(window_->units_per_line(), c.units);
      EXPECT_EQ(StatusMessageCode, 0);
    } else {
      EXPECT_EQ(window_->units_per_line(), before);
      EXPECT_EQ(StatusMessageCode, MessageCode(kErrorBadValue)) << c.units;
    }
  }
  // 128 ASCII units make a line of 11 + 128 columns.
  window_->SetUnit(TMemoryWindow::kAscii);
  ASSERT_EQ(window_->SetAddress(0x100000, 128), 1);
  char line[kLineTextSize];
  window_->GetLineText(kSearchRow, 0, line, sizeof line);
  EXPECT_EQ(std::strlen(line), 11u + 128u) << line;
}

TEST_F(MemoryWindowTest, TheAskedAddressStartsTheTopLineWhateverTheRangeAlignment) {
  // The base lies on the range's line grid through the address: rows 0, 1, ... show the address
  // and the lines after it.
  struct Case {
    uint32_t address;
    uint32_t units;
    uint32_t base;
  };
  const Case kCases[] = {
      {0x400014, 10, 0x400000},  // 10 bytes a line on a range at 0x400000
      {0x400019, 10, 0x400005},
      {0x100123, 16, 0x100003},
      {0x00000007, 3, 0x00000001},
  };
  for (const Case& c : kCases) {
    ASSERT_EQ(window_->SetAddress(c.address, c.units), 1) << Hex8(c.address);
    EXPECT_EQ(window_->base_address(), c.base) << Hex8(c.address);
    const std::vector<std::string> rows = Rows();
    EXPECT_EQ(window_->TopAddress(), c.address);
    for (int row = 0; row < 3; ++row)
      EXPECT_EQ(rows[static_cast<size_t>(row)].substr(0, 8), Hex8(c.address + row * c.units))
          << rows[static_cast<size_t>(row)];
  }
}

TEST_F(MemoryWindowTest, ARangeOfTheWholeAddressSpaceInOneByteLinesHasItsLines) {
  // Without a map every address is valid: one range of 4 GB.
  ResetMemoryMap();
  ASSERT_NE(FindMemoryMapRange(0), nullptr);
  ASSERT_EQ(FindMemoryMapRange(0)[1], 0xFFFFFFFFu);
  ASSERT_EQ(window_->SetAddress(0x12345678, 1), 1);
  EXPECT_EQ(window_->line_count, 0xFFFFFFFFu);
  EXPECT_EQ(Rows()[0].substr(0, 8), "12345678");
  // Lines beyond the int range are lines too.
  ASSERT_EQ(window_->SetAddress(0xF0000000, 1), 1);
  EXPECT_EQ(Rows()[0].substr(0, 8), "F0000000");
  EXPECT_EQ(Rows()[1].substr(0, 8), "F0000001");
}

TEST_F(MemoryWindowTest, AUnitOrRadixChangeKeepsTheTopLinesAddress) {
  ASSERT_EQ(window_->SetAddress(0x100123, 0), 1);
  ASSERT_EQ(window_->TopAddress(), 0x100123u);
  struct Step {
    bool radix;
    uint16_t value;
    uint32_t units;  // the formatter's default for it
    uint16_t digits;
  };
  const Step kSteps[] = {
      {false, TMemoryWindow::kWord, 8, 4},       {false, TMemoryWindow::kDoubleWord, 4, 8},
      {true, TMemoryWindow::kRadixDecimal, 4, 11}, {false, TMemoryWindow::kByte, 8, 4},
      {false, TMemoryWindow::kAscii, 32, 1},     {false, TMemoryWindow::kShortFloat, 1, 1},
      {false, TMemoryWindow::kLongFloat, 1, 1},  {false, TMemoryWindow::kByte, 8, 4},
      {true, TMemoryWindow::kRadixHex, 16, 2},
  };
  for (const Step& s : kSteps) {
    if (s.radix) window_->SetRadix(s.value);
    else window_->SetUnit(s.value);
    EXPECT_EQ(s.radix ? window_->radix() : window_->unit(), s.value);
    EXPECT_EQ(window_->units_per_line(), s.units) << s.value;
    EXPECT_EQ(window_->digits(), s.digits) << s.value;
    EXPECT_EQ(window_->TopAddress(), 0x100123u) << s.value;
    EXPECT_EQ(Rows()[0].substr(0, 8), "00100123") << s.value;
  }
  // Decimal is offered for the integer units only.
  window_->SetUnit(TMemoryWindow::kAscii);
  EXPECT_FALSE(window_->CommandEnabled(438));
  window_->SetRadix(TMemoryWindow::kRadixDecimal);
  EXPECT_EQ(window_->radix(), TMemoryWindow::kRadixHex);
  window_->SetUnit(TMemoryWindow::kWord);
  EXPECT_TRUE(window_->CommandEnabled(438));
  // The letter keys are the commands.
  Press(QStringLiteral("d"));
  EXPECT_EQ(window_->unit(), TMemoryWindow::kDoubleWord);
  Press(QStringLiteral("1"));
  EXPECT_EQ(window_->radix(), TMemoryWindow::kRadixDecimal);
  Press(QStringLiteral("H"));
  EXPECT_EQ(window_->radix(), TMemoryWindow::kRadixHex);
  Press(QStringLiteral("C"));
  EXPECT_EQ(window_->unit(), TMemoryWindow::kAscii);
  EXPECT_EQ(window_->TopAddress(), 0x100123u);
}

TEST_F(MemoryWindowTest, TheCursorWalksUnitsScrollsByAThirdAndWrapsToTheNextLine) {
  ASSERT_EQ(window_->SetAddress(0x100000, 32), 1);
  const uint16_t visible = window_->visible_units();
  ASSERT_LT(visible, 32) << "the window is narrower than a line";
  ASSERT_GE(visible, 3);
  const uint16_t step = static_cast<uint16_t>(visible / 3);
  for (int n = 0; n < visible - 1; ++n) Key(Qt::Key_Right);
  EXPECT_EQ(window_->column_page, visible - 1);
  EXPECT_EQ(window_->first_shown_unit, 0);
  Key(Qt::Key_Right);  // past the last visible unit
  EXPECT_EQ(window_->column_page, visible);
  EXPECT_EQ(window_->first_shown_unit, step);
  // The shown line: the address column, then the units from the first shown one on.
  char whole[kLineTextSize];
  window_->GetLineText(kSearchRow, 0, whole, sizeof whole);
  const std::string row = Rows()[0];
  EXPECT_EQ(row.substr(0, 11), std::string(whole).substr(0, 11));
  EXPECT_EQ(row.substr(11, 6), std::string(whole).substr(11 + 3 * step, 6)) << row;
  // The cursor unit is the one inverted cell group, at MemoryCursorColumn.
  DumpWindow dump = window_->DumpEntry("Memory", true);
  const int column = window_->MemoryCursorColumn();
  EXPECT_EQ(dump.attributes[0][static_cast<size_t>(column)], kAttributeInverse2);
  EXPECT_EQ(dump.attributes[0][static_cast<size_t>(column + 2)], kAttributePlain);
  EXPECT_EQ(dump.attributes[0][0], kAttributePlain) << "no cursor bar";
  // Past the last unit of the line: the first unit of the next line.
  while (window_->column_page < 31) Key(Qt::Key_Right);
  ASSERT_EQ(window_->CursorLine(), 0u);
  Key(Qt::Key_Right);
  EXPECT_EQ(window_->CursorLine(), 1u);
  EXPECT_EQ(window_->column_page, 0);
  EXPECT_EQ(window_->first_shown_unit, 0);
  Key(Qt::Key_Left);  // and back to the last unit of the line before
  EXPECT_EQ(window_->CursorLine(), 0u);
  EXPECT_EQ(window_->column_page, 31);
}

TEST_F(MemoryWindowTest, TheTextASearchFoundIsHighlightedWhereItShows) {
  // Distinct bytes in a line, one pair near its start and one near its end (the window shows
  // fewer units than a line of 32 holds, so finding that one scrolls the columns).
  Run("EB 100042 C3 5A");
  Run("EB 10005C A7 E1");
  services_.search_list_lines = [](TVNWindow* window, int again, uint32_t start, uint32_t count) {
    return window->SearchWindowLines(again, static_cast<int32_t>(start),
                                     static_cast<int32_t>(count));
  };
  struct Case {
    const char* text;
    uint16_t first_unit;  // the first shown unit after the search, 0 or later
  } cases[] = {{"C3 5A", 0}, {"A7 E1", 1}};
  for (const Case& c : cases) {
    ASSERT_EQ(window_->SetAddress(0x100000, 32), 1);
    ASSERT_LT(window_->visible_units(), 32) << "the window is narrower than a line";
    FindHistory().text = c.text;
    window_->search_direction = 1;
    window_->Find(1, true);
    ASSERT_EQ(window_->CursorLine(), 2u) << c.text;
    EXPECT_EQ(window_->first_shown_unit != 0, c.first_unit != 0) << c.text;
    const DumpWindow dump = window_->DumpEntry("Memory", true);
    const std::string& row = dump.rows[static_cast<size_t>(window_->cursor_row)];
    const size_t at = row.find(c.text);
    ASSERT_NE(at, std::string::npos) << c.text << ": " << row;
    const std::vector<uint16_t>& attributes = dump.attributes[static_cast<size_t>(window_->cursor_row)];
    // The found text's cells are highlighted, and only those.
    for (size_t column = 0; column < row.size(); ++column) {
      const bool found = column >= at && column < at + std::strlen(c.text);
      EXPECT_EQ(attributes[column] == kAttributeFound, found)
          << c.text << " column " << column << ": " << row;
    }
  }
  FindHistory() = ComboHistory{};
}

TEST_F(MemoryWindowTest, UnitsBeyondTheCapturedLineAreNotReached) {
  // 32 double words in hexadecimal make a line of 11 + 32 * 9 + 1 columns, more than the line
  // capture keeps: the cursor stops at the last unit the line holds whole.
  window_->SetUnit(TMemoryWindow::kDoubleWord);
  ASSERT_EQ(window_->SetAddress(0x100000, 32), 1);
  char whole[kLineTextSize];
  window_->GetLineText(kSearchRow, 0, whole, sizeof whole);
  const size_t captured = std::strlen(whole);
  ASSERT_LT(captured, 11u + 32u * 9u) << "the line is cut";
  const uint16_t reachable = window_->column_page_count;
  EXPECT_LT(reachable, 32);
  EXPECT_LE(11u + (reachable - 1u) * 9u + 1u + 8u, captured);
  EXPECT_GT(11u + reachable * 9u + 1u + 8u, captured);
  while (window_->column_page + 1 < reachable) Key(Qt::Key_Right);
  std::string address, value;
  EXPECT_EQ(window_->CurrentUnitText(&address, &value), 0x100000u + 4u * (reachable - 1u));
  EXPECT_EQ(value.size(), 8u) << value;
  Key(Qt::Key_Right);
  EXPECT_EQ(window_->CursorLine(), 1u) << "on to the next line";
  EXPECT_EQ(window_->column_page, 0);
}

TEST_F(MemoryWindowTest, EntryIsGreyInAsciiMode) {
  ASSERT_EQ(window_->SetAddress(0x100000, 0), 1);
  EXPECT_TRUE(window_->CommandEnabled(440));
  window_->SetUnit(TMemoryWindow::kAscii);
  EXPECT_FALSE(window_->CommandEnabled(440));
  // E, F6 and Enter open no dialog.
  bool opened = false;
  QTimer::singleShot(0, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      opened = true;
      modal->close();
    }
  });
  Press(QStringLiteral("E"));
  Key(Qt::Key_F6);
  Key(Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_FALSE(opened);
}

TEST_F(MemoryWindowTest, EntriesWriteUnitAfterUnitAndTheLastVisibleLineMovesOn) {
  window_->SetUnit(TMemoryWindow::kWord);
  ASSERT_EQ(window_->SetAddress(0x400000, 4), 1);
  // The cursor on the last unit of the last visible line.
  while (window_->cursor_row + 1 < window_->rows) Key(Qt::Key_Down);
  while (window_->column_page < 3) Key(Qt::Key_Right);
  const uint32_t last = window_->top_line;
  std::string address, value;
  const uint32_t at = window_->CurrentUnitText(&address, &value);
  ASSERT_EQ(at, 0x400000u + (window_->rows - 1u) * 8u + 6u);
  EXPECT_EQ(address, Hex8(at));
  std::string next_address, next_value;
  EXPECT_EQ(window_->MemoryEnter(at, "BEEF", &next_address, &next_value), 0);
  EXPECT_EQ(next_address, Hex8(at + 2));
  EXPECT_EQ(window_->top_line, last + 1) << "the list scrolled to the next line";
  EXPECT_EQ(window_->column_page, 0);
  EXPECT_EQ(DumpedBytes(at, 2), (std::vector<std::string>{"EF", "BE"}));
  // Two values at once move the cursor by two units; decimal entry takes decimal values.
  EXPECT_EQ(window_->MemoryEnter(at + 2, "1 2", &next_address, &next_value), 0);
  EXPECT_EQ(next_address, Hex8(at + 6));
  EXPECT_EQ(DumpedBytes(at + 2, 4), (std::vector<std::string>{"01", "00", "02", "00"}));
  window_->SetRadix(TMemoryWindow::kRadixDecimal);
  const uint32_t decimal_at = window_->CurrentUnitText(&address, &value);
  EXPECT_EQ(window_->MemoryEnter(decimal_at, "16", &next_address, &next_value), 0);
  EXPECT_EQ(DumpedBytes(decimal_at, 2), (std::vector<std::string>{"10", "00"}));
}

TEST_F(MemoryWindowTest, AnEntryOutsideTheMapIsRefusedBeforeAnythingIsWritten) {
  ASSERT_EQ(window_->SetAddress(0x100000, 0), 1);
  const std::vector<std::string> shown = Rows();
  std::string next_address, next_value;
  StatusMessageCode = 0;
  EXPECT_EQ(window_->MemoryEnter(0x00080000, "12", &next_address, &next_value), 1);
  EXPECT_EQ(StatusMessageCode, MessageCode(kErrorBusAddressMap));
  EXPECT_EQ(Rows(), shown);
  EXPECT_EQ(next_address, "");
  // A word whose second byte lies past the range's end: its first byte, in the map, stays.
  window_->SetUnit(TMemoryWindow::kWord);
  const std::vector<std::string> edge = DumpedBytes(0x3FFFF, 1);
  ASSERT_EQ(edge.size(), 1u);
  StatusMessageCode = 0;
  EXPECT_EQ(window_->MemoryEnter(0x3FFFF, "1234", &next_address, &next_value), 1);
  EXPECT_EQ(StatusMessageCode, MessageCode(kErrorBusAddressMap));
  EXPECT_EQ(DumpedBytes(0x3FFFF, 1), edge);
  window_->SetUnit(TMemoryWindow::kByte);
  ASSERT_EQ(window_->SetAddress(0x100000, 0), 1);
  // A value that does not parse writes nothing and keeps the entry where it is.
  const std::vector<std::string> before = DumpedBytes(0x100000, 1);
  EXPECT_EQ(window_->MemoryEnter(0x100000, "xyz", &next_address, &next_value), 1);
  EXPECT_EQ(DumpedBytes(0x100000, 1), before);
  EXPECT_EQ(window_->CursorLine(), 0u);
  EXPECT_EQ(window_->column_page, 0);
}

TEST_F(MemoryWindowTest, TheEntryDialogTakesOneValueAfterAnotherUntilCancel) {
  ASSERT_EQ(window_->SetAddress(0x400020, 0), 1);
  Key(Qt::Key_Right);
  std::vector<std::string> addresses;
  WithDialog([&] { Press(QStringLiteral("e")); },
             [&](QDialog* dialog) {
               auto* enter = dynamic_cast<MemEnterDialog*>(dialog);
               ASSERT_NE(enter, nullptr);
               EXPECT_EQ(enter->windowTitle(), QStringLiteral("ﾃﾞｰﾀ設定"));
               for (const char* value : {"5A", "5B", "5C"}) {
                 addresses.push_back(enter->address_box()->currentText().toStdString());
                 enter->value_box()->setEditText(QString::fromLatin1(value));
                 Click(dialog, kIdOk);
                 EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
               }
               addresses.push_back(enter->address_box()->currentText().toStdString());
               Click(dialog, kIdCancel);
             });
  EXPECT_EQ(addresses, (std::vector<std::string>{"00400021", "00400022", "00400023", "00400024"}));
  EXPECT_EQ(DumpedBytes(0x400021, 3), (std::vector<std::string>{"5A", "5B", "5C"}));
  EXPECT_EQ(window_->column_page, 4);
  // The value holder remembers the entries for the next dialog, newest first.
  ASSERT_GE(window_->value_holder.entries.size(), 3u);
  EXPECT_EQ(window_->value_holder.entries[0], "5C");
}

TEST_F(MemoryWindowTest, TheAddressDialogShowsTheAddressOrStaysOpen) {
  ASSERT_EQ(window_->SetAddress(0x100000, 0), 1);
  WithDialog([&] { Key(Qt::Key_F7); },
             [&](QDialog* dialog) {
               auto* ask = dynamic_cast<MemAdrDialog*>(dialog);
               ASSERT_NE(ask, nullptr);
               EXPECT_EQ(ask->units_edit()->text(), QStringLiteral("16"));
               ask->address_box()->setEditText(QStringLiteral("80000"));
               Click(dialog, kIdOk);
               EXPECT_TRUE(dialog->isVisible()) << "outside the map: still open";
               ask->address_box()->setEditText(QStringLiteral("100040"));
               ask->units_edit()->setText(QStringLiteral("8"));
               Click(dialog, kIdOk);
               EXPECT_FALSE(dialog->isVisible());
             });
  EXPECT_EQ(window_->TopAddress(), 0x100040u);
  EXPECT_EQ(window_->units_per_line(), 8u);
  EXPECT_EQ(Rows()[1].substr(0, 8), "00100048");
  ASSERT_FALSE(window_->address_holder.entries.empty());
  EXPECT_EQ(window_->address_holder.entries[0], "100040");
}

}  // namespace
