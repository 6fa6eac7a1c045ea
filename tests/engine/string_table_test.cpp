// The engine's string table reaches the engine as CP932 bytes, its named numbers name the texts
// they stand for, and the generator refuses a table whose names are not sound.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/scratch_directory.h"
#include "engine/messages.h"
#include "platform/text_encoding.h"
#include "resources/string_tables.h"

extern char** environ;

namespace {

std::string Utf8(std::string_view cp932) { return vplatform::Cp932ToUtf8(cp932); }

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

namespace {

TEST(StringTableNamesTest, EngineMessageNamesGiveTheirTexts) {
  // The names are the numbers callers pass: engine message n is text n+1.
  struct Case {
    int n;
    const char* text;
  };
  const Case cases[] = {
      {kErrorBadAddress, "\n アドレス指定が誤りです"},
      {kErrorBadValue, "\n データ指定が誤りです"},
      {kErrorCommand, "\n コマンド エラー"},
      {kErrorTableFull, "\n デバッグ情報領域がいっぱいです(起動時の-Bｵﾌﾟｼｮﾝ参照)"},
      {kErrorBusAddressMap, "バス／アドレス／マップエラー"},
      {kErrorInternal, "\nＶＡＮＴＲＥＬの内部エラー"},
      {kErrorTargetRuns, "\n ターゲット実行中は使用できません"},
      {kMessageBreakNumber, "ﾌﾞﾚｰｸ No.= "},
      {kMessageTargetRunning, "   ターゲット実行中   "},
      {kErrorForcedStartMode, "強制起動モードでは実行できません"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8(LoadMessageText(c.n)), c.text) << c.n;
  EXPECT_EQ(kErrorTargetRuns, 125);
}

TEST(StringTableNamesTest, StatusNamesGiveTheirTextsThroughTheStatusWord) {
  // Status message n is text 721+n; posted and decoded as the window side does it.
  struct Case {
    int n;
    const char* text;
  };
  const Case cases[] = {
      {kStatusTextNotFound, "検索文字列が見つかりませんでした"},
      {kStatusCannotInspect, "ｲﾝｽﾍﾟｸﾄできません"},
      {kStatusNotAvailableNow, "現在使用できないコマンドです"},
      {kStatusSyscmdError, "win3_syscmd Error"},
      {kStatusTargetRuns, ""},  // named, but its id has no text
  };
  for (const Case& c : cases) {
    StatusMessageCode = 0;
    PostStatusMessage(static_cast<uint16_t>(c.n), kStatusKindText);
    ASSERT_NE(StatusMessageCode, 0) << c.n;
    EXPECT_EQ(Utf8(DecodeStatusMessage(StatusMessageCode).text), c.text) << c.n;
  }
  StatusMessageCode = 0;
  EXPECT_EQ(kStatusStringBase, 721);
  EXPECT_EQ(kStatusNotAvailableNow, 7);
}

TEST(StringTableNamesTest, StringIdNamesAndHintsAreIds) {
  EXPECT_EQ(Utf8(StringText(kStringTargetHung)), "ﾀｰｹﾞｯﾄCPUがﾊﾝｸﾞｱｯﾌﾟしました");
  EXPECT_EQ(Utf8(StringText(kStringRunFailedCpuReset)),
            "プログラムが正しく実行できませんでした\nCPUをリセットします");
  EXPECT_EQ(StringText(kHintStringBase + kHintWindowKeys).substr(0, 7), "1:Code0");
  EXPECT_EQ(kHintWindowKeys, 14);
}

// The generator, run on small tables in a scratch directory.
class StringTableGeneratorTest : public ::testing::Test {
 protected:
  std::string Path(const char* file) const { return (dir_ / file).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Runs the generator on `table` (with a header to write); returns its exit status, with
  // what it said in `message`.
  int Generate(const std::string& table, std::string* message) {
    { std::ofstream(Path("table.txt"), std::ios::binary) << table; }
    std::filesystem::remove(Path("table.h"));
    std::string tool = VANTREL_GEN_STRING_TABLE_PATH;
    std::vector<std::string> args = {tool, Path("table.txt"), Path("table.cpp"), "TestResource",
                                     Path("table.h")};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string err = Path("stderr.txt");
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    *message = Read(err);
    return WEXITSTATUS(status);
  }

  vtest::ScratchDirectory scratch_{vtest::ScratchDirectory::kStayHere, "vantrel_strtab"};
  std::filesystem::path dir_{scratch_.path()};
};

// A sound table: two parts with their offsets, a named offset and a number without a text.
const char kSoundTable[] =
    "# comment\n"
    "@offset 1\n"
    "1\tkErrorFirst\t\\n first\n"
    "3\tkErrorThird\tthird\n"
    "@offset 721 kTestBase\n"
    "724\tkStatusNoText\n"
    "725\tkStatusLast\tlast\n";

TEST_F(StringTableGeneratorTest, SoundTableGivesNamesAndTexts) {
  std::string message;
  ASSERT_EQ(Generate(kSoundTable, &message), 0) << message;
  std::string header = Read(Path("table.h"));
  for (const char* line :
       {"inline constexpr int kErrorFirst = 0;", "inline constexpr int kErrorThird = 2;",
        "inline constexpr int kTestBase = 721;", "inline constexpr int kStatusNoText = 3;",
        "inline constexpr int kStatusLast = 4;"})
    EXPECT_NE(header.find(line), std::string::npos) << line << "\n" << header;
  // The texts are in the table; the number without a text has no entry there.
  std::string source = Read(Path("table.cpp"));
  EXPECT_NE(source.find("{1, 7, "), std::string::npos) << source;
  EXPECT_NE(source.find("{725, 4, "), std::string::npos) << source;
  EXPECT_EQ(source.find("{724,"), std::string::npos) << source;
}

TEST_F(StringTableGeneratorTest, RefusesUnsoundNamesAndLines) {
  // Each case adds one line to the sound table.
  struct Case {
    const char* line;
    const char* why;
  };
  const Case cases[] = {
      {"4\tkErrorFirst\tagain", "duplicate name kErrorFirst"},
      {"726\tkTestBase", "duplicate name kTestBase"},
      {"4\terrorLower\ttext", "not of the form kName"},
      {"4\tk4th\ttext", "not of the form kName"},
      {"4\tkBad-Name\ttext", "not of the form kName"},
      {"4\t\ttext", "not of the form kName"},
      {"4\tアドレス", "not of the form kName"},
      {"3\tkErrorAgain\ttext", "duplicate id"},
      {"700\tkBelowOffset\ttext", "id below the offset"},
      {"726\tkEmptyText\t", "empty text"},
      {"@offset x", "expected @offset N"},
      {"@offset 5 bad", "not of the form kName"},
      {"@base 5", "expected @offset N"},
  };
  for (const Case& c : cases) {
    std::string message;
    EXPECT_EQ(Generate(std::string(kSoundTable) + c.line + "\n", &message), 1) << c.line;
    EXPECT_NE(message.find(c.why), std::string::npos) << c.line << ": " << message;
    EXPECT_NE(message.find("table.txt:8"), std::string::npos) << c.line << ": " << message;
    EXPECT_FALSE(std::filesystem::exists(Path("table.h"))) << c.line;
  }
}

}  // namespace
