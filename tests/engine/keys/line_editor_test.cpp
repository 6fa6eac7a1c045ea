// The command-line editor driven by keys: echo, editing, history recall and the list dialogs.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/shell/history.h"
#include "engine/shell/keys.h"
#include "engine/shell/line_editor.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/scrollback.h"
#include "engine/settings/settings.h"
#include "engine/subsystem_hooks.h"
#include "engine/symbol_services.h"
#include "tests/engine/keys/key_test_support.h"

namespace {

using keytest::CursorRowText;
using keytest::EditedLines;

// Feeds key events to the command-line editor, which runs in the engine's coroutine, and checks
// the prompt row, the accepted lines and the engine's globals. A key sequence is a vector of Key
// records, joined with + and handed over one by one. Tests that loop over cases reset the globals,
// start a host of their own for each case and destroy the coroutine before the next one. The
// dialog tests resume the coroutine themselves and answer its list requests through the shared
// request block.
constexpr uint16_t kShift = 1;

// A key as the window side hands it over; text() spells out typed characters.
struct Key {
  uint16_t code = 0;
  uint16_t shift = 0;
  uint8_t character = 0;
};
std::vector<Key> text(const std::string& s) {
  std::vector<Key> keys;
  // The cast keeps bytes above 0x7F, such as the lead byte 0x82, in the range 0 to 255 where char
  // is signed. A double-byte character becomes two keys.
  for (char c : s) keys.push_back({0, 0, static_cast<uint8_t>(c)});
  return keys;
}
// The left side is taken by value, so joining sequences leaves the shared constants below
// unchanged.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
const std::vector<Key> kUp = {{0x3A, kShift}};           // ESC u: older line
// The shift bit matters here: the same code without it is line down, which continues a listing
// instead of recalling a line.
const std::vector<Key> kDown = {{0x3D, kShift}};         // ESC n: newer line
const std::vector<Key> kLeft = {{0x3B}};                 // ESC l
const std::vector<Key> kRight = {{0x3C}};                // ESC r
const std::vector<Key> kLineStart = {{0x65, kShift}};    // Shift+F4: ESC a
const std::vector<Key> kRest = {{0x64, kShift}};         // Shift+F3: ESC c
const std::vector<Key> kOneChar = {{0x62, kShift}};      // Shift+F1: ESC 1
const std::vector<Key> kEnd = {{0x66, kShift}};          // Shift+F5: ESC f
const std::vector<Key> kInsert = {{0x38}};               // Ins: ESC i
const std::vector<Key> kDelete = {{0x39}};               // Del: ESC d
const std::vector<Key> kClear = {{0x68, kShift}};        // Shift+F7: ESC C
const std::vector<Key> kClearAll = {{0x69, kShift}};     // Shift+F8: ESC A
const std::vector<Key> kHistoryList = {{0x63, kShift}};  // Shift+F2: ESC h
const std::vector<Key> kSymbolList = {{0x67, kShift}};   // Shift+F6: ESC H

class LineEditorTest : public keytest::KeyFixture {
 protected:
  void Press(const std::vector<Key>& keys) {
    for (const Key& k : keys) host_.PressKey(k.code, k.shift, k.character);
  }
  void Lines(const std::vector<std::string>& lines) {
    for (const auto& l : lines) host_.TypeText(l + "\r");
  }
};

// Two steps left from the end of ABC put the cursor on B, where X is inserted. The cursor is still
// on B when overwrite is switched on, so Y replaces it and C stays.
TEST_F(LineEditorTest, EchoInsertOverwriteAndClearingOfLeftovers) {
  StartEditor();
  Press(text("ABC"));
  EXPECT_EQ(CursorRowText(), ">ABC");
  Press(kLeft + kLeft + text("X"));
  EXPECT_EQ(CursorRowText(), ">AXBC");
  Press(kInsert + text("Y"));
  EXPECT_EQ(CursorRowText(), ">AXYC");
  Press(kClear);
  EXPECT_EQ(CursorRowText(), ">");
  Press(text("A\tB"));
  // The prompt and the A fill columns 0 and 1, so the tab echoes six blanks and B lands in column
  // 8. The line itself keeps the tab character.
  EXPECT_EQ(CursorRowText(), ">A      B") << "a tab echoes blanks to the next multiple of 8";
  Press(text("\r"));
  ASSERT_EQ(EditedLines.size(), 1u);
  EXPECT_EQ(EditedLines[0], "A\tB");
  EXPECT_NE(host_.all_output().find("A\tB"), std::string::npos)
      << "the accepted line is printed through the console";
}

TEST_F(LineEditorTest, ListingContinuedAtThePromptStaysInTheScrollBack) {
  // Line down at the ring's end prints the listing's next line over the prompt line; the line
  // being typed goes on behind the new prompt and its echo never takes the listing back out.
  StartEditor();
  // Stands in for the command that continues a listing: it prints one line and returns true. It is
  // a global, so the test clears it again once the keys are through.
  ContinueLastListing = [] {
    ConsolePutString("NEXT LINE");
    return true;
  };
  Press(text("AB"));
  Press({{0x3D}});  // Down: line down
  Press(text("C"));
  ContinueLastListing = nullptr;
  // Read after the listing has printed, because that output moves the prompt to another row.
  uint16_t row = ScreenRegionTable[kRegionConsole].cursor_row;
  EXPECT_EQ(keytest::ScreenRowText(row - 1), "NEXT LINE");
  EXPECT_EQ(CursorRowText(), ">ABC");
  char line[64];
  // Guards the index line_count - 1 below against an empty ring.
  ASSERT_GE(ScrollBackRing.line_count, 1u);
  ScrollBackLineText(ScrollBackRing.line_count - 1, line, sizeof line);
  EXPECT_STREQ(line, "NEXT LINE");
  Press(text("\r"));
  ASSERT_EQ(EditedLines.size(), 1u);
  EXPECT_EQ(EditedLines[0], "ABC");
  ScrollBackLineText(ScrollBackRing.line_count - 1, line, sizeof line);
  EXPECT_STREQ(line, ">ABC");
}

TEST_F(LineEditorTest, CaretAtTheLineEndBlockCursorInsideIt) {
  StartEditor();
  Press(text("AB"));
  // Kept in a variable because Return moves the console on, and the last check looks at the row
  // that was edited.
  uint16_t row = ScreenRegionTable[kRegionConsole].cursor_row;
  // The prompt is in column 0, A in 1 and B in 2, so the end of the line is column 3.
  EXPECT_EQ(EngineCaret.column, 3);
  EXPECT_EQ(EngineCaret.row, row);
  EXPECT_EQ(LineEndFlag, 1);
  Press(kLeft);
  // Inside the line the caret is parked at column 0xFFFF and the attribute of the character cell
  // marks the position instead.
  EXPECT_EQ(EngineCaret.column, 0xFFFF);
  EXPECT_EQ(ScreenAttributeAt(2, row), 0x70) << "the block cursor marks the B";
  EXPECT_EQ(LineEndFlag, 0);
  Press(text("\r"));
  EXPECT_EQ(ScreenAttributeAt(2, row), 7) << "no block cursor is left behind";
}

TEST_F(LineEditorTest, EditorCommandsThroughTheirKeys) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    const char* line;
  };
  // The cases start with D 100 and E 200 in the history, so the previous line is E 200. With "E "
  // typed, ESC r copies the character at index 2 and gives "E 2"; ESC f after "E 2" adds the
  // remaining "00". In the last case the literal is split because \x02B would be read as a single
  // escape.
  const std::vector<Case> cases = {
      {"ESC c on an empty line copies the previous line", kRest, "E 200"},
      {"ESC 1 copies its first character", kOneChar, "E"},
      {"ESC 1 again copies the next one", kOneChar + kOneChar + kOneChar, "E 2"},
      {"ESC r at the line end is ESC 1", text("E ") + kRight, "E 2"},
      {"ESC f at the line end is ESC c", text("E 2") + kEnd, "E 200"},
      {"ESC f inside the line goes to its end", text("AB") + kLineStart + kEnd + text("C"), "ABC"},
      {"ESC l and insert", text("AC") + kLeft + text("B"), "ABC"},
      {"ESC a", text("ABC") + kLineStart + text("X"), "XABC"},
      {"ESC d", text("ABC") + kLineStart + kDelete, "BC"},
      {"ESC i toggles overwrite", text("ABC") + kLineStart + kInsert + text("XY"), "XYC"},
      {"overwrite appends at the end", text("AB") + kInsert + text("CD"), "ABCD"},
      {"ESC C clears the line", text("ABC") + kClear + text("Q"), "Q"},
      {"ESC u recalls by prefix", text("D") + kUp, "D 100"},
      {"backspace", text("ABX\b"), "AB"},
      {"control characters are ignored",
       text("A\x01\x02"
            "B"),
       "AB"},
  };
  for (const Case& c : cases) {
    keytest::ResetKeyWorld();
    keytest::InstallRecordingHooks();
    RecordingHost host;
    host.Start({}, keytest::EditorLoopEntry);
    host.TypeText("D 100\rE 200\r");
    for (const Key& k : c.keys) host.PressKey(k.code, k.shift, k.character);
    host.Type('\r');
    // Two history lines and the line under test make three. A key that ended the line early would
    // change the count.
    ASSERT_EQ(EditedLines.size(), 3u) << c.name;
    EXPECT_EQ(EditedLines[2], c.line) << c.name;
    DestroyEngineCoroutine();
  }
}

