// The simulated board's address space: the default board map with a read-only monitor ROM,
// external and internal RAM, the peripheral I/O area, and unmapped holes.
//
// Reads outside every region answer 0xFF; writes there and to the ROM are ignored (the ROM is
// written only by the board itself when it builds its monitor image). Multi-byte values are
// little-endian and taken at the address given (callers that model the CPU mask the low bits).
//
// The peripheral I/O area holds the chip's peripheral registers (board/cpu/peripherals.h): most
// hold what is written, some do not. The area is reached at its image 0x03FFF000 - 0x03FFFFFF
// as well, as on the chip.
//
// The map is kept as a table of 64 KiB pages. Pages that lie wholly inside one RAM (or, for
// reads, ROM) region point straight at its storage, so the CPU's loads, stores and instruction
// fetches are one table look-up and a copy. A page that small regions share with a hole (the
// internal RAM and the I/O area at the top) has page-sized storage whose hole bytes stay 0xFF;
// since the I/O area's registers have behaviour, reads and writes of that page take the slow
// path. Holes, writes to the ROM and accesses that straddle a page take the slow path too.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "board/cpu/peripherals.h"

namespace vboard {

// One region of the board's map: [start, start + size).
struct MemoryRegion {
  uint32_t start;
  uint32_t size;
  bool writable;  // false for the monitor ROM
};

// The default board map (BOARD.md "Memory map").
inline constexpr uint32_t kRomStart = 0x00000000, kRomSize = 0x00040000;
inline constexpr uint32_t kExtRam0Start = 0x00100000, kExtRam0Size = 0x00100000;
inline constexpr uint32_t kExtRam1Start = 0x00400000, kExtRam1Size = 0x00100000;
inline constexpr uint32_t kIntRamStart = 0xFFFFC000, kIntRamSize = 0x00003000;
inline constexpr uint32_t kIoStart = 0xFFFFF000, kIoSize = 0x00001000;
// The I/O area's image in the chip's 64 MB physical address space.
inline constexpr uint32_t kIoImageStart = 0x03FFF000;
inline constexpr int kRegionCount = 5;
inline constexpr MemoryRegion kDefaultRegions[kRegionCount] = {
    {kRomStart, kRomSize, false},        {kExtRam0Start, kExtRam0Size, true},
    {kExtRam1Start, kExtRam1Size, true}, {kIntRamStart, kIntRamSize, true},
    {kIoStart, kIoSize, true},
};

class BoardMemory {
 public:
  BoardMemory();
  ~BoardMemory();
  BoardMemory(const BoardMemory&) = delete;
  BoardMemory& operator=(const BoardMemory&) = delete;

  bool IsMapped(uint32_t address) const;
  bool IsWritable(uint32_t address) const;

  uint8_t Read8(uint32_t address) const {
    if (const uint8_t* page = read_pages_[address >> kPageShift]) return page[address & kPageMask];
    return SlowRead8(address);
  }
  uint16_t Read16(uint32_t address) const {
    const uint32_t offset = address & kPageMask;
    const uint8_t* page = read_pages_[address >> kPageShift];
    if (page && offset <= kPageMask - 1) return Load<uint16_t>(page + offset);
    return static_cast<uint16_t>(SlowRead8(address) | SlowRead8(address + 1) << 8);
  }
  uint32_t Read32(uint32_t address) const {
    const uint32_t offset = address & kPageMask;
    const uint8_t* page = read_pages_[address >> kPageShift];
    if (page && offset <= kPageMask - 3) return Load<uint32_t>(page + offset);
    return static_cast<uint32_t>(Read16(address)) | static_cast<uint32_t>(Read16(address + 2))
                                                        << 16;
  }
  void Write8(uint32_t address, uint8_t value) {
    if (uint8_t* page = write_pages_[address >> kPageShift]) {
      page[address & kPageMask] = value;
      return;
    }
    SlowWrite8(address, value);
  }
  void Write16(uint32_t address, uint16_t value) {
    const uint32_t offset = address & kPageMask;
    uint8_t* page = write_pages_[address >> kPageShift];
    if (page && offset <= kPageMask - 1) {
      Store<uint16_t>(page + offset, value);
      return;
    }
    Write8(address, static_cast<uint8_t>(value));
    Write8(address + 1, static_cast<uint8_t>(value >> 8));
  }
  void Write32(uint32_t address, uint32_t value) {
    const uint32_t offset = address & kPageMask;
    uint8_t* page = write_pages_[address >> kPageShift];
    if (page && offset <= kPageMask - 3) {
      Store<uint32_t>(page + offset, value);
      return;
    }
    Write16(address, static_cast<uint16_t>(value));
    Write16(address + 2, static_cast<uint16_t>(value >> 16));
  }

