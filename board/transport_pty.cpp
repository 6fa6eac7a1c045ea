// The board on a pseudo-terminal: the host's serial driver opens the slave side as its port.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "board/transport.h"
#include "board/transport_stream.h"

namespace vboard {

bool OpenPty(PtyEndpoint* pty, std::string* error) {
  ClosePty(pty);
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    *error = std::string("pseudo-terminal: ") + std::strerror(errno);
    if (master >= 0) close(master);
    return false;
  }
  char name[128];
  if (ptsname_r(master, name, sizeof name) != 0) {
    *error = std::string("ptsname: ") + std::strerror(errno);
    close(master);
    return false;
  }
  // Holding the slave open keeps the master from seeing a hang-up between host sessions.
  int keeper = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (keeper < 0) {
    *error = std::string(name) + ": " + std::strerror(errno);
    close(master);
    return false;
  }
  // Raw from the start, so that nothing is echoed or translated before the host sets its own
  // line settings.
  termios settings{};
  if (tcgetattr(keeper, &settings) == 0) {
    cfmakeraw(&settings);
    tcsetattr(keeper, TCSANOW, &settings);
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  pty->master = master;
  pty->slave_keeper = keeper;
  pty->slave_path = name;
  return true;
}

void ClosePty(PtyEndpoint* pty) {
  if (pty->slave_keeper >= 0) close(pty->slave_keeper);
  if (pty->master >= 0) close(pty->master);
  pty->master = pty->slave_keeper = -1;
  pty->slave_path.clear();
}

void ServePty(Board& board, int master_fd, const std::atomic<bool>& stop) {
  while (!stop.load(std::memory_order_relaxed)) {
    if (ServeStream(board, master_fd, /*escaped=*/false, stop) == StreamEnd::kStopped) return;
    // The line dropped (no slave open at all): wait for it to come back.
    board.Disconnect();
    IdleTurn(board, -1, 10);
  }
}

}  // namespace vboard
