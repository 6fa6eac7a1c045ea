// The simulated board: queues between a transport and the ROM monitor, board time, transcript.
#include "board/board.h"

#include "platform/clock.h"

namespace vboard {

Board::Board() : cpu_(memory_), monitor_(memory_, cpu_, faults_) { PowerOn(); }

void Board::PowerOn() {
  input_.clear();
  monitor_.PowerOn();
}

void Board::Disconnect() {
  input_.clear();
  monitor_.Abort();
}

size_t Board::Write(const uint8_t* data, size_t size) { return Write(data, size, Now()); }

size_t Board::Write(const uint8_t* data, size_t size, uint32_t now_ms) {
  size_t taken = 0;
  while (taken < size && input_.size() < kInputCapacity) {
    transcript_.Record(WireDirection::kFromHost, data[taken], now_ms);
    input_.push_back(InputByte{data[taken], now_ms});
    ++taken;
  }
  FeedMonitor();
  return taken;
}

void Board::Break() { Break(Now()); }

void Board::Break(uint32_t now_ms) {
  transcript_.Record(WireDirection::kBreakSignal, 0, now_ms);
  monitor_.BreakSignal(now_ms);
}

size_t Board::Read(uint8_t* buffer, size_t size) { return Read(buffer, size, Now()); }

size_t Board::Read(uint8_t* buffer, size_t size, uint32_t now_ms) {
  size_t total = 0;
  while (total < size) {
    size_t n = monitor_.ReadOutput(buffer + total, size - total);
    for (size_t i = 0; i < n; ++i)
      transcript_.Record(WireDirection::kToHost, buffer[total + i], now_ms);
    total += n;
    // Room in the output lets a long reply go on and the monitor take more input.
    monitor_.Service(now_ms, 0);
    FeedMonitor();
    if (n == 0 || monitor_.output_size() == 0) break;
  }
  return total;
}

void Board::Poll(uint64_t max_instructions) { Poll(max_instructions, Now()); }

void Board::Poll(uint64_t max_instructions, uint32_t now_ms) {
  FeedMonitor();
  monitor_.Service(now_ms, max_instructions);
  FeedMonitor();
}

uint32_t Board::Now() const { return TimeAt(vplatform::CurrentClock().NowMs()); }

void Board::LetTimePass(uint32_t ms) {
  time_ahead_ms_ += ms;
  Poll(0);  // what waited for that time (a stalled reply) moves on
}

void Board::FeedMonitor() {
  while (!input_.empty() && monitor_.ReadyForInput()) {
    InputByte in = input_.front();
    input_.pop_front();
    monitor_.Receive(in.byte, in.time_ms);
  }
}

}  // namespace vboard
