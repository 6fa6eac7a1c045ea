// Shared fixture of the key tests: the engine under the headless host with a small entry of
// the test's choice (the line editor in a loop, or a loop of single key reads), virtual time,
// and recording stand-ins for the hooks the key functions call.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/recording_host.h"
#include "platform/clock.h"

namespace keytest {

// What the recording hooks saw.
struct HookLog {
  std::vector<int> go_flags;       // ExecuteGoCommand
  std::vector<std::string> steps;  // RepeatStep as "count,mode,quiet"
  int run_to_cursor = 0;
  int stop_requests = 0;
  int find_next = 0;
  int find_text = 0;
  int choose_source = 0;
  std::vector<int> code_pane_scrolls;
  std::vector<int> code_cursor_moves;
  int error_box_mode_during_run = -1;
  int line_edit_active_during_run = -1;
};
extern HookLog Log;

// Lines returned by the editor loop, and keys returned by the key loop.
extern std::vector<std::string> EditedLines;
struct ReadKeyRecord {
  uint8_t character;
  int tick;  // value of CurrentTick when the key was read
};
extern std::vector<ReadKeyRecord> ReadKeys;
extern int CurrentTick;
// The key loop's surroundings: LineEditActive during its reads and the waits around it.
extern uint16_t LoopLineEditActive;
extern uint16_t LoopOuterNesting;
// ReadNavigationKey results as {index, character}.
extern std::vector<std::pair<int, uint8_t>> NavigationKeys;

// Engine entries.
void EditorLoopEntry();      // screen set up, prompt '>', then EditCommandLine for ever
void ReadKeyLoopEntry();     // ReadKey for ever, recording every call that returned a character
void NavigationLoopEntry();  // ReadNavigationKey for ever

// Puts every engine word and module the key tests touch back to its start.
void ResetKeyWorld();
// Installs the recording hooks (on top of the defaults).
void InstallRecordingHooks();

// The text of a screen row (characters of columns 0 .. TextColumns-1), right blanks trimmed.
std::string ScreenRowText(uint16_t row);
// The console's current row.
std::string CursorRowText();

class KeyFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void StartEditor();
  void StartKeyLoop();
  void StartNavigationLoop();
  // One heartbeat tick, counted in CurrentTick.
  void Tick();
  void PressCtrl(uint8_t character) { host_.PressKey(0, 16, character); }
  void PressShift(uint16_t key_code) { host_.PressKey(key_code, 1); }

  vplatform::VirtualClock clock_;
  vplatform::ScopedClock scoped_clock_{&clock_};
  RecordingHost host_;
};

// A scratch file in the test's temporary directory; removed with the object.
class ScratchFile {
 public:
  ScratchFile(const std::string& name, const std::string& content);
  explicit ScratchFile(const std::string& name);  // no file yet
  ~ScratchFile();
  const std::string& path() const { return path_; }
  std::string Read() const;

 private:
  std::string path_;
};

}  // namespace keytest
