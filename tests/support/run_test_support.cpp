// Test support of run control, breakpoints and system calls.
#include "tests/support/run_test_support.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/argument_lexer.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/shell/interpreter.h"
#include "engine/messages.h"
#include "system/system_initializer.h"
#include "engine/settings/settings.h"
#include "engine/shell/window_commands.h"
#include "platform/driver/builtin_board.h"
#include "symbols/project_directory.h"
#include "target/access/target_access.h"
#include "target/access/target_environment.h"
#include "target/breakpoints/breakpoints.h"
#include "target/link/driver_api.h"
#include "target/memory_map.h"
#include "target/registers/register_engine.h"
#include "target/registers/register_table.h"
#include "target/run/run_commands.h"
#include "target/run/run_control.h"
#include "target/syscall/system_call.h"
#include "target/state/target_state.h"
#include "target/trace/trace_display.h"
#include "target/trace/trace_switch.h"

namespace runtest {

namespace {

// The go command's stand-in (see EngineTest).
void GoStandIn() {
  SkipBlanks();
  char how = static_cast<char>(std::toupper(static_cast<unsigned char>(*CommandCursor)));
  // S steps and W waits for the stop, in either case; anything else, an empty argument included,
  // is a background go.
  if (how == 'S') {
    RunUntilStop(kRunStep);
  } else if (how == 'W') {
    BackgroundGoRequest = 0;
    RunUntilStop(kRunGo);
  } else {
    // The request is set only around this call, so that it does not carry over to a later run. If
    // bit 0 of TargetRunState is still set afterwards, there is no stop to evaluate or show yet.
    BackgroundGoRequest = kBackgroundGo;
    RunUntilStop(kRunGo);
    BackgroundGoRequest = 0;
    if (TargetRunState & 1) return;
  }
  EvaluateBreakpointHit();
  ShowStopMessage(0);
}

void InstallCommands() {
  InstallRunCommands();
  InstallBreakpointCommands();
  InstallSyscallCommands();
  InstallTraceDisplay();
  // Set last, so that no installer above can leave another handler on 0xA7.
  SetCommandHandler(0xA7, GoStandIn);
}

}  // namespace

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

std::string FixturePath(const std::string& name) {
  return std::string(VANTREL_SOURCE_DIR) + "/tests/fixtures/run/" + name;
}

size_t Count(const std::vector<uint8_t>& bytes, uint8_t value) {
  size_t n = 0;
  for (uint8_t b : bytes) n += b == value;
  return n;
}

void BoardTest::Prepare() {
  directory_.emplace(vtest::ScratchDirectory::kEnter, "vantrel_run");
  // The final 1 replaces a value already in the environment, so a setting from the shell or an
  // earlier test does not choose the board.
  setenv("ZVNDRV_COM1", board_setting_.c_str(), 1);
  vplatform::ResetBuiltInBoard();
  InstallDefaultServices();
  ResetModuleState();
  // The project directory outlives the engine (the project file sets it before the engine
  // starts): each test starts without one, so a relative name means its scratch directory, not
  // one an earlier test's load left behind.
  ProjectDirectory[0] = '\0';
  CommandError = 0;
  PendingErrorId = 0;
  LinkPort = 1;
  LinkBaud = 96;
  InstallCommands();
}

void BoardTest::Connect() {
  TvxOpenRecord record{};
  record.language = 1;
  TvxHandle = TvxOpen(&record);
  // A fatal assertion returns from Connect alone, so TearDown has to cope with a zero handle.
  ASSERT_NE(TvxHandle, 0);
  TvxInit(TvxHandle);  // the first call of a run only deletes the error log
  ASSERT_EQ(TvxInit(TvxHandle), 0);
  RegisterOp(0, 2, kRegisterTransfer, kRegisterAllRows);
  // Cleared last, so the transcript a test reads does not begin with the traffic of connecting.
  ClearTranscript();
}

void BoardTest::SetUp() {
  Prepare();
  Connect();
}

void BoardTest::TearDown() {
  // Target files are closed while the driver is still open, and the scratch directory goes last
  // because it is the working directory until then.
  CloseTargetFiles();
  if (TvxHandle != 0) TvxClose(TvxHandle);
  TvxHandle = 0;
  ResetModuleState();
  directory_.reset();
}

vboard::Board& BoardTest::board() { return vplatform::BuiltInBoard(); }

void BoardTest::LoadImage(const std::string& name) {
  std::ifstream in(FixturePath(name + ".bin"), std::ios::binary);
  std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(image.empty()) << name;
  // The length is passed as 16 bits, so a piece must stay below 0x10000 bytes. An image of 0x9000
  // bytes goes out as 0x4000 at 0x100000, 0x4000 at 0x104000 and 0x1000 at 0x108000.
  constexpr size_t kPiece = 0x4000;
  for (size_t at = 0; at < image.size(); at += kPiece) {
    size_t n = image.size() - at < kPiece ? image.size() - at : kPiece;
    WriteTargetBlock(image.data() + at, 0x00100000u + static_cast<uint32_t>(at),
                     static_cast<uint16_t>(n));
  }
  ASSERT_EQ(CommandError, 0);
}

void BoardTest::SetPc(uint32_t address) { RegisterValues[kRegisterSlotPc] = address; }
uint32_t BoardTest::Pc() { return RegisterValues[kRegisterSlotPc]; }
// Peek32 and Poke32 reach the simulated memory directly, not through the target access layer that
// LoadImage uses.
uint32_t BoardTest::Peek32(uint32_t address) { return board().memory().Read32(address); }
void BoardTest::Poke32(uint32_t address, uint32_t value) {
  board().memory().Write32(address, value);
}

std::vector<uint8_t> BoardTest::HostBytes() { return board().transcript().FromHost(); }

void BoardTest::ClearTranscript() {
  board().transcript().Enable(true);
  board().transcript().Clear();
}

int BoardTest::RunHandler(void (*handler)(), const std::string& arguments) {
  // Static because CommandCursor can still point into it after the return; the next call replaces
  // the text.
  static std::string text;
  text = arguments;
  PendingErrorId = 0;
  CommandError = 0;
  CommandCursor = text.c_str();
  RunUnderWindowTrap([&] { handler(); });
  // PendingErrorId holds the error number plus one, so that 0 can mean none: 1 returns error 0, 5
  // returns 4, and 0 returns -1.
  int error = PendingErrorId ? PendingErrorId - 1 : -1;
  PendingErrorId = 0;
  return error;
}

void EngineTest::SetUp() {
  Prepare();
  // Copied before the start, so the run configuration is in the working directory when the engine
  // comes up. Connect is not called, as open_target asks the host to open the target.
  directory_->CopyRunConfiguration();
  HeadlessHost::StartOptions options;
  options.open_target = true;
  host_.Start(options);
  InstallCommands();  // the engine's start installed the real G
  ASSERT_TRUE(host_.AtCommandLine());
  host_.TakeOutput();
  ClearTranscript();
}

void EngineTest::TearDown() {
  // The engine ends before its target is closed; the base class then removes the scratch
  // directory.
  DestroyEngineCoroutine();
  CloseTarget();
  BoardTest::TearDown();
}

std::string EngineTest::Run(const std::string& line) {
  host_.TypeText(line + "\n");
  // A command that waits for the window side (a status message it posts) is done when the
  // engine is back at its prompt.
  for (int i = 0; i < 1000 && !host_.AtCommandLine() && !host_.Finished(); ++i) host_.Tick();
  // After 1000 ticks without a prompt the loop gives up, and the output so far is returned.
  return host_.TakeOutput();
}

void EngineTest::Tick(int n) {
  for (int i = 0; i < n; ++i) host_.Tick();
}

bool EngineTest::TickUntilStopped(int limit) {
  // The state is tested before each tick, so a target already stopped costs none, and once more
  // after the last; a limit of 0 only reports the state.
  for (int i = 0; i < limit; ++i) {
    if (TargetRunState == 0) return true;
    host_.Tick();
  }
  return TargetRunState == 0;
}

}  // namespace runtest
