// Window commands, one-line requests, deferred requests, the state file and OPTION.
#include "engine/shell/window_commands.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/argument_lexer.h"
#include "engine/code_pane_services.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/shell/history.h"
#include "engine/shell/interpreter.h"
#include "engine/shell/keys.h"
#include "engine/messages.h"
#include "engine/shell/option_command.h"
#include "engine/screen.h"
#include "engine/scrollback.h"
#include "system/system_initializer.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/shell/state_file.h"
#include "engine/subsystem_hooks.h"
#include "engine/symbol_services.h"
#include "tests/support/recording_host.h"
#include "platform/clock.h"
#include "platform/host_files.h"
#include "resources/engine_message_ids.h"
#include "symbols/codepane/code_pane.h"
#include "symbols/storage/define_macros.h"
#include "target/memory_map.h"
#include "tests/support/scratch_directory.h"

namespace {

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Runs each test in a directory of its own: the state file and the memo file live there.
class WorkDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDefaultServices();
    ResetModuleState();
  }
  void TearDown() override {
    DestroyEngineCoroutine();
    ResetMemoryMap();
  }
  std::string Run(RecordingHost& host, const std::string& lines) {
    host.TypeText(lines);
    return host.TakeOutput();
  }
  vplatform::VirtualClock clock_;
  vplatform::ScopedClock scoped_{&clock_};
  vtest::ScratchDirectory dir_{vtest::ScratchDirectory::kEnter, "vantrel_req"};
};

using WindowCommandTest = WorkDirTest;

TEST(ScrollMathTest, ThumbAndPositionTables) {
  ResetMemoryMap();
  MemoryMapTable[0] = 0x00100000;
  MemoryMapTable[1] = 0x001FFFFF;  // 1 MB: the coarse formula
  MemoryMapTable[2] = 0xFFFFC000;
  MemoryMapTable[3] = 0xFFFFEFFF;  // 12 KB
  MemoryMapCount = 4;
  struct {
    uint16_t thumb;
    uint32_t current;
    uint32_t expected;
  } thumbs[] = {
      {0, 0x00100500, 0x00100000},
      {500, 0x00100500, 0x00100000 + 0x100000 / 1000 * 500},
      {1000, 0x00100500, 0x00100000 + 0x100000 / 1000 * 1000},
      {1200, 0x00100500, 0x00100000 + 0x100000 / 1000 * 1000},  // out-of-range thumb clamped
      {1000, 0xFFFFC010, 0xFFFFEFFF - 0x30},                    // the end minus 48 bytes
      {333, 0xFFFFC010, (0xFFFFC000u + 0x3000u * 333 / 1000) & ~3u},
  };
  for (const auto& t : thumbs) {
    uint32_t address = 0;
    ASSERT_TRUE(DisassemblyThumbAddress(t.thumb, t.current, &address)) << t.thumb;
    EXPECT_EQ(address, t.expected) << t.thumb;
  }
  uint32_t address = 0;
  EXPECT_FALSE(DisassemblyThumbAddress(500, 0x00300000, &address));

  EXPECT_EQ(DisassemblyScrollPosition(0x00100000), 0);
  EXPECT_EQ(DisassemblyScrollPosition(0x00180000), 0x80000u / (0x100000u / 1000));
  EXPECT_EQ(DisassemblyScrollPosition(0xFFFFD800), 0x1800u * 1000 / 0x3000);
  EXPECT_EQ(DisassemblyScrollPosition(0x00300000), 0);

  // Source view: the bottom shows 1000; no division by zero for short files.
  EXPECT_EQ(SourceScrollPosition(1, 100, 20), 0);
  EXPECT_EQ(SourceScrollPosition(41, 100, 20), 500);
  EXPECT_EQ(SourceScrollPosition(81, 100, 20), 1000);
  EXPECT_EQ(SourceScrollPosition(1, 10, 20), 1000);
  EXPECT_EQ(SourceThumbLine(0, 100, 20), 1u);
  EXPECT_EQ(SourceThumbLine(500, 100, 20), 50u);
  EXPECT_EQ(SourceThumbLine(1000, 100, 20), 81u);  // the rest would not fill the pane
  EXPECT_EQ(SourceThumbLine(1000, 5, 20), 1u);
  ResetMemoryMap();
}