TEST_F(LineEditorTest, BangFormsRecallWithoutRunning) {
  StartEditor();
  Lines({"D 100", "E 200", "D 300"});
  Press(text("!E\r"));
  EXPECT_EQ(EditedLines.size(), 3u) << "recalled, not run";
  EXPECT_EQ(CursorRowText(), ">E 200");
  Press(text("\r"));
  ASSERT_EQ(EditedLines.size(), 4u);
  EXPECT_EQ(EditedLines[3], "E 200");
  Press(text("!!\r"));
  EXPECT_EQ(CursorRowText(), ">E 200");
  // The Return accepts the recalled E 200 as the fifth line. !D then finds D 300, the newest line
  // with that prefix, and not D 100.
  Press(text("\r!D\r"));
  EXPECT_EQ(CursorRowText(), ">D 300");
  Press(kClear + text("!\r! D\r"));
  ASSERT_EQ(EditedLines.size(), 7u);
  EXPECT_EQ(EditedLines[5], "!") << "a lone ! is a line of its own";
  EXPECT_EQ(EditedLines[6], "! D");
}

// A recall that finds nothing beeps, says so on the status line and leaves an empty line, so
// that the next line typed (or piped, or read from a file) runs as it is.
TEST_F(LineEditorTest, RecallThatFindsNothingLeavesAnEmptyLine) {
  struct Case {
    const char* name;
    std::vector<std::string> history;
    const char* recall;
  };
  const Case cases[] = {
      {"no line begins with the prefix", {"D 100", "E 200"}, "!Q"},
      {"!! with an empty history", {}, "!!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keytest::ResetKeyWorld();
    keytest::InstallRecordingHooks();
    RecordingHost host;
    host.Start({}, keytest::EditorLoopEntry);
    for (const std::string& line : c.history) host.TypeText(line + "\r");
    ASSERT_EQ(EditedLines.size(), c.history.size());
    // Taken after the history lines are in, so that the differences below count the recall alone.
    const int beeps = host.beeps();
    const size_t statuses = host.status_messages().size();
    host.TypeText(std::string(c.recall) + "\r");
    EXPECT_EQ(EditedLines.size(), c.history.size()) << "nothing ran";
    EXPECT_EQ(CursorRowText(), ">");
    EXPECT_EQ(host.beeps(), beeps + 1);
    ASSERT_EQ(host.status_messages().size(), statuses + 1);
    EXPECT_EQ(host.status_messages().back(), "検索文字列が見つかりませんでした");
    host.TypeText("VER\r");
    ASSERT_EQ(EditedLines.size(), c.history.size() + 1);
    EXPECT_EQ(EditedLines.back(), "VER");
    DestroyEngineCoroutine();
  }
}

TEST_F(LineEditorTest, RecallCyclesOlderLinesAndWrapsOnceToTheNewest) {
  StartEditor();
  Lines({"D 1", "E 2", "D 3", "D 4"});
  Press(text("D"));
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    Press(kUp);
    seen.push_back(CursorRowText());
  }
  // The prefix D skips E 2. After the oldest match, D 1, the search starts over at D 4.
  EXPECT_EQ(seen, (std::vector<std::string>{">D 4", ">D 3", ">D 1", ">D 4"}));
  // From D 4 the two steps up reach D 3 and D 1, and the step down returns to D 3.
  Press(kUp + kUp + kDown);
  EXPECT_EQ(CursorRowText(), ">D 3");
  // An edit starts a new search with the new text as prefix.
  Press(kClear + text("E") + kUp);
  EXPECT_EQ(CursorRowText(), ">E 2");
}

