// End to end: the driver API over a Unix socket to the board program (vantrel-board) started
// by the test, on the real clock, as the debugger talks to a board served in another process.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "tests/target/link/link_fixture.h"

extern char** environ;

namespace link_test {
namespace {

std::string BoardProgram() {
#ifdef VANTREL_BOARD_PROGRAM
  if (std::filesystem::exists(VANTREL_BOARD_PROGRAM)) return VANTREL_BOARD_PROGRAM;
#endif
  // The build tree's board program, beside this test's own directory.
  const auto self = std::filesystem::read_symlink("/proc/self/exe");
  return (self.parent_path() / "../../../board/vantrel-board").lexically_normal().string();
}

// The board program on a Unix socket, for the lifetime of the object.
class BoardProcess {
 public:
  explicit BoardProcess(const std::string& socket_path) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string program = BoardProgram();
    std::vector<std::string> args = {program, "--unix", socket_path};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned =
        posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
      close(out[0]);
      pid_ = -1;
      return;
    }
    // The program says where it listens once it does.
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') line_ += c;
    close(out[0]);
  }
  ~BoardProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  bool running() const { return pid_ > 0; }
  const std::string& line() const { return line_; }

 private:
  pid_t pid_ = -1;
  std::string line_;
};

class BoardProgramTest : public LinkTest {};

TEST_F(BoardProgramTest, ConnectWriteReadBackAndStopAtABreakpoint) {
  ASSERT_TRUE(std::filesystem::exists(BoardProgram())) << BoardProgram();
  const std::string socket = (dir_ / "board.sock").string();
  BoardProcess board_process(socket);
  ASSERT_TRUE(board_process.running());
  ASSERT_EQ(board_process.line(), "unix " + socket);
  vplatform::ScopedClock real(nullptr);
  setenv("ZVNDRV_COM3", ("unix:" + socket).c_str(), 1);
  LinkPort = 3;

  TvxOpenRecord record{};
  ASSERT_EQ(TvxOpen(&record), 1);
  ASSERT_EQ(record.error, 0);
  ASSERT_EQ(TvxInit(1), 0);
  ASSERT_EQ(TvxInit(1), 0);
  char identity[kTvxCommandBufferSize] = "\r";
  EXPECT_GT(TvxCommand(1, identity, 1), 0);
  EXPECT_EQ(std::string(identity).rfind(vboard::kBoardName, 0), 0u);

  // A program of NOPs ending in "br .", and data with 0xFF bytes (doubled on the socket).
  const uint32_t code = 0x00400000;
  Bytes program(0x40, 0);
  program[0x3C] = 0x85;
  program[0x3D] = 0x05;
  Bytes data(300);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(0xFF - i);
  TvxAccessRecord at_code{4, 0, code};
  uint32_t length = static_cast<uint32_t>(program.size());
  ASSERT_EQ(TvxWriteMemory(1, &at_code, &length, program.data()), 0);
  TvxAccessRecord at_data{1, 0, 0x00100003};
  length = static_cast<uint32_t>(data.size());
  ASSERT_EQ(TvxWriteMemory(1, &at_data, &length, data.data()), 0);
  Bytes back(data.size());
  length = static_cast<uint32_t>(back.size());
  ASSERT_EQ(TvxReadMemory(1, &at_data, &length, back.data()), 0);
  EXPECT_EQ(back, data);

  TvxAccessRecord breakpoint{0, 0, code + 0x20};
  ASSERT_EQ(TvxSetBreakpoint(1, &breakpoint), 0);
  ASSERT_EQ(TvxRun(1), 0);
  uint16_t state = kTvxInfoRunning;
  const uint32_t start = TickCount();
  while (state != 0 && TickCount() - start < 10000) ASSERT_EQ(TvxInfo(1, &state), 0);
  ASSERT_EQ(state, 0);
  uint32_t status = 0;
  ASSERT_EQ(TvxGetBreakStatus(1, &status), 0);
  EXPECT_EQ(status, kStopSoftwareBreak);
  uint32_t pc = 0;
  ASSERT_EQ(TvxGetReg(1, kTvxRegNumberPc, &pc), 0);
  EXPECT_EQ(pc, code + 0x20);

  Bytes code_back(program.size());
  length = static_cast<uint32_t>(code_back.size());
  ASSERT_EQ(TvxReadMemory(1, &at_code, &length, code_back.data()), 0);
  EXPECT_EQ(code_back, program);
  EXPECT_EQ(TvxClose(1), 0);
}

}  // namespace
}  // namespace link_test
