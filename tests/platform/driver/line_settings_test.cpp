// How the driver sets up and keeps its lines: the serial line's speed as the terminal reports it
// back, a TCP board reached over IPv6 loopback, and waits that a signal interrupts.
//
// The speed is read with TCGETS2, which reports the rate as a number for standard and other
// speeds alike; its header cannot be combined with <termios.h>, so this file has none.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/driver/common_driver.h"

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace {

// The line speed the terminal behind `path` is set to, or 0.
unsigned LineSpeed(const std::string& path, unsigned* input_speed) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  struct termios2 settings {};
  int result = ioctl(fd, TCGETS2, &settings);
  close(fd);
  if (result != 0) return 0;
  *input_speed = settings.c_ispeed;
  return settings.c_ospeed;
}

TEST(SerialLine, IsSetToTheSpeedAskedFor) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  setenv("ZVNDRV_COM6", slave.c_str(), 1);
  struct Case {
    int32_t parameter;  // LinkBaud: the speed / 100
    unsigned speed;
  };
  // Each speed after the others: a line keeps its settings from one open to the next, also a
  // speed without a termios constant (76800).
  const Case cases[] = {
      {0, 9600},    {96, 9600},   {192, 19200}, {384, 38400},   {576, 57600},
      {768, 76800}, {576, 57600}, {768, 76800}, {1152, 115200}, {96, 9600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter);
    ASSERT_EQ(TvxOpenCommonDriver(6, c.parameter), kDriverOk);
    unsigned input = 0;
    EXPECT_EQ(LineSpeed(slave, &input), c.speed);
    EXPECT_EQ(input, c.speed);
    TvxCloseCommonDriver();
  }
  unsetenv("ZVNDRV_COM6");
  close(master);
}

// A listening TCP socket on a loopback address of the given family; -1 when the host has none.
int Listen(int family, uint16_t* port) {
  int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_storage address{};
  socklen_t length = 0;
  if (family == AF_INET6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&address);
    a->sin6_family = AF_INET6;
    a->sin6_addr = in6addr_loopback;
    length = sizeof *a;
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&address);
    a->sin_family = AF_INET;
    a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    length = sizeof *a;
  }
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 1) != 0) {
    close(fd);
    return -1;
  }
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  *port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                   : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  return fd;
}

// A board program on an IPv6 address is named with brackets: the address is what stands
// between them, the port what follows the last colon.
TEST(SocketLine, OpensAnIpv6LoopbackAddressInBrackets) {
  uint16_t port = 0;
  int listener = Listen(AF_INET6, &port);
  if (listener < 0) GTEST_SKIP() << "no IPv6 loopback on this host";
  setenv("ZVNDRV_COM7", ("tcp:[::1]:" + std::to_string(port)).c_str(), 1);
  ASSERT_EQ(TvxOpenCommonDriver(7, 96), kDriverOk);
  int peer = accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  ASSERT_EQ(TvxPutCharCommonDriver('A'), kDriverOk);
  char byte = 0;
  EXPECT_EQ(recv(peer, &byte, 1, 0), 1);
  EXPECT_EQ(byte, 'A');
  ASSERT_EQ(send(peer, "B", 1, 0), 1);
  uint8_t got = 0;
  EXPECT_EQ(TvxGetCharCommonDriver(&got, 2000), kDriverOk);
  EXPECT_EQ(got, 'B');
  TvxCloseCommonDriver();
  close(peer);
  close(listener);
  unsetenv("ZVNDRV_COM7");
}

std::atomic<int> g_signals{0};
void CountSignal(int) { ++g_signals; }

// A signal that arrives while the driver waits for a byte interrupts the wait (the handler is
// installed without SA_RESTART); the wait goes on and the byte that comes later is received.
TEST(SocketLine, WaitInterruptedByASignalGoesOn) {
  uint16_t port = 0;
  int listener = Listen(AF_INET, &port);
  ASSERT_GE(listener, 0);
  setenv("ZVNDRV_COM7", ("tcp:127.0.0.1:" + std::to_string(port)).c_str(), 1);
  ASSERT_EQ(TvxOpenCommonDriver(7, 96), kDriverOk);
  int peer = accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0);

  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = CountSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
  g_signals = 0;
  const pthread_t waiting = pthread_self();
  std::thread sender([&] {
    for (int i = 0; i < 5; ++i) {
      usleep(40000);
      pthread_kill(waiting, SIGUSR1);
    }
    usleep(40000);
    send(peer, "Z", 1, 0);
  });
  uint8_t got = 0;
  const int32_t result = TvxGetCharCommonDriver(&got, 5000);
  sender.join();
  sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_EQ(g_signals, 5) << "the signals came during the wait";
  EXPECT_EQ(result, kDriverOk);
  EXPECT_EQ(got, 'Z');
  TvxCloseCommonDriver();
  close(peer);
  close(listener);
  unsetenv("ZVNDRV_COM7");
}

}  // namespace
