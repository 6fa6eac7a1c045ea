// The board's peripheral registers as the CPU and the monitor reach them through the address
// space: reset values, registers that hold their values, the interrupt mask registers as a second
// way to the interrupt controls' mask bits, read-only registers, the UART's status register that
// a read clears and its loopback, and the I/O area's image in the physical address space.
#include <gtest/gtest.h>

#include "board/cpu/memory.h"

namespace vboard {
namespace {

constexpr uint32_t kImr0 = 0xFFFFF100, kImr1 = 0xFFFFF102, kImr3 = 0xFFFFF106;
constexpr uint32_t kOvic0 = 0xFFFFF110;   // interrupt 0
constexpr uint32_t kCmicd3 = 0xFFFFF14E;  // interrupt 31
constexpr uint32_t kSeic0 = 0xFFFFF15A, kSric0 = 0xFFFFF15C, kStic0 = 0xFFFFF15E;
constexpr uint32_t kIspr = 0xFFFFF1FA;
constexpr uint32_t kTmd0 = 0xFFFFF540, kCmd0 = 0xFFFFF542;
constexpr uint32_t kAsim0 = 0xFFFFFA00, kRxb0 = 0xFFFFFA02, kAsis0 = 0xFFFFFA03, kTxb0 = 0xFFFFFA04,
                   kAsif0 = 0xFFFFFA05, kBrgc0 = 0xFFFFFA07;
constexpr uint32_t kP0 = 0xFFFFF400;

TEST(PeripheralAreaTest, RegistersStartWithTheirResetValues) {
  BoardMemory memory;
  EXPECT_EQ(memory.Read16(kImr0), 0xFFFF);
  EXPECT_EQ(memory.Read32(kImr0), 0xFFFFFFFFu);
  EXPECT_EQ(memory.Read16(kImr3), 0xFFFF);
  EXPECT_EQ(memory.Read8(kOvic0), 0x47);
  EXPECT_EQ(memory.Read8(kCmicd3), 0x47);
  EXPECT_EQ(memory.Read8(kIspr), 0x00);
  EXPECT_EQ(memory.Read8(kAsim0), 0x01);
  EXPECT_EQ(memory.Read8(kRxb0), 0xFF);
  EXPECT_EQ(memory.Read8(kBrgc0), 0xFF);
  EXPECT_EQ(memory.Read8(kP0), 0x00);
  // A RAM clear resets them again.
  memory.Write8(kOvic0, 0x01);
  memory.Write8(kP0, 0x77);
  memory.ClearRam();
  EXPECT_EQ(memory.Read8(kOvic0), 0x47);
  EXPECT_EQ(memory.Read8(kP0), 0x00);
}

TEST(PeripheralAreaTest, PortsAndControlRegistersHoldTheirValues) {
  BoardMemory memory;
  memory.Write8(kP0, 0x5A);
  EXPECT_EQ(memory.Read8(kP0), 0x5A);
  memory.Write16(kCmd0, 0x1234);
  EXPECT_EQ(memory.Read16(kCmd0), 0x1234);
  memory.Write32(0xFFFFF080, 0x12348001);  // DSA0H, DSA0L
  EXPECT_EQ(memory.Read16(0xFFFFF080), 0x8001);
  EXPECT_EQ(memory.Read16(0xFFFFF082), 0x1234);
  // Interrupt controls hold only their implemented bits (IF, MK, PR).
  memory.Write8(kOvic0, 0xFF);
  EXPECT_EQ(memory.Read8(kOvic0), 0xC7);
}

TEST(PeripheralAreaTest, TheMaskRegistersAreTheInterruptControlsMaskBits) {
  BoardMemory memory;
  memory.Write16(kImr0, 0xFFFE);  // unmask interrupt 0
  EXPECT_EQ(memory.Read8(kOvic0), 0x07);
  memory.Write8(kOvic0, 0x47);  // and mask it again through its control register
  EXPECT_EQ(memory.Read16(kImr0), 0xFFFF);
  memory.Write8(kImr1 + 1, 0x7F);  // IMR1H bit 7: interrupt 31
  EXPECT_EQ(memory.Read8(kCmicd3), 0x07);
  EXPECT_EQ(memory.Read16(kImr1), 0x7FFF);
  memory.Write8(kCmicd3, 0x80 | 0x40 | 0x03);  // a request flag and a priority leave the mask bit
  EXPECT_EQ(memory.Read16(kImr1), 0xFFFF);
  // IMR3 has no interrupts behind it: it holds its bits.
  memory.Write16(kImr3, 0x00F0);
  EXPECT_EQ(memory.Read16(kImr3), 0x00F0);
}

TEST(PeripheralAreaTest, ReadOnlyRegistersIgnoreWrites) {
  BoardMemory memory;
  memory.Write8(kIspr, 0x55);
  memory.Write16(kTmd0, 0x1234);
  memory.Write8(kRxb0, 0x11);
  memory.Write8(kAsis0, 0x07);
  memory.Write8(kAsif0, 0x03);
  EXPECT_EQ(memory.Read8(kIspr), 0x00);
  EXPECT_EQ(memory.Read16(kTmd0), 0x0000);
  EXPECT_EQ(memory.Read8(kRxb0), 0xFF);
  EXPECT_EQ(memory.Read8(kAsis0), 0x00);
  EXPECT_EQ(memory.Read8(kAsif0), 0x00);
}

TEST(PeripheralAreaTest, TheUartLoopsBackAndItsStatusIsClearedByItsRead) {
  BoardMemory memory;
  memory.Write8(kAsim0, 0xE5);  // clock, transmission, reception; errors as INTSR0
  memory.Write8(kTxb0, 'x');
  EXPECT_EQ(memory.Read8(kStic0) & 0x80, 0x80);
  EXPECT_EQ(memory.Read8(kSric0) & 0x80, 0x80);
  EXPECT_EQ(memory.Read8(kAsis0), 0x00);
  memory.Write8(kTxb0, 'y');              // before RXB0 was read
  EXPECT_EQ(memory.Read8(kAsis0), 0x01);  // overrun
  EXPECT_EQ(memory.Read8(kAsis0), 0x00);  // cleared by the read
  EXPECT_EQ(memory.Read8(kRxb0), 'y');
  memory.Write8(kTxb0, 'z');  // RXB0 was read: no overrun
  EXPECT_EQ(memory.Read8(kAsis0), 0x00);
  EXPECT_EQ(memory.Read8(kRxb0), 'z');
  // Errors go to INTSER0 when ASIM0 says so.
  memory.Write8(kAsim0, 0xE4);
  memory.Write8(kTxb0, '1');
  memory.Write8(kTxb0, '2');
  EXPECT_EQ(memory.Read8(kSeic0) & 0x80, 0x80);
  // Without reception nothing arrives; without the clock nothing is sent.
  BoardMemory quiet;
  quiet.Write8(kAsim0, 0xC5);
  quiet.Write8(kTxb0, 'a');
  EXPECT_EQ(quiet.Read8(kRxb0), 0xFF);
  EXPECT_EQ(quiet.Read8(kStic0) & 0x80, 0x80);
  EXPECT_EQ(quiet.Read8(kSric0) & 0x80, 0x00);
  BoardMemory off;
  off.Write8(kTxb0, 'a');
  EXPECT_EQ(off.Read8(kStic0) & 0x80, 0x00);
}

TEST(PeripheralAreaTest, TheIoAreaIsReachedAtItsImageToo) {
  BoardMemory memory;
  EXPECT_TRUE(memory.IsMapped(kIoImageStart));
  EXPECT_TRUE(memory.IsWritable(kIoImageStart + 0xFFF));
  EXPECT_FALSE(memory.IsMapped(kIoImageStart - 1));
  EXPECT_FALSE(memory.IsMapped(kIoImageStart + 0x1000));
  memory.Write8(kIoImageStart + 0x400, 0x3C);
  EXPECT_EQ(memory.Read8(kP0), 0x3C);
  memory.Write16(kImr0, 0xFFFD);
  EXPECT_EQ(memory.Read8(kIoImageStart + 0x112), 0x07);  // interrupt 1 through the image
  memory.Write8(kAsim0, 0xE5);
  memory.Write8(kTxb0, 1);
  memory.Write8(kTxb0, 2);
  EXPECT_EQ(memory.Read8(kIoImageStart + 0xA03), 0x01);  // the same status register
  EXPECT_EQ(memory.Read8(kAsis0), 0x00);
}

}  // namespace
}  // namespace vboard
