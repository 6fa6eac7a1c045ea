// The data inspector windows on the offscreen screen, over the engine on the built-in board with
// the GCC-built types program stopped at its globals: each inspector opens the way the window
// program opens one, from the engine's inspector request (the inspect window command), and what
// it shows is read back from its dump entry. The values are those GDB printed for the same
// globals (tests/fixtures/programs/gdb/types_O0.globals.txt).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QMdiArea>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindowStateChangeEvent>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/shell/keys.h"
#include "engine/window_side.h"
#include "frontend/qt/window_dump/window_dump.h"
#include "frontend/qt/dialogs/ins_dialogs.h"
#include "frontend/qt/dialogs/vn_list_box.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame_dialogs/color_dialog.h"
#include "frontend/qt/windows/break_window.h"
#include "frontend/qt/windows/ins_window.h"
#include "platform/text_encoding.h"
#include "symbols/codepane/code_pane.h"
#include "tests/frontend/qt/window_records.h"
#include "tests/support/gdb_reference.h"
#include "tests/symbols/printing/data_window_fixture.h"
#include "tests/frontend/qt/fake_window_services.h"

namespace {

using gdbref::FixturePath;
using gdbref::HexAfter;
using gdbref::ReadText;

class InspectorWindowTest : public printtest::DataWindowTest {
 protected:
  qttest::FakeWindowServices services_;  // before the windows, which ask it until they go
  void SetUp() override {
    DataWindowTest::SetUp();
    ResetWindowSettings();
    for (int kind = 0; kind < kChildWindowKinds; ++kind)
      qttest::SetWindowRecord(kind, 10, 10, 600, 410, qttest::kBlackOnWhite);
    services_ = qttest::FakeWindowServices{};
    services_.close_top_inspector = [] { CloseTopInspector(); };
    ResetBeepCount();
    // The engine's inspector request opens an inspector, as the window program answers it.
    host().on_request = [this](uint16_t code) {
      if (code != kGuiInspect) return false;
      OpenInspectorForRequest(services_, DecodeInspect());
      return true;
    };
    area_.resize(1200, 900);
    area_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area_));
    ChildWindowClient = &area_;
    // The sources beside the program, for the code pane.
    for (const char* name : {"types_main.c", "types_data.c", "types_more.c", "types.h"}) {
      std::ofstream out(directory() + "/" + name, std::ios::binary);
      out << ReadText(FixturePath(std::string("src/") + name));
    }
    ASSERT_NO_FATAL_FAILURE(Load("types_O0"));
    ASSERT_NO_FATAL_FAILURE(RunTo(
        HexAfter(ReadText(FixturePath("gdb/types_O0.globals.txt")), "Breakpoint 1 at 0x")));
    RememberedInspectorRange = {};
    StatusMessageCode = 0;
  }
  void TearDown() override {
    host().on_request = nullptr;
    services_ = qttest::FakeWindowServices{};
    for (QMdiSubWindow* window : area_.subWindowList()) delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    InspectorList.clear();
    ChildWindowTable.fill(nullptr);
    ChildWindowClient = nullptr;
    RememberedInspectorRange = {};
    DataWindowTest::TearDown();
  }

  // An inspector on `expression` through the inspect window command; null when none opened.
  TInsWindow* Inspect(const std::string& expression) {
    const size_t before = InspectorList.size();
    CopyText(TextExchangeBuffer, sizeof TextExchangeBuffer, expression.c_str());
    host().SendWindowCommand(kWindowInspect, 0, 11);
    QApplication::processEvents();
    if (InspectorList.size() != before + 1) return nullptr;
    return dynamic_cast<TInsWindow*>(InspectorList.front());
  }
  static std::vector<std::string> Rows(const TSubWindow* window) {
    std::vector<std::string> rows = window->DumpEntry("Inspect", true).rows;
    for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
  static void Key(TSubWindow* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window->view(), static_cast<Qt::Key>(key), modifiers);
    QApplication::processEvents();
  }
  // Runs `dialog_work` on the inspector dialog that `open` shows, once it is up.
  static void WithDialog(const std::function<void()>& open,
                         const std::function<void(InspectorInputDialog*)>& dialog_work) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = dynamic_cast<InspectorInputDialog*>(widget);
        if (!dialog || !dialog->isVisible()) continue;
        seen = true;
        dialog_work(dialog);
        return;
      }
    });
    open();
    EXPECT_TRUE(seen) << "no dialog opened";
  }
  static void Type(InspectorInputDialog* dialog, const char* text) {
    dialog->text_box()->setEditText(QString::fromUtf8(text));
    dialog->accept();
  }
  static std::string Status() {
    return vplatform::Cp932ToUtf8(DecodeStatusMessage(StatusMessageCode).text);
  }

  QMdiArea area_;
};

