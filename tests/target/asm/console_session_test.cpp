// An A session in the vantrel-console program on the built-in simulated board: a small loop
// is assembled, run with G and the registers it computed are read with R.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/scratch_directory.h"
#include "tests/support/target_test_support.h"

namespace {

// Runs the console program in the scratch directory with `input` on its standard input.
std::string RunConsole(const vtest::ScratchDirectory& dir, const std::string& input,
                       int* status) {
  dir.WriteFile("input.txt", input);
  std::string command =
      "cd '" + dir.path() + "' && ZVNDRV_COM1=sim " VANTREL_CONSOLE_PATH " < input.txt 2>&1";
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  *status = pclose(p);
  return out;
}

TEST(AssembleConsoleSession, AssembledLoopRunsAndLeavesItsResultInTheRegisters) {
  vtest::ScratchDirectory dir;
  dir.CopyRunConfiguration();
  // r10 := 3 x 10 in a counted loop; the run stops at the NOP behind it.
  const std::string input =
      "A 100000\n"
      "MOV 0,r10        ; the sum\n"
      "MOV A,r11        ; the count\n"
      "ADD 3,r10\n"
      "ADD -1,r11\n"
      "BNZ 100004\n"
      "NOP\n"
      ".\n"
      "G =100000,10000A\n"
      "R\n";
  int status = -1;
  std::string out = RunConsole(dir, input, &status);
  EXPECT_EQ(status, 0) << out;
  // Each line was stored and read back.
  for (const char* stored : {"\r00100000 5200", "\r00100002 5A0A", "\r00100004 5243",
                             "\r00100006 5A5F", "\r00100008 FDEA", "\r0010000A 0000"}) {
    EXPECT_NE(out.find(stored), std::string::npos) << stored << " in\n" << out;
  }
  // The run ended at the NOP with the sum in r10 and the count at 0.
  const size_t registers = out.rfind("R 8-15:");
  ASSERT_NE(registers, std::string::npos) << out;
  EXPECT_EQ(out.substr(registers, 42), "R 8-15:00000000 00000000 0000001E 00000000") << out;
  EXPECT_NE(out.find("PC:0010000A", registers), std::string::npos) << out;
}

}  // namespace
