// The serial back end: a COM port device (or a pseudo-terminal standing in for one) in raw
// 8N1 without flow control, so that all 256 byte values pass unchanged.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/clock.h"
#include "platform/driver/common_driver.h"
#include "platform/driver/driver_backend.h"
#include "platform/driver/fd_wait.h"

namespace vdriver {
namespace {

struct SpeedConstant {
  uint32_t speed;
  speed_t constant;
};
constexpr SpeedConstant kSpeeds[] = {
    {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
    {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
    {230400, B230400}, {460800, B460800}, {921600, B921600},
};

class SerialBackend final : public DriverBackend {
 public:
  explicit SerialBackend(int fd) : fd_(fd) {}
  ~SerialBackend() override { close(fd_); }

  int32_t Put(const uint8_t* data, uint32_t length) override {
    uint32_t start = vplatform::CurrentClock().NowMs();
    uint32_t sent = 0;
    while (sent < length) {
      ssize_t n = write(fd_, data + sent, length - sent);
      if (n > 0) {
        sent += static_cast<uint32_t>(n);
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EINTR) return kDriverIoError;
      WaitResult wait = WaitForDescriptor(fd_, POLLOUT, start, kDriverSendTimeoutMs);
      if (wait == WaitResult::kTimedOut) return kDriverSendTimeout;
      if (wait == WaitResult::kFailed) return kDriverIoError;
    }
    return kDriverOk;
  }

  int32_t Get(uint8_t* buffer, uint32_t length, uint32_t timeout_ms) override {
    uint32_t start = vplatform::CurrentClock().NowMs();
    uint32_t got = 0;
    bool said_ready = false;
    while (got < length) {
      ssize_t n = read(fd_, buffer + got, length - got);
      if (n > 0) {
        got += static_cast<uint32_t>(n);
        said_ready = false;
        continue;
      }
      // A non-blocking line without data says EAGAIN; 0, another error, or nothing to read
      // right after the line said it was readable is a hang-up.
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || errno != EAGAIN || said_ready) return kDriverIoError;
      WaitResult wait = WaitForDescriptor(fd_, POLLIN, start, timeout_ms);
      if (wait == WaitResult::kTimedOut) return kDriverReceiveTimeout;
      if (wait == WaitResult::kFailed) return kDriverIoError;
      said_ready = true;
    }
    return kDriverOk;
  }

  int32_t Waiting() override {
    int count = 0;
    if (ioctl(fd_, FIONREAD, &count) == 0 && count > 0) return count;
    // Nothing to read: a line that hung up (a pseudo-terminal whose board closed it) is gone.
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR)) != 0) return kDriverLineGone;
    return 0;
  }

  int32_t SendBreak() override { return tcsendbreak(fd_, 0) == 0 ? kDriverOk : kDriverIoError; }

 private:
  int fd_;
};

}  // namespace

int32_t OpenSerialBackend(const std::string& device, uint32_t speed,
                          std::unique_ptr<DriverBackend>* backend) {
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return (errno == ENOENT || errno == ENODEV || errno == ENXIO || errno == ENOTDIR)
               ? kDriverNotFound
               : kDriverCannotConnect;
  termios settings{};
  if (!isatty(fd) || tcgetattr(fd, &settings) != 0) {
    close(fd);
    return kDriverCannotConnect;
  }
  cfmakeraw(&settings);
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  settings.c_cflag |= CS8 | CLOCAL | CREAD;
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // VMIN 1 on a non-blocking descriptor: no data reads as EAGAIN, so 0 means hang-up.
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  bool custom_speed = true;
  for (const SpeedConstant& s : kSpeeds) {
    if (s.speed == speed) {
      // The input speed follows the output speed; a custom speed the line kept from an earlier
      // open (its input speed bits and rate) would otherwise stay in force.
      settings.c_cflag &= ~static_cast<tcflag_t>(CIBAUD);
      cfsetispeed(&settings, s.constant);
      cfsetospeed(&settings, s.constant);
      custom_speed = false;
    }
  }
  if (tcsetattr(fd, TCSANOW, &settings) != 0 || (custom_speed && !SetCustomLineSpeed(fd, speed))) {
    close(fd);
    return kDriverCannotConnect;
  }
  tcflush(fd, TCIOFLUSH);  // nothing left over from before the open
  backend->reset(new SerialBackend(fd));
  return kDriverOk;
}

}  // namespace vdriver
