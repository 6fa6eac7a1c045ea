// Transports that serve the simulated board to a host in another process: a TCP socket on the
// loopback interface, a Unix socket, or a pseudo-terminal whose slave side a serial driver
// opens like a COM port.
//
// The socket transports carry the break signal as 0xFF 0xF3 and double data 0xFF in both
// directions (socket_codec.h). A pseudo-terminal carries the bytes unchanged and no break.
// One host connection is served at a time; while none is connected the board keeps running
// its target. Every serve loop returns within about 10 ms of `stop` becoming true.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "board/board.h"

namespace vboard {

// Listens on `host`:`port` (port 0: any free port). Only loopback addresses are accepted
// ("localhost" or 127.x.x.x). Returns the listening descriptor, or -1 with `error` set;
// `bound_port` receives the port actually bound.
int ListenTcpLoopback(const std::string& host, uint16_t port, uint16_t* bound_port,
                      std::string* error);
// Parses "HOST:PORT" for ListenTcpLoopback.
bool ParseHostPort(const std::string& text, std::string* host, uint16_t* port);

// Listens on a Unix socket at `path`; a stale socket file there is replaced, any other file is
// an error. Returns the descriptor or -1 with `error` set.
int ListenUnix(const std::string& path, std::string* error);

// Serves `board` on the connections of a listening socket, one at a time, until `stop`.
void ServeSocket(Board& board, int listen_fd, const std::atomic<bool>& stop);

// A pseudo-terminal for the board: the master side, in raw mode, and a descriptor of the
// slave side kept open so that the line stays up while no host has it open.
struct PtyEndpoint {
  int master = -1;
  int slave_keeper = -1;
  std::string slave_path;
};
bool OpenPty(PtyEndpoint* pty, std::string* error);
void ClosePty(PtyEndpoint* pty);

// Serves `board` on the master side of a pseudo-terminal until `stop`.
void ServePty(Board& board, int master_fd, const std::atomic<bool>& stop);

}  // namespace vboard
