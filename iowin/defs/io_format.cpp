// The formatter of value fields' display formats.
#include "iowin/defs/io_format.h"

#include <algorithm>
#include <string>

namespace {

// Expands a display format in one pass and never writes past the caller's buffer. FormatIoValue
// copies literal text, has ParseConversion read the conversion into a Conversion, and has Convert
// build the digits and padding; everything goes out through Output, which drops what does not fit.
// The returned length is therefore what was stored, not what the full text would have needed.
struct Output {
  char* out;
  size_t size;
  size_t used;
  void Put(char c) {
    // Keeps one byte for the terminator: a size of 4 takes three characters. Adding to `used`
    // rather than subtracting from `size` keeps a size of 0 correct.
    if (used + 1 < size) out[used++] = c;
  }
  void Repeat(char c, size_t n) {
    for (size_t i = 0; i < n; ++i) Put(c);
  }
};

struct Conversion {
  bool left = false, zero = false, plus = false, space = false, alternate = false;
  uint32_t width = 0;
  bool has_precision = false;
  uint32_t precision = 0;
  char kind = 0;
};

// Parses a conversion after its "%"; returns the characters it took (0 when none is there).
size_t ParseConversion(std::string_view text, Conversion* c) {
  size_t i = 0;
  bool in_precision = false;
  bool digits_seen = false;
  for (; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '-') {
      c->left = true;
    } else if (ch == '+') {
      c->plus = true;
    } else if (ch == ' ') {
      c->space = true;
    } else if (ch == '#') {
      c->alternate = true;
    } else if (ch == '.') {
      in_precision = true;
      c->has_precision = true;
    } else if (ch >= '0' && ch <= '9') {
      // A "0" is the flag only ahead of the width: "%08x" sets zero and width 8, while in "%10d"
      // it is the width's second digit.
      if (ch == '0' && !in_precision && !digits_seen) {
        c->zero = true;
        continue;
      }
      uint32_t& n = in_precision ? c->precision : c->width;
      // Cut at each digit, so a long run cannot overflow: 999 goes 9, 64, 64.
      n = std::min<uint32_t>(n * 10 + static_cast<uint32_t>(ch - '0'), kIoFormatMaxWidth);
      if (!in_precision) digits_seen = true;
    } else if (ch == 'l' || ch == 'h') {
      // sizes change nothing: the value is 32-bit
    } else {
      break;
    }
  }
  if (i >= text.size()) return 0;
  switch (text[i]) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
    case 'c': c->kind = text[i]; return i + 1;
    default: return 0;
  }
}

void Convert(const Conversion& c, uint32_t value, Output* out) {
  // Precision zeros (at most kIoFormatMaxWidth) and the 32 digits of the value at most.
  char digits[kIoFormatMaxWidth + 40];
  size_t n = 0;
  const char* sign = "";
  const char* prefix = "";
  if (c.kind == 'c') {
    digits[n++] = static_cast<char>(value & 0xFF);
  } else {
    uint32_t magnitude = value;
    unsigned base = 10;
    const char* alphabet = "0123456789abcdef";
    if (c.kind == 'd' || c.kind == 'i') {
      const int32_t v = static_cast<int32_t>(value);
      // Negated as unsigned, because the most negative value has no positive int32_t: 0x80000000
      // stays 0x80000000 and prints as 2147483648 after the sign.
      magnitude = v < 0 ? 0u - value : value;
      sign = v < 0 ? "-" : c.plus ? "+" : c.space ? " " : "";
    } else if (c.kind == 'x' || c.kind == 'X') {
      base = 16;
      if (c.kind == 'X') alphabet = "0123456789ABCDEF";
      if (c.alternate && value != 0) prefix = c.kind == 'X' ? "0X" : "0x";
    } else if (c.kind == 'o') {
      base = 8;
      if (c.alternate) prefix = "0";
    }
    char reversed[40];
    size_t r = 0;
    do {
      reversed[r++] = alphabet[magnitude % base];
      magnitude /= base;
    } while (magnitude != 0);
    // Zero with an explicit precision of 0 has no digits, only sign, prefix and padding.
    if (c.has_precision && c.precision == 0 && value == 0) r = 0;
    const size_t precision = c.has_precision ? c.precision : 1;
    // Zeros up to the precision come first: 5 with precision 3 becomes "005".
    for (size_t pad = r; pad < precision; ++pad) digits[n++] = '0';
    while (r > 0) digits[n++] = reversed[--r];
  }
  const size_t body =
      std::char_traits<char>::length(sign) + std::char_traits<char>::length(prefix) + n;
  const size_t fill = c.width > body ? c.width - body : 0;
  // A precision or left alignment overrides the "0" flag, and the fill is then blanks.
  const bool zeros = c.zero && !c.left && !c.has_precision && c.kind != 'c';
  if (!c.left && !zeros) out->Repeat(' ', fill);
  for (const char* p = sign; *p; ++p) out->Put(*p);
  for (const char* p = prefix; *p; ++p) out->Put(*p);
  // Zero fill goes after sign and prefix: -5 through "%05d" gives "-0005".
  if (zeros) out->Repeat('0', fill);
  for (size_t i = 0; i < n; ++i) out->Put(digits[i]);
  if (c.left) out->Repeat(' ', fill);
}

}  // namespace

size_t FormatIoValue(std::string_view format, uint32_t value, char* out, size_t size) {
  Output o{out, size, 0};
  bool converted = false;
  for (size_t i = 0; i < format.size(); ++i) {
    const char ch = format[i];
    if (ch != '%') {
      o.Put(ch);
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      o.Put('%');
      ++i;
      continue;
    }
    Conversion c;
    // After the first conversion each further one is copied as text: "%d %d" with 7 gives "7 %d".
    const size_t taken = converted ? 0 : ParseConversion(format.substr(i + 1), &c);
    if (taken == 0) {
      o.Put('%');
      continue;
    }
    Convert(c, value, &o);
    converted = true;
    // Lands on the conversion letter; the loop's own increment moves past it.
    i += taken;
  }
  if (size > 0) out[o.used] = '\0';
  return o.used;
}
