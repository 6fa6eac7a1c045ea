// vantrel-console at a terminal: its keys, its painting of the engine screen and the terminal's
// mode, through a pseudo-terminal on the built-in simulated board.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/frontend/console/pty_program.h"

namespace {

bool IsRawMode(const termios& mode) {
  return (mode.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) == 0 &&
         (mode.c_iflag & (IXON | ICRNL)) == 0;
}

// Runs the program to its first prompt and checks that the terminal is in the program's raw
// mode meanwhile (the set-up of every test of the way back).
void StartAndCheckRawMode(PtyProgram& program) {
  ASSERT_TRUE(program.WaitForPrompt()) << program.screen().Dump();
  ASSERT_FALSE(IsRawMode(program.original_mode())) << ModeText(program.original_mode());
  termios running = program.Mode();
  ASSERT_TRUE(IsRawMode(running)) << ModeText(running);
}

// What the terminal must look like once the program is gone: the mode it had before, the
// cursor shown and the scroll region the whole screen.
void ExpectTerminalGivenBack(const PtyProgram& program) {
  EXPECT_EQ(ModeText(program.Mode()), ModeText(program.original_mode()));
  EXPECT_TRUE(program.screen().cursor_visible());
  EXPECT_EQ(program.screen().scroll_top(), 0);
  EXPECT_EQ(program.screen().scroll_bottom(), program.screen().rows() - 1);
}

TEST(ConsoleAtATerminalTest, ExitGivesTheTerminalBackAndSavesTheState) {
  PtyProgram program({});
  StartAndCheckRawMode(program);
  program.Type("PRMPT $\r");
  ASSERT_TRUE(program.WaitForPrompt("$"));
  program.Type("EXIT\r");
  int status = program.WaitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ExpectTerminalGivenBack(program);
  EXPECT_TRUE(std::filesystem::exists(program.directory() + "/ZVNZ850UZO1C.DAT"));
}

TEST(ConsoleAtATerminalTest, SignalsThatEndTheProgramGiveTheTerminalBackFirst) {
  for (int sig : {SIGTERM, SIGHUP}) {
    PtyProgram program({});
    StartAndCheckRawMode(program);
    program.Signal(sig);
    int status = program.WaitForExit();
    ASSERT_TRUE(WIFSIGNALED(status)) << strsignal(sig) << " " << status;
    EXPECT_EQ(WTERMSIG(status), sig) << strsignal(sig);
    ExpectTerminalGivenBack(program);
  }
}

// Standard input is a pipe that ends; the terminal only shows the screen. Its mode is never
// touched, and the painter's settings are undone at the end.
TEST(ConsoleAtATerminalTest, AtTheEndOfPipedInputTheTerminalIsGivenBack) {
  PtyProgram::Options options;
  options.input_is_terminal = false;
  PtyProgram program(options);
  program.TypeIntoPipe("VER\nPRMPT $\n");
  program.CloseInput();
  int status = program.WaitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status << program.screen().Dump();
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ExpectTerminalGivenBack(program);
  EXPECT_GE(program.screen().FindRow(">VER"), 0) << program.screen().Dump();
  EXPECT_GE(program.screen().FindRow(">PRMPT $"), 0) << program.screen().Dump();
}

// By the key maps, Up scrolls the console back by one line (the line above the page comes in
// at the top), Shift+Up recalls the previous command line, ^Q ^R goes to the oldest line and
// ^Q ^C back to the end, and Down at the end continues the dump.
TEST(ConsoleAtATerminalTest, CursorKeysAndControlKeysReachTheKeyMaps) {
  PtyProgram program({});
  ASSERT_TRUE(program.WaitForPrompt());
  program.Type("D 0,3FF\r");
  ASSERT_TRUE(program.WaitForText("000003F0  00")) << program.screen().Dump();
  ASSERT_TRUE(program.WaitForPrompt());
  const TerminalModel& screen = program.screen();
  int prompt_row = screen.cursor_row();
  std::string top = screen.Row(0);
  ASSERT_EQ(top.rfind("000002", 0), 0u) << screen.Dump();

  program.Type("\x1b[A");  // Up
  ASSERT_TRUE(program.WaitUntil([&] {
    return screen.Row(0).rfind("00000290", 0) == 0 && screen.Row(1) == top &&
           screen.Row(prompt_row) == ">";
  })) << screen.Dump();

  program.Type("\x11\x12");  // ^Q ^R: to the oldest line
  ASSERT_TRUE(program.WaitForText("VANTREL V850E/MA1 Debugger")) << screen.Dump();
  program.Type("\x11\x03");  // ^Q ^C: to the end
  ASSERT_TRUE(program.WaitUntil([&] {
    return screen.Row(prompt_row - 1).rfind("000003F0", 0) == 0 && screen.Row(prompt_row) == ">";
  })) << screen.Dump();

  program.Type("\x1b[B");  // Down at the end: the dump goes on
  ASSERT_TRUE(program.WaitUntil([&] {
    return screen.Row(prompt_row - 1).rfind("00000400", 0) == 0 && screen.Row(prompt_row) == ">";
  })) << screen.Dump();

  program.Type("\x1b[1;2A");  // Shift+Up: the previous command line
  ASSERT_TRUE(program.WaitForPrompt(">D 0,3FF")) << screen.Dump();
  program.Type("\x15");  // ^U: the line is cleared
  ASSERT_TRUE(program.WaitForPrompt(">")) << screen.Dump();

  // ^S is the editor's cursor left, not the terminal's flow control.
  program.Type("AB\x13X");
  EXPECT_TRUE(program.WaitUntil([&] { return screen.Row(prompt_row) == ">AXB"; })) << screen.Dump();
}

// F5 runs Go on the board: the status bar says that the target runs, ESC (with nothing after it)
// stops it and the stop is reported.
TEST(ConsoleAtATerminalTest, F5RunsGoAndEscStopsTheRun) {
  PtyProgram program({});
  ASSERT_TRUE(program.WaitForPrompt());
  program.Type("\x1b[15~");
  ASSERT_TRUE(program.WaitUntil([&] {
    return program.screen().Row(program.screen().rows() - 1).find("ターゲット実行中") !=
           std::string::npos;
  })) << program.screen().Dump();
  program.Type("\x1b");
  ASSERT_TRUE(program.WaitForText("強制ブレーク")) << program.screen().Dump();
  ASSERT_TRUE(program.WaitForPrompt()) << program.screen().Dump();
  int pc_row = program.screen().FindRow("    PC:");
  ASSERT_GE(pc_row, 0) << program.screen().Dump();
  EXPECT_EQ(program.screen().Row(pc_row).find("PC:00400000"), std::string::npos);
}

// ^C is the engine's break key: it ends a long listing, and the program goes on.
TEST(ConsoleAtATerminalTest, CtrlCEndsAListingAndTheProgramGoesOn) {
  PtyProgram program({});
  ASSERT_TRUE(program.WaitForPrompt());
  // 65536 lines of the board's RAM: the break comes long before their end.
  program.Type("D 100000,1FFFFF\r");
  ASSERT_TRUE(program.WaitForText("  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00"))
      << program.screen().Dump();
  program.Type("\x03");
  ASSERT_TRUE(program.WaitForPrompt()) << program.screen().Dump();
  // The last line is a dump line far from the end of the range.
  std::string last = program.screen().Row(program.screen().cursor_row() - 1);
  EXPECT_EQ(last.substr(8), "  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  ................")
      << last;
  EXPECT_LT(last.substr(0, 8), "001FFFF0") << last;
  program.Type("VER\r");
  const TerminalModel& screen = program.screen();
  ASSERT_TRUE(program.WaitUntil([&] {
    return screen.cursor_visible() && screen.Row(screen.cursor_row()) == ">" &&
           screen.Row(screen.cursor_row() - 2).rfind("ROM: Ver", 0) == 0;
  })) << screen.Dump();
  EXPECT_EQ(program.WaitForExit(200), -1);  // still running
}

// A listing longer than the console stops at the paging prompt; ^C there ends the listing and
// the program goes on.
TEST(ConsoleAtATerminalTest, CtrlCAtThePagingPromptEndsTheListing) {
  PtyProgram program({});
  ASSERT_TRUE(program.WaitForPrompt());
  std::string definition = "{Z_LONG\r";
  for (int i = 1; i <= 200; ++i) definition += "D " + std::to_string(i) + "\r";
  program.Type(definition + "}\r");
  ASSERT_TRUE(program.WaitForPrompt()) << program.screen().Dump();
  program.Type("MLIST Z_LONG\r");
  ASSERT_TRUE(program.WaitForText("中断：＾Ｃキー，継続：その他のキー")) << program.screen().Dump();
  ASSERT_TRUE(program.WaitForText("D 1")) << program.screen().Dump();
  program.Type("\x03");
  ASSERT_TRUE(program.WaitForPrompt()) << program.screen().Dump();
  const TerminalModel& screen = program.screen();
  for (int row = 0; row < screen.cursor_row(); ++row)
    EXPECT_NE(screen.Row(row), "D 200") << screen.Dump();
  program.Type("VER\r");
  ASSERT_TRUE(program.WaitUntil([&] {
    return screen.Row(screen.cursor_row()) == ">" &&
           screen.Row(screen.cursor_row() - 2).rfind("ROM: Ver", 0) == 0;
  })) << screen.Dump();
}

// Typed UTF-8 reaches the engine as CP932 and its output is painted as UTF-8; a character
// without a CP932 form is refused with a beep and typed nowhere.
TEST(ConsoleAtATerminalTest, JapaneseTextGoesInAndComesOutAndAnEmojiIsRefused) {
  PtyProgram program({});
  ASSERT_TRUE(program.WaitForPrompt());
  program.Type("PRINTF '日本語ｶﾅ\\n'\r");
  ASSERT_TRUE(program.WaitUntil([&] {
    return program.screen().FindRow("日本語ｶﾅ") >= 0 &&
           program.screen().Row(program.screen().FindRow("日本語ｶﾅ") + 1) == "日本語ｶﾅ";
  })) << program.screen().Dump();
  ASSERT_TRUE(program.WaitForPrompt());
  int bells = program.screen().bells();
  program.Type(
      "PRINTF 'a\xf0\x9f\x98\x80"
      "b\\n'\r");
  ASSERT_TRUE(program.WaitForText("PRINTF 'ab\\n'")) << program.screen().Dump();
  ASSERT_TRUE(program.WaitForPrompt());
  int echo = program.screen().FindRow("PRINTF 'ab\\n'");
  EXPECT_EQ(program.screen().Row(echo + 1), "ab");
  EXPECT_GT(program.screen().bells(), bells);
}

// The screen's attributes in the terminal's colours: code 3 (attribute 96) inverted, code 6
// (attribute 3) in the highlight colour, the rest plain.
TEST(ConsoleAtATerminalTest, AttributesAreShownInColour) {
  PtyProgram program({});
  ASSERT_TRUE(program.WaitForPrompt());
  program.Type("PRINTF 'A\\377\\003X\\376Y\\377\\006H\\376Z\\n'\r");
  ASSERT_TRUE(program.WaitForText("AXYHZ")) << program.screen().Dump();
  int row = program.screen().FindRow("AXYHZ");
  ASSERT_EQ(program.screen().Row(row), "AXYHZ");
  const TerminalModel& s = program.screen();
  EXPECT_FALSE(s.ReverseAt(row, 0));
  EXPECT_TRUE(s.ReverseAt(row, 1));
  EXPECT_FALSE(s.ReverseAt(row, 2));
  EXPECT_FALSE(s.ReverseAt(row, 3));
  EXPECT_EQ(s.ForegroundAt(row, 3), 36);
  EXPECT_EQ(s.ForegroundAt(row, 4), 39);
  EXPECT_FALSE(s.ReverseAt(row, 4));
}

// Lines the engine rewrites in place (PI ,/C) are painted as they come; the console follows
// the terminal's size at the start and after a resize.
TEST(ConsoleAtATerminalTest, InPlaceLinesShowAndTheConsoleFollowsTheTerminalSize) {
  PtyProgram::Options options;
  options.rows = 20;
  options.columns = 60;
  PtyProgram program(options);
  ASSERT_TRUE(program.WaitForPrompt());
  EXPECT_EQ(program.screen().scroll_bottom(), 18);  // the console: every row but the status bar
  int banner = program.screen().FindRow("VANTREL V850E/MA1 Debugger");
  ASSERT_GE(banner, 0);
  EXPECT_EQ(program.screen().Row(banner).size(), 60u);  // cut at the terminal's width

  program.Type("PIB FFFFF020,/C\r");
  ASSERT_TRUE(program.WaitForText("FFFFF020    00        0000 0000")) << program.screen().Dump();
  program.Type("\x1b");
  ASSERT_TRUE(program.WaitForPrompt());

  program.Resize(30, 100);
  ASSERT_TRUE(program.WaitUntil([&] { return program.screen().scroll_bottom() == 28; }));
  ASSERT_TRUE(program.WaitForText("The VANTREL developers")) << program.screen().Dump();
  program.Type("VER\r");
  ASSERT_TRUE(program.WaitForPrompt());
  EXPECT_GE(program.screen().FindRow("Copyright (C) 2026 The VANTREL developers"), 0);
}

// Keys typed while a replay file runs are kept, and taken at its end.
TEST(ConsoleAtATerminalTest, KeysTypedDuringAReplayAreTakenWhenItEnds) {
  PtyProgram::Options options;
  options.arguments = {"-KEY", "demo.key"};
  options.files = {{"demo.key", "*TM_MAX 15\rPRMPT #\rVER\r"}};
  PtyProgram program(options);
  ASSERT_TRUE(program.WaitForText(">PRMPT #")) << program.screen().Dump();
  program.Type("PRMPT $\r");
  ASSERT_TRUE(program.WaitForPrompt("$")) << program.screen().Dump();
  int replayed = program.screen().FindRow("#VER");
  int typed = program.screen().FindRow("#PRMPT $");
  ASSERT_GE(replayed, 0) << program.screen().Dump();
  EXPECT_GT(typed, replayed) << program.screen().Dump();
}

// With --code-pane the top third of the terminal shows the code pane's rows as a code window
// shows them, the PC row inverted, then the code window's title row; the console and its scroll
// region lie below them, and the PC row follows a step.
TEST(ConsoleAtATerminalTest, TheCodePaneIsPaintedAboveTheConsoleWhenAskedFor) {
  PtyProgram::Options options;
  options.arguments = {"--code-pane"};
  options.rows = 24;
  PtyProgram program(options);
  ASSERT_TRUE(program.WaitForPrompt()) << program.screen().Dump();
  const TerminalModel& s = program.screen();
  // 23 rows beside the status bar: 7 code rows, the title row, 15 console rows.
  EXPECT_EQ(s.scroll_top(), 8) << s.Dump();
  EXPECT_EQ(s.scroll_bottom(), 22) << s.Dump();
  EXPECT_GE(s.FindRow("VANTREL V850E/MA1 Debugger"), 8) << s.Dump();
  EXPECT_TRUE(s.ReverseAt(7, 0)) << s.Dump();  // the title row

  auto expect_pc_row = [&](const std::string& pc, const std::string& other) {
    int row = s.FindRow(pc + " 0000        NOP");
    ASSERT_GE(row, 0) << s.Dump();
    ASSERT_LT(row, 7) << s.Dump();
    EXPECT_TRUE(s.ReverseAt(row, 0)) << s.Dump();
    int plain = s.FindRow(other + " 0000        NOP");
    ASSERT_GE(plain, 0) << s.Dump();
    ASSERT_LT(plain, 7) << s.Dump();
    EXPECT_FALSE(s.ReverseAt(plain, 0)) << s.Dump();
  };
  expect_pc_row("00400000", "00400002");
  program.Type("T\r");
  ASSERT_TRUE(program.WaitForText("PC:00400002")) << s.Dump();
  ASSERT_TRUE(program.WaitForPrompt()) << s.Dump();
  expect_pc_row("00400002", "00400000");
  EXPECT_GE(s.FindRow("PC:00400002"), 8) << s.Dump();

  // Home takes the input cursor into the code pane: the caret goes to a code row, and a cursor
  // key moves it there.
  program.Type("\x1b[H");
  ASSERT_TRUE(program.WaitUntil([&] { return s.cursor_visible() && s.cursor_row() < 7; }))
      << s.Dump() << s.cursor_row();
  const int code_row = s.cursor_row();
  program.Type("\x1b[B");
  ASSERT_TRUE(program.WaitUntil([&] { return s.cursor_row() == code_row + 1; }))
      << s.Dump() << s.cursor_row();
}

// The rows of the screen that hold `text`.
int RowsHolding(const TerminalModel& screen, std::string_view text) {
  int count = 0;
  for (int row = 0; row < screen.rows(); ++row)
    count += screen.Row(row).find(text) != std::string::npos;
  return count;
}

std::string StatusBar(const TerminalModel& screen) { return screen.Row(screen.rows() - 1); }

// Loads the demo and makes its main an endless loop: G then runs in the foreground (the
// program's system calls are served meanwhile) until ESC stops it.
void LoadTheDemoWithAnEndlessMain(PtyProgram& program) {
  ASSERT_TRUE(program.WaitForPrompt()) << program.screen().Dump();
  program.Type("L demo/demo.elf\r");
  ASSERT_TRUE(program.WaitForText("Complete")) << program.screen().Dump();
  ASSERT_TRUE(program.WaitForPrompt()) << program.screen().Dump();
  program.Type("A 100044\rBR 100044\r\r");
  ASSERT_TRUE(program.WaitForText("00100044 0585                   BR 100044"))
      << program.screen().Dump();
  ASSERT_TRUE(program.WaitForPrompt()) << program.screen().Dump();
}

// The console shows only what the engine wrote into it: at the start no row of the engine's
// first layout (whose code pane held the disassembly at the PC) shows through, with or without
// the code pane above the console.
TEST(ConsoleAtATerminalTest, TheFirstScreenShowsNoCodeRowsInTheConsole) {
  struct Case {
    bool code_pane;
    int console_top;
  };
  for (const Case& c : {Case{false, 0}, Case{true, 8}}) {
    PtyProgram::Options options;
    if (c.code_pane) options.arguments = {"--code-pane"};
    PtyProgram program(options);
    ASSERT_TRUE(program.WaitForPrompt()) << program.screen().Dump();
    const TerminalModel& s = program.screen();
    ASSERT_EQ(s.scroll_top(), c.console_top) << s.Dump();
    ASSERT_GT(s.FindRow("VANTREL V850E/MA1 Debugger"), c.console_top) << s.Dump();
    for (int row = c.console_top; row < s.rows(); ++row)
      EXPECT_EQ(s.Row(row).find("NOP"), std::string::npos) << row << "\n" << s.Dump();
    if (c.code_pane) {
      EXPECT_EQ(s.Row(0), "00400000 0000        NOP") << s.Dump();
    }
  }
}

// L alone asks before it loads the same file again, and waits for the answer while heartbeats
// come and go; the answer is echoed, and only Y loads.
TEST(ConsoleAtATerminalTest, LAloneWaitsForTheAnswerToItsQuestion) {
  PtyProgram::Options options;
  options.demo = true;
  options.arguments.push_back("-XG");  // as run.sh starts it: a program built by GCC
  PtyProgram program(options);
  ASSERT_TRUE(program.WaitForPrompt()) << program.screen().Dump();
  // By its full name: without a project file a name relative to the current directory would be
  // looked for in the program's directory at the reload.
  program.Type("L " + program.directory() + "/demo/demo.elf\r");
  ASSERT_TRUE(program.WaitForText("Complete")) << program.screen().Dump();
  ASSERT_TRUE(program.WaitForPrompt()) << program.screen().Dump();
  const TerminalModel& s = program.screen();
  auto asking = [&] {
    return s.cursor_visible() && s.Row(s.cursor_row()) == "Sure ? (Y/N)" && s.cursor_column() == 13;
  };
  struct Case {
    char answer;
    int loads;  // "Complete" rows afterwards
  };
  for (const Case& c : {Case{'n', 1}, Case{'y', 2}}) {
    program.Type("L\r");
    ASSERT_TRUE(program.WaitUntil(asking)) << c.answer << "\n" << s.Dump();
    program.Drain(1000);  // some 18 heartbeats
    ASSERT_TRUE(asking()) << c.answer << "\n" << s.Dump();
    program.Type(std::string(1, c.answer));
    ASSERT_TRUE(program.WaitForPrompt()) << c.answer << "\n" << s.Dump();
    EXPECT_EQ(RowsHolding(s, std::string("Sure ? (Y/N) ") + c.answer), 1) << s.Dump();
    EXPECT_EQ(RowsHolding(s, "Complete"), c.loads) << c.answer << "\n" << s.Dump();
  }
}

// The code pane's breakpoint row is underlined, as the code window draws a line under it; the
// rows around it are not, and the PC row stays inverted.
TEST(ConsoleAtATerminalTest, ABreakpointRowOfTheCodePaneIsUnderlined) {
  PtyProgram::Options options;
  options.arguments = {"--code-pane"};
  PtyProgram program(options);
  ASSERT_TRUE(program.WaitForPrompt()) << program.screen().Dump();
  const TerminalModel& s = program.screen();
  const int marked = s.FindRow("00400004 0000        NOP");
  ASSERT_TRUE(marked >= 0 && marked < 7) << s.Dump();
  ASSERT_FALSE(s.UnderlineAt(marked, 0)) << s.Dump();
  program.Type("BP 400004\r");
  ASSERT_TRUE(program.WaitUntil([&] { return s.UnderlineAt(marked, 0); })) << s.Dump();
  EXPECT_TRUE(s.UnderlineAt(marked, 20)) << s.Dump();
  EXPECT_TRUE(s.UnderlineAt(marked, 79)) << s.Dump();  // the line goes under the whole row
  EXPECT_FALSE(s.UnderlineAt(marked - 1, 0)) << s.Dump();
  EXPECT_FALSE(s.UnderlineAt(marked + 1, 0)) << s.Dump();
  const int pc = s.FindRow("00400000 0000        NOP");
  EXPECT_TRUE(s.ReverseAt(pc, 0)) << s.Dump();
  EXPECT_FALSE(s.UnderlineAt(pc, 0)) << s.Dump();
}

// After a resize the whole screen is painted again from the engine's screen at the new size:
// the code pane has its new height and only code in it, and the console's rows are the end of
// the scroll-back, from the dump down to the step's lines and the prompt on the last row,
// shrinking and growing alike.
TEST(ConsoleAtATerminalTest, AResizeRepaintsEveryRowAndKeepsTheScrollBack) {
  PtyProgram::Options options;
  options.arguments = {"--code-pane"};
  options.rows = 40;
  options.columns = 120;
  PtyProgram program(options);
  ASSERT_TRUE(program.WaitForPrompt()) << program.screen().Dump();
  program.Type("D 0,1FF\r");
  ASSERT_TRUE(program.WaitForText("000001F0  00")) << program.screen().Dump();
  ASSERT_TRUE(program.WaitForPrompt()) << program.screen().Dump();
  program.Type("T\r");
  ASSERT_TRUE(program.WaitForText("PC:00400002")) << program.screen().Dump();
  ASSERT_TRUE(program.WaitForPrompt()) << program.screen().Dump();

  const TerminalModel& s = program.screen();
  // A layout of `code_rows` code rows, the title row, and the console down to `prompt_row`.
  auto laid_out = [&](int code_rows, int prompt_row) {
    return s.ReverseAt(code_rows, 0) && s.scroll_top() == code_rows + 1 &&
           s.Row(prompt_row) == ">" && s.cursor_row() == prompt_row;
  };
  auto expect_rows = [&](int code_rows, int prompt_row) {
    for (int row = 0; row < code_rows; ++row)
      EXPECT_NE(s.Row(row).find(" 0000        NOP"), std::string::npos) << row << "\n" << s.Dump();
    EXPECT_EQ(s.Row(prompt_row - 1), "        NOP") << s.Dump();
    EXPECT_EQ(s.Row(prompt_row - 2), "    PC:00400002") << s.Dump();
    EXPECT_EQ(s.Row(prompt_row - 3).rfind("R24-31:", 0), 0u) << s.Dump();
    EXPECT_EQ(s.Row(prompt_row - 8).rfind("       R0 / R8", 0), 0u) << s.Dump();
    EXPECT_EQ(s.Row(prompt_row - 9), ">T") << s.Dump();
    int address = 0x1F0;
    for (int row = prompt_row - 10; row > code_rows; --row, address -= 0x10) {
      char line[16];
      std::snprintf(line, sizeof line, "%08X  00", address);
      EXPECT_EQ(s.Row(row).rfind(line, 0), 0u) << row << "\n" << s.Dump();
    }
  };
  // 120x40: 13 code rows, the console on rows 14 to 38. 80x24: 7 code rows, the console on
  // rows 8 to 22.
  ASSERT_TRUE(laid_out(13, 38)) << s.Dump();
  program.Resize(24, 80);
  ASSERT_TRUE(program.WaitUntil([&] { return laid_out(7, 22); })) << s.Dump();
  program.Drain(200);
  expect_rows(7, 22);
  program.Resize(40, 120);
  ASSERT_TRUE(program.WaitUntil([&] { return laid_out(13, 38); })) << s.Dump();
  program.Drain(200);
  expect_rows(13, 38);
}

// ^C does not stop a running target (ESC does): while the target runs the status bar keeps
// saying so, longer than a status message shows, and a line typed meanwhile runs once ESC has
// stopped the target.
TEST(ConsoleAtATerminalTest, CtrlCDuringARunKeepsTheStatusTrueAndTheTypedLines) {
  PtyProgram::Options options;
  options.demo = true;
  options.arguments.push_back("-XG");  // as run.sh starts it: a program built by GCC
  PtyProgram program(options);
  LoadTheDemoWithAnEndlessMain(program);
  const TerminalModel& s = program.screen();
  program.Type("G\r");
  ASSERT_TRUE(program.WaitUntil([&] {
    return StatusBar(s).find("ターゲット実行中") != std::string::npos;
  })) << s.Dump();
  program.Type("\x03");
  program.Drain(50 * 55 + 1000);  // beyond the 50 heartbeats a status message shows for
  EXPECT_NE(StatusBar(s).find("ターゲット実行中"), std::string::npos) << s.Dump();
  program.Type("PRMPT $\r");
  program.Drain(300);
  EXPECT_NE(StatusBar(s).find("ターゲット実行中"), std::string::npos) << s.Dump();
  program.Type("\x1b");
  ASSERT_TRUE(program.WaitUntil([&] {
    return StatusBar(s).find("強制ブレーク") != std::string::npos;
  })) << s.Dump();
  EXPECT_TRUE(program.WaitForPrompt("$")) << s.Dump();
}

// A program without the system-call entry runs in the background, and a second program loaded
// after another one ran does so as it does at the first load: the status bar says that it runs,
// ESC stops it, and it has done what it does. run_prog in scenario 1 calls _marker five times and
// then loops at _done, as GDB's simulator shows it; ESC stops it somewhere in that two-instruction
// loop (GDB's breakpoint stops at its first one, 0x10003C).
TEST(ConsoleAtATerminalTest, ASecondProgramRunsAsTheFirstLoadOfItRuns) {
  std::ifstream gdb_file(VANTREL_SOURCE_DIR "/tests/fixtures/run/run_prog.gdb-calls.txt");
  const std::string gdb((std::istreambuf_iterator<char>(gdb_file)), {});
  const size_t calls_at = gdb.find("$1 = ");
  const size_t pc_at = gdb.find("$2 = 0x");
  ASSERT_NE(calls_at, std::string::npos) << gdb;
  ASSERT_NE(pc_at, std::string::npos) << gdb;
  const unsigned long gdb_calls = std::stoul(gdb.substr(calls_at + 5));
  const unsigned long gdb_pc = std::stoul(gdb.substr(pc_at + 5), nullptr, 16);
  ASSERT_EQ(gdb_calls, 5u);

  std::ifstream elf(VANTREL_SOURCE_DIR "/tests/fixtures/run/run_prog.elf", std::ios::binary);
  const std::string program_bytes((std::istreambuf_iterator<char>(elf)), {});
  ASSERT_FALSE(program_bytes.empty());

  struct Case {
    const char* name;
    const char* before;        // typed first, line by line
    const char* stop_message;  // on the status bar once `before` has ended (nullptr: none)
  };
  const Case cases[] = {
      {"first load", "", nullptr},
      {"after the demo ran to its end", "L demo/demo.elf\rG\r", "エクセプション・トラップ発生"},
      {"after a breakpoint stop and BC *", "L demo/demo.elf\rBP hanoi\rG\r", "ﾌﾞﾚｰｸ No.= 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyProgram::Options options;
    options.demo = true;
    options.arguments.push_back("-XG");
    options.files = {{"demo/run_prog.elf", program_bytes}};
    PtyProgram program(options);
    const TerminalModel& s = program.screen();
    ASSERT_TRUE(program.WaitForPrompt()) << s.Dump();
    if (c.stop_message) {
      program.Type(c.before);
      ASSERT_TRUE(program.WaitUntil([&] {
        return StatusBar(s).find(c.stop_message) != std::string::npos;
      })) << s.Dump();
      ASSERT_TRUE(program.WaitForPrompt()) << s.Dump();
      program.Type("BC *\r");
      ASSERT_TRUE(program.WaitForText(">BC *")) << s.Dump();
      ASSERT_TRUE(program.WaitForPrompt()) << s.Dump();
    }
    // Named in full: the demo's load made its own directory the project directory.
    program.Type("L " + program.directory() + "/demo/run_prog.elf\rED 100040,1\rDD 100040,100047\r");
    ASSERT_TRUE(program.WaitForText("00100040  00000001 00000000")) << s.Dump();
    ASSERT_TRUE(program.WaitForPrompt()) << s.Dump();
    ASSERT_EQ(StatusBar(s).find("ターゲット実行中"), std::string::npos) << s.Dump();

    program.Type("G\r");
    ASSERT_TRUE(program.WaitUntil([&] {
      return StatusBar(s).find("ターゲット実行中") != std::string::npos;
    })) << s.Dump();
    program.Type("\x1b");
    ASSERT_TRUE(program.WaitUntil([&] {
      return StatusBar(s).find("強制ブレーク") != std::string::npos;
    })) << s.Dump();
    ASSERT_TRUE(program.WaitForPrompt()) << s.Dump();

    program.Type("? _pc\r");
    ASSERT_TRUE(program.WaitForText("(uint ) ")) << s.Dump();
    const std::string pc_row = s.Row(s.FindRow("(uint ) "));
    const size_t hex = pc_row.find("(0x");
    ASSERT_NE(hex, std::string::npos) << pc_row;
    const unsigned long pc = std::stoul(pc_row.substr(hex + 3), nullptr, 16);
    EXPECT_TRUE(pc == gdb_pc || pc == gdb_pc + 2) << pc_row;
    ASSERT_TRUE(program.WaitForPrompt()) << s.Dump();

    program.Type("DD 100044,100047\r");
    ASSERT_TRUE(program.WaitForText("00100044  ")) << s.Dump();
    char calls[32];
    std::snprintf(calls, sizeof calls, "00100044  %08lX", gdb_calls);
    EXPECT_GE(s.FindRow(calls), 0) << s.Dump();
  }
}

// Keys typed before the program put the terminal into its raw mode (while run.sh checks the
// build) went through the terminal's line discipline, which made each Enter a line feed; they
// reach the engine as typed, line by line.
TEST(ConsoleAtATerminalTest, KeysTypedBeforeTheRawModeAreKeptAsTyped) {
  PtyProgram::Options options;
  options.typed_before_start = "PRMPT $\rVER\r";
  PtyProgram program(options);
  ASSERT_TRUE(program.WaitForText("$VER")) << program.screen().Dump();
  ASSERT_TRUE(program.WaitForPrompt("$")) << program.screen().Dump();
  // The terminal's line discipline read them: it echoed them before the first paint.
  const std::string& out = program.output();
  ASSERT_LT(out.find("PRMPT $\r\nVER\r\n"), out.find("\x1b[")) << out;
  EXPECT_GE(program.screen().FindRow(">PRMPT $"), 0) << program.screen().Dump();
}

// A source file in UTF-8 is shown in its characters, a character without a CP932 form as the
// geta mark.
TEST(ConsoleAtATerminalTest, AUtf8SourceFileIsShownInItsCharacters) {
  std::ifstream original(VANTREL_SOURCE_DIR "/run/demo/demo_math.c", std::ios::binary);
  std::string source((std::istreambuf_iterator<char>(original)), {});
  ASSERT_EQ(source.rfind("/*", 0), 0u) << source;
  source.replace(0, source.find('\n'), "/* 再帰の例: factorial と hanoi (한) */");
  PtyProgram::Options options;
  options.arguments = {"--code-pane"};
  options.demo = true;
  options.arguments.push_back("-XG");  // as run.sh starts it: a program built by GCC
  options.files = {{"demo/demo_math.c", source}};
  PtyProgram program(options);
  ASSERT_TRUE(program.WaitForPrompt()) << program.screen().Dump();
  program.Type("L demo/demo.elf\r");
  ASSERT_TRUE(program.WaitForText("Complete")) << program.screen().Dump();
  ASSERT_TRUE(program.WaitForPrompt()) << program.screen().Dump();
  program.Type("V .DEMO_MATH.C:1\r");
  ASSERT_TRUE(program.WaitForText("0002|#include \"demo.h\"")) << program.screen().Dump();
  EXPECT_EQ(program.screen().Row(0), "0001|/* 再帰の例: factorial と hanoi (〓) */")
      << program.screen().Dump();
}

// Without the code pane each stop at a source line prints that line: the breakpoint's stop and
// a source-line step.
TEST(ConsoleAtATerminalTest, WithoutTheCodePaneAStopPrintsItsSourceLine) {
  PtyProgram::Options options;
  options.demo = true;
  options.arguments.push_back("-XG");  // as run.sh starts it: a program built by GCC
  PtyProgram program(options);
  ASSERT_TRUE(program.WaitForPrompt()) << program.screen().Dump();
  program.Type("L demo/demo.elf\rBP hanoi\rG\r");
  ASSERT_TRUE(program.WaitForText("hanoi(disks=4,from=1,to=3,via=2)")) << program.screen().Dump();
  ASSERT_TRUE(program.WaitForPrompt()) << program.screen().Dump();
  const TerminalModel& s = program.screen();
  const int stop = s.FindRow("DEMO_MATH.C:0011:int hanoi(int disks, int from, int to, int via) {");
  ASSERT_GE(stop, 0) << s.Dump();
  EXPECT_EQ(s.Row(stop - 1), "hanoi(disks=4,from=1,to=3,via=2)") << s.Dump();
  program.Type("V\rT\r");  // source mode, then a source-line step
  ASSERT_TRUE(program.WaitForText("DEMO_MATH.C:0012:  if (disks == 0) return 0;")) << s.Dump();
}

}  // namespace
