// The macro language: definitions and calls, blocks, macro commands and redirection.
#include "engine/macro_language.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/argument_lexer.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/interpreter.h"
#include "engine/line_editor.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/shared_buffers.h"
#include "engine/subsystem_hooks.h"
#include "frontend/console/headless_host.h"
#include "platform/clock.h"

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
    ResetEngineHooks();
    g_dumps.clear();
    g_clock = &clock_;
    SetCommandHandler(0xA3, RecordDump);
    char tmpl[] = "/tmp/vantrel_macroXXXXXX";
    dir_ = mkdtemp(tmpl);
    host_.Start({});
    host_.TakeOutput();
  }
  void TearDown() override {
    DestroyEngineCoroutine();
    SetCommandHandler(0xA3, nullptr);
    g_clock = nullptr;
    std::system(("rm -rf " + dir_).c_str());
  }
  // Types the lines and lets the engine run (heartbeat ticks) until it waits at the prompt.
  std::string Run(const std::string& lines) {
    host_.TypeText(lines);
    for (int i = 0; i < 1000 && host_.Busy(); ++i) host_.Tick();
    return host_.TakeOutput();
  }
  std::string Path(const char* name) { return dir_ + "/" + name; }

  vplatform::VirtualClock clock_;
  vplatform::ScopedClock scoped_{&clock_};
  HeadlessHost host_;
  std::string dir_;
};

TEST_F(MacroTest, ParametersAreSubstitutedAndBracketsDropped) {
  Run("{DUMP2\nD %0,%1\n}\n");
  Run("DUMP2 1000,10F\n");
  Run("DUMP2 [1000],10F\n");
  Run("{PCT\nD 100%%\n}\nPCT\n");
  // A '%' at the end of a body line stays; the next line is a line of its own.
  Run("{PEND\nD 100%\nD 2\n}\nPEND\n");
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
  Hooks.SetUserSymbol = RecordSymbol;
  // The dump before it leaves the argument cursor in its own line.
  std::string out = Run("{SYM\nD 1\n. ABC=5\n. ABC=CAN\n}\nSYM\n");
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
  std::string out = Run("{LOC\nSALL\nLOCATE 5, 3\nX\nLOCATE 12,1\nX\nLALL\n}\nLOC\n");
  SetCommandHandler(0xA4, saved);
  EXPECT_EQ(out.find("コマンド エラー"), std::string::npos) << out;
  ASSERT_EQ(g_cursor_seen.size(), 2u);
  EXPECT_EQ(g_cursor_seen[0], std::make_pair(5, 3));
  EXPECT_EQ(g_cursor_seen[1], std::make_pair(12, 1));
  EXPECT_NE(Run("LOCATE 5\n").find("コマンド エラー"), std::string::npos);
}

TEST_F(MacroTest, EscEndingAWaitStopsTheMacroAndSwitchesTheConsoleOn) {
  Run("{QUIET\nNLIST\nWAIT\nD 1\n}\n");
  host_.TypeText("QUIET\n");
  EXPECT_TRUE(host_.Busy());
  EXPECT_EQ(ConsoleEcho, 0);
  host_.Type(27);
  EXPECT_TRUE(host_.AtCommandLine());
  EXPECT_EQ(ConsoleEcho, 1);
  EXPECT_EQ(MacroDepth, 0);
  EXPECT_TRUE(g_dumps.empty());
}

TEST_F(MacroTest, SixteenNestedLevelsAreRefused) {
  Run("{RR\nD 1\nRR\n}\n");
  std::string out = Run("RR\n");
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
  Run("{LOOP\nWHILE{ 1\nD 1\n}\n}\n");
  Run("{OUTER\nLOOP\nD 2\n}\n");
  host_.TypeText("OUTER\n");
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
  Run("{M\nWHILE{ 1\nD 1\nBREAK\nD 9\n}\nD 2\n}\n");
  Run("M\n");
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
  Run("{REP\nREPEAT{ X,Y\nD %%0 %0\n}\n}\n");
  Run("REP Q\n");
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
  Run("{ONE\nD 1\n}\n{TWO\nD 2\nD 3\n}\n");
  std::string file = Path("MACROS.MCR");
  Run("MLIST >" + file + "\n");
  // The name is upper-cased; the file is found again without regard to case.
  std::string upper_file = file;
  for (char& c : upper_file) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string text = ReadFile(file);
  // Q is a macro of the built-in table and is saved with the others.
  EXPECT_EQ(text,
            "* loading " + upper_file +
                "\nnlist\n{ONE\nD 1\r}\n{Q\nEXIT %0\r}\n{TWO\nD 2\rD 3\r}\nlist\n* load end\n");
  Run("KILL *\n");
  EXPECT_NE(Run("ONE\n").find("コマンド エラー"), std::string::npos);
  host_.TakeOutput();
  Run("<" + file + "\n");
  for (int i = 0; i < 40 && !host_.AtCommandLine(); ++i) host_.Tick();
  std::string out = host_.TakeOutput();
  EXPECT_EQ(out.find("D 2"), std::string::npos) << out;  // defined with console output off
  Run("TWO\n");
  ASSERT_EQ(g_dumps.size(), 2u);
  EXPECT_EQ(g_dumps[0], "D 2");
}

TEST_F(MacroTest, KillAndMlistMessages) {
  EXPECT_NE(Run("KILL\n").find("コマンドのフォーマットが不正です"), std::string::npos);
  EXPECT_NE(Run("KILL DB\n").find("DB は登録されていません"), std::string::npos);
  Run("{ZED\nD 1\n}\n");
  std::string out = Run("MLIST\n");
  EXPECT_NE(out.find("ZED"), std::string::npos);
  out = Run("MLIST ZED\n");
  EXPECT_NE(out.find("D 1"), std::string::npos);
  Run("KILL ZED\n");
  EXPECT_NE(Run("MLIST ZED\n").find("ZED は登録されていません"), std::string::npos);
}

int AskBeforeEveryLine() { return AskContinue(); }

TEST_F(MacroTest, PagingPromptShowsTheCaretAndStopsAtCtrlC) {
  Run("{ZED\nD 1\nD 2\n}\n");
  Hooks.NextListingLine = AskBeforeEveryLine;
  host_.TypeText("MLIST ZED\n");
  std::string prompt = "中断：＾Ｃキー，継続：その他のキー";
  EXPECT_NE(host_.TakeOutput().find(prompt), std::string::npos);
  EXPECT_EQ(EngineCaret.column, CursorColumn);
  EXPECT_EQ(EngineCaret.row, CursorRow);
  host_.Type(' ');  // continue: the prompt is erased and the first line printed
  // The first line took the erased prompt's place; the second prompt stands below it.
  EXPECT_EQ(host_.ScreenRowText(CursorRow - 1), "D 1");
  EXPECT_NE(host_.CursorRowText().find(prompt), std::string::npos);
  host_.Type(3);  // ^C stops the listing
  std::string out = host_.TakeOutput();
  EXPECT_EQ(out.find("D 2"), std::string::npos) << out;
  EXPECT_EQ(out.back(), '>') << out;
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
