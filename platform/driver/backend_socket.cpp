// The socket back end: a board program on a TCP or Unix socket. The stream escapes data 0xFF
// as 0xFF 0xFF and carries the break as 0xFF 0xF3; received bytes are unescaped into a buffer
// of the driver's own, so the count of waiting bytes is exact.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "board/socket_codec.h"
#include "platform/clock.h"
#include "platform/driver/common_driver.h"
#include "platform/driver/driver_backend.h"
#include "platform/driver/fd_wait.h"

namespace vdriver {
namespace {

// Connects to a board program over TCP or a Unix socket and carries the driver's bytes both ways.
// Outgoing data is escaped in chunks and sent by SendRaw; incoming data is pulled in by Drain,
// decoded and kept in received_ until Get takes it. The descriptor is non-blocking, so waiting
// happens in WaitForDescriptor, measured from a start time taken once per call. A lost peer is
// remembered in peer_gone_ and reported only after the buffered bytes have been used up.
constexpr uint32_t kConnectTimeoutMs = 5000;
constexpr size_t kReceiveCapacity = 65536;
constexpr size_t kSendChunk = 4096;

class SocketBackend final : public DriverBackend {
 public:
  explicit SocketBackend(int fd) : fd_(fd) { received_.reserve(kReceiveCapacity); }
  ~SocketBackend() override { close(fd_); }

  int32_t Put(const uint8_t* data, uint32_t length) override {
    // One start time serves every chunk, so the send time-out limits the whole call and not each
    // chunk.
    uint32_t start = vplatform::CurrentClock().NowMs();
    // Escaping can double the data: 4096 bytes of 0xFF become 8192.
    uint8_t escaped[2 * kSendChunk];
    for (uint32_t done = 0; done < length;) {
      uint32_t n = std::min<uint32_t>(length - done, kSendChunk);
      int32_t result = SendRaw(escaped, vboard::EscapeSocketBytes(data + done, n, escaped), start);
      if (result != kDriverOk) return result;
      done += n;
    }
    return kDriverOk;
  }

  int32_t Get(uint8_t* buffer, uint32_t length, uint32_t timeout_ms) override {
    uint32_t start = vplatform::CurrentClock().NowMs();
    uint32_t got = 0;
    for (;;) {
      Drain();
      // When fewer bytes are buffered than asked for, this takes them all and the loop waits for
      // the rest.
      size_t n = std::min<size_t>(length - got, received_.size() - taken_);
      std::copy_n(received_.begin() + static_cast<std::ptrdiff_t>(taken_), n, buffer + got);
      taken_ += n;
      got += static_cast<uint32_t>(n);
      if (got == length) return kDriverOk;
      // Tested after the copy, so a request that the buffered bytes can fill still succeeds once
      // the peer has closed.
      if (peer_gone_) return kDriverIoError;
      WaitResult wait = WaitForDescriptor(fd_, POLLIN, start, timeout_ms);
      if (wait == WaitResult::kTimedOut) {
        Drain();  // a last look: bytes that came in with the time-out still count
        // Going round again lets the copy at the top of the loop finish the request.
        if (received_.size() - taken_ >= length - got) continue;
        return kDriverReceiveTimeout;
      }
      if (wait == WaitResult::kFailed) return kDriverIoError;
    }
  }

  int32_t Waiting() override {
    Drain();
    const size_t waiting = received_.size() - taken_;
    if (waiting == 0 && peer_gone_) return kDriverLineGone;
    return static_cast<int32_t>(waiting);
  }

  int32_t SendBreak() override {
    const uint8_t signal[2] = {vboard::kSocketEscape, vboard::kSocketBreak};
    return SendRaw(signal, sizeof signal, vplatform::CurrentClock().NowMs());
  }

 private:
  int32_t SendRaw(const uint8_t* bytes, size_t size, uint32_t start) {
    size_t sent = 0;
    while (sent < size) {
      // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
      // could end the process.
      ssize_t n = send(fd_, bytes + sent, size - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || errno != EAGAIN) return kDriverIoError;
      WaitResult wait = WaitForDescriptor(fd_, POLLOUT, start, kDriverSendTimeoutMs);
      if (wait == WaitResult::kTimedOut) return kDriverSendTimeout;
      if (wait == WaitResult::kFailed) return kDriverIoError;
    }
    return kDriverOk;
  }

