// The macro language: definitions and calls, blocks, macro commands and redirection.
#include "engine/shell/macro_language.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/argument_lexer.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/shell/interpreter.h"
#include "engine/shell/line_editor.h"
#include "engine/shell/macro_table.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "system/system_initializer.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/shell/window_commands.h"
#include "engine/symbol_services.h"
#include "tests/support/recording_host.h"
#include "platform/clock.h"
#include "tests/support/scratch_directory.h"

namespace {

std::vector<std::string> g_dumps;
vplatform::VirtualClock* g_clock = nullptr;

// The dump family records its line; each dump costs 50 ms of virtual time so that long loops
// poll for keys.
void RecordDump() {
  g_dumps.push_back(CommandLineBuffer);
  if (g_clock) g_clock->Advance(50);
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class MacroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDefaultServices();
    ResetModuleState();
    g_dumps.clear();
    g_clock = &clock_;
    host_.Start({});  // the engine's start installs the default handlers
    SetCommandHandler(0xA3, RecordDump);
    host_.TakeOutput();
  }
  void TearDown() override {
    DestroyEngineCoroutine();
    SetCommandHandler(0xA3, nullptr);
    g_clock = nullptr;
  }
  // Types the lines and lets the engine run (heartbeat ticks) until it waits at the prompt.
  std::string Run(const std::string& lines) {
    host_.TypeText(lines);
    for (int i = 0; i < 1000 && host_.Busy(); ++i) host_.Tick();
    return host_.TakeOutput();
  }
  std::string Path(const char* name) { return dir_.PathOf(name); }
  // Defines a macro and checks that the definition was taken as a macro of the user's. Test
  // macros are named "Z_...": no keyword begins with Z, so a test's macro can neither be a
  // built-in command (whose definition is refused, leaving the body to run at the prompt) nor,
  // undefined, be taken for one.
  void Define(const std::string& name, const std::string& body) {
    ASSERT_EQ(name.rfind("Z_", 0), 0u) << name;
    std::string out = Run("{" + name + "\n" + body + "}\n");
    int index = FindMacroExact(name.c_str());
    ASSERT_GE(index, 0) << name << out;
    ASSERT_FALSE(IsBuiltinBody(MacroEntryBody(index))) << name;
    const std::string stored = MacroEntryBody(index);
    EXPECT_EQ(std::count(stored.begin(), stored.end(), '\r'),
              std::count(body.begin(), body.end(), '\n'))
        << name << ": every line is in the body";
  }

  vplatform::VirtualClock clock_;
  vplatform::ScopedClock scoped_{&clock_};
  RecordingHost host_;
  vtest::ScratchDirectory dir_{vtest::ScratchDirectory::kStayHere, "vantrel_macro"};
};

TEST_F(MacroTest, ParametersAreSubstitutedAndBracketsDropped) {
  Define("Z_DUMP2", "D %0,%1\n");
  Run("Z_DUMP2 1000,10F\n");
  Run("Z_DUMP2 [1000],10F\n");
  Define("Z_PCT", "D 100%%\n");
  Run("Z_PCT\n");
  // A '%' at the end of a body line stays; the next line is a line of its own.
  Define("Z_PEND", "D 100%\nD 2\n");
  Run("Z_PEND\n");
  ASSERT_EQ(g_dumps.size(), 5u);
  EXPECT_EQ(g_dumps[0], "D 1000,10F");
  EXPECT_EQ(g_dumps[1], "D 1000,10F");
  EXPECT_EQ(g_dumps[2], "D 100%");
  EXPECT_EQ(g_dumps[3], "D 100%");
  EXPECT_EQ(g_dumps[4], "D 2");
}

struct SymbolCall {
  std::string name;
  uint32_t value;
  bool remove;
};
std::vector<SymbolCall> g_symbols;
int RecordSymbol(const char* name, uint32_t value, bool remove) {
  g_symbols.push_back({name, value, remove});
  return 0;
}

