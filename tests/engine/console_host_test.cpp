// The engine under the headless window side, and the vantrel-console program.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/coroutine.h"
#include "engine/messages.h"
#include "engine/settings.h"
#include "engine/subsystem_hooks.h"
#include "frontend/console/headless_host.h"
#include "platform/clock.h"

namespace {

class ConsoleHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineHooks();
    ExitRequest = 0;
  }
  void TearDown() override { DestroyEngineCoroutine(); }
  vplatform::VirtualClock clock_;
  vplatform::ScopedClock scoped_{&clock_};
};

TEST_F(ConsoleHostTest, StartsPrintsTheBannerAndWaitsAtThePrompt) {
  HeadlessHost host;
  host.Start({"", "-TAB 4"});
  EXPECT_TRUE(host.AtCommandLine());
  std::string out = host.TakeOutput();
  EXPECT_EQ(out.rfind("\n\nVANTREL", 0), 0u) << out;
  EXPECT_EQ(out.back(), '>');
  EXPECT_EQ(TabSize, 4);
  EXPECT_TRUE(host.error_boxes().empty());
}

TEST_F(ConsoleHostTest, UnknownCommandReportsTheErrorAndThePromptReturns) {
  HeadlessHost host;
  host.Start({});
  host.TakeOutput();
  host.TypeText("FOO\n");
  EXPECT_EQ(host.TakeOutput(), "FOO\n コマンド エラー\n>");
  host.TypeText("\n");
  EXPECT_EQ(host.TakeOutput(), "\n>");
  EXPECT_TRUE(host.AtCommandLine());
}

TEST_F(ConsoleHostTest, BadOptionShowsTheErrorBoxAndStartUpContinues) {
  HeadlessHost host;
  host.Start({"", "-TAB 2 -BPS 4800 -Q"});
  ASSERT_EQ(host.error_boxes().size(), 1u);
  EXPECT_EQ(host.error_boxes()[0], "不正なオプション指定 : -BPS 4800 -Q");
  EXPECT_TRUE(host.AtCommandLine());
  EXPECT_EQ(SetupOnExitOption, 0);
  EXPECT_EQ(TabSize, 2);
}

TEST_F(ConsoleHostTest, ProgramNameOnTheCommandLineIsKeptForTheLoad) {
  HeadlessHost host;
  host.Start({"", "Demo/App.ELF"});
  EXPECT_EQ(AutoLoadProgram, 1);
  EXPECT_STREQ(LoadNameBuffer, "Demo/App.ELF");
  EXPECT_EQ(SymbolAreaSize, 4u);  // 65536 bytes: one page, raised to four
}

std::string RunConsole(const std::string& input, int& status) {
  std::string command = std::string("printf '") + input + "' | " VANTREL_CONSOLE_PATH " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  status = pclose(p);
  return out;
}

TEST(ConsoleProgramTest, WithNoInputPrintsTheBannerAndExitsZero) {
  int status = -1;
  std::string out = RunConsole("", status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("VANTREL"), std::string::npos) << out;
  EXPECT_NE(out.find('>'), std::string::npos) << out;
}

TEST(ConsoleProgramTest, TypedLinesReachTheEngine) {
  int status = -1;
  std::string out = RunConsole("XYZ\\n", status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("XYZ\n コマンド エラー\n>"), std::string::npos) << out;
}

}  // namespace
