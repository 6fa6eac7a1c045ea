// The command interpreter: splitting, lookup in the macro table, dispatch and the error path.
#include "engine/shell/interpreter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/argument_lexer.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/shell/macro_language.h"
#include "engine/shell/macro_table.h"
#include "engine/shell/keys.h"
#include "engine/shell/shell_points.h"
#include "engine/shell_services.h"
#include "engine/subsystem_hooks.h"
#include "engine/messages.h"
#include "system/system_initializer.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "tests/support/recording_host.h"
#include "platform/clock.h"
#include "platform/host_files.h"
#include "target/access/target_access.h"
#include "tests/support/scoped_evaluator.h"

namespace {

// Exercises the command shell from typed line to handler, and the macro table, argument readers
// and line capture by direct calls. Fixture tests type lines into a recording host; recorders
// placed in the handler table append what each dispatch saw to g_dispatched, and the test compares
// that list, the printed output and the engine's global variables. The lexer and capture tests set
// the globals themselves, such as CommandCursor, DefaultRadix, CommandError and LineCapture, call
// one function and read the same globals back. Since this state outlives a single call, flags are
// cleared between cases, and tests that swap other handlers or hooks put the saved ones back.
struct Dispatch {
  uint8_t token;
  // The text is copied at dispatch time, so an entry keeps its line when the next command refills
  // the buffer.
  std::string line;
  size_t cursor;  // CommandCursor's offset into CommandLineBuffer
};
// Global because a handler takes no argument through which it could reach the fixture; SetUp
// empties it for each test.
std::vector<Dispatch> g_dispatched;

// A handler is not told which token called it, so the token is fixed at compile time, with one
// instantiation per table slot.
template <uint8_t Token>
void Record() {
  // The offset is a pointer difference, valid only while CommandCursor points into
  // CommandLineBuffer. For "DB 1000" with the cursor behind the name it is 2.
  g_dispatched.push_back(
      {Token, CommandLineBuffer, static_cast<size_t>(CommandCursor - CommandLineBuffer)});
}

class InterpreterTest : public ::testing::Test {
 protected:
  // The order matters: Start fills the handler table with the defaults, so recorders set before it
  // would be overwritten. The last call throws away the start-up output, so that the first Run
  // returns only its own text.
  void SetUp() override {
    InstallDefaultServices();
    ResetModuleState();
    g_dispatched.clear();
    host_.Start({});                        // the engine's start installs the default handlers
    SetCommandHandler(0xA3, Record<0xA3>);  // the dump family
    SetCommandHandler(0xCB, Record<0xCB>);  // DEF
    host_.TakeOutput();
  }
  // The two recorder slots are emptied, not restored; the next SetUp gets the defaults back
  // through Start.
  void TearDown() override {
    DestroyEngineCoroutine();
    SetCommandHandler(0xA3, nullptr);
    SetCommandHandler(0xCB, nullptr);
  }
  // The newline completes the line. The result is what was printed since the last take: the echo,
  // any message and the next prompt, so an empty line gives "\n>".
  std::string Run(const std::string& line) {
    host_.TypeText(line + "\n");
    return host_.TakeOutput();
  }
  vplatform::VirtualClock clock_;
  // Declared after clock_, whose address it takes, and so destroyed before it. No test here
  // advances the clock, which is why TIME can be compared with an exact lap of 0.000.
  vplatform::ScopedClock scoped_{&clock_};
  RecordingHost host_;
};

TEST_F(InterpreterTest, LongestNameWinsAndTheHandlerReadsItsOwnSizeLetter) {
  Run("DB 1000");
  Run("def x 5");
  Run("VERX");
  // Three lines were typed but only two reach a recorder, because VERX runs under a token that is
  // not recorded.
  ASSERT_EQ(g_dispatched.size(), 2u);
  EXPECT_EQ(g_dispatched[0].token, 0xA3);
  EXPECT_EQ(g_dispatched[0].line, "DB 1000");
  EXPECT_EQ(g_dispatched[0].cursor, 2u);   // behind the matched name "DB"
  EXPECT_EQ(g_dispatched[1].token, 0xCB);  // DEF sorts before D
  // Only the command name is put in capitals; the argument x keeps its case.
  EXPECT_EQ(g_dispatched[1].line, "DEF x 5");
  // VERX ran VER: the banner was printed again.
}

TEST_F(InterpreterTest, ArgumentsAreRejoinedWithBareCommas) {
  Run("  D 1000 ,  10F  , 3");
  ASSERT_EQ(g_dispatched.size(), 1u);
  // Blanks before the command and around the separating commas are gone, while the one behind the
  // name stays.
  EXPECT_EQ(g_dispatched[0].line, "D 1000,10F,3");
  EXPECT_EQ(g_dispatched[0].cursor, 1u);
}

void FailTargetRead() { TargetReadFailed = 1; }

TEST_F(InterpreterTest, EveryDispatchClearsTheReadFailureOfItsCommand) {
  // The table begins at token 0xA0, so token 0xA4 is slot 4.
  CommandHandler saved = CommandHandlerTable[0xA4 - 0xA0];
  SetCommandHandler(0xA4, FailTargetRead);
  Run("X 100");
  // The handler set the flag to 1 during the command, so a zero here shows that it was cleared
  // after the handler had run.
  EXPECT_EQ(TargetReadFailed, 0);
  SetCommandHandler(0xA4, saved);
}

// "Val=1" has the shape of an assignment to a variable, but VAL and G are command names, so each
// of the three lines must reach its handler with the "=" still in the text.
TEST_F(InterpreterTest, ValAndGInAnyCaseAreNoAssignments) {
  CommandHandler saved_val = CommandHandlerTable[0xB9 - 0xA0];
  CommandHandler saved_go = CommandHandlerTable[0xA7 - 0xA0];
  SetCommandHandler(0xB9, Record<0xB9>);
  SetCommandHandler(0xA7, Record<0xA7>);
  Run("Val=1");
  Run("vAL=2");
  Run("g=100");
  // Restored ahead of the ASSERT, which leaves the test at once when it fails and would skip
  // anything after it.
  SetCommandHandler(0xB9, saved_val);
  SetCommandHandler(0xA7, saved_go);
  ASSERT_EQ(g_dispatched.size(), 3u);
  EXPECT_EQ(g_dispatched[0].line, "VAL=1");
  EXPECT_EQ(g_dispatched[1].line, "VAL=2");
  EXPECT_EQ(g_dispatched[2].line, "G=100");
}

TEST_F(InterpreterTest, VerxRunsVer) {
  std::string out = Run("VERX");
  EXPECT_NE(out.find("VANTREL"), std::string::npos) << out;
}

TEST_F(InterpreterTest, UserMacroTakesPrecedenceOverAShorterKeyword) {
  // A macro is defined over several typed lines: the opening brace with its name, the body, and
  // the closing brace. These lines are stored, not dispatched, so "D 5" is recorded only once DBX
  // is called.
  Run("{DBX");
  Run("D 5");
  Run("}");
  Run("DBX");
  Run("DB 7");
  ASSERT_EQ(g_dispatched.size(), 2u);
  EXPECT_EQ(g_dispatched[0].line, "D 5");  // the macro's body line
  // The longer user name does not hide the keyword: "DB 7" does not begin with DBX and still finds
  // DB.
  EXPECT_EQ(g_dispatched[1].line, "DB 7");
}

TEST_F(InterpreterTest, DotAloneAndUnknownWordsAreCommandErrorsButAnEmptyLineIsNot) {
  EXPECT_EQ(Run("."), ".\n コマンド エラー\n>");
  EXPECT_EQ(Run(""), "\n>");
  EXPECT_EQ(Run("ZZZ"), "ZZZ\n コマンド エラー\n>");
  EXPECT_EQ(LastCommandError, 1);
}

TEST_F(InterpreterTest, UnsupportedKeywordsReportErrorAndClearTheHelpContext) {
  for (const char* word : {"FS", "TASK", "PROF", "RTM", "RTC", "CPR", "!", "%HBZ"}) {
    std::string out = Run(word);
    EXPECT_NE(out.find("コマンド エラー"), std::string::npos) << word;
    EXPECT_EQ(HelpContext, 0) << word;
  }
}

TEST_F(InterpreterTest, UnclosedQuoteOrBracketIsAFormatError) {
  EXPECT_NE(Run("D 'abc").find("コマンドのフォーマットが不正です"), std::string::npos);
  EXPECT_NE(Run("D [1,2").find("コマンドのフォーマットが不正です"), std::string::npos);
  // The format check comes before the dispatch, so neither line got as far as the D handler.
  EXPECT_TRUE(g_dispatched.empty());
}

TEST_F(InterpreterTest, BracketGroupsAndQuotesKeepTheirCommas) {
  Run("D buf[i, j], 'a,b', x");
  ASSERT_EQ(g_dispatched.size(), 1u);
  // Commas inside brackets or quotes do not separate arguments, and the blank in "[i, j]" is kept,
  // whereas the blanks after the separating commas are dropped.
  EXPECT_EQ(g_dispatched[0].line, "D buf[i, j],'a,b',x");
}

// The line carries 45 arguments, 0 to 44. The first 40, 0 to 39, are dispatched; the excess is cut
// without an error and does not stop the command.
TEST_F(InterpreterTest, FortyArgumentsAreKeptAndMoreAreDropped) {
  std::string line = "D 0";
  for (int i = 1; i < 45; ++i) line += "," + std::to_string(i);
  Run(line);
  ASSERT_EQ(g_dispatched.size(), 1u);
  std::string expected = "D 0";
  for (int i = 1; i < 40; ++i) expected += "," + std::to_string(i);
  EXPECT_EQ(g_dispatched[0].line, expected);
}

// The steps build on each other: the new prompt '#' shows up in the later outputs, and the refused
// "N 8" must leave the radix at the 10 set before it. EXIT has to come last because it ends the
// session.
TEST_F(InterpreterTest, SmallCommands) {
  Run("PRMPT #");
  EXPECT_EQ(PromptChar, '#');
  EXPECT_EQ(Run("N 10"), "N 10\n#");
  EXPECT_EQ(DefaultRadix, 10);
  EXPECT_NE(Run("N 8").find("データ指定が誤りです"), std::string::npos);
  EXPECT_EQ(DefaultRadix, 10);
  Run("N 16");
  EXPECT_EQ(DefaultRadix, 16);
  EXPECT_EQ(Run("MEM"), "MEM\n#");
  std::string out = Run("TIME");
  EXPECT_NE(out.find("(LapTime= 0.000 sec)"), std::string::npos) << out;
  Run("HELP DB");
  ASSERT_FALSE(host_.requests().empty());
  // Other requests may be in the list too, so the loop keeps the index of the last help request.
  // If there is none the index stays 0 and the next check fails.
  size_t help = 0;
  for (size_t i = 0; i < host_.requests().size(); ++i)
    if (host_.requests()[i] == kGuiHelp) help = i;
  EXPECT_EQ(host_.requests()[help], kGuiHelp);
  // The help request carries the keyword's token less 128: DB has token 0xA3, which is 163, giving
  // 35.
  EXPECT_EQ(host_.request_arguments()[help][0], 0xA3u - 128u);
  ASSERT_FALSE(host_.error_boxes().empty());
  EXPECT_EQ(host_.error_boxes().back(), "ヘルプ ファイルが見つかりません");
  Run("EXIT");
  EXPECT_TRUE(host_.Finished());
}

TEST_F(InterpreterTest, AbortWithErrorClosesRedirectionAndSwitchesEchoOn) {
  char name[] = "/tmp/vantrel_redirXXXXXX";
  // mkstemp creates the file to get a unique name. The descriptor is closed at once, as the shell
  // opens the file by name.
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  Run(std::string("> ") + name);
  ASSERT_NE(RedirectOutputFile, 0);
  Run("NLIST");
  // NLIST turned the console echo off; this is the state the failing command below has to undo.
  EXPECT_EQ(ConsoleEcho, 0);
  Run("N 8");  // a command that fails
  EXPECT_EQ(RedirectOutputFile, 0);
  EXPECT_EQ(ConsoleEcho, 1);
  std::ifstream in(name, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // Closed as it was: no ^Z end mark; the command echo reached the file.
  EXPECT_EQ(text.find('\x1A'), std::string::npos);
  EXPECT_NE(text.find("NLIST"), std::string::npos);
  std::remove(name);
}

// A command's error closes a '>' file, which then takes its old file's place; when its flush
// fails (a full disk) the old file stays, and that is said after the command's error.
TEST_F(InterpreterTest, AnAbortWhoseRedirectionCannotBeFlushedSaysSoAndKeepsTheOldFile) {
  char name[] = "/tmp/vantrel_redir3XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  // Known content of 11 bytes, so that the end of the test can tell the old file from a new
  // listing.
  ASSERT_EQ(write(fd, "old listing", 11), 11);
  close(fd);
  Run(std::string("> ") + name);
  ASSERT_NE(RedirectOutputFile, 0);
  Run("NLIST");
  // The fault is active only around the failing command and is removed before the checks, so it
  // cannot disturb later file work.
  vplatform::InjectHostFileFault(vplatform::HostFileFault::kFlush);
  const std::string out = Run("N 8");  // a command that fails
  vplatform::InjectHostFileFault(vplatform::HostFileFault::kNone);
  EXPECT_EQ(RedirectOutputFile, 0);
  const size_t disk_full = out.find("ディスクがいっぱいです");
  EXPECT_NE(disk_full, std::string::npos) << out;
  std::ifstream in(name, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // The echo of NLIST had gone to the redirection, yet none of it appears here: the old file was
  // not replaced.
  EXPECT_EQ(text, "old listing");
  std::remove(name);
}

TEST_F(InterpreterTest, WindowSideErrorsDoNotCloseRedirectionFiles) {
  char name[] = "/tmp/vantrel_redir2XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  Run(std::string("> ") + name);
  ASSERT_NE(RedirectOutputFile, 0);
  // The same abort call that closes the redirection when a typed command fails leaves it open
  // under the window trap. The error is kept in PendingErrorId one higher than its number, 34
  // becoming 35, and is reset by hand here.
  RunUnderWindowTrap([] { AbortWithError(34); });
  EXPECT_EQ(PendingErrorId, 35);
  PendingErrorId = 0;
  EXPECT_NE(RedirectOutputFile, 0);
  // A '>' without a file name closes the redirection.
  Run(">");
  EXPECT_EQ(RedirectOutputFile, 0);
  std::remove(name);
}

TEST(MacroTableTest, SortedDescendingWithBuiltinsAndCapacity) {
  // Set before InitMacroTable, so that the capacity and free space checked below are those for
  // this size.
  MacroAreaSize = 2048;
  InitMacroTable();
  EXPECT_EQ(MacroEntryCapacity(), 612);
  EXPECT_EQ(MacroPoolFree(), 30320u);
  ASSERT_EQ(BeginMacroDefinition("DB"), MacroStoreResult::kOk);
  AppendMacroBodyLine("\xA3");
  FinishMacroDefinition();
  ASSERT_EQ(BeginMacroDefinition("D"), MacroStoreResult::kOk);
  AppendMacroBodyLine("\xA3");
  FinishMacroDefinition();
  ASSERT_EQ(BeginMacroDefinition("DEF"), MacroStoreResult::kOk);
  AppendMacroBodyLine("\xCB");
  FinishMacroDefinition();
  // Entered as DB, D, DEF but kept in descending order. A name sorts after the longer names that
  // begin with it, so a search from entry 0 meets DB before D and the longest match comes first.
  EXPECT_STREQ(MacroEntryName(0), "DEF");
  EXPECT_STREQ(MacroEntryName(1), "DB");
  EXPECT_STREQ(MacroEntryName(2), "D");
  size_t length = 0;
  // The lookup ignores case and returns the entry's index, here 1 for DB, with the length of the
  // matched name in the second argument.
  EXPECT_EQ(FindMacroPrefix("db 100", &length), 1);
  EXPECT_EQ(length, 2u);
  // A built-in name cannot be redefined; the user name ZZ below can.
  EXPECT_EQ(BeginMacroDefinition("DB"), MacroStoreResult::kBuiltinName);

  // A user macro replaced in place; deleting compacts the pool.
  uint32_t before = MacroPoolFree();
  BeginMacroDefinition("ZZ");
  AppendMacroBodyLine("D 1");
  FinishMacroDefinition();
  BeginMacroDefinition("ZZ");
  AppendMacroBodyLine("D 2");
  FinishMacroDefinition();
  int zz = FindMacroExact("ZZ");
  ASSERT_GE(zz, 0);
  // The second definition replaced the first, and each body line is stored with a closing "\r".
  EXPECT_STREQ(MacroEntryBody(zz), "D 2\r");
  DeleteMacroEntry(zz);
  // The free space is back at its earlier value, so neither of the two ZZ bodies still takes up
  // room.
  EXPECT_EQ(MacroPoolFree(), before);
  EXPECT_STREQ(MacroEntryName(0), "DEF");
  // ZZ had sorted to the front, so its removal moves the others back by one; D must again be entry
  // 2 and still find its own body.
  EXPECT_STREQ(MacroEntryBody(2), "\xA3\r");
}

TEST(MacroTableTest, BuiltinKeywordTextHasEveryKeyword) {
  const std::string& text = BuiltinKeywordText();
  size_t definitions = 0;
  for (size_t at = text.find("}\r"); at != std::string::npos; at = text.find("}\r", at + 2))
    ++definitions;
  EXPECT_EQ(definitions, static_cast<size_t>(kBuiltinKeywordCount));
  // Q has a text body that runs another command with its argument, whereas #DEFINE has a body of
  // one token byte, 0xCB, the token DEF is dispatched under.
  EXPECT_NE(text.find("{Q\rEXIT %0\r}\r"), std::string::npos);
  EXPECT_NE(text.find("{#DEFINE\r\xCB\r}\r"), std::string::npos);
}

// The shell calls each of its points at its place in the cycle: before the line, at its
// classification, after the handler, at the restart point after an abort, and on the keys that
// stop a step series or run a function key's command. Recording subscribers stand in for the
// target layer's.
std::vector<std::string> g_points;

// Subscribers take no argument, so the index into kNames is a template parameter. It must stay
// within 0 to 6 and agree with the name given at the subscription.
template <int N>
void RecordPoint() {
  static constexpr const char* kNames[] = {"AtRestart",      "BeforeCommandLine",
                                           "AtClassification", "AfterHandler",
                                           "OnStepLoopStop", "BeforeFunctionKeyCommand",
                                           "OnTypedKey"};
  g_points.push_back(kNames[N]);
}

TEST_F(InterpreterTest, TheShellCallsItsPointsWhereTheCycleNeedsThem) {
  const ShellPoints saved_points = ShellCalls;
  const EngineHooks saved_hooks = Hooks;
  // Emptied first, so that only the recorders below are called and no other subscriber adds to the
  // order.
  ShellCalls = {};
  ASSERT_TRUE(SubscribeShellPoint(ShellCalls.AtRestart, "AtRestart", RecordPoint<0>));
  ASSERT_TRUE(SubscribeShellPoint(ShellCalls.BeforeCommandLine, "BeforeCommandLine",
                                  RecordPoint<1>));
  ASSERT_TRUE(SubscribeShellPoint(ShellCalls.AtClassification, "AtClassification",
                                  RecordPoint<2>));
  ASSERT_TRUE(SubscribeShellPoint(ShellCalls.AfterHandler, "AfterHandler", RecordPoint<3>));
  ASSERT_TRUE(SubscribeShellPoint(ShellCalls.OnStepLoopStop, "OnStepLoopStop", RecordPoint<4>));
  ASSERT_TRUE(SubscribeShellPoint(ShellCalls.BeforeFunctionKeyCommand,
                                  "BeforeFunctionKeyCommand", RecordPoint<5>));
  ASSERT_TRUE(SubscribeShellPoint(ShellCalls.OnTypedKey, "OnTypedKey", RecordPoint<6>));
  SetCommandHandler(0xA3, [] { g_points.push_back("handler"); });
  SetCommandHandler(0xCB, [] {
    g_points.push_back("handler");
    // The abort does not return to this handler, so AfterHandler is skipped and AtRestart is
    // expected in its place.
    AbortWithError(1);
  });
  // The hook is replaced so that the function key's command is recorded and nothing is run on a
  // target.
  Hooks.ExecuteGoCommand = [](int) { g_points.push_back("go"); };

  struct Case {
    const char* what;
    void (*act)(RecordingHost& host);
    std::vector<std::string> expected;  // the points in order, typed keys left out
    bool typed;                         // the keys went through the command line's key wait
  };
  const Case kCases[] = {
      {"a command line", [](RecordingHost& host) { host.TypeText("DB 1000\n"); },
       {"BeforeCommandLine", "AtClassification", "handler", "AfterHandler"}, true},
      {"an aborted command", [](RecordingHost& host) { host.TypeText("DEF x\n"); },
       {"BeforeCommandLine", "AtClassification", "handler", "AtRestart"}, true},
      {"the key that stops a step series", [](RecordingHost&) { Shell.RunKeyFunction(50); },
       {"OnStepLoopStop"}, false},
      {"a function key's command", [](RecordingHost&) { RunFunctionKeyCommand(0); },
       {"BeforeFunctionKeyCommand", "go"}, false},
  };
  for (const Case& c : kCases) {
    g_points.clear();
    c.act(host_);
    std::vector<std::string> points;
    // Typed keys are counted apart, since their number depends on the length of the line. Only
    // whether there were any is compared, and each must come before the first other point of its
    // case.
    size_t typed = 0;
    for (const std::string& point : g_points) {
      if (point == "OnTypedKey") {
        ++typed;
        // Keys are typed before the line runs.
        EXPECT_TRUE(points.empty()) << c.what;
      } else {
        points.push_back(point);
      }
    }
    EXPECT_EQ(points, c.expected) << c.what;
    EXPECT_EQ(typed > 0, c.typed) << c.what;
  }
  ShellCalls = saved_points;
  Hooks = saved_hooks;
}

TEST(ArgumentLexerTest, IsolationRules) {
  const testsupport::ScopedEvaluator evaluator;  // the values are expressions
  struct {
    const char* text;
    uint32_t value;
    int error;
    const char* rest;  // where the cursor stands afterwards
  } cases[] = {
      {"1000/H", 0x1000, 0, "/H"}, {"1000 2000", 0x1000, 0, " 2000"},
      {"10,20", 0x10, 0, ",20"},   {"$ff;", 0xFF, 0, ";"},
      {"@1010_1", 0x15, 0, ""},    {"_99", 99, 0, ""},
      {"0x1_0", 0x10, 0, ""},      {"1000+10", 0x1010, 0, ""},
      {"(12", 0, 1, ""},           {"zz", 0, 1, ""},
  };
  for (const auto& c : cases) {
    // Radix, error flag and cursor are set anew for each case, because an error left by one would
    // stop the next. Under radix 16 a bare "10" is 0x10, while "_99" is read as decimal 99 and
    // "@1010_1" as binary 10101, which is 0x15.
    DefaultRadix = 16;
    CommandError = 0;
    CommandCursor = c.text;
    uint32_t v = ParseValueArg();
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(CommandError, c.error) << c.text;
    // The cursor is compared only after a successful read; its place after an error is not fixed
    // by this test.
    if (!c.error) {
      EXPECT_STREQ(CommandCursor, c.rest) << c.text;
    }
  }
  CommandError = 0;
}

TEST(ArgumentLexerTest, AngleGroupsBracketsAndSwitchesDelimitTheArgument) {
  const testsupport::ScopedEvaluator evaluator;  // the values are expressions
  struct {
    const char* text;
    const char* isolated;
    const char* rest;
  } cases[] = {
      {"<main>count+1 2", "<main>count+1", " 2"},  // a closed group belongs to the argument
      {"<a b>", "<a", " b>"},                      // broken by a blank: an ordinary '<'
      {"a<b,c", "a<b", ",c"},
      {"buf[i, j],x", "buf[i, j]", ",x"},
      {"f(1, 2);x", "f(1, 2)", ";x"},
      {"'a b',c", "'a b'", ",c"},
      {"10/2", "10/2", ""},
      {"1000/h,5", "1000", "/h,5"},
      {"1000/N", "1000", "/N"},
      {"x/Hy", "x/Hy", ""},  // a switch must end the text or stand before a comma
  };
  for (const auto& c : cases) {
    CommandError = 0;
    // IsolateArgument only measures: it returns the length of the argument at the start of the
    // text, and the remainder begins right behind it. "1000/h,5" gives 4, since /h before a comma
    // is a switch, but "10/2" is taken whole.
    const size_t length = IsolateArgument(c.text);
    EXPECT_EQ(CommandError, 0) << c.text;
    EXPECT_EQ(std::string(c.text, length), c.isolated) << c.text;
    EXPECT_STREQ(c.text + length, c.rest) << c.text;
  }
  // What the evaluator is handed is the isolated text: it stops at the separator, and a
  // division is a division.
  DefaultRadix = 16;
  CommandError = 0;
  CommandCursor = "10/2,x";
  // The radix is 16, so 10/2 is 0x10 divided by 2, which is 8.
  EXPECT_EQ(ParseValueArg(), 8u);
  EXPECT_STREQ(CommandCursor, ",x");
  for (const char* unclosed : {"'abc", "buf[1", "(1+2"}) {
    CommandError = 0;
    CommandCursor = unclosed;
    EXPECT_EQ(ParseValueArg(), 0u) << unclosed;
    EXPECT_EQ(CommandError, 1) << unclosed;
  }
  CommandError = 0;
}

TEST(ArgumentLexerTest, SizeLettersKeywordsAndDecimals) {
  const testsupport::ScopedEvaluator evaluator;  // the values are expressions
  CommandError = 0;
  CommandCursor = "W 10";
  ParseSizeLetter();
  EXPECT_EQ(SizeLetter, 'W');
  EXPECT_STREQ(CommandCursor, " 10");
  CommandCursor = "5";
  ParseSizeLetter();
  // With no size letter in the text the size falls back to 'B' and the cursor does not move.
  EXPECT_EQ(SizeLetter, 'B');
  EXPECT_STREQ(CommandCursor, "5");
  CommandCursor = "clr";
  // Zero means a match, as with strcmp. Case is ignored and the cursor moves past the word; the
  // shortened "CL" is no match.
  EXPECT_EQ(MatchKeyword("CLR"), 0);
  EXPECT_STREQ(CommandCursor, "");
  CommandCursor = "CL";
  EXPECT_EQ(MatchKeyword("CLR"), 1);
  DefaultRadix = 16;
  CommandCursor = "10";
  // A bare number is read as decimal although the default radix is 16, and that radix is unchanged
  // afterwards. A '$' prefix still makes the number hexadecimal, so "$10" is 16.
  EXPECT_EQ(ParseDecimalArg(), 10u);
  EXPECT_EQ(DefaultRadix, 16);
  CommandCursor = "$10";
  EXPECT_EQ(ParseDecimalArg(), 16u);
  double f = 0;
  CommandCursor = "+1.5E2,";
  ParseFloatArg(&f);
  EXPECT_DOUBLE_EQ(f, 150.0);
  EXPECT_STREQ(CommandCursor, ",");
  CommandCursor = "1.5x";
  ParseFloatArg(&f);
  // The number has to end at a separator; letters directly behind it are an error.
  EXPECT_EQ(CommandError, 1);
  CommandError = 0;
  // An error stops every reader until it is cleared.
  CommandError = 1;
  CommandCursor = "55";
  EXPECT_EQ(ParseValueArg(), 0u);
  EXPECT_STREQ(CommandCursor, "55");
  CommandError = 0;
}

// Printing goes to the buffer while LineCapture.pointer is set. It must be null again before the
// return, since the buffer lives on this function's stack. The 256 bytes are enough because a
// capture stores at most 199 characters.
std::string Captured(void (*print)()) {
  char buffer[256] = {};
  LineCapture.pointer = buffer;
  LineCapture.count = 0;
  print();
  LineCapture.pointer = nullptr;
  return std::string(buffer, LineCapture.count);
}

TEST(LineCaptureTest, ConsolePrintersCutPairsAndIndent) {
  // "\x82\xA0" is one double-byte character: a cut on its trail byte prints a blank.
  EXPECT_EQ(Captured([] {
              ConsolePutStringFrom(
                  "\x82\xA0"
                  "ab",
                  1);
            }),
            " ab");
  EXPECT_EQ(Captured([] {
              ConsolePutStringFrom(
                  "\x82\xA0"
                  "ab",
                  2);
            }),
            "ab");
  // The start offset counts bytes: 1 is the lead byte of the pair here, so the character is
  // printed whole.
  EXPECT_EQ(Captured([] {
              ConsolePutStringFrom(
                  "a\x82\xA0"
                  "b",
                  1);
            }),
            "\x82\xA0"
            "b");
  EXPECT_EQ(Captured([] { ConsolePutStringFrom("ab", 5); }), "");
  // Five blanks go before plain text but four before a leading '-', so the text behind the sign
  // lines up with unsigned text.
  EXPECT_EQ(Captured([] { ConsolePutIndented("x"); }), "     x");
  EXPECT_EQ(Captured([] { ConsolePutIndented("-x"); }), "    -x");
  EXPECT_EQ(Captured([] { ConsolePrintHexLine(0xABCDEF); }),
            "\n00ABCDEF ");  // the formatter's x is upper case
}

TEST(LineCaptureTest, Stores199CharactersAndNothingReachesTheConsole) {
  char buffer[512] = {};
  LineCapture.pointer = buffer;
  LineCapture.count = 0;
  // More than the capture holds: 199 characters are stored and the other 51 are dropped.
  for (int i = 0; i < 250; ++i) ConsolePutChar('x');
  LineCapture.pointer = nullptr;
  EXPECT_EQ(LineCapture.count, 199);
  // The buffer began as zeros, so a string length of 199 shows that nothing was written behind the
  // last stored character.
  EXPECT_EQ(std::string(buffer).size(), 199u);
  // The dropped characters must not spill over to the console either.
  EXPECT_EQ(TakeConsoleStream(), "");
}

}  // namespace
