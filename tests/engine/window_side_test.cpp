// The console host as a window side: its answer to every request code the engine raises.
#include "system/system_initializer.h"
#include "engine/window_side.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/subsystem_hooks.h"
#include "tests/support/recording_host.h"
#include "frontend/window_side/gui_requests.h"
#include "platform/clock.h"

namespace {

// The request the engine entry below raises, and the block as the engine saw it afterwards.
uint16_t g_code = 0;
bool g_resumed = false;
std::array<uintptr_t, kGuiRequestBlockWords> g_after{};

constexpr uintptr_t kUntouched = 0x5A5A0000;  // + the word's index: no one wrote the word

// An engine that raises one request with every word of the block marked, reads the block back
// once the window side has served it, and ends.
void RaiseOneRequest() {
  for (int i = 0; i < kGuiRequestBlockWords; ++i) GuiRequestBlock[i] = kUntouched + i;
  CopyText(MessageText, sizeof MessageText, "\n  The box text");
  RaiseGuiRequest(g_code);
  for (int i = 0; i < kGuiRequestBlockWords; ++i) g_after[i] = GuiRequestBlock[i];
  g_resumed = true;
}

// What the console host answers, where it does more than nothing.
struct Answer {
  uint16_t code;
  int word = -1;  // the block word the answer writes
  uintptr_t value = 0;
  const char* box = nullptr;  // the error box it shows (UTF-8)
  bool finished = false;
};
const Answer kAnswers[] = {
    {kGuiChooseModule, 0, ~uintptr_t{0}},  // cancelled: no module chosen
    {kGuiTextSearch, 12, 0},               // cancelled: not found
    {kGuiCodeWindowChoose, 3, 0},          // stays in this code window
    {kGuiListDialog, 2, 0},                // cancelled: no line buffer
    {kGuiErrorBox, -1, 0, "The box text"},
    {kGuiHelp, -1, 0, "ヘルプ ファイルが見つかりません"},  // not available
    {kGuiEngineFinished, -1, 0, nullptr, true},
};

Answer ExpectedAnswer(uint16_t code) {
  for (const Answer& answer : kAnswers)
    if (answer.code == code) return answer;
  return Answer{code};
}

class WindowSideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDefaultServices();
    ExitRequest = 0;
  }
  void TearDown() override { DestroyEngineCoroutine(); }
  vplatform::VirtualClock clock_;
  vplatform::ScopedClock scoped_{&clock_};
};

TEST_F(WindowSideTest, ConsoleHostAnswersEveryRequestCode) {
  for (uint16_t code : kGuiRequestCodes) {
    SCOPED_TRACE(code);
    const Answer expected = ExpectedAnswer(code);
    g_code = code;
    g_resumed = false;
    g_after.fill(0);
    RecordingHost host;
    host.Start({}, RaiseOneRequest);

    // The request reached the host with the block the engine wrote, and was taken off.
    ASSERT_EQ(host.requests(), std::vector<uint16_t>{code});
    EXPECT_EQ(host.request_arguments()[0],
              (std::array<uintptr_t, 3>{kUntouched, kUntouched + 1, kUntouched + 2}));
    EXPECT_EQ(GuiRequest, 0);
    EXPECT_TRUE(host.Finished());

    std::vector<std::string> boxes;
    if (expected.box) boxes.push_back(expected.box);
    EXPECT_EQ(host.error_boxes(), boxes);
    if (expected.finished) {
      // The frame closes: the engine is not resumed again.
      EXPECT_FALSE(g_resumed);
      continue;
    }
    // The engine went on after the answer and found every word as the answer left it.
    ASSERT_TRUE(g_resumed);
    for (int i = 0; i < kGuiRequestBlockWords; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(g_after[i], i == expected.word ? expected.value : kUntouched + i);
    }
  }
}

TEST_F(WindowSideTest, EveryAnswerIsForARequestCode) {
  for (const Answer& answer : kAnswers) {
    bool listed = false;
    for (uint16_t code : kGuiRequestCodes) listed |= code == answer.code;
    EXPECT_TRUE(listed) << answer.code;
  }
}

}  // namespace