TEST_F(MacroTest, DotCommandInsideAMacroReadsItsOwnLine) {
  g_symbols.clear();
  Symbols.SetUserSymbol = RecordSymbol;
  // The dump before it leaves the argument cursor in its own line.
  Define("Z_SYM", "D 1\n. ABC=5\n. ABC=CAN\n");
  std::string out = Run("Z_SYM\n");
  ASSERT_EQ(g_symbols.size(), 2u) << out;
  EXPECT_EQ(g_symbols[0].name, "ABC");
  EXPECT_EQ(g_symbols[0].value, 5u);
  EXPECT_FALSE(g_symbols[0].remove);
  EXPECT_EQ(g_symbols[1].name, "ABC");
  EXPECT_TRUE(g_symbols[1].remove);
  // Inside a macro no success message.
  EXPECT_EQ(out.find("シンボルを登録しました"), std::string::npos) << out;
  EXPECT_NE(Run(". XY=7\n").find("シンボルを登録しました"), std::string::npos);
  EXPECT_TRUE(host_.AtCommandLine());
}

std::vector<std::pair<int, int>> g_cursor_seen;
void RecordCursor() { g_cursor_seen.push_back({CursorColumn, CursorRow - RegionTop}); }

TEST_F(MacroTest, LocatePlacesTheConsoleCursor) {
  g_cursor_seen.clear();
  CommandHandler saved = CommandHandlerTable[0xA4 - 0xA0];
  SetCommandHandler(0xA4, RecordCursor);
  // Without echo the handler X sees the cursor where LOCATE put it; both values are decimal.
  Define("Z_LOC", "SALL\nLOCATE 5, 3\nX\nLOCATE 12,1\nX\nLALL\n");
  std::string out = Run("Z_LOC\n");
  SetCommandHandler(0xA4, saved);
  EXPECT_EQ(out.find("コマンド エラー"), std::string::npos) << out;
  ASSERT_EQ(g_cursor_seen.size(), 2u);
  EXPECT_EQ(g_cursor_seen[0], std::make_pair(5, 3));
  EXPECT_EQ(g_cursor_seen[1], std::make_pair(12, 1));
  EXPECT_NE(Run("LOCATE 5\n").find("コマンド エラー"), std::string::npos);
}

TEST_F(MacroTest, EscEndingAWaitStopsTheMacroAndSwitchesTheConsoleOn) {
  Define("Z_QUIET", "NLIST\nWAIT\nD 1\n");
  host_.TypeText("Z_QUIET\n");
  EXPECT_TRUE(host_.Busy());
  EXPECT_EQ(ConsoleEcho, 0);
  host_.Type(27);
  EXPECT_TRUE(host_.AtCommandLine());
  EXPECT_EQ(ConsoleEcho, 1);
  EXPECT_EQ(MacroDepth, 0);
  EXPECT_TRUE(g_dumps.empty());
}

TEST_F(MacroTest, SixteenNestedLevelsAreRefused) {
  Define("Z_RR", "D 1\nZ_RR\n");
  std::string out = Run("Z_RR\n");
  EXPECT_EQ(g_dumps.size(), 15u);
  EXPECT_NE(out.find("マクロが１６レベル以上入れ子になっています"), std::string::npos);
  EXPECT_EQ(MacroDepth, 0);
  EXPECT_TRUE(host_.AtCommandLine());
}

TEST_F(MacroTest, MacroNamedLikeABuiltinIsRefused) {
  std::string out = Run("{DB\n");
  EXPECT_NE(out.find("マクロ名が内部コマンドと重複しています"), std::string::npos);
}

TEST_F(MacroTest, EscStopsEveryLevelAndDiscardsTheKeysTyped) {
  Define("Z_LOOP", "WHILE{ 1\nD 1\n}\n");
  Define("Z_OUTER", "Z_LOOP\nD 2\n");
  host_.TypeText("Z_OUTER\n");
  EXPECT_TRUE(host_.Busy());
  host_.Type('x');
  host_.Type(27);
  for (int i = 0; i < 20 && !host_.AtCommandLine(); ++i) {
    clock_.Advance(100);
    host_.Tick();
  }
  EXPECT_TRUE(host_.AtCommandLine());
  EXPECT_EQ(MacroDepth, 0);
  EXPECT_FALSE(g_dumps.empty());
  for (const std::string& d : g_dumps) EXPECT_EQ(d, "D 1");  // OUTER did not continue
  host_.TakeOutput();
  Run("D 3\n");
  EXPECT_EQ(g_dumps.back(), "D 3");
}

