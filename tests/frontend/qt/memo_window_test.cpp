// The Memo window on the offscreen screen: the memo file's bytes (CP932, CR LF, the ^Z mark),
// the WordStar keys ahead of the editor's own, the run and window keys, the save at exit and a
// save that fails, the undoable clear, the colours of the settings record.
#include "frontend/qt/windows/memo_window.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTextBlock>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>
#include <optional>
#include <string>

#include "engine/messages.h"
#include "engine/window_side.h"
#include "frontend/qt/window_dump/window_dump.h"
#include "frontend/qt/dialogs/find_dialog.h"
#include "frontend/qt/frame/child_window_table.h"
#include "tests/frontend/qt/window_records.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/small_file_system.h"
#include "tests/frontend/qt/fake_window_services.h"
#include "tests/frontend/qt/fake_window_manager.h"

namespace {

// "日本語のメモ" and "二行目" in CP932.
const std::string kJapaneseLine = "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x81\x83\x82";
const std::string kSecondLine = "\x93\xf1\x8d\x73\x96\xda";
const QString kJapaneseText = QStringLiteral("日本語のメモ");
const QString kSecondText = QStringLiteral("二行目");

// A file that cannot be opened yields an empty string, so a missing file and an empty one look
// alike to the callers. Binary mode keeps CR LF and ^Z as they are on disk.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(MemoFileText, TheFileIsCp932WithCrLfAndEndsAtTheZMark) {
  struct Case {
    const char* name;
    std::string bytes;
    QString text;
  };
  const Case cases[] = {
      {"Japanese lines with CR LF", kJapaneseLine + "\r\n" + kSecondLine + "\r\n",
       kJapaneseText + "\n" + kSecondText + "\n"},
      {"a ^Z ends the text, what follows it is not read",
       kJapaneseLine + "\r\n\x1a" + "left over", kJapaneseText + "\n"},
      {"a lone ^Z is an empty memo", "\x1a", QString()},
      {"line feeds alone and a last line without its end", "ab\ncd", QStringLiteral("ab\ncd")},
  };
  // The last case shows that a line feed needs no CR before it and that a missing final line end
  // is not made up: "ab\ncd" stays two lines, with no empty third one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MemoTextFromFile(c.bytes), c.text);
  }
}

TEST(MemoFileText, EveryLineEndIsWrittenAsCrLfWithoutAZMark) {
  // The count starts at -1 so that the 0 expected below can only come from the call itself.
  int unconvertible = -1;
  EXPECT_EQ(MemoFileBytes(kJapaneseText + "\n" + kSecondText, &unconvertible),
            kJapaneseLine + "\r\n" + kSecondLine);
  EXPECT_EQ(unconvertible, 0);
  // A character CP932 cannot hold is written as '?' and counted; the rest stays.
  EXPECT_EQ(MemoFileBytes(QStringLiteral("a\U0001F600b"), &unconvertible), "a?b");
  // The emoji is two UTF-16 units, yet it gives one '?' and a count of 1: a surrogate pair is
  // converted as one character.
  EXPECT_EQ(unconvertible, 1);
}

// Makes `dir` refuse new files, to a test that runs as root too (which chmod alone does not
// stop): the immutable flag of the file system. False when neither can be had.
bool MakeUnwritable(const std::string& dir) {
  // The result is not looked at; the probe below decides whether the folder really refuses files.
  chmod(dir.c_str(), 0555);
  const std::string probe = dir + "/probe";
  // Tries a real create instead of reading the mode bits, since root passes those. A probe that
  // succeeds is removed again, so it never shows up beside the memo.
  auto refuses = [&] {
    int fd = open(probe.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0) return true;
    close(fd);
    unlink(probe.c_str());
    return false;
  };
  if (refuses()) return true;
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  // The flags are read first and only one bit is added, so the folder keeps the others it has. The
  // comma expression sets the bit, then gives the result of the second ioctl, which runs only if
  // the read worked.
  bool set = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
             (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  close(fd);
  // An accepted flag is not enough: the folder is probed once more, and only an actual refusal
  // counts as success.
  return set && refuses();
}

// Undoes MakeUnwritable whichever way it worked. The immutable flag has to go before the chmod,
// because the mode of an immutable folder cannot be changed; a folder without the flag gets just
// the chmod.
void MakeWritable(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    int flags = 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL)) {
      flags &= ~FS_IMMUTABLE_FL;
      ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    close(fd);
  }
  chmod(dir.c_str(), 0755);
}

