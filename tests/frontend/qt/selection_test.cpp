// The mouse text selection of the character-cell windows on the offscreen screen: word snapping
// within a row, whole rows with CR LF across rows, the source view's line numbers, the delay
// after the press, the scrolling drag, the page copy, the double-byte ends and the copies that
// cannot be had whole. The clipboard is the offscreen platform's own.
#include "frontend/qt/cells/selection.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QTest>
#include <cstring>
#include <new>

#include "frontend/qt/cells/cell_text.h"
#include "frontend/qt/cells/tvn_window.h"
#include "tests/frontend/qt/window_records.h"
#include "tests/frontend/qt/fake_window_services.h"

namespace {

std::string Cells(const char* utf8) { return CellTextFromUtf8(utf8); }

// A window over a list of CP932 lines, the first shown line `top`, which can scroll.
class LinesWindow : public TVNWindow {
 public:
  LinesWindow(QMdiArea* area, CellWindowServices& services, int window_kind,
               std::vector<std::string> text)
      : TVNWindow(area, QStringLiteral("lines"), services), lines(std::move(text)) {
    kind = static_cast<int16_t>(window_kind);
    ApplyWindowSettings(0);
  }
  int FormatLine(int row) override {
    size_t line = static_cast<size_t>(top + row);
    if (row < 0 || line >= lines.size()) return 0;
    if (static_cast<int>(line) == failing_line) {
      failing_line = -1;  // once: the repaint after the failure formats it again
      throw std::bad_alloc();
    }
    const std::string& text = lines[line];
    size_t n = std::min(text.size(), size_t{kSharedLineSize});
    std::memcpy(SharedLineBuffers.characters, text.data(), n);
    return static_cast<int>(n);
  }
  int ScrollLineDown() override {
    if (top + rows >= static_cast<int>(lines.size())) return 0;
    ++top;
    RepaintClientArea();
    return 1;
  }
  int ScrollLineUp() override {
    if (top == 0) return 0;
    --top;
    RepaintClientArea();
    return 1;
  }
  void BeginSelection() override { ++begins; }
  void EndSelection() override { ++ends; }
  bool SourceViewShown() const override { return source_view; }

  std::vector<std::string> lines;
  int top = 0;
  int failing_line = -1;
  bool source_view = false;
  int begins = 0, ends = 0;
};

class SelectionTest : public ::testing::Test {
 protected:
  qttest::FakeWindowServices services_;  // before the windows, which ask it until they go
  void SetUp() override {
    ResetWindowSettings();
    for (int kind = 0; kind < kChildWindowKinds; ++kind)
      qttest::SetWindowRecord(kind, 0, 0, 400, 200);
    services_ = qttest::FakeWindowServices{};
    services_.heartbeat_ticks = [this] { return ticks_; };
    services_.show_warning = [this](const QString& title, const QString& text) {
      warnings_.push_back(title + QStringLiteral(": ") + text);
    };
    TextSelection = TextSelectionRecord{};
    area_.resize(1024, 768);
    area_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area_));
    QGuiApplication::clipboard()->setText(QStringLiteral("(before)"));
  }
  void TearDown() override {
    services_ = qttest::FakeWindowServices{};
    TextSelection = TextSelectionRecord{};
    for (QMdiSubWindow* window : area_.subWindowList()) delete window;
  }

  LinesWindow* Make(std::vector<std::string> lines, int kind = 2) {
    auto* window = new LinesWindow(&area_, services_, kind, std::move(lines));
    window->show();
    QApplication::processEvents();
    window->selection_state = kSelectionIdle;  // not just activated
    window->RepaintClientArea();
    return window;
  }
  QPoint Cell(const TVNWindow* w, int column, int row) const {
    return QPoint(column * w->cell_width + w->cell_width / 2, row * w->cell_height + w->cell_height / 2);
  }
  // Press at a cell, wait past the delay and move once there, which begins the selection.
  void Begin(LinesWindow* w, QPoint from) {
    w->StartSelection(from);
    ticks_ += kSelectionDelayTicks + 1;
    w->HandleMouseMove(Qt::LeftButton, from);
    ASSERT_EQ(w->selection_state, kSelecting);
  }
  // Begin, drag through `through` and release at the last point.
  void Drag(LinesWindow* w, QPoint from, std::vector<QPoint> through) {
    Begin(w, from);
    for (QPoint p : through) w->HandleMouseMove(Qt::LeftButton, p);
    w->HandleButtonUp(through.empty() ? from : through.back());
  }
  // The selected columns of a row as the window last drew them, "" when none.
  std::string Shown(const TVNWindow* w, int row) {
    DumpWindow entry = w->DumpEntry("k", false);
    std::string selected;
    for (size_t c = 0; c < entry.attributes[static_cast<size_t>(row)].size(); ++c)
      if (entry.attributes[static_cast<size_t>(row)][c] & kDumpSelectedBit)
        selected += entry.rows[static_cast<size_t>(row)][c];
    return selected;
  }
  static QString Clipboard() { return QGuiApplication::clipboard()->text(); }

  QMdiArea area_;
  int32_t ticks_ = 100;
  std::vector<QString> warnings_;
};

