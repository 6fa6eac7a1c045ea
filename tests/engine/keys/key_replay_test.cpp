// Key replay from a -KEY file and key record into a -LOG file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/coroutine.h"
#include "engine/key_replay.h"
#include "engine/shell/keys.h"
#include "engine/settings/settings.h"
#include "tests/engine/keys/key_test_support.h"

namespace {

using keytest::EditedLines;
using keytest::ReadKeys;

class KeyReplayTest : public keytest::KeyFixture {
 protected:
  void Replay(const keytest::ScratchFile& file) {
    KeyReplayOption = 1;
    std::strcpy(KeyFileName, file.path().c_str());
    OpenKeyFiles();
    ASSERT_NE(KeyReplayFile, 0);
  }
  std::string KeysRead() const {
    std::string s;
    for (auto& k : ReadKeys) s.push_back(static_cast<char>(k.character));
    return s;
  }
};

TEST_F(KeyReplayTest, TypesLinesAndGivesCodeLinesAsRawKeys) {
  // 62 is hexadecimal in the default radix: F1, which chooses a source file.
  keytest::ScratchFile file("replay1.key", "D 0\r\n*CODE 0,62,0\r\n");
  Replay(file);
  StartEditor();
  ASSERT_EQ(EditedLines.size(), 1u);
  EXPECT_EQ(EditedLines[0], "D 0");
  EXPECT_EQ(keytest::Log.choose_source, 1);
  EXPECT_EQ(KeyReplayFile, 0) << "the file has ended";
  host_.TypeText("X\r");
  ASSERT_EQ(EditedLines.size(), 2u);
  EXPECT_EQ(EditedLines[1], "X");
}

TEST_F(KeyReplayTest, CodeValuesFollowTheDefaultRadix) {
  keytest::ScratchFile file("replay_radix.key", "*CODE 0, 98 ,0\r");
  DefaultRadix = 10;
  Replay(file);
  StartEditor();
  EXPECT_EQ(keytest::Log.choose_source, 1);
}

TEST_F(KeyReplayTest, LastLineWithoutCarriageReturnIsNotTyped) {
  keytest::ScratchFile file("replay2.key", "D 0\rE 1");
  Replay(file);
  StartEditor();
  host_.TypeText("X\r");
  std::vector<std::string> want = {"D 0", "X"};
  EXPECT_EQ(EditedLines, want);
}

TEST_F(KeyReplayTest, KeyCostMakesTheReplayWaitTicksAfterEachCharacter) {
  struct Case {
    const char* file;
    std::vector<int> ticks;  // tick at which A, B and the carriage return arrive
  };
  const Case cases[] = {
      {"AB\r", {0, 0, 0}},
      {"*TM_KEY 2\rAB\r", {0, 2, 4}},
      {"*TM_MAX 3\rAB\r", {3, 3, 3}},
      {"*TM_MAX 3\r*TM_KEY 1\rAB\r", {3, 4, 5}},
  };
  for (const Case& c : cases) {
    keytest::ResetKeyWorld();
    keytest::InstallRecordingHooks();
    keytest::ScratchFile file("replay_cost.key", c.file);
    Replay(file);
    RecordingHost host;
    host.Start({}, keytest::ReadKeyLoopEntry);
    for (int i = 0; i < 10; ++i) {
      ++keytest::CurrentTick;
      host.Tick();
    }
    ASSERT_EQ(ReadKeys.size(), 3u) << c.file;
    EXPECT_EQ(KeysRead(), "AB\r");
    std::vector<int> ticks;
    for (auto& k : ReadKeys) ticks.push_back(k.tick);
    EXPECT_EQ(ticks, c.ticks) << c.file;
    DestroyEngineCoroutine();
  }
}

TEST_F(KeyReplayTest, KeyboardWaitsUntilTheReplayEnds) {
  keytest::ScratchFile file("replay3.key", "*TM_MAX 3\rAB\rCD\r");
  Replay(file);
  StartKeyLoop();
  host_.Type('Z');  // typed while the replay waits before its first line
  for (int i = 0; i < 12; ++i) Tick();
  EXPECT_EQ(KeysRead(), "AB\rCD\rZ");
}

// A command that polls for keys during a replay answers its prompts: every 15th poll gives a
// carriage return, and the polls take no key of the file.
std::vector<int> g_polls_with_return;
void PeekThenReadEntry() {
  for (int i = 1; i <= 30; ++i) {
    if (PeekKey() == 13) g_polls_with_return.push_back(i);
  }
  keytest::ReadKeyLoopEntry();
}

TEST_F(KeyReplayTest, PeekAnswersEveryFifteenthPollWithReturn) {
  keytest::ScratchFile file("replay4.key", "Q\r");
  Replay(file);
  g_polls_with_return.clear();
  host_.Start({}, PeekThenReadEntry);
  for (int i = 0; i < 40 && ReadKeys.size() < 2; ++i) Tick();
  EXPECT_EQ(g_polls_with_return, (std::vector<int>{15, 30}));
  EXPECT_EQ(KeysRead(), "Q\r");
}

TEST_F(KeyReplayTest, RecordWritesThreeBytesPerKeyAndReachesTheDiskWhenIdle) {
  keytest::ScratchFile file("record.log");
  KeyRecordOption = 1;
  std::strcpy(KeyFileName, file.path().c_str());
  OpenKeyFiles();
  ASSERT_NE(KeyRecordFile, 0);
  StartKeyLoop();
  host_.Type('A');
  host_.PressKey(0x63, 1);  // Shift+F2
  EXPECT_EQ(KeyRecordDirty, 1);
  for (int i = 0; i < 101; ++i) Tick();
  EXPECT_EQ(KeyRecordDirty, 0) << "reopened after 100 idle polls";
  EXPECT_EQ(file.Read(), std::string("\0\0A\x01\x63\0", 6));
  // Keys after the reopen are appended, not written over the first ones.
  host_.Type('B');
  CloseKeyRecordFile();
  EXPECT_EQ(file.Read(), std::string("\0\0A\x01\x63\0\0\0B", 9));
}

TEST_F(KeyReplayTest, MissingReplayFileLeavesTheKeyboard) {
  keytest::ScratchFile file("missing.key");
  KeyReplayOption = 1;
  std::strcpy(KeyFileName, file.path().c_str());
  OpenKeyFiles();
  EXPECT_EQ(KeyReplayFile, 0);
  StartEditor();
  host_.TypeText("D\r");
  ASSERT_EQ(EditedLines.size(), 1u);
  EXPECT_EQ(EditedLines[0], "D");
}

}  // namespace
