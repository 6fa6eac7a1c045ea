// The simulated evaluation board: memory map, V850E CPU and ROM monitor behind one byte-stream
// interface, the way a transport sees a board at the end of a serial line.
//
// A transport writes the host's bytes (Write), signals a break (Break), reads the board's
// bytes (Read) and lets the board work between those calls (Poll), which runs a bounded number
// of target instructions. Board time, used by the monitor's 250 ms rule and by stalls, is the
// installed host clock (vplatform::CurrentClock) plus the waits let pass on the board alone, so
// a VirtualClock makes runs exact and free of real waits; the explicit-time overloads serve
// tests that script the time themselves.
//
// Memory stays bounded whatever the host sends: the input queue has a fixed capacity (Write
// takes what fits, like a UART that is not being read), and the monitor stops reading while its
// reply is backed up.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

#include "board/cpu/cpu.h"
#include "board/cpu/memory.h"
#include "board/faults.h"
#include "board/monitor.h"
#include "board/transcript.h"

namespace vboard {

class Board {
 public:
  // Instructions the target runs per Poll by default; a driver waiting on the board with the
  // virtual clock counts this as one millisecond.
  static constexpr uint64_t kInstructionsPerPoll = 10000;
  // Host bytes the board holds while the monitor is busy.
  static constexpr size_t kInputCapacity = 65536;

  Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // Power-on: ROM image, RAM cleared, CPU reset, queues empty. Faults and the transcript keep
  // their settings.
  void PowerOn();
  // The host side went away (connection closed, driver reopened): half-received command,
  // replies and queued bytes are dropped; memory, registers and a running target stay.
  void Disconnect();

  // Host to board: queues up to `size` bytes and returns how many were taken.
  size_t Write(const uint8_t* data, size_t size);
  size_t Write(const uint8_t* data, size_t size, uint32_t now_ms);
  // The host's break signal.
  void Break();
  void Break(uint32_t now_ms);

  // Board to host: bytes ready to be read now, and reading them.
  size_t Available() const { return monitor_.output_size(); }
  size_t Read(uint8_t* buffer, size_t size);
  size_t Read(uint8_t* buffer, size_t size, uint32_t now_ms);

  // Lets the board work: stalled output, long replies and queued input move on, and a running
  // target executes at most `max_instructions`.
  void Poll(uint64_t max_instructions = kInstructionsPerPoll);
  void Poll(uint64_t max_instructions, uint32_t now_ms);

  // Board time: the host clock plus the time the host let pass on the board's own clock
  // (LetTimePass), so that a wait of the host's that only the board needs (the link's fixed
  // waits) costs the host nothing and still counts for the monitor's 250 ms rule and stalls.
  uint32_t Now() const;
  // The board time at host time `host_ms` (for a caller that reads a clock of its own).
  uint32_t TimeAt(uint32_t host_ms) const { return host_ms + time_ahead_ms_; }
  void LetTimePass(uint32_t ms);

  // Free space in the input queue.
  size_t InputRoom() const { return kInputCapacity - input_.size(); }
  // The target program is running.
  bool Running() const { return monitor_.running(); }
  // Nothing happens until the host sends something: Poll would change nothing.
  bool Idle() const { return input_.empty() && monitor_.Idle(); }
  // Bytes held inside the board (input queue and unsent output).
  size_t BufferedBytes() const { return input_.size() + monitor_.buffered_bytes(); }

  BoardMemory& memory() { return memory_; }
  V850Cpu& cpu() { return cpu_; }
  Monitor& monitor() { return monitor_; }
  BoardFaults& faults() { return faults_; }
  Transcript& transcript() { return transcript_; }

 private:
  struct InputByte {
    uint8_t byte;
    uint32_t time_ms;
  };

  // Hands queued input to the monitor while it takes it.
  void FeedMonitor();

  BoardMemory memory_;
  V850Cpu cpu_;
  BoardFaults faults_;
  Monitor monitor_;
  Transcript transcript_;
  std::deque<InputByte> input_;
  uint32_t time_ahead_ms_ = 0;  // board time minus host time
};

}  // namespace vboard