struct BreakAction {
  std::vector<std::string> calls;
  int count = 3;
} g_break;

TEST_F(WindowCommandTest, BreakpointWindowFlags) {
  RecordingHost host;
  host.Start({});  // the engine's start installs the defaults
  Hooks.BreakpointCount = [] { return g_break.count; };
  Hooks.ToggleBreakpoint = [](int n) {
    g_break.calls.push_back("toggle " + std::to_string(n));
    return 0;
  };
  Hooks.DeleteBreakpoint = [](int n) { g_break.calls.push_back("delete " + std::to_string(n)); };
  Hooks.RemoveAllBreakpoints = [] { g_break.calls.push_back("all"); };
  struct {
    uint32_t argument;
    const char* call;
  } cases[] = {
      {0x0002, "toggle 2"}, {0x4003, "delete 3"},
      {0x8000, "all"},      {0x0004, nullptr},  // beyond the count: nothing
      {0x2001, nullptr},                        // selection only
  };
  for (const auto& c : cases) {
    g_break.calls.clear();
    size_t before = host.requests().size();
    WindowCommandArgument = c.argument;
    // A request's argument written after the window's command leaves the action as it is.
    GuiRequestBlock[0] = 0x8000;
    host.SendWindowCommand(kWindowBreakAction, 0, 6);
    EXPECT_EQ(WindowCommandArgument, 0u) << "taken with the command";
    if (c.call) {
      ASSERT_EQ(g_break.calls.size(), 1u) << std::hex << c.argument;
      EXPECT_EQ(g_break.calls[0], c.call);
    } else {
      EXPECT_TRUE(g_break.calls.empty()) << std::hex << c.argument;
    }
    // Every action refreshes the Break window; the selection keeps its line.
    bool refreshed = false;
    for (size_t i = before; i < host.requests().size(); ++i) {
      if (host.requests()[i] != kGuiRefreshBreakWindow) continue;
      refreshed = true;
      if (c.argument == 0x2001) {
        EXPECT_EQ(host.request_arguments()[i][0], 1u);
      }
    }
    EXPECT_TRUE(refreshed) << std::hex << c.argument;
    EXPECT_EQ(KeyEventRecord.KeyCode, 0);
  }
}

std::string g_jump;

TEST_F(WindowCommandTest, BacktraceJumpParsesFileLineOrAddress) {
  static bool source_view;
  RecordingHost host;
  host.Start({});  // the engine's start installs the defaults
  CodePane.InSourceView = [] { return source_view; };
  CodePane.ShowBacktraceSource = [](const char* f, uint32_t l) {
    g_jump = std::string(f) + ":" + std::to_string(l);
  };
  CodePane.ShowBacktraceAddress = [](uint32_t a) {
    char b[16];
    std::snprintf(b, sizeof b, "@%08X", a);
    g_jump = b;
  };
  source_view = true;
  std::strcpy(PendingInputBuffer, " main.c 42: _main+4");
  host.SendWindowCommand(kWindowBacktraceJump, 0, 5);
  EXPECT_EQ(g_jump, "main.c:42");
  source_view = false;
  g_jump.clear();
  std::strcpy(PendingInputBuffer, " _main+0004        :00100A2C");
  host.SendWindowCommand(kWindowBacktraceJump, 0, 5);
  EXPECT_EQ(g_jump, "@00100A2C");
}

TEST_F(WindowCommandTest, ShutDownSavesTheStateAndOnlyAnswers100) {
  RecordingHost host;
  host.Start({});
  Run(host, "D 1\n");
  host.SendWindowCommand(kWindowShutDown);
  EXPECT_TRUE(host.Finished());
  EXPECT_EQ(host.requests().back(), kGuiEngineFinished);
  std::string state = ReadFile(kStateFileName);
  ASSERT_GE(state.size(), 1448u);
  EXPECT_NE(state.find("D 1"), std::string::npos);
  // Every later resume gets request 100 again.
  ResumeEngine();
  EXPECT_EQ(GuiRequest, kGuiEngineFinished);
  EXPECT_EQ(EngineWaitState, 5);
}

