// vantrel-console on pipes: its input converted and typed line by line, its output a stream of
// lines, and key replays, on the built-in simulated board.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/scratch_directory.h"

namespace {

struct PipedRun {
  std::string out;   // standard output
  std::string err;   // standard error
  std::string file;  // the file named by `keep`, as the program left it
  std::string both;  // standard output and error in one file (RunDemoPiped)
  int status = -1;
};

// Runs the program in a scratch directory holding the run set-up's board configuration file
// and `files`, with `input` on its standard input.
PipedRun RunPiped(const std::string& input, const std::string& arguments = "",
                  const std::vector<std::pair<std::string, std::string>>& files = {},
                  const std::string& keep = "") {
  vtest::ScratchDirectory dir(vtest::ScratchDirectory::kStayHere, "vantrel_pipe");
  dir.CopyRunConfiguration();
  for (const auto& [name, bytes] : files) dir.WriteFile(name, bytes);
  dir.WriteFile("input.txt", input);
  std::string command = "cd '" + dir.path() + "' && ZVNDRV_COM1=sim " VANTREL_CONSOLE_PATH " " +
                        arguments + " < input.txt > stdout.log 2> stderr.log";
  PipedRun run;
  run.status = std::system(command.c_str());
  run.out = dir.ReadFile("stdout.log");
  run.err = dir.ReadFile("stderr.log");
  if (!keep.empty()) run.file = dir.ReadFile(keep);
  return run;
}

// Runs the program as run.sh starts it (with the tool-chain option -XG of programs built by
// GCC) with the run set-up's demo beside it ("demo/", as in run/), twice: with its standard
// output and error apart, and with both in one file (as 2>&1 has them).
PipedRun RunDemoPiped(const std::string& input) {
  vtest::ScratchDirectory dir(vtest::ScratchDirectory::kStayHere, "vantrel_pipe");
  dir.CopyRunConfiguration();
  dir.CopyRunDemo();
  dir.WriteFile("input.txt", input);
  const std::string start =
      "cd '" + dir.path() + "' && ZVNDRV_COM1=sim " VANTREL_CONSOLE_PATH " -XG";
  PipedRun run;
  run.status = std::system((start + " < input.txt > stdout.log 2> stderr.log").c_str());
  run.out = dir.ReadFile("stdout.log");
  run.err = dir.ReadFile("stderr.log");
  if (std::system((start + " < input.txt > both.log 2>&1").c_str()) != 0) run.status = -1;
  run.both = dir.ReadFile("both.log");
  return run;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(ConsoleOnAPipeTest, JapaneseTextIsCp932InsideAndUtf8Outside) {
  PipedRun run =
      RunPiped("PRINTF '日本語ｶﾅ\\n'\n>JAPANESE.TXT\nPRINTF '漢字'\n>\n", "", {}, "JAPANESE.TXT");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find(">PRINTF '日本語ｶﾅ\\n'\n日本語ｶﾅ\n>"), std::string::npos) << run.out;
  // The engine's own bytes, as its output redirection writes them: CP932.
  EXPECT_NE(run.file.find("\x8A\xBF\x8E\x9A"), std::string::npos) << run.file;
  EXPECT_EQ(run.file.find("漢字"), std::string::npos) << run.file;
}

TEST(ConsoleOnAPipeTest, ACharacterWithoutACp932FormIsRefusedWithABeep) {
  PipedRun run = RunPiped(
      "PRINTF 'a\xf0\x9f\x98\x80"
      "b\xed\x95\x9c"
      "c\\n'\n");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find(">PRINTF 'abc\\n'\nabc\n>"), std::string::npos) << run.out;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\a'), 2) << run.err;
}

// The same-line readings of PI ,/C are written to the screen only; on a pipe the line is
// written out once the reading loop has ended.
TEST(ConsoleOnAPipeTest, ALineRewrittenInPlaceIsWrittenOutWhenItSettles) {
  PipedRun run = RunPiped(
      "PIB FFFFF020,/C\n\x1b"
      "VER\n");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find(">PIB FFFFF020,/C\naddress  : data     : bit data\n"
                         "FFFFF020    00        0000 0000\n>VER\n"),
            std::string::npos)
      << run.out;
}

