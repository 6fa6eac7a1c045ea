// The console program with a project file: extra options from "%OPT", the breakpoint list
// saved at exit and restored at the next start, and the project directory of the file
// commands.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "system/system_initializer.h"
#include "engine/coroutine.h"
#include "engine/settings/settings.h"
#include "engine/shell/state_file.h"
#include "engine/subsystem_hooks.h"
#include "frontend/console/console_project.h"
#include "tests/support/recording_host.h"
#include "platform/clock.h"
#include "tests/frontend/project/project_test_support.h"

namespace projecttest {
namespace {

class ConsoleProjectTest : public ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    InstallDefaultServices();
    EnterScratchDirectory();
    std::filesystem::copy_file(VANTREL_SOURCE_DIR "/run/ZVNZ850UZO1C.CFG", "ZVNZ850UZO1C.CFG");
  }
  void TearDown() override {
    DestroyEngineCoroutine();
    ProjectTest::TearDown();
  }
  // The default project of the run set-up with `section` holding `body`.
  void WriteDefaultProject(int section = -1, const std::string& body = "") {
    std::string image = DefaultProjectImage();
    if (section >= 0) image = ReplaceProjectSection(image, section, body);
    WriteBytes(kProjectFileName, image);
  }
  // Runs vantrel-console here on the built-in board with `input` typed; its output and
  // error output.
  std::string RunConsole(const std::string& input, int* status) {
    WriteBytes("input.txt", input);
    std::string command = "ZVNDRV_COM1=sim " VANTREL_CONSOLE_PATH " < input.txt 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    *status = pclose(pipe);
    return out;
  }
  std::string Run(const std::string& input) {
    int status = -1;
    std::string out = RunConsole(input, &status);
    EXPECT_EQ(status, 0) << out;
    return out;
  }
  vplatform::VirtualClock clock_;
  vplatform::ScopedClock scoped_{&clock_};
};

TEST_F(ConsoleProjectTest, ProjectOptionsGoInFrontOfTheCommandTail) {
  WriteDefaultProject(kSectionOptions, "-TAB 4\r\n-XC\r\n");
  std::strcpy(TextExchangeBuffer, " -TAB 2 ");
  ConsoleProject project([](const std::string&, const std::string&) {});
  ASSERT_TRUE(project.ReadBeforeStart());
  ASSERT_TRUE(project.present());
  EXPECT_STREQ(TextExchangeBuffer, "-TAB 4\r\n-XC  -TAB 2 ");
  RecordingHost host;
  HeadlessHost::StartOptions start;
  start.option_text_ready = true;
  host.Start(start);
  ASSERT_TRUE(host.AtCommandLine());
  EXPECT_EQ(TabSize, 2);  // the command line's option comes later and wins
  EXPECT_EQ(CompilerKind, 1);
  EXPECT_TRUE(host.error_boxes().empty());
}