// Here red is 0x10, green 0x20 and blue 0x30. The three bytes differ, so a mix-up of red and blue
// would show in the colour test.
constexpr int32_t kBackground = 0x00302010;  // COLORREF 0x00BBGGRR
constexpr int32_t kText = 0x00E0D0C0;

// Gives each test an MDI area, recording fakes for the services and the window manager, and a
// scratch folder. Tests create the memo with Make, after changing any global or file it should
// see, because the window takes up its file and settings while it is being built.
class MemoWindowTest : public ::testing::Test {
 protected:
  qttest::FakeWindowServices services_;  // before the windows, which ask it until they go
  qttest::FakeWindowManager window_manager_;
  void SetUp() override {
    ResetWindowSettings();
    InstallWindowManager(window_manager_);
    WindowSettingsRecord& record = qttest::SetWindowRecord(window_kind::kMemo, 10, 10, 410, 310);
    record.colour_a = kBackground;
    record.colour_b = kText;
    // The whole object is replaced first; in the other order the show_warning handler set next
    // would be lost.
    services_ = qttest::FakeWindowServices{};
    services_.show_warning = [this](const QString&, const QString& text) {
      warnings.push_back(text);
    };
    // These globals outlive a single test, so what an earlier one left in them is cleared before a
    // window can read it.
    MemoUnavailable = 0;
    KeyEventRecord.Character = 0;
    CurrentCodeWindowKind = -1;
    ChildWindowTable.fill(nullptr);
    area_.resize(1024, 768);
    area_.show();
    // The tests send keys and count visible rows, which needs an area that is really on the
    // screen. A failed assertion here keeps the test body from running.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area_));
  }
  // The windows go first, while the services and the window manager they use are still in place;
  // only then are the fakes reset.
  void TearDown() override {
    // subWindowList returns a list of its own, so deleting a window does not disturb the loop. A
    // window a test has already deleted is no longer in it.
    for (QMdiSubWindow* window : area_.subWindowList()) delete window;
    ResetWindowManager();
    services_ = qttest::FakeWindowServices{};
    MemoUnavailable = 0;
  }

  // The memo over the scratch directory's Memo.VN (written first when `bytes` is given).
  TMemoWindow* Make(std::optional<std::string> bytes = std::nullopt) {
    // No value and an empty string differ: without a value the disk is left as the test prepared
    // it, while "" writes an empty memo file.
    if (bytes) scratch_.WriteFile(kMemoFile, *bytes);
    auto* window = new TMemoWindow(&area_, QStringLiteral("メモ"), services_);
    window->show();
    // Activation and the pending events are finished before the window is handed out, so a test
    // can send keys at once. The area keeps the window, and TearDown deletes it unless the test
    // does.
    area_.setActiveSubWindow(window);
    QApplication::processEvents();
    return window;
  }
  // Reads from the scratch folder whatever the current directory is, so a test that moves
  // elsewhere has to read its file itself.
  std::string MemoBytes() const { return ReadAll(scratch_.PathOf(kMemoFile)); }

