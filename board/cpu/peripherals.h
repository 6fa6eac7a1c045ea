// The peripheral registers of the simulated board's V850E/MA1 that behave unlike memory.
//
// The I/O area (0xFFFFF000 - 0xFFFFFFFF, also reached at its image 0x03FFF000 - 0x03FFFFFF in
// the chip's 64 MB physical space) is plain storage: ports, port modes, timers' compare
// registers, DMA and bus control hold what is written. These registers differ, as the chip's
// manual describes them:
// - the interrupt control registers xxICn (0xFFFFF110 + 2n, n = 0 to 47) hold only their
//   implemented bits (IF 7, MK 6, PR 2-0); their MK bits are reached a second time as the bits of
//   the interrupt mask registers IMR0 to IMR2 (0xFFFFF100 + 2m, bit k: interrupt 16m + k);
// - the in-service priority register ISPR (0xFFFFF1FA) and the timer D counters TMDn
//   (0xFFFFF540 + 0x10n) are read-only;
// - UART channel n (0xFFFFFA00 + 0x10n): RXBn and ASIFn are read-only, and a read of ASISn
//   clears its error flags. The board's UART connectors carry a loopback plug: a character
//   written to TXBn while ASIMn enables the clock, transmission and reception arrives in RXBn at
//   once; one that arrives before RXBn was read sets the overrun flag in ASISn. Transmission,
//   reception and reception errors set the request flags of INTSTn, INTSRn and INTSERn.
// Accesses are byte by byte: a wider access is the bytes of the register, lowest first.
#pragma once
#include <cstdint>

namespace vboard {

class PeripheralArea {
 public:
  static constexpr uint32_t kSize = 0x1000;
  static constexpr int kUartChannels = 3;
  static constexpr int kInterruptCount = 48;

  // Offsets in the area of the modelled registers.
  static constexpr uint32_t kImr0 = 0x100;  // IMR0 to IMR3, 16-bit each
  static constexpr uint32_t kImr3 = 0x106;
  static constexpr uint32_t kInterruptControl0 = 0x110;  // xxICn at + 2n
  static constexpr uint32_t kIspr = 0x1FA;
  static constexpr uint32_t kTimerD0 = 0x540;  // TMDn at + 0x10n
  static constexpr uint32_t kTimerDChannels = 4;
  static constexpr uint32_t kUart0 = 0xA00;  // channel n at + 0x10n
  static constexpr uint32_t kUartAsim = 0, kUartRxb = 2, kUartAsis = 3, kUartTxb = 4, kUartAsif = 5,
                            kUartCksr = 6, kUartBrgc = 7;

  // Interrupt numbers of the UART's requests (INTSERn, INTSRn, INTSTn).
  static constexpr int UartErrorInterrupt(int n) { return 0x25 + 4 * n; }
  static constexpr int UartReceiveInterrupt(int n) { return 0x26 + 4 * n; }
  static constexpr int UartTransmitInterrupt(int n) { return 0x27 + 4 * n; }

  // Bits of the registers.
  static constexpr uint8_t kIcRequest = 0x80, kIcMask = 0x40, kIcPriority = 0x07;
  static constexpr uint8_t kAsimClock = 0x80, kAsimTransmit = 0x40, kAsimReceive = 0x20,
                           kAsimErrorToReceive = 0x01;
  static constexpr uint8_t kAsisOverrun = 0x01;

  // `bytes` is the area's storage (kSize bytes), which the board keeps.
  explicit PeripheralArea(uint8_t* bytes) : bytes_(bytes) {}

  // The registers' values after a reset.
  void Reset();
  uint8_t Read8(uint32_t offset);
  void Write8(uint32_t offset, uint8_t value);

 private:
  uint8_t& InterruptControl(int n) { return bytes_[kInterruptControl0 + 2 * n]; }
  void Request(int interrupt) { InterruptControl(interrupt) |= kIcRequest; }
  void Transmit(int channel, uint8_t value);

  uint8_t* bytes_;
  bool receive_full_[kUartChannels] = {};
};

}  // namespace vboard
