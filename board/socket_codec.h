// The byte stream of the socket transports. A serial line carries a break condition beside the
// data; a socket has only bytes, so the break travels as the pair 0xFF 0xF3, and a data byte
// 0xFF is sent doubled (0xFF 0xFF). Both ends use the same rules in both directions.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vboard {

inline constexpr uint8_t kSocketEscape = 0xFF;
inline constexpr uint8_t kSocketBreak = 0xF3;

// Writes the escaped form of data[0..size) into `out` (room for 2 * size bytes); returns the
// number of bytes written.
size_t EscapeSocketBytes(const uint8_t* data, size_t size, uint8_t* out);

// Undoes the escaping one received byte at a time; a pair split over two reads is kept.
class SocketDecoder {
 public:
  enum class Result { kNothing, kData, kBreak };
  // Feeds one received byte; on kData the data byte is in *data.
  Result Feed(uint8_t byte, uint8_t* data);
  void Reset() { escape_ = false; }

 private:
  bool escape_ = false;
};

}  // namespace vboard
