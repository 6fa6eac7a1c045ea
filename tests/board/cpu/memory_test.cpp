// The board's address space: the default map's regions and holes, the ROM's protection,
// little-endian access at any alignment, accesses that straddle pages and regions, the board's
// own image loading and the RAM clear.
#include <gtest/gtest.h>

#include <vector>

#include "board/cpu/memory.h"

namespace vboard {
namespace {

struct MapCase {
  uint32_t address;
  bool mapped;
  bool writable;
};

TEST(BoardMemoryTest, MapFollowsTheDefaultBoard) {
  const MapCase cases[] = {
      {0x00000000, true, false},  {0x0003FFFF, true, false},  {0x00040000, false, false},
      {0x000FFFFF, false, false}, {0x00100000, true, true},   {0x001FFFFF, true, true},
      {0x00200000, false, false}, {0x003FFFFF, false, false}, {0x00400000, true, true},
      {0x004F7FF0, true, true},   {0x004FFFFF, true, true},   {0x00500000, false, false},
      {0xFFFFBFFF, false, false}, {0xFFFFC000, true, true},   {0xFFFFEFFF, true, true},
      {0xFFFFF000, true, true},   {0xFFFFFFFF, true, true},
  };
  BoardMemory memory;
  for (const MapCase& c : cases) {
    EXPECT_EQ(memory.IsMapped(c.address), c.mapped) << std::hex << c.address;
    EXPECT_EQ(memory.IsWritable(c.address), c.writable) << std::hex << c.address;
  }
}

TEST(BoardMemoryTest, HolesReadAsFFAndIgnoreWrites) {
  BoardMemory memory;
  for (uint32_t address : {0x00040000u, 0x00250000u, 0x00500000u, 0xFFFFBFFCu}) {
    memory.Write32(address, 0x12345678);
    memory.Write8(address, 0x12);
    EXPECT_EQ(memory.Read8(address), 0xFF) << std::hex << address;
    EXPECT_EQ(memory.Read16(address), 0xFFFF) << std::hex << address;
    EXPECT_EQ(memory.Read32(address), 0xFFFFFFFFu) << std::hex << address;
  }
}

TEST(BoardMemoryTest, RomIgnoresWritesButTakesTheBoardsImage) {
  BoardMemory memory;
  const uint8_t image[] = {0x11, 0x22, 0x33, 0x44};
  memory.LoadImage(0x100, image, sizeof image);
  memory.Write32(0x100, 0xDEADBEEF);
  memory.Write8(0x101, 0x00);
  memory.Write16(0x102, 0x0000);
  EXPECT_EQ(memory.Read32(0x100), 0x44332211u);
}

TEST(BoardMemoryTest, ValuesAreLittleEndianAtAnyAlignment) {
  BoardMemory memory;
  for (uint32_t base : {0x00100001u, 0x00400003u, 0xFFFFC001u, 0xFFFFF005u}) {
    memory.Write32(base, 0xA1B2C3D4);
    EXPECT_EQ(memory.Read8(base), 0xD4) << std::hex << base;
    EXPECT_EQ(memory.Read8(base + 3), 0xA1) << std::hex << base;
    EXPECT_EQ(memory.Read16(base + 1), 0xB2C3) << std::hex << base;
    EXPECT_EQ(memory.Read32(base), 0xA1B2C3D4u) << std::hex << base;
  }
}

TEST(BoardMemoryTest, AccessesStraddlingPagesAndRegionsSplitBytewise) {
  BoardMemory memory;
  memory.Write32(0x0010FFFE, 0x01020304);  // across a page boundary inside one RAM
  EXPECT_EQ(memory.Read32(0x0010FFFE), 0x01020304u);
  EXPECT_EQ(memory.Read16(0x00110000), 0x0102);
  memory.Write32(0x001FFFFE, 0xAABBCCDD);  // the upper half falls into a hole
  EXPECT_EQ(memory.Read32(0x001FFFFE), 0xFFFFCCDDu);
  memory.Write32(0xFFFFEFFE, 0x55667788);  // internal RAM into the I/O area
  EXPECT_EQ(memory.Read32(0xFFFFEFFE), 0x55667788u);
  const uint8_t rom[] = {0x9A, 0xBC};
  memory.LoadImage(0, rom, sizeof rom);
  memory.Write16(0xFFFFFFFE, 0x1357);  // wraps around the top of the address space
  EXPECT_EQ(memory.Read32(0xFFFFFFFE), 0xBC9A1357u);
}

TEST(BoardMemoryTest, LoadImageDropsTheBytesThatFallIntoHoles) {
  BoardMemory memory;
  std::vector<uint8_t> image(8);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(0x10 + i);
  memory.LoadImage(0x0003FFFC, image.data(), image.size());  // ROM end, then a hole
  EXPECT_EQ(memory.Read32(0x0003FFFC), 0x13121110u);
  EXPECT_EQ(memory.Read32(0x00040000), 0xFFFFFFFFu);
  memory.LoadImage(0x000FFFFC, image.data(), image.size());  // a hole, then RAM
  EXPECT_EQ(memory.Read32(0x00100000), 0x17161514u);
}

TEST(BoardMemoryTest, ClearRamZeroesEveryRamAndKeepsTheRom) {
  BoardMemory memory;
  const uint8_t rom[] = {0x7E};
  memory.LoadImage(0x3FFFF, rom, 1);
  for (uint32_t address : {0x00100000u, 0x001FFFFCu, 0x00400000u, 0x004FFFFCu, 0xFFFFC000u,
                           0xFFFFEFFCu, 0xFFFFF000u}) {
    memory.Write32(address, 0xFFFFFFFF);
  }
  memory.ClearRam();
  for (uint32_t address : {0x00100000u, 0x001FFFFCu, 0x00400000u, 0x004FFFFCu, 0xFFFFC000u,
                           0xFFFFEFFCu, 0xFFFFF000u}) {
    EXPECT_EQ(memory.Read32(address), 0u) << std::hex << address;
  }
  EXPECT_EQ(memory.Read8(0x3FFFF), 0x7E);
}

TEST(BoardMemoryTest, AFreshMemoryIsZeroAndItsFirstStoresAreClearedLikeAnyOther) {
  // A fresh memory's RAM reads 0; the first stores into it, of every width, land and are
  // cleared by ClearRam as later ones are, whichever kind of store comes first.
  const uint32_t addresses[] = {0x00100000u, 0x0017FFF0u, 0x001FFFFCu, 0x00400000u, 0x004FFFFCu};
  for (int first = 0; first < 3; ++first) {
    BoardMemory memory;
    for (uint32_t address : addresses) EXPECT_EQ(memory.Read32(address), 0u) << std::hex << address;
    memory.ClearRam();
    for (uint32_t address : addresses) {
      if (first == 0) memory.Write8(address, 0x5A);
      if (first == 1) memory.Write16(address, 0x5A5A);
      if (first == 2) memory.Write32(address, 0x5A5A5A5A);
      EXPECT_EQ(memory.Read8(address), 0x5A) << std::hex << address;
    }
    memory.ClearRam();
    for (uint32_t address : addresses) EXPECT_EQ(memory.Read32(address), 0u) << std::hex << address;
  }
}

}  // namespace
}  // namespace vboard