TEST(SelectionSpans, WordsSnapBlanksRunAndPunctuationTakesOnlyWhatWasDraggedOver) {
  const std::string row = "int total_sum = a1+b2;   x  " + Cells("漢字") + "ab";
  const auto* cells = reinterpret_cast<const uint8_t*>(row.data());
  const int width = static_cast<int>(row.size());
  const int kanji = static_cast<int>(row.find(Cells("漢字")));
  struct Case {
    int anchor, pointer;
    std::string expected;
  } cases[] = {
      {5, 5, "total_sum"},          // one click inside a word
      {12, 6, "total_sum"},         // right to left
      {0, 5, "int total_sum"},      // from one word into the next
      {16, 17, "a1"},               // letters and digits
      {18, 18, "+"},                // punctuation: one character
      {18, 19, "+b2"},              // punctuation widens no further, the word after it does
      {22, 22, "   "},              // a run of blanks
      {kanji + 1, kanji + 1, Cells("漢")},    // on a trail byte: the whole character
      {kanji, kanji + 2, Cells("漢字")},      // ending on a lead byte takes its trail byte
      {width - 1, width + 40, "ab"},          // clamped to the line width
  };
  for (const Case& c : cases) {
    CellSpan span = SnapSelectionSpan(cells, width, c.anchor, c.pointer);
    EXPECT_EQ(row.substr(static_cast<size_t>(span.start), static_cast<size_t>(span.end - span.start)),
              c.expected)
        << c.anchor << "-" << c.pointer;
  }
}

TEST(SelectionSpans, ATrailByteThatLooksLikeALetterIsNeverAWordEnd) {
  // ア is 0x83 0x41: its trail byte is an 'A'. A word right after it must not take that byte,
  // nor may a word before it end on its lead.
  const std::string a = Cells("ア");
  ASSERT_EQ(a, "\x83\x41");
  struct Case {
    std::string row;
    int anchor;
    std::string expected;
  } cases[] = {
      {"x" + a + "BC", 3, "BC"},
      {"x" + a + "BC", 2, a},
      {"BC" + a + "x", 1, "BC"},
      {a + a, 1, a},
  };
  for (const Case& c : cases) {
    const auto* cells = reinterpret_cast<const uint8_t*>(c.row.data());
    CellSpan span = SnapSelectionSpan(cells, static_cast<int>(c.row.size()), c.anchor, c.anchor);
    EXPECT_EQ(c.row.substr(static_cast<size_t>(span.start), static_cast<size_t>(span.end - span.start)),
              c.expected)
        << c.anchor;
  }
}

