// The board on a TCP socket (loopback only) or a Unix socket, one connection at a time.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "board/transport.h"
#include "board/transport_stream.h"

namespace vboard {
namespace {

// Opens listening sockets for the board and runs the accept loop that hands one connection at a
// time to ServeStream. Both listen functions return a non-blocking descriptor that the caller
// owns, or close what they opened and return -1 with an error text. ServeSocket alternates between
// idle board turns and a connected session, and checks the stop flag between them.
constexpr int kAcceptWaitMs = 10;

std::string ErrorText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

bool ParseHostPort(const std::string& text, std::string* host, uint16_t* port) {
  // The last colon splits the text, so the host part may itself contain colons; an empty host or
  // port is refused.
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  unsigned long value = 0;
  for (size_t i = colon + 1; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + static_cast<unsigned long>(text[i] - '0');
    // Checking after each digit keeps the value from overflowing however long the text is: "65536"
    // fails at its fifth digit.
    if (value > 65535) return false;
  }
  *host = text.substr(0, colon);
  *port = static_cast<uint16_t>(value);
  return true;
}

int ListenTcpLoopback(const std::string& host, uint16_t port, uint16_t* bound_port,
                      std::string* error) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  // inet_pton reads only numeric addresses and resolves no names, so localhost has to be replaced
  // first.
  std::string name = host == "localhost" ? "127.0.0.1" : host;
  if (inet_pton(AF_INET, name.c_str(), &address.sin_addr) != 1 ||
      (ntohl(address.sin_addr.s_addr) >> 24) != 127) {
    *error = "only a loopback address (127.x.x.x or localhost) is served: " + host;
    return -1;
  }
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = ErrorText("socket");
    return -1;
  }
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
    *error = ErrorText("bind");
    close(fd);
    return -1;
  }
  // With port 0 the system picks the port at bind, so the real number has to be read back from the
  // socket.
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  if (bound_port) *bound_port = ntohs(address.sin_port);
  SetNonBlocking(fd);
  return fd;
}

int ListenUnix(const std::string& path, std::string* error) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) {
    *error = "Unix socket path is empty or too long: " + path;
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  struct stat info {};
  // lstat does not follow a symbolic link, so a link at this path counts as a non-socket and is
  // left alone.
  if (lstat(path.c_str(), &info) == 0) {
    if (!S_ISSOCK(info.st_mode)) {
      *error = "not a socket, left alone: " + path;
      return -1;
    }
    unlink(path.c_str());  // a socket left behind by an earlier run
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = ErrorText("socket");
    return -1;
  }
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
    *error = ErrorText("bind");
    close(fd);
    return -1;
  }
  SetNonBlocking(fd);
  return fd;
}

void ServeSocket(Board& board, int listen_fd, const std::atomic<bool>& stop) {
  while (!stop.load(std::memory_order_relaxed)) {
    if (!IdleTurn(board, listen_fd, kAcceptWaitMs)) continue;
    int connection = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    // The waiting client may be gone again by now; as the listener is non-blocking, accept4 then
    // fails at once and the loop goes on.
    if (connection < 0) continue;
    int on = 1;
    setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // fails on Unix: fine
    ServeStream(board, connection, /*escaped=*/true, stop);
    close(connection);
    board.Disconnect();
  }
}

}  // namespace vboard
