// The I/O window's detail pane on the offscreen screen, over the engine on the built-in board:
// the register, group and layout views as golden grid rows, the drawing of changed cells only,
// the input checks and the input dialog, the "WR" and "RD" buttons against the board's
// transcript, the keys and the page copy. The items come from a small definition text parsed
// the way the database's open parses the file; they are made current as the list makes them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/window_side.h"
#include "frontend/qt/cells/cell_text.h"
#include "frontend/qt/window_dump/window_dump.h"
#include "iowin/defs/io_store.h"
#include "iowin/window/io_info.h"
#include "iowin/window/io_info_dialog.h"
#include "iowin/window/io_info_fields.h"
#include "iowin/window/io_window_state.h"
#include "target/state/target_state.h"
#include "tests/iowin/io_test_support.h"
#include "tests/support/run_test_support.h"

namespace {

// PM0 (0xFFFFF420) and PM1 (0xFFFFF422) of the board hold what is written to them; ASIS0
// (0xFFFFFA03) is cleared by a read.
constexpr char kDefinitions[] =
    "$GRP : \"Group\" = {\r\n"
    "  MASKED : \"Masked\" = { size word; default 0x1234; valid 0x00FF, 0x0F0F;\r\n"
    "                          address 0xFFFFF484; }, {\r\n"
    "    value (15-0) \"ALL\" = put : [%04x], get : [H];\r\n"
    "  };\r\n"
    "  BYTE : \"Byte register\" = { size byte; valid 0xFF, 0xFF; address 0xFFFFF420; }, {\r\n"
    "    flag : S (7) \"TOP\" = 0 : \"off\", 1 : \"on\";\r\n"
    "    help = \"the top bit\";\r\n"
    "    flag (6-4) \"MID\" = 0 : \"zero\", 5 : \"five\";\r\n"
    "    value (3-0) \"LOW\" = put : [%x], get : [H];\r\n"
    "    value (3-0) \"NIBBLE\" = put : [%x], get : [D:4-7];\r\n"
    "    value (7-0) \"ALL\" = put : [%s=%d], get : [D:0-31];\r\n"
    "  };\r\n"
    "  LONG : \"Long names and a title that runs on under the read mask\" = { size byte; valid 0xFF, 0xFF; address 0xFFFFF422; }, {\r\n"
    "    flag (0) \"A FIELD NAMED 19 CH\" = 0 : \"no\", 1 : \"yes\";\r\n"
    "    value (7-1) \"SHORT\" = put : [%d];\r\n"
    "  };\r\n"
    "  STATUS : \"Status\" = { size byte; valid 0xFF : N, 0; address 0xFFFFFA03; }, {\r\n"
    "    value (7-0) \"S\" = put : [%02x];\r\n"
    "  };\r\n"
    "};\r\n"
    "TOPREG : \"Top\" = { size byte; valid 0xFF, 0xFF; address 0xFFFFF422; }, {\r\n"
    "  value (7-0) \"T\" = put : [%02x];\r\n"
    "};\r\n"
    "%MAP : \"Map\" = { \"ROM \" str(1, 8) CR \"RAM\" strd(2, 6), str(3, 4) };\r\n";

// A row of texts at their columns (UTF-8, one column per character as long as it is ASCII;
// the last piece may hold others), blanks between.
std::string At(std::initializer_list<std::pair<int, std::string>> pieces) {
  std::string row;
  for (const auto& [column, text] : pieces) {
    if (row.size() < static_cast<size_t>(column)) row.append(column - row.size(), ' ');
    row.replace(static_cast<size_t>(column), text.size(), text);
  }
  return row;
}

class IoInfoTest : public runtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    iotest::FreshIoDatabase();
    ResetIoWindowState();
    IoWindow = IoWindowCalls{};
    IoPopupChoice = nullptr;
    ResetBeepCount();
    ASSERT_EQ(iotest::LoadIoText(kDefinitions), 3);
    pane_ = new TIOInfo(nullptr);
    pane_->SetIoPaneColours(0x00000000, 0x00FFFFFF);
    pane_->resize(900, 500);
    pane_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane_));
    IoWindow.move_to_item = [this](uint16_t item, uint16_t index) {
      moves_.push_back({item, index});
    };
    IoWindow.refresh = [this] { ++refreshes_; };
    IoWindow.show_help = [this](const char* caption, uint32_t position, const QRect& place) {
      helps_.push_back({caption, position, place});
    };
    WriteIoLayoutText(0, "12345678");
  }
  void TearDown() override {
    delete pane_;
    IoWindow = IoWindowCalls{};
    IoPopupChoice = nullptr;
    ResetIoWindowState();
    TargetRunState = 0;
    iotest::FreshIoDatabase();
    EngineTest::TearDown();
  }

  // Makes the item current as the list's cursor does (its groups opened), the pane reset.
  void Show(const char* name) {
    const uint16_t item = iotest::FindIoItem(name);
    ASSERT_NE(item, 0) << name;
    uint16_t line = 0;
    ASSERT_NE(RevealIoItem(item, &line), 0);
    const IoPaneRestart restart = MakeIoItemCurrent(item, line);
    if (restart != IoPaneRestart::kNone) pane_->ResetIoPaneContent();
    ASSERT_NE(IoPaneState, kIoPaneEmpty) << name;
    pane_->RefreshIoPane(true);
  }
  // Sets the shown register's value as a read would and redraws.
  void SetValue(uint32_t value) {
    CurrentIoItem.value = value;
    CurrentIoItem.flags &= static_cast<uint16_t>(~kIoItemValueUnknown);
    pane_->RefreshIoPane(false);
  }
  std::vector<std::string> Rows(int count) const {
    std::vector<std::string> rows;
    for (int row = 0; row < count; ++row)
      rows.push_back(CellTextToUtf8(pane_->GridRow(row)));
    return rows;
  }
  // The client point at the centre of a cell (origin at 0, 0).
  QPoint Cell(int column, int row) const {
    return QPoint(column * pane_->cell_width() + pane_->cell_width() / 2,
                  row * pane_->cell_height() + pane_->cell_height() / 2);
  }
  // Types into the input dialog once it is open, then Enter; `then` runs after each Enter
  // while the dialog stays open (the texts are tried in turn).
  void TypeIntoDialog(std::vector<std::string> texts) {
    typed_ = std::move(texts);
    // Tied to the pane: a dialog that never opened leaves no call behind for a later test.
    QTimer::singleShot(0, pane_, [this] { TypeNext(); });
  }
  void TypeNext() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) dialog = qobject_cast<QDialog*>(QApplication::activePopupWidget());
    if (!dialog || typed_.empty()) return;
    auto* edit = dialog->findChild<QLineEdit*>();
    dialog_texts_.push_back(edit->text().toStdString());
    edit_places_.push_back(QRect(edit->mapToGlobal(QPoint(0, 0)), edit->size()));
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(typed_.front()));
    typed_.erase(typed_.begin());
    QTest::keyClick(edit, Qt::Key_Return);
    if (dialog->isVisible()) {
      dialog_stayed_open_ = true;
      QTimer::singleShot(0, pane_, [this] { TypeNext(); });
    }
  }
  bool SentCommand(uint8_t code, uint32_t address) {
    const std::vector<uint8_t> bytes = HostBytes();
    const std::vector<uint8_t> command = {code, static_cast<uint8_t>(address),
                                          static_cast<uint8_t>(address >> 8),
                                          static_cast<uint8_t>(address >> 16),
                                          static_cast<uint8_t>(address >> 24)};
    return std::search(bytes.begin(), bytes.end(), command.begin(), command.end()) !=
           bytes.end();
  }
  uint8_t BoardByte(uint32_t address) {
    uint8_t byte = 0;
    ReadTargetBlock(&byte, address, 1);
    return byte;
  }

  TIOInfo* pane_ = nullptr;
  std::vector<std::pair<uint16_t, uint16_t>> moves_;
  int refreshes_ = 0;
  struct Help {
    std::string caption;
    uint32_t position;
    QRect place;
  };
  std::vector<Help> helps_;
  std::vector<std::string> typed_, dialog_texts_;
  std::vector<QRect> edit_places_;
  bool dialog_stayed_open_ = false;
};

