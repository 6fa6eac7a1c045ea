// The Watch and Local windows on the offscreen screen over the engine, with the demo program
// stopped in sort_values on the built-in board: their lines are the engine's watch and local
// lines, their commands go back to the engine as window commands and one-line requests, and
// what they show is read back from their dump entries.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/window_side.h"
#include "frontend/qt/window_dump/window_dump.h"
#include "frontend/qt/dialogs/watch_dialog.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/windows/main_window.h"
#include "frontend/qt/windows/code_window.h"
#include "frontend/qt/windows/local_window.h"
#include "frontend/qt/windows/watch_window.h"
#include "engine/shell/options.h"
#include "engine/settings/settings.h"
#include "platform/text_encoding.h"
#include "target/access/target_access.h"
#include "target/go/go_commands.h"
#include "tests/frontend/qt/window_records.h"
#include "tests/support/run_test_support.h"
#include "tests/frontend/qt/fake_window_services.h"
#include "tests/frontend/qt/fake_window_manager.h"

namespace {

class ValueWindowsTest : public runtest::EngineTest {
 protected:
  qttest::FakeWindowManager window_manager_;
  qttest::FakeWindowServices services_;  // before the windows, which ask it until they go
  void SetUp() override {
    EngineTest::SetUp();
    ResetWindowSettings();
    for (int kind : {window_kind::kWatch, window_kind::kLocal})
      qttest::SetWindowRecord(kind, 10, 10, 10 + 720, 10 + 500, qttest::kBlackOnWhite);
    services_ = qttest::FakeWindowServices{};
    services_.resume_until_wait = [this] { host().Tick(); };
    InstallWindowManager(window_manager_);
    window_manager_.process_key = [this] { host().Tick(); };
    LocalWindowOptions = 0;
    ResetBeepCount();
    area_.resize(1200, 900);
    area_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area_));
    // The demo as GCC's (-XG), stopped by the program's own go command at the breakpoint.
    std::string source_path;
    ASSERT_TRUE(ParseEngineOptions("-XG", source_path).ok);
    InstallGoCommands();
    const std::string loaded = Run("L " VANTREL_SOURCE_DIR "/run/demo/demo.elf");
    ASSERT_NE(loaded.find("Complete"), std::string::npos) << loaded;
    Run("BP sort_values");
    Run("G ,/W");
    const std::string k = Run("K");
    ASSERT_NE(k.find("sort_values"), std::string::npos) << k;
    StatusMessageCode = 0;
  }
  void TearDown() override {
    services_ = qttest::FakeWindowServices{};
    ResetWindowManager();
    ChildWindowTable.fill(nullptr);
    for (QMdiSubWindow* window : area_.subWindowList()) delete window;
    TargetRunState = 0;
    RunningReadBase = 0;
    LocalWindowOptions = 0;
    EngineTest::TearDown();
  }

  template <typename Window>
  Window* Make(int kind) {
    auto* window = new Window(&area_, QStringLiteral("窓"), services_);
    ChildWindowTable[static_cast<size_t>(kind)] = window;
    window->show();
    QApplication::processEvents();
    window->Refresh(1);
    area_.setActiveSubWindow(window);
    QApplication::processEvents();
    return window;
  }
  static std::vector<std::string> Rows(const TSubWindow* window) {
    std::vector<std::string> rows = window->DumpEntry("List", true).rows;
    for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
  static void Key(TSubWindow* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window->view(), static_cast<Qt::Key>(key), modifiers);
  }
  // The console's lines of a command, UTF-8, without the prompt and blank lines.
  std::vector<std::string> Lines(const std::string& command) {
    std::vector<std::string> lines;
    const std::string out = Run(command);
    size_t at = 0;
    while (at < out.size()) {
      size_t end = out.find('\n', at);
      if (end == std::string::npos) end = out.size();
      std::string line = out.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] != '>') lines.push_back(line);
      at = end + 1;
    }
    return lines;
  }
  std::string Utf8(const std::string& cp932) { return vplatform::Cp932ToUtf8(cp932); }

  QMdiArea area_;
};

