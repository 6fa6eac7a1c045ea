// A small stand-in for the menu commands' services: the engine's words as the test sets them,
// and the choosers, dialogs and frame commands as the test answers them (unset: nothing opens,
// nothing runs). It counts the heartbeat gate's openings and the refreshes after a load.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "frontend/qt/frame/menu_commands.h"

namespace frametest {

class FakeCommandServices final : public CommandServices {
 public:
  bool target_running = false;
  int16_t progress_mode = kDownloadOff;
  std::string project_directory;
  int gates_armed = 0;
  int refreshes = 0;
  std::function<std::string(const std::string& directory)> choose_load_file;
  std::function<bool(int kind)> choose_font;
  std::function<void(int id)> run_dialog;
  std::function<void(int id)> frame_command;
  std::function<bool(int id, bool* enabled)> child_has;
  std::function<void(int id)> child_run;

  bool TargetRunning() override { return target_running; }
  int16_t ProgressMode() override { return progress_mode; }
  void SetProgressMode(int16_t mode) override { progress_mode = mode; }
  std::string ProjectDirectory() override { return project_directory; }
  void ArmHeartbeatGate() override { ++gates_armed; }
  std::string ChooseLoadFile(const std::string& directory) override {
    return choose_load_file ? choose_load_file(directory) : std::string();
  }
  void RefreshAfterLoad() override { ++refreshes; }
  bool ChooseFont(int kind) override { return choose_font && choose_font(kind); }
  void RunDialog(int id) override {
    if (run_dialog) run_dialog(id);
  }
  void FrameCommand(int id) override {
    if (frame_command) frame_command(id);
  }
  void WaitCursor(bool) override {}
  bool ChildHasCommand(int id, bool* enabled) override {
    return child_has && child_has(id, enabled);
  }
  void RunChildCommand(int id) override {
    if (child_run) child_run(id);
  }
};

}  // namespace frametest