TEST_F(MacroTest, BreakEndsOnlyTheInnermostLoop) {
  Define("Z_BRKLOOP", "WHILE{ 1\nD 1\nBREAK\nD 9\n}\nD 2\n");
  Run("Z_BRKLOOP\n");
  ASSERT_EQ(g_dumps.size(), 2u);
  EXPECT_EQ(g_dumps[0], "D 1");
  EXPECT_EQ(g_dumps[1], "D 2");
}

TEST_F(MacroTest, DoRunsOnceAndNeedsItsWhileLine) {
  Run("DO{\nD 1\n}WHILE 0\n");
  ASSERT_EQ(g_dumps.size(), 1u);
  std::string out = Run("DO{\nD 1\n}\n");
  EXPECT_EQ(g_dumps.size(), 1u);
  EXPECT_NE(out.find("コマンド エラー"), std::string::npos);
}

TEST_F(MacroTest, IfRunsOnlyTheTrueBranch) {
  Run("IF{ 0\nD 1\n}ELSEIF{ 1\nD 2\n}ELSE{\nD 3\n}\n");
  Run("IF{ 1\nD 4\n}ELSE{\nD 5\n}\n");
  Run("IF{ 0\nIF{ 1\nD 6\n}\nD 7\n}\nD 8\n");
  ASSERT_EQ(g_dumps.size(), 3u);
  EXPECT_EQ(g_dumps[0], "D 2");
  EXPECT_EQ(g_dumps[1], "D 4");
  EXPECT_EQ(g_dumps[2], "D 8");
  EXPECT_NE(Run("}\n").find("コマンド エラー"), std::string::npos);  // no open IF
}

// Open IF blocks are counted in a byte: up to 255 of them nest, and the 256th is refused with
// the nesting error, which ends the macro, instead of wrapping the count so that the closing
// lines find no open block.
struct NestedIfCase {
  int depth;
  bool refused;
};

class NestedIfTest : public MacroTest, public ::testing::WithParamInterface<NestedIfCase> {};