TEST_F(InspectorWindowTest, AStructOfThreeMembersShowsFourLinesUnderItsCaption) {
  TInsWindow* window = Inspect("g_rect");
  ASSERT_NE(window, nullptr);
  // GDB: "$194 = (struct rect *) 0x10079c <g_rect>".
  EXPECT_EQ(window->windowTitle().toStdString(), "ｲﾝｽﾍﾟｸﾄ(@0010079C)");
  EXPECT_EQ(window->line_count, 4u);
  const std::vector<std::string> rows = Rows(window);
  ASSERT_EQ(rows.size(), 4u);
  // GDB: {top_left = {x = 1, y = 2}, bottom_right = {x = 30, y = 40}, name = "frame\000\000"},
  // here in the radix 16.
  EXPECT_EQ(rows[0].rfind(" (struct rect )g_rect = @0010079C {top_left={x=1,y=2},", 0), 0u)
      << rows[0];
  EXPECT_EQ(rows[1], "  (struct point )top_left = @0010079C {x=1,y=2}");
  EXPECT_EQ(rows[2], "  (struct point )bottom_right = @001007A4 {x=1E,y=28}");
  EXPECT_EQ(rows[3].rfind("  (char [8])name = ", 0), 0u) << rows[3];
  EXPECT_EQ(window->cursor_row, 1);
  // Enter on the header only says that there is nothing to inspect.
  window->cursor_row = window->saved_cursor_row = 0;
  Key(window, Qt::Key_Return);
  EXPECT_EQ(InspectorList.size(), 1u);
  EXPECT_EQ(Status(), "ｲﾝｽﾍﾟｸﾄできません");
  EXPECT_FALSE(window->CommandEnabled(423));
  EXPECT_FALSE(window->CommandEnabled(442)) << "a struct has no range";
}

TEST_F(InspectorWindowTest, TheRangeDialogSetsElementsFiveToNineThenGrowsToIndexTwenty) {
  TInsWindow* window = Inspect("g_greeting");
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->line_count, 17u);
  ASSERT_EQ(window->rows, 17) << "every line shows at first";
  ASSERT_TRUE(window->CommandEnabled(442));
  WithDialog([&] { Key(window, Qt::Key_F9); }, [](InspectorInputDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle().toStdString(), "範囲指定");
    EXPECT_EQ(dialog->text_box()->currentText().toStdString(), "0,15");
    Type(dialog, "5,9");
    EXPECT_FALSE(dialog->isVisible());
  });
  EXPECT_EQ(window->line_count, 6u);
  EXPECT_EQ(window->rows, 6) << "the window fits the range";
  // GDB: "Hello, world!": elements 5 to 9 are ", wor".
  std::vector<std::string> rows = Rows(window);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[1], "  [5] = ','     44 (0x2C)");
  EXPECT_EQ(rows[5], "  [9] = 'r'    114 (0x72)");
  WithDialog([&] { window->RunCommand(442); }, [](InspectorInputDialog* dialog) {
    EXPECT_EQ(dialog->text_box()->currentText().toStdString(), "5,9");
    Type(dialog, "20");
  });
  EXPECT_EQ(window->lines().first_index(), 5);
  EXPECT_EQ(window->lines().last_index(), 24);
  EXPECT_EQ(window->rows, 10);
  rows = Rows(window);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[1].rfind("  [20] = ", 0), 0u) << rows[1];
  EXPECT_EQ(window->cursor_row, 1);
}