  // The key goes straight to the editor, which gets it ahead of its window. The key is an int so
  // that Ctrl can compute it.
  static void Key(TMemoWindow* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window->editor(), static_cast<Qt::Key>(key), modifiers);
  }
  // Takes capital letters only: 'S' - 'A' is 18, and Qt::Key_A + 18 is Qt::Key_S.
  static void Ctrl(TMemoWindow* window, char letter) {
    Key(window, Qt::Key_A + (letter - 'A'), Qt::ControlModifier);
  }
  // The column counts UTF-16 units from the start of the block and must lie within it. With
  // "abcdef" above "xy", block 1 starts at position 7, so column 2 is position 9. Setting a fresh
  // cursor also drops any selection.
  static void PutCaret(TEditMemo* editor, int block, int column) {
    QTextCursor cursor(editor->document()->findBlockByNumber(block));
    cursor.setPosition(cursor.position() + column);
    editor->setTextCursor(cursor);
  }
  // The caret as (line, column).
  static std::pair<int, int> Caret(const TEditMemo* editor) {
    // With a selection this is its moving end, not the anchor. A hit that is selected from its
    // start to its end therefore reports the column just behind it, as the search tests expect.
    QTextCursor cursor = editor->textCursor();
    return {cursor.blockNumber(), cursor.positionInBlock()};
  }

  // Declared ahead of area_, so the folder outlasts the area and the windows in it.
  vtest::ScratchDirectory scratch_{vtest::ScratchDirectory::kEnter, "vantrel_memo"};
  QMdiArea area_;
  // The text of each warning in the order shown; the titles are dropped.
  std::vector<QString> warnings;
};

TEST_F(MemoWindowTest, TheMemoFileIsReadAndASavedMemoKeepsItsBytes) {
  TMemoWindow* window = Make(kJapaneseLine + "\r\n" + kSecondLine + "\x1a");
  ASSERT_EQ(window->editor()->toPlainText(), kJapaneseText + "\n" + kSecondText);
  EXPECT_FALSE(window->editor()->document()->isModified()) << "reading is no change";
  EXPECT_EQ(window->kind, window_kind::kMemo);
  // The caret of a freshly read memo is at the start, so it has to be moved for the "!" to land
  // behind the second line.
  Key(window, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(window->editor(), "!");
  Key(window, Qt::Key_F3);
  // The ^Z that ended the file is not written back, and no line end is added to the last line.
  EXPECT_EQ(MemoBytes(), kJapaneseLine + "\r\n" + kSecondLine + "!");
  EXPECT_FALSE(window->editor()->document()->isModified());
  EXPECT_TRUE(warnings.empty());
}

TEST_F(MemoWindowTest, ACharacterWithoutACp932FormIsRefusedWithABeepWhenTypedPastedOrComposed) {
  // "€", "é" and an emoji have no CP932 form; "→" and the Japanese text have one. What the
  // memo takes it saves as it shows, never with a '?' in place of a character.
  struct Case {
    const char* name;
    QString input;
    QString taken;
    int beeps;        // pasted or composed: one text, one beep
    int typed_beeps;  // typed: one beep per refused key
  };
  const Case cases[] = {
      {"a CP932 text is taken whole", kJapaneseText + QStringLiteral("→x"),
       kJapaneseText + QStringLiteral("→x"), 0, 0},
      {"the euro sign and an e with acute are left out", QStringLiteral("a€bé"),
       QStringLiteral("ab"), 1, 2},
      {"a character outside the basic plane is left out whole",
       QStringLiteral("1") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("2"),
       QStringLiteral("12"), 1, 1},
      {"nothing left: nothing taken", QStringLiteral("€"), QString(), 1, 1},
  };
  enum Way { kTyped, kPasted, kComposed };
  // Each text goes in by all three ways, because they reach the editor as different events. For
  // "a€bé" the result is "ab" each time, but typing beeps twice, once for each refused key, and a
  // paste or a composed text once.
  for (Way way : {kTyped, kPasted, kComposed}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) +
                   (way == kTyped ? " (typed)" : way == kPasted ? " (pasted)" : " (composed)"));
      TMemoWindow* window = Make("");
      TEditMemo* editor = window->editor();
      ASSERT_TRUE(editor->toPlainText().isEmpty());
      editor->setFocus();
      // Reset after the window is up, so only beeps caused by the input are counted.
      ResetBeepCount();
      switch (way) {
        case kTyped:
          // One key event per character, as a keyboard sends them.
          for (const QChar *p = c.input.constData(), *end = p + c.input.size(); p < end;) {
            // A surrogate pair travels in one event, since half of it is no character. The text
            // with the emoji is four units long and becomes three events of width 1, 2 and 1.
            const int width = p->isHighSurrogate() && p + 1 < end ? 2 : 1;
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(p, width));
            QApplication::sendEvent(editor, &press);
            p += width;
          }
          break;
        case kPasted:
          QApplication::clipboard()->setText(c.input);
          ASSERT_TRUE(window->RunCommand(memo_command::kPaste));
          break;
        case kComposed: {
          QInputMethodEvent commit;
          commit.setCommitString(c.input);
          QApplication::sendEvent(editor, &commit);
          break;
        }
      }
      EXPECT_EQ(editor->toPlainText(), c.taken);
      EXPECT_EQ(BeepCount(), static_cast<uint64_t>(way == kTyped ? c.typed_beeps : c.beeps));
      // The count is checked rather than the bytes, because a '?' in the bytes could also be one
      // the user typed.
      int unconvertible = -1;
      MemoFileBytes(editor->toPlainText(), &unconvertible);
      EXPECT_EQ(unconvertible, 0) << "nothing is saved as '?'";
      delete window;
    }
  }
}