TEST_P(NestedIfTest, DepthIsBoundedWithTheNestingError) {
  const NestedIfCase& c = GetParam();
  std::string body;
  for (int i = 0; i < c.depth; ++i) body += "IF{ 1\n";
  body += "D 1\n";
  for (int i = 0; i < c.depth; ++i) body += "}\n";
  Define("Z_NESTED", body);
  const std::string out = Run("Z_NESTED\n");
  const std::string error = "ＩＦが２５６レベル以上入れ子になっています";
  size_t errors = 0;
  for (size_t at = out.find(error); at != std::string::npos; at = out.find(error, at + 1))
    ++errors;
  EXPECT_EQ(errors, c.refused ? 1u : 0u) << out.substr(out.size() > 400 ? out.size() - 400 : 0);
  EXPECT_EQ(out.find("コマンド エラー"), std::string::npos);
  EXPECT_EQ(g_dumps.size(), c.refused ? 0u : 1u);
  EXPECT_TRUE(host_.AtCommandLine());
  // Nothing is left open: a closing line at the prompt has no block to close.
  EXPECT_NE(Run("}\n").find("コマンド エラー"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Depths, NestedIfTest,
                         ::testing::Values(NestedIfCase{255, false}, NestedIfCase{256, true},
                                           NestedIfCase{300, true}),
                         [](const auto& info) { return std::to_string(info.param.depth); });

// Lines a false condition skips are read as block lines: each behind the '?' prompt on a line
// of its own, at the prompt and in the echo of a running macro.
TEST_F(MacroTest, SkippedIfLinesAreBlockLinesOfTheirOwn) {
  EXPECT_EQ(Run("IF{ 0\nD 1\n}ELSEIF{ 1\nD 2\n}ELSE{\nD 3\n}\n"),
            "IF{ 0\n"
            "?D 1\n"
            "?}ELSEIF{ 1\n"
            ">D 2\n"
            ">}ELSE{\n"
            "?D 3\n"
            "?}\n"
            ">");
  EXPECT_EQ(Run("IF{ 0\nIF{ 1\nD 6\n}\n}\n"),
            "IF{ 0\n"
            "?IF{ 1\n"
            "?D 6\n"
            "?}\n"
            "?}\n"
            ">");
  Run("{PICK\nIF{ %0\nD 1\n}ELSE{\nD 2\n}\n}\n");
  EXPECT_EQ(Run("PICK 0\n"),
            "PICK 0\n"
            ">IF{ 0\n"
            "?D 1\n"
            "?}ELSE{\n"
            ">D 2\n"
            ">}\n"
            ">\n"  // the body's end: its last echo prompt stays, the command loop's follows
            ">");
  ASSERT_EQ(g_dumps.size(), 2u);
  EXPECT_EQ(g_dumps[0], "D 2");
  EXPECT_EQ(g_dumps[1], "D 2");
}

TEST_F(MacroTest, RepeatAtThePromptAndInsideAMacro) {
  Run("REPEAT{ A, B\nD %0\n}\n");
  Define("Z_REP", "REPEAT{ X,Y\nD %%0 %0\n}\n");
  Run("Z_REP Q\n");
  ASSERT_EQ(g_dumps.size(), 4u);
  EXPECT_EQ(g_dumps[0], "D A");
  EXPECT_EQ(g_dumps[1], "D B");
  EXPECT_EQ(g_dumps[2], "D X Q");
  EXPECT_EQ(g_dumps[3], "D Y Q");
}

TEST_F(MacroTest, ForLoopsWithEmptyInitAndStep) {
  // Without C assignments the loop is steered by BREAK.
  Run("FOR{ , 1,\nD 1\nBREAK\n}\n");
  EXPECT_EQ(g_dumps.size(), 1u);
  EXPECT_NE(Run("FOR{ 1\n").find("コマンド エラー"), std::string::npos);
}

TEST_F(MacroTest, MacroFileRoundTripRestoresTheMacrosSilently) {
  Define("Z_ONE", "D 1\n");
  Define("Z_TWO", "D 2\nD 3\n");
  std::string file = Path("MACROS.MCR");
  Run("MLIST >" + file + "\n");
  // The name is upper-cased; the file is found again without regard to case.
  std::string upper_file = file;
  for (char& c : upper_file) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string text = ReadFile(file);
  // Q is a macro of the built-in table and is saved with the others.
  EXPECT_EQ(text,
            "* loading " + upper_file +
                "\nnlist\n{Q\nEXIT %0\r}\n{Z_ONE\nD 1\r}\n{Z_TWO\nD 2\rD 3\r}\nlist\n* load end\n");
  Run("KILL *\n");
  EXPECT_NE(Run("Z_ONE\n").find("コマンド エラー"), std::string::npos);
  host_.TakeOutput();
  Run("<" + file + "\n");
  for (int i = 0; i < 40 && !host_.AtCommandLine(); ++i) host_.Tick();
  std::string out = host_.TakeOutput();
  EXPECT_EQ(out.find("D 2"), std::string::npos) << out;  // defined with console output off
  Run("Z_TWO\n");
  ASSERT_EQ(g_dumps.size(), 2u);
  EXPECT_EQ(g_dumps[0], "D 2");
}

TEST_F(MacroTest, KillAndMlistMessages) {
  EXPECT_NE(Run("KILL\n").find("コマンドのフォーマットが不正です"), std::string::npos);
  EXPECT_NE(Run("KILL DB\n").find("DB は登録されていません"), std::string::npos);
  Define("Z_ED", "D 1\n");
  std::string out = Run("MLIST\n");
  EXPECT_NE(out.find("Z_ED"), std::string::npos);
  out = Run("MLIST Z_ED\n");
  EXPECT_NE(out.find("D 1"), std::string::npos);
  Run("KILL Z_ED\n");
  EXPECT_NE(Run("MLIST Z_ED\n").find("Z_ED は登録されていません"), std::string::npos);
}

// A macro of `lines` lines "D 1", "D 2", ...
std::string NumberedBody(int lines) {
  std::string body;
  for (int i = 1; i <= lines; ++i) body += "D " + std::to_string(i) + "\n";
  return body;
}

TEST_F(MacroTest, LongListingsPageAtTheConsoleHeightAndStopAtCtrlC) {
  const ScreenRegion& console = ScreenRegionTable[kRegionConsole];
  const int page = console.bottom - console.top - 1;  // lines per page
  ASSERT_GE(page, 2);
  Define("Z_ED", NumberedBody(page + 3));
  const std::string prompt = "中断：＾Ｃキー，継続：その他のキー";

  // Each listing counts its lines from 0, so the prompt comes after a full page both times.
  for (int listing = 0; listing < 2; ++listing) {
    SCOPED_TRACE(listing);
    host_.TypeText("MLIST Z_ED\n");
    std::string out = host_.TakeOutput();
    ASSERT_NE(out.find(prompt), std::string::npos) << out;
    EXPECT_NE(out.find("D " + std::to_string(page) + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("D " + std::to_string(page + 1)), std::string::npos) << out;
    EXPECT_EQ(EngineCaret.column, CursorColumn);
    EXPECT_EQ(EngineCaret.row, CursorRow);
    if (listing == 0) {
      host_.Type(' ');  // go on: the prompt is erased, the last lines take its place
      out = host_.TakeOutput();
      EXPECT_EQ(host_.ScreenRowText(CursorRow - 3), "D " + std::to_string(page + 1));
      EXPECT_NE(out.find("D " + std::to_string(page + 3)), std::string::npos) << out;
      EXPECT_TRUE(host_.AtCommandLine());
    } else {
      host_.Type(3);  // ^C ends the listing; the command line comes back
      out = host_.TakeOutput();
      EXPECT_EQ(out.find("D " + std::to_string(page + 1)), std::string::npos) << out;
      EXPECT_EQ(out.back(), '>') << out;
    }
  }
  // A listing shorter than a page never asks.
  Define("Z_SHORT", NumberedBody(page));
  EXPECT_EQ(Run("MLIST Z_SHORT\n").find(prompt), std::string::npos);
}

TEST_F(MacroTest, ListingsIntoAFileAreNotPaged) {
  const ScreenRegion& console = ScreenRegionTable[kRegionConsole];
  const int lines = 3 * (console.bottom - console.top);
  Define("Z_ED", NumberedBody(lines));
  const std::string file = Path("list.txt");
  const std::string out = Run(">" + file + "\nMLIST Z_ED\n>\n");
  EXPECT_EQ(out.find("中断"), std::string::npos) << out;
  const std::string text = ReadFile(file);
  EXPECT_NE(text.find("D 1\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("D " + std::to_string(lines) + "\r\n"), std::string::npos) << text;
}

TEST_F(MacroTest, WaitEndsAfterItsTimeOrAtAKey) {
  host_.TypeText("WAIT 30\n");
  EXPECT_TRUE(host_.Busy());
  clock_.Advance(2900);
  host_.Tick();
  EXPECT_TRUE(host_.Busy());
  clock_.Advance(200);
  host_.Tick();
  EXPECT_TRUE(host_.AtCommandLine());
  host_.TypeText("WAIT\n");
  EXPECT_TRUE(host_.Busy());
  host_.Type(' ');
  EXPECT_TRUE(host_.AtCommandLine());
}

// Any key ends a WAIT, not only a key that types a character: an arrow key, and a window's
// scroll step, which the prompt then serves (the console scrolls back). A key's release, which
// brings nothing but shift bits, is no key.
TEST_F(MacroTest, AWaitEndsAtAKeyWithoutACharacterAndAtAWindowsScrollStep) {
  for (int i = 0; i < 40; ++i) Run("? " + std::to_string(i) + "\n");
  struct Case {
    const char* what;
    std::function<void()> press;
    bool ends;
    bool scrolls_back;
  };
  const Case cases[] = {
      {"a release", [this] { host_.PressKey(0, 0x04); }, false, false},
      {"the Up key", [this] { host_.PressKey(kKeyUp); }, true, false},
      {"a line up of the console's bar", [this] { host_.SendWindowCommand(kWindowLineUp); },
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(ScrollBackView, 0);
    host_.TypeText("WAIT\n");
    ASSERT_TRUE(host_.Busy());
    c.press();
    for (int i = 0; i < 3; ++i) host_.Tick();
    EXPECT_EQ(host_.AtCommandLine(), c.ends);
    EXPECT_EQ(ScrollBackView, c.scrolls_back ? 1 : 0);
    if (host_.Busy()) host_.Type(27);
    ASSERT_TRUE(host_.AtCommandLine());
    if (ScrollBackView) host_.SendWindowCommand(kWindowBottom);
  }
}

TEST_F(MacroTest, AppendingRedirectionKeepsOneEndMarkAndRealLastBytes) {
  std::string file = Path("out.txt");
  Run(">>" + file + "\nVER\n>\n");
  Run(">>" + file + "\nVER\n>\n");
  std::string text = ReadFile(file);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\x1A');
  EXPECT_EQ(text.find('\x1A'), text.size() - 1);
  EXPECT_NE(text.find("\r\n"), std::string::npos);

  std::string plain = Path("plain.txt");
  { std::ofstream(plain, std::ios::binary) << "keep!"; }
  Run(">>" + plain + "\n>\n");
  EXPECT_EQ(ReadFile(plain).substr(0, 5), "keep!");
}

// MLIST with '>' and the '>' redirection write through a replacement of the file: when the
// disk fills (a file-size limit), the old file stays whole and the user is told (error 40);
// no fragment is left beside it. The engine runs in a child process of its own, where the
// limit applies.
TEST(MacroFileLimitTest, FullDiskKeepsTheOldMacroAndOutputFiles) {
  vtest::ScratchDirectory scratch(vtest::ScratchDirectory::kStayHere, "vantrel_macro_limit");
  const std::string dir = scratch.path();
  { std::ofstream(dir + "/MACROS.MCR", std::ios::binary) << "* old macros\n"; }
  { std::ofstream(dir + "/OUT.TXT", std::ios::binary) << "old output"; }
  constexpr rlim_t kLimit = 200;
  std::string body;
  for (int i = 0; i < 30; ++i) body += "D 100000,10000F\n";  // 480 bytes of listing
  ASSERT_GT(body.size(), kLimit);

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(100);
    signal(SIGXFSZ, SIG_IGN);  // past the limit a write fails instead of ending the process
    InstallDefaultServices();
    vplatform::VirtualClock clock;
    vplatform::ScopedClock scoped(&clock);
    RecordingHost host;
    host.Start({});
    auto run = [&host](const std::string& lines) {
      host.TypeText(lines);
      for (int i = 0; i < 1000 && host.Busy(); ++i) host.Tick();
      return host.TakeOutput();
    };
    run("{Z_BIG\n" + body + "}\n");
    if (FindMacroExact("Z_BIG") < 0) _exit(101);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = kLimit;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(102);
    const std::string full = "ディスクがいっぱいです";
    int result = 0;
    if (run("MLIST >macros.mcr\n").find(full) == std::string::npos) result |= 1;
    if (run(">OUT.TXT\nMLIST Z_BIG\n>\n").find(full) == std::string::npos) result |= 2;
    if (!host.AtCommandLine()) result |= 4;
    _exit(result);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: MLIST, 2: '>' reported no full disk; 4: not at the "
                                       "prompt; 10x: set-up";
  EXPECT_EQ(ReadFile(dir + "/MACROS.MCR"), "* old macros\n");
  EXPECT_EQ(ReadFile(dir + "/OUT.TXT"), "old output");
  // Nothing but the two files (and the engine's own memo and state files) is left.
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = d ? readdir(d) : nullptr) {
    std::string name = e->d_name;
    if (name != "." && name != ".." && name != "Memo.VN" && name != "ZVNZ850UZO1C.DAT")
      names.push_back(name);
  }
  if (d) closedir(d);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"MACROS.MCR", "OUT.TXT"}));
}

TEST_F(MacroTest, InputFileRunsItsLines) {
  std::string file = Path("cmds.txt");
  // ^Z ends the file: D 4 is never read.
  {
    std::ofstream(file, std::ios::binary) << "D 1\r\nD 2\nD 3\n\x1A"
                                             "D 4\n";
  }
  Run("<" + file + "\n");
  for (int i = 0; i < 60 && g_dumps.size() < 3; ++i) host_.Tick();
  ASSERT_EQ(g_dumps.size(), 3u);
  EXPECT_EQ(g_dumps[2], "D 3");
  EXPECT_EQ(MacroInputFile, 0);
  EXPECT_NE(Run("<" + Path("none.txt") + "\n").find("指定ファイルがありません"), std::string::npos);
}

TEST_F(MacroTest, ListAndNlistSwitchTheConsole) {
  Run("NLIST\n");
  EXPECT_EQ(Run("VER\n"), "");
  Run("LIST\n");
  EXPECT_NE(Run("VER\n").find("VANTREL"), std::string::npos);
}

}  // namespace