TEST_F(InspectorWindowTest, ASingleIndexComesToTheTopWithTheCursorOnItAlsoInAGrownWindow) {
  // The range grows to hold the index and a window's rows after it; the window then grows to
  // the new line count, and its size handling must not bring the first line back to the top.
  struct Case {
    const char* expression;
    const char* index;
    const char* top_row;  // the element on the first row under the header
  } cases[] = {
      {"g_array", "2", "  [2] = "},
      {"g_array", "4", "  [4] = "},
      {"g_greeting", "3", "  [3] = "},
  };
  for (const Case& c : cases) {
    TInsWindow* window = Inspect(c.expression);
    ASSERT_NE(window, nullptr) << c.expression;
    const int rows_before = window->rows;
    WithDialog([&] { window->RunCommand(442); },
               [&](InspectorInputDialog* dialog) { Type(dialog, c.index); });
    // The new size reaches the window's grid.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    const std::vector<std::string> rows = Rows(window);
    ASSERT_GE(rows.size(), 2u) << c.expression << " " << c.index;
    EXPECT_EQ(rows[1].rfind(c.top_row, 0), 0u) << c.expression << " " << c.index << ": " << rows[1];
    EXPECT_EQ(window->cursor_row, 1) << c.expression << " " << c.index;
    EXPECT_EQ(window->CursorLine(),
              static_cast<uint32_t>(std::atoi(c.index) - window->lines().first_index() + 1))
        << c.expression << " " << c.index;
    if (std::string(c.expression) == "g_array") {
      EXPECT_NE(window->rows, rows_before) << "the window took another size";
    }
    delete window;
    QApplication::processEvents();
    RememberedInspectorRange = {};  // the next inspector starts with its own line count
  }
}

TEST_F(InspectorWindowTest, AReversedRangeKeepsTheDialogOpenAndTheRange) {
  TInsWindow* window = Inspect("g_array");
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->line_count, 6u);
  WithDialog([&] { window->Range(); }, [](InspectorInputDialog* dialog) {
    for (const char* text : {"3,1", "3,2"}) {
      StatusMessageCode = 0;
      Type(dialog, text);
      EXPECT_TRUE(dialog->isVisible()) << text;
      EXPECT_NE(Status().find("データ指定が誤りです"), std::string::npos) << text;
    }
    dialog->reject();
  });
  EXPECT_EQ(window->line_count, 6u);
  EXPECT_EQ(window->lines().first_index(), 0);
}

TEST_F(InspectorWindowTest, ActivatingAnInspectorClosesTheOnesOpenedAfterItLater) {
  TInsWindow* first = Inspect("g_rect");
  ASSERT_NE(first, nullptr);
  // Enter on bottom_right opens its inspector below the cursor line.
  first->cursor_row = first->saved_cursor_row = 2;
  const QPoint below = first->BelowCursorLine();
  Key(first, Qt::Key_Return);
  ASSERT_EQ(InspectorList.size(), 2u);
  QPointer<TInsWindow> second = dynamic_cast<TInsWindow*>(InspectorList.front());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->lines().expression(), "g_rect.bottom_right");
  EXPECT_EQ(second->windowTitle().toStdString(), "ｲﾝｽﾍﾟｸﾄ(@001007A4)");  // g_rect + 8
  EXPECT_EQ(second->pos(), below);
  EXPECT_EQ(ChildWindowTable[window_kind::kInspect], second.data());
  EXPECT_EQ(area_.activeSubWindow(), second.data());
  // A third from the second, then the first again: both later ones leave the list at once and
  // are deleted once the event loop runs.
  Key(second, Qt::Key_I);
  ASSERT_EQ(InspectorList.size(), 3u);
  QPointer<QMdiSubWindow> third = InspectorList.front();
  area_.setActiveSubWindow(first);
  ASSERT_EQ(InspectorList.size(), 1u);
  EXPECT_EQ(InspectorList.front(), first);
  EXPECT_EQ(ChildWindowTable[window_kind::kInspect], first);
  EXPECT_FALSE(second.isNull()) << "not deleted under the activation";
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(second.isNull());
  EXPECT_TRUE(third.isNull());
  // A window of another kind closes them all.
  Key(first, Qt::Key_Return);
  ASSERT_EQ(InspectorList.size(), 2u);
  auto* other = new TBreakWindow(&area_, QStringLiteral("ﾌﾞﾚｰｸ"), services_);
  other->show();
  area_.setActiveSubWindow(other);
  EXPECT_TRUE(InspectorList.empty());
  EXPECT_EQ(ChildWindowTable[window_kind::kInspect], nullptr);
  QPointer<TInsWindow> kept = first;
  EXPECT_FALSE(kept.isNull());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(kept.isNull());
}

