// The bounded output counterpart of the byte cursor: the writers of the system's own files
// (memory images, the state and project files) gather their bytes in a fixed buffer through it.
//
// A writer appends to a buffer of a fixed capacity and has a sticky error. An append that does
// not fit into what is left appends nothing and records the error; once the error is set every
// later append is refused as well, so the output can never hold a later piece without an earlier
// one, and a writer checks Ok() once behind a whole record or file. Clear() empties the buffer
// after its bytes were written out and keeps the error. All values are little-endian.
//
// This library depends on nothing but the C++ standard library.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vsupport {

enum class WriterError : uint8_t {
  kNone = 0,
  kFull,  // an append larger than the room left in the buffer
};

class ByteWriter {
 public:
  // No room: every append fails.
  ByteWriter() = default;
  ByteWriter(uint8_t* data, size_t capacity) : data_(data), capacity_(data ? capacity : 0) {}
  ByteWriter(char* data, size_t capacity)
      : ByteWriter(reinterpret_cast<uint8_t*>(data), capacity) {}

  // Appends all `n` bytes, or nothing (kFull) when they do not fit. True when they were
  // appended.
  bool Append(const void* bytes, size_t n);
  bool Append(std::string_view text) { return Append(text.data(), text.size()); }
  // Little-endian unsigned integers of 1, 2 and 4 bytes.
  bool U8(uint8_t value) { return Append(&value, 1); }
  bool U16(uint16_t value);
  bool U32(uint32_t value);

  // True when `n` more bytes would be appended.
  bool Fits(size_t n) const { return Ok() && n <= capacity_ - size_; }
  // Empties the buffer; the error stays.
  void Clear() { size_ = 0; }

  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }
  size_t Capacity() const { return capacity_; }
  bool Ok() const { return error_ == WriterError::kNone; }
  WriterError error() const { return error_; }

 private:
  uint8_t* data_ = nullptr;
  size_t capacity_ = 0;
  size_t size_ = 0;
  WriterError error_ = WriterError::kNone;
};

}  // namespace vsupport
