// The driver's entry points: choosing a back end for the interface number, the open flag, and
// the checks every call makes before any byte moves.
#include "platform/driver/common_driver.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/driver/driver_backend.h"
#include "platform/driver/fd_wait.h"

namespace {

// The open line; null while the driver is closed (no descriptor left to reach).
std::unique_ptr<vdriver::DriverBackend> g_line;

constexpr uint32_t kDefaultSpeed = 9600;

int32_t OpenComPort(int32_t port, int32_t parameter) {
  // Port 3 reads ZVNDRV_COM3; when that is unset or empty, the target becomes /dev/ttyS2, since
  // the device numbers start at 0.
  std::string name = "ZVNDRV_COM" + std::to_string(port);
  const char* setting = std::getenv(name.c_str());
  std::string target = setting && *setting ? setting : "/dev/ttyS" + std::to_string(port - 1);

  if (target == "sim") return vdriver::OpenBoardBackend(&g_line);
  if (target.rfind("unix:", 0) == 0) return vdriver::OpenUnixBackend(target.substr(5), &g_line);
  if (target.rfind("tcp:", 0) == 0) {
    std::string rest = target.substr(4);
    // The last colon splits host from port, so an IPv6 address keeps its own: "[::1]:5000" gives
    // host "[::1]", then "::1" without its brackets, and port "5000".
    size_t colon = rest.rfind(':');
    if (colon == std::string::npos) return kDriverNotFound;
    std::string host = rest.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
      host = host.substr(1, host.size() - 2);  // [::1]:PORT
    return vdriver::OpenTcpBackend(host, rest.substr(colon + 1), &g_line);
  }
  // Only a serial device gets this far, so the board and the sockets ignore `parameter`. 96 gives
  // 9600 bit/s; zero or a negative value gives the default.
  uint32_t speed = parameter > 0 ? static_cast<uint32_t>(parameter) * 100u : kDefaultSpeed;
  return vdriver::OpenSerialBackend(target, speed, &g_line);
}

}  // namespace

extern "C" {

int32_t TvxOpenCommonDriver(int32_t port, int32_t parameter) {
  // Closing comes before any check of `port`, so even a refused number leaves the driver closed.
  g_line.reset();
  if (port == 0) port = kDriverFirstComPort;
  switch (port) {
    case kDriverIsaInterface: return kDriverIsaPortIllegal;
    case kDriverPciInterface: return kDriverPciNotFound;
    case kDriverLptInterface: return kDriverLptNotFound;
    default: break;
  }
  if (port < kDriverFirstComPort || port > kDriverLastComPort) return kDriverNotFound;
  int32_t result = OpenComPort(port, parameter);
  // The other calls take a non-null g_line as proof of an open line, so a failed open must leave
  // none behind.
  if (result != kDriverOk) g_line.reset();
  return result;
}

int32_t TvxCloseCommonDriver(void) {
  g_line.reset();
  return kDriverOk;
}

int32_t TvxPutCharCommonDriver(int32_t byte) {
  if (!g_line) return kDriverNotStarted;
  // The cast keeps the low eight bits: 0x141 sends 0x41.
  const uint8_t b = static_cast<uint8_t>(byte);
  return g_line->Put(&b, 1);
}

int32_t TvxGetCharCommonDriver(uint8_t* byte, uint32_t timeout_ms) {
  if (!g_line) return kDriverNotStarted;
  if (!byte) return kDriverIoError;
  return g_line->Get(byte, 1, timeout_ms);
}

int32_t TvxPutBlockCommonDriver(const uint8_t* data, uint32_t length) {
  if (!g_line) return kDriverNotStarted;
  // Tested before the pointer, so an empty block may come with null data.
  if (length == 0) return kDriverOk;
  if (!data) return kDriverIoError;
  return g_line->Put(data, length);
}

int32_t TvxGetBlockCommonDriver(uint8_t* buffer, uint32_t length, uint32_t timeout_ms) {
  if (!g_line) return kDriverNotStarted;
  if (length == 0) return kDriverOk;
  if (!buffer) return kDriverIoError;
  return g_line->Get(buffer, length, timeout_ms);
}

// A negative result, kDriverLineGone, can also come back; an error code such as kDriverNotStarted
// would read as four bytes waiting.
int32_t TvxGetCheckCommonDriver(void) {
  // A count, not a result: a closed driver has nothing waiting.
  return g_line ? g_line->Waiting() : 0;
}

int32_t TvxSendBreakCommonDriver(void) {
  if (!g_line) return kDriverNotStarted;
  return g_line->SendBreak();
}

int32_t TvxPassTimeCommonDriver(uint32_t ms) { return g_line && g_line->PassTime(ms) ? 1 : 0; }

// The turn is kept outside g_line, so it can be set while closed and outlasts a reopen.
void TvxSetWaitTurnCommonDriver(void (*turn)(void)) { vdriver::SetWaitTurn(turn); }

}  // extern "C"