// ---- the views ----

TEST_F(IoInfoTest, TheRegisterViewShowsHeaderMasksBitsAndFieldsAtTheirColumns) {
  Show("BYTE");
  SetValue(0xA5);
  // 0xA5: TOP 1 ("on" of the one-row flag), MID 2 (no name), LOW 5, ALL 165 through "%s=%d".
  EXPECT_EQ(Rows(10), (std::vector<std::string>{
                          At({{1, "Byte register (BYTE)"}, {37, "RRRR RRRR"}}),
                          At({{1, "Address :"}, {11, "FFFFF420"}, {37, "WWWW WWWW"}}),
                          At({{1, "Data    :"}, {11, "A5"}, {22, "WR"}, {26, "RD"},
                              {31, "Bit :"}, {37, "1010 0101"}}),
                          std::string(46, '-'),
                          At({{0, "*"}, {2, "TOP"}, {17, " : "}, {20, "off"}, {25, "on"}}),
                          At({{2, "MID"}, {17, " : "}, {20, "RFU/設定禁止"}}),
                          At({{2, "LOW"}, {17, " : "}, {20, "5"}}),
                          At({{2, "NIBBLE"}, {17, " : "}, {20, "5"}}),
                          // A display format is the database's formatter's: "%s" is no
                          // conversion and stands for itself, as stored ("%ls").
                          At({{2, "ALL"}, {17, " : "}, {20, "%ls=165"}}),
                          "",
                      }));
  // The value name matching the field value is highlighted, the other not; so are the buttons.
  const uint8_t* attributes = pane_->grid_attributes();
  EXPECT_EQ(attributes[4 * kIoGridSize + 25], kIoCellHighlighted);  // "on"
  EXPECT_EQ(attributes[4 * kIoGridSize + 20], kIoCellNormal);       // "off"
  EXPECT_EQ(attributes[2 * kIoGridSize + 22], kIoCellHighlighted);  // "WR"
  EXPECT_EQ(attributes[2 * kIoGridSize + 11], kIoCellNormal);       // the data, not modified
}