TEST_F(WindowCommandTest, MouseDownMovesTheInputCursorWithItsCodePaneCursor) {
  static std::vector<int> placed;
  static std::vector<std::string> clicks;
  placed.clear();
  clicks.clear();
  RecordingHost host;
  host.Start({});  // the engine's start installs the defaults
  CodePane.PlaceCodeCursor = [](int in_pane) { placed.push_back(in_pane); };
  CodePane.MouseDown = [](uint16_t column, uint16_t row) {
    clicks.push_back(std::to_string(column) + "," + std::to_string(row));
  };
  ASSERT_GT(PaneSplitRow, 3);
  struct {
    uint16_t row;
    uint32_t mode;
    std::vector<int> placed;
    size_t clicks;
  } steps[] = {
      {3, 1, {1}, 1},  // code-pane row: the cursor goes there
      {2, 1, {1}, 2},  // again: it only moves within the pane
      {static_cast<uint16_t>(PaneSplitRow + 2), 0, {1, 0}, 2},  // console row: back
      {static_cast<uint16_t>(PaneSplitRow + 2), 0, {1, 0}, 2},  // stays on the command line
  };
  for (const auto& step : steps) {
    MouseCell = {7, step.row};
    host.SendWindowCommand(kWindowMouseDown, 0, 12);
    EXPECT_EQ(CodeCursorMode, step.mode) << step.row;
    EXPECT_EQ(placed, step.placed) << step.row;
    EXPECT_EQ(clicks.size(), step.clicks) << step.row;
  }
  EXPECT_EQ(clicks[0], "7,3");
  CodeCursorMode = 0;
}

TEST_F(WindowCommandTest, WriteLineOverTheConsoleLine) {
  RecordingHost host;
  host.Start({});
  host.TakeOutput();
  std::strcpy(TextExchangeBuffer, "from the window");
  host.SendWindowCommand(kWindowWriteLine);
  EXPECT_EQ(host.TakeOutput(), "from the window\n>");
}

TEST_F(WindowCommandTest, WriteLineWhileALineIsTypedKeepsTheTypedLineBehindTheNewPrompt) {
  RecordingHost host;
  host.Start({});
  host.TypeText("VE");
  std::strcpy(TextExchangeBuffer, "from the window");
  host.SendWindowCommand(kWindowWriteLine);
  host.TypeText("R");
  // The written line stays where it was put; the line being typed goes on behind the prompt.
  EXPECT_EQ(host.ScreenRowText(CursorRow - 1), "from the window");
  EXPECT_EQ(host.CursorRowText(), ">VER");
  char line[256];
  ASSERT_GE(ScrollBackLineText(ScrollBackRing.line_count - 1, line, sizeof line), 0);
  EXPECT_STREQ(line, "from the window");
  host.TakeOutput();
  host.TypeText("\n");
  EXPECT_NE(host.TakeOutput().find("VER\n"), std::string::npos);  // the typed line ran
}

using LineRequestTest = WorkDirTest;

TEST_F(LineRequestTest, GuiRequestInsideARequestGives729) {
  RecordingHost host;
  host.Start({});  // the engine's start installs the defaults
  CodePane.RedrawCodePane = [] { RaiseGuiRequest(kGuiCodeWindowForward); };
  StatusMessageCode = 0;
  EXPECT_EQ(RunLineRequest("", 11), 0);
  EXPECT_EQ(StatusMessageCode, 0x801D);
  EXPECT_EQ(GuiRequest, 0);
  StatusMessageCode = 0;
}

TEST_F(LineRequestTest, AWindowRefreshRaisedInsideARequestIsServedAtTheNextWait) {
  // The refresh is the one request a line request's operation may ask for without the 729
  // answer: the engine raises it at its next wait at the command line. Any other request
  // still gives 729 and is not served.
  static uint16_t raised;
  struct Case {
    uint16_t raised;
    uint16_t status;  // the status message after the request
    bool served;      // the request is served at the next tick
  };
  const Case cases[] = {
      {kGuiRefreshDataWindows, 0, true},
      {kGuiCodeWindowForward, 0x801D, false},
      {kGuiRefreshBreakWindow, 0x801D, false},
  };
  for (const Case& c : cases) {
    RecordingHost host;
    host.Start({});
    CodePane.RedrawCodePane = [] { RaiseGuiRequest(raised); };
    raised = c.raised;
    ASSERT_TRUE(host.AtCommandLine());
    const size_t served_before = host.requests().size();
    StatusMessageCode = 0;
    EXPECT_EQ(RunLineRequest("", 11), 0) << c.raised;
    EXPECT_EQ(StatusMessageCode, c.status) << c.raised;
    EXPECT_EQ(GuiRequest, 0) << c.raised;
    // Nothing is served before the engine runs again.
    EXPECT_EQ(host.requests().size(), served_before) << c.raised;
    host.Tick();
    const std::vector<uint16_t> after(host.requests().begin() + served_before,
                                      host.requests().end());
    EXPECT_EQ(std::count(after.begin(), after.end(), c.raised), c.served ? 1 : 0) << c.raised;
    // Served once: the next tick asks for nothing more.
    host.Tick();
    EXPECT_EQ(std::count(host.requests().begin() + served_before, host.requests().end(),
                         c.raised),
              c.served ? 1 : 0)
        << c.raised;
    EXPECT_TRUE(host.AtCommandLine());
    StatusMessageCode = 0;
    DestroyEngineCoroutine();
    ResetModuleState();
  }
}

