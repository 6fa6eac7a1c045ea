// The communication driver: eight entry points that move raw bytes between the link layer and
// the board's ROM monitor.
//
// The interface number selects the line: 1 to 8 are COM ports, 9 the ISA card, 10 the PCI card
// and 11 the LPT port (0 means 1). COM port n is the serial device /dev/ttyS<n-1> unless the
// environment variable ZVNDRV_COM<n> names another device, or names
//   sim             the built-in simulated board, in this process,
//   tcp:HOST:PORT   a board program on a TCP socket,
//   unix:PATH       a board program on a Unix socket.
// The cards and the LPT port do not exist here; opening them fails with their "not found"
// codes. For a COM port the interface parameter is the line speed divided by 100.
//
// Every call blocks until it has finished, failed or timed out, never longer than its time-out
// (sends give up after kDriverSendTimeoutMs). Time is the installed host clock, so with a
// virtual clock the built-in board runs without real waits. Results are 0 or an error code.
#pragma once
#include <cstdint>

// Driver error codes (the first thirteen codes of the driver API's error table).
inline constexpr int32_t kDriverOk = 0;
inline constexpr int32_t kDriverIoError = 1;  // communication failure, peer gone
inline constexpr int32_t kDriverReceiveTimeout = 2;
inline constexpr int32_t kDriverSendTimeout = 3;
inline constexpr int32_t kDriverNotStarted = 4;     // called while closed
inline constexpr int32_t kDriverNotFound = 5;       // no such device
inline constexpr int32_t kDriverCannotConnect = 6;  // device there but cannot be opened
inline constexpr int32_t kDriverPciNotFound = 8;
inline constexpr int32_t kDriverIsaPortIllegal = 11;
inline constexpr int32_t kDriverLptNotFound = 13;
// TvxGetCheckCommonDriver's count for a line whose far end has gone.
inline constexpr int32_t kDriverLineGone = -1;

// Interface numbers.
inline constexpr int32_t kDriverFirstComPort = 1;
inline constexpr int32_t kDriverLastComPort = 8;
inline constexpr int32_t kDriverIsaInterface = 9;
inline constexpr int32_t kDriverPciInterface = 10;
inline constexpr int32_t kDriverLptInterface = 11;

// A send that cannot get its bytes out within this time fails with kDriverSendTimeout.
inline constexpr uint32_t kDriverSendTimeoutMs = 5000;
// How often a wait for the line gives its turn away (TvxSetWaitTurnCommonDriver).
inline constexpr uint32_t kDriverWaitTurnMs = 100;

extern "C" {

// Opens interface `port` with `parameter` (COM: line speed / 100; 0 is 9600). An open driver
// is closed first; received bytes still waiting are discarded.
int32_t TvxOpenCommonDriver(int32_t port, int32_t parameter);
// Closes the driver (closing a closed driver does nothing). Always 0.
int32_t TvxCloseCommonDriver(void);
// Sends the low byte of `byte`.
int32_t TvxPutCharCommonDriver(int32_t byte);
// Receives one byte into *byte, waiting at most `timeout_ms`.
int32_t TvxGetCharCommonDriver(uint8_t* byte, uint32_t timeout_ms);
// Sends `length` bytes.
int32_t TvxPutBlockCommonDriver(const uint8_t* data, uint32_t length);
// Receives exactly `length` bytes, waiting at most `timeout_ms` for all of them.
int32_t TvxGetBlockCommonDriver(uint8_t* buffer, uint32_t length, uint32_t timeout_ms);
// Received bytes waiting (0 when none or when closed); returns at once, consumes nothing.
// kDriverLineGone when nothing is waiting and the line can bring nothing more (its far end
// closed it): a caller that only looks for a reply to come (the poll of a running target) learns
// so without a receive that would fail.
int32_t TvxGetCheckCommonDriver(void);
// Sends the break signal (the running target stops and the monitor answers a break byte).
int32_t TvxSendBreakCommonDriver(void);

// Not one of the eight entry points: lets `ms` pass on the line's far end when it has a clock
// of its own (the built-in board) and returns 1; returns 0 for a serial line or a socket (and
// while closed), where the caller waits on the host clock itself.
int32_t TvxPassTimeCommonDriver(uint32_t ms);

// Not one of the eight entry points: while a call waits for its serial line or socket (a reply,
// room to send, a connection), `turn` is called once kDriverWaitTurnMs of the wait have passed
// and again after each further kDriverWaitTurnMs, so that the caller's other work goes on
// meanwhile; null for none. `turn` must not call the driver.
void TvxSetWaitTurnCommonDriver(void (*turn)(void));

}  // extern "C"
