// The ROM monitor's command interpreter, replies and run control.
#include "board/monitor.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace vboard {
namespace {

constexpr uint8_t kSyncByte = 0xAA;
constexpr uint8_t kAttentionByte = 0xFE;
constexpr uint8_t kPairEnd = 0xFF;
constexpr uint8_t kWriteGeneralRegisters = 0x60;
constexpr uint32_t kGeneralRegisterCount = 33;  // r0..r31 and the PC (index 32)

// The system registers the CPU has, in the order 'r' sends them.
constexpr uint8_t kSystemRegisters[] = {kEIPC, kEIPSW, kFEPC, kFEPSW, kECR, kPSW,
                                        kCTPC, kCTPSW, kDBPC, kDBPSW, kCTBP};

// The region of the board map that holds `address` (with *run = the bytes from `address` to
// its end), or null (with *run = the distance to the next region above, 0 when that distance
// is 2^32). Checksums and fills step over the holes in one go instead of visiting 4 GiB one
// byte at a time.
const MemoryRegion* RegionAt(uint32_t address, uint32_t* run) {
  uint64_t nearest = uint64_t{1} << 32;
  for (const MemoryRegion& region : kDefaultRegions) {
    if (address - region.start < region.size) {
      *run = region.start + region.size - address;
      return &region;
    }
    if (region.start > address) nearest = std::min<uint64_t>(nearest, region.start);
  }
  *run = static_cast<uint32_t>(nearest - address);
  return nullptr;
}

// The bytes of [address, address + left) that lie in one region or one hole (at least 1).
uint32_t SpanLength(uint32_t address, uint32_t left, const MemoryRegion** region) {
  uint32_t run = 0;
  *region = RegionAt(address, &run);
  return run == 0 ? left : std::min(left, run);
}

// The unit byte: 2 and 4 stay, anything else is 1.
uint32_t Unit(uint8_t size_byte) { return (size_byte == 2 || size_byte == 4) ? size_byte : 1; }

bool IsSystemRegister(uint32_t index) {
  return std::find(std::begin(kSystemRegisters), std::end(kSystemRegisters), index) !=
         std::end(kSystemRegisters);
}

}  // namespace

Monitor::Monitor(BoardMemory& memory, V850Cpu& cpu, BoardFaults& faults)
    : memory_(memory), cpu_(cpu), faults_(faults) {}

void Monitor::PowerOn() {
  std::vector<uint8_t> rom(kRomSize, 0);
  // The identity block: three NUL-terminated strings one after the other, the rest zero.
  size_t at = kIdentityBlockAddress - kRomStart;
  for (const char* text : {kBoardName, kMonitorVersion, kMonitorDate}) {
    size_t length = std::strlen(text) + 1;
    std::memcpy(rom.data() + at, text, length);
    at += length;
  }
  static_assert(kIdentityBlockAddress + kIdentityBlockSize <= kRomEnd);
  static_assert(std::char_traits<char>::length(kBoardName) +
                    std::char_traits<char>::length(kMonitorVersion) +
                    std::char_traits<char>::length(kMonitorDate) + 3 <=
                kIdentityBlockSize);
  memory_.ClearRam();
  memory_.LoadImage(kRomStart, rom.data(), rom.size());
  stored_checksum_ = 0;
  for (uint8_t b : rom) stored_checksum_ += b;

  cpu_.Reset(kResetAddress);
  running_ = false;
  sync_run_ = 0;
  Abort();
}

void Monitor::Abort() {
  phase_ = Phase::kIdle;
  param_count_ = 0;
  pair_count_ = 0;
  block_left_ = 0;
  streaming_ = false;
  stream_left_ = 0;
  filling_ = false;
  fill_left_ = 0;
  stall_armed_ = false;
  dropping_ = false;
  holding_ = false;
  out_.clear();
  held_.clear();
}

bool Monitor::ReadyForInput() const {
  return !streaming_ && !filling_ && buffered_bytes() < kOutputHighWater;
}

