// libFuzzer target: any sequence of cursor operations over any byte range stays inside the
// range, keeps its first error, gives 0 after it, and decodes LEB128 as a plain wide decoder
// does. The input's first byte says how many of the following bytes are operations; the rest is
// the range (the end of the fuzzer's buffer, so a read past it is caught by AddressSanitizer).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "support/byte_cursor.h"

namespace {

using vsupport::ByteCursor;
using vsupport::CursorError;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// A length from an operation's parameter: small ones, and ones near the top of size_t that
// wrap an offset.
size_t LengthOf(uint8_t parameter) {
  const size_t small = parameter & 0x7;
  return (parameter & 0x8) ? std::numeric_limits<size_t>::max() - small : small;
}

// The reference: LEB128 into 128 bits. Valid when it ends within kMaxLeb128Bytes bytes of the
// range and its value fits 64 bits (signed: sign-extended from its last bit).
struct WideLeb {
  bool ended = false;
  size_t length = 0;
  unsigned __int128 value = 0;
  unsigned shift = 0;
  uint8_t last = 0;
};

WideLeb DecodeWide(const uint8_t* at, size_t left) {
  WideLeb leb;
  for (size_t n = 0; n < vsupport::kMaxLeb128Bytes && n < left; ++n) {
    leb.last = at[n];
    leb.value |= static_cast<unsigned __int128>(at[n] & 0x7F) << leb.shift;
    leb.shift += 7;
    leb.length = n + 1;
    if ((at[n] & 0x80) == 0) {
      leb.ended = true;
      break;
    }
  }
  return leb;
}

void CheckUleb(ByteCursor& c, const uint8_t* at, size_t left) {
  const WideLeb leb = DecodeWide(at, left);
  const bool fits = leb.value <= std::numeric_limits<uint64_t>::max();
  const size_t before = c.Offset();
  const uint64_t value = c.Uleb128();
  if (leb.ended && fits) {
    Check(c.Ok() && value == static_cast<uint64_t>(leb.value) && c.Offset() == before + leb.length);
  } else {
    Check(!c.Ok() && value == 0 && c.Offset() == before);
    const bool truncated = !leb.ended && leb.length == left && left < vsupport::kMaxLeb128Bytes;
    Check(c.error() == (truncated ? CursorError::kPastEnd : CursorError::kBadLeb128));
  }
}

void CheckSleb(ByteCursor& c, const uint8_t* at, size_t left) {
  const WideLeb leb = DecodeWide(at, left);
  __int128 wide = static_cast<__int128>(leb.value);
  if (leb.ended && (leb.last & 0x40) != 0) wide -= static_cast<__int128>(1) << leb.shift;
  const bool fits =
      wide >= std::numeric_limits<int64_t>::min() && wide <= std::numeric_limits<int64_t>::max();
  const size_t before = c.Offset();
  const int64_t value = c.Sleb128();
  if (leb.ended && fits) {
    Check(c.Ok() && value == static_cast<int64_t>(wide) && c.Offset() == before + leb.length);
  } else {
    Check(!c.Ok() && value == 0 && c.Offset() == before);
  }
}

// One operation on a sound cursor; checks what it gave against the range.
void Step(ByteCursor& c, const uint8_t* base, uint8_t op) {
  const uint8_t parameter = op >> 4;
  const size_t before = c.Offset();
  const size_t left = c.Remaining();
  const uint8_t* at = base + before;
  switch (op & 0xF) {
    case 0:
    case 1: {
      const size_t width = parameter & 0x7 ? parameter & 0x7 : 8;
      const uint64_t value = c.Unsigned((op & 1) ? width : parameter);
      if (!c.Ok()) Check(value == 0 && c.Offset() == before);
      break;
    }
    case 2: {
      const uint8_t fixed = c.U8();
      Check(c.Ok() ? (left >= 1 && fixed == at[0]) : (left < 1 && fixed == 0));
      break;
    }
    case 3: {
      const uint32_t word = c.U32();
      uint32_t expected = 0;
      if (left >= 4) std::memcpy(&expected, at, 4);  // the fuzzing hosts are little-endian
      Check(c.Ok() == (left >= 4) && word == expected);
      break;
    }
    case 4: CheckUleb(c, at, left); break;
    case 5: CheckSleb(c, at, left); break;
    case 6: {
      const size_t bound = (parameter & 0x8) ? std::numeric_limits<size_t>::max() : parameter;
      const std::string_view text = c.CString(bound);
      if (c.Ok()) {
        Check(reinterpret_cast<const uint8_t*>(text.data()) == at && text.size() <= bound);
        Check(text.size() < left && at[text.size()] == 0 &&
              std::memchr(at, 0, text.size()) == nullptr);
        Check(c.Offset() == before + text.size() + 1);
      } else {
        Check(text.empty() && c.Offset() == before && c.error() == CursorError::kUnterminated);
      }
      break;
    }
    case 7: {
      const size_t n = LengthOf(parameter);
      const auto bytes = c.Bytes(n);
      Check(c.Ok() == (n <= left));
      if (c.Ok()) Check(bytes.data() == at && bytes.size() == n && c.Offset() == before + n);
      break;
    }
    case 8: {
      const size_t n = LengthOf(parameter);
      c.Skip(n);
      Check(c.Ok() == (n <= left) && c.Offset() == (c.Ok() ? before + n : before));
      break;
    }
    case 9: {
      const size_t to = (parameter & 0x8) ? std::numeric_limits<size_t>::max() : parameter;
      c.Seek(to);
      Check(c.Ok() == (to <= c.Size()) && c.Offset() == (c.Ok() ? to : before));
      break;
    }
    default: break;  // the sub-cursor operations are taken by the caller
  }
  Check(c.Offset() <= c.Size());
  if (c.Ok()) Check(c.Remaining() == c.Size() - c.Offset());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t op_count = data[0];
  if (op_count > size - 1) op_count = size - 1;
  const uint8_t* ops = data + 1;
  const uint8_t* range = ops + op_count;
  const size_t range_size = size - 1 - op_count;

  ByteCursor cursor(range, range_size);
  const uint8_t* base = range;  // where the current cursor's range starts
  for (size_t i = 0; i < op_count; ++i) {
    const uint8_t op = ops[i];
    if (!cursor.Ok()) {
      // Sticky: nothing moves, nothing is read, the first error stays.
      const size_t offset = cursor.Offset();
      const CursorError error = cursor.error();
      Check(cursor.U32() == 0 && cursor.Uleb128() == 0 && cursor.Sleb128() == 0);
      Check(cursor.CString().empty() && cursor.Bytes(0).empty());
      cursor.Seek(0);
      Check(!cursor.SubCursor(0).Ok());
      Check(cursor.Offset() == offset && cursor.error() == error);
      Check(cursor.AtEnd() && cursor.Remaining() == 0);
      break;
    }
    if ((op & 0xF) >= 10) {
      // Goes on in a sub-range of the next n bytes; it must start at the offset and end inside.
      const size_t n = LengthOf(op >> 4);
      const size_t before = cursor.Offset();
      const size_t left = cursor.Remaining();
      ByteCursor sub = cursor.SubCursor(n);
      Check(sub.Ok() == (n <= left) && cursor.Ok() == sub.Ok());
      if (!sub.Ok()) Check(cursor.Offset() == before && sub.Size() == 0);
      if (sub.Ok()) {
        Check(sub.Size() == n && sub.Offset() == 0 && cursor.Offset() == before + n);
        const auto all = sub.Bytes(sub.Size());
        Check(all.size() == n && (n == 0 || all.data() == base + before));
        sub.Seek(0);
        base += before;
        cursor = sub;
      }
      continue;
    }
    Step(cursor, base, op);
  }
  return 0;
}