TEST_F(LineEditorTest, SameCommandTwiceIsStoredOnce) {
  StartEditor();
  Lines({"D 0", "D 0"});
  Press(kUp);
  EXPECT_EQ(CursorRowText(), ">D 0");
  Press(kUp);
  EXPECT_EQ(CursorRowText(), ">D 0") << "the only line again, after wrapping";
  char newest[32];
  // Starts the direct search at the newest line again, since the Up keys have moved the browse
  // position. An empty prefix matches any line, so one hit followed by 0 shows a single stored
  // entry.
  RewindHistoryBrowse();
  ASSERT_EQ(HistorySearch("", newest, sizeof newest, kHistoryOlder), 1);
  EXPECT_EQ(HistorySearch("", newest, sizeof newest, kHistoryOlder), 0);
  // ESC A forgets the whole history.
  Press(kClearAll + kUp);
  EXPECT_EQ(CursorRowText(), ">");
}

TEST_F(LineEditorTest, BackspaceRemovesBothBytesOfADoubleByteCharacter) {
  struct Case {
    uint16_t japanese;
    std::string line;
  };
  // With Japanese messages on, 0x82 0xA0 is one character and a single backspace removes both
  // bytes. With them off only 0xA0 goes, and 0x82 stays between A and B.
  for (const Case& c : {Case{1, "AB"}, Case{0,
                                            "A\x82"
                                            "B"}}) {
    keytest::ResetKeyWorld();
    keytest::InstallRecordingHooks();
    // Set after the reset, which would otherwise be free to overwrite it, and before the engine
    // starts.
    JapaneseMessages = c.japanese;
    RecordingHost host;
    host.Start({}, keytest::EditorLoopEntry);
    host.TypeText("A\x82\xA0\bB\r");
    ASSERT_EQ(EditedLines.size(), 1u);
    EXPECT_EQ(EditedLines[0], c.line) << "japanese " << c.japanese;
    DestroyEngineCoroutine();
  }
  // The flag is global and the last case leaves it at 0, so it is put back for the tests that
  // follow.
  JapaneseMessages = 1;
}