bool Monitor::Idle() const {
  return !streaming_ && !filling_ && !holding_ && (!running_ || cpu_.halted());
}

size_t Monitor::ReadOutput(uint8_t* buffer, size_t size) {
  size_t n = std::min(size, out_.size());
  std::copy_n(out_.begin(), n, buffer);
  out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(n));
  return n;
}

// ---- input ----

void Monitor::Receive(uint8_t byte, uint32_t now_ms) {
  now_ms_ = now_ms;
  if (phase_ != Phase::kIdle && now_ms - last_byte_ms_ > kCommandGapMs) {
    // The rest of that command is not coming: forget it and take this byte as a new one.
    phase_ = Phase::kIdle;
  }
  last_byte_ms_ = now_ms;

  if (running_) {
    // A running target hears only the attention and sync bytes, which stop it without a
    // break byte; both are then answered as usual.
    if (byte != kAttentionByte && byte != kSyncByte) return;
    running_ = false;
  }

  switch (phase_) {
    case Phase::kIdle: StartCommand(byte); return;
    case Phase::kParams:
      params_[param_count_++] = byte;
      if (param_count_ == ParamsNeeded()) Execute();
      return;
    case Phase::kBlockData:
      memory_.Write8(block_address_++, byte);
      if (--block_left_ == 0) {
        FinishCommand();
        Acknowledge('E');
      }
      return;
    case Phase::kPairs: ReceivePairByte(byte); return;
  }
}

void Monitor::BreakSignal(uint32_t now_ms) {
  now_ms_ = now_ms;
  // A break signal while stopped has nothing to stop.
  if (running_ && !faults_.ignore_break) Stop(kStopBreakSignal);
}

void Monitor::StartCommand(uint8_t byte) {
  if (byte != kSyncByte) sync_run_ = 0;
  command_ = byte;
  param_count_ = 0;
  switch (byte) {
    case kSyncByte: {
      ++sync_run_;
      int wanted = faults_.sync_echo_try;
      bool echo = wanted == 0 || (wanted > 0 && sync_run_ == static_cast<uint32_t>(wanted));
      if (echo || (faults_.sync_other_byte >= 0 && faults_.sync_other_byte <= 0xFF)) {
        BeginReply(byte);
        Emit(echo ? kSyncByte : static_cast<uint8_t>(faults_.sync_other_byte));
        EndReply();
      }
      return;
    }
    case kAttentionByte:
    case 0x00:
    case '{': return;
    case '|':
      BeginReply(byte);
      EmitValue(faults_.identity, 4);
      EmitValue(kIdentityBlockAddress, 4);
      EndReply();
      return;
    case '}':
      BeginReply(byte);
      EmitValue(kRomStart, 4);
      EmitValue(kRomEnd, 4);
      EmitValue(stored_checksum_, 4);
      EndReply();
      return;
    case 'q': {
      const CpuRegisters& regs = cpu_.regs();
      BeginReply(byte);
      for (uint32_t i = 0; i < kGeneralRegisterCount; ++i) {
        Emit(static_cast<uint8_t>(i));
        EmitValue(i == 32 ? regs.pc : (i == 0 ? 0 : regs.r[i]), 4);
      }
      Emit(kPairEnd);
      EndReply();
      return;
    }
    case 'r': {
      const CpuRegisters& regs = cpu_.regs();
      BeginReply(byte);
      for (uint8_t n : kSystemRegisters) {
        Emit(n);
        EmitValue(regs.sr[n], 4);
      }
      Emit(kPairEnd);
      EndReply();
      return;
    }
    case 'b':
    case 'U':
    case 'w': Acknowledge(byte); return;
    case 'g': StartProgram(); return;
    case kWriteGeneralRegisters:
    case 'a':
      phase_ = Phase::kPairs;
      pair_count_ = 0;
      return;
    case '~':
    case '@':
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'E':
    case 'F':
    case 'Q':
    case 'R':
    case 'S': phase_ = Phase::kParams; return;
    default:
      // Not a command of this monitor: dropped.
      return;
  }
}

