// The engine's formatter: against the C library where both agree, and its own rules where they
// differ (upper-case x, 32-bit longs, the precision cut, zero padding before the sign, missing
// arguments, the PRINTF mode).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "engine/engine_printf.h"

namespace {

std::string Format(const char* format) {
  char buffer[256];
  EngineSprintf(buffer, format);
  return buffer;
}
template <typename... Args>
std::string Format(const char* format, const Args&... args) {
  char buffer[256];
  EngineSprintf(buffer, format, args...);
  return buffer;
}

template <typename T>
std::string Library(const char* format, T value) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

TEST(EnginePrintfTest, NumbersAgreeWithTheCLibrary) {
  const char* formats[] = {"%d",    "%5d", "%-5d|", "%12d",  "%u",   "%10u", "%o",
                           "%-7o|", "%X",  "%8X",   "%-8X|", "%08X", "%1d",  "<%3u>"};
  const int32_t values[] = {0, 7, 42, 255, 12345, 65535, INT32_MAX, -1, -42, INT32_MIN};
  for (const char* format : formats) {
    for (int32_t value : values) {
      SCOPED_TRACE(testing::Message() << format << " " << value);
      std::string mine = Format(format, value);
      std::string theirs = std::string(format).find('d') != std::string::npos
                               ? Library(format, value)
                               : Library(format, static_cast<uint32_t>(value));
      EXPECT_EQ(mine, theirs);
    }
  }
  // Zero padding of values without a sign.
  for (const char* format : {"%05d", "%08u", "%06o"}) {
    for (int32_t value : {0, 42, 99999, INT32_MAX}) {
      EXPECT_EQ(Format(format, value), Library(format, value)) << format << " " << value;
    }
  }
}

TEST(EnginePrintfTest, CharactersAndTextsAgreeWithTheCLibrary) {
  for (const char* format : {"%c", "%3c", "%-3c|", "[%c]"}) {
    for (int c : {'A', 'z', ' ', '~'}) {
      EXPECT_EQ(Format(format, c), Library(format, c)) << format;
    }
  }
  for (const char* format :
       {"%s", "%10s", "%-10s|", "%.2s", "%8.3s", "%-8.3s|", "%.0s|", "%.20s", "%2s"}) {
    for (const char* text : {"", "ab", "hello", "a longer text"}) {
      EXPECT_EQ(Format(format, text), Library(format, text)) << format << " " << text;
    }
  }
  EXPECT_EQ(Format("100%% and %d%%", 5), "100% and 5%");
  EXPECT_EQ(Format("plain text"), "plain text");
  EXPECT_EQ(Format("%s=%d, %s=%X", "a", 1, "b", 255), "a=1, b=FF");
}

TEST(EnginePrintfTest, TheEnginesOwnRules) {
  const struct {
    const char* format;
    int64_t value;
    const char* want;
  } cases[] = {
      {"%x", 255, "FF"},  // upper case digits for x as well
      {"%05x", 255, "000FF"},
      {"%ld", 0x100000005LL, "5"},  // a long is 32 bits
      {"%lx", -1, "FFFFFFFF"},
      {"%lu", 4294967295LL, "4294967295"},
      {"%d", 0x80000000LL, "-2147483648"},
      {"%o", 8, "10"},
      {"%.2d", 12345, "12"},  // the precision keeps the first characters
      {"%.3x", 0xABCDEF, "ABC"},
      {"%.0d", 7, ""},
      {"%6.2d", -345, "    -3"},
      {"%05d", -3, "000-3"},     // zero padding goes in front of the sign
      {"%-05d|", -3, "-3   |"},  // no zero padding when left-justified
      {"%q%d", 7, "q7"},         // an unknown letter takes no argument
      {"%+d", 7, "+d"},
      {"%lld", 7, "ld"},  // one 'l' is skipped, the second is a letter
      {"%.0c|", 'A', "|"},
      {"%5", 1, ""},  // a format that ends after the escape
      {"ab%", 1, "ab"},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(Format(k.format, k.value), k.want) << k.format;
  }
}

TEST(EnginePrintfTest, WidthsAndPrecisionsFromArguments) {
  EXPECT_EQ(Format("%*d|", 6, 42), "    42|");
  EXPECT_EQ(Format("%-*d|", 4, 7), "7   |");
  EXPECT_EQ(Format("%*d|", -6, 42), "42|");  // a negative width is none
  EXPECT_EQ(Format("%.*s|", 3, "abcdef"), "abc|");
  EXPECT_EQ(Format("%.*s|", -1, "abcdef"), "abcdef|");
  EXPECT_EQ(Format("%*.3s|", 5, "abcdef"), ".3s|");  // the conversion follows a '*' width
}

TEST(EnginePrintfTest, MissingArgumentsReadAsZeroAndNoText) {
  EXPECT_EQ(Format("%d %x %s|"), "0 0 (null)|");
  EXPECT_EQ(Format("%d %d %d", 1, 2), "1 2 0");
  EXPECT_EQ(Format("%*d|"), "0|");
  EXPECT_EQ(Format("%s", nullptr), "(null)");
  // A word where a text is expected is no text (never read as a pointer).
  EXPECT_EQ(Format("%s", 0x1234), "(null)");
}

TEST(EnginePrintfTest, TheDefaultPrecisionAndTheBoundsOfWidths) {
  std::string long_text(40000, 't');
  std::string out(70000, '\0');
  int n = EngineSprintf(out.data(), out.size(), "%s", long_text.c_str());
  EXPECT_EQ(n, kPrintfDefaultPrecision);
  n = EngineSprintf(out.data(), out.size(), "%999999999d", 1);
  EXPECT_EQ(n, kPrintfMaxWidth);
  n = EngineSprintf(out.data(), out.size(), "%.999999999s", long_text.c_str());
  EXPECT_EQ(n, kPrintfMaxWidth);
}

TEST(EnginePrintfTest, TheBufferIsAlwaysEndedAndTheCountIsWhatWasStored) {
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(EngineSprintf(buffer, "%d", 12345), 5);
  EXPECT_STREQ(buffer, "12345");
  EXPECT_EQ(EngineSprintf(buffer, "%s", "far too long for it"), 7);
  EXPECT_STREQ(buffer, "far too");
  EXPECT_EQ(EngineSprintf(buffer, 1, "abc"), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(EngineSprintf(buffer, size_t{0}, "abc"), 0);
}

TEST(EnginePrintfTest, ArgumentTypesBecomeWords) {
  std::string text = "str";
  const unsigned char bytes[] = "uc";
  uint8_t small = 200;
  int16_t negative = -2;
  enum Colour { kRed = 3 };
  EXPECT_EQ(Format("%s %s %d %d %u %d %c", text, bytes, small, negative, true, kRed, 'q'),
            "str uc 200 -2 1 3 q");
  EXPECT_EQ(Format("%x", -2), "FFFFFFFE");
  EXPECT_EQ(Format("%d", int64_t{-1}), "-1");
}

// A little target memory for the PRINTF mode.
std::map<uint32_t, uint8_t> g_target;
bool ReadTarget(uint32_t address, uint8_t* value) {
  auto it = g_target.find(address);
  if (it == g_target.end()) return false;
  *value = it->second;
  return true;
}

void Append(uint8_t c, void* context) {
  static_cast<std::string*>(context)->push_back(static_cast<char>(c));
}

TEST(EnginePrintfTest, PrintfModeUsesAmpersandAndTargetTexts) {
  g_target.clear();
  const char kHello[] = "hello";
  for (uint32_t i = 0; i < sizeof kHello; ++i)
    g_target[0x1000 + i] = static_cast<uint8_t>(kHello[i]);
  for (uint32_t i = 0; i < 3; ++i) g_target[0x2000 + i] = 'z';  // no zero byte: unreadable after
  PrintfReadTargetByte = ReadTarget;
  std::string out;
  const uint32_t words[] = {42, 0x1000, 0x2000, 0x3000, 0xFF};
  int n = FormatPrintfCommand(Append, &out, "100% &d [&s] [&-5s] [&.2s] &05x&", words, 5);
  EXPECT_EQ(out, "100% 42 [hello] [zzz  ] [] 000FF");
  EXPECT_EQ(n, static_cast<int>(out.size()));
  EXPECT_EQ(PrintfMode, 0);
  out.clear();
  FormatPrintfCommand(Append, &out, "&s|&s|", words + 1, 1);
  EXPECT_EQ(out, "hello||");  // a missing address reads as address 0, unreadable here
  out.clear();
  FormatPrintfCommand(Append, &out, "[&c]", nullptr, 0);
  EXPECT_EQ(out, std::string("[") + '\0' + "]");  // a missing character is byte 0
  PrintfReadTargetByte = nullptr;
  out.clear();
  FormatPrintfCommand(Append, &out, "&s|", words + 1, 1);
  EXPECT_EQ(out, "|");
}

}  // namespace
