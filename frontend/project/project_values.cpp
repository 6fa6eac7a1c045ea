// Numbers and bracketed lists of the project file's lines.
#include "frontend/project/project_values.h"

#include <array>
#include <span>

namespace {

constexpr uint32_t kLargestMagnitude = 0x80000000u;

// The value of each byte as a digit: 0-9, letters of either case 10-35, any other byte 99.
constexpr std::array<uint8_t, 256> kDigitValues = [] {
  std::array<uint8_t, 256> values{};
  for (int c = 0; c < 256; ++c) {
    values[c] = 99;
    if (c >= '0' && c <= '9') values[c] = static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'z') values[c] = static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'Z') values[c] = static_cast<uint8_t>(c - 'A' + 10);
  }
  return values;
}();

// The bytes left at a cursor, read by their index: the values of a line are taken apart there,
// and the cursor steps over what they took only once they were read whole.
struct ValueText {
  std::span<const uint8_t> bytes;
  size_t at = 0;

  int Peek() const { return at < bytes.size() ? bytes[at] : -1; }
};

ValueText RestOf(const vsupport::ByteCursor& cursor) {
  vsupport::ByteCursor look = cursor;
  return {look.Bytes(look.Remaining())};
}

// The digits of one number; `text.at` moves only when it was read.
bool ReadNumber(ValueText& text, int base, uint32_t* magnitude) {
  if (base < 2 || base > 36) return false;
  size_t at = text.at;
  uint64_t value = 0;
  for (; at < text.bytes.size(); ++at) {
    const int digit = kDigitValues[text.bytes[at]];
    if (digit >= base) break;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (value > kLargestMagnitude) return false;
  }
  if (at == text.at) return false;
  *magnitude = static_cast<uint32_t>(value);
  text.at = at;
  return true;
}

// One value with an optional '-': false when malformed or outside 32 bits (`text.at` stays).
bool ReadSignedValue(ValueText& text, int32_t* value) {
  const size_t start = text.at;
  const bool negative = text.Peek() == '-';
  if (negative) ++text.at;
  uint32_t magnitude = 0;
  if (!ReadNumber(text, 10, &magnitude) || (!negative && magnitude == kLargestMagnitude)) {
    text.at = start;
    return false;
  }
  int64_t signed_value = negative ? -static_cast<int64_t>(magnitude) : magnitude;
  *value = static_cast<int32_t>(signed_value);
  return true;
}

// ParseProjectValues on the bytes; `text.at` stands behind what was read on success.
int ReadValues(int32_t values[kProjectValueCapacity], ValueText& text) {
  if (text.Peek() == ',') ++text.at;
  if (text.Peek() != '[') return ReadSignedValue(text, &values[0]) ? 1 : kProjectNoValue;
  ++text.at;
  if (text.Peek() == ']') {
    ++text.at;
    return 0;
  }
  int count = 0;
  for (;;) {
    if (count == kProjectValueCapacity - 1) return kProjectListTooLong;
    if (!ReadSignedValue(text, &values[count])) return kProjectNoValue;
    ++count;
    const int next = text.Peek();
    if (next >= 0) ++text.at;
    if (next == ']') return count;
    if (next != ',') return kProjectNoValue;
  }
}

}  // namespace

int PeekProjectByte(const vsupport::ByteCursor& cursor) {
  vsupport::ByteCursor look = cursor;
  if (look.AtEnd()) return -1;
  return look.U8();
}

bool ParseProjectNumber(vsupport::ByteCursor& cursor, int base, uint32_t* magnitude) {
  ValueText text = RestOf(cursor);
  if (!ReadNumber(text, base, magnitude)) return false;
  cursor.Skip(text.at);
  return true;
}

int ParseProjectValues(int32_t values[kProjectValueCapacity], vsupport::ByteCursor& cursor) {
  ValueText text = RestOf(cursor);
  const int result = ReadValues(values, text);
  if (result >= 0) cursor.Skip(text.at);
  return result;
}