// The parameter bytes the current command needs, as far as the bytes so far tell.
size_t Monitor::ParamsNeeded() const {
  switch (command_) {
    case '~': return 8;  // start, end
    case '@':
    case 'B': return 5;  // A, S
    case 'A':
    case 'C':
    case 'R':
    case 'S': return param_count_ >= 5 ? 5 + Unit(params_[4]) : 5;  // A, S, V
    case 'D':
    case 'E': return 9;                                             // A1, A2, S
    case 'F': return param_count_ >= 9 ? 9 + Unit(params_[8]) : 9;  // A1, A2, S, V
    case 'Q': return 5;                                             // register byte, value
    default: return 0;
  }
}

uint32_t Monitor::ParamWord(size_t offset) const { return ParamValue(offset, 4); }

uint32_t Monitor::ParamValue(size_t offset, uint32_t unit) const {
  uint32_t value = 0;
  for (uint32_t i = 0; i < unit; ++i) value |= uint32_t{params_[offset + i]} << (8 * i);
  return value;
}

uint32_t Monitor::ReadUnit(uint32_t address, uint32_t unit) const {
  if (unit == 4) return memory_.Read32(address);
  if (unit == 2) return memory_.Read16(address);
  return memory_.Read8(address);
}

void Monitor::WriteUnit(uint32_t address, uint32_t unit, uint32_t value) {
  if (unit == 4)
    memory_.Write32(address, value);
  else if (unit == 2)
    memory_.Write16(address, static_cast<uint16_t>(value));
  else
    memory_.Write8(address, static_cast<uint8_t>(value));
}

void Monitor::SetGeneralRegister(uint32_t index, uint32_t value) {
  CpuRegisters& regs = cpu_.regs();
  if (index == 32)
    regs.pc = value;
  else if (index >= 1 && index < 32)
    regs.r[index] = value;
  // r0 and unknown indexes: ignored.
}

void Monitor::SetSystemRegister(uint32_t index, uint32_t value) {
  if (IsSystemRegister(index)) cpu_.regs().sr[index] = value;
}

void Monitor::Execute() {
  FinishCommand();
  const uint8_t command = command_;
  switch (command) {
    case '~': {
      uint32_t sum = ComputeChecksum(ParamWord(0), ParamWord(4));
      if (faults_.wrong_checksum) sum += 1;
      BeginReply(command);
      EmitValue(sum, 4);
      EndReply();
      return;
    }
    case '@':
    case 'B': {
      uint32_t unit = Unit(params_[4]);
      uint32_t value = ReadUnit(ParamWord(0), unit);
      BeginReply(command);
      EmitValue(value, unit);
      EndReply();
      return;
    }
    case 'A':
    case 'C': {
      uint32_t unit = Unit(params_[4]);
      WriteUnit(ParamWord(0), unit, ParamValue(5, unit));
      Acknowledge(command);
      return;
    }
    case 'R':
    case 'S': {
      // 'R' plants a break instruction, 'S' puts the saved half-word back; both answer the
      // value that was there.
      uint32_t address = ParamWord(0);
      uint32_t unit = Unit(params_[4]);
      uint32_t old = ReadUnit(address, unit);
      WriteUnit(address, unit, ParamValue(5, unit));
      BeginReply(command);
      EmitValue(old, unit);
      EndReply();
      return;
    }
    case 'D':
      BeginReply(command);
      streaming_ = true;
      stream_address_ = ParamWord(0);
      stream_left_ = ParamWord(4) - ParamWord(0);  // the end is exclusive, modulo 2^32
      ContinueStream();
      return;
    case 'E':
      block_address_ = ParamWord(0);
      block_left_ = ParamWord(4) - ParamWord(0);
      if (block_left_ == 0)
        Acknowledge(command);
      else
        phase_ = Phase::kBlockData;
      return;
    case 'F': {
      fill_unit_ = Unit(params_[8]);
      for (uint32_t i = 0; i < 4; ++i) fill_pattern_[i] = params_[9 + (i % fill_unit_)];
      fill_address_ = ParamWord(0);
      fill_left_ = ParamWord(4) - ParamWord(0);
      fill_done_ = 0;
      filling_ = true;
      BeginReply(command);
      ContinueFill();
      return;
    }
    case 'Q': {
      uint32_t reg = params_[0];
      uint32_t value = ParamValue(1, 4);
      if (reg < kGeneralRegisterCount)
        SetGeneralRegister(reg, value);
      else if (reg >= 0x80)
        SetSystemRegister(reg - 0x80, value);
      Acknowledge(command);
      return;
    }
    default: return;
  }
}