TEST_F(SelectionTest, ADragWithinOneRowCopiesTheWholeWordsItTouches) {
  LinesWindow* w = Make({"first line", "int total_sum = 0;", "third"});
  w->StartSelection(Cell(w, 6, 1));
  EXPECT_EQ(w->selection_state, kSelectionArmed);
  ticks_ += kSelectionDelayTicks + 1;
  w->HandleMouseMove(Qt::LeftButton, Cell(w, 8, 1));
  EXPECT_EQ(w->selection_state, kSelecting);
  EXPECT_EQ(Shown(w, 1), "total_sum") << "the span is drawn selected while dragging";
  EXPECT_EQ(w->begins, 1);
  w->HandleButtonUp(Cell(w, 8, 1));
  EXPECT_EQ(Clipboard(), QStringLiteral("total_sum"));
  EXPECT_EQ(w->selection_state, kSelectionIdle);
  EXPECT_EQ(w->ends, 1);
  EXPECT_EQ(Shown(w, 1), "") << "the highlight is gone after the copy";
  EXPECT_EQ(TextSelection.SelectionWindow, nullptr);
}

// The pointer moves along the row of the moving end (as a hand does): the rows stay selected and
// are copied once each, downwards and upwards.
TEST_F(SelectionTest, MovesAlongTheMovingEndsRowKeepTheRowsSelected) {
  struct Case {
    int anchor, end;
    const char* copied;
  } cases[] = {
      {1, 2, "alpha beta\r\n二行目 gamma\r\n"},
      {2, 1, "alpha beta\r\n二行目 gamma\r\n"},
  };
  for (const Case& c : cases) {
    LinesWindow* w = Make({"zero", "alpha beta", Cells("二行目 gamma"), "three"});
    Begin(w, Cell(w, 7, c.anchor));
    w->HandleMouseMove(Qt::LeftButton, Cell(w, 2, c.end));
    ASSERT_FALSE(Shown(w, c.end).empty()) << c.anchor;
    for (int column : {4, 6, 9}) w->HandleMouseMove(Qt::LeftButton, Cell(w, column, c.end));
    EXPECT_FALSE(Shown(w, c.anchor).empty()) << c.anchor;
    EXPECT_FALSE(Shown(w, c.end).empty()) << c.anchor;
    w->HandleButtonUp(Cell(w, 9, c.end));
    EXPECT_EQ(Clipboard(), QString::fromUtf8(c.copied)) << c.anchor;
    delete w;
  }
}

TEST_F(SelectionTest, TwoRowsAreCopiedWholeEachWithCrLfAndBackToTheAnchorIsOneWordAgain) {
  LinesWindow* w = Make({"zero", "alpha beta", Cells("二行目 gamma"), "three"});
  Drag(w, Cell(w, 7, 1), {Cell(w, 2, 2)});
  EXPECT_EQ(Clipboard(), QStringLiteral("alpha beta\r\n二行目 gamma\r\n"));

  // Down two rows, then back to the anchor row: a word-snapped span again.
  Begin(w, Cell(w, 7, 1));
  w->HandleMouseMove(Qt::LeftButton, Cell(w, 1, 3));
  EXPECT_EQ(Shown(w, 2), Cells("二行目 gamma") + std::string(w->columns - 12, ' '));
  EXPECT_FALSE(Shown(w, 3).empty());
  w->HandleMouseMove(Qt::LeftButton, Cell(w, 8, 1));
  EXPECT_EQ(Shown(w, 2), "") << "rows left behind are drawn unselected";
  EXPECT_EQ(Shown(w, 1), "beta");
  w->HandleButtonUp(Cell(w, 8, 1));
  EXPECT_EQ(Clipboard(), QStringLiteral("beta"));

  // Upwards: the rows in their order.
  Drag(w, Cell(w, 0, 2), {Cell(w, 0, 1), Cell(w, 0, 0)});
  EXPECT_EQ(Clipboard(), QStringLiteral("zero\r\nalpha beta\r\n二行目 gamma\r\n"));
}

