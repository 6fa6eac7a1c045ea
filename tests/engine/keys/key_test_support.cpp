// The key tests' fixture, engine entries and recording hooks.
#include "tests/engine/keys/key_test_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/code_pane_services.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/shell/history.h"
#include "engine/key_replay.h"
#include "engine/shell/keys.h"
#include "engine/shell/line_editor.h"
#include "engine/shell/macro_language.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/scrollback.h"
#include "system/system_initializer.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/subsystem_hooks.h"
#include "target/state/target_state.h"

namespace keytest {

// The hooks capture nothing, so they and the engine loops report through these globals.
// ResetKeyWorld clears them between cases.
HookLog Log;
std::vector<std::string> EditedLines;
std::vector<ReadKeyRecord> ReadKeys;
int CurrentTick = 0;
// Values that ReadKeyLoopEntry loads before each read. Active 1 with nesting 0 imitates the
// editor's own wait; other pairs imitate waits inside a command.
uint16_t LoopLineEditActive = 0;
uint16_t LoopOuterNesting = 0;
std::vector<std::pair<int, uint8_t>> NavigationKeys;

namespace {

void Echo(uint8_t c) {
  ScrollBackPutChar(c);
  ScreenPutChar(c);
}

// Called from inside the run hooks, since both words have other values again once the run key has
// been handled.
void RecordRun() {
  Log.error_box_mode_during_run = ErrorBoxMode;
  Log.line_edit_active_during_run = LineEditActive;
}

}  // namespace

// Runs as the engine side and never returns: the loop gives way to the window side while it waits
// for keys, and the test ends it by destroying the coroutine.
void EditorLoopEntry() {
  InitScreen();
  StartConsoleLayout();
  SelectConsoleRegion();
  Echo('>');
  SetRetmainPoint([] {
    for (;;) {
      char line[kMaxCommandLineLength + 1];
      EditCommandLine(line);
      // A line appears here only after its edit has ended, so text still being typed is not
      // visible to the tests.
      EditedLines.emplace_back(line);
      Echo('\n');
      Echo('>');
    }
  });
}

void ReadKeyLoopEntry() {
  InitScreen();
  StartConsoleLayout();
  SetRetmainPoint([] {
    for (;;) {
      // Set again on every pass, so a key function that changed these words cannot affect the next
      // wait.
      LineEditActive = LoopLineEditActive;
      KeyWaitNesting = LoopOuterNesting;
      uint8_t c = ReadKey();
      // Zero means a key function consumed the key, so only characters handed to the caller are
      // recorded.
      if (c) ReadKeys.push_back({c, CurrentTick});
    }
  });
}

void NavigationLoopEntry() {
  InitScreen();
  StartConsoleLayout();
  SetRetmainPoint([] {
    for (;;) {
      // Cleared on each pass, so a key with an index records character 0, as in {16, 0}, while a
      // plain 'a' gives {0, 'a'}.
      uint8_t c = 0;
      int index = ReadNavigationKey(&c);
      NavigationKeys.emplace_back(index, c);
    }
  });
}

// Must come before InstallRecordingHooks, because it replaces the whole window side and would
// discard a hook set earlier. Tests that loop over cases call both again for each case.
void ResetKeyWorld() {
  InstallDefaultServices();
  ResetModuleState();
  WindowSide = kNoWindowSide;
  // The words shared with the window side.
  ExitRequest = 0;
  CodeCursorMode = 0;
  PendingInputBuffer[0] = '\0';
  for (auto& word : GuiRequestBlock) word = 0;
  SuppressBeep = 0;
  ErrorBoxMode = 0;
  BeepPending = 0;
  KeyEventRecord = {};
  EngineKeyEvent = {};
  Log = {};
  EditedLines.clear();
  ReadKeys.clear();
  NavigationKeys.clear();
  CurrentTick = 0;
  LoopLineEditActive = 0;
  LoopOuterNesting = 0;
}

void InstallRecordingHooks() {
  // With no child windows reported, the startup macro is not offered unless a test replaces this
  // hook.
  WindowSide.ChildWindowsCreated = [] { return false; };
  Hooks.ExecuteGoCommand = [](int flags) {
    RecordRun();
    Log.go_flags.push_back(flags);
  };
  Hooks.RepeatStep = [](int count, int mode, int quiet) {
    RecordRun();
    // Joined into one string for easy comparison: F10 is expected to give "1,1,1" and F8 "1,0,1".
    Log.steps.push_back(std::to_string(count) + "," + std::to_string(mode) + "," +
                        std::to_string(quiet));
  };
  CodePane.RunToCodeCursor = [] {
    RecordRun();
    ++Log.run_to_cursor;
  };
  Hooks.SetStopRequest = [] { ++Log.stop_requests; };
  CodePane.FindNext = [] { ++Log.find_next; };
  CodePane.FindText = [] { ++Log.find_text; };
  CodePane.ChooseSourceFile = [] { ++Log.choose_source; };
  CodePane.ScrollCodePane = [](int how) { Log.code_pane_scrolls.push_back(how); };
  CodePane.MoveCodeCursor = [](int how) { Log.code_cursor_moves.push_back(how); };
}

// Cells holding zero count as blanks and trailing blanks are cut. A missing buffer or a row out of
// range gives an empty string.
std::string ScreenRowText(uint16_t row) {
  std::string text;
  if (!ScreenBuffer || row >= kScreenBufferRows) return text;
  for (uint16_t c = 0; c < TextColumns; ++c) {
    // Rows are kScreenBufferColumns apart in the buffer, even though only TextColumns of them are
    // read.
    uint8_t ch = ScreenBuffer[row * kScreenBufferColumns + c].character;
    text.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string CursorRowText() { return ScreenRowText(ScreenRegionTable[0].cursor_row); }

void KeyFixture::SetUp() {
  ResetKeyWorld();
  InstallRecordingHooks();
}

void KeyFixture::TearDown() {
  // The engine goes first, so it is no longer suspended in a read when the replay state and the
  // input file are taken away.
  DestroyEngineCoroutine();
  ResetKeyReplay();
  if (MacroInputFile) CloseMacroInputFile();
}

void KeyFixture::StartEditor() { host_.Start({}, EditorLoopEntry); }
void KeyFixture::StartKeyLoop() { host_.Start({}, ReadKeyLoopEntry); }
void KeyFixture::StartNavigationLoop() { host_.Start({}, NavigationLoopEntry); }

void KeyFixture::Tick() {
  // Counted before the host runs, so keys read during the first tick carry 1 and keys read at the
  // start carry 0. Calling host_.Tick() directly leaves the count unchanged.
  ++CurrentTick;
  host_.Tick();
}

namespace {
std::string TempDir() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}
}  // namespace

ScratchFile::ScratchFile(const std::string& name) {
  // The process id keeps test processes running at the same time from sharing a file.
  path_ = TempDir() + "/vantrel_keys_" + std::to_string(getpid()) + "_" + name;
  // Removes any leftover, so this constructor leaves only a path and no file, which the
  // missing-file test relies on.
  std::remove(path_.c_str());
}

ScratchFile::ScratchFile(const std::string& name, const std::string& content) : ScratchFile(name) {
  // Binary mode keeps "\r\n" and lone carriage returns as given. The stream closes when the
  // constructor ends, so the content can be read from then on.
  std::ofstream out(path_, std::ios::binary);
  out << content;
}

ScratchFile::~ScratchFile() { std::remove(path_.c_str()); }

// Returns all bytes, including the zeros in key records; a file that cannot be opened gives an
// empty string.
std::string ScratchFile::Read() const {
  std::ifstream in(path_, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace keytest