TEST_F(InspectorWindowTest, F5SwitchesTheRadixOfEveryInspector) {
  DefaultRadix = 16;
  TInsWindow* rect = Inspect("g_rect");
  ASSERT_NE(rect, nullptr);
  ASSERT_EQ(InspectorRadix, 16) << "the first inspector takes DefaultRadix";
  Key(rect, Qt::Key_Down);
  Key(rect, Qt::Key_I);  // bottom_right
  ASSERT_EQ(InspectorList.size(), 2u);
  auto* point = dynamic_cast<TInsWindow*>(InspectorList.front());
  const std::string rect_before = Rows(rect)[0];
  const std::string point_before = Rows(point)[0];
  ASSERT_EQ(rect_before.find("x=30"), std::string::npos) << rect_before;
  Key(point, Qt::Key_F5);
  EXPECT_EQ(InspectorRadix, 10);
  EXPECT_EQ(DefaultRadix, 16) << "the engine's radix stays";
  EXPECT_NE(Rows(rect)[0].find("x=30"), std::string::npos) << Rows(rect)[0];
  EXPECT_NE(Rows(point)[0].find("{x=30"), std::string::npos) << Rows(point)[0];
  EXPECT_NE(Rows(point)[0], point_before);
  // The listing form of a scalar shows both radixes either way.
  EXPECT_EQ(Rows(point)[1], "  (int )x = 30 (0x1E)");
  Key(point, Qt::Key_F5);
  EXPECT_EQ(InspectorRadix, 16);
  EXPECT_EQ(Rows(rect)[0], rect_before);
}

// Z, z and Ctrl+Z each maximise the inspector and restore it at the next press. Each key comes
// with the text the window system gives it (Ctrl+Z: the control character 26).
TEST_F(InspectorWindowTest, ZAndCtrlZMaximiseTheInspectorAndRestoreIt) {
  struct Case {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    const char* text;
  };
  const Case cases[] = {
      {"Z", Qt::ShiftModifier, "Z"},
      {"z", Qt::NoModifier, "z"},
      {"Ctrl+Z", Qt::ControlModifier, "\x1a"},
  };
  TInsWindow* window = Inspect("g_rect");
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(area_.activeSubWindow(), window);
  const QRect normal = window->geometry();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(window->isMaximized());
    QTest::sendKeyEvent(QTest::Click, window->view(), Qt::Key_Z, QString::fromLatin1(c.text),
                        c.modifiers);
    QApplication::processEvents();
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(window->geometry().size(), area_.viewport()->size());
    QTest::sendKeyEvent(QTest::Click, window->view(), Qt::Key_Z, QString::fromLatin1(c.text),
                        c.modifiers);
    QApplication::processEvents();
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(window->geometry(), normal);
    EXPECT_EQ(InspectorList.size(), 1u) << "the key opened nothing";
  }
}

