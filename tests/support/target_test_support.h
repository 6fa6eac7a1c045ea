// Test support of the target layer: the built-in simulated board connected through the driver
// API on virtual time, and the whole engine on that board under the headless window side, in a
// scratch working directory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "tests/support/recording_host.h"
#include "platform/clock.h"
#include "tests/support/scratch_directory.h"

namespace targettest {

// The built-in board on port 1, opened with TvxOpen and TvxInit; the target layer's words are
// back at their start (empty map, stopped, empty cache). The transcript is on and empty.
class BoardConnection {
 public:
  BoardConnection();
  ~BoardConnection();
  vboard::Board& board();
  // The bytes the host sent since the last ClearTranscript.
  std::vector<uint8_t> HostBytes();
  void ClearTranscript();

 private:
  vplatform::VirtualClock clock_;
  vplatform::ScopedClock scoped_clock_{&clock_};
};

// The host's bytes split into monitor commands by their first byte and its parameter length;
// only the command bytes the tests look at are known here ('@' read unit, 'A' write unit,
// 'D' block read, 'E' block write, 'F' fill, 'Q' set register).
struct MonitorCommand {
  uint8_t code;
  uint32_t first;   // A or A1
  uint32_t second;  // A2 (block and fill commands), else 0
};
std::vector<MonitorCommand> CommandsOf(const std::vector<uint8_t>& bytes, uint8_t code);

// The engine started as vantrel-console starts it, on the built-in board, in a scratch
// directory holding the run set-up's configuration file (or the given one).
class EngineOnBoard {
 public:
  EngineOnBoard();
  explicit EngineOnBoard(const std::string& configuration);
  ~EngineOnBoard();
  // What the engine printed up to its first prompt.
  const std::string& banner() const { return banner_; }
  vtest::ScratchDirectory& directory() { return directory_; }
  // Types the line and Enter; returns the console text (UTF-8) the engine wrote meanwhile.
  std::string Run(const std::string& line);
  RecordingHost& host() { return host_; }
  vboard::Board& board();
  // Writes bytes straight into the board's memory (no host traffic).
  void Poke(uint32_t address, const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> Peek(uint32_t address, size_t count);

 private:
  vplatform::VirtualClock clock_;
  vplatform::ScopedClock scoped_clock_{&clock_};
  vtest::ScratchDirectory directory_{vtest::ScratchDirectory::kEnter, "vantrel_target"};
  RecordingHost host_;
  std::string banner_;
};

// Captures what the window side's message boxes show (UTF-8) while it lives.
class BoxCapture {
 public:
  BoxCapture();
  ~BoxCapture();
  std::vector<std::string>& boxes();
};

}  // namespace targettest