TEST_F(IoInfoTest, MasksUnreadValuesAndLongFieldNamesMoveWhatTheyShow) {
  struct Case {
    const char* item;
    bool unknown;
    int row;
    std::string expected;
  };
  const Case cases[] = {
      // Read mask 0x00FF, write mask 0x0F0F of a 16-bit register.
      {"MASKED", false, 0, At({{1, "Masked (MASKED)"}, {37, "---- ---- RRRR RRRR"}})},
      {"MASKED", false, 1,
       At({{1, "Address :"}, {11, "FFFFF484"}, {37, "---- WWWW ---- WWWW"}})},
      // Before the first read: two question marks a byte, "???" for every field.
      {"MASKED", true, 2,
       At({{1, "Data    :"}, {11, "????"}, {22, "WR"}, {26, "RD"}, {31, "Bit :"},
           {37, "???? ???? ???? ????"}})},
      {"MASKED", true, 4, At({{2, "ALL"}, {17, " : "}, {20, "???"}})},
      // A 19-character name pushes " : " of every field to column 21, the values to 24.
      {"LONG", false, 4, At({{2, "A FIELD NAMED 19 CH"}, {21, " : "}, {24, "yes"}})},
      {"LONG", false, 5, At({{2, "SHORT"}, {21, " : "}, {24, "2"}})},
      // A title longer than 36 columns runs on under the read mask: the mask's blank between
      // its groups stands over it too.
      {"LONG", false, 0,
       At({{1, "Long names and a title that runs on "}, {37, "RRRR RRRR"},
           {46, " read mask (LONG)"}})},
  };
  for (const Case& c : cases) {
    Show(c.item);
    SetValue(0x05);
    if (c.unknown) {
      CurrentIoItem.flags |= kIoItemValueUnknown;
      pane_->RefreshIoPane(false);
    }
    EXPECT_EQ(CellTextToUtf8(pane_->GridRow(c.row)), c.expected) << c.item << " row " << c.row;
  }
}

TEST(IoMaskRows, TheMaskWritesItsGroupBlanksOverALongTitleAndCutsNoCharacterInTwo) {
  // "ー" in CP932: a lead byte 0x81 and a trail byte 0x5B. A lead byte left before the mask
  // would pair with its first mark ("ヽ" is 0x81 0x52, 0x52 being 'R').
  const std::string kBar = "\x81\x5b";
  struct Case {
    const char* name;
    std::string row;
    uint32_t mask;
    int bits;
    char mark;
    std::string expected;
  };
  const Case cases[] = {
      {"a short title", " Port (P0)", 0xFF, 8, 'R', At({{1, "Port (P0)"}, {37, "RRRR RRRR"}})},
      {"16 bits, the groups of four", " Masked (MASKED)", 0x00FF, 16, 'R',
       At({{1, "Masked (MASKED)"}, {37, "---- ---- RRRR RRRR"}})},
      {"a title under the mask: blanks between the groups, the rest behind the mask",
       " " + std::string(59, 'x') + " (LONG)", 0xF0, 8, 'R',
       std::string(" ") + std::string(36, 'x') + "RRRR ----" + std::string(14, 'x') + " (LONG)"},
      {"a double-byte character across column 37 loses its lead byte",
       " " + std::string(35, 'a') + kBar + "bcdefghijkl", 0xF0, 8, 'W',
       " " + std::string(35, 'a') + " " + "WWWW ----" + "jkl"},
      {"and one across the mask's end its trail byte",
       " " + std::string(44, 'a') + kBar + "(X)", 0x0F, 8, 'R',
       " " + std::string(36, 'a') + "---- RRRR" + " (X)"},
      {"whole characters before and behind the mask stay",
       " " + std::string(34, 'a') + kBar + std::string(9, 'b') + kBar, 0xFF, 8, 'R',
       " " + std::string(34, 'a') + kBar + "RRRR RRRR" + kBar},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IoMaskRow(c.row, c.mask, c.bits, c.mark), c.expected) << c.name;
}

TEST_F(IoInfoTest, TheGroupViewListsTheChildrenAndTheSelectedRowMovesWithTheKeys) {
  Show("GRP");
  ASSERT_EQ(IoPaneState, kIoPaneGroup);
  IoPaneFocus = 1;
  pane_->RefreshIoPane(false);
  // The heading and the children are the list's texts of their forms (indented three columns),
  // from columns 1 and 3.
  EXPECT_EQ(Rows(6), (std::vector<std::string>{At({{4, "GRP"}}), At({{6, "MASKED"}}),
                                               At({{6, "BYTE"}}), At({{6, "LONG"}}),
                                               At({{6, "STATUS"}}), ""}));
  EXPECT_EQ(IoGroupRowCount, 4);
  EXPECT_EQ(pane_->grid_attributes()[1 * kIoGridSize + 3], kIoCellNormal);  // leading blanks
  EXPECT_EQ(pane_->grid_attributes()[1 * kIoGridSize + 6], kIoCellHighlighted);
  pane_->HandleKeyDown(Qt::Key_Down, Qt::NoModifier);
  pane_->HandleKeyDown(Qt::Key_Down, Qt::NoModifier);
  EXPECT_EQ(IoGroupRow, 3);
  EXPECT_EQ(IoGroupSelection, iotest::FindIoItem("LONG"));
  EXPECT_EQ(pane_->grid_attributes()[3 * kIoGridSize + 6], kIoCellHighlighted);
  EXPECT_EQ(pane_->grid_attributes()[1 * kIoGridSize + 6], kIoCellNormal);
  pane_->HandleKeyDown(Qt::Key_Return, Qt::NoModifier);
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].first, iotest::FindIoItem("LONG"));
}