// All open inspectors print in one radix: one opened while another is open takes the radix F5
// chose last, whatever the engine's radix is meanwhile; only the first of an empty list takes
// the engine's. g_rect.bottom_right prints {x=30,y=40} in 10 and {x=1E,y=28} in 16.
TEST_F(InspectorWindowTest, AnInspectorOpenedBesideOthersTakesTheirRadixTheFirstTheEngines) {
  struct Case {
    const char* name;
    bool another_open;
    uint16_t radix_at_its_opening;  // the engine's, when the one open opened
    bool f5_in_it;
    uint16_t engine_radix;  // when the new one opens
    uint16_t shown;
  };
  const Case cases[] = {
      {"the first, the engine in 16", false, 0, false, 16, 16},
      {"the first, the engine in 10", false, 0, false, 10, 10},
      {"beside one switched to 10 by F5", true, 16, true, 16, 10},
      {"beside one switched to 16 by F5", true, 10, true, 10, 16},
      {"beside one in 16, the engine since in 10", true, 16, false, 10, 16},
  };
  const uint16_t engine_radix = DefaultRadix;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(InspectorList.empty());
    // The radix the last inspectors had: never the one the case expects.
    InspectorRadix = c.shown == 10 ? 16 : 10;
    if (c.another_open) {
      DefaultRadix = c.radix_at_its_opening;
      TInsWindow* open = Inspect("g_rect");
      ASSERT_NE(open, nullptr);
      ASSERT_EQ(InspectorRadix, c.radix_at_its_opening);
      if (c.f5_in_it) Key(open, Qt::Key_F5);
    }
    DefaultRadix = c.engine_radix;
    TInsWindow* window = Inspect("g_rect.bottom_right");
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(InspectorList.size(), c.another_open ? 2u : 1u) << "the one open stayed open";
    const std::string header = Rows(window)[0];
    EXPECT_NE(header.find(c.shown == 10 ? "{x=30,y=40}" : "{x=1E,y=28}"), std::string::npos)
        << header;
    EXPECT_EQ(InspectorRadix, c.shown);
    EXPECT_EQ(DefaultRadix, c.engine_radix) << "the engine's radix stays its own";
    CloseTopInspector();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  DefaultRadix = engine_radix;
}

TEST_F(InspectorWindowTest, TheTwentySecondInspectorIsRefusedWithABeep) {
  for (size_t n = 0; n < TInsWindow::kMaxInspectors; ++n) ASSERT_NE(Inspect("g_int"), nullptr) << n;
  ASSERT_EQ(InspectorList.size(), 21u);
  const uint64_t beeps = BeepCount();
  EXPECT_EQ(Inspect("g_int"), nullptr);
  EXPECT_EQ(InspectorList.size(), 21u);
  EXPECT_EQ(BeepCount(), beeps + 1);
}

TEST_F(InspectorWindowTest, AnInspectorStaysInsideTheClient) {
  TInsWindow* window = Inspect("g_greeting");
  ASSERT_NE(window, nullptr);
  const QSize client = area_.viewport()->size();
  // Two thirds of the client's columns and one, as wide as 80 columns at most.
  const int columns = std::min(client.width() / window->cell_width * 2 / 3 + 1, 80);
  EXPECT_EQ(window->columns, columns);
  for (QPoint at : {QPoint(5000, 5000), QPoint(client.width() - 20, 3), QPoint(-40, -40)}) {
    window->PlaceInClient(at, 17);
    const QRect placed = window->geometry();
    EXPECT_GE(placed.left(), 0) << at.x();
    EXPECT_GE(placed.top(), 0) << at.y();
    EXPECT_LE(placed.right(), client.width() - 1) << at.x();
    EXPECT_LE(placed.bottom(), client.height() - 1) << at.y();
    if (at.x() >= 0 && at.x() + placed.width() <= client.width()) {
      EXPECT_EQ(placed.left(), at.x());
    }
  }
  window->PlaceInClient(QPoint(30, 40), 17);
  EXPECT_EQ(window->pos(), QPoint(30, 40));
  EXPECT_EQ(window->rows, 17);
}

