// The bounded byte writer (support/byte_writer.h).
#include "support/byte_writer.h"

#include <cstring>

namespace vsupport {

// Fits() is also false once the error is set, so even an append of zero bytes is then refused.
bool ByteWriter::Append(const void* bytes, size_t n) {
  if (!Fits(n)) {
    error_ = WriterError::kFull;
    return false;
  }
  // A writer without a buffer has a null data_, which memcpy must not get even for zero bytes.
  if (n > 0) std::memcpy(data_ + size_, bytes, n);
  size_ += n;
  return true;
}

bool ByteWriter::U16(uint16_t value) {
  // Shifts make the order independent of the host: 0x1234 is stored as 34 12.
  const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  return Append(bytes, sizeof bytes);
}

bool ByteWriter::U32(uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  return Append(bytes, sizeof bytes);
}

}  // namespace vsupport