// The beeps since the test began, as the window dump's beep line says them.
std::string BeepLine() {
  WindowDump dump;
  dump.beeps = BeepCount();
  std::string text = FormatWindowDump(dump);
  size_t at = text.find("== beeps ");
  return text.substr(at, text.find('\n', at) - at);
}

TEST_F(ValueWindowsTest, SixteenWatchesGreyTheAddAndInsBeeps) {
  auto* watch = Make<TWatchWindow>(window_kind::kWatch);
  EXPECT_EQ(watch->line_count, 0u);
  // Fifteen watches typed at the console, the sixteenth through Ins and its dialog.
  std::vector<std::string> expressions = {"results[0]", "results[1]", "results[2]",
                                          "results[3]", "moves",      "list_head"};
  for (int n = 0; n < 6; ++n) expressions.push_back("values[" + std::to_string(n) + "]");
  for (int n = 0; n < 4; ++n) expressions.push_back("items[" + std::to_string(n) + "]");
  ASSERT_EQ(expressions.size(), 16u);
  for (size_t n = 0; n < 15; ++n) Run("W ?" + expressions[n]);
  watch->Refresh(1);
  ASSERT_EQ(watch->watches(), 15);
  EXPECT_TRUE(watch->CommandEnabled(474));
  int dialogs = 0;
  services_.watch_string_dialog = [&](QWidget*, std::string* text) {
    ++dialogs;
    *text = expressions[15];
    return true;
  };
  Key(watch, Qt::Key_Insert);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(watch->watches(), 16);
  // The engine's added-watch refresh shows the new watch's line with the cursor on it.
  watch->RefreshAfterAdd();
  EXPECT_EQ(watch->CursorLine(), watch->line_count - 1);
  EXPECT_EQ(Rows(watch)[watch->cursor_row].substr(0, 3), "16|");
  EXPECT_FALSE(watch->CommandEnabled(474));
  EXPECT_EQ(BeepLine(), "== beeps 0");
  Key(watch, Qt::Key_Insert);
  EXPECT_EQ(dialogs, 1) << "no dialog beyond 16 watches";
  EXPECT_EQ(BeepLine(), "== beeps 1");
}

TEST_F(ValueWindowsTest, ARefusedWatchAsksAgainAndAnEmptyTextEnds) {
  auto* watch = Make<TWatchWindow>(window_kind::kWatch);
  std::vector<std::string> answers = {"no_such_name", "values[1]", "unused"};
  size_t asked = 0;
  services_.watch_string_dialog = [&](QWidget*, std::string* text) {
    *text = answers[asked++];
    return true;
  };
  Key(watch, Qt::Key_Insert);
  EXPECT_EQ(asked, 2u) << "the refused name, then the one the engine took";
  EXPECT_EQ(watch->watches(), 1);
  services_.watch_string_dialog = [&](QWidget*, std::string* text) {
    ++asked;
    text->clear();
    return true;
  };
  Key(watch, Qt::Key_Insert);
  EXPECT_EQ(asked, 3u);
  EXPECT_EQ(watch->watches(), 1);
}