TEST_F(ConsoleProjectTest, WithoutAProjectFileTheConsoleRunsAndCreatesNone) {
  ConsoleProject project([](const std::string&, const std::string&) {});
  EXPECT_TRUE(project.ReadBeforeStart());
  EXPECT_FALSE(project.present());
  project.ReadAfterStart();
  EXPECT_EQ(project.SaveAtExit(), 0);
  EXPECT_FALSE(std::filesystem::exists(kProjectFileName));
  std::string out = Run("BP 100400\n");
  EXPECT_NE(out.find("VANTREL"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(kProjectFileName));
}

TEST_F(ConsoleProjectTest, BreakpointsAreSavedAtExitAndRestoredAtTheNextStart) {
  WriteDefaultProject();
  const std::string image = ReadBytes(kProjectFileName);
  Run("BP 100400\nBP 100410,3,ECHO %END of it\nBD 2\n");
  std::string saved = ReadBytes(kProjectFileName);
  EXPECT_EQ(SectionBytes(saved, kSectionBreakpoints),
            "%BRK\r\nE 0x100400,1\r\nD 0x100410,3,ECHO %END of it\r\n");
  // Only the breakpoint section changed; the layouts and the "@Current" mark stay.
  EXPECT_EQ(saved, ReplaceProjectSection(image, kSectionBreakpoints,
                                         "E 0x100400,1\r\nD 0x100410,3,ECHO %END of it\r\n"));

  // The next start has the list as its saved text: BL sets the breakpoints again.
  std::string out = Run("BL\n");
  EXPECT_NE(out.find("\n 1  E  00100400"), std::string::npos) << out;
  EXPECT_NE(out.find("\n 2  D  00100410          3 "), std::string::npos) << out;
  EXPECT_NE(out.find(": ECHO %END of it"), std::string::npos) << out;
  EXPECT_EQ(ReadBytes(kProjectFileName), saved);
  // A session that sets none keeps the saved list.
  Run("VER\n");
  EXPECT_EQ(ReadBytes(kProjectFileName), saved);
  // A changed list replaces it.
  Run("BL\nBC 1\nBE *\n");
  EXPECT_EQ(SectionBytes(ReadBytes(kProjectFileName), kSectionBreakpoints),
            "%BRK\r\nE 0x100410,3,ECHO %END of it\r\n");
}

// A project file cut short before "%BRK" and "%END" (at the start of a layout section or in the
// middle of one of its lines): the breakpoints saved at exit come back with BL at the next start.
TEST_F(ConsoleProjectTest, BreakpointsOfAFileCutShortBeforeItsEndComeBack) {
  const std::string image = DefaultProjectImage();
  const size_t user3 = image.find("%USR3\r\n");
  ASSERT_NE(user3, std::string::npos);
  for (const size_t cut : {user3, user3 + 20}) {
    SCOPED_TRACE(cut);
    const std::string cut_image = image.substr(0, cut);
    ASSERT_EQ(cut_image.find("%BRK"), std::string::npos);
    ASSERT_EQ(cut_image.find("%END"), std::string::npos);
    WriteBytes(kProjectFileName, cut_image);
    std::string out = Run("BP 100400\n");
    EXPECT_EQ(out.find("Can't"), std::string::npos) << out;
    const std::string saved = ReadBytes(kProjectFileName);
    EXPECT_EQ(saved.substr(0, cut), cut_image);  // what was there stays
    EXPECT_EQ(SectionBytes(saved, kSectionBreakpoints), "%BRK\r\nE 0x100400,1\r\n");
    out = Run("BL\n");
    EXPECT_NE(out.find("\n 1  E  00100400"), std::string::npos) << out;
    EXPECT_EQ(out.find("コマンド エラー"), std::string::npos) << out;
  }
}

// The new file of a save that was killed before its rename is removed at the next start; one
// of another file's name stays.
TEST_F(ConsoleProjectTest, ATemporaryFileOfAKilledSaveIsRemovedAtTheStart) {
  WriteDefaultProject();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  const std::string pid = std::to_string(child);
  const std::string project_temp = std::string(kProjectFileName) + "." + pid + ".3.tmp";
  const std::string state_temp = std::string(kStateFileName) + "." + pid + ".1.tmp";
  const std::string other_temp = "OTHER.JPJ." + pid + ".3.tmp";
  for (const std::string& name : {project_temp, state_temp, other_temp}) {
    WriteBytes(name, "partial");
    ASSERT_TRUE(std::filesystem::exists(name));
  }
  Run("VER\n");
  EXPECT_FALSE(std::filesystem::exists(project_temp));
  EXPECT_FALSE(std::filesystem::exists(state_temp));
  EXPECT_TRUE(std::filesystem::exists(other_temp));
}

TEST_F(ConsoleProjectTest, OutputRedirectionWritesIntoTheProjectDirectory) {
  std::filesystem::create_directory("proj");
  const std::string project_directory = std::filesystem::absolute("proj").string();
  WriteDefaultProject(kSectionDirectory, project_directory + "\r\n");
  WriteBytes("cmds.mcr", "> out.txt\r\nVER\r\n>\r\n>> ./more.txt\r\nVER\r\n>\r\n");
  // An input file is named as typed: it is read from the current directory.
  std::string out =
      Run("<cmds.mcr\n> " + std::filesystem::absolute("abs.txt").string() + "\nVER\n>\n");
  EXPECT_NE(ReadBytes("proj/out.txt").find("VANTREL"), std::string::npos) << out;
  EXPECT_NE(ReadBytes("proj/more.txt").find("VANTREL"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists("out.txt"));
  EXPECT_FALSE(std::filesystem::exists("more.txt"));
  // An absolute name stays as it is.
  EXPECT_NE(ReadBytes("abs.txt").find("VANTREL"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists("proj/abs.txt"));
}

TEST_F(ConsoleProjectTest, TheCurrentDirectoryMarkKeepsOutputHere) {
  WriteDefaultProject();
  Run("> here.txt\nVER\n>\n");
  EXPECT_NE(ReadBytes("here.txt").find("VANTREL"), std::string::npos);
  // The console changes no directory: the file keeps its mark.
  EXPECT_EQ(ReadBytes(kProjectFileName), DefaultProjectImage());
}

}  // namespace
}  // namespace projecttest