void Monitor::ReceivePairByte(uint8_t byte) {
  if (pair_count_ == 0 && byte == kPairEnd) {
    FinishCommand();
    Acknowledge(command_);
    return;
  }
  pair_bytes_[pair_count_++] = byte;
  if (pair_count_ < sizeof pair_bytes_) return;
  pair_count_ = 0;
  uint32_t value = uint32_t{pair_bytes_[1]} | uint32_t{pair_bytes_[2]} << 8 |
                   uint32_t{pair_bytes_[3]} << 16 | uint32_t{pair_bytes_[4]} << 24;
  if (command_ == kWriteGeneralRegisters)
    SetGeneralRegister(pair_bytes_[0], value);
  else
    SetSystemRegister(pair_bytes_[0], value);
}

uint32_t Monitor::ComputeChecksum(uint32_t start, uint32_t end) const {
  uint32_t sum = 0;
  uint32_t address = start;
  uint32_t left = end - start;
  while (left != 0) {
    const MemoryRegion* region = nullptr;
    uint32_t n = SpanLength(address, left, &region);
    if (region == nullptr) {
      sum += 0xFFu * n;  // a hole reads as 0xFF
    } else {
      // Pages whose reads go straight to their storage are summed from it; the others (the
      // peripheral registers) byte by byte through their reads.
      for (uint32_t i = 0; i < n;) {
        const uint32_t at = address + i;
        const uint32_t in_page = BoardMemory::kPageSize - (at & (BoardMemory::kPageSize - 1));
        const uint32_t run = std::min(n - i, in_page);
        if (const uint8_t* page = memory_.ReadPage(at)) {
          const uint8_t* bytes = page + (at & (BoardMemory::kPageSize - 1));
          for (uint32_t k = 0; k < run; ++k) sum += bytes[k];
        } else {
          for (uint32_t k = 0; k < run; ++k) sum += memory_.Read8(at + k);
        }
        i += run;
      }
    }
    address += n;
    left -= n;
  }
  return sum;
}

// ---- replies ----

void Monitor::BeginReply(uint8_t command) {
  reply_sent_ = 0;
  dropping_ = false;
  stall_armed_ = false;
  if (faults_.stray_count > 0 && (faults_.stray_command == 0 || faults_.stray_command == command)) {
    --faults_.stray_count;
    (holding_ ? held_ : out_).push_back(faults_.stray_value);
  }
  if (faults_.stall_count > 0 && (faults_.stall_command == 0 || faults_.stall_command == command)) {
    --faults_.stall_count;
    stall_armed_ = true;
    stall_after_ = faults_.stall_after_bytes;
    stall_ms_ = faults_.stall_ms;
  }
}

void Monitor::Emit(uint8_t byte) {
  if (stall_armed_ && reply_sent_ >= stall_after_) {
    stall_armed_ = false;
    if (stall_ms_ == 0) {
      dropping_ = true;
    } else {
      holding_ = true;
      hold_until_ms_ = now_ms_ + stall_ms_;
    }
  }
  ++reply_sent_;
  if (dropping_) return;
  (holding_ ? held_ : out_).push_back(byte);
}