TEST_F(ValueWindowsTest, EnterExpandsAPlusLineAndDelTakesTheNumberOfTheCursorLine) {
  Run("W ?results[0]");
  Run("W ?items[1]");
  Run("W ?results[1]");
  auto* watch = Make<TWatchWindow>(window_kind::kWatch);
  ASSERT_EQ(watch->line_count, 3u);
  // Enter on a line without a mark changes nothing.
  const std::vector<std::string> plain = Rows(watch);
  ASSERT_EQ(plain[0].substr(0, 4), " 1| ") << plain[0];
  EXPECT_FALSE(watch->CommandEnabled(475));
  Key(watch, Qt::Key_Return);
  EXPECT_EQ(Rows(watch), plain);
  // On watch 2's '+' line it opens the struct: its members follow as child lines.
  Key(watch, Qt::Key_Down);
  ASSERT_EQ(plain[1].substr(0, 4), " 2|+") << plain[1];
  EXPECT_TRUE(watch->CommandEnabled(475));
  Key(watch, Qt::Key_Return);
  std::vector<std::string> rows = Rows(watch);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1].substr(0, 4), " 2|-");
  EXPECT_NE(rows[2].find("items[1].value = "), std::string::npos) << rows[2];
  EXPECT_NE(rows[3].find("items[1].next = "), std::string::npos) << rows[3];
  EXPECT_EQ(rows[4].substr(0, 3), " 3|");
  // Del on a child line beeps and deletes nothing.
  Key(watch, Qt::Key_Down);
  ASSERT_EQ(watch->CursorWatchNumber(), 0);
  EXPECT_FALSE(watch->CommandEnabled(472));
  Key(watch, Qt::Key_Delete);
  EXPECT_EQ(BeepLine(), "== beeps 1");
  EXPECT_EQ(watch->watches(), 3);
  // On the line of watch 3 (list line 4) it deletes watch 3, whatever line it is.
  Key(watch, Qt::Key_Down);
  Key(watch, Qt::Key_Down);
  ASSERT_EQ(watch->CursorLine(), 4u);
  ASSERT_EQ(watch->CursorWatchNumber(), 3);
  Key(watch, Qt::Key_Delete);
  EXPECT_EQ(watch->watches(), 2);
  rows = Rows(watch);
  ASSERT_EQ(rows.size(), 4u);
  for (const std::string& row : rows) EXPECT_EQ(row.find("results[1]"), std::string::npos) << row;
  // Enter on the '-' line closes the struct again.
  watch->cursor_row = 1;
  watch->saved_cursor_row = 1;
  Key(watch, Qt::Key_Return);
  EXPECT_EQ(Rows(watch).size(), 2u);
  // F3 deletes every watch.
  Key(watch, Qt::Key_F3);
  EXPECT_EQ(watch->watches(), 0);
  EXPECT_EQ(watch->line_count, 0u);
}