// ESC 1 copies a double-byte character of the previous line whole, never its lead byte alone.
TEST_F(LineEditorTest, Esc1CopiesADoubleByteCharacterWhole) {
  keytest::ResetKeyWorld();
  keytest::InstallRecordingHooks();
  RecordingHost host;
  host.Start({}, keytest::EditorLoopEntry);
  host.TypeText("\x82\xA0Z\r");
  for (const Key& k : kOneChar) host.PressKey(k.code, k.shift, k.character);
  host.TypeText("Q\r");
  ASSERT_EQ(EditedLines.size(), 2u);
  ASSERT_EQ(EditedLines[0], "\x82\xA0Z");
  // One ESC 1 took two bytes. Had it taken the lead byte alone, Q would directly follow 0x82.
  EXPECT_EQ(EditedLines[1], "\x82\xA0Q");
  DestroyEngineCoroutine();
}

TEST_F(LineEditorTest, DoubleByteCharactersMoveAsOneWithLeftAndRight) {
  StartEditor();
  // Left steps over both bytes of the second character, so X lands between the two characters.
  // Right from the line start steps over the first one, which puts Y before X.
  Press(text("\x82\xA0\x82\xA2") + kLeft + text("X") + kLineStart + kRight + text("Y") +
        text("\r"));
  ASSERT_EQ(EditedLines.size(), 1u);
  EXPECT_EQ(EditedLines[0], "\x82\xA0YX\x82\xA2");
}

TEST_F(LineEditorTest, The1023rdCharacterEndsTheLine) {
  StartEditor();
  // One character short of the limit: 1022 are held without a line being accepted, and the next
  // one ends the line with no Return.
  host_.TypeText(std::string(1022, 'x'));
  EXPECT_TRUE(EditedLines.empty());
  host_.Type('y');
  ASSERT_EQ(EditedLines.size(), 1u);
  EXPECT_EQ(EditedLines[0], std::string(1022, 'x') + "y");
  Press(text("z\r"));
  ASSERT_EQ(EditedLines.size(), 2u);
  EXPECT_EQ(EditedLines[1], "z");
}