TEST_F(SelectionTest, TheSourceViewCopiesNoLineNumbersAndStartsNoSelectionInThem) {
  LinesWindow* w = Make({"   1 int main(void)", "   2 {", "   3   return 0;"}, 12);
  w->source_view = true;
  Drag(w, Cell(w, 6, 0), {Cell(w, 6, 1), Cell(w, 9, 2)});
  EXPECT_EQ(Clipboard(), QStringLiteral("int main(void)\r\n{\r\n  return 0;\r\n"));

  // A press in the number columns never begins, however long it waits.
  QGuiApplication::clipboard()->setText(QStringLiteral("(before)"));
  w->StartSelection(Cell(w, 2, 0));
  ticks_ += 50;
  w->HandleMouseMove(Qt::LeftButton, Cell(w, 8, 0));
  StepTextSelection(w);
  EXPECT_EQ(w->selection_state, kSelectionArmed);
  EXPECT_EQ(Shown(w, 0), "");
  w->HandleButtonUp(Cell(w, 8, 0));
  EXPECT_EQ(Clipboard(), QStringLiteral("(before)"));

  // Dragging left into the numbers stops at column 5.
  w->StartSelection(Cell(w, 9, 0));
  ticks_ += kSelectionDelayTicks + 1;
  w->HandleMouseMove(Qt::LeftButton, Cell(w, 9, 0));
  w->HandleMouseMove(Qt::LeftButton, Cell(w, 0, 0));
  w->HandleButtonUp(Cell(w, 0, 0));
  EXPECT_EQ(Clipboard(), QStringLiteral("int main"));
}

TEST_F(SelectionTest, AQuickPressAndDragSelectsNothingUntilTheDelayHasPassed) {
  LinesWindow* w = Make({"one two three"});
  w->StartSelection(Cell(w, 4, 0));
  ticks_ += kSelectionDelayTicks;  // four ticks: not yet
  w->HandleMouseMove(Qt::LeftButton, Cell(w, 9, 0));
  EXPECT_EQ(w->selection_state, kSelectionArmed);
  EXPECT_EQ(w->begins, 0);
  EXPECT_EQ(Shown(w, 0), "");
  ++ticks_;  // the fifth: the first move after it begins
  w->HandleMouseMove(Qt::LeftButton, Cell(w, 9, 0));
  EXPECT_EQ(w->selection_state, kSelecting);
  w->HandleMouseMove(Qt::LeftButton, Cell(w, 9, 0));
  w->HandleButtonUp(Cell(w, 9, 0));
  EXPECT_EQ(Clipboard(), QStringLiteral("two three"));
}

TEST_F(SelectionTest, TheClickThatActivatesAWindowStartsNoSelection) {
  LinesWindow* w = Make({"one two three"});
  w->selection_state = kJustActivated;
  w->activation_tick = ticks_;
  w->StartSelection(Cell(w, 4, 0));
  EXPECT_EQ(w->selection_state, kSelectionIdle);
  ticks_ += 20;
  w->HandleMouseMove(Qt::LeftButton, Cell(w, 9, 0));
  w->HandleButtonUp(Cell(w, 9, 0));
  EXPECT_EQ(Clipboard(), QStringLiteral("(before)"));
  EXPECT_EQ(w->begins, 0);
}

TEST_F(SelectionTest, ADragBelowTheWindowScrollsOneRowPerTickWhileThePointerStaysOutside) {
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) lines.push_back("line " + std::to_string(i));
  LinesWindow* w = Make(lines);
  const int rows = w->rows;
  ASSERT_GT(rows, 3);
  ASSERT_LT(rows, 30);
  Begin(w, Cell(w, 0, rows - 2));
  w->HandleMouseMove(Qt::LeftButton, Cell(w, 0, rows - 1));
  w->HandleMouseMove(Qt::LeftButton, QPoint(4, w->view()->height() + 30));
  EXPECT_EQ(w->selection_state, kSelectingBelow);
  EXPECT_EQ(w->top, 1) << "the move below scrolls one row";
  // The pointer stays outside: moves change nothing, each tick scrolls one row.
  w->HandleMouseMove(Qt::LeftButton, QPoint(4, w->view()->height() + 60));
  EXPECT_EQ(w->top, 1);
  for (int tick = 0; tick < 3; ++tick) {
    ++ticks_;
    StepTextSelection(TextSelection.SelectionWindow);
  }
  EXPECT_EQ(w->top, 4);
  EXPECT_EQ(w->selection_state, kSelectingBelow);
  w->HandleButtonUp(QPoint(4, w->view()->height() + 60));
  QString expected;
  for (int i = rows - 2; i <= rows + 3; ++i)
    expected += QStringLiteral("line %1\r\n").arg(i);
  EXPECT_EQ(Clipboard(), expected);
}