TEST_F(IoInfoTest, AllRowsBeyondTheGridAreCutAtItsEdge) {
  // A register of 210 fields (rows 4 to 213, of which the grid holds up to row 199) whose
  // first field has 30 value names on its row (360 columns, of which it holds 200).
  std::string text = "WIDE : \"Wide\" = { size byte; valid 0xFF, 0xFF; address 0xFFFFF420; }, {\r\n"
                     "  flag : S (7-0) \"F0\" = ";
  for (int i = 0; i < 30; ++i)
    text += std::to_string(i) + " : \"NAME" + std::to_string(1000 + i) + "\"" +
            (i < 29 ? ", " : ";\r\n");
  for (int i = 1; i < 210; ++i)
    text += "  value (7-0) \"F" + std::to_string(i) + "\" = put : [%d];\r\n";
  text += "};\r\n";
  iotest::FreshIoDatabase();
  ASSERT_EQ(iotest::LoadIoText(text), 1);
  Show("WIDE");
  SetValue(7);
  EXPECT_EQ(CurrentIoItem.body_count, 210);
  EXPECT_EQ(pane_->content_height(), kIoGridSize);
  EXPECT_EQ(pane_->content_width(), kIoGridSize);
  EXPECT_EQ(pane_->GridRow(199).substr(0, 6), "  F195");
  // Value names every ten columns from column 20: the 18th ends at column 197, the 19th would
  // start at column 200.
  EXPECT_EQ(pane_->GridRow(4).size(), 198u);
  EXPECT_EQ(pane_->GridRow(4).substr(190), "NAME1017");
  // The page copy is cut the same way: its rows end in CR LF at the content's width.
  const std::string page = pane_->PageText();
  EXPECT_EQ(page.size(), static_cast<size_t>(kIoGridSize + 2) * (kIoGridSize + 1));
  EXPECT_EQ(page.substr(kIoGridSize, 2), "\r\n");
}

// ---- drawing ----

