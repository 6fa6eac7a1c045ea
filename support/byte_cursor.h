// The bounded byte cursor through which every reader of outside data (files, link replies,
// target memory images) takes its bytes apart.
//
// A cursor is a view over a byte range with a read offset and a sticky error. A read that does
// not fit into what is left of the range gives 0 (an empty view for strings and byte runs),
// leaves the offset where it was and records the error; once the error is set every later read
// gives 0 as well, so a reader takes a whole record and checks Ok() once behind it. A section or
// a unit is read through a sub-cursor over exactly its bytes, so that it can never read into
// what follows it. All values are little-endian. Offsets are sizes: no arithmetic on them can
// wrap, so an offset or a length taken from the data can never reach outside the range.
//
// This library depends on nothing but the C++ standard library.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

namespace vsupport {

// What went wrong first; later failures do not overwrite it.
enum class CursorError : uint8_t {
  kNone = 0,
  kPastEnd,       // a read, skip, seek or sub-range beyond the end of the range
  kBadLeb128,     // a LEB128 number longer than kMaxLeb128Bytes or too big for 64 bits
  kUnterminated,  // no NUL within a string's bound
  kBadWidth,      // an integer width other than 1 to 8 bytes
};

// The longest LEB128 encoding taken: ten bytes carry 70 bits, enough for any 64-bit value.
constexpr size_t kMaxLeb128Bytes = 10;

class ByteCursor {
 public:
  // An empty range: every read fails.
  ByteCursor() = default;
  ByteCursor(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}
  explicit ByteCursor(std::span<const uint8_t> bytes) : ByteCursor(bytes.data(), bytes.size()) {}
  explicit ByteCursor(std::string_view bytes)
      : ByteCursor(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) {}

  // Little-endian unsigned integers of 1, 2, 4 and 8 bytes.
  uint8_t U8() { return static_cast<uint8_t>(Unsigned(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Unsigned(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Unsigned(4)); }
  uint64_t U64() { return Unsigned(8); }
  // A little-endian unsigned integer of `width` bytes (1 to 8; any other width is kBadWidth).
  // (The readers take their records apart with these: the reads that fit are inline.)
  uint64_t Unsigned(size_t width) {
    if (width - 1 < sizeof(uint64_t) && Fits(width)) {
      const uint8_t* p = data_ + offset_;
      uint64_t value = 0;
      for (size_t i = width; i-- > 0;) value = value << 8 | p[i];
      offset_ += width;
      return value;
    }
    return UnsignedOutOfLine(width);
  }

  // LEB128 numbers of at most kMaxLeb128Bytes bytes. An encoding that runs past the end is
  // kPastEnd; one that is longer or whose value does not fit 64 bits is kBadLeb128.
  uint64_t Uleb128() {
    if (Fits(1) && (data_[offset_] & 0x80) == 0) return data_[offset_++];
    return Uleb128OutOfLine();
  }
  int64_t Sleb128() {
    if (Fits(1) && (data_[offset_] & 0x80) == 0) {
      const uint8_t byte = data_[offset_++];
      // One byte: seven bits, bit 6 the sign.
      return (byte & 0x40) ? static_cast<int64_t>(byte) - 0x80 : byte;
    }
    return Sleb128OutOfLine();
  }

  // A NUL-terminated string of at most `max_length` bytes before its NUL, within the range.
  // The view holds the bytes without the NUL; the offset moves behind the NUL. No NUL among the
  // next max_length + 1 bytes (or before the end) is kUnterminated.
  std::string_view CString(size_t max_length = std::numeric_limits<size_t>::max());

  // The next `n` bytes as a view (empty with kPastEnd when fewer are left).
  std::span<const uint8_t> Bytes(size_t n);
  // Steps over `n` bytes; kPastEnd when fewer are left.
  void Skip(size_t n);
  // Moves to `offset` from the start of the range (the end itself included); kPastEnd beyond.
  void Seek(size_t offset);
  // Takes the next `n` bytes as a range of their own (offsets there start at 0) and steps over
  // them. When fewer are left (or the error is already set), this cursor gets kPastEnd (unless
  // it has an error already) and the result is an empty cursor with this cursor's error. Apart
  // from that the two keep their errors apart: a unit's damage does not stop its section.
  ByteCursor SubCursor(size_t n);

  size_t Offset() const { return offset_; }
  size_t Size() const { return size_; }
  // The bytes that can still be read: 0 once the error is set.
  size_t Remaining() const { return Ok() ? size_ - offset_ : 0; }
  // True when nothing more can be read: at the end of the range, or the error is set (so that a
  // loop up to the end also ends on damaged data).
  bool AtEnd() const { return Remaining() == 0; }
  bool Ok() const { return error_ == CursorError::kNone; }
  CursorError error() const { return error_; }

 private:
  uint64_t UnsignedOutOfLine(size_t width);
  uint64_t Uleb128OutOfLine();
  int64_t Sleb128OutOfLine();
  // Sets the error (the first one is kept) and gives 0 for the failed read.
  uint64_t Fail(CursorError error);
  // The byte at the offset (no pointer arithmetic on an empty range's null start).
  const uint8_t* Here() const { return size_ ? data_ + offset_ : data_; }
  // True when `n` more bytes can be read.
  bool Fits(size_t n) const { return Ok() && n <= size_ - offset_; }

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t offset_ = 0;
  CursorError error_ = CursorError::kNone;
};

// Writes `value` into `out`, lowest byte first, as many bytes as `out` holds (bytes beyond the
// eighth are 0).
void StoreLittleEndian(std::span<uint8_t> out, uint64_t value);
// Appends the low `width` bytes of `value` to `out`, lowest byte first (bytes beyond the eighth
// are 0).
void AppendLittleEndian(std::string& out, uint64_t value, size_t width);

}  // namespace vsupport