TEST_F(SelectionTest, APageCopyPutsEveryRowWithCrLf) {
  LinesWindow* w = Make({"a", "b c", Cells("漢字"), "", "e"});
  ASSERT_GE(w->rows, 5);
  CopyWholePage(w);
  QString expected = QStringLiteral("a\r\nb c\r\n漢字\r\n\r\ne\r\n");
  for (int row = 5; row < w->rows; ++row) expected += QStringLiteral("\r\n");
  EXPECT_EQ(Clipboard(), expected);
  EXPECT_EQ(w->selection_state, kSelectionIdle);
  EXPECT_EQ(w->begins, 1);
  EXPECT_EQ(w->ends, 1);
}

TEST_F(SelectionTest, ACopyWithoutAUnicodeFormIsReportedAndKeepsTheRest) {
  // A byte the CP932 converter has no character for.
  std::string bad;
  for (const char* candidate : {"\xA0", "\x80", "\xFD"})
    if (CellTextToUtf8(candidate) == "\xEF\xBF\xBD") {
      bad = candidate;
      break;
    }
  ASSERT_FALSE(bad.empty()) << "no byte without a Unicode form";
  LinesWindow* w = Make({"ok" + bad + "ok", "next"});
  Drag(w, Cell(w, 0, 0), {Cell(w, 0, 1)});
  EXPECT_EQ(Clipboard(), QStringLiteral("ok\uFFFDok\r\nnext\r\n"));
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_TRUE(warnings_[0].startsWith(QStringLiteral("Clipboard Error"))) << warnings_[0].toStdString();

  // A text that converts whole is not reported.
  Drag(w, Cell(w, 0, 1), {Cell(w, 1, 1)});
  EXPECT_EQ(Clipboard(), QStringLiteral("next"));
  EXPECT_EQ(warnings_.size(), 1u);
}

TEST_F(SelectionTest, OutOfMemoryWhileBuildingTheTextEndsTheSelectionWithoutACopy) {
  LinesWindow* w = Make({"zero", "one", "two"});
  w->failing_line = 2;
  Drag(w, Cell(w, 0, 0), {Cell(w, 0, 1), Cell(w, 0, 2)});
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0], QStringLiteral("Memory Error: メモリが確保できません"));
  EXPECT_EQ(Clipboard(), QStringLiteral("(before)"));
  EXPECT_EQ(w->selection_state, kSelectionIdle);
  EXPECT_EQ(TextSelection.shown_in, nullptr);
}

TEST_F(SelectionTest, TheMouseOfTheClientViewDrivesTheSelection) {
  LinesWindow* w = Make({"press and drag"});
  QWidget* view = w->view();
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, Cell(w, 1, 0));
  EXPECT_EQ(w->selection_state, kSelectionArmed);
  ticks_ += kSelectionDelayTicks + 1;
  QMouseEvent move(QEvent::MouseMove, QPointF(Cell(w, 7, 0)), view->mapToGlobal(QPointF(Cell(w, 7, 0))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &move);
  QApplication::sendEvent(view, &move);
  EXPECT_EQ(Shown(w, 0), "press and");
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, Cell(w, 7, 0));
  EXPECT_EQ(Clipboard(), QStringLiteral("press and"));
}

}  // namespace
