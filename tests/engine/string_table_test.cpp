// The engine's string table reaches the engine as CP932 bytes.
#include <gtest/gtest.h>

#include <string>

#include "engine/messages.h"
#include "resources/string_tables.h"

namespace {

TEST(StringTableTest, TextsAreCp932Bytes) {
  // 111: "ﾌﾞﾚｰｸ No.= " in half-width kana: one byte each.
  EXPECT_EQ(std::string(EngineStringResource(111)), "\xCC\xDE\xDA\xB0\xB8 No.= ");
  // 15 mixes half-width kana and full-width text.
  EXPECT_EQ(std::string(EngineStringResource(15)).substr(0, 7), "\n \xCC\xDE\xDA\xB0\xB8");
  // 35: "\n コマンド エラー".
  EXPECT_EQ(std::string(EngineStringResource(35)),
            "\n \x83\x52\x83\x7D\x83\x93\x83\x68 \x83\x47\x83\x89\x81\x5B");
  // 729 is plain ASCII; 809 holds a line feed.
  EXPECT_EQ(std::string(EngineStringResource(729)), "win3_syscmd Error");
  EXPECT_NE(std::string(EngineStringResource(809)).find('\n'), std::string::npos);
  // Ids the table does not list have no text.
  EXPECT_TRUE(EngineStringResource(55).empty());
  EXPECT_TRUE(EngineStringResource(0).empty());
}

TEST(StringTableTest, EveryListedEngineErrorHasAText) {
  // Engine errors 0..157 are texts 1..158; the listed ones are present and the ranges of
  // window labels (80 to 102) hold no line feed.
  for (unsigned id : {1u, 13u, 35u, 46u, 109u, 115u, 126u, 158u})
    EXPECT_FALSE(EngineStringResource(id).empty()) << id;
  for (unsigned id = 80; id <= 102; ++id)
    EXPECT_EQ(std::string(EngineStringResource(id)).find('\n'), std::string::npos) << id;
}

TEST(StringTableTest, LoadMessageTextIsErrorNPlusOne) {
  EXPECT_EQ(std::string(LoadMessageText(34)), std::string(EngineStringResource(35)));
  EXPECT_EQ(std::string(LoadMessageText(-1)), "");
}

}  // namespace