// A background run that stops while the editor waits returns to the command loop at once.
TEST_F(LineEditorTest, StoppedBackgroundRunLeavesTheLineForTheCommandLoop) {
  // Static so that the lambda can use it without a capture. It keeps its value between runs of the
  // test, hence the separate assignment.
  static bool stopped;
  stopped = false;
  // Reports the stop once and clears the flag, so the editor entered afterwards finds nothing
  // stopped and waits for keys.
  Hooks.PollBackgroundRun = [](int) {
    bool s = stopped;
    stopped = false;
    return s ? 1 : 0;
  };
  StartEditor();
  Press(text("AB"));
  stopped = true;
  host_.Tick();
  EXPECT_EQ(LineEditActive, 1);
  // A value of 1 and not 2 shows that the abandoned wait took its count back before the editor was
  // entered again.
  EXPECT_EQ(KeyWaitNesting, 1);
  Press(text("C\r"));
  ASSERT_EQ(EditedLines.size(), 1u);
  // AB belonged to the abandoned call and is not carried over into the new line.
  EXPECT_EQ(EditedLines[0], "C");
}

// --- The list dialogs, with a window side that shows the entries and picks or cancels ---

struct DialogSide {
  // Serve appends and does not clear, so entries of a second dialog follow those of the first.
  std::vector<std::string> entries;
  // Starts at a value neither dialog uses (0 for symbols, 1 for history), so a mode that was never
  // set shows up.
  uintptr_t mode = 99;
  uintptr_t count = 0;
  std::string choose;  // empty: cancel
  int dialogs = 0;

  // Answers one list request in step with the engine. The block holds the mode, the entry count
  // and the address of a buffer; each resume makes the engine put the next entry into that same
  // buffer, so it is copied at once. The answer is left for the engine's next resume: the chosen
  // text in the buffer, or a zero in place of the address to cancel.
  void Serve() {
    ++dialogs;
    mode = GuiRequestBlock[0];
    count = GuiRequestBlock[1];
    char* buffer = reinterpret_cast<char*>(GuiRequestBlock[2]);
    for (uintptr_t i = 0; i < count; ++i) {
      ResumeEngine();
      entries.emplace_back(buffer);
    }
    if (choose.empty()) {
      GuiRequestBlock[2] = 0;
    } else {
      // Written straight into the engine's buffer, so the choice has to fit there.
      std::strcpy(buffer, choose.c_str());
    }
  }
  void Run() {
    // The engine is resumed before the wait state is tested, because that state still shows the
    // previous wait when a new key has just been stored.
    do {
      ResumeEngine();
      uint16_t request = GuiRequest;
      // Cleared before Serve, which resumes the engine itself; clearing it later could wipe out a
      // request posted in the meantime.
      GuiRequest = 0;
      if (request == kGuiListDialog) Serve();
    } while ((EngineWaitState & 1) == 0 && EngineCoroutineAlive());
  }
  void Press(const std::vector<Key>& keys) {
    for (const Key& k : keys) {
      // The record holds a single key, so Run has to bring the engine back to its wait before the
      // next key may overwrite it.
      KeyEventRecord.KeyCode = k.code;
      KeyEventRecord.ShiftBits = k.shift;
      KeyEventRecord.Character = k.character;
      Run();
    }
  }
};

class ListDialogTest : public keytest::KeyFixture {
 protected:
  void SetUp() override {
    keytest::KeyFixture::SetUp();
    CreateEngineCoroutine(keytest::EditorLoopEntry);
    // Runs the engine up to its first prompt, so that the first key stored finds it waiting.
    side_.Run();
  }
  DialogSide side_;
};

TEST_F(ListDialogTest, HistoryDialogListsMatchingLinesAndTakesTheChoice) {
  // Three lines go into the history and the last D stays on the prompt as the prefix, which leaves
  // out E 2.
  side_.Press(text("D 1\rE 2\rD 3\rD"));
  side_.choose = "D 1";
  side_.Press(kHistoryList);
  EXPECT_EQ(side_.dialogs, 1);
  EXPECT_EQ(side_.mode, 1u);
  EXPECT_EQ(side_.count, 2u);
  // Oldest first: the dialog selects its last entry, the newest line.
  EXPECT_EQ(side_.entries, (std::vector<std::string>{"D 1", "D 3"}));
  side_.Press(text("\r"));
  ASSERT_EQ(EditedLines.size(), 4u);
  EXPECT_EQ(EditedLines[3], "D 1");
}

