// The text search through a window's lines: find next on the same line, the directions and
// their ends, the History window's open end, double-byte characters, and the ESC read through
// the local event loop that holds every other event (no heartbeat tick while a search runs).
#include "frontend/qt/cells/search.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>

#include "frontend/qt/cells/cell_text.h"
#include "frontend/qt/cells/tvn_window.h"
#include "frontend/qt/dialogs/dialog_base.h"
#include "frontend/qt/dialogs/find_dialog.h"
#include "tests/frontend/qt/window_records.h"
#include "tests/frontend/qt/fake_window_services.h"

namespace {

std::string Cells(const char* utf8) { return CellTextFromUtf8(utf8); }

// A window whose lines are a list, or, with `endless`, made up without end.
class SearchWindow : public TVNWindow {
 public:
  SearchWindow(QMdiArea* area, CellWindowServices& services, int window_kind,
               std::vector<std::string> text)
      : TVNWindow(area, QStringLiteral("search"), services), lines(std::move(text)) {
    kind = static_cast<int16_t>(window_kind);
    ApplyWindowSettings(0);
  }
  int GetLineText(int row, int line, char* buffer, size_t size) override {
    EXPECT_EQ(row, kSearchLineRow);
    EXPECT_TRUE(SearchRunning());
    ++fetched;
    if (on_fetch) on_fetch(line);
    std::string text;
    if (endless) text = "line " + std::to_string(line);
    else if (line < 0 || static_cast<size_t>(line) >= lines.size()) return kNoMoreLines;
    else text = lines[static_cast<size_t>(line)];
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return 7;
  }
  std::vector<std::string> lines;
  bool endless = false;
  int fetched = 0;
  std::function<void(int)> on_fetch;
};

// A widget that counts the keys it gets.
class KeyCounter : public QWidget {
 public:
  int keys = 0;

 protected:
  void keyPressEvent(QKeyEvent*) override { ++keys; }
};

class SearchTest : public ::testing::Test {
 protected:
  qttest::FakeWindowServices services_;  // before the windows, which ask it until they go
  void SetUp() override {
    ResetWindowSettings();
    for (int kind = 0; kind < kChildWindowKinds; ++kind)
      qttest::SetWindowRecord(kind, 0, 0, 400, 200);
    services_ = qttest::FakeWindowServices{};
    services_.search_not_found = [this] { ++not_found_; };
    FindHistory() = ComboHistory{};
    area_.resize(800, 600);
    area_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area_));
  }
  void TearDown() override {
    services_ = qttest::FakeWindowServices{};
    FindHistory() = ComboHistory{};
    for (QMdiSubWindow* window : area_.subWindowList()) delete window;
  }
  SearchWindow* Make(std::vector<std::string> lines, int kind = 2) {
    auto* window = new SearchWindow(&area_, services_, kind, std::move(lines));
    window->show();
    QApplication::processEvents();
    return window;
  }
  // Find next of `text` from `start` in direction `forward`: the hit as "line:column", "-".
  std::string Next(SearchWindow* w, const std::string& text, int start, bool forward,
                   int count = 1000) {
    FindHistory().text = text;
    w->search_direction = forward ? 1 : 0;
    if (w->SearchWindowLines(1, start, count) == 0) return "-";
    return std::to_string(w->hit_line - 1) + ":" + std::to_string(w->hit_column);
  }

  QMdiArea area_;
  int not_found_ = 0;
};

TEST(CellLineSearch, DoubleByteCharactersAreSteppedOverAsUnits) {
  const std::string a = Cells("ア");  // 0x83 0x41: its trail byte is an 'A'
  ASSERT_EQ(a, "\x83\x41");
  struct Case {
    std::string line, text;
    size_t from;
    int expected;
  } cases[] = {
      {a, "A", 0, -1},                        // never the trail byte
      {a + "A", "A", 0, 2},
      {"xAxA", "A", 2, 3},                    // from a column on
      {Cells("漢字の字"), Cells("字"), 3, 6},  // a resume inside a character moves past it
      {"abc", "abcd", 0, -1},
      {"abc", "", 0, -1},
      {"Abc", "abc", 0, -1},                  // case-sensitive
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindInCellLine(c.line, c.text, c.from), c.expected) << c.line << " / " << c.text;
}

TEST_F(SearchTest, FindNextOnTheLineOfThePreviousHitWalksThroughItsHits) {
  SearchWindow* w = Make({"nothing", "abc abc " + Cells("漢") + "abc", "x abc"});
  EXPECT_EQ(Next(w, "abc", 0, true), "1:0");
  // The start line is the hit's line: the search resumes just after the hit.
  EXPECT_EQ(Next(w, "abc", 1, true), "1:4");
  EXPECT_EQ(Next(w, "abc", 1, true), "1:10");
  EXPECT_EQ(Next(w, "abc", 1, true), "2:2");
  EXPECT_EQ(w->hit_length, 3);
  EXPECT_EQ(Next(w, "abc", 2, true), "-");
  EXPECT_EQ(not_found_, 1);
  // Another start line begins at the start of that line.
  EXPECT_EQ(Next(w, "abc", 1, true), "1:0");
}

