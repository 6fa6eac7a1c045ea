// CP932 <-> UTF-8 at the host boundary.
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

namespace {

TEST(TextEncodingTest, RoundTripsKanaKanjiAndAscii) {
  std::string utf8 = "ﾌﾞﾚｰｸ No.= コマンド 漢字 abc";
  std::string cp932 = vplatform::Utf8ToCp932(utf8);
  EXPECT_EQ(cp932.substr(0, 5), "\xCC\xDE\xDA\xB0\xB8");
  EXPECT_EQ(vplatform::Cp932ToUtf8(cp932), utf8);
}

TEST(TextEncodingTest, StreamDecoderHoldsALeadByteUntilItsTrailArrives) {
  vplatform::Cp932StreamDecoder d;
  std::string cp932 = vplatform::Utf8ToCp932("aコb");
  EXPECT_EQ(d.Feed(cp932.substr(0, 2)), "a");
  EXPECT_EQ(d.Feed(cp932.substr(2)), "コb");
  EXPECT_EQ(d.Finish(), "");
}

TEST(TextEncodingTest, BadBytesBecomeReplacementsNotAStop) {
  std::string out = vplatform::Cp932ToUtf8(std::string("a\x81\x20z", 4));
  EXPECT_EQ(out.front(), 'a');
  EXPECT_EQ(out.back(), 'z');
  EXPECT_EQ(vplatform::Utf8ToCp932("x\xF0\x9F\x98\x80y"), "x?y");
}

}  // namespace