TEST_F(ValueWindowsTest, CtrlWWatchesAChildLineAndTabInspectsTheCursorItem) {
  Run("W ?items[1]");
  auto* watch = Make<TWatchWindow>(window_kind::kWatch);
  // From a numbered line the watch command beeps.
  Key(watch, Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(BeepLine(), "== beeps 1");
  EXPECT_EQ(KeyEventRecord.KeyCode, 0);
  Key(watch, Qt::Key_Return);
  Key(watch, Qt::Key_Down);
  ASSERT_EQ(watch->CursorItemText(), "items[1].value");
  // From a child line the item's expression goes to the engine as a new watch.
  Key(watch, Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(KeyEventRecord.KeyCode, kWindowAddWatch);
  EXPECT_STREQ(TextExchangeBuffer, "items[1].value");
  host().Tick();
  EXPECT_EQ(watch->watches(), 2);
  // Tab inspects the cursor item: its expression goes with the inspect command.
  watch->Refresh(1);
  Key(watch, Qt::Key_Tab);
  EXPECT_EQ(KeyEventRecord.KeyCode, kWindowInspect);
  EXPECT_STREQ(TextExchangeBuffer, watch->CursorItemText().c_str());
  KeyEventRecord.KeyCode = 0;
}

TEST_F(ValueWindowsTest, TheLocalWindowListsTheLocalsAsQuestionMarkPrintsThem) {
  auto* local = Make<TLocalWindow>(window_kind::kLocal);
  const std::vector<std::string> rows = Rows(local);
  ASSERT_EQ(rows.size(), 2u);
  // Each line is "  name = value" (the second column the mark); ? prints the value after the
  // type.
  for (const std::string& row : rows) {
    const size_t equals = row.find(" = ");
    ASSERT_NE(equals, std::string::npos) << row;
    const std::string name = row.substr(2, equals - 2);
    const std::string value = row.substr(equals + 3);
    const std::vector<std::string> printed = Lines("? " + name);
    ASSERT_FALSE(printed.empty()) << name;
    const std::string& last = printed.back();
    EXPECT_EQ(last.substr(last.size() - value.size()), value) << name << ": " << last;
  }
  EXPECT_EQ(rows[0].substr(0, 9), " +values ");
  EXPECT_EQ(rows[1].substr(0, 8), "  count ");
  // Enter opens the pointer: the value it points to is a child line.
  Key(local, Qt::Key_Return);
  ASSERT_EQ(Rows(local).size(), 3u);
  EXPECT_EQ(Rows(local)[0].substr(0, 2), " -");
}

TEST_F(ValueWindowsTest, F9PutsThePlaceColumnOnEveryLocalLineAndTakesItAway) {
  auto* local = Make<TLocalWindow>(window_kind::kLocal);
  const std::vector<std::string> plain = Rows(local);
  ASSERT_FALSE(plain.empty());
  for (const std::string& row : plain) EXPECT_EQ(row.find('['), std::string::npos) << row;
  auto checked = [local] {
    for (const ListCommand& command : local->commands())
      if (command.id == 476) return command.checked();
    return false;
  };
  EXPECT_FALSE(checked());
  Key(local, Qt::Key_F9);
  EXPECT_TRUE(checked());
  EXPECT_EQ(LocalWindowOptions & TLocalWindow::kShowPlace, TLocalWindow::kShowPlace);
  const std::vector<std::string> placed = Rows(local);
  ASSERT_EQ(placed.size(), plain.size());
  for (size_t n = 0; n < placed.size(); ++n) {
    // The place, "[     R6] " for a register, stands between the mark and the name.
    EXPECT_EQ(placed[n].substr(0, 3), plain[n].substr(0, 2) + "[") << placed[n];
    EXPECT_EQ(placed[n].substr(2 + 10), plain[n].substr(2)) << placed[n];
  }
  Key(local, Qt::Key_F9);
  EXPECT_EQ(Rows(local), plain);
}

TEST_F(ValueWindowsTest, WhileTheTargetRunsTheCommandsAreGreyAndTheKeysRefuse) {
  Run("W ?items[1]");
  auto* watch = Make<TWatchWindow>(window_kind::kWatch);
  auto* local = Make<TLocalWindow>(window_kind::kLocal);
  TargetRunState = kRunStateRunning;
  for (int id : {422, 423, 472, 473, 474, 475}) EXPECT_FALSE(watch->CommandEnabled(id)) << id;
  for (int id : {422, 423, 476, 477}) EXPECT_FALSE(local->CommandEnabled(id)) << id;
  StatusMessageCode = 0;
  ASSERT_EQ(RequireTargetStopped(), 0);
  const uint16_t refused = StatusMessageCode;
  for (TSubWindow* window : {static_cast<TSubWindow*>(watch), static_cast<TSubWindow*>(local)}) {
    for (int key : {Qt::Key_Return, Qt::Key_F9, Qt::Key_Delete, Qt::Key_Insert}) {
      StatusMessageCode = 0;
      Key(window, key);
      if (window == local && (key == Qt::Key_Delete || key == Qt::Key_Insert)) continue;
      if (window == watch && key == Qt::Key_F9) continue;
      EXPECT_EQ(StatusMessageCode, refused) << key;
    }
  }
  TargetRunState = 0;
  EXPECT_EQ(LocalWindowOptions, 0);
  EXPECT_EQ(watch->watches(), 1);
}

// While the target runs, the engine reads memory a line at a time through a one-line cache, and
// the Watch window shows only that the target runs. Its refresh, the first of the data windows'
// refresh, empties the cache, so that what reads memory after it (the other windows of the
// refresh) reads what the running program holds now. The program's change is made in the
// board's memory behind the engine's back, as a run makes it.
TEST_F(ValueWindowsTest, WhileTheTargetRunsTheRefreshEmptiesTheReadCache) {
  uint32_t address = 0;
  ASSERT_EQ(LookupSymbolAddress("moves", &address), 1);
  Run("W ?moves");
  auto* watch = Make<TWatchWindow>(window_kind::kWatch);
  ASSERT_EQ(watch->watches(), 1);
  // The target runs; the variable lies in the window the link reads while it runs.
  TargetRunState = kRunStateRunning;
  RunningReadBase = address & ~0xFu;
  auto read = [address] {
    uint32_t value = 0;
    RunUnderWindowTrap([&] { value = ReadTargetWord(address); });
    return value;
  };
  struct Case {
    const char* name;
    std::function<void()> refresh;
  };
  const Case kCases[] = {
      {"Refresh", [watch] { watch->Refresh(1); }},
      {"the refresh after an added watch", [watch] { watch->RefreshAfterAdd(); }},
      {"the data windows' refresh", [] { RefreshListWindows(); }},
  };
  uint32_t value = 1000;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The cache holds the variable's line: a change on the board is not seen.
    InvalidateTargetReadCache();
    Poke32(address, ++value);
    ASSERT_EQ(read(), value);
    ASSERT_EQ(ReadCacheAddress, address & ~0xFu);
    Poke32(address, ++value);
    ASSERT_EQ(read(), value - 1) << "the read came from the cache";
    c.refresh();
    EXPECT_EQ(read(), value);
    const std::vector<std::string> rows = Rows(watch);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(Utf8(rows[0]).find("ターゲット実行中は使用できません"), std::string::npos) << rows[0];
  }
  TargetRunState = 0;
}

TEST(InsWatchStringTest, TheModeNamesTheDialogAndAnEmptyTextIsReturned) {
  struct Case {
    int inspect;
    const char* title;
    const char* label;
  };
  const Case kCases[] = {{1, "ｲﾝｽﾍﾟｸﾄ設定", "ｲﾝｽﾍﾟｸﾄ(&I)"}, {0, "ｳｫｯﾁ設定", "ｳｫｯﾁ(&W)"}};
  for (const Case& c : kCases) {
    std::string text = "left over";
    InsWatchString dialog(nullptr, c.inspect, &text);
    EXPECT_EQ(text, "") << "cleared at construction";
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.title));
    EXPECT_EQ(dialog.label()->text(), QString::fromUtf8(c.label));
    dialog.text_box()->setEditText(QString());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(text, "");
  }
  // An entered text comes back and tops the history of the next dialog.
  std::string text;
  InsWatchString dialog(nullptr, 0, &text);
  dialog.text_box()->setEditText(QStringLiteral("values[2]"));
  dialog.accept();
  EXPECT_EQ(text, "values[2]");
  std::string again;
  InsWatchString next(nullptr, 1, &again);
  ASSERT_GE(next.text_box()->count(), 1);
  EXPECT_EQ(next.text_box()->itemText(0), QStringLiteral("values[2]"));
}