TEST_F(InspectorWindowTest, TheChangeDialogStoresIntoTheCursorLine) {
  TInsWindow* window = Inspect("g_array");
  ASSERT_NE(window, nullptr);
  Key(window, Qt::Key_Down);  // g_array[1]
  ASSERT_TRUE(window->CommandEnabled(443));
  WithDialog([&] { Key(window, Qt::Key_F10); }, [](InspectorInputDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle().toStdString(), "ﾃﾞｰﾀ変更");
    EXPECT_EQ(dialog->text_box()->currentText().toStdString(), "");
    Type(dialog, "77");
    EXPECT_FALSE(dialog->isVisible());
  });
  EXPECT_EQ(Rows(window)[2], "  [1] = 77 (0x4D)");
  EXPECT_NE(Output("? g_array[1]").find(" 77 (0x4D)"), std::string::npos);
  // The header is a whole array: nothing to store into; F10 beeps.
  window->cursor_row = window->saved_cursor_row = 0;
  const uint64_t beeps = BeepCount();
  Key(window, Qt::Key_F10);
  EXPECT_EQ(BeepCount(), beeps + 1);
}

// Minimising an inspector restores it instead and brings up the window it was opened from, here
// the first inspector.
TEST_F(InspectorWindowTest, MinimisingAnInspectorBringsUpTheWindowItWasOpenedFrom) {
  TInsWindow* first = Inspect("g_rect");
  ASSERT_NE(first, nullptr);
  Key(first, Qt::Key_Return);
  ASSERT_EQ(InspectorList.size(), 2u);
  QPointer<TInsWindow> second = dynamic_cast<TInsWindow*>(InspectorList.front());
  ASSERT_EQ(area_.activeSubWindow(), second.data());
  second->showMaximized();
  QApplication::processEvents();
  ASSERT_TRUE(second->isMaximized());
  second->showMinimized();
  QApplication::processEvents();
  EXPECT_EQ(area_.activeSubWindow(), first);
  EXPECT_EQ(InspectorList.size(), 1u) << "the opener's activation closes the later one";
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(second.isNull());
  EXPECT_FALSE(first->isMinimized());
}

// The colours a window's cells show on row `row`: the background right of its text, and
// whether a pixel of `text` is among them (its characters' colour; no glyph shape is read).
struct RowColours {
  QColor background;
  bool has_text;
};
RowColours ColoursOfRow(const TVNWindow* window, int row, const QColor& text) {
  const QImage& image = window->back_buffer();
  const int top = row * window->cell_height;
  RowColours colours{image.pixelColor(image.width() - 1, top + window->cell_height / 2), false};
  for (int y = top; y < top + window->cell_height && !colours.has_text; ++y)
    for (int x = 0; x < image.width() && !colours.has_text; ++x)
      colours.has_text = image.pixelColor(x, y) == text;
  return colours;
}

