// The driver's back ends: one per kind of line (serial device, socket, built-in board). The
// entry points in common_driver.cpp pick one when a port is opened and drop it when the port is
// closed, so a closed driver has no descriptor left that a stray call could reach.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace vdriver {

class DriverBackend {
 public:
  virtual ~DriverBackend() = default;
  // Sends all `length` bytes (gives up after kDriverSendTimeoutMs).
  virtual int32_t Put(const uint8_t* data, uint32_t length) = 0;
  // Receives exactly `length` bytes within `timeout_ms`.
  virtual int32_t Get(uint8_t* buffer, uint32_t length, uint32_t timeout_ms) = 0;
  // Bytes received and waiting; consumes nothing.
  virtual int32_t Waiting() = 0;
  virtual int32_t SendBreak() = 0;
  // Lets `ms` pass on the far end's own clock when the line has one (the built-in board): true.
  // False for a real line, where the caller waits on the host clock.
  virtual bool PassTime(uint32_t ms) { return false; }
};

// Each opener returns 0 and the back end, or a driver error code.
// A serial device (or pseudo-terminal) at `speed` bits per second.
int32_t OpenSerialBackend(const std::string& device, uint32_t speed,
                          std::unique_ptr<DriverBackend>* backend);
int32_t OpenTcpBackend(const std::string& host, const std::string& port,
                       std::unique_ptr<DriverBackend>* backend);
int32_t OpenUnixBackend(const std::string& path, std::unique_ptr<DriverBackend>* backend);
// The built-in simulated board (builtin_board.h).
int32_t OpenBoardBackend(std::unique_ptr<DriverBackend>* backend);

// Sets a line speed that has no termios speed constant (serial_speed.cpp); false on failure.
bool SetCustomLineSpeed(int fd, uint32_t speed);

}  // namespace vdriver
