// The lexer of the I/O definition format: token kinds and codes, identifiers across line ends,
// numbers, strings with their escapes and limits, comments, double-byte characters, line
// numbers and the offsets that body loads and help reading start from.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "iowin/defs/io_lexer.h"
#include "iowin/defs/io_store.h"
#include "tests/iowin/io_test_support.h"

namespace {

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Every token of `text`, one word each: I(identifier) N(number) S(string) T(text) K(keyword)
// 'c' (punctuation) $ (end) E<code> (error).
std::string Tokens(std::string_view text) {
  iotest::FreshIoDatabase();
  ResetIoDatabase();
  ResetIoLexer(Bytes(text), 0);
  IoLexer.line_switch = true;
  std::string out;
  for (int guard = 0; guard < 100; ++guard) {
    NextIoToken();
    if (!out.empty()) out += ' ';
    if (IoFailed()) return out + "E" + std::to_string(GetIoError().code);
    const uint16_t t = IoLexer.token;
    if (t == kIoTokenEnd) return out + "$";
    if (t == kIoTokenIdentifier) {
      out += "I(" + std::string(IoLexer.text) + ")";
    } else if (t == kIoTokenNumber) {
      out += "N(" + std::to_string(IoLexer.number) + ")";
    } else if (t == kIoTokenString) {
      out += "S(" + std::string(IoLexer.text) + ")";
    } else if (t == kIoTokenText) {
      out += "T(" + std::string(IoLexer.text) + ")";
    } else if (t >= kIoTokenDefault && t <= kIoTokenOffset) {
      out += "K(" + std::string(IoLexer.text) + ")";
    } else {
      out += "'" + std::string(1, static_cast<char>(t)) + "'";
    }
  }
  return out + "...";
}

struct TokenCase {
  const char* text;
  const char* tokens;
};

TEST(IoLexerTest, TokenTable) {
  const TokenCase cases[] = {
      {"A/D", "I(A/D) $"},
      {"DA\r\nTA", "I(DATA) $"},  // a line end separates nothing
      {"DA\nTA", "I(DATA) $"},
      {"DA \r\nTA", "I(DA) I(TA) $"},
      {"_x9 y", "I(_x9) I(y) $"},
      {"010 0x1F 0X1f 0xg", "N(10) N(31) N(31) N(0) I(g) $"},
      {"4294967297", "N(1) $"},  // 32 bits, wrapping
      {"12ab", "N(12) I(ab) $"},
      {"\"abc\" [%4x]", "S(abc) T(%4x) $"},
      {"\"a\\x41\\101\\q\\\"\"", "S(aAAq\") $"},
      {"\"\\x\" \"\\x4g\"", "S(x) S(\x04g) $"},
      {"[a\\]b]", "T(a]b) $"},
      {"\"a\tb\"", "S(a b) $"},  // a tab reads as a blank, in strings too
      {"\"line\r\nend\"", "S(lineend) $"},
      {"a // b c\r\nd", "I(a) I(d) $"},
      {"a /* b \r\n c */ d", "I(a) I(d) $"},
      {"a /* never closed", "I(a) $"},
      {"a / b", "I(a) '/' I(b) $"},
      {"$%:=,;{}()-", "'$' '%' ':' '=' ',' ';' '{' '}' '(' ')' '-' $"},
      {"", "$"},
      {"\"unterminated", "E4"},
      {"[unterminated", "E4"},
      {"\"\\", "E4"},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

TEST(IoLexerTest, KeywordsAreMatchedCaseSensitivelyAgainstTheWholeWord) {
  const struct {
    const char* word;
    uint16_t token;
  } keywords[] = {
      {"default", 0x81}, {"read", 0x82},  {"write", 0x83}, {"flag", 0x85},   {"value", 0x86},
      {"size", 0x89},    {"byte", 0x8A},  {"word", 0x8B},  {"long", 0x8C},   {"valid", 0x8D},
      {"help", 0x8F},    {"title", 0x90}, {"put", 0x92},   {"get", 0x93},    {"address", 0x94},
      {"str", 0x95},     {"strd", 0x96},  {"CR", 0x97},    {"offset", 0x98},
  };
  int count = 0;
  for (const IoKeyword* k = kIoKeywordTable; k->token != 0xFFFF; ++k) ++count;
  EXPECT_EQ(count, 19);
  iotest::FreshIoDatabase();
  for (const auto& k : keywords) {
    ResetIoLexer(Bytes(k.word), 0);
    NextIoToken();
    EXPECT_EQ(IoLexer.token, k.token) << k.word;
  }
  for (const char* word : {"Default", "cr", "strdx", "sizes", "VALID"}) {
    ResetIoLexer(Bytes(word), 0);
    NextIoToken();
    EXPECT_EQ(IoLexer.token, kIoTokenIdentifier) << word;
  }
}

TEST(IoLexerTest, StringsHoldAtMost128Bytes) {
  const std::string exactly(128, 'x');
  EXPECT_EQ(Tokens("\"" + exactly + "\""), "S(" + exactly + ") $");
  EXPECT_EQ(Tokens("\"" + exactly + "y\""), "E4");
  // A double-byte character that starts at byte 127 is stored whole: 129 bytes.
  const std::string pair = std::string(127, 'x') + "\x83\x41";
  EXPECT_EQ(Tokens("\"" + pair + "\""), "S(" + pair + ") $");
  EXPECT_EQ(Tokens("\"" + pair + "z\""), "E4");
}

TEST(IoLexerTest, DoubleByteCharactersKeepTheirTrailByte) {
  // "ソ" is 0x83 0x5C in Shift-JIS: its trail byte is a backslash, which must not escape the
  // closing quote; "表" (0x95 0x5C) likewise in a text.
  EXPECT_EQ(Tokens("\"\x83\x5C\" x"), "S(\x83\x5C) I(x) $");
  EXPECT_EQ(Tokens("[\x95\x5C]"), "T(\x95\x5C) $");
  // A double-byte character outside a string is one punctuation token with its 16-bit code.
  ResetIoLexer(Bytes("\x81\x40"), 0);
  NextIoToken();
  EXPECT_EQ(IoLexer.token, 0x8140);
}

TEST(IoLexerTest, LongIdentifiersKeepTheirFirst128Characters) {
  const std::string name(200, 'a');
  EXPECT_EQ(Tokens(name + " b"), "I(" + std::string(128, 'a') + ") I(b) $");
}

TEST(IoLexerTest, LinesAndOffsetsOfTokens) {
  const std::string text = "first\r\n  second \"s\"\nthird";
  iotest::FreshIoDatabase();
  ResetIoLexer(Bytes(text), 0);
  NextIoToken();
  EXPECT_EQ(IoLexer.identifier_start, 0u);
  EXPECT_EQ(IoLexer.line, 2);  // the scan of "first" looked behind its line end
  NextIoToken();
  EXPECT_STREQ(IoLexer.text, "second");
  EXPECT_EQ(IoLexer.line, 2);
  EXPECT_EQ(IoLexer.identifier_start, 9u);
  NextIoToken();
  EXPECT_EQ(IoLexer.token, kIoTokenString);
  EXPECT_EQ(IoLexer.scan_start, 15u);  // where the scan began: behind "second"
  NextIoToken();
  EXPECT_EQ(IoLexer.line, 3);
  EXPECT_EQ(IoLexer.identifier_start, static_cast<uint32_t>(text.find("third")));
  // Reading again from an identifier's offset finds the identifier.
  ResetIoLexer(Bytes(text), 9);
  NextIoToken();
  EXPECT_STREQ(IoLexer.text, "second");
  EXPECT_EQ(IoLexer.line, 1);  // lines count from 1 at the start of a read
}

TEST(IoLexerTest, MissingPunctuationRecordsTheCharacterAndTheLine) {
  iotest::FreshIoDatabase();
  ResetIoDatabase();
  ResetIoLexer(Bytes("\r\n\r\nx"), 0);
  IoLexer.line_switch = true;
  NextIoToken();
  ExpectIoPunctuation('=');
  EXPECT_EQ(iotest::IoErrorText(), "5/61@3");
  // The first error wins, and the lexer gives only the end afterwards.
  ExpectIoPunctuation(';');
  NextIoToken();
  EXPECT_EQ(iotest::IoErrorText(), "5/61@3");
  EXPECT_EQ(IoLexer.token, kIoTokenEnd);
}

}  // namespace