// A new inspector draws in the colours of the window that was active when it opened: a window of
// another kind, or an inspector (which drew in its own opener's); with none active, in the
// inspectors' record's. That record keeps its own colours, and so does its project file line;
// once the colour dialog edited it, the open inspectors draw in it.
TEST_F(InspectorWindowTest, ANewInspectorDrawsInTheColoursOfTheWindowItWasOpenedFrom) {
  const qttest::RecordColours kBreak{0x00604020, 0x00D0F0E0, 0x00FF8000};
  const qttest::RecordColours kOwn{0x00103050, 0x00F0F010, 0x00FF00FF};
  qttest::SetWindowRecord(window_kind::kBreak, 10, 10, 600, 410, kBreak);
  qttest::SetWindowRecord(window_kind::kInspect, 10, 10, 600, 410, kOwn);
  // The record's colours as its project file line gives them.
  const std::string own_colours = "[" + std::to_string(kOwn.a) + "," + std::to_string(kOwn.b) +
                                  "," + std::to_string(kOwn.c) + "]";
  ASSERT_NE(FormatWindowLine(window_kind::kInspect).find(own_colours), std::string::npos);
  auto* other = new TBreakWindow(&area_, QStringLiteral("ﾌﾞﾚｰｸ"), services_);
  other->show();
  area_.setActiveSubWindow(other);
  QApplication::processEvents();
  ASSERT_EQ(area_.activeSubWindow(), other);
  auto expect_colours = [](const TInsWindow* window, const qttest::RecordColours& set) {
    // Row 0 is the header, plain; the cursor row (1) is drawn inverted.
    ASSERT_EQ(window->cursor_row, 1);
    const RowColours header = ColoursOfRow(window, 0, CellColour(set.b));
    EXPECT_EQ(header.background, CellColour(set.a));
    EXPECT_TRUE(header.has_text);
    EXPECT_EQ(ColoursOfRow(window, 1, QColor()).background, CellColour(~set.a & 0xFFFFFF));
  };
  struct Case {
    const char* name;
    std::function<TInsWindow*()> open;
    qttest::RecordColours shown;
  };
  const Case cases[] = {
      {"from the Break window", [&] { return Inspect("g_rect"); }, kBreak},
      {"from that inspector",
       [&] {
         auto* first = dynamic_cast<TInsWindow*>(area_.activeSubWindow());
         if (!first) return static_cast<TInsWindow*>(nullptr);
         first->cursor_row = first->saved_cursor_row = 2;  // bottom_right
         Key(first, Qt::Key_Return);
         return dynamic_cast<TInsWindow*>(InspectorList.front());
       },
       kBreak},
      {"with no window active",
       [&] {
         CloseTopInspector();
         CloseTopInspector();
         QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         area_.setActiveSubWindow(nullptr);
         if (area_.activeSubWindow() != nullptr) return static_cast<TInsWindow*>(nullptr);
         return Inspect("g_rect");
       },
       kOwn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TInsWindow* window = c.open();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(area_.activeSubWindow(), window);
    window->cursor_row = window->saved_cursor_row = 1;
    window->RepaintClientArea();
    expect_colours(window, c.shown);
    EXPECT_NE(FormatWindowLine(window_kind::kInspect).find(own_colours), std::string::npos)
        << FormatWindowLine(window_kind::kInspect);
  }
  // One opened from the Break window, then the dialog's edit of the inspectors' background.
  CloseTopInspector();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  area_.setActiveSubWindow(other);
  TInsWindow* window = Inspect("g_rect");
  ASSERT_NE(window, nullptr);
  expect_colours(window, kBreak);
  ActiveWindowIndex = window_kind::kInspect;
  QTimer::singleShot(0, [] {
    auto* dialog = dynamic_cast<SetupColorDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->list()->setCurrentRow(2 * window_kind::kInspect);
    dialog->bar(0)->setValue(0x77);
    dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
  });
  ASSERT_TRUE(RunColourDialog(nullptr));
  const qttest::RecordColours edited{(kOwn.a & ~0xFF) | 0x77, kOwn.b, kOwn.c};
  ASSERT_EQ(WindowSettings[window_kind::kInspect].colour_a, edited.a);
  expect_colours(window, edited);
  ActiveWindowIndex = 0;
}

// Runs `work` when `window` changes its show state (minimised, maximised, restored), as the
// change is made: the state change event, not the signal the library may send later.
class StateChangeProbe : public QObject {
 public:
  StateChangeProbe(QWidget* window, std::function<void()> work)
      : window_(window), work_(std::move(work)) {
    window_->installEventFilter(this);
  }
  void Stop() {
    if (window_) window_->removeEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_ || event->type() != QEvent::WindowStateChange) return false;
    const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    // The active mark the menu takes and gives back is no change of the show state.
    if (((before ^ window_->windowState()) & ~Qt::WindowActive) != 0) work_();
    return false;
  }

 private:
  QPointer<QWidget> window_;
  std::function<void()> work_;
};