TEST_F(IoInfoTest, DrawingDrawsOnlyChangedCellsAndMatchesAFullRepaintAfterAScroll) {
  pane_->resize(30 * pane_->cell_width(), 6 * pane_->cell_height());
  QApplication::processEvents();
  Show("BYTE");
  SetValue(0xA5);
  ASSERT_GT(pane_->content_width(), pane_->VisibleColumns());  // there is more to the right
  // The buttons are highlighted: both colours complemented (black on white becomes white on
  // black); a blank cell keeps the background.
  const int cw = pane_->cell_width(), ch = pane_->cell_height();
  EXPECT_EQ(pane_->back_buffer().pixelColor(22 * cw + 1, 2 * ch + 1), QColor(0, 0, 0));
  EXPECT_EQ(pane_->back_buffer().pixelColor(20 * cw + 1, 2 * ch + 1), QColor(255, 255, 255));
  pane_->RefreshIoPane(false);
  EXPECT_EQ(pane_->cells_drawn(), 0);  // nothing changed
  SetValue(0xA4);                      // one bit and its fields
  EXPECT_GT(pane_->cells_drawn(), 0);
  EXPECT_LT(pane_->cells_drawn(), 10);

  pane_->ScrollIoPane(true, 1, 0);
  pane_->RefreshIoPane(false);
  const int incremental = pane_->cells_drawn();
  const QImage scrolled = pane_->back_buffer().copy();
  pane_->RefreshIoPane(true);
  const int full = pane_->cells_drawn();
  EXPECT_EQ(scrolled, pane_->back_buffer());
  EXPECT_GT(incremental, 0);
  EXPECT_LT(incremental, full);

  // The scroll bar and Shift+arrows move the origin the same way: left not below column 0.
  ASSERT_GT(pane_->content_height(), pane_->VisibleRows());
  pane_->verticalScrollBar()->setValue(1);
  EXPECT_EQ(pane_->first_row(), 1);
  const QImage by_bar = pane_->back_buffer().copy();
  pane_->RefreshIoPane(true);
  EXPECT_EQ(by_bar, pane_->back_buffer());
  IoPaneFocus = 1;
  pane_->HandleKeyDown(Qt::Key_Left, Qt::ShiftModifier);
  pane_->HandleKeyDown(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(pane_->first_column(), 0);
  EXPECT_EQ(pane_->horizontalScrollBar()->value(), 0);
}

// ---- input ----

TEST_F(IoInfoTest, TypedValuesAreCheckedAgainstTheirFieldsFormat) {
  struct Case {
    const char* format;  // a value field's input format, or "byte" for a byte's data
    const char* text;
    bool accepted;
    uint32_t stored;
  };
  const Case cases[] = {
      {"byte", "1FF", false, 0},
      {"byte", "7F", true, 0x7F},
      {"D:4-7", "48", true, 3},  // bits 4 and 5 only
      {"D:4-7", "300", false, 0},
      {"D:4-7", "8", false, 0},  // below the field's lowest bit
      {"H", "1234", true, 0x1234},
      {"D:0-31", "4294967295", true, 0xFFFFFFFFu},  // every bit, without a 32-bit shift
      {"H:0-3", "10", false, 0},
  };
  for (const Case& c : cases) {
    if (std::string(c.format) == "byte")
      pane_->SetInputRadix(16, 0, 0xFF);
    else
      pane_->SetIoInputFormat(c.format);
    const int result = pane_->CheckIoInput(c.text);
    EXPECT_EQ(result == 0, c.accepted) << c.format << " " << c.text;
    if (c.accepted) {
      EXPECT_EQ(pane_->input_value(), c.stored) << c.format << " " << c.text;
    }
  }
  // "H" takes any number and deposits its low bits into the field.
  Show("BYTE");
  SetValue(0xA0);
  pane_->SetIoInputFormat("H");
  ASSERT_EQ(pane_->CheckIoInput("1234"), 0);
  pane_->DepositIoField(0x0F, pane_->input_value());
  EXPECT_EQ(+CurrentIoItem.value, 0xA4u);
  EXPECT_TRUE(pane_->modified());
}

TEST_F(IoInfoTest, TheDataDialogBeepsAtARefusedValueAndMarksOnlyAChange) {
  Show("BYTE");
  SetValue(0x7F);
  IoPopupChoice = [](const std::vector<QString>& entries) {
    return entries.size() == 1 && entries[0] == QStringLiteral("ﾃﾞｰﾀの変更(&D)..") ? 1 : 0;
  };
  TypeIntoDialog({"1FF", "7F"});
  pane_->LeftButtonDown(Cell(11, 2));
  EXPECT_EQ(dialog_texts_, (std::vector<std::string>{"7F", "1FF"}));  // the value, then kept
  EXPECT_TRUE(dialog_stayed_open_);
  EXPECT_EQ(BeepCount(), 1u);
  // The edit lies over the data: three cells from 3 pixels left of and above cell (11, 2).
  ASSERT_FALSE(edit_places_.empty());
  const int cw = pane_->cell_width(), ch = pane_->cell_height();
  EXPECT_EQ(edit_places_[0], QRect(pane_->viewport()->mapToGlobal(QPoint(11 * cw - 3, 2 * ch - 3)),
                                   QSize(3 * cw, ch)));
  EXPECT_EQ(+CurrentIoItem.value, 0x7Fu);
  EXPECT_FALSE(pane_->modified());  // the same byte

  TypeIntoDialog({"80"});
  pane_->LeftButtonDown(Cell(12, 2));
  EXPECT_EQ(+CurrentIoItem.value, 0x80u);
  EXPECT_TRUE(pane_->modified());
  EXPECT_EQ(pane_->grid_attributes()[2 * kIoGridSize + 11], kIoCellHighlighted);
}

TEST_F(IoInfoTest, AValueFieldIsTypedIntoTheDialogAtItsCell) {
  Show("BYTE");
  SetValue(0x00);
  IoPopupChoice = [](const std::vector<QString>& entries) { return 1; };
  TypeIntoDialog({"300", "48"});
  pane_->LeftButtonDown(Cell(20, 7));  // NIBBLE's value, input format D:4-7
  EXPECT_EQ(BeepCount(), 1u);          // 300 refused
  EXPECT_EQ(+CurrentIoItem.value, 0x03u);
  EXPECT_EQ(CurrentIoItem.selected_element, 3);
  EXPECT_TRUE(pane_->modified());
}

// ---- the buttons and the board ----

TEST_F(IoInfoTest, WrWritesOnlyWhenReleasedOverItAndAFailedWriteKeepsTheMark) {
  Show("BYTE");
  SetValue(0x3C);
  pane_->set_modified(true);
  ClearTranscript();
  // Pressed, moved off and released elsewhere: nothing is written.
  pane_->LeftButtonDown(Cell(22, 2));
  EXPECT_EQ(pane_->grid_attributes()[2 * kIoGridSize + 22], kIoCellPressed);
  pane_->LeftButtonUp(Cell(30, 2));
  EXPECT_TRUE(HostBytes().empty());
  EXPECT_TRUE(pane_->modified());
  EXPECT_EQ(pane_->grid_attributes()[2 * kIoGridSize + 22], kIoCellHighlighted);

  // While the target runs the write does not happen and the edit stays marked.
  TargetRunState |= kRunStateRunning;
  pane_->LeftButtonDown(Cell(22, 2));
  pane_->LeftButtonUp(Cell(23, 2));
  TargetRunState = 0;
  EXPECT_TRUE(HostBytes().empty());
  EXPECT_TRUE(pane_->modified());

  // Released over it: written, read back, the mark gone.
  pane_->LeftButtonDown(Cell(22, 2));
  pane_->LeftButtonUp(Cell(23, 2));
  EXPECT_TRUE(SentCommand('C', 0xFFFFF420));
  EXPECT_EQ(BoardByte(0xFFFFF420), 0x3C);
  EXPECT_FALSE(pane_->modified());

  // RD reads what the board holds now.
  ClearTranscript();
  SetValue(0x00);
  pane_->LeftButtonDown(Cell(26, 2));
  pane_->LeftButtonUp(Cell(27, 2));
  EXPECT_TRUE(SentCommand('B', 0xFFFFF420));
  EXPECT_EQ(+CurrentIoItem.value, 0x3Cu);

  // RD while the target runs shows no stale bytes: the data is unknown until the next read.
  ClearTranscript();
  TargetRunState |= kRunStateRunning;
  pane_->LeftButtonDown(Cell(26, 2));
  pane_->LeftButtonUp(Cell(26, 2));
  TargetRunState = 0;
  EXPECT_TRUE(HostBytes().empty());
  EXPECT_EQ(pane_->GridRow(2).substr(0, 13), " Data    : ??");
  EXPECT_EQ(pane_->GridRow(4).substr(17), " : ???");
}

TEST_F(IoInfoTest, AWrittenReadSensitiveRegisterIsNotReadBack) {
  Show("STATUS");
  ASSERT_NE(CurrentIoItem.flags & kIoItemNoAutoRead, 0);
  EXPECT_EQ(pane_->GridRow(2).substr(0, 13), " Data    : ??");  // not read when shown
  SetValue(0x00);
  ClearTranscript();
  pane_->WriteRegister();
  EXPECT_TRUE(SentCommand('C', 0xFFFFFA03));
  EXPECT_FALSE(SentCommand('B', 0xFFFFFA03));
  EXPECT_EQ(pane_->GridRow(2).substr(0, 13), " Data    : ??");
}

TEST_F(IoInfoTest, ACancelledAddressDialogReadsNothingAndKeepsTheEdit) {
  Show("BYTE");
  SetValue(0x11);
  pane_->set_modified(true);
  IoPopupChoice = [](const std::vector<QString>& entries) {
    // The context menu's address entry (the fourth of its commands).
    return entries.size() > 1 ? 4 : 0;
  };
  ClearTranscript();
  QTimer::singleShot(0, [] {
    if (QWidget* dialog = QApplication::activePopupWidget())
      QTest::keyClick(dialog->findChild<QLineEdit*>(), Qt::Key_Escape);
  });
  pane_->RightButtonDown(Cell(5, 5));
  EXPECT_TRUE(HostBytes().empty());
  EXPECT_TRUE(pane_->modified());
  EXPECT_EQ(+CurrentIoItem.value, 0x11u);
  EXPECT_EQ(+CurrentIoItem.address, 0xFFFFF420u);

  // Confirmed: the register at the new address is read.
  TypeIntoDialog({"FFFFF422"});
  pane_->RightButtonDown(Cell(5, 5));
  EXPECT_EQ(+CurrentIoItem.address, 0xFFFFF422u);
  EXPECT_TRUE(SentCommand('B', 0xFFFFF422));
  EXPECT_FALSE(pane_->modified());
}

// A left click on the address (row 1, columns 11 to 17, the last included) offers the one
// entry "ｱﾄﾞﾚｽの変更(&A)..", and its choice opens the input dialog over the address, nine cells
// wide, with the address in hex; OK moves the register to the typed address and reads it there,
// the edit's mark cleared. A click beside the address offers nothing.
TEST_F(IoInfoTest, ALeftClickOnTheAddressOffersItsPopupAndThenTheAddressDialog) {
  struct Case {
    int column;
    bool offered;
    const char* typed;  // into the dialog, when it opens
  };
  const Case cases[] = {
      {10, false, nullptr},   {11, true, "FFFFF422"}, {14, true, "FFFFF420"},
      {17, true, "FFFFF422"}, {18, false, nullptr},
  };
  Show("BYTE");
  std::vector<std::vector<QString>> popups;
  IoPopupChoice = [&popups](const std::vector<QString>& entries) {
    popups.push_back(entries);
    return 1;
  };
  const int cw = pane_->cell_width(), ch = pane_->cell_height();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    const uint32_t before = CurrentIoItem.address;
    SetValue(0x11);
    pane_->set_modified(true);
    popups.clear();
    dialog_texts_.clear();
    edit_places_.clear();
    ClearTranscript();
    if (c.offered) TypeIntoDialog({c.typed});
    QTest::mouseClick(pane_->viewport(), Qt::LeftButton, Qt::NoModifier, Cell(c.column, 1));
    if (!c.offered) {
      EXPECT_TRUE(popups.empty());
      EXPECT_TRUE(dialog_texts_.empty()) << "no dialog";
      EXPECT_EQ(+CurrentIoItem.address, before);
      EXPECT_TRUE(HostBytes().empty());
      EXPECT_TRUE(pane_->modified());
      continue;
    }
    EXPECT_EQ(popups, (std::vector<std::vector<QString>>{{QStringLiteral("ｱﾄﾞﾚｽの変更(&A)..")}}));
    char shown[16];
    std::snprintf(shown, sizeof shown, "%08X", static_cast<unsigned>(before));
    EXPECT_EQ(dialog_texts_, std::vector<std::string>{shown});
    ASSERT_EQ(edit_places_.size(), 1u);
    EXPECT_EQ(edit_places_[0],
              QRect(pane_->viewport()->mapToGlobal(QPoint(11 * cw - 3, 1 * ch - 3)),
                    QSize(9 * cw, ch)));
    const uint32_t typed = static_cast<uint32_t>(std::stoul(c.typed, nullptr, 16));
    ASSERT_NE(typed, before) << "each case moves the register";
    EXPECT_EQ(+CurrentIoItem.address, typed);
    EXPECT_TRUE(SentCommand('B', typed));
    EXPECT_FALSE(pane_->modified());
    EXPECT_EQ(CellTextToUtf8(pane_->GridRow(1)).substr(11, 8), c.typed);
  }
}