  // Reads what the socket holds, without waiting, into the receive buffer (up to its capacity).
  void Drain() {
    // With everything consumed, clearing costs no copying. Otherwise the unread tail is moved to
    // the front only once more than 32768 consumed bytes lie before it, which keeps such moves
    // rare.
    if (taken_ == received_.size()) {
      received_.clear();
      taken_ = 0;
    } else if (taken_ > kReceiveCapacity / 2) {
      received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(taken_));
      taken_ = 0;
    }
    uint8_t raw[4096];
    // At capacity the remaining bytes stay in the socket until Get has consumed enough for the
    // buffer to be compacted.
    while (!peer_gone_ && received_.size() < kReceiveCapacity) {
      // Each raw byte gives at most one data byte, so the buffer never outgrows its capacity.
      size_t room = std::min(sizeof raw, kReceiveCapacity - received_.size());
      ssize_t n = recv(fd_, raw, room, MSG_DONTWAIT);
      if (n == 0) {
        peer_gone_ = true;
        return;
      }
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) peer_gone_ = true;
        return;
      }
      for (ssize_t i = 0; i < n; ++i) {
        uint8_t byte = 0;
        // The board never sends a break; any pair but 0xFF 0xFF carries no data.
        if (decoder_.Feed(raw[i], &byte) == vboard::SocketDecoder::Result::kData)
          received_.push_back(byte);
      }
    }
  }

  int fd_;
  // Lives as long as the connection, because an escape pair may be split between two recv calls.
  vboard::SocketDecoder decoder_;
  std::vector<uint8_t> received_;
  // Bytes of received_ before this index were already handed out; the unread count is the size
  // minus this, so both must change together.
  size_t taken_ = 0;
  bool peer_gone_ = false;
};

// Finishes a non-blocking connect within the connect time-out.
int32_t FinishConnect(int fd, const sockaddr* address, socklen_t length) {
  if (connect(fd, address, length) == 0) return kDriverOk;
  if (errno != EINPROGRESS && errno != EAGAIN) return kDriverCannotConnect;
  if (WaitForDescriptor(fd, POLLOUT, vplatform::CurrentClock().NowMs(), kConnectTimeoutMs) !=
      WaitResult::kReady)
    return kDriverCannotConnect;
  int error = 0;
  socklen_t size = sizeof error;
  // A socket also turns writable when its connect fails; SO_ERROR tells the two apart.
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
    return kDriverCannotConnect;
  return kDriverOk;
}

}  // namespace

int32_t OpenTcpBackend(const std::string& host, const std::string& port,
                       std::unique_ptr<DriverBackend>* backend) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (host.empty() || port.empty() || getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
    return kDriverNotFound;
  int32_t result = kDriverCannotConnect;
  // Tries the resolved addresses in order until one connects, each with its own connect time-out,
  // so a host with several dead addresses can take a multiple of 5000 ms.
  for (addrinfo* a = found; a && result != kDriverOk; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    result = FinishConnect(fd, a->ai_addr, a->ai_addrlen);
    if (result != kDriverOk) {
      close(fd);
      continue;
    }
    int on = 1;
    // Sends small writes at once instead of holding them back to be merged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    backend->reset(new SocketBackend(fd));
  }
  freeaddrinfo(found);
  return result;
}

int32_t OpenUnixBackend(const std::string& path, std::unique_ptr<DriverBackend>* backend) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  struct stat info {};
  // The path must be shorter than sun_path, as the copy below includes the terminating zero.
  if (path.empty() || path.size() >= sizeof address.sun_path || stat(path.c_str(), &info) != 0)
    return kDriverNotFound;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return kDriverCannotConnect;
  int32_t result = FinishConnect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (result != kDriverOk) {
    close(fd);
    return result;
  }
  // The back end owns the descriptor from here and closes it in its destructor.
  backend->reset(new SocketBackend(fd));
  return kDriverOk;
}

}  // namespace vdriver
