// Formatting pieces of the memory commands that need no board: floating values, the ASCII
// column, masked values and the port bit text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/argument_lexer.h"
#include "engine/messages.h"
#include "target/memory_commands/dump_command.h"
#include "target/memory_commands/float_format.h"
#include "target/memory_commands/masked_values.h"
#include "target/memory_commands/port_commands.h"
#include "tests/support/scoped_evaluator.h"

namespace {

// Returns the text FormatDouble writes for a value. The local buffer is copied into the returned
// string, so no caller holds a pointer to it.
std::string Double(double value, int digits) {
  char text[kDoubleTextSize];
  FormatDouble(value, text, sizeof text, digits);
  return text;
}

TEST(FloatFormatTest, SixAndFifteenDigitGoldens) {
  struct Case {
    double value;
    const char* six;
    const char* fifteen;
  };
  const double denormal = std::numeric_limits<double>::denorm_min();
  // The digit count also sets the shortest exponent: two digits for 6, three for 15, so 1.0 ends
  // in e+00 or e+000 while 1e100 has three either way. Infinity and NaN are padded on the left; in
  // the six-digit form they fill 12 columns, as 1.000000e+00 does.
  const Case cases[] = {
      {1.0, "1.000000e+00", "1.000000000000000e+000"},
      {-0.0, "-0.000000e+00", "-0.000000000000000e+000"},
      {0.1, "1.000000e-01", "1.000000000000000e-001"},
      {-2.5e-7, "-2.500000e-07", "-2.500000000000000e-007"},
      {1e100, "1.000000e+100", "1.000000000000000e+100"},
      {1.7976931348623157e308, "1.797693e+308", "1.797693134862316e+308"},
      {denormal, "4.940656e-324", "4.940656458412465e-324"},
      {2.2250738585072009e-308, "2.225074e-308", "2.225073858507201e-308"},
      {std::numeric_limits<double>::infinity(), "         inf", "                  inf"},
      {std::nan(""), "         nan", "                  nan"},
  };
  for (const Case& c : cases) {
    // The message prints the other column's text, so a failure names its row.
    EXPECT_EQ(Double(c.value, 6), c.six) << c.fifteen;
    EXPECT_EQ(Double(c.value, 15), c.fifteen) << c.six;
  }
  // The sign of a NaN is shown and takes the place of one padding space.
  EXPECT_EQ(Double(-std::nan(""), 6), "        -nan");
}

TEST(FloatFormatTest, TextIsCutToTheBuffer) {
  char small[8];
  FormatDouble(1.0, small, sizeof small, 15);
  // Eight bytes hold seven characters and the terminating null.
  EXPECT_STREQ(small, "1.00000");
}

TEST(FloatFormatTest, WideningNarrowingAndExtendedReals) {
  EXPECT_EQ(FloatToDouble(0x3F800000), 1.0);
  EXPECT_EQ(DoubleToFloat(-2.0), 0xC0000000u);
  // That denormal is about 1.4e-45, and 1e-45 is more than half of it, so it rounds up to one unit
  // instead of down to zero.
  EXPECT_EQ(DoubleToFloat(1e-45), 0x00000001u);  // the smallest single denormal
  EXPECT_EQ(DoubleFromBits(DoubleBits(3.25)), 3.25);
  // Extended reals are stored little-endian: eight bytes of significand with an explicit leading
  // one, then sign and exponent. 0x3FFF is the exponent bias, so this is 1.0 times 2 to the power
  // 0.
  const uint8_t one[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  EXPECT_EQ(ExtendedToDouble(one), 1.0);
  // 0xC000 is the sign bit with exponent 0x4000, which is 2 to the power 1; the significand
  // 0xC0... is 1.5, giving -3.
  const uint8_t minus_three[10] = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0xC0};
  EXPECT_EQ(ExtendedToDouble(minus_three), -3.0);
  const uint8_t inf[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F};
  EXPECT_TRUE(std::isinf(ExtendedToDouble(inf)));
}

TEST(FloatFormatTest, ParseDoubleTakesDecimalLiteralsOnly) {
  CommandError = 0;
  EXPECT_EQ(ParseDouble("1.5e3"), 1500.0);
  EXPECT_EQ(CommandError, 0);
  // The C library's strtod would accept both hexadecimal and "inf"; here they raise CommandError,
  // which has to be cleared before the next check.
  ParseDouble("0x10");
  EXPECT_EQ(CommandError, 1);
  CommandError = 0;
  ParseDouble("inf");
  EXPECT_EQ(CommandError, 1);
  CommandError = 0;
}

// Feeds the bytes to a new column one at a time, so no lead byte is carried over from an earlier
// call. The unsigned type keeps bytes from 0x80 up from turning negative.
std::string Ascii(const std::string& bytes) {
  DumpAsciiColumn column;
  for (unsigned char c : bytes) column.Put(c);
  return column.text();
}

TEST(DumpAsciiColumnTest, PrintableBytesKanaAndShiftJisPairs) {
  EXPECT_EQ(Ascii("AZ~ \x7F\x1F"), "AZ~ ..");
  // 0xE0 is a lead byte, but 0xFF cannot be a trail byte, so both end up as dots.
  EXPECT_EQ(Ascii("\xB1\xDF\xA0\xE0\xFF"), std::string("\xB1\xDF\xA0..", 5));
  // 0x88 0x9F is a pair; a lead byte before a non-trail byte stays a dot.
  EXPECT_EQ(Ascii("a\x88\x9F"
                  "b"),
            "a\x88\x9F"
            "b");
  EXPECT_EQ(Ascii("\x88\x20"), ". ");
  EXPECT_EQ(Ascii("\x88"), ".");
  // Two cells per pair: the column keeps one cell per byte.
  EXPECT_EQ(Ascii("\x82\xA0\x82\xA2").size(), 4u);
}

uint32_t Masked(const char* text, uint32_t* mask) {
  CommandError = 0;
  CommandCursor = text;
  return ParseMaskedWord(mask);
}

std::string Format(uint32_t value, uint32_t mask, int digits) {
  char text[40];
  FormatMaskedValue(text, sizeof text, value, mask, digits);
  return text;
}

TEST(MaskedValueTest, NibbleFormRoundTrip) {
  const testsupport::ScopedEvaluator evaluator;  // the values are expressions
  uint32_t mask = 0;
  // An X clears the four mask bits of its nibble and leaves zeros in the value. Nibbles that were
  // not typed keep their mask bits set.
  EXPECT_EQ(Masked("12X4", &mask), 0x1204u);
  EXPECT_EQ(mask & 0xFFFF, 0xFF0Fu);
  EXPECT_EQ(mask, 0xFFFFFF0Fu);
  EXPECT_EQ(CommandError, 0);
  EXPECT_EQ(Format(0x1204, 0xFFFFFF0F, 4), "12X4");
  EXPECT_EQ(Format(0x1204, 0xFFFFFFFF, 8), "00001204");
}

TEST(MaskedValueTest, BinaryFormAndTheCursor) {
  const testsupport::ScopedEvaluator evaluator;  // the values are expressions
  uint32_t mask = 0;
  const char* text = "@1X01,rest";
  // The digits are bits 3 to 0: 1, X, 0, 1 give the value 9, and the X clears mask bit 2.
  EXPECT_EQ(Masked(text, &mask), 0x9u);
  EXPECT_EQ(mask, 0xFFFFFFFBu);
  EXPECT_EQ(CommandCursor, text + 5);
  EXPECT_EQ(Format(0x9, 0xFFFFFFFB, 1), "@1X01");
  // Mask 0xF3 clears only bits 3 and 2, less than a whole nibble, so the text has to take the
  // binary form.
  EXPECT_EQ(Format(0x00, 0x0F3, 2), "@0000XX00");
}

TEST(MaskedValueTest, HalfWordsInBothForms) {
  const testsupport::ScopedEvaluator evaluator;  // the values are expressions
  uint16_t mask = 0;
  CommandError = 0;
  CommandCursor = "@1X";
  EXPECT_EQ(ParseMaskedHalf(&mask), 2);
  EXPECT_EQ(mask, 0xFFFE);
  CommandCursor = "X3";
  EXPECT_EQ(ParseMaskedHalf(&mask), 3);
  EXPECT_EQ(mask, 0xFF0F);
  CommandCursor = "G1";
  ParseMaskedHalf(&mask);
  EXPECT_EQ(CommandError, 1);
  CommandError = 0;
}

TEST(PortBitsTest, BytesFromTheMostSignificantWithAGapAfterFourBits) {
  char text[48];
  // The second argument counts bytes, not bits.
  FormatPortBits(0xA5, 1, text, sizeof text);
  EXPECT_STREQ(text, "1010 0101");
  FormatPortBits(0x8001, 2, text, sizeof text);
  EXPECT_STREQ(text, "1000 0000 0000 0001");
  FormatPortBits(0x12345678, 4, text, sizeof text);
  EXPECT_STREQ(text, "0001 0010 0011 0100 0101 0110 0111 1000");
}

}  // namespace
