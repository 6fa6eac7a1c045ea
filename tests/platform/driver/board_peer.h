// The far end of the driver's line in its tests: the simulated board served on a
// pseudo-terminal, a TCP socket or a Unix socket by a thread of the test, or the driver's
// built-in board. Each peer names the ZVNDRV_COM<n> setting that reaches it.
#pragma once
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "board/board.h"
#include "board/transport.h"
#include "platform/driver/builtin_board.h"
#include "tests/support/scratch_directory.h"

namespace vdriver_test {

enum class PeerKind { kBuiltIn, kPty, kTcp, kUnix };

inline const char* PeerName(PeerKind kind) {
  switch (kind) {
    case PeerKind::kBuiltIn: return "BuiltIn";
    case PeerKind::kPty: return "Pty";
    case PeerKind::kTcp: return "Tcp";
    case PeerKind::kUnix: return "Unix";
  }
  return "?";
}

class BoardPeer {
 public:
  explicit BoardPeer(PeerKind kind) : kind_(kind) {
    if (kind == PeerKind::kBuiltIn) {
      vplatform::ResetBuiltInBoard();
      setting_ = "sim";
      return;
    }
    own_board_ = std::make_unique<vboard::Board>();
    std::string error;
    if (kind == PeerKind::kPty) {
      if (!vboard::OpenPty(&pty_, &error)) throw std::runtime_error(error);
      setting_ = pty_.slave_path;
    } else if (kind == PeerKind::kTcp) {
      uint16_t port = 0;
      listen_fd_ = vboard::ListenTcpLoopback("127.0.0.1", 0, &port, &error);
      setting_ = "tcp:127.0.0.1:" + std::to_string(port);
    } else {
      socket_dir_.emplace(vtest::ScratchDirectory::kStayHere, "vantrel-driver-");
      socket_path_ = socket_dir_->PathOf("board.sock");
      listen_fd_ = vboard::ListenUnix(socket_path_, &error);
      setting_ = "unix:" + socket_path_;
    }
    if (kind != PeerKind::kPty && listen_fd_ < 0) throw std::runtime_error(error);
  }

  ~BoardPeer() {
    Stop();
    if (listen_fd_ >= 0) close(listen_fd_);
    vboard::ClosePty(&pty_);
    if (!socket_path_.empty()) unlink(socket_path_.c_str());
  }

  PeerKind kind() const { return kind_; }
  const std::string& setting() const { return setting_; }
  // The board; a served one may be touched only before Start.
  vboard::Board& board() { return own_board_ ? *own_board_ : vplatform::BuiltInBoard(); }

  // Starts serving (a no-op for the built-in board).
  void Start() {
    if (kind_ == PeerKind::kBuiltIn || thread_.joinable()) return;
    stop_ = false;
    thread_ = std::thread([this] {
      if (kind_ == PeerKind::kPty)
        vboard::ServePty(*own_board_, pty_.master, stop_);
      else
        vboard::ServeSocket(*own_board_, listen_fd_, stop_);
    });
  }
  // Stops serving: the connection is closed (the pty is closed altogether).
  void Stop() {
    if (!thread_.joinable()) return;
    stop_ = true;
    thread_.join();
    if (kind_ == PeerKind::kPty) vboard::ClosePty(&pty_);
  }

 private:
  PeerKind kind_;
  std::string setting_;
  std::unique_ptr<vboard::Board> own_board_;
  vboard::PtyEndpoint pty_;
  int listen_fd_ = -1;
  std::optional<vtest::ScratchDirectory> socket_dir_;
  std::string socket_path_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace vdriver_test