// ---- keys and clicks ----

TEST_F(IoInfoTest, KeysSelectFieldsStepValueNamesAndEscGivesTheKeysBack) {
  Show("BYTE");
  SetValue(0x00);
  std::vector<int> window_keys;
  pane_->hooks.window_key = [&](int key, Qt::KeyboardModifiers) { window_keys.push_back(key); };
  // Without the keys the pane hands them to the list.
  pane_->HandleKeyDown(Qt::Key_Down, Qt::NoModifier);
  EXPECT_EQ(window_keys, std::vector<int>{Qt::Key_Down});
  pane_->HandleKeyDown(Qt::Key_Tab, Qt::NoModifier);
  ASSERT_EQ(IoPaneFocus, 1);
  // Right on the one-row flag TOP steps to "on" and deposits bit 7.
  pane_->HandleKeyDown(Qt::Key_Right, Qt::NoModifier);
  EXPECT_EQ(+CurrentIoItem.value, 0x80u);
  EXPECT_TRUE(pane_->modified());
  pane_->HandleKeyDown(Qt::Key_Right, Qt::NoModifier);  // wraps back to "off"
  EXPECT_EQ(+CurrentIoItem.value, 0x00u);
  pane_->HandleKeyDown(Qt::Key_Down, Qt::NoModifier);
  EXPECT_EQ(CurrentIoItem.selected_element, 1);
  EXPECT_EQ(pane_->grid_attributes()[5 * kIoGridSize + 2], kIoCellHighlighted);  // MID's name
  EXPECT_EQ(pane_->grid_attributes()[2 * kIoGridSize + 38], kIoCellHighlighted);  // bit 6
  EXPECT_EQ(window_keys.size(), 1u);

  // Esc in a register of a group: its group becomes current with the register's row.
  pane_->HandleKeyDown(Qt::Key_Escape, Qt::NoModifier);
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0], std::make_pair(iotest::FindIoItem("GRP"), uint16_t{1}));
  EXPECT_EQ(pane_->last_key_result(), 2);

  // Esc in a top-level register gives the keys back to the list.
  Show("TOPREG");
  IoPaneFocus = 1;
  pane_->HandleKeyDown(Qt::Key_Escape, Qt::NoModifier);
  EXPECT_EQ(IoPaneFocus, 0);
  EXPECT_EQ(pane_->last_key_result(), 3);
  EXPECT_EQ(moves_.size(), 1u);
  pane_->HandleKeyDown(Qt::Key_Up, Qt::NoModifier);
  EXPECT_EQ(window_keys.back(), Qt::Key_Up);
}