TEST_F(LineRequestTest, AddressRequestAndItsFailure) {
  RecordingHost host;
  host.Start({});
  EXPECT_EQ(RunLineRequest("1000,20", 4), 0);
  EXPECT_EQ(GuiRequestBlock[0], 0x1000u);
  EXPECT_EQ(GuiRequestBlock[1], 20u);
  StatusMessageCode = 0;
  EXPECT_EQ(RunLineRequest("xyz", 4), 1);
  // The text of engine error 0 goes to the status bar; nothing is left pending.
  EXPECT_EQ(StatusMessageCode, 1);
  EXPECT_EQ(PendingErrorId, 0);
  StatusMessageCode = 0;
}

TEST_F(LineRequestTest, RefusedKindsAndRefusalWhileACommandRuns) {
  RecordingHost host;
  host.Start({});
  for (int kind : {1, 6, 12, 14, -1}) EXPECT_EQ(RunLineRequest("x", kind), 1) << kind;
  host.TypeText("WAIT 50\n");
  ASSERT_TRUE(host.Busy());
  EXPECT_EQ(RunLineRequest("1000", 4), 1);
  EXPECT_EQ(StatusMessageCode, 0x801C);
  StatusMessageCode = 0;
  clock_.Advance(6000);
  host.Tick();
  EXPECT_TRUE(host.AtCommandLine());
}

std::string g_load_line;

TEST_F(LineRequestTest, LoadRunsOnTheCommandLineBufferAndPutsTheOldLineBack) {
  // The load sees its text in CommandLineBuffer; whether it succeeds or fails, the line that
  // was there before comes back.
  static bool fail;
  RecordingHost host;
  host.Start({});  // the engine's start installs the defaults
  Symbols.LoadProgram = [](const char* command) {
    g_load_line = std::string(CommandLineBuffer) + "|" + command + "|" + CommandCursor;
    if (fail) AbortWithError(12);
  };
  for (bool failing : {false, true}) {
    fail = failing;
    std::strcpy(CommandLineBuffer, "D 100");
    g_load_line.clear();
    StatusMessageCode = 0;
    EXPECT_EQ(RunLineRequest("LP prog.elf", 2), failing ? 1 : 0);
    EXPECT_EQ(g_load_line, "LP prog.elf|LP prog.elf|LP prog.elf");
    EXPECT_STREQ(CommandLineBuffer, "D 100") << failing;
    // A failed load shows its own error (12, string 13) in the status bar.
    EXPECT_EQ(StatusMessageCode, failing ? 13 : 0);
    EXPECT_EQ(PendingErrorId, 0);
  }
  StatusMessageCode = 0;
}

TEST_F(LineRequestTest, DeferredRequestsAreTakenAlsoWhenTheyFail) {
  // A deferred Go whose command fails leaves for the restart point; the request is still
  // taken (0), and the next one is carried out at the next key wait.
  RecordingHost host;
  host.Start({});  // the engine's start installs the defaults
  Hooks.ExecuteGoCommand = [](int) { AbortWithError(kErrorCommand); };
  host.TakeOutput();
  // The plug-in drives the heartbeat until the engine has taken its request.
  auto drive = [&host] {
    for (int i = 0; i < 10 && DeferredRequest != 0; ++i) host.Tick();
  };
  DeferredRequest = 4;
  drive();
  EXPECT_EQ(DeferredRequest, 0u);
  EXPECT_TRUE(host.AtCommandLine());
  ASSERT_FALSE(host.error_boxes().empty());  // the run key shows its error in a box
  EXPECT_NE(host.error_boxes().back().find("コマンド エラー"), std::string::npos);

  size_t before = host.requests().size();
  DeferredRequest = 9;
  drive();
  EXPECT_EQ(DeferredRequest, 0u);
  bool refreshed = false;
  for (size_t i = before; i < host.requests().size(); ++i)
    refreshed |= host.requests()[i] == kGuiRefreshDataWindows;
  EXPECT_TRUE(refreshed);
}