// The code window's inspect and watch commands over an engine that is only its key record: the
// engine's word key runs first; when the engine answers that it found no word, the dialog asks
// for the expression, which then goes to the engine with the inspect or watch command.
class CodeWindowWordTest : public ::testing::Test {
 protected:
  qttest::FakeWindowServices services_;  // before the windows, which ask it until they go
  struct Resume {
    uint16_t key_code;
    uint16_t character;
    std::string text;
    uint16_t suppress_beep;
  };
  void SetUp() override {
    InitScreen();
    ResetWindowSettings();
    qttest::SetWindowRecord(12, 0, 0, 400, 260);
    ResetWindowManager();
    KeyEventRecord = {};
    KeyEventRecord.EngineWaitState = kEngineWaitKey;
    services_ = qttest::FakeWindowServices{};
    services_.resume_until_wait = [this] {
      resumes_.push_back(
          {KeyEventRecord.KeyCode, KeyEventRecord.Character, TextExchangeBuffer, SuppressBeep});
      // The engine's word key: no word at the code cursor.
      if (KeyEventRecord.KeyCode == 0 && no_word_)
        PostStatusMessage(KeyEventRecord.Character == 0x09 ? kStatusCannotInspect
                                                           : kStatusCannotWatch,
                          kStatusKindText);
      // An expression the engine does not take.
      if (KeyEventRecord.KeyCode != 0 && std::string(TextExchangeBuffer) == "bad")
        PostStatusMessage(kStatusCannotWatch, kStatusKindText);
      KeyEventRecord.KeyCode = 0;
      KeyEventRecord.Character = 0;
    };
    area_.resize(900, 600);
    area_.show();
    ChildWindowClient = &area_;
    code_ = new TCODEWindow(&area_, QStringLiteral("コード"), services_, 12);
    ChildWindowTable[12] = code_;
    code_->show();
    QApplication::processEvents();
    StatusMessageCode = 0;
  }
  void TearDown() override {
    for (QMdiSubWindow* window : area_.subWindowList()) delete window;
    ResetWindowManager();
    services_ = qttest::FakeWindowServices{};
    StatusMessageCode = 0;
  }
  // Runs the command; when the dialog opens, `answer` is typed into it and OK pressed.
  bool Command(bool inspect, const QString& answer) {
    bool opened = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = dynamic_cast<InsWatchString*>(QApplication::activeModalWidget());
      if (!dialog) return;
      opened = true;
      EXPECT_EQ(dialog->windowTitle(),
                inspect ? QStringLiteral("ｲﾝｽﾍﾟｸﾄ設定") : QStringLiteral("ｳｫｯﾁ設定"));
      dialog->text_box()->setEditText(answer);
      dialog->accept();
    });
    if (inspect) code_->CmInspectWord();
    else code_->CmWatchWord();
    QApplication::processEvents();
    return opened;
  }

  QMdiArea area_;
  TCODEWindow* code_ = nullptr;
  bool no_word_ = false;
  std::vector<Resume> resumes_;
};

