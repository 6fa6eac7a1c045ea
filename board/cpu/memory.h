// The simulated board's address space: the default board map with a read-only monitor ROM,
// external and internal RAM, the peripheral I/O area, and unmapped holes.
//
// Reads outside every region answer 0xFF; writes there and to the ROM are ignored (the ROM is
// written only by the board itself when it builds its monitor image). Multi-byte values are
// little-endian and taken at the address given (callers that model the CPU mask the low bits).
#pragma once
#include <cstddef>
#include <cstdint>

namespace vboard {

class BoardMemory {
 public:
  BoardMemory();
  ~BoardMemory();
  BoardMemory(const BoardMemory&) = delete;
  BoardMemory& operator=(const BoardMemory&) = delete;

  bool IsMapped(uint32_t address) const;
  bool IsWritable(uint32_t address) const;

  uint8_t Read8(uint32_t address) const;
  uint16_t Read16(uint32_t address) const;
  uint32_t Read32(uint32_t address) const;
  void Write8(uint32_t address, uint8_t value);
  void Write16(uint32_t address, uint16_t value);
  void Write32(uint32_t address, uint32_t value);

  // Writes into the ROM (and any other region): the board's own image, never the host's.
  void LoadImage(uint32_t address, const uint8_t* data, size_t size);
  // Zero-fills every RAM region (the ROM keeps its image).
  void ClearRam();
};

}  // namespace vboard
