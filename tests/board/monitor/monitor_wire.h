// Helpers for the monitor's tests: building the host's byte sequences and talking to a Board
// with scripted board time.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "board/board.h"

namespace vboard_test {

using Bytes = std::vector<uint8_t>;

// Little-endian pieces of a command, joined with `+`.
inline Bytes B(std::initializer_list<int> bytes) {
  Bytes out;
  for (int b : bytes) out.push_back(static_cast<uint8_t>(b));
  return out;
}
inline Bytes Half(uint32_t v) {
  return B({static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF)});
}
inline Bytes Word(uint32_t v) {
  Bytes out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return out;
}
inline Bytes Value(uint32_t v, uint32_t size) {
  Bytes out;
  for (uint32_t i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return out;
}
inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline uint32_t WordAt(const Bytes& bytes, size_t at) {
  return uint32_t{bytes.at(at)} | uint32_t{bytes.at(at + 1)} << 8 |
         uint32_t{bytes.at(at + 2)} << 16 | uint32_t{bytes.at(at + 3)} << 24;
}

// A board and the board time the host bytes arrive at.
class BoardLine {
 public:
  vboard::Board board;
  uint32_t now = 1000;

  // Sends bytes at the current time (every one must be taken).
  void Send(const Bytes& bytes) {
    size_t taken = board.Write(bytes.data(), bytes.size(), now);
    if (taken != bytes.size()) throw std::runtime_error("board input full");
  }
  // Everything the board has to say now, letting it work (and run at most `instructions`).
  Bytes Receive(uint64_t instructions = 0) {
    Bytes out;
    for (int turn = 0; turn < 100000; ++turn) {
      board.Poll(instructions, now);
      uint8_t buffer[4096];
      size_t n = board.Read(buffer, sizeof buffer, now);
      if (n == 0) break;
      out.insert(out.end(), buffer, buffer + n);
    }
    return out;
  }
  // Sends a command and returns the whole answer.
  Bytes Ask(const Bytes& bytes) {
    Send(bytes);
    return Receive();
  }
  // Memory through the monitor: block write and block read.
  void Store(uint32_t address, const Bytes& data) {
    Bytes ack = Ask(B({'E'}) + Word(address) + Word(address + static_cast<uint32_t>(data.size())) +
                    B({1}) + data);
    if (ack.size() != 1) throw std::runtime_error("block write not acknowledged");
  }
  Bytes Load(uint32_t address, uint32_t size) {
    return Ask(B({'D'}) + Word(address) + Word(address + size) + B({1}));
  }
};

}  // namespace vboard_test
