// Numbers and bracketed lists of the project file's lines.
#include "frontend/project/project_values.h"

namespace {

constexpr uint32_t kLargestMagnitude = 0x80000000u;

int DigitValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// One value with an optional '-': false when malformed or outside 32 bits.
bool ParseSignedValue(vsupport::ByteCursor& cursor, int32_t* value) {
  vsupport::ByteCursor start = cursor;
  bool negative = PeekProjectByte(cursor) == '-';
  if (negative) cursor.Skip(1);
  uint32_t magnitude = 0;
  if (!ParseProjectNumber(cursor, 10, &magnitude) ||
      (!negative && magnitude == kLargestMagnitude)) {
    cursor = start;
    return false;
  }
  int64_t signed_value = negative ? -static_cast<int64_t>(magnitude) : magnitude;
  *value = static_cast<int32_t>(signed_value);
  return true;
}

}  // namespace

int PeekProjectByte(const vsupport::ByteCursor& cursor) {
  vsupport::ByteCursor look = cursor;
  if (look.AtEnd()) return -1;
  return look.U8();
}

bool ParseProjectNumber(vsupport::ByteCursor& cursor, int base, uint32_t* magnitude) {
  if (base < 2 || base > 36) return false;
  vsupport::ByteCursor start = cursor;
  uint64_t value = 0;
  int digits = 0;
  for (int c = PeekProjectByte(cursor); c >= 0 && DigitValue(c) < base;
       c = PeekProjectByte(cursor)) {
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(DigitValue(c));
    if (value > kLargestMagnitude) {
      cursor = start;
      return false;
    }
    cursor.Skip(1);
    ++digits;
  }
  if (digits == 0) return false;
  *magnitude = static_cast<uint32_t>(value);
  return true;
}

int ParseProjectValues(int32_t values[kProjectValueCapacity], vsupport::ByteCursor& cursor) {
  vsupport::ByteCursor start = cursor;
  if (PeekProjectByte(cursor) == ',') cursor.Skip(1);
  if (PeekProjectByte(cursor) != '[') {
    if (!ParseSignedValue(cursor, &values[0])) {
      cursor = start;
      return kProjectNoValue;
    }
    return 1;
  }
  cursor.Skip(1);
  if (PeekProjectByte(cursor) == ']') {
    cursor.Skip(1);
    return 0;
  }
  int count = 0;
  for (;;) {
    if (count == kProjectValueCapacity - 1) {
      cursor = start;
      return kProjectListTooLong;
    }
    if (!ParseSignedValue(cursor, &values[count])) {
      cursor = start;
      return kProjectNoValue;
    }
    ++count;
    int next = PeekProjectByte(cursor);
    cursor.Skip(next >= 0 ? 1 : 0);
    if (next == ']') return count;
    if (next != ',') {
      cursor = start;
      return kProjectNoValue;
    }
  }
}