TEST(ConsoleOnAPipeTest, NoColoursOnAPipe) {
  PipedRun run = RunPiped("PRINTF 'A\\377\\003X\\376Y\\377\\006H\\376Z\\n'\n");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("\nAXYHZ\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
}

// A replay with waits runs to its end with standard input at its end.
TEST(ConsoleOnAPipeTest, AReplayWithWaitsRunsToItsEndWhenInputHasEnded) {
  PipedRun run = RunPiped("", "-KEY demo.key", {{"demo.key", "*TM_MAX 3\rPRMPT #\rVER\r"}});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find(">PRMPT #\n#VER\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(run.out.size() - 2), "#\n") << run.out;
}

// Piped keys that are there while the replay runs are taken when it has ended.
TEST(ConsoleOnAPipeTest, KeysTypedDuringAReplayAreTakenWhenItEnds) {
  PipedRun run =
      RunPiped("PRMPT $\nTIME\n", "-KEY demo.key", {{"demo.key", "*TM_MAX 3\rPRMPT #\rVER\r"}});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  size_t replayed = run.out.find("#VER\n");
  size_t typed = run.out.find("#PRMPT $\n");
  ASSERT_NE(replayed, std::string::npos) << run.out;
  ASSERT_NE(typed, std::string::npos) << run.out;
  EXPECT_LT(replayed, typed) << run.out;
  EXPECT_NE(run.out.find("$TIME\n"), std::string::npos) << run.out;
}

// With --code-pane the code pane's rows follow every stop as a block of text, the PC row marked;
// without it the console stays plain, and the option never reaches the engine's command tail.
TEST(ConsoleOnAPipeTest, TheCodePaneFollowsThePcOnlyWhenAskedFor) {
  PipedRun with = RunPiped("T\nT\n", "--code-pane");
  ASSERT_EQ(with.status, 0) << with.out << with.err;
  EXPECT_EQ(with.err.find("--code-pane"), std::string::npos) << with.err;
  // One block after the start and one after each step (the PC on a fresh row each time).
  std::vector<std::string> pc_rows;
  for (size_t at = with.out.find("---- code ----\n"); at != std::string::npos;
       at = with.out.find("---- code ----\n", at + 1)) {
    size_t end = with.out.find("--------------\n", at);
    ASSERT_NE(end, std::string::npos) << with.out;
    const std::string block = with.out.substr(at, end - at);
    size_t pc = block.find("\n=>");
    ASSERT_NE(pc, std::string::npos) << block;
    pc_rows.push_back(block.substr(pc + 3, 8));
    EXPECT_EQ(block.find("\n=>", pc + 1), std::string::npos) << block;  // one PC row
  }
  EXPECT_EQ(pc_rows, (std::vector<std::string>{"00400000", "00400002", "00400004"})) << with.out;
  // Each step's block comes after that step's register display, and the prompt follows it.
  size_t step = with.out.find("PC:00400002");
  ASSERT_NE(step, std::string::npos) << with.out;
  EXPECT_LT(step, with.out.find("=>00400002")) << with.out;
  EXPECT_NE(with.out.find("--------------\n>T\n"), std::string::npos) << with.out;

  PipedRun plain = RunPiped("T\nT\n");
  ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
  EXPECT_NE(plain.out.find("PC:00400004"), std::string::npos) << plain.out;
  EXPECT_EQ(plain.out.find("---- code ----"), std::string::npos) << plain.out;
  EXPECT_EQ(plain.out.find("=>"), std::string::npos) << plain.out;
}

// The run set-up's project file gives the engine a symbol area for programs of 60 modules and
// 2,400 functions with their debugging information: LS of one loads it whole, where the engine's
// default area (without the project file) is full.
TEST(ConsoleOnAPipeTest, TheRunSetUpHoldsTheSymbolsOfALargeProgram) {
  std::ifstream project(VANTREL_SOURCE_DIR "/run/ZVNZ850UZO1C.JPJ", std::ios::binary);
  const std::string project_file((std::istreambuf_iterator<char>(project)), {});
  ASSERT_NE(project_file.find("%OPT\r\n-B "), std::string::npos);
  const std::string input =
      "LS " VANTREL_SOURCE_DIR "/tests/fixtures/programs/large/large.elf\nX _m59_f39\n";
  constexpr const char* kAreaFull = "デバッグ情報領域がいっぱいです";
  PipedRun run = RunPiped(input, "", {{"ZVNZ850UZO1C.JPJ", project_file}});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find(kAreaFull), std::string::npos) << run.out.substr(0, 2000);
  EXPECT_NE(run.out.find("\rComplete"), std::string::npos) << run.out.substr(0, 2000);
  // The last module's last function (its address as the linker gave it).
  EXPECT_NE(run.out.find("\n0017EB20 _m59_f39"), std::string::npos) << run.out.substr(0, 2000);
  run = RunPiped(input);
  EXPECT_NE(run.out.find(kAreaFull), std::string::npos) << run.out.substr(0, 2000);
}

// The session's output ends with EXIT's line: no prompt follows it. Without EXIT the last
// prompt ends the output, with its line ended.
TEST(ConsoleOnAPipeTest, NoPromptAfterExit) {
  PipedRun run = RunPiped("VER\nEXIT\n");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_NE(run.out.find(">VER\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(run.out.size() - 6), ">EXIT\n") << run.out;
  run = RunPiped("VER\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(run.out.size() - 2), ">\n") << run.out;
}

// A write past the file-size limit fails as a file error (WR says so), and the program goes on
// to its end instead of being killed by SIGXFSZ.
TEST(ConsoleOnAPipeTest, AWritePastTheFileSizeLimitFailsWithoutEndingTheProgram) {
  vtest::ScratchDirectory dir(vtest::ScratchDirectory::kStayHere, "vantrel_fsize");
  dir.CopyRunConfiguration();
  dir.WriteFile("input.txt", "WR big.bin,100000,10FFFF\nPRINTF 'still here\\n'\n");
  // ulimit -f counts 512-byte blocks in the shell std::system runs: 8 KB.
  const std::string command = "cd '" + dir.path() + "' && ulimit -f 16 && ZVNDRV_COM1=sim " +
                              VANTREL_CONSOLE_PATH " < input.txt > stdout.log 2> stderr.log";
  const int status = std::system(command.c_str());
  const std::string out = dir.ReadFile("stdout.log");
  ASSERT_TRUE(WIFEXITED(status)) << status << out;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  EXPECT_EQ(out.find("Complete"), std::string::npos) << out;
  EXPECT_NE(out.find("still here"), std::string::npos) << out;
}

// The README's first session piped whole: every line is typed at the prompt, none is eaten by
// a paging prompt (the listing of X is not paged on a pipe), so the breakpoint on hanoi stops
// the first G, K shows the stop, and the second G runs the demo to its end.
TEST(ConsoleOnAPipeTest, TheReadmeSessionPipedWholeStopsInHanoi) {
  PipedRun run = RunDemoPiped("L demo/demo.elf\nX\nBP hanoi\nG\nK\nBC *\nG\n");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out.find("中断"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n00100000 _start\n0010003C _program_end\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\n001F0000 _stack_top\n>BP hanoi\n>G\n"), std::string::npos) << run.out;
  const size_t stop = run.out.find("\n    PC:001006B4\nhanoi(disks=4,from=1,to=3,via=2)\r\n");
  ASSERT_NE(stop, std::string::npos) << run.out;
  EXPECT_LT(run.out.find("factorial(6) = 720"), stop) << run.out;
  EXPECT_NE(run.out.find(">K\n DEMO_MAIN.C :  14 : 001000EA _main+A6()\n"
                         " DEMO_MATH.C :  11 : 001006B4 _hanoi(disks=4,from=1,to=3,via=2)\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\n>BC *\n>G\nhanoi moves for 4 disks: 15\r\ndone\r\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\n    PC:0010003C\nprogram_end()\r\n"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("[ﾌﾞﾚｰｸ No.= 1]"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("[エクセプション・トラップ発生 code=0000005F]"), std::string::npos)
      << run.err;
}

// A status message goes between the lines on its own line: no line of the console is written
// twice around it, on standard output alone or with standard error in the same file.
TEST(ConsoleOnAPipeTest, EachLineIsWrittenOnceAroundAStatusMessage) {
  PipedRun run = RunDemoPiped("L demo/demo.elf\nBP hanoi\nG\nBC *\nG\n");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  for (const std::string* text : {&run.out, &run.both}) {
    EXPECT_EQ(Occurrences(*text, "hanoi(disks=4,from=1,to=3,via=2)"), 1u) << *text;
    EXPECT_EQ(Occurrences(*text, "program_end()"), 1u) << *text;
    EXPECT_NE(text->find("\nprogram_end()\r\n"), std::string::npos) << *text;
  }
  EXPECT_EQ(Occurrences(run.both, "\n[ﾌﾞﾚｰｸ No.= 1]\n"), 1u) << run.both;
  EXPECT_EQ(Occurrences(run.both, "\n[エクセプション・トラップ発生 code=0000005F]\n"), 1u)
      << run.both;
}

// Without the code pane each stop at a source line also prints that line, with its file and
// number.
TEST(ConsoleOnAPipeTest, WithoutTheCodePaneAStopPrintsItsSourceLine) {
  PipedRun run = RunDemoPiped("L demo/demo.elf\nBP hanoi\nG\nV\nT\n");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("hanoi(disks=4,from=1,to=3,via=2)\r\n"
                         "DEMO_MATH.C:0011:int hanoi(int disks, int from, int to, int via) {\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(">T\nDEMO_MATH.C:0012:  if (disks == 0) return 0;\n>"), std::string::npos)
      << run.out;
}

// ESC stops a foreground go: the stop position (registers and the line at the PC) is shown
// twice, once by the go's pass-count loop, which shows it when a break key ended the run, and
// once more by the G command after its run, as both ask for it.
TEST(ConsoleOnAPipeTest, AGoStoppedByEscShowsTheStopPositionTwice) {
  PipedRun run = RunDemoPiped("L demo/demo.elf\nA 100044\nBR 100044\n\nG\n\x1b");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const size_t go = run.out.find("\n>G\n");
  ASSERT_NE(go, std::string::npos) << run.out;
  ASSERT_NE(run.err.find("[強制ブレーク]"), std::string::npos) << run.err;
  const std::string after = run.out.substr(go);
  EXPECT_EQ(Occurrences(after, "\n       R0 / R8  R1 / R9"), 2u) << after;
  EXPECT_EQ(Occurrences(after, "\n    PC:"), 2u) << after;
}

}  // namespace