TEST_F(ListDialogTest, CancelledDialogKeepsTheWholeLine) {
  std::string long_line = "D " + std::string(400, '1');
  side_.Press(text(long_line + "\r"));
  // Typing all 402 characters again makes the whole line the prefix, so exactly one entry matches.
  // No choice is set, which means cancel; a line rebuilt from the 255 characters of the entry
  // would fail the last check.
  side_.Press(text(long_line));
  side_.Press(kHistoryList);
  EXPECT_EQ(side_.count, 1u);
  EXPECT_EQ(side_.entries[0].size(), 255u) << "an entry is cut to the dialog's line buffer";
  side_.Press(text("\r"));
  ASSERT_EQ(EditedLines.size(), 2u);
  EXPECT_EQ(EditedLines[1], long_line);
}

TEST_F(ListDialogTest, NoMatchPostsNotFoundAndAsksForNoDialog) {
  side_.Press(text("D 1\rZ"));
  side_.Press(kHistoryList);
  EXPECT_EQ(side_.dialogs, 0);
  EXPECT_EQ(StatusMessageCode, 0x8016) << "status text 722";
}

const char* const kSymbols[] = {"count", "main", "main_loop", "Cls::fold"};
std::string g_pattern;
// Matches by a prefix (the pattern up to its first '*', or after a leading "*").
int FakeSymbolSearch(const char* pattern, char* out, size_t size, int older, uint32_t* index) {
  g_pattern = pattern;
  std::string p = pattern;
  if (!p.empty() && p[0] == '*') p.erase(0, 1);
  p = p.substr(0, p.find('*'));
  // The index is both input and output: the start mark begins at the first name, and any other
  // value is the last hit, after which the search goes on. Repeated calls therefore list each
  // match once.
  uint32_t start = *index == kSymbolBrowseStart ? 0 : *index + 1;
  // The bound is the number of names in kSymbols and has to change with it. A search for older
  // names finds nothing here.
  for (uint32_t i = start; !older && i < 4; ++i) {
    std::string name = kSymbols[i];
    // The search inside the name is what lets "::fo" hit Cls::fold, while "ma" finds main and
    // main_loop.
    if (name.compare(0, p.size(), p) == 0 || name.find(p) != std::string::npos) {
      *index = i;
      std::strncpy(out, kSymbols[i], size - 1);
      // strncpy writes no terminator when the name fills the buffer, so the last byte is set by
      // hand.
      out[size - 1] = '\0';
      return 1;
    }
  }
  return 0;
}

TEST_F(ListDialogTest, SymbolDialogCompletesTheWordBeforeTheCursor) {
  Symbols.SearchSymbolNames = FakeSymbolSearch;
  side_.choose = "main_loop";
  side_.Press(text("x = ma"));
  side_.Press(kSymbolList);
  // Only the word before the cursor goes into the pattern; "x = " is left out and stays in front
  // of the chosen name below.
  EXPECT_EQ(g_pattern, "ma*");
  EXPECT_EQ(side_.mode, 0u);
  EXPECT_EQ(side_.entries, (std::vector<std::string>{"main", "main_loop"}));
  side_.Press(text(" + 1\r"));
  ASSERT_EQ(EditedLines.size(), 1u);
  EXPECT_EQ(EditedLines[0], "x = main_loop + 1");

  side_.choose.clear();
  side_.Press(text("::fo"));
  side_.Press(kSymbolList);
  // A word that begins with :: also gets a leading star, so that a class name may stand before it.
  EXPECT_EQ(g_pattern, "*::fo*");
  side_.Press(text("\r"));
  ASSERT_EQ(EditedLines.size(), 2u);
  EXPECT_EQ(EditedLines[1], "::fo") << "cancelled: the line as it was";

  side_.Press(text("x = "));
  side_.Press(kSymbolList);
  EXPECT_EQ(StatusMessageCode, 0x8016) << "no word before the cursor";
}

}  // namespace