TEST_F(CodeWindowWordTest, TheDialogAsksForTheExpressionOnlyWhenNoWordIsAtTheCursor) {
  struct Case {
    bool inspect;
    uint16_t character;
    uint16_t command;
  };
  const Case kCases[] = {{true, 0x09, kWindowInspect}, {false, 0x17, kWindowAddWatch}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.inspect ? "inspect" : "watch");
    // A word at the cursor: the engine's key alone.
    no_word_ = false;
    resumes_.clear();
    EXPECT_FALSE(Command(c.inspect, QStringLiteral("unused")));
    ASSERT_EQ(resumes_.size(), 1u);
    EXPECT_EQ(resumes_[0].character, c.character);
    EXPECT_EQ(resumes_[0].suppress_beep, 1) << "the word key's refusal comes without a beep";
    // No word: the dialog, then the command with its text.
    no_word_ = true;
    resumes_.clear();
    EXPECT_TRUE(Command(c.inspect, QStringLiteral("values[2]")));
    ASSERT_EQ(resumes_.size(), 2u);
    EXPECT_EQ(resumes_[1].key_code, c.command);
    EXPECT_EQ(resumes_[1].text, "values[2]");
    EXPECT_EQ(StatusMessageCode, 0) << "the refusal gave way to the dialog";
    // An empty text sends nothing.
    resumes_.clear();
    EXPECT_TRUE(Command(c.inspect, QString()));
    EXPECT_EQ(resumes_.size(), 1u);
  }
}

TEST_F(CodeWindowWordTest, ARefusedExpressionAsksAgainUntilTheEngineTakesOne) {
  no_word_ = true;
  std::vector<QString> answers = {QStringLiteral("bad"), QStringLiteral("values[2]")};
  int opened = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = dynamic_cast<InsWatchString*>(QApplication::activeModalWidget());
    if (!dialog || opened >= static_cast<int>(answers.size())) return;
    dialog->text_box()->setEditText(answers[opened++]);
    dialog->accept();
  });
  poll.start(0);
  resumes_.clear();
  code_->CmWatchWord();
  QApplication::processEvents();
  EXPECT_EQ(opened, 2) << "the dialog asked again after the refusal";
  ASSERT_EQ(resumes_.size(), 3u);
  EXPECT_EQ(resumes_[1].text, "bad");
  EXPECT_EQ(resumes_[2].key_code, kWindowAddWatch);
  EXPECT_EQ(resumes_[2].text, "values[2]");
  EXPECT_EQ(StatusMessageCode, 0);
}

}  // namespace