// The system menu's action `text` (without its '&'), chosen with the keyboard.
void ChooseSystemMenuAction(QMdiSubWindow* window, const QString& text) {
  QMenu* menu = window->systemMenu();
  ASSERT_NE(menu, nullptr);
  QAction* chosen = nullptr;
  for (QAction* action : menu->actions())
    if (action->text().remove(QLatin1Char('&')) == text) chosen = action;
  ASSERT_NE(chosen, nullptr) << text.toStdString();
  ASSERT_TRUE(chosen->isEnabled()) << text.toStdString();
  menu->popup(window->mapToGlobal(QPoint(0, 0)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  menu->setActiveAction(chosen);
  QTest::keyClick(menu, Qt::Key_Return);
}

// While an inspector carries out a system command InspectorBusy is 1: an activation does not
// close the newest inspector then, and a character that comes is ignored (here 'i' typed while
// the command changes the window's state). Before and after it, 'i' inspects.
TEST_F(InspectorWindowTest, WhileAnInspectorCarriesOutASystemCommandItIsBusyAndIgnoresKeys) {
  QPointer<TInsWindow> window = Inspect("g_rect");
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->cursor_row, 1);
  struct Case {
    const char* name;
    std::function<void()> command;
    bool maximised;
  };
  const Case cases[] = {
      {"the system menu's Maximize", [&] { ChooseSystemMenuAction(window, "Maximize"); }, true},
      {"the system menu's Restore", [&] { ChooseSystemMenuAction(window, "Restore"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(InspectorBusy, 0);
    std::vector<uint16_t> busy;
    size_t inspectors = 0;
    StateChangeProbe probe(window, [&] {
      busy.push_back(InspectorBusy);
      CloseTopInspector();
      QTest::keyClick(window->view(), Qt::Key_I);
      inspectors = InspectorList.size();
    });
    c.command();
    QApplication::processEvents();
    probe.Stop();
    ASSERT_FALSE(window.isNull()) << "the inspector was closed";
    ASSERT_FALSE(busy.empty()) << "the command changed the window's state";
    for (uint16_t word : busy) EXPECT_EQ(word, 1);
    EXPECT_EQ(inspectors, 1u) << "neither closed nor a new one opened meanwhile";
    ASSERT_EQ(InspectorList.size(), 1u);
    EXPECT_EQ(window->isMaximized(), c.maximised);
    EXPECT_EQ(InspectorBusy, 0);
  }
  // A system menu closed without a choice leaves the busy state at the next pass of the loop.
  QMenu* menu = window->systemMenu();
  menu->popup(window->mapToGlobal(QPoint(0, 0)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  QTest::keyClick(menu, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(InspectorBusy, 0);
  Key(window, Qt::Key_I);
  EXPECT_EQ(InspectorList.size(), 2u) << "'i' inspects again";
}

// The code pane's inspect key (F6) and, in the window program, ^V open an inspector on the word
// at the code cursor.
TEST_F(InspectorWindowTest, TheCodePanesInspectKeysOpenAnInspectorOnTheWordAtTheCursor) {
  // types_main.c:32 "  corner = g_rect.bottom_right; /* stop: globals */".
  Run("V types_main.c:32");
  const uint16_t row = PaneFirstRow();
  ASSERT_EQ(CodeRowEntries[row], 32u);
  const std::string text = host().ScreenRowText(row);
  const size_t at = text.find("g_rect", kFirstTextColumn);
  ASSERT_NE(at, std::string::npos) << text;
  MouseCell = {static_cast<uint16_t>(at), row};
  host().SendWindowCommand(kWindowMouseDown, 0, 12);
  ASSERT_EQ(CodeCursorMode, 1u);
  host().PressKey(kKeyF1 + 5);
  QApplication::processEvents();
  ASSERT_EQ(InspectorList.size(), 1u);
  auto* window = dynamic_cast<TInsWindow*>(InspectorList.front());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->lines().expression(), "g_rect");
  EXPECT_EQ(window->line_count, 4u);
  // ^V prints the line on the console; where the window side opens inspectors it opens one.
  WindowSide.OpensInspectors = [] { return true; };
  host().PressKey(0, kCtrlBit, 22);
  WindowSide.OpensInspectors = kNoWindowSide.OpensInspectors;
  QApplication::processEvents();
  EXPECT_EQ(InspectorList.size(), 2u);
}

}  // namespace

