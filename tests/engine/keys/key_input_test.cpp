// Where keys come from and how the key maps apply: pending text, the editor's own wait versus
// nested waits, the run keys, ESC while the target runs, the polls of long commands, and the
// keys typed while a command looks for ESC.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "engine/code_pane_services.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/host_services.h"
#include "engine/key_replay.h"
#include "engine/shell/keys.h"
#include "engine/shell/macro_language.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/symbol_services.h"
#include "target/run/run_control.h"
#include "target/state/target_state.h"
#include "tests/engine/keys/key_test_support.h"
#include "tests/support/scratch_directory.h"

namespace {

using keytest::EditedLines;
using keytest::Log;
using keytest::ReadKeys;

constexpr uint16_t kShift = 1;
constexpr uint16_t kCtrl = 16;

class KeyInputTest : public keytest::KeyFixture {};

TEST_F(KeyInputTest, RunKeysAtTheCommandLineRunWithErrorBoxesAndAnEmptiedLine) {
  struct Case {
    uint16_t code, shift;
    const char* expect;  // what ran
  };
  const Case cases[] = {
      {0x66, 0, "go 128"},      // F5: Go
      {0x66, kCtrl, "go 129"},  // Ctrl+F5: Return
      {0x68, 0, "to cursor"},   // F7: Come
      {0x69, 0, "step 1,0,1"},  // F8: Trace
      {0x6B, 0, "step 1,1,1"},  // F10: Step (over calls)
  };
  StartEditor();
  for (const Case& c : cases) {
    Log = {};
    host_.TypeText("abc");
    host_.PressKey(c.code, c.shift);
    std::string ran;
    if (!Log.go_flags.empty()) ran = "go " + std::to_string(Log.go_flags[0]);
    if (Log.run_to_cursor) ran = "to cursor";
    if (!Log.steps.empty()) ran = "step " + Log.steps[0];
    EXPECT_EQ(ran, c.expect);
    EXPECT_EQ(Log.error_box_mode_during_run, 1) << c.expect;
    EXPECT_EQ(Log.line_edit_active_during_run, 0) << c.expect;
    EXPECT_EQ(ErrorBoxMode, 0);
    EXPECT_EQ(LineEditActive, 1);
    host_.Type('\r');
    ASSERT_FALSE(EditedLines.empty());
    EXPECT_EQ(EditedLines.back(), "") << "the run key empties the command line";
  }
}

TEST_F(KeyInputTest, RunKeyIsRefusedWhileTheTargetRunsInTheBackground) {
  StartEditor();
  TargetRunState = 1;
  host_.PressKey(0x66);
  EXPECT_TRUE(Log.go_flags.empty());
  EXPECT_EQ(host_.status_messages().size(), 1u);
  TargetRunState = 0;
}

// F5 is Go only in the editor's own wait; a key read inside a command (a paging prompt, a
// wait nested in another) gets no key function.
TEST_F(KeyInputTest, SpecialKeysAreMappedOnlyInTheEditorsOwnWait) {
  struct Case {
    uint16_t line_edit_active, outer_nesting;
    bool mapped;
  };
  for (const Case& c : {Case{1, 0, true}, Case{1, 1, false}, Case{0, 0, false}}) {
    keytest::ResetKeyWorld();
    keytest::InstallRecordingHooks();
    keytest::LoopLineEditActive = c.line_edit_active;
    keytest::LoopOuterNesting = c.outer_nesting;
    RecordingHost host;
    host.Start({}, keytest::ReadKeyLoopEntry);
    host.PressKey(0x66);         // F5
    host.PressKey(0, kCtrl, 3);  // ^C
    host.Type('x');
    EXPECT_EQ(Log.go_flags.size(), c.mapped ? 1u : 0u);
    // Mapped, ^C is page down; unmapped it is a plain character for the caller.
    std::string got;
    for (auto& k : ReadKeys) got.push_back(static_cast<char>(k.character));
    EXPECT_EQ(got, c.mapped ? "x" : "\x03x");
    DestroyEngineCoroutine();
  }
}

TEST_F(KeyInputTest, QuoteThenCtrlLGoesToTheLineDialogAndCtrlLAloneFindsNext) {
  StartEditor();
  CodeCursorMode = 1;
  CodeViewMode = 2;
  PressCtrl(17);  // ^Q
  PressCtrl(12);  // ^L
  int dialogs = 0;
  for (uint16_t r : host_.requests()) dialogs += r == kGuiGoToLine;
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(Log.find_next, 0);
  PressCtrl(12);
  EXPECT_EQ(Log.find_next, 1);
  // The prefix lasts one key: ^Q, another key, ^L is a plain find next again.
  PressCtrl(17);
  host_.PressKey(0x3A);  // Up
  PressCtrl(12);
  EXPECT_EQ(Log.find_next, 2);
  // In disassembly a running target refuses it.
  CodeViewMode = 1;
  TargetRunState = 1;
  PressCtrl(12);
  EXPECT_EQ(Log.find_next, 2);
  EXPECT_EQ(host_.status_messages().size(), 1u);
  TargetRunState = 0;
}

TEST_F(KeyInputTest, CtrlShiftFunctionKeyTypesItsBoundText) {
  StartEditor();
  host_.PressKey(0x64, kCtrl | kShift);  // Ctrl+Shift+F3, nothing bound
  host_.Type('\r');
  SetFunctionKeyText(2, "D 100\r");
  host_.PressKey(0x64, kCtrl | kShift);
  host_.Tick();
  ASSERT_EQ(EditedLines.size(), 2u);
  EXPECT_EQ(EditedLines[0], "");
  EXPECT_EQ(EditedLines[1], "D 100");
}

TEST_F(KeyInputTest, PastedControlCharactersCountAsTypedWithCtrl) {
  StartEditor();
  CodeCursorMode = 1;
  CodeViewMode = 2;
  SetPendingInput("\x03\x12", 1);  // ^C page down, ^R page up
  host_.Tick();
  ASSERT_EQ(Log.code_pane_scrolls.size(), 2u);
  EXPECT_EQ(Log.code_pane_scrolls[0], kCodePanePageDown);
  EXPECT_EQ(Log.code_pane_scrolls[1], kCodePanePageUp);
  CodeCursorMode = 0;
  // Line feeds are skipped; each carriage return ends a line, and the window side gets a
  // tick to paint after each one.
  SetPendingInput("D 0\r\nE 1\r", 1);
  host_.Tick();
  EXPECT_EQ(EditedLines.size(), 0u);
  host_.Tick();
  EXPECT_EQ(EditedLines.size(), 1u);
  host_.Tick();
  ASSERT_EQ(EditedLines.size(), 2u);
  EXPECT_EQ(EditedLines[0], "D 0");
  EXPECT_EQ(EditedLines[1], "E 1");
  EXPECT_EQ(PendingInput, nullptr);
}

// A key typed while a paste is being read is not lost: it follows the pasted text.
TEST_F(KeyInputTest, KeyArrivingDuringAPasteFollowsIt) {
  StartEditor();
  SetPendingInput("AB\rCD\r", 1);
  host_.Tick();  // the paste's first line is read up to its end, where the window side paints
  host_.Type('Z');
  host_.Tick();
  host_.Tick();
  host_.Type('\r');
  ASSERT_EQ(EditedLines.size(), 3u);
  EXPECT_EQ(EditedLines[0], "AB");
  EXPECT_EQ(EditedLines[1], "CD");
  EXPECT_EQ(EditedLines[2], "Z");
}

TEST_F(KeyInputTest, EscapeWhileTheTargetRunsRequestsAStop) {
  StartKeyLoop();
  TargetRunState = 1;
  host_.Type(27);
  EXPECT_EQ(Log.stop_requests, 1);
  EXPECT_TRUE(ReadKeys.empty()) << "the ESC is not passed on";
  TargetRunState = 0;
  host_.Type(27);
  EXPECT_EQ(Log.stop_requests, 1);
  ASSERT_EQ(ReadKeys.size(), 1u);
  EXPECT_EQ(ReadKeys[0].character, 27);
}

TEST_F(KeyInputTest, TrimoMakesCtrlEAndCtrlXRecallHistoryLines) {
  struct Case {
    uint16_t trimo;
    const char* keys;  // ^E = 'e', ^X = 'x' (typed with Ctrl)
    const char* line;
  };
  const Case cases[] = {
      {1, "e", "E 2"}, {1, "ee", "D 1"}, {1, "eex", "E 2"}, {0, "e", ""}, {0, "ex", ""},
  };
  for (const Case& c : cases) {
    keytest::ResetKeyWorld();
    keytest::InstallRecordingHooks();
    TrimoKeys = c.trimo;
    RecordingHost host;
    host.Start({}, keytest::EditorLoopEntry);
    host.TypeText("D 1\rE 2\r");
    for (const char* k = c.keys; *k; ++k) host.PressKey(0, kCtrl, *k == 'e' ? 5 : 24);
    host.Type('\r');
    ASSERT_EQ(EditedLines.size(), 3u);
    EXPECT_EQ(EditedLines[2], c.line) << "trimo " << c.trimo << " keys " << c.keys;
    DestroyEngineCoroutine();
  }
}

TEST_F(KeyInputTest, ShiftStateSelectsTheHintSetOnlyOnAChange) {
  StartEditor();
  auto hints = [&] {
    int n = 0;
    for (uint16_t r : host_.requests()) n += r == kGuiInputModeHint;
    return n;
  };
  host_.PressKey(0, kCtrl);
  EXPECT_EQ(hints(), 1);
  EXPECT_EQ(GuiRequestBlock[0], 1u);
  EXPECT_EQ(KeyInputMode, 10);
  host_.PressKey(0, kCtrl);
  EXPECT_EQ(hints(), 1);
  host_.PressKey(0, kShift);
  EXPECT_EQ(hints(), 2);
  EXPECT_EQ(GuiRequestBlock[0], 2u);
  host_.PressKey(0, kShift | kCtrl);  // no hint for both
  EXPECT_EQ(hints(), 2);
  EXPECT_EQ(KeyInputMode, 0x8000);
  host_.PressKey(0, 0);
  EXPECT_EQ(hints(), 3);
  EXPECT_EQ(GuiRequestBlock[0], 0u);
}

TEST_F(KeyInputTest, NavigationKeysGiveKeyIndexesAndWordStarEquivalents) {
  StartNavigationLoop();
  host_.PressKey(kKeyPageDown);
  host_.PressKey(0x67);  // F6
  host_.PressKey(0x84);  // F3 from the second F-key range
  for (uint8_t c : {3, 18, 5, 19, 4, 24}) host_.Type(c);
  host_.Type('a');
  std::vector<std::pair<int, uint8_t>> want = {{1, 0}, {16, 0}, {13, 0}, {1, 0}, {2, 0},
                                               {5, 0}, {6, 0},  {7, 0},  {8, 0}, {0, 'a'}};
  EXPECT_EQ(keytest::NavigationKeys, want);
}

TEST_F(KeyInputTest, StartupMacroIsOfferedOnceTheWindowsExist) {
  static bool windows;
  windows = false;
  WindowSide.ChildWindowsCreated = [] { return windows; };
  {
    vtest::ScratchDirectory dir(vtest::ScratchDirectory::kEnter, "vantrel_startup");
    dir.WriteFile("init.mcr", "x");
    StartEditor();
    host_.TypeText("A\r");
    windows = true;
    host_.Tick();
    host_.TypeText("B\r");
    host_.TypeText("C\r");
  }
  std::vector<std::string> want = {"A", "<init.mcr", "B", "C"};
  EXPECT_EQ(EditedLines, want);
}

TEST_F(KeyInputTest, BreakKeyAndPeekSeeKeysTypedMeanwhile) {
  struct Case {
    uint8_t character;
    int expect;
  };
  for (const Case& c : {Case{3, 1}, Case{27, 1}, Case{'a', 0}, Case{0, 0}}) {
    clock_.Advance(1000);  // past the poll interval: the next check really looks
    KeyEventRecord.Character = c.character;
    EngineActive = 0;
    // Outside the engine the poll cannot yield; it still takes what the window side left.
    EXPECT_EQ(CheckBreakKey(), c.expect) << int(c.character);
    KeyEventRecord = {};
  }
  CommandPhase = kCommandPhaseBreakRequested;
  EXPECT_EQ(CheckBreakKey(), 1);
  EXPECT_EQ(CommandPhase, kCommandPhaseIdle);
  EXPECT_EQ(CheckBreakKey(), 0);
}

// The '<' input file is typed into the editor line by line; ESC typed meanwhile closes it and
// ends the line being read.
TEST_F(KeyInputTest, InputFileIsTypedAndEscapeClosesIt) {
  keytest::ScratchFile file("input.txt", "D 0\r\nE 1\nF 2\r\n");
  StartEditor();
  MacroInputFile = OpenHostFile(file.path().c_str(), 0);
  ASSERT_GT(MacroInputFile, 0);
  host_.Tick();
  std::vector<std::string> want = {"D 0", "E 1", "F 2"};
  EXPECT_EQ(EditedLines, want);
  EXPECT_EQ(MacroInputFile, 0);

  // Time passes while the file is read, so the keyboard poll lets the window side run.
  struct SteppingClock : vplatform::Clock {
    uint32_t now = 5000;
    uint32_t NowMs() override { return now += 10; }
    void SleepMs(uint32_t ms) override { now += ms; }
    uint32_t MsSinceMidnight() override { return 0; }
  } stepping;
  vplatform::ScopedClock use_stepping(&stepping);
  keytest::ScratchFile endless("endless.txt", std::string(5000, 'x'));
  EditedLines.clear();
  MacroInputFile = OpenHostFile(endless.path().c_str(), 0);
  ConsoleEcho = 0;
  host_.Tick();
  host_.Tick();
  ASSERT_NE(MacroInputFile, 0);
  EXPECT_TRUE(host_.Busy()) << "the poll yielded while the file was being read";
  EXPECT_TRUE(EditedLines.empty());
  KeyEventRecord.Character = 27;
  host_.Tick();
  EXPECT_EQ(MacroInputFile, 0);
  ASSERT_EQ(EditedLines.size(), 1u);
  EXPECT_GT(EditedLines[0].size(), 0u);
  EXPECT_LT(EditedLines[0].size(), 200u);
  EXPECT_EQ(ConsoleEcho, 1);
}

TEST_F(KeyInputTest, HomeMovesTheInputCursorBetweenCommandLineAndCodePane) {
  static std::vector<int> placed;
  placed.clear();
  CodePane.PlaceCodeCursor = [](int in_pane) { placed.push_back(in_pane); };
  StartEditor();
  host_.PressKey(kKeyHome);
  EXPECT_EQ(CodeCursorMode, 1u);
  host_.PressKey(kKeyHome);
  EXPECT_EQ(CodeCursorMode, 0u);
  EXPECT_EQ(placed, (std::vector<int>{1, 0}));
}

TEST_F(KeyInputTest, RefreshAfterKeyPutsTheConsoleCursorBack) {
  CodePane.DrawPaneSeparator = [] {
    SwitchScreenRegion(CurrentRegion, kRegionTemporary);
    SetConsoleCursor(150, 0);
  };
  SelectConsoleRegion();
  SetConsoleCursor(7, 15);
  RefreshAfterKey();
  EXPECT_EQ(CurrentRegion, kRegionConsole);
  EXPECT_EQ(CursorColumn, 7);
  EXPECT_EQ(CursorRow, 15);
}

// While a replay waits, the key wait closes the source reader's files now and then (the
// command-line wait of the window side, which would do it, is not reached).
TEST_F(KeyInputTest, ReplayWaitClosesTheSourceReaderFilesEveryFiftyTicks) {
  static int closed;
  closed = 0;
  Symbols.CloseSourceReaderFile = [] { ++closed; };
  keytest::ScratchFile file("wait.key", "*TM_MAX 120\rA\r");
  KeyReplayOption = 1;
  std::strcpy(KeyFileName, file.path().c_str());
  OpenKeyFiles();
  StartEditor();
  for (int i = 0; i < 119; ++i) Tick();
  EXPECT_EQ(closed, 2);
  EXPECT_TRUE(EditedLines.empty());
}

// A running command looks for ESC among the keys typed meanwhile without taking them: they come
// to the next reader in the order typed. Beyond the capacity only an ESC is still kept, in place
// of the oldest key; any other key is refused with a beep.
void LookForEscapeEntry() {
  for (;;) {
    DelayMs(150);  // the key poll is due at every look
    if (EscapeTypedAhead()) break;
  }
  keytest::ReadKeyLoopEntry();
}

TEST_F(KeyInputTest, KeysTypedWhileACommandLooksForEscStayForTheNextReader) {
  struct Case {
    std::string typed;  // before the ESC
    std::string read;   // what the reads after the command get
    int refused;        // beeps
  };
  const std::string many = "ABCDEFGHIJKLMNOPQRST";  // more than the capacity
  ASSERT_GT(many.size(), static_cast<size_t>(kTypeAheadKeyCapacity));
  const Case cases[] = {
      {"abc", "abc\x1b", 0},
      {many, many.substr(1, kTypeAheadKeyCapacity - 1) + "\x1b",
       static_cast<int>(many.size()) - kTypeAheadKeyCapacity},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ReadKeys.clear();
    host_.Start({}, LookForEscapeEntry);
    const int beeps = host_.beeps();
    for (char k : c.typed) host_.Type(static_cast<uint8_t>(k));
    EXPECT_TRUE(ReadKeys.empty());  // nothing read while the command looked
    EXPECT_EQ(host_.beeps() - beeps, c.refused);
    host_.Type(27);
    for (int i = 0; i < 5; ++i) Tick();
    std::string read;
    for (const auto& key : ReadKeys) read.push_back(static_cast<char>(key.character));
    EXPECT_EQ(read, c.read);
    DestroyEngineCoroutine();
    ResetKeyInput();
  }
}

}  // namespace