TEST_F(MemoWindowTest, WordStarCharactersMoveTheCaretAcrossLineEnds) {
  struct Case {
    const char* name;
    int line, column;  // where the caret starts
    char key;
    int want_line, want_column;
  };
  // Lines "abcdef", "xy", "0123456789".
  const Case cases[] = {
      {"^S at the start of the second line: end of the first", 1, 0, 'S', 0, 6},
      {"^S inside a line: one character left", 0, 3, 'S', 0, 2},
      {"^D at the end of a line: start of the next", 0, 6, 'D', 1, 0},
      {"^D on a Japanese character steps over the whole character", 3, 0, 'D', 3, 1},
      {"^X keeps the column", 0, 1, 'X', 1, 1},
      {"^X cuts the column to a shorter line", 0, 5, 'X', 1, 2},
      {"^E keeps the column", 2, 2, 'E', 1, 2},
      {"^E on the first line stays there", 0, 4, 'E', 0, 4},
      {"^X on the last line stays there", 3, 1, 'X', 3, 1},
  };
  TMemoWindow* window = Make("abcdef\r\nxy\r\n0123456789\r\n" + kSecondLine);
  TEditMemo* editor = window->editor();
  ASSERT_EQ(editor->document()->blockCount(), 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutCaret(editor, c.line, c.column);
    // Makes sure the start position exists; a column past the end of its line would otherwise test
    // a different move.
    ASSERT_EQ(Caret(editor), std::make_pair(c.line, c.column));
    Ctrl(window, c.key);
    EXPECT_EQ(Caret(editor), std::make_pair(c.want_line, c.want_column));
    // The caret moves without dragging a selection along, so the next typed character would
    // replace nothing.
    EXPECT_FALSE(editor->textCursor().hasSelection());
  }
  EXPECT_FALSE(editor->document()->isModified()) << "no key typed a character";
}

TEST_F(MemoWindowTest, PageKeysMoveByTheRowsLessOneAndCtrlCIsNotCopy) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + "\r\n";
  text += "last";
  TMemoWindow* window = Make(text);
  TEditMemo* editor = window->editor();
  const int page = editor->PageLines();
  ASSERT_GT(editor->VisibleRows(), 3) << "the window shows several rows";
  EXPECT_EQ(page, editor->VisibleRows() - 1);
  // A known text is put on the clipboard first; without it, a copy could not be told from no copy.
  QApplication::clipboard()->setText(QStringLiteral("kept"));
  PutCaret(editor, 2, 3);
  Ctrl(window, 'C');
  EXPECT_EQ(Caret(editor), std::make_pair(2 + page, 3)) << "^C: a page down";
  EXPECT_GT(editor->verticalScrollBar()->value(), 0) << "the text scrolled with the caret";
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept")) << "Ctrl+C copied nothing";
  Ctrl(window, 'R');
  EXPECT_EQ(Caret(editor), std::make_pair(2, 3)) << "^R: a page up";
  // On the last page ^C stops on the last line.
  PutCaret(editor, 58, 2);
  Ctrl(window, 'C');
  EXPECT_EQ(Caret(editor), std::make_pair(60, 2));
  Ctrl(window, 'C');
  EXPECT_EQ(Caret(editor), std::make_pair(60, 2));
}

