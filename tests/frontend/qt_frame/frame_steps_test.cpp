// The order of the frame's start and end through its engine host: the project file is read and
// the target opened before the engine starts, and a start that failed there never starts it;
// at the end the plug-in goes first, then the engine gets its close key, then it is ended and
// freed, and the set-up tool comes last.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/shell/window_commands.h"
#include "frontend/qt/frame/mdi_client.h"
#include "frontend/qt/frame/vn_frame.h"
#include "frontend/window_side/engine_session.h"
#include "tests/frontend/qt_frame/window_side_fixture.h"

namespace {

std::vector<std::string> g_steps;

// The frame's services, recording the connection and the plug-in's end.
class RecordingServices final : public FrameServices {
 public:
  int OpenTarget() override {
    g_steps.push_back("open target");
    return 0;
  }
  void CloseTarget() override { g_steps.push_back("close target"); }
  QMdiSubWindow* CreateChildWindow(TMDICltNEW*, int, const QString&) override { return nullptr; }
  void ChildWindowsMade() override {}
  void StartHeartbeat() override {}
  void StopHeartbeat() override {}
  void ApplyWindowSettings(int, int) override {}
  bool ChildWindowsCanClose() override { return true; }
  void UnloadPlugin() override { g_steps.push_back("plug-in exit"); }
};

// An engine that answers each resume from its script: the resumes before its prompt yield with
// nothing, or raise the error box once; the close key makes it park with GuiRequest 100.
class RecordingHost : public EngineHost {
 public:
  int resumes_to_prompt = 1;
  bool error_box_first = false;

  void Start() override {
    g_steps.push_back("start");
    alive_ = true;
    EngineWaitState = kEngineWaitNone;
  }
  void Resume() override {
    if (!alive_) return;
    if (KeyEventRecord.KeyCode == kWindowShutDown) {
      g_steps.push_back("close key");
      GuiRequest = kGuiEngineFinished;
      return;
    }
    g_steps.push_back("resume");
    ++resumes_;
    if (error_box_first && resumes_ == 1) {
      std::strcpy(MessageText, "\nBAD OPTION");
      GuiRequest = kGuiErrorBox;
      return;
    }
    if (resumes_ >= resumes_to_prompt) EngineWaitState = kEngineWaitKey;
  }
  void End() override {
    g_steps.push_back("end");
    alive_ = false;
  }
  bool Alive() const override { return alive_; }

 private:
  bool alive_ = false;
  int resumes_ = 0;
};

struct StepsCase {
  const char* name;
  bool project_file = true;
  bool error_box_first = false;  // answered Cancel: the engine goes on
  int resumes_to_prompt = 1;
  bool setup_at_exit = false;    // RunSetupAtExit (with -Q when the start failed)
  std::vector<std::string> start;
  std::vector<std::string> end;
};

class FrameStepsTest : public frametest::FrameEngineTest {
 protected:
  void SetUp() override {
    FrameEngineTest::SetUp();
    g_steps.clear();
    std::memcpy(saved_directory_, ProgramDirectory, sizeof saved_directory_);
    // No program directory: the set-up tool cannot start, and its box says so.
    ProgramDirectory[0] = '\0';
    ShowMessageBoxEx = [](const QString& title, const QString& text, int) {
      g_steps.push_back("box " + title.toStdString() + ": " + text.toStdString());
      return kBoxAnswerCancel;
    };
  }
  void TearDown() override {
    std::memcpy(ProgramDirectory, saved_directory_, sizeof saved_directory_);
    RunSetupAtExit = 0;
    SetupOnExitOption = 0;
    GuiRequest = 0;
    EngineWaitState = kEngineWaitNone;
    MessageText[0] = '\0';
    FrameEngineTest::TearDown();
  }
  char saved_directory_[kProgramDirectorySize];
};

TEST_F(FrameStepsTest, TheStartAndTheEndTakeTheirStepsInOrderThroughTheHost) {
  const std::string tool_box = "box VANTREL ERROR: RIDAVOVU.EXEが実行できませんでした";
  const StepsCase cases[] = {
      {"a start to the prompt, the set-up tool asked for", true, false, 2, true,
       {"open target", "start", "resume", "resume"},
       {"plug-in exit", "close key", "end", tool_box}},
      {"an error box at the start, cancelled", true, true, 2, false,
       {"open target", "start", "resume", "box VANTREL ERROR: BAD OPTION\nVANTRELを終了してもよいですか？",
        "resume"},
       {"plug-in exit", "close key", "end"}},
      // No project file: no connection and no engine; with -Q the set-up tool still starts.
      {"a missing project file", false, false, 1, true,
       {"box VANTREL ERROR: Can't Open ZVNZ850UZO1C.JPJ"},
       {"plug-in exit", tool_box}},
  };
  for (const StepsCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_steps.clear();
    ExitRequest = 0;
    RunSetupAtExit = 0;
    SetupOnExitOption = 0;
    GuiRequest = 0;
    EngineWaitState = kEngineWaitNone;
    KeyEventRecord.KeyCode = 0;  // the close key the case before left
    if (c.project_file) {
      directory_.WriteFile(kProjectFileName, shipped_project_);
    } else {
      std::remove(kProjectFileName);
    }
    RecordingHost host;
    host.resumes_to_prompt = c.resumes_to_prompt;
    host.error_box_first = c.error_box_first;
    auto* client = new TMDICltNEW(QtClientKeys());
    {
      RecordingServices services;
      VN_Frame frame(client, kProductTitle, host, services);
      frame.SetupWindow();
      EXPECT_EQ(g_steps, c.start);
      // The start reached what it was set up for: the prompt, or no engine at all.
      EXPECT_EQ(host.Alive(), c.project_file);
      EXPECT_EQ(frame.engine_reached_prompt(), c.project_file);
      g_steps.clear();
      if (c.setup_at_exit) {
        RunSetupAtExit = 1;
        SetupOnExitOption = ExitRequest != 0 ? 1 : 0;
      }
      frame.HandleDestroy();
      EXPECT_EQ(g_steps, c.end);
      EXPECT_FALSE(host.Alive());
    }
  }
}

}  // namespace