  // For the CPU's instruction fetch: the storage of the page of `address` when reads there may
  // go straight to it, else nullptr. The storage never moves, so the pointer stays valid.
  static constexpr uint32_t kPageSize = 1u << 16;
  const uint8_t* ReadPage(uint32_t address) const { return read_pages_[address >> kPageShift]; }
  static uint32_t LoadWord(const uint8_t* p) { return Load<uint32_t>(p); }

  // Writes into the ROM (and any other region): the board's own image, never the host's.
  // Bytes that fall outside every region are dropped.
  void LoadImage(uint32_t address, const uint8_t* data, size_t size);
  // Zero-fills every RAM region (the ROM keeps its image) and resets the peripheral registers.
  void ClearRam();
  PeripheralArea& peripherals() { return *peripherals_; }

 private:
  static constexpr int kPageShift = 16;
  static_assert(kPageSize == 1u << kPageShift);
  static constexpr uint32_t kPageMask = (1u << kPageShift) - 1;
  static constexpr size_t kPageCount = size_t{1} << (32 - kPageShift);

  template <typename T>
  static T Load(const uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    if constexpr (std::endian::native == std::endian::big) value = ByteSwap(value);
    return value;
  }
  template <typename T>
  static void Store(uint8_t* p, T value) {
    if constexpr (std::endian::native == std::endian::big) value = ByteSwap(value);
    std::memcpy(p, &value, sizeof value);
  }
  template <typename T>
  static T ByteSwap(T value) {
    T out = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
      out = static_cast<T>(out << 8 | ((value >> (8 * i)) & 0xFF));
    return out;
  }

  // The storage byte of `address`, or nullptr when no region holds it.
  uint8_t* Locate(uint32_t address) const;
  // The I/O area's offset of `address` (its image included), or kIoSize.
  static uint32_t IoOffset(uint32_t address) {
    if (address - kIoStart < kIoSize) return address - kIoStart;
    if (address - kIoImageStart < kIoSize) return address - kIoImageStart;
    return kIoSize;
  }
  uint8_t SlowRead8(uint32_t address) const;
  void SlowWrite8(uint32_t address, uint8_t value);
  // Before the first write the external RAM is known to be zero: its pages are the system's
  // fresh zero-filled ones, which nothing has touched, so ClearRam leaves them so. Until then
  // those pages are off the write fast path; the first write (or image) puts them on it.
  void FirstWrite();
  // Calls visit(page number, storage of that page) for every page that region `region_index`
  // covers completely (none for a small region sharing its page).
  template <typename Visit>
  void ForEachWholePage(int region_index, Visit visit) const;

  struct FreeBytes {
    void operator()(void* p) const { std::free(p); }
  };
  template <typename T>
  using Zeroed = std::unique_ptr<T[], FreeBytes>;
  // `count` zero elements from calloc: large blocks come straight from the system as pages
  // that cost nothing until they are touched.
  template <typename T>
  static Zeroed<T> AllocateZeroed(size_t count);

  uint8_t* storage_[kRegionCount] = {};          // each region's bytes, inside owned_
  std::vector<Zeroed<uint8_t>> owned_;           // one per large region or shared page
  Zeroed<uint8_t*> read_pages_;                  // kPageCount entries; nullptr: slow path
  Zeroed<uint8_t*> write_pages_;                 // kPageCount entries; nullptr: slow path
  bool untouched_ = true;                        // no byte of RAM written since the construction
  std::unique_ptr<PeripheralArea> peripherals_;  // over the I/O region's storage
};

}  // namespace vboard