TEST_F(MemoWindowTest, RunAndWindowKeysGoToTheEngineAndTheWindowManager) {
  // A plain sub window is enough to stand for the code window, as only its activation is checked.
  // The area owns it, so TearDown removes it too.
  auto* code = new QMdiSubWindow;
  code->setWidget(new QWidget);
  area_.addSubWindow(code);
  code->show();
  // The table and CurrentCodeWindowKind together tell the Home key where to go; SetUp leaves both
  // without a code window.
  ChildWindowTable[window_kind::kCode] = code;
  CurrentCodeWindowKind = window_kind::kCode;
  TMemoWindow* window = Make("abc\r\ndef");
  ChildWindowTable[window_kind::kMemo] = window;
  TEditMemo* editor = window->editor();
  ASSERT_EQ(area_.activeSubWindow(), window);
  // ESC breaks the engine; the editor keeps its text and caret.
  PutCaret(editor, 1, 1);
  Key(window, Qt::Key_Escape);
  // 27 is the ASCII code of ESC. SetUp cleared the field, so the value comes from this key press.
  EXPECT_EQ(KeyEventRecord.Character, 27) << "the break went to the engine";
  EXPECT_EQ(editor->toPlainText(), QStringLiteral("abc\ndef"));
  // F5 is Go, and the next heartbeat tick is asked for at once.
  KeyEventRecord.KeyCode = 0;
  // The count is compared with its value before the key, since earlier steps may have posted ticks
  // as well.
  const int ticks = window_manager_.post_ticks;
  Key(window, Qt::Key_F5);
  EXPECT_EQ(KeyEventRecord.KeyCode, 0x66);
  EXPECT_EQ(window_manager_.post_ticks, ticks + 1);
  // Home turns to the code window and leaves the caret where it was.
  Key(window, Qt::Key_Home);
  EXPECT_EQ(area_.activeSubWindow(), code);
  // Had the editor handled Home itself, the caret would now be at the start of the line, (1, 0).
  EXPECT_EQ(Caret(editor), std::make_pair(1, 1));
}

TEST_F(MemoWindowTest, AModifiedMemoIsSavedAtTheCloseWithoutAQuestion) {
  TMemoWindow* window = Make("old\r\n");
  QTest::keyClicks(window->editor(), "new ");
  ASSERT_TRUE(window->editor()->document()->isModified());
  // CanClose does the saving as well as giving the answer; the window stays open, so the test can
  // call it again.
  EXPECT_TRUE(window->CanClose());
  EXPECT_EQ(MemoBytes(), "new old\r\n");
  EXPECT_TRUE(warnings.empty()) << "no question, no box";
  // An unchanged memo is not written: a file changed meanwhile stays as it is.
  scratch_.WriteFile(kMemoFile, "changed elsewhere");
  EXPECT_TRUE(window->CanClose());
  EXPECT_EQ(MemoBytes(), "changed elsewhere");
}

