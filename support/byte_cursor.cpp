// The bounded byte cursor: integer, LEB128, string and sub-range reads over a byte range with a
// sticky error, and the little-endian store helpers of the writers.
#include "support/byte_cursor.h"

#include <cstring>

namespace vsupport {

namespace {

constexpr uint8_t kLebPayload = 0x7F;
constexpr uint8_t kLebMore = 0x80;
constexpr uint8_t kSlebSign = 0x40;
// The shift of the last byte of a ten-byte encoding: only its lowest payload bit is inside a
// 64-bit value.
constexpr unsigned kLastLebShift = 63;

// Byte i (0 lowest) of a value; 0 beyond the eighth.
uint8_t ByteOf(uint64_t value, size_t i) {
  return i < sizeof value ? static_cast<uint8_t>(value >> (8 * i)) : 0;
}

}  // namespace

uint64_t ByteCursor::Fail(CursorError error) {
  if (error_ == CursorError::kNone) error_ = error;
  return 0;
}

uint64_t ByteCursor::UnsignedOutOfLine(size_t width) {
  if (!Ok()) return 0;
  if (width == 0 || width > sizeof(uint64_t)) return Fail(CursorError::kBadWidth);
  if (!Fits(width)) return Fail(CursorError::kPastEnd);
  uint64_t value = 0;
  for (size_t i = width; i-- > 0;) value = value << 8 | Here()[i];
  offset_ += width;
  return value;
}

uint64_t ByteCursor::Uleb128OutOfLine() {
  if (!Ok()) return 0;
  uint64_t value = 0;
  unsigned shift = 0;
  for (size_t n = 0; n < kMaxLeb128Bytes; ++n, shift += 7) {
    if (!Fits(n + 1)) return Fail(CursorError::kPastEnd);
    const uint8_t byte = Here()[n];
    const uint64_t payload = byte & kLebPayload;
    // At bit 63 only a payload of 0 or 1 still fits.
    if (shift == kLastLebShift && payload > 1) return Fail(CursorError::kBadLeb128);
    value |= payload << shift;
    if ((byte & kLebMore) == 0) {
      offset_ += n + 1;
      return value;
    }
  }
  return Fail(CursorError::kBadLeb128);
}

int64_t ByteCursor::Sleb128OutOfLine() {
  if (!Ok()) return 0;
  uint64_t value = 0;
  unsigned shift = 0;
  for (size_t n = 0; n < kMaxLeb128Bytes; ++n) {
    if (!Fits(n + 1)) return static_cast<int64_t>(Fail(CursorError::kPastEnd));
    const uint8_t byte = Here()[n];
    const uint64_t payload = byte & kLebPayload;
    // At bit 63 the payload's other bits must all repeat the sign: 0x00 or 0x7F.
    if (shift == kLastLebShift && payload != 0 && payload != kLebPayload)
      return static_cast<int64_t>(Fail(CursorError::kBadLeb128));
    value |= payload << shift;
    shift += 7;
    if ((byte & kLebMore) == 0) {
      if (shift < 64 && (byte & kSlebSign) != 0) value |= ~uint64_t{0} << shift;
      offset_ += n + 1;
      return static_cast<int64_t>(value);
    }
  }
  return static_cast<int64_t>(Fail(CursorError::kBadLeb128));
}

std::string_view ByteCursor::CString(size_t max_length) {
  if (!Ok()) return {};
  size_t limit = size_ - offset_;
  if (max_length < limit) limit = max_length + 1;
  const uint8_t* start = Here();
  const void* nul = limit > 0 ? std::memchr(start, 0, limit) : nullptr;
  if (!nul) {
    Fail(CursorError::kUnterminated);
    return {};
  }
  const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(nul) - start);
  offset_ += length + 1;
  return {reinterpret_cast<const char*>(start), length};
}

std::span<const uint8_t> ByteCursor::Bytes(size_t n) {
  if (!Fits(n)) {
    Fail(CursorError::kPastEnd);
    return {};
  }
  std::span<const uint8_t> bytes(Here(), n);
  offset_ += n;
  return bytes;
}

void ByteCursor::Skip(size_t n) {
  if (!Fits(n)) {
    Fail(CursorError::kPastEnd);
    return;
  }
  offset_ += n;
}

void ByteCursor::Seek(size_t offset) {
  if (!Ok()) return;
  if (offset > size_) {
    Fail(CursorError::kPastEnd);
    return;
  }
  offset_ = offset;
}

ByteCursor ByteCursor::SubCursor(size_t n) {
  ByteCursor sub;
  if (!Fits(n)) {
    Fail(CursorError::kPastEnd);
    sub.Fail(error_);
    return sub;
  }
  sub = ByteCursor(Here(), n);
  offset_ += n;
  return sub;
}

void StoreLittleEndian(std::span<uint8_t> out, uint64_t value) {
  for (size_t i = 0; i < out.size(); ++i) out[i] = ByteOf(value, i);
}

void AppendLittleEndian(std::string& out, uint64_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) out += static_cast<char>(ByteOf(value, i));
}

}  // namespace vsupport
