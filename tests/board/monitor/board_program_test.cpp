// The vantrel-board program, started as a process: where it says it listens, the monitor
// answering there (with the socket escaping), its fault options and transcript, and a clean
// exit on SIGTERM.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/board_process.h"

extern char** environ;

namespace {

using Bytes = std::vector<uint8_t>;

using vtest::BoardProcess;

// Reads exactly `count` bytes within a few seconds (fewer on time-out or end of stream).
Bytes ReadSome(int fd, size_t count) {
  Bytes out;
  uint8_t buffer[256];
  pollfd p{fd, POLLIN, 0};
  while (out.size() < count && poll(&p, 1, 5000) > 0) {
    ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - out.size()));
    if (n <= 0) break;
    out.insert(out.end(), buffer, buffer + n);
  }
  return out;
}

bool WriteAll(int fd, const Bytes& bytes) {
  return write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

std::string TempPath(const char* name) {
  return (testing::TempDir() + "/") + name + std::to_string(getpid());
}

TEST(BoardProgram, ServesTcpWithEscapingAndWritesItsTranscript) {
  std::string transcript = TempPath("board-transcript");
  BoardProcess board(
      {"--tcp", "127.0.0.1:0", "--transcript", transcript, "--fault", "stray=|:0x33"});
  unsigned port = 0;
  ASSERT_EQ(std::sscanf(board.line().c_str(), "tcp 127.0.0.1:%u", &port), 1) << board.line();

  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  // The break pair while stopped does nothing; data 0xFF travels doubled both ways.
  ASSERT_TRUE(WriteAll(fd, {0xFF, 0xF3, 0xAA}));
  EXPECT_EQ(ReadSome(fd, 1), Bytes{0xAA});
  ASSERT_TRUE(WriteAll(fd, {'A', 0x00, 0x00, 0x10, 0x00, 1, 0xFF, 0xFF}));
  EXPECT_EQ(ReadSome(fd, 1), Bytes{0});
  ASSERT_TRUE(WriteAll(fd, {'D', 0x00, 0x00, 0x10, 0x00, 0x02, 0x00, 0x10, 0x00, 1}));
  EXPECT_EQ(ReadSome(fd, 3), (Bytes{0xFF, 0xFF, 0x00}));
  // The fault option: one stray byte before the identity.
  ASSERT_TRUE(WriteAll(fd, {'|'}));
  EXPECT_EQ(ReadSome(fd, 10), (Bytes{0x33, 0x00, 0xE2, 0x50, 0x08, 0x00, 0xFF, 0xFF, 0x03, 0x00}));
  close(fd);
  EXPECT_EQ(board.Terminate(), 0);

  std::ifstream file(transcript);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("BREAK"), std::string::npos);
  EXPECT_NE(text.str().find("> AA"), std::string::npos);
  EXPECT_NE(text.str().find("< AA"), std::string::npos);
  EXPECT_NE(text.str().find("> FF"), std::string::npos);
  std::remove(transcript.c_str());
}

TEST(BoardProgram, ServesUnixSocketOneConnectionAfterAnother) {
  std::string path = TempPath("board.sock");
  BoardProcess board({"--unix", path});
  ASSERT_EQ(board.line(), "unix " + path);
  for (int session = 0; session < 2; ++session) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A half-sent command of the first session does not reach into the second.
    ASSERT_TRUE(WriteAll(fd, session == 0 ? Bytes{0xAA, '@', 0x00} : Bytes{0xAA}));
    EXPECT_EQ(ReadSome(fd, 1), Bytes{0xAA});
    close(fd);
  }
  EXPECT_EQ(board.Terminate(), 0);
  EXPECT_NE(access(path.c_str(), F_OK), 0);  // the socket file is removed
}

TEST(BoardProgram, ServesAPseudoTerminal) {
  BoardProcess board({"--pty"});
  ASSERT_EQ(board.line().rfind("pty /dev/", 0), 0u) << board.line();
  std::string slave = board.line().substr(4);
  int fd = open(slave.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios settings{};
  tcgetattr(fd, &settings);
  cfmakeraw(&settings);
  tcsetattr(fd, TCSANOW, &settings);
  ASSERT_TRUE(WriteAll(fd, {0xAA, '|'}));
  EXPECT_EQ(ReadSome(fd, 9), (Bytes{0xAA, 0x00, 0xE2, 0x50, 0x08, 0x00, 0xFF, 0x03, 0x00}));
  close(fd);
  EXPECT_EQ(board.Terminate(), 0);
}

TEST(BoardProgram, RefusesOtherAddressesAndBadArguments) {
  EXPECT_EQ(BoardProcess({"--tcp", "0.0.0.0:0"}).Wait(), 1);
  EXPECT_EQ(BoardProcess({"--tcp", "192.168.1.1:0"}).Wait(), 1);
  EXPECT_EQ(BoardProcess({}).Wait(), 2);
  EXPECT_EQ(BoardProcess({"--tcp"}).Wait(), 2);
  EXPECT_EQ(BoardProcess({"--pty", "--fault", "nonsense"}).Wait(), 2);
}

}  // namespace