using StateFileTest = WorkDirTest;

TEST_F(StateFileTest, EmptyStateIs1448BytesAndLoadSaveIsIdentical) {
  ResetHistory();
  ClearFunctionKeyTexts();
  ClearDefineMacros();
  std::string image = BuildStateFileImage();
  ASSERT_EQ(image.size(), 1448u);
  EXPECT_EQ(image, std::string(1448, '\0'));

  AddHistory("DB 100000");
  AddHistory("R");
  SetFunctionKeyText(2, "G main");
  AddDefineMacroText("ANSWER 42");
  std::string full = BuildStateFileImage();
  // Golden layout: three words, the ring, ten texts, 32 macro texts.
  EXPECT_EQ(full.substr(0, 6), std::string("\x0C\x00\x00\x00\x01\x00", 6));
  EXPECT_EQ(full.substr(6, 12), std::string("DB 100000\0R\0", 12));
  std::string texts = full.substr(1406);
  EXPECT_EQ(texts,
            std::string("\0\0G main\0\0\0\0\0\0\0\0ANSWER 42\0", 26) + std::string(31, '\0'));

  ResetHistory();
  ClearFunctionKeyTexts();
  ClearDefineMacros();
  ApplyStateFileImage(full);
  EXPECT_EQ(BuildStateFileImage(), full);
  EXPECT_STREQ(FunctionKeyText(2), "G main");
}

// The text section is written within its size and always holds all 42 of its strings: a text
// that does not fit beside the empty slots after it is left out (its slot kept empty), a
// shorter one after it still goes in, and a load of what was saved gives back what fitted.
TEST_F(StateFileTest, TextsThatDoNotFitTheSectionAreLeftOutAndTheRestComesBack) {
  const std::string full(kFunctionKeyTextSize - 1, 'k');  // 1024 bytes with its NUL
  // After three full texts 1024 bytes are left, 38 of them for the slots after F4's.
  const std::string fits(1024 - 38 - 1, 's');
  const std::string too_long(fits.size() + 1, 'l');
  struct Case {
    const char* name;
    std::vector<std::string> keys;  // F1, F2, ...
    size_t section;                 // the text section's size
    std::vector<std::string> kept;  // F1, F2, ... as a load of the image gives them back
    std::string macro;              // the first macro given back ("" none)
  };
  const Case cases[] = {
      {"aTextFillsTheSection", {full, full, full, fits}, kStateTextSectionSize,
       {full, full, full, fits, "", "", "", "", "", ""}, ""},
      {"aLongerOneIsLeftOut", {full, full, full, too_long, "G main"}, 3072 + 1 + 7 + 5 + 10 + 31,
       {full, full, full, "", "G main", "", "", "", "", ""}, "ANSWER 42"},
      {"fourFullTextsDoNotAllFit", {full, full, full, full, "G main"}, 3072 + 1 + 7 + 5 + 10 + 31,
       {full, full, full, "", "G main", "", "", "", "", ""}, "ANSWER 42"},
  };
  for (const Case& c : cases) {
    ResetHistory();
    ClearFunctionKeyTexts();
    ClearDefineMacros();
    for (size_t i = 0; i < c.keys.size(); ++i)
      SetFunctionKeyText(static_cast<int>(i), c.keys[i].c_str());
    ASSERT_EQ(FunctionKeyText(static_cast<int>(c.keys.size()) - 1), c.keys.back()) << c.name;
    ASSERT_TRUE(AddDefineMacroText("ANSWER 42")) << c.name;
    const std::string image = BuildStateFileImage();
    ASSERT_EQ(image.size(), 1406 + c.section) << c.name;
    EXPECT_EQ(std::count(image.begin() + 1406, image.end(), '\0'), 42) << c.name;

    ClearFunctionKeyTexts();
    ClearDefineMacros();
    ApplyStateFileImage(image);
    for (size_t i = 0; i < c.kept.size(); ++i)
      EXPECT_EQ(FunctionKeyText(static_cast<int>(i)), c.kept[i]) << c.name << " F" << i + 1;
    EXPECT_EQ(DefineMacroCount() > 0 ? DefineMacroText(0) : "", c.macro) << c.name;
  }
}