TEST_F(SearchTest, BackwardsStopsBelowLineOneAndForwardsAtTheLineCount) {
  SearchWindow* w = Make({"key 0", "key 1", "none", "none", "key 4"});
  EXPECT_EQ(Next(w, "key", 3, false), "1:0");
  w->previous_hit_line = 0;
  EXPECT_EQ(Next(w, "key 0", 3, false), "-") << "line 0 is below line 1";
  EXPECT_EQ(Next(w, "key 4", 0, true, 4), "-") << "the line count ends the search";
  EXPECT_EQ(Next(w, "key 4", 0, true, 5), "4:0");
  EXPECT_EQ(not_found_, 2);
}

TEST_F(SearchTest, TheHistoryWindowSearchesUntilItHasNoMoreLines) {
  SearchWindow* history = Make({"a", "b", "c", "d", "found"}, kHistoryKind);
  EXPECT_EQ(Next(history, "found", 0, true, 2), "4:0");
  EXPECT_EQ(Next(history, "nowhere", 0, true, 2), "-");
  EXPECT_EQ(history->fetched, 5 + 6) << "the second search ended at the line past the last";
}

TEST_F(SearchTest, AnEmptyTextOrACancelledDialogFindsNothingWithoutAMessage) {
  SearchWindow* w = Make({"abc"});
  EXPECT_EQ(Next(w, "", 0, true), "-");
  QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
  EXPECT_EQ(w->SearchWindowLines(0, 0, 1), 0);
  EXPECT_EQ(w->fetched, 0);
  EXPECT_EQ(not_found_, 0);
}

TEST_F(SearchTest, ANewSearchAsksTheFindDialogAndTakesItsDirection) {
  SearchWindow* w = Make({"one", "two target", "three target"});
  w->previous_hit_line = 2;  // a new search forgets the previous hit
  w->hit_column = 4;
  w->search_direction = 1;
  QTimer::singleShot(0, [] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    modal->findChild<QComboBox*>(QStringLiteral("100"))->setEditText(QStringLiteral("target"));
    modal->findChild<QPushButton*>(QStringLiteral("1"))->click();
  });
  ASSERT_EQ(w->SearchWindowLines(0, 1, 3), 1);
  EXPECT_EQ(w->hit_line, 2);
  EXPECT_EQ(w->hit_column, 4) << "from the start of line 1, not after the old hit";
  EXPECT_EQ(w->search_direction, 1);
  EXPECT_EQ(FindDialogText(), "target");
}

TEST_F(SearchTest, EscStopsALongSearchAndNoOtherEventRunsUntilItEnds) {
  SearchWindow* w = Make({}, kHistoryKind);
  w->endless = true;
  KeyCounter other;
  other.show();
  // The heartbeat: its ticks are only counted while the search runs.
  QTimer heartbeat;
  int ticks_run = 0, ticks_counted = 0;
  QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++ticks_run; });
  heartbeat.start(1);
  services_.heartbeat_timer = [&heartbeat]() -> const QObject* { return &heartbeat; };
  services_.count_tick = [&] { ++ticks_counted; };
  bool queued_ran = false;
  bool wait_cursor = false;
  w->on_fetch = [&](int line) {
    if (line == 100) {
      // A key for another widget and a timer shot arrive while the search runs.
      QCoreApplication::postEvent(&other, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
      QTimer::singleShot(0, &other, [&] { queued_ran = true; });
    }
    // Long enough between two reads of ESC for a timer event to be due each time (the time is
    // the input here: it makes the timer due, and only a longer one could come of a slow run).
    if (line >= 400 && line < 800 && line % kSearchPollLines == 0) QTest::qSleep(3);
    if (line == 900) wait_cursor = QApplication::overrideCursor() != nullptr &&
                                   QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    if (line == 1000)
      QCoreApplication::postEvent(w->view(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  };
  ticks_run = 0;
  FindHistory().text = "never there";
  w->search_direction = 1;
  EXPECT_EQ(w->SearchWindowLines(1, 0, 1), 0);
  EXPECT_GE(w->fetched, 1000);
  EXPECT_LE(w->fetched, 1000 + kSearchPollLines) << "ESC is read within 16 lines";
  EXPECT_EQ(not_found_, 0) << "a cancelled search shows no message";
  EXPECT_EQ(ticks_run, 0) << "no heartbeat tick ran during the search";
  EXPECT_GT(ticks_counted, kSearchWaitCursorTicks) << "but the ticks were counted";
  EXPECT_TRUE(wait_cursor) << "more than ten ticks into the search the wait cursor shows";
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "and goes at its end";
  EXPECT_EQ(other.keys, 0) << "the other key waited";
  EXPECT_FALSE(SearchRunning());
  // Afterwards everything that waited arrives.
  EXPECT_TRUE(QTest::qWaitFor([&] { return other.keys == 1 && queued_ran && ticks_run > 0; },
                              10000))
      << "the key " << other.keys << ", the queued call " << queued_ran << ", ticks " << ticks_run;
  EXPECT_EQ(other.keys, 1);
}

TEST_F(SearchTest, AnInspectorSearchesFromItsSecondLine) {
  SearchWindow* inspector = Make({"expr = 1", "expr member"}, kInspectKind);
  EXPECT_EQ(Next(inspector, "expr", 0, true, 2), "1:0");
  inspector->previous_hit_line = 0;
  EXPECT_EQ(Next(inspector, "expr", 0, true, 1), "-") << "a one-line inspector has nothing";
}

}  // namespace
