// The progress dialog's heartbeat: the one installed last pauses before the dialog opens and
// resumes after it has gone; nested installs answer in turn, and a dialog with none installed
// stops the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>
#include <vector>

#include "frontend/qt/frame_dialogs/progress_dialog.h"

namespace {

// Records each pause and resume, with whether the dialog was open at that moment.
class RecordingHeartbeat final : public ProgressHeartbeat {
 public:
  void Pause() override { events.push_back(Event("pause")); }
  void Resume() override { events.push_back(Event("resume")); }
  std::vector<std::string> events;

 private:
  static std::string Event(const char* name) {
    return std::string(name) + (CurrentProgressDialog() ? " open" : " closed");
  }
};

TEST(ProgressHeartbeatInstallTest, TheLastInstalledPausesAroundTheDialogAndNoneStopsTheProgram) {
  RecordingHeartbeat outer;
  RecordingHeartbeat inner;
  {
    ProgressHeartbeatInstall outer_install(outer);
    {
      ProgressHeartbeatInstall inner_install(inner);
      ASSERT_TRUE(OpenProgressDialog("demo.elf"));
      ASSERT_NE(CurrentProgressDialog(), nullptr);
      EXPECT_EQ(CurrentProgressDialog()->windowTitle(), QStringLiteral("demo.elf"));
      // A second dialog is not opened, and the heartbeat is not paused again.
      EXPECT_FALSE(OpenProgressDialog("other.elf"));
      CloseProgressDialog();
      EXPECT_EQ(CurrentProgressDialog(), nullptr);
    }
    ASSERT_TRUE(OpenProgressDialog("demo.elf"));
    CloseProgressDialog();
  }
  EXPECT_EQ(inner.events, (std::vector<std::string>{"pause closed", "resume closed"}));
  EXPECT_EQ(outer.events, (std::vector<std::string>{"pause closed", "resume closed"}));
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(OpenProgressDialog("demo.elf"), "without the frame's heartbeat");
}

}  // namespace