TEST_F(MemoWindowTest, ASaveThatFailsIsReportedTheCloseRefusedAndTheOldFileKept) {
  TMemoWindow* window = Make("old text\r\n");
  QTest::keyClicks(window->editor(), "lost? ");
  // The test counts on a save that creates a new file in the folder: mode 0555 by itself stops new
  // names, not writing into a file that is already there.
  if (!MakeUnwritable(scratch_.path())) GTEST_SKIP() << "the folder cannot be made read-only";
  // The answer is kept and the folder made writable before anything is checked, so a failing
  // assertion cannot leave a locked folder behind.
  const bool closes = window->CanClose();
  MakeWritable(scratch_.path());
  EXPECT_FALSE(closes) << "the close is refused while the text is not on disk";
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].contains(QLatin1String(kMemoFile))) << warnings[0].toStdString();
  EXPECT_EQ(MemoBytes(), "old text\r\n") << "the old memo is intact";
  // The flag has to survive the failed save; if it were cleared, the next close would take the
  // memo for unchanged and drop the text.
  EXPECT_TRUE(window->editor()->document()->isModified()) << "the text still needs saving";
  EXPECT_TRUE(window->editor()->toPlainText().startsWith(QStringLiteral("lost? ")));
  // Once the folder takes files again, the next close saves.
  EXPECT_TRUE(window->CanClose());
  EXPECT_EQ(MemoBytes(), "lost? old text\r\n");
}

// A full disk at the close: the write of the new memo fails, and that is reported and the close
// refused as for a read-only folder; the old memo stays whole (it was never emptied), and no
// new file is left beside it. Once there is room the same close saves.
TEST_F(MemoWindowTest, ASaveIntoAFullFileSystemIsReportedAndTheOldMemoKept) {
  vtest::SmallFileSystem disk("vantrel_memo_full_", 64 * 1024);
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  // The memo is opened by its bare name in the current directory, so moving here is what puts it
  // on the small disk.
  ASSERT_EQ(chdir(disk.path().c_str()), 0);
  // Each line is 36 bytes, so the loop stops after 223 of them, at 8028 bytes: far past the
  // one-byte limit used when the disk cannot be filled.
  std::string old_text;
  while (old_text.size() < 8000) old_text += "a line of the old memo, kept whole\r\n";
  { std::ofstream(kMemoFile, std::ios::binary) << old_text; }
  // Called without bytes, because Make would write them to the scratch folder and not to this
  // disk.
  TMemoWindow* window = Make();
  QTest::keyClicks(window->editor(), "new ");
  // The disk full, or where no file system of the test's own can be had, every write past the
  // first byte of a file refused as a full disk refuses it.
  const bool full = disk.Fill();
  const bool limited = !full && vtest::SmallFileSystem::LimitFileSize(1);
  const bool closes = window->CanClose();
  // The limit holds for every file the process writes, so it is lifted as soon as the close has
  // answered.
  if (limited) vtest::SmallFileSystem::RestoreFileSize();
  disk.Empty();
  // The file and the folder's names are read before the second close, which replaces the memo and
  // would hide what the failed save left.
  const std::string kept = ReadAll(disk.PathOf(kMemoFile));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(disk.path()))
    names.push_back(entry.path().filename().string());
  const bool saved_after = window->CanClose();
  const std::string saved = ReadAll(disk.PathOf(kMemoFile));
  delete window;
  // The window is gone and the old directory is back before the first check of the results, so a
  // failing ASSERT cannot leave the process inside a folder that goes away with the disk.
  ASSERT_EQ(chdir(previous), 0);
  ASSERT_TRUE(full || limited) << "neither a full file system nor a file-size limit";
  EXPECT_FALSE(closes) << "the close is refused while the text is not on disk";
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].contains(QLatin1String(kMemoFile))) << warnings[0].toStdString();
  EXPECT_TRUE(warnings[0].contains(QStringLiteral("メモを保存できないため終了しません")))
      << warnings[0].toStdString();
  EXPECT_EQ(kept, old_text) << "the old memo is whole";
  EXPECT_EQ(names, std::vector<std::string>{kMemoFile}) << "nothing left beside it";
  EXPECT_TRUE(saved_after);
  EXPECT_EQ(saved, "new " + old_text);
}

