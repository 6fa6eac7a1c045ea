// The simulated board's peripheral registers with behaviour: interrupt control and masks,
// read-only registers and the UART with its loopback plug.
#include "board/cpu/peripherals.h"

namespace vboard {

namespace {

constexpr uint8_t kIcImplemented = 0xC7;  // IF, MK and PR: bits 5 to 3 read as 0
constexpr uint8_t kIcReset = 0x47;        // masked, lowest priority

// The UART channel and register of an offset in the UART's range, or false.
bool UartRegister(uint32_t offset, int* channel, uint32_t* reg) {
  if (offset < PeripheralArea::kUart0) return false;
  const uint32_t relative = offset - PeripheralArea::kUart0;
  if (relative >= 0x10u * PeripheralArea::kUartChannels || (relative & 0xF) > 7) return false;
  *channel = static_cast<int>(relative >> 4);
  *reg = relative & 0xF;
  return true;
}

bool IsTimerDCounter(uint32_t offset) {
  if (offset < PeripheralArea::kTimerD0) return false;
  const uint32_t relative = offset - PeripheralArea::kTimerD0;
  return relative < 0x10 * PeripheralArea::kTimerDChannels && (relative & 0xF) < 2;
}

// An interrupt control register's number, or -1.
int InterruptControlNumber(uint32_t offset) {
  if (offset < PeripheralArea::kInterruptControl0 || (offset & 1) != 0) return -1;
  const uint32_t n = (offset - PeripheralArea::kInterruptControl0) / 2;
  return n < PeripheralArea::kInterruptCount ? static_cast<int>(n) : -1;
}

}  // namespace

void PeripheralArea::Reset() {
  for (int n = 0; n < kInterruptCount; ++n) InterruptControl(n) = kIcReset;
  bytes_[kImr3] = bytes_[kImr3 + 1] = 0xFF;  // no interrupts behind IMR3: it only holds its bits
  bytes_[kIspr] = 0;
  for (uint32_t t = 0; t < kTimerDChannels; ++t)
    bytes_[kTimerD0 + 0x10 * t] = bytes_[kTimerD0 + 0x10 * t + 1] = 0;
  for (int n = 0; n < kUartChannels; ++n) {
    uint8_t* uart = bytes_ + kUart0 + 0x10 * n;
    uart[kUartAsim] = kAsimErrorToReceive;
    uart[kUartRxb] = 0xFF;
    uart[kUartAsis] = 0;
    uart[kUartTxb] = 0xFF;
    uart[kUartAsif] = 0;
    uart[kUartCksr] = 0;
    uart[kUartBrgc] = 0xFF;
    receive_full_[n] = false;
  }
}

uint8_t PeripheralArea::Read8(uint32_t offset) {
  offset &= kSize - 1;
  if (offset >= kImr0 && offset < kImr3) {
    // Byte b of IMR0 to IMR2: the MK bits of interrupts 8b to 8b + 7.
    const int first = static_cast<int>(offset - kImr0) * 8;
    uint8_t value = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (InterruptControl(first + bit) & kIcMask) value |= static_cast<uint8_t>(1u << bit);
    return value;
  }
  int channel = 0;
  uint32_t reg = 0;
  if (UartRegister(offset, &channel, &reg)) {
    uint8_t* uart = bytes_ + kUart0 + 0x10 * channel;
    if (reg == kUartRxb) receive_full_[channel] = false;
    if (reg == kUartAsis) {
      const uint8_t flags = uart[kUartAsis];
      uart[kUartAsis] = 0;  // reading the status clears its error flags
      return flags;
    }
  }
  return bytes_[offset];
}

void PeripheralArea::Write8(uint32_t offset, uint8_t value) {
  offset &= kSize - 1;
  if (offset >= kImr0 && offset < kImr3) {
    const int first = static_cast<int>(offset - kImr0) * 8;
    for (int bit = 0; bit < 8; ++bit) {
      uint8_t& ic = InterruptControl(first + bit);
      ic = static_cast<uint8_t>((value >> bit) & 1 ? ic | kIcMask : ic & ~kIcMask);
    }
    return;
  }
  if (InterruptControlNumber(offset) >= 0) {
    bytes_[offset] = value & kIcImplemented;
    return;
  }
  if (offset == kIspr || IsTimerDCounter(offset)) return;  // read-only
  int channel = 0;
  uint32_t reg = 0;
  if (UartRegister(offset, &channel, &reg)) {
    if (reg == kUartRxb || reg == kUartAsis || reg == kUartAsif) return;  // read-only
    bytes_[offset] = value;
    if (reg == kUartTxb) Transmit(channel, value);
    return;
  }
  bytes_[offset] = value;
}

void PeripheralArea::Transmit(int channel, uint8_t value) {
  uint8_t* uart = bytes_ + kUart0 + 0x10 * channel;
  const uint8_t mode = uart[kUartAsim];
  if ((mode & kAsimClock) == 0 || (mode & kAsimTransmit) == 0) return;
  Request(UartTransmitInterrupt(channel));
  if ((mode & kAsimReceive) == 0) return;
  // The loopback: the character arrives at once.
  if (receive_full_[channel]) {
    uart[kUartAsis] |= kAsisOverrun;
    Request((mode & kAsimErrorToReceive) != 0 ? UartReceiveInterrupt(channel)
                                              : UartErrorInterrupt(channel));
  }
  uart[kUartRxb] = value;
  receive_full_[channel] = true;
  Request(UartReceiveInterrupt(channel));
}

}  // namespace vboard
