// The loop that moves bytes between one stream descriptor (a socket connection or a pty
// master) and the board, shared by the socket and pseudo-terminal transports.
#pragma once
#include <atomic>

#include "board/board.h"

namespace vboard {

enum class StreamEnd { kStopped, kClosed };

// Serves `board` on `fd` (non-blocking) until `stop` or until the peer closes the stream.
// With `escaped` the socket escaping applies in both directions.
StreamEnd ServeStream(Board& board, int fd, bool escaped, const std::atomic<bool>& stop);

// One turn of the board while no host is connected: a running target goes on; otherwise
// waits up to `idle_wait_ms` on `fd` becoming readable. Returns true when `fd` is readable.
bool IdleTurn(Board& board, int fd, int idle_wait_ms);

}  // namespace vboard
