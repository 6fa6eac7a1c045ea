// Moving bytes between a stream descriptor and the board.
#include "board/transport_stream.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "board/socket_codec.h"

namespace vboard {
namespace {

// Shuttles bytes between a descriptor and the board in a single poll loop, undoing and applying
// the socket escaping when asked. Each pass runs the board, picks up its output, then reads and
// writes as far as both sides allow. Neither direction queues without limit: output is fetched
// only after the last batch has gone, and input is read only up to the board's free room.
constexpr size_t kChunk = 4096;
constexpr int kIdleWaitMs = 10;

// Writes without raising SIGPIPE on a socket whose peer has gone.
ssize_t WriteSome(int fd, const uint8_t* data, size_t size) {
  ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
  // A pty master is no socket, so send fails with ENOTSOCK and plain write takes over.
  if (n < 0 && errno == ENOTSOCK) n = write(fd, data, size);
  return n;
}

bool Retryable(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

}  // namespace

StreamEnd ServeStream(Board& board, int fd, bool escaped, const std::atomic<bool>& stop) {
  // The decoder lives as long as this stream, so half an escape pair cannot leak into the next
  // connection.
  SocketDecoder decoder;
  std::vector<uint8_t> outgoing;  // bytes taken from the board, not yet written
  size_t outgoing_at = 0;
  uint8_t raw[kChunk];
  uint8_t data[kChunk];

  while (!stop.load(std::memory_order_relaxed)) {
    board.Poll();
    if (outgoing_at == outgoing.size() && board.Available() != 0) {
      // Escaping can double the data, so half a chunk is taken: 2048 bytes become at most 4096.
      size_t n = board.Read(data, escaped ? kChunk / 2 : kChunk);
      if (escaped) {
        outgoing.resize(2 * n);
        outgoing.resize(EscapeSocketBytes(data, n, outgoing.data()));
      } else {
        outgoing.assign(data, data + n);
      }
      outgoing_at = 0;
    }
    bool want_output = outgoing_at < outgoing.size();
    size_t room = std::min(board.InputRoom(), kChunk);

    pollfd p{fd, 0, 0};
    // Without room, input is not polled for and waits in the descriptor's own buffer.
    if (room != 0) p.events |= POLLIN;
    if (want_output) p.events |= POLLOUT;
    int wait = board.Idle() ? kIdleWaitMs : 0;
    if (poll(&p, 1, wait) < 0) {
      if (errno == EINTR) continue;
      return StreamEnd::kClosed;
    }
    // Input is tested before hang-up, so bytes the peer sent just before closing are still read.
    if (p.revents & POLLIN) {
      ssize_t n = read(fd, raw, room);
      if (n == 0) return StreamEnd::kClosed;
      if (n < 0) {
        if (!Retryable(errno)) return StreamEnd::kClosed;
      } else {
        // Data before a break reaches the board before the break does.
        size_t count = 0;
        for (ssize_t i = 0; i < n; ++i) {
          if (!escaped) {
            data[count++] = raw[i];
            continue;
          }
          uint8_t byte = 0;
          switch (decoder.Feed(raw[i], &byte)) {
            case SocketDecoder::Result::kData: data[count++] = byte; break;
            case SocketDecoder::Result::kBreak:
              board.Write(data, count);
              count = 0;
              board.Break();
              break;
            case SocketDecoder::Result::kNothing: break;
          }
        }
        board.Write(data, count);  // fits: never more than the room asked for
      }
    } else if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      return StreamEnd::kClosed;
    }
    if ((p.revents & POLLOUT) && want_output) {
      ssize_t n = WriteSome(fd, outgoing.data() + outgoing_at, outgoing.size() - outgoing_at);
      if (n < 0) {
        if (!Retryable(errno)) return StreamEnd::kClosed;
      } else {
        outgoing_at += static_cast<size_t>(n);
      }
    }
  }
  return StreamEnd::kStopped;
}

// With a negative `fd` poll ignores the entry, so the call is just a timed wait and returns false.
bool IdleTurn(Board& board, int fd, int idle_wait_ms) {
  board.Poll();
  pollfd p{fd, POLLIN, 0};
  int wait = board.Idle() ? idle_wait_ms : 0;
  return poll(&p, 1, wait) > 0 && (p.revents & POLLIN);
}

}  // namespace vboard
