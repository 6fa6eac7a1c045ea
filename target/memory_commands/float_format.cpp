// Floating values: formatting, parsing, widening and narrowing, and their target accesses.
#include "target/memory_commands/float_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/messages.h"
#include "support/byte_cursor.h"
#include "target/access/target_access.h"

namespace {

// Converts floating values between their bit patterns, their text and target memory. The bit
// conversions copy bytes with memcpy, so a pattern is reinterpreted without any numeric change.
// The target accesses build on them and split a double into two words. ParseDouble reports a bad
// literal through CommandError, which it sets but does not clear.
constexpr size_t kExtendedBytes = 10;  // 64-bit mantissa, then the sign and 15-bit exponent

}  // namespace

void FormatDouble(double value, char* buffer, size_t size, int digits) {
  if (size == 0) return;
  char text[kDoubleTextSize + 8];
  if (digits == 15) {
    std::snprintf(text, sizeof text, "%#21.15e", value);
    // Two exponent digits become three ("e+05" -> "e+005"), so every long form lines up.
    char* e = std::strchr(text, 'e');
    // The move takes both digits and the NUL; an exponent that already has three digits, as in
    // e+100, is left alone.
    if (e && (e[1] == '+' || e[1] == '-') && std::strlen(e + 2) == 2) {
      std::memmove(e + 3, e + 2, 3);
      e[2] = '0';
    }
  } else {
    std::snprintf(text, sizeof text, "%#12.6e", value);
  }
  std::snprintf(buffer, size, "%s", text);
}

double ParseDouble(const char* text, const char** end) {
  char* stop = nullptr;
  double value = std::strtod(text, &stop);
  // Only decimal literals: no hexadecimal floats, no "inf" or "nan" words.
  bool decimal = stop != text;
  // strtod itself takes "0x10", "inf" and "nan", so each character it consumed is checked; one
  // foreign character refuses the whole literal.
  for (const char* p = text; decimal && p < stop; ++p)
    if (!(*p == '+' || *p == '-' || *p == '.' || *p == 'e' || *p == 'E' ||
          (*p >= '0' && *p <= '9')))
      decimal = false;
  if (!decimal) {
    CommandError = 1;
    value = 0;
    stop = const_cast<char*>(text);
  }
  if (end) *end = stop;
  return value;
}

double FloatToDouble(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return static_cast<double>(f);
}

uint32_t DoubleToFloat(double value) {
  float f = static_cast<float>(value);
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

uint64_t DoubleBits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

double DoubleFromBits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

double ExtendedToDouble(const uint8_t* bytes) {
  vsupport::ByteCursor extended(bytes, kExtendedBytes);
  const uint64_t mantissa = extended.U64();
  const uint16_t sign_exponent = extended.U16();
  int exponent = sign_exponent & 0x7FFF;
  bool negative = (sign_exponent & 0x8000) != 0;
  double value;
  if (exponent == 0x7FFF) {
    // The shift drops the explicit integer bit, so only the fraction separates infinity from NaN.
    value = (mantissa << 1) == 0 ? INFINITY : NAN;
  } else {
    // The integer bit is explicit; denormals (exponent 0) use the smallest exponent.
    int e = exponent == 0 ? 1 - 16383 : exponent - 16383;
    // The mantissa counts as an integer with 63 fraction bits: for 1.0 it is 2^63 with e = 0, and
    // scaling by 2^-63 gives 1.
    value = std::ldexp(static_cast<double>(mantissa), e - 63);
  }
  return negative ? -value : value;
}

double ReadTargetDouble(uint32_t address) {
  uint64_t low = ReadTargetWord(address);
  uint64_t high = ReadTargetWord(address + 4);
  return DoubleFromBits(low | (high << 32));
}

// 1.0 has the bits 0x3FF0000000000000, so 0 goes to the address and 0x3FF00000 to address + 4.
void WriteTargetDouble(uint32_t address, double value) {
  uint64_t bits = DoubleBits(value);
  WriteTargetWordVerified(address, static_cast<uint32_t>(bits));
  WriteTargetWordVerified(address + 4, static_cast<uint32_t>(bits >> 32));
}
