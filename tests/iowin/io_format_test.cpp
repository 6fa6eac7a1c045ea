// Display formats of value fields through our own formatter: the conversions, flags, widths,
// "%%", one conversion only, and bounded output whatever the format says.
#include <gtest/gtest.h>

#include <string>

#include "iowin/defs/io_format.h"

namespace {

std::string Format(const std::string& format, uint32_t value, size_t size = 128) {
  char out[256];
  const size_t n = FormatIoValue(format, value, out, size);
  EXPECT_EQ(n, std::string(out).size()) << format;
  return out;
}

TEST(IoFormatTest, ConversionTable) {
  const struct {
    const char* format;
    uint32_t value;
    const char* out;
  } cases[] = {
      {"%4lX", 0x1F, "  1F"},
      {"%04lX", 0x1F, "001F"},
      {"%lx", 0xAB, "ab"},
      {"%ld", 0xFFFFFFFF, "-1"},
      {"%lu", 0xFFFFFFFF, "4294967295"},
      {"%5d", 42, "   42"},
      {"%-5d|", 42, "42   |"},
      {"%+d", 3, "+3"},
      {"% d", 3, " 3"},
      {"%lo", 8, "10"},
      {"%#lx", 255, "0xff"},
      {"%#lX", 0, "0"},
      {"%.3ld", 7, "007"},
      {"%08.3ld", 7, "     007"},  // a precision switches the zero padding off
      {"'%lc'", 0x141, "'A'"},
      {"%%%ld%%", 5, "%5%"},
      {"%ld and %ld", 5, "5 and %ld"},  // one conversion
      {"fXX/2^%lu", 3, "fXX/2^3"},
      {"%l-4x|", 1, "1   |"},  // the stored form of "%-4x": flags after the size
      {"%q", 1, "%q"},         // no conversion: the text stands
      {"%", 1, "%"},
      {"%ls", 1, "%ls"},  // no string conversions: a value is no address
      {"%n", 1, "%n"},
      {"plain", 9, "plain"},
      {"", 9, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.format, c.value), c.out) << c.format;
}

TEST(IoFormatTest, WidthsAndOutputAreBounded) {
  EXPECT_EQ(Format("%99999999999d", 1).size(), kIoFormatMaxWidth);
  EXPECT_EQ(Format("%.99999d", 1).size(), kIoFormatMaxWidth);
  EXPECT_EQ(Format("%08lX", 0xDEADBEEF, 5), "DEAD");  // cut to the buffer, terminated
  EXPECT_EQ(Format("abcdef", 0, 1), "");
  char untouched[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(FormatIoValue("abc", 0, untouched, 0), 0u);
  EXPECT_EQ(untouched[0], 'x');
}

}  // namespace
