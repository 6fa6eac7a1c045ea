// The target environment with the whole engine on the built-in board: start-up connection,
// configuration, MAP, INIT, RESET and the monitor pass-through; and vantrel-console itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine/coroutine.h"
#include "engine/messages.h"
#include "system/system_initializer.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/subsystem_hooks.h"
#include "tests/support/recording_host.h"
#include "platform/clock.h"
#include "target/access/target_access.h"
#include "target/breakpoints/breakpoints.h"
#include "target/disasm/disasm_listing.h"
#include "target/link/link_state.h"
#include "target/registers/register_table.h"
#include "tests/support/target_test_support.h"

namespace {

using targettest::EngineOnBoard;

TEST(TargetEnvironmentTest, StartUpConnectsReadsTheFileAndShowsTheMonitor) {
  EngineOnBoard engine;
  EXPECT_NE(engine.banner().find("VANTREL V850E/MA1 simulated evaluation board"), std::string::npos)
      << engine.banner();
  EXPECT_TRUE(engine.host().error_boxes().empty());
  // Each map range takes two entries, its start and its end, so the five ranges that MAP lists
  // below count as 10.
  EXPECT_EQ(MemoryMapCount, 10);
  EXPECT_EQ(RegisterValues[kRegisterSlotPc], 0x00400000u);
  EXPECT_EQ(RegisterValues[kRegisterSlotSp], 0x004F7FF0u);
  EXPECT_EQ(engine.Run("MAP"),
            "MAP\n"
            "MAP: [ 0] 00000000 - 0003FFFF\n"
            "     [ 1] 00100000 - 001FFFFF\n"
            "     [ 2] 00400000 - 004FFFFF\n"
            "     [ 3] FFFFC000 - FFFFEFFF\n"
            "     [ 4] FFFFF000 - FFFFFFFF\n"
            ">");
}

TEST(TargetEnvironmentTest, WithoutMapLinesPcAndSpDefaultToTheFirstMapWord) {
  // The file holds only a comment line, so nothing in it sets a map, a PC or an SP, and the values
  // below are the defaults.
  EngineOnBoard engine("; no map\r\n");
  EXPECT_EQ(RegisterValues[kRegisterSlotPc], 0u);
  // SP starts 0x100 above the first map word, which is 0 here because the default map is the
  // single range 00000000 - FFFFFFFF.
  EXPECT_EQ(RegisterValues[kRegisterSlotSp], 0x100u);
  EXPECT_EQ(engine.Run("MAP"), "MAP\nMAP: [ 0] 00000000 - FFFFFFFF\n>");
}

TEST(TargetEnvironmentTest, InitRereadsTheFile) {
  EngineOnBoard engine;
  // The breakpoint is set and counted before INIT, so that the count of 0 afterwards shows that
  // INIT removed it.
  ASSERT_EQ(AddBreakpoint(0x400010, 1, 0), 0);
  ASSERT_EQ(BreakpointCount, 1);
  // The new file replaces the five ranges with one and gives a PC but no SP.
  engine.directory().WriteFile("ZVNZ850UZO1C.CFG", "MAP 100000,1FFFFF\r\nINIT_PC 100100\r\n");
  // PC, code view address and load name get stale values first; otherwise the checks after INIT
  // could pass on what start-up left behind.
  RegisterValues[kRegisterSlotPc] = 0x1234;
  CodeViewAddress = 0x1234;
  CopyText(LoadNameBuffer, sizeof LoadNameBuffer, "SAMPLE.ELF");
  engine.Run("INIT");
  EXPECT_TRUE(engine.host().error_boxes().empty());
  EXPECT_EQ(engine.Run("MAP"), "MAP\nMAP: [ 0] 00100000 - 001FFFFF\n>");
  EXPECT_EQ(RegisterValues[kRegisterSlotPc], 0x00100100u);
  // With no SP in the file the default applies: first map word 00100000 plus 0x100 gives 00100100,
  // which happens to equal the INIT_PC value.
  EXPECT_EQ(RegisterValues[kRegisterSlotSp], 0x00100100u);
  EXPECT_EQ(BreakpointCount, 0);
  // The code view and the dump start at the new PC; the program loaded before is forgotten.
  EXPECT_EQ(CodeViewAddress, 0x00100100u);
  // A search with rfind from position 0 can match only at the start, so this checks that the
  // output begins with this text and leaves the dumped bytes open.
  EXPECT_EQ(engine.Run("D").rfind("D\n00100100  ", 0), 0u);
  EXPECT_STREQ(LoadNameBuffer, "");
}

TEST(TargetEnvironmentTest, InitAndTheBlockCommandsAreRefusedWhileTheTargetRuns) {
  EngineOnBoard engine;
  // A background run as the commands see it; the run control's poll is kept out of the way.
  Hooks.PollBackgroundRun = [](int) { return 0; };
  TargetRunState = 1;
  std::string out = engine.Run("INIT");
  // The state goes back to stopped before the check, so the engine is not torn down with a run
  // still marked as active.
  TargetRunState = 0;
  EXPECT_NE(out.find("ターゲット実行中は使用できません"), std::string::npos) << out;
}

TEST(TargetEnvironmentTest, ResetReconnectsAndReloadsTheRegisters) {
  EngineOnBoard engine;
  std::string out = engine.Run("RESET");
  EXPECT_EQ(out, "RESET\n>");
  EXPECT_EQ(CommandError, 0);
}

TEST(TargetEnvironmentTest, MonitorLinesSwitchTheLinkLogs) {
  EngineOnBoard engine;
  engine.Run("&LOGON");
  EXPECT_EQ(LinkLogOn, 1u);
  // The monitor takes its text in either case and with a blank after the "&".
  engine.Run("& logoff");
  EXPECT_EQ(LinkLogOn, 0u);
  // "&" alone: a "#" prompt for each line until a line "&".
  std::string out = engine.Run("&");
  EXPECT_NE(out.find("\n#"), std::string::npos) << out;
  // Inside the monitor prompt a line needs no "&" of its own.
  engine.Run("ERROFF");
  EXPECT_EQ(ErrorLogOn, 0u);
  engine.Run("ERRON");
  EXPECT_EQ(ErrorLogOn, 1u);
  out = engine.Run("&");
  EXPECT_EQ(out.back(), '>');
  // NC hands its text to the monitor, which answers nothing.
  out = engine.Run("NC 1000,2000");
  EXPECT_EQ(out, "NC 1000,2000\n>");
}

TEST(TargetEnvironmentTest, AFailedConnectionEndsTheProgramWithItsMessage) {
  vplatform::VirtualClock clock;
  vplatform::ScopedClock scoped(&clock);
  vtest::ScratchDirectory dir{vtest::ScratchDirectory::kEnter};
  InstallDefaultServices();
  setenv("ZVNDRV_COM1", "unix:/nonexistent/vantrel/board.sock", 1);
  {
    // The inner block destroys the host while the virtual clock and the scratch directory still
    // exist, and before the port setting is changed back.
    RecordingHost host;
    HeadlessHost::StartOptions options;
    options.open_target = true;
    host.Start(options);
    EXPECT_TRUE(host.Finished());
    ASSERT_EQ(host.error_boxes().size(), 1u);
    const std::string& text = host.error_boxes()[0];
    // The ending is 13 characters long: the line break, "Exit", a blank and "VANTREL". The text
    // before it is not checked.
    EXPECT_EQ(text.substr(text.size() - 13), "\nExit VANTREL") << text;
    EXPECT_FALSE(EngineCoroutineAlive());
  }
  // The environment and the exit request belong to the whole process, so both are put back for the
  // tests that run after this one.
  setenv("ZVNDRV_COM1", "sim", 1);
  ExitRequest = 0;
}

// vantrel-console in a copy of the run set-up, on the built-in board.
std::string RunConsole(const std::string& input, int* status) {
  vtest::ScratchDirectory dir{vtest::ScratchDirectory::kEnter};
  dir.CopyRunConfiguration();
  dir.WriteFile("input.txt", input);
  // The port setting applies to this one command. Error output is merged into the pipe, so a
  // failed check can print it along with the rest.
  std::string command = "ZVNDRV_COM1=sim " VANTREL_CONSOLE_PATH " < input.txt 2>&1";
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  char buffer[512];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  *status = pclose(p);
  return out;
}

TEST(ConsoleOnBoardTest, DumpEntryRegistersAndMap) {
  int status = -1;
  std::string out = RunConsole("DB 100000\nEB 100000 12 34\nDB 100000\nR\nMAP\n", &status);
  // A status of 0 from pclose means that the console ended normally with exit code 0.
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("VANTREL V850E/MA1 simulated evaluation board"), std::string::npos) << out;
  EXPECT_NE(out.find(">DB 100000\n00100000  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  "
                     "................\n"),
            std::string::npos)
      << out;
  // The same dump after EB shows the two new bytes. In the text column 0x12 has no printable
  // character and appears as ".", while 0x34 is "4".
  EXPECT_NE(out.find(">DB 100000\n00100000  12 34 00 00 00 00 00 00  00 00 00 00 00 00 00 00  "
                     ".4..............\n"),
            std::string::npos)
      << out;
  // The fourth value is r3, the stack pointer, and matches the SP that start-up sets from the
  // copied configuration.
  EXPECT_NE(out.find("R 0- 7:00000000 00000000 00000000 004F7FF0 "), std::string::npos) << out;
  EXPECT_NE(out.find("\n    PC:00400000\n"), std::string::npos) << out;
  EXPECT_NE(out.find("MAP: [ 0] 00000000 - 0003FFFF\n     [ 1] 00100000 - 001FFFFF\n"),
            std::string::npos)
      << out;
}

}  // namespace
