// A monitor that answers from a script, on a Unix socket the driver reaches as
// ZVNDRV_COM<n>=unix:PATH. It lets the link's tests send replies no healthy monitor sends
// (register indexes outside the cache, identity blocks without terminators). Each exchange
// waits for a number of host bytes, then sends its reply; the socket stream's escaping (0xFF
// doubled) is applied both ways.
#pragma once
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "board/socket_codec.h"
#include "board/transport.h"
#include "tests/support/scratch_directory.h"

namespace link_test {

class ScriptedMonitor {
 public:
  struct Exchange {
    size_t host_bytes;
    std::vector<uint8_t> reply;
  };

  explicit ScriptedMonitor(std::vector<Exchange> script) : script_(std::move(script)) {
    path_ = dir_.PathOf("monitor.sock");
    std::string error;
    listen_fd_ = vboard::ListenUnix(path_, &error);
    if (listen_fd_ < 0) throw std::runtime_error(error);
    thread_ = std::thread([this] { Serve(); });
  }
  ~ScriptedMonitor() {
    stop_ = true;
    thread_.join();
    close(listen_fd_);
    unlink(path_.c_str());
  }
  std::string setting() const { return "unix:" + path_; }

 private:
  void Serve() {
    int fd = -1;
    while (!stop_ && fd < 0) {
      pollfd p{listen_fd_, POLLIN, 0};
      if (poll(&p, 1, 10) > 0) fd = accept(listen_fd_, nullptr, nullptr);
    }
    if (fd < 0) return;
    vboard::SocketDecoder decoder;
    size_t step = 0, counted = 0;
    while (!stop_) {
      while (step < script_.size() && counted >= script_[step].host_bytes) {
        counted -= script_[step].host_bytes;
        const auto& reply = script_[step].reply;
        std::vector<uint8_t> escaped(2 * reply.size() + 1);
        size_t n = vboard::EscapeSocketBytes(reply.data(), reply.size(), escaped.data());
        for (size_t sent = 0; sent < n;) {
          ssize_t k = send(fd, escaped.data() + sent, n - sent, MSG_NOSIGNAL);
          if (k <= 0) break;
          sent += static_cast<size_t>(k);
        }
        ++step;
      }
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      uint8_t raw[256];
      ssize_t k = recv(fd, raw, sizeof raw, 0);
      if (k <= 0) break;
      for (ssize_t i = 0; i < k; ++i) {
        uint8_t data = 0;
        if (decoder.Feed(raw[i], &data) == vboard::SocketDecoder::Result::kData) ++counted;
      }
    }
    close(fd);
  }

  std::vector<Exchange> script_;
  vtest::ScratchDirectory dir_{vtest::ScratchDirectory::kStayHere, "vantrel-script-"};
  std::string path_;
  int listen_fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace link_test