TEST_F(IoInfoTest, CharactersReachTheListOnlyForKeysThePaneDidNotUse) {
  Show("TOPREG");
  std::vector<int> characters;
  pane_->hooks.window_control_char = [&](int character) { characters.push_back(character); };
  pane_->hooks.window_key = [](int, Qt::KeyboardModifiers) {};
  // The list has the keys: the character of a key goes to it.
  QTest::keyClick(pane_, Qt::Key_A);
  EXPECT_EQ(characters, std::vector<int>{'a'});
  // Tab gives the pane the keys and its character stays; so do the pane's keys' characters.
  QTest::keyClick(pane_, Qt::Key_Tab);
  ASSERT_EQ(IoPaneFocus, 1);
  QTest::keyClick(pane_, Qt::Key_A);
  // Esc gives the keys back; its own character stays with the pane.
  QTest::keyClick(pane_, Qt::Key_Escape);
  ASSERT_EQ(IoPaneFocus, 0);
  EXPECT_EQ(characters, std::vector<int>{'a'});
}

TEST_F(IoInfoTest, ADoubleClickInvertsABitOfTheSelectedFieldOnly) {
  Show("BYTE");
  SetValue(0x00);
  ASSERT_EQ(CurrentIoItem.selected_element, 0);  // TOP: bit 7
  pane_->LeftDoubleClick(Cell(39, 2));            // bit 5: MID's
  EXPECT_EQ(+CurrentIoItem.value, 0x00u);
  EXPECT_FALSE(pane_->modified());
  pane_->LeftDoubleClick(Cell(37, 2));  // bit 7
  EXPECT_EQ(+CurrentIoItem.value, 0x80u);
  EXPECT_TRUE(pane_->modified());
  // A click on a bit selects the first field holding it; a click on a one-row value name
  // deposits it.
  pane_->LeftButtonDown(Cell(42, 2));  // bit 3: LOW
  EXPECT_EQ(CurrentIoItem.selected_element, 2);
  pane_->LeftButtonDown(Cell(20, 4));  // "off"
  EXPECT_EQ(+CurrentIoItem.value, 0x00u);
  EXPECT_EQ(CurrentIoItem.selected_element, 0);
}

TEST_F(IoInfoTest, TheFlagPopupDepositsTheChosenValueName) {
  Show("BYTE");
  SetValue(0x00);
  std::vector<QString> offered;
  IoPopupChoice = [&](const std::vector<QString>& entries) {
    offered = entries;
    return 2;
  };
  pane_->LeftButtonDown(Cell(21, 5));  // MID shows "zero"
  EXPECT_EQ(offered, (std::vector<QString>{QStringLiteral("zero"), QStringLiteral("five")}));
  EXPECT_EQ(+CurrentIoItem.value, 0x50u);
  EXPECT_EQ(CellTextToUtf8(pane_->GridRow(5)), "  MID             : five");
  // A popup closed without a choice changes nothing.
  IoPopupChoice = [](const std::vector<QString>&) { return 0; };
  pane_->LeftButtonDown(Cell(21, 5));
  EXPECT_EQ(+CurrentIoItem.value, 0x50u);
}