TEST_F(MemoWindowTest, ClearingTheWholeTextCanBeUndone) {
  TMemoWindow* window = Make(kJapaneseLine + "\r\nkeep me");
  const QString before = window->editor()->toPlainText();
  ASSERT_FALSE(before.isEmpty());
  Key(window, Qt::Key_Delete, Qt::ControlModifier);
  ASSERT_TRUE(window->editor()->toPlainText().isEmpty()) << "Ctrl+Del cleared the text";
  // The clear has to be a step in the undo history; replacing the text as a file load might would
  // leave nothing to undo.
  EXPECT_TRUE(window->CommandEnabled(memo_command::kUndo));
  window->RunCommand(memo_command::kUndo);
  EXPECT_EQ(window->editor()->toPlainText(), before);
  // The menu's clear too.
  window->RunCommand(memo_command::kClearAll);
  ASSERT_TRUE(window->editor()->toPlainText().isEmpty());
  // This time the undo comes from the key instead of the command, so both ways in are covered for
  // both ways of clearing.
  Key(window, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(window->editor()->toPlainText(), before);
}

TEST_F(MemoWindowTest, WithoutAMemoFileNothingIsReadOrWritten) {
  // Set before the window is built, because the file is chosen and read at that point.
  MemoUnavailable = 1;
  scratch_.WriteFile(kMemoFile, "on disk");
  TMemoWindow* window = Make();
  EXPECT_TRUE(window->editor()->file().isEmpty());
  EXPECT_TRUE(window->editor()->toPlainText().isEmpty()) << "the file is not read";
  QTest::keyClicks(window->editor(), "typed");
  Key(window, Qt::Key_F3);
  // The typed text is modified and has nowhere to go, yet the close is allowed: an editor with an
  // empty file name neither saves nor warns.
  EXPECT_TRUE(window->CanClose());
  EXPECT_EQ(MemoBytes(), "on disk");
  EXPECT_TRUE(warnings.empty());
}

TEST_F(MemoWindowTest, AMemoFileThatCannotBeReadIsReportedAndNeverWrittenOver) {
  // A folder where the file should be: it exists, and reading it fails.
  ASSERT_EQ(mkdir(scratch_.PathOf(kMemoFile).c_str(), 0755), 0);
  scratch_.WriteFile(std::string(kMemoFile) + "/inside", "kept");
  TMemoWindow* window = Make();
  ASSERT_EQ(warnings.size(), 1u) << "the failed read is reported";
  EXPECT_TRUE(warnings[0].contains(QLatin1String(kMemoFile))) << warnings[0].toStdString();
  // Dropping the file name leaves the memo in the same state as one without a file, so no later
  // save can touch what could not be read.
  EXPECT_TRUE(window->editor()->file().isEmpty()) << "the memo has no file now";
  QTest::keyClicks(window->editor(), "typed");
  EXPECT_TRUE(window->CanClose());
  EXPECT_EQ(scratch_.ReadFile(std::string(kMemoFile) + "/inside"), "kept");
  // Still the one warning from the read; the close adds none.
  EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(MemoWindowTest, TheEditorHasTheColoursAndFontOfTheSettingsRecord) {
  TMemoWindow* window = Make("x");
  const QPalette palette = window->editor()->palette();
  // The expected colour goes through CellColour too, so this checks which field of the record
  // feeds which palette role: colour_a the background, colour_b the text.
  EXPECT_EQ(palette.color(QPalette::Base), CellColour(kBackground));
  EXPECT_EQ(palette.color(QPalette::Text), CellColour(kText));
  EXPECT_EQ(window->editor()->font().family(), window->cell_font().family());
}

TEST_F(MemoWindowTest, TheMenusCarryTheEditAndSearchCommands) {
  TMemoWindow* window = Make("abc");
  // Collects the command ids in menu order. An action without the property, such as a separator,
  // reads as 0 and is left out.
  auto ids = [](const QMenu* menu) {
    std::vector<int> found;
    for (const QAction* action : menu->actions())
      if (int id = action->property("commandId").toInt()) found.push_back(id);
    return found;
  };
  using namespace memo_command;
  const std::vector<int> edit = {kUndo, kCut, kCopy, kPaste, kDelete, kClearAll};
  EXPECT_EQ(ids(window->ChildMenu()), edit);
  EXPECT_EQ(ids(window->EditMenu()), edit);
  EXPECT_EQ(ids(window->SearchMenu()), (std::vector<int>{kFind, kFindNext}));
  EXPECT_EQ(window->ChildMenu()->title(), QStringLiteral("メモ(&M)"));
  EXPECT_EQ(window->EditMenu()->title(), QStringLiteral("編集(&E)"));
  EXPECT_EQ(window->SearchMenu()->title(), QStringLiteral("検索(&S)"));
  // Copy and cut need a selection; paste needs text on the clipboard.
  EXPECT_FALSE(window->CommandEnabled(kCopy));
  window->editor()->selectAll();
  EXPECT_TRUE(window->CommandEnabled(kCopy));
  window->RunCommand(kCopy);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("abc"));
  // Holds because of the copy just above, which put "abc" on the clipboard.
  EXPECT_TRUE(window->CommandEnabled(kPaste));
}

TEST_F(MemoWindowTest, F4AsksForTheTextInTheFindDialogAndCtrlF4FindsItAgain) {
  const std::string memo = "\x83\x81\x83\x82";  // "メモ" in CP932
  TMemoWindow* window = Make(memo + " one\r\n" + memo + " two\r\n");
  ASSERT_TRUE(window->editor()->toPlainText().startsWith(QStringLiteral("メモ one")));
  TEditMemo* editor = window->editor();
  PutCaret(editor, 0, 0);
  bool shown = false;
  // Queued before the key is sent: F4 does not return until the modal dialog is closed, so the
  // dialog can only be filled in from its own event loop.
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<FindDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr) << "the Find dialog is up";
    shown = true;
    EXPECT_TRUE(dialog->towards_end()->isChecked()) << "the memo searches towards the end";
    dialog->text_box()->setEditText(QStringLiteral("メモ"));
    dialog->accept();
  });
  Key(window, Qt::Key_F4);
  // If the dialog never came up, the lambda did not reach this flag, and the checks below would
  // have no search to look at.
  ASSERT_TRUE(shown);
  EXPECT_EQ(Caret(editor), std::make_pair(0, 2)) << "the first hit selected";
  EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("メモ"));
  EXPECT_TRUE(window->CommandEnabled(memo_command::kFindNext));
  Key(window, Qt::Key_F4, Qt::ControlModifier);
  EXPECT_EQ(Caret(editor), std::make_pair(1, 2)) << "find next: the dialog's last text";
}