TEST_F(StateFileTest, DamagedFilesLoseOnlyTheDamagedPart) {
  AddHistory("KEEP ME");
  SetFunctionKeyText(0, "F1 TEXT");
  std::string good = BuildStateFileImage();

  struct Case {
    const char* name;
    std::string image;
    bool history_kept;
    bool keys_kept;
  };
  std::string bad_position = good;
  bad_position[0] = '\xFF';
  bad_position[1] = '\xFF';
  std::string no_terminator = good;
  for (size_t i = 6; i < 1406; ++i) no_terminator[i] = 'x';
  std::string open_text = good.substr(0, 1406) + "UNENDED";
  std::string huge_text = good.substr(0, 1406) + std::string(5000, 'y');
  // Only the damaged part is reset: a bad ring loses the history, texts that do not end
  // inside the data read lose the texts from there on.
  Case cases[] = {
      {"exactly1400", good.substr(0, 1400), false, false},
      {"noTextSection", good.substr(0, 1406), true, false},
      {"positionOutOfRange", bad_position, false, true},
      {"ringWithoutTerminator", no_terminator, false, true},
      {"textRunsPastTheData", open_text, true, false},
      {"textSectionOverItsSize", huge_text, true, false},
      {"intact", good, true, true},
  };
  for (const Case& c : cases) {
    ResetHistory();
    ClearFunctionKeyTexts();
    ApplyStateFileImage(good);
    ApplyStateFileImage(c.image);
    char line[64] = {};
    EXPECT_EQ(NewestHistoryLine(line, sizeof line) == 1 && std::string(line) == "KEEP ME",
              c.history_kept)
        << c.name;
    EXPECT_EQ(std::string(FunctionKeyText(0)) == "F1 TEXT", c.keys_kept) << c.name;
  }
}

TEST_F(StateFileTest, ShortFilesAreDeletedAndTheMemoFileIsCreated) {
  { std::ofstream(kStateFileName, std::ios::binary) << std::string(1399, '\0'); }
  LoadStateFile();
  EXPECT_FALSE(std::ifstream(kStateFileName).good());
  EXPECT_TRUE(std::ifstream(kMemoFileName).good());
  EXPECT_EQ(MemoUnavailable, 0);
}

