// Test support of run control, breakpoints and system calls: the whole engine on the built-in
// simulated board (virtual clock, scratch working directory), the fixture programs of
// tests/fixtures/run loaded into board memory through the target access layer, and a stand-in
// for the go command that starts runs through run control.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/board.h"
#include "tests/fixtures/run/run_fixtures.h"
#include "tests/support/recording_host.h"
#include "platform/clock.h"
#include "tests/support/scratch_directory.h"

namespace runtest {

// The built-in board connected through the driver API (TvxOpen, TvxInit) with every word of
// run control, breakpoints and system calls at its start, in a scratch directory. No engine
// runs: for the tests that call the target layer directly.
class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The scratch directory, the clock and the start values, without connecting.
  void Prepare();
  // TvxOpen and TvxInit on port 1 (the built-in board), the registers read.
  void Connect();

 public:
  vboard::Board& board();
  vplatform::VirtualClock& clock() { return clock_; }
  const std::string& directory() const { return directory_->path(); }

  // Writes tests/fixtures/run/<name>.bin at its load address through WriteTargetBlock.
  void LoadImage(const std::string& name);
  void SetPc(uint32_t address);
  uint32_t Pc();
  uint32_t Peek32(uint32_t address);
  void Poke32(uint32_t address, uint32_t value);
  std::vector<uint8_t> HostBytes();
  void ClearTranscript();

  // Runs a command handler on `arguments` as the window side would (engine errors become
  // PendingErrorId): returns the engine error number, or -1 when none was raised.
  int RunHandler(void (*handler)(), const std::string& arguments);

 protected:
  // The working directory of the test, made by Prepare and removed at the end of TearDown.
  std::optional<vtest::ScratchDirectory> directory_;
  // The ZVNDRV_COM1 setting Prepare makes: the built-in board unless a test names another.
  std::string board_setting_ = "sim";

 private:
  vplatform::VirtualClock clock_{1000};
  vplatform::ScopedClock scoped_clock_{&clock_};
};

// The engine as vantrel-console starts it (connected to the built-in board), with the run
// control, breakpoint and system-call commands installed and the go stand-in on G:
//   G      a background go
//   G W    a go that waits for the stop (system calls are served meanwhile)
//   G S    a single step
class EngineTest : public BoardTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  RecordingHost& host() { return host_; }
  // Types the line and Enter; the console text (UTF-8) written meanwhile.
  std::string Run(const std::string& line);
  // Resumes the engine `n` times (heartbeat ticks).
  void Tick(int n);
  // Ticks until run control reports the target stopped (at most `limit` ticks); true when it
  // did.
  bool TickUntilStopped(int limit);

 private:
  RecordingHost host_;
};

// "0x..." for a command argument.
std::string Hex(uint32_t value);
// The path of a file of tests/fixtures/run.
std::string FixturePath(const std::string& name);
size_t Count(const std::vector<uint8_t>& bytes, uint8_t value);

}  // namespace runtest