TEST_F(MemoWindowTest, SearchFindsTheTextDownwardsAndUpwards) {
  TMemoWindow* window = Make("one two\r\ntwo three\r\n");
  TEditMemo* editor = window->editor();
  // The search fields are set directly, so this test needs no dialog.
  editor->search_text = QStringLiteral("two");
  PutCaret(editor, 0, 0);
  ASSERT_TRUE(editor->Search());
  EXPECT_EQ(Caret(editor), std::make_pair(0, 7));
  ASSERT_TRUE(editor->Search());
  EXPECT_EQ(Caret(editor), std::make_pair(1, 3));
  int not_found = 0;
  services_.search_not_found = [&] { ++not_found; };
  // Nothing follows the second hit, and the search does not wrap round to the first one; it
  // reports through search_not_found instead.
  EXPECT_FALSE(editor->Search());
  EXPECT_EQ(not_found, 1);
  editor->search_down = false;
  PutCaret(editor, 1, 0);
  ASSERT_TRUE(editor->Search());
  EXPECT_EQ(Caret(editor), std::make_pair(0, 7)) << "upwards: the hit on the line above";
  editor->search_text = QStringLiteral("TWO");
  // Turned back to downwards with the caret at the top, so both hits lie ahead and only the case
  // of the letters can make the search fail.
  editor->search_down = true;
  PutCaret(editor, 0, 0);
  EXPECT_FALSE(editor->Search()) << "the search matches case";
}

}  // namespace