std::vector<std::string> DirectoryNames(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = d ? readdir(d) : nullptr) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  if (d) closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// A save that fails after the new file was opened keeps the old state file whole: an injected
// failure of a write, of the flush or of the close, and a file system that fills up (a file-size
// limit in a child process, where the write itself comes back short and then fails).
TEST_F(StateFileTest, AFailedSaveKeepsTheOldStateFile) {
  ResetHistory();
  ClearFunctionKeyTexts();
  ClearDefineMacros();
  AddHistory("OLD LINE");
  ASSERT_TRUE(SaveStateFile());
  const std::string old = ReadFile(kStateFileName);
  ASSERT_EQ(old.size(), 1448u);
  AddHistory("NEW LINE");
  SetFunctionKeyText(0, "F1 TEXT");
  ASSERT_NE(BuildStateFileImage(), old);
  const std::vector<std::string> only_the_state_file = {kStateFileName};

  using vplatform::HostFileFault;
  for (HostFileFault fault :
       {HostFileFault::kWrite, HostFileFault::kFlush, HostFileFault::kClose}) {
    SCOPED_TRACE(static_cast<int>(fault));
    vplatform::InjectHostFileFault(fault);
    EXPECT_FALSE(SaveStateFile());
    vplatform::InjectHostFileFault(HostFileFault::kNone);
    EXPECT_TRUE(ReadFile(kStateFileName) == old);
    EXPECT_EQ(DirectoryNames("."), only_the_state_file);
  }

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Past the limit a write fails with EFBIG instead of ending the process.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 1000;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    _exit(SaveStateFile() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save reported success, 2: no limit";
  EXPECT_TRUE(ReadFile(kStateFileName) == old);
  EXPECT_EQ(DirectoryNames("."), only_the_state_file);

  // Without a failure the new state replaces the old.
  EXPECT_TRUE(SaveStateFile());
  EXPECT_TRUE(ReadFile(kStateFileName) == BuildStateFileImage());
  EXPECT_EQ(DirectoryNames("."), only_the_state_file);
}

// A save of the state the file already holds (a load and a save with no command between)
// leaves the file in place: no replacement is made, so no flush can fail. A changed state goes
// through a replacement again.
TEST_F(StateFileTest, ASaveThatChangesNothingLeavesTheFileAsItIs) {
  ResetHistory();
  ClearFunctionKeyTexts();
  ClearDefineMacros();
  AddHistory("OLD LINE");
  ASSERT_TRUE(SaveStateFile());
  struct stat saved {};
  ASSERT_EQ(stat(kStateFileName, &saved), 0);
  LoadStateFile();

  using vplatform::HostFileFault;
  vplatform::InjectHostFileFault(HostFileFault::kFlush);
  EXPECT_TRUE(SaveStateFile());
  vplatform::InjectHostFileFault(HostFileFault::kNone);
  struct stat kept {};
  ASSERT_EQ(stat(kStateFileName, &kept), 0);
  EXPECT_EQ(kept.st_ino, saved.st_ino);

  AddHistory("NEW LINE");
  vplatform::InjectHostFileFault(HostFileFault::kFlush);
  EXPECT_FALSE(SaveStateFile());  // a replacement was made, and its flush failed
  vplatform::InjectHostFileFault(HostFileFault::kNone);
  EXPECT_TRUE(SaveStateFile());
  struct stat replaced {};
  ASSERT_EQ(stat(kStateFileName, &replaced), 0);
  EXPECT_NE(replaced.st_ino, saved.st_ino);
  EXPECT_TRUE(ReadFile(kStateFileName) == BuildStateFileImage());
}

TEST_F(StateFileTest, HistorySurvivesARestartOfTheConsole) {
  {
    RecordingHost host;
    host.Start({});
    Run(host, "VER\nTIME\n");
    host.SendWindowCommand(kWindowShutDown);
    DestroyEngineCoroutine();
  }
  RecordingHost host;
  host.Start({});
  host.TakeOutput();
  // "!!" recalls the newest line into the editor.
  host.TypeText("!!\n");
  EXPECT_EQ(host.CursorRowText(), ">TIME");
}

TEST(OptionTest, OptionValuesReachTheCaseSensitivityEntry) {
  vplatform::VirtualClock clock;
  vplatform::ScopedClock scoped(&clock);
  InstallDefaultServices();
  RecordingHost host;
  host.Start({});
  host.TakeOutput();
  host.TypeText("OPTION\n");
  EXPECT_NE(host.TakeOutput().find("データ指定が誤りです"), std::string::npos);
  host.TypeText("OPTION OFF\n");
  EXPECT_EQ(CaseSensitiveSymbols, 0);
  host.TypeText("OPTION on\n");
  EXPECT_EQ(CaseSensitiveSymbols, 1);
  uint16_t run_mode = ExecutionOptions & 0x0F;
  host.TypeText("OPTION 1\n");
  EXPECT_NE(host.TakeOutput().find("データ指定が誤りです"), std::string::npos);
  EXPECT_EQ(ExecutionOptions & 0x0F, run_mode);
  host.TypeText(std::string("OPTION ") + std::string(40, 'O') + "\n");
  EXPECT_NE(host.TakeOutput().find("データ指定が誤りです"), std::string::npos);
  DestroyEngineCoroutine();

  OptionRecordType record;
  ExecutionOptions = 0x40;
  ReadOptionRecord(&record);
  EXPECT_EQ(record.entry[2], 1);  // forced break off (bit 7 clear)
  EXPECT_EQ(record.entry[3], 1);  // display swap off (bit 6 set)
  record.entry[1] = 2;
  record.entry[2] = 0;
  record.entry[3] = 0;
  ApplyOptionRecord(&record);
  EXPECT_EQ(ExecutionOptions, 0x82);
}

}  // namespace