TEST_F(IoInfoTest, TheLayoutViewShowsItsElementsAndTheArrowsWalkItsStrElements) {
  Show("MAP");
  IoPaneFocus = 1;
  pane_->RefreshIoPane(false);
  // Literal texts and the element texts cut to their widths, at their columns and rows.
  EXPECT_EQ(Rows(3), (std::vector<std::string>{At({{1, "ROM "}, {5, "12345678"}}),
                                               At({{1, "RAM"}, {4, "123456"}, {10, "1234"}}),
                                               ""}));
  const uint8_t* attributes = pane_->grid_attributes();
  ASSERT_EQ(CurrentIoItem.selected_element, 1);  // the first "str"
  EXPECT_EQ(attributes[0 * kIoGridSize + 5], kIoCellHighlighted);
  struct Step {
    int key;
    int selected;
  };
  // Down and Up go to the nearest "str" of the next row ("strd" is never selected); Left and
  // Right only to one left or right of the current one, else the selection stays.
  const Step steps[] = {{Qt::Key_Down, 4}, {Qt::Key_Right, 4}, {Qt::Key_Down, 4},
                        {Qt::Key_Left, 1}, {Qt::Key_Left, 1},  {Qt::Key_Right, 4},
                        {Qt::Key_Up, 1}};
  for (const Step& step : steps) {
    pane_->HandleKeyDown(step.key, Qt::NoModifier);
    EXPECT_EQ(CurrentIoItem.selected_element, step.selected) << step.key;
  }
  EXPECT_EQ(attributes[1 * kIoGridSize + 10], kIoCellNormal);
  // Enter edits the selected element's text.
  TypeIntoDialog({"ABCD"});
  pane_->HandleKeyDown(Qt::Key_Return, Qt::NoModifier);
  EXPECT_EQ(dialog_texts_, std::vector<std::string>{"12345678"});
  EXPECT_EQ(CellTextToUtf8(pane_->GridRow(0)), At({{1, "ROM "}, {5, "ABCD"}}));
  // The context menu offers a layout only the page copy and the reload.
  std::vector<QString> offered;
  IoPopupChoice = [&](const std::vector<QString>& entries) {
    offered = entries;
    return 1;
  };
  pane_->RightButtonDown(Cell(5, 0));
  ASSERT_EQ(offered.size(), 11u);
  for (int i : {0, 2, 3, 5, 6}) EXPECT_TRUE(offered[i].startsWith('~')) << i;
  EXPECT_FALSE(offered[8].startsWith('~'));
  EXPECT_TRUE(helps_.empty());  // the grayed help was not chosen
}

TEST_F(IoInfoTest, TheFieldsHelpOpensBelowItsRowAndAFieldWithoutHelpHasNone) {
  Show("BYTE");
  SetValue(0x00);
  IoPopupChoice = [](const std::vector<QString>&) { return 1; };
  pane_->RightButtonDown(Cell(5, 4));  // TOP, selected, has help
  ASSERT_EQ(helps_.size(), 1u);
  EXPECT_EQ(helps_[0].caption, "TOP");
  EXPECT_NE(helps_[0].position, 0u);
  // At cell (6, row 5), one cell wider than "the top bit" and one row more than its line.
  EXPECT_EQ(helps_[0].place.topLeft(),
            pane_->viewport()->mapToGlobal(QPoint(6 * pane_->cell_width(),
                                                  5 * pane_->cell_height())));
  EXPECT_EQ(helps_[0].place.size(),
            QSize(12 * pane_->cell_width(), 2 * pane_->cell_height()));
  pane_->HandleKeyDown(Qt::Key_Down, Qt::NoModifier);  // MID: no help, the entry grayed
  pane_->RightButtonDown(Cell(5, 5));
  EXPECT_EQ(helps_.size(), 1u);
}

TEST_F(IoInfoTest, ADatabaseErrorOrThePanesOwnIsAllThePaneShows) {
  Show("BYTE");
  SetIoError(kIoErrorMissingPunctuation, '=', 12);
  pane_->RefreshIoPane(true);
  EXPECT_EQ(CellTextToUtf8(pane_->GridRow(0)), "ZVNZ850UZO1.IO:12: '=' がありません");
  EXPECT_EQ(pane_->GridRow(1), "");
  IoDatabase.error = IoErrorRecord{};  // the record keeps its first error
  SetIoError(kIoErrorNoFile, 0, 0);
  pane_->RefreshIoPane(true);
  EXPECT_EQ(CellTextToUtf8(pane_->GridRow(0)), "I/O定義ファイルが見つかりません");
}

// ---- page copy ----

TEST_F(IoInfoTest, CopyPageGivesTheViewAsTextWithTheMatchingNamesMarked) {
  Show("BYTE");
  SetValue(0x85);
  IoPopupChoice = [](const std::vector<QString>& entries) { return 6; };  // copy page
  pane_->RightButtonDown(Cell(5, 5));
  const std::string expected =
      " Byte register (BYTE)                RRRR RRRR\r\n"
      " Address : FFFFF420                  WWWW WWWW\r\n"
      " Data    : 85         WR  RD   Bit : 1000 0101\r\n"
      "----------------------------------------------\r\n"
      "* TOP             : off _on                   \r\n"
      "  MID             : zero                      \r\n"
      "  LOW             : 5                         \r\n"
      "  NIBBLE          : 5                         \r\n"
      "  ALL             : %ls=133                   \r\n"
      "                                              \r\n";
  EXPECT_EQ(CellTextFromUtf8(QApplication::clipboard()->text().toStdString()), expected);
}

}  // namespace
