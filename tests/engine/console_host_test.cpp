// The engine under the headless window side, and the vantrel-console program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/coroutine.h"
#include "engine/messages.h"
#include "system/system_initializer.h"
#include "engine/settings/settings.h"
#include "tests/support/recording_host.h"
#include "platform/clock.h"
#include "tests/support/scratch_directory.h"

namespace {

class ConsoleHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDefaultServices();
    ResetModuleState();
    ExitRequest = 0;
  }
  void TearDown() override { DestroyEngineCoroutine(); }
  vplatform::VirtualClock clock_;
  vplatform::ScopedClock scoped_{&clock_};
};

TEST_F(ConsoleHostTest, StartsPrintsTheBannerAndWaitsAtThePrompt) {
  RecordingHost host;
  host.Start({"", "-TAB 4"});
  EXPECT_TRUE(host.AtCommandLine());
  std::string out = host.TakeOutput();
  EXPECT_EQ(out.rfind("\n\nVANTREL", 0), 0u) << out;
  EXPECT_EQ(out.back(), '>');
  EXPECT_EQ(TabSize, 4);
  EXPECT_TRUE(host.error_boxes().empty());
}

TEST_F(ConsoleHostTest, UnknownCommandReportsTheErrorAndThePromptReturns) {
  RecordingHost host;
  host.Start({});
  host.TakeOutput();
  host.TypeText("JUNK\n");  // no keyword is a prefix of it (FOO would be the F command)
  EXPECT_EQ(host.TakeOutput(), "JUNK\n コマンド エラー\n>");
  host.TypeText("\n");
  EXPECT_EQ(host.TakeOutput(), "\n>");
  EXPECT_TRUE(host.AtCommandLine());
}

TEST_F(ConsoleHostTest, BadOptionShowsTheErrorBoxAndStartUpContinues) {
  RecordingHost host;
  host.Start({"", "-TAB 2 -BPS 4800 -Q"});
  ASSERT_EQ(host.error_boxes().size(), 1u);
  EXPECT_EQ(host.error_boxes()[0], "不正なオプション指定 : -BPS 4800 -Q");
  EXPECT_TRUE(host.AtCommandLine());
  EXPECT_EQ(SetupOnExitOption, 0);
  EXPECT_EQ(TabSize, 2);
}

TEST_F(ConsoleHostTest, ProgramNameOnTheCommandLineIsKeptForTheLoad) {
  RecordingHost host;
  host.Start({"", "Demo/App.ELF"});
  EXPECT_EQ(AutoLoadProgram, 1);
  EXPECT_STREQ(LoadNameBuffer, "Demo/App.ELF");
  EXPECT_EQ(SymbolAreaSize, 4u);  // 65536 bytes: one page, raised to four
}

// Runs the console program in `dir` with `input` on its standard input, connected to the
// built-in simulated board with the run set-up's board configuration file.
std::string RunConsole(const std::string& input, int& status, const std::string& dir) {
  { std::ofstream(dir + "/input.txt", std::ios::binary) << input; }
  std::string command = "cd '" + dir +
                        "' && cp -n '" VANTREL_SOURCE_DIR
                        "/run/ZVNZ850UZO1C.CFG' . && ZVNDRV_COM1=sim " VANTREL_CONSOLE_PATH
                        " < input.txt 2>&1";
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  status = pclose(p);
  return out;
}

class ConsoleProgramTest : public ::testing::Test {
 protected:
  std::string Run(const std::string& input) {
    int status = -1;
    std::string out = RunConsole(input, status, dir_.path());
    EXPECT_EQ(status, 0) << out;
    return out;
  }
  vtest::ScratchDirectory dir_{vtest::ScratchDirectory::kStayHere, "vantrel_console"};
};

TEST_F(ConsoleProgramTest, WithNoInputPrintsTheBannerAndExitsZero) {
  std::string out = Run("");
  EXPECT_NE(out.find("VANTREL"), std::string::npos) << out;
  EXPECT_NE(out.find('>'), std::string::npos) << out;
}

TEST_F(ConsoleProgramTest, VersionTimeAndAnUnknownCommand) {
  std::string out = Run("VER\nTIME\nJUNK\nVER\n");
  // The banner twice more (VER), the time stamp, the error and the prompt back.
  size_t banners = 0;
  for (size_t at = out.find("VANTREL V850E/MA1 Debugger"); at != std::string::npos;
       at = out.find("VANTREL V850E/MA1 Debugger", at + 1))
    ++banners;
  EXPECT_EQ(banners, 3u) << out;
  EXPECT_NE(out.find("(LapTime= 0.000 sec)"), std::string::npos) << out;
  EXPECT_NE(out.find("JUNK\n コマンド エラー\n>"), std::string::npos) << out;
}

TEST_F(ConsoleProgramTest, MacroDefinedListedAndRunWithPrintf) {
  std::string out = Run("{SHOW\nPRINTF 'v=&x/&d\\n', 1A, _26\n}\nMLIST\nSHOW\n");
  EXPECT_NE(out.find("\nSHOW\n"), std::string::npos) << out;  // the MLIST line
  EXPECT_NE(out.find("v=1A/26"), std::string::npos) << out;
}

TEST_F(ConsoleProgramTest, CommandsFromAFileRun) {
  dir_.WriteFile("cmds.mcr", "PRMPT #\r\nVER\r\n");
  std::string out = Run("<cmds.mcr\n");
  EXPECT_NE(out.find("#VER"), std::string::npos) << out;
}

// A recall that finds nothing ("!!" with an empty history, "!" with a prefix no line has)
// leaves an empty line: the lines after it still run, from the pipe as from a '<' file.
TEST_F(ConsoleProgramTest, FailedRecallDoesNotSwallowTheLinesAfterIt) {
  ASSERT_FALSE(std::ifstream(dir_.PathOf("ZVNZ850UZO1C.DAT")).good()) << "the history is empty";
  std::string out = Run("!!\n!NOSUCH\nVER\n");
  size_t banners = 0;
  for (size_t at = out.find("VANTREL V850E/MA1 Debugger"); at != std::string::npos;
       at = out.find("VANTREL V850E/MA1 Debugger", at + 1))
    ++banners;
  EXPECT_EQ(banners, 2u) << out;  // the start and VER
  { dir_.WriteFile("after.mcr", "!NOSUCH\r\nPRMPT #\r\nVER\r\n"); }
  out = Run("<after.mcr\n");
  EXPECT_NE(out.find("#VER"), std::string::npos) << out;
}

TEST_F(ConsoleProgramTest, HistorySurvivesARestartThroughTheStateFile) {
  Run("PRMPT $\n");
  EXPECT_TRUE(std::ifstream(dir_.PathOf("ZVNZ850UZO1C.DAT")).good());
  EXPECT_TRUE(std::ifstream(dir_.PathOf("Memo.VN")).good());
  // "!!" puts the previous session's last line into the editor; Enter then runs it.
  std::string out = Run("!!\n\n");
  EXPECT_NE(out.find("PRMPT $"), std::string::npos) << out;
  EXPECT_NE(out.find("\n$"), std::string::npos) << out;
}

}  // namespace
