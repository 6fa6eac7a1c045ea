// The ROM monitor of the simulated board: the board's side of the link protocol.
//
// The monitor takes the host's bytes one at a time (with the board time at which each arrived),
// runs the commands against the board's memory and CPU, and queues its answers for the
// transport to send. While the target program runs it sends nothing but the one break byte of
// the stop. Long transfers never build a whole reply in memory: a block read streams its bytes
// as the output drains, a block write stores each byte as it arrives, and a fill works through
// its range a chunk at a time, acknowledging each chunk.
//
// The monitor is a plain state machine without threads or clocks of its own; the Board drives
// it and decides when input is offered (ReadyForInput) and how many instructions the target
// may run per call (Service).
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

#include "board/cpu/cpu.h"
#include "board/cpu/memory.h"
#include "board/faults.h"

namespace vboard {

// The monitor ROM (the board map's ROM region): [kRomStart, kRomEnd) is what '}' reports and
// what its checksum covers.
inline constexpr uint32_t kRomEnd = kRomStart + kRomSize;
inline constexpr uint32_t kIdentityBlockAddress = 0x0003FF00;
inline constexpr size_t kIdentityBlockSize = 128;
// The three strings of the identity block.
inline constexpr const char* kBoardName = "VANTREL V850E/MA1 simulated evaluation board";
inline constexpr const char* kMonitorVersion = "Ver.1.00";
inline constexpr const char* kMonitorDate = "2024/06/01";

// The CPU's reset address (the program's PC at power-on).
inline constexpr uint32_t kResetAddress = 0x00000000;

// Break bytes: the first byte the monitor sends when the target stops.
enum StopByte : uint8_t {
  kStopHardwareBreak = 251,     // DBTRAP
  kStopException = 252,         // any other exception (undefined opcode, ...)
  kStopTrap = 253,              // TRAP instruction
  kStopBreakSignal = 254,       // the host's break signal
  kStopBreakInstruction = 255,  // one of the break half-words
};

class Monitor {
 public:
  // A half-received command is dropped when more than this passes between two of its bytes.
  static constexpr uint32_t kCommandGapMs = 250;
  // The monitor stops taking input while this many reply bytes wait to be sent.
  static constexpr size_t kOutputHighWater = 4096;
  // A fill sends one nonzero acknowledgement per chunk of this many bytes, then the final 0.
  static constexpr uint32_t kFillChunkBytes = 0x100000;

  Monitor(BoardMemory& memory, V850Cpu& cpu, BoardFaults& faults);
  Monitor(const Monitor&) = delete;
  Monitor& operator=(const Monitor&) = delete;

  // Power-on: the ROM image with the identity block, RAM cleared, CPU reset, protocol idle.
  void PowerOn();
  // The host went away: the half-received command, replies in progress and unsent bytes are
  // dropped. Memory, registers and a running target are left as they are.
  void Abort();

  // True when the monitor takes a host byte now (it is not sending a long reply and its
  // output is not backed up).
  bool ReadyForInput() const;
  // One byte from the host, arrived at board time `now_ms`.
  void Receive(uint8_t byte, uint32_t now_ms);
  // The host's break signal.
  void BreakSignal(uint32_t now_ms);
  // Moves long replies and stalled output on, and runs the target for at most
  // `max_instructions` when it is running.
  void Service(uint32_t now_ms, uint64_t max_instructions);

  // Reply bytes ready to be sent.
  size_t output_size() const { return out_.size(); }
  size_t ReadOutput(uint8_t* buffer, size_t size);

  // The target program is running (stops come as a break byte).
  bool running() const { return running_; }
  // Nothing will change until the host sends a byte or a signal: no reply in progress, no
  // stalled output, and the target not running (or waiting in HALT).
  bool Idle() const;
  // Bytes held inside the monitor (queued, stalled); bounded by about kOutputHighWater.
  size_t buffered_bytes() const { return out_.size() + held_.size(); }

  uint32_t stored_checksum() const { return stored_checksum_; }
  // The 32-bit sum of the bytes of [start, end), the range taken modulo 2^32.
  uint32_t ComputeChecksum(uint32_t start, uint32_t end) const;

 private:
  enum class Phase : uint8_t {
    kIdle,       // between commands
    kParams,     // collecting a command's fixed parameters
    kBlockData,  // 'E': the data bytes of a block write
    kPairs,      // 0x60 and 'a': register pairs up to 0xFF
  };

  void StartCommand(uint8_t byte);
  size_t ParamsNeeded() const;
  void Execute();
  void ReceivePairByte(uint8_t byte);
  void FinishCommand() { phase_ = Phase::kIdle; }

  uint32_t ParamWord(size_t offset) const;
  uint32_t ParamValue(size_t offset, uint32_t unit) const;
  uint32_t ReadUnit(uint32_t address, uint32_t unit) const;
  void WriteUnit(uint32_t address, uint32_t unit, uint32_t value);
  void SetGeneralRegister(uint32_t index, uint32_t value);
  void SetSystemRegister(uint32_t index, uint32_t value);

  // Replies: every byte goes through Emit so that the stall and stray faults apply.
  void BeginReply(uint8_t command);
  void Emit(uint8_t byte);
  void EmitValue(uint32_t value, uint32_t bytes);
  void EndReply();
  void Acknowledge(uint8_t command);
  bool DropThisAck(uint8_t command);
  void ReleaseStall(uint32_t now_ms);

  void ContinueStream();
  void ContinueFill();
  void StartProgram();
  void RunProgram(uint64_t max_instructions);
  void Stop(uint8_t stop_byte);

  BoardMemory& memory_;
  V850Cpu& cpu_;
  BoardFaults& faults_;

  Phase phase_ = Phase::kIdle;
  uint8_t command_ = 0;
  uint8_t params_[16] = {};
  size_t param_count_ = 0;
  uint32_t last_byte_ms_ = 0;
  uint32_t sync_run_ = 0;  // sync bytes since the last other byte

  // 'E' in progress.
  uint32_t block_address_ = 0;
  uint32_t block_left_ = 0;
  // 0x60 / 'a' in progress.
  uint8_t pair_bytes_[5] = {};
  size_t pair_count_ = 0;
  // 'D' in progress.
  bool streaming_ = false;
  uint32_t stream_address_ = 0;
  uint32_t stream_left_ = 0;
  // 'F' in progress.
  bool filling_ = false;
  uint32_t fill_address_ = 0;
  uint32_t fill_left_ = 0;
  uint32_t fill_done_ = 0;
  uint32_t fill_unit_ = 1;
  uint8_t fill_pattern_[4] = {};

  // The reply being sent and the stall fault acting on it.
  uint32_t reply_sent_ = 0;
  bool stall_armed_ = false;  // this reply stalls after stall_after_ bytes
  uint32_t stall_after_ = 0;
  uint32_t stall_ms_ = 0;
  bool dropping_ = false;  // the rest of this reply is never sent
  bool holding_ = false;   // output is held until hold_until_ms_
  uint32_t hold_until_ms_ = 0;
  uint32_t now_ms_ = 0;  // board time of the byte or call being handled

  std::deque<uint8_t> out_;
  std::deque<uint8_t> held_;

  bool running_ = false;
  uint32_t stored_checksum_ = 0;
};

}  // namespace vboard
