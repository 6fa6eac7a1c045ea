// CP932 <-> UTF-8 at the host boundary.
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

namespace {

TEST(TextEncodingTest, RoundTripsKanaKanjiAndAscii) {
  std::string utf8 = "ﾌﾞﾚｰｸ No.= コマンド 漢字 abc";
  std::string cp932 = vplatform::Utf8ToCp932(utf8);
  // Each half-width kana takes one byte in CP932, so the first five characters fill exactly five
  // bytes and can be compared on their own.
  EXPECT_EQ(cp932.substr(0, 5), "\xCC\xDE\xDA\xB0\xB8");
  EXPECT_EQ(vplatform::Cp932ToUtf8(cp932), utf8);
}

TEST(TextEncodingTest, StreamDecoderHoldsALeadByteUntilItsTrailArrives) {
  vplatform::Cp932StreamDecoder d;
  std::string cp932 = vplatform::Utf8ToCp932("aコb");
  // The first two bytes are 'a' and the lead byte of コ (0x83 of 0x83 0x52), so only "a" can come
  // out yet.
  EXPECT_EQ(d.Feed(cp932.substr(0, 2)), "a");
  EXPECT_EQ(d.Feed(cp932.substr(2)), "コb");
  EXPECT_EQ(d.Finish(), "");
}

TEST(TextEncodingTest, BadBytesBecomeReplacementsNotAStop) {
  // 0x20 cannot be a trail byte after 0x81. The explicit length fixes the input at four bytes.
  std::string out = vplatform::Cp932ToUtf8(std::string("a\x81\x20z", 4));
  EXPECT_EQ(out.front(), 'a');
  EXPECT_EQ(out.back(), 'z');
  EXPECT_EQ(vplatform::Utf8ToCp932("x\xF0\x9F\x98\x80y"), "x?y");
}

TEST(TextEncodingTest, ExactConversionRefusesWhatHasNoCp932Form) {
  std::string out = "stale";
  ASSERT_TRUE(vplatform::Utf8ToCp932Exact("漢ｶa", &out));
  EXPECT_EQ(out,
            "\x8A\xBF\xB6"
            "a");
  struct Case {
    const char* name;
    std::string utf8;
  } cases[] = {
      {"emoji", "\xF0\x9F\x98\x80"},      {"hangul", "\xED\x95\x9C"},
      {"truncated sequence", "\xE6\x97"}, {"stray continuation byte", "\x97"},
      {"overlong form", "\xC0\xAF"},
  };
  for (const Case& c : cases) {
    // Refilled for each case, so an empty result shows that the failing call cleared it.
    out = "stale";
    EXPECT_FALSE(vplatform::Utf8ToCp932Exact(c.utf8, &out)) << c.name;
    EXPECT_EQ(out, "") << c.name;
  }
}

}  // namespace