void Monitor::EmitValue(uint32_t value, uint32_t bytes) {
  for (uint32_t i = 0; i < bytes; ++i) Emit(static_cast<uint8_t>(value >> (8 * i)));
}

void Monitor::EndReply() {
  dropping_ = false;
  stall_armed_ = false;
}

bool Monitor::DropThisAck(uint8_t command) {
  if (faults_.drop_ack_count > 0 &&
      (faults_.drop_ack_command == 0 || faults_.drop_ack_command == command)) {
    --faults_.drop_ack_count;
    return true;
  }
  return false;
}

void Monitor::Acknowledge(uint8_t command) {
  if (DropThisAck(command)) return;
  BeginReply(command);
  Emit(0);
  EndReply();
}

void Monitor::ReleaseStall(uint32_t now_ms) {
  if (!holding_ || static_cast<int32_t>(now_ms - hold_until_ms_) < 0) return;
  holding_ = false;
  out_.insert(out_.end(), held_.begin(), held_.end());
  held_.clear();
}

// ---- long operations ----

void Monitor::Service(uint32_t now_ms, uint64_t max_instructions) {
  now_ms_ = now_ms;
  ReleaseStall(now_ms);
  if (streaming_) ContinueStream();
  if (filling_) ContinueFill();
  if (running_ && max_instructions != 0) RunProgram(max_instructions);
}

void Monitor::ContinueStream() {
  while (stream_left_ != 0 && buffered_bytes() < kOutputHighWater) {
    if (dropping_) {
      stream_left_ = 0;  // the stalled rest is never sent: no need to read it
      break;
    }
    Emit(memory_.Read8(stream_address_++));
    --stream_left_;
  }
  if (stream_left_ == 0) {
    streaming_ = false;
    EndReply();
  }
}

void Monitor::ContinueFill() {
  uint32_t chunk = std::min(fill_left_, kFillChunkBytes);
  while (chunk != 0) {
    const MemoryRegion* region = nullptr;
    uint32_t n = SpanLength(fill_address_, chunk, &region);
    if (region != nullptr && region->writable) {
      for (uint32_t i = 0; i < n; ++i)
        memory_.Write8(fill_address_ + i, fill_pattern_[(fill_done_ + i) % fill_unit_]);
    }
    fill_address_ += n;
    fill_done_ += n;
    fill_left_ -= n;
    chunk -= n;
  }
  if (fill_left_ != 0) {
    Emit(1);  // more to come: a nonzero acknowledgement keeps the host waiting
    return;
  }
  filling_ = false;
  if (!DropThisAck('F')) Emit(0);
  EndReply();
}

// ---- running the target ----

void Monitor::StartProgram() {
  // A target stopped in HALT by the break signal goes on after the HALT, as after the
  // interrupt it was waiting for.
  cpu_.ReleaseHalt();
  running_ = true;
}

void Monitor::RunProgram(uint64_t max_instructions) {
  if (cpu_.halted()) return;  // waits for an interrupt that only the break signal stands for
  RunResult result = cpu_.Run(max_instructions);
  switch (result.event) {
    case CpuEvent::kNone:
    case CpuEvent::kHalt: return;
    case CpuEvent::kBreakHalfword:
      Stop(kStopBreakInstruction);  // the CPU left the PC on the break instruction
      return;
    case CpuEvent::kTrap:
      cpu_.regs().pc = result.fault_pc;
      Stop(kStopTrap);
      return;
    case CpuEvent::kException:
      cpu_.regs().pc = result.fault_pc;
      Stop(kStopException);
      return;
    case CpuEvent::kDebugTrap:
      cpu_.regs().pc = result.fault_pc;
      Stop(kStopHardwareBreak);
      return;
  }
}

void Monitor::Stop(uint8_t stop_byte) {
  running_ = false;
  BeginReply('g');
  Emit(stop_byte);
  EndReply();
}

}  // namespace vboard
