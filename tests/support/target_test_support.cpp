// Test support of the target layer.
#include "tests/support/target_test_support.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "engine/coroutine.h"
#include "engine/messages.h"
#include "system/system_initializer.h"
#include "engine/settings/settings.h"
#include "platform/driver/builtin_board.h"
#include "platform/text_encoding.h"
#include "target/access/target_access.h"
#include "target/link/driver_api.h"

namespace targettest {

namespace {

// Runs tests against the built-in simulated board in two ways: BoardConnection opens it through
// the driver calls, EngineOnBoard starts the engine on it and types command lines. Both select the
// simulated port through the environment, then reset the board, the services and the module state
// before opening the target. That board and state are shared by the process, so one such object at
// a time may live. CommandsOf decodes recorded host bytes, and BoxCapture collects message box
// texts through a global pointer.
std::vector<std::string>* g_boxes = nullptr;

void CaptureBox(const char*, const char* text, int) {
  if (g_boxes) g_boxes->push_back(vplatform::Cp932ToUtf8(text));
}

// Little-endian: 00 01 10 00 gives 0x00100100. The caller makes sure that four bytes are there
// from `at`.
uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

}  // namespace

BoardConnection::BoardConnection() {
  setenv("ZVNDRV_COM1", "sim", 1);
  vplatform::ResetBuiltInBoard();
  InstallDefaultServices();
  ResetModuleState();
  CommandError = 0;
  LinkPort = 1;
  LinkBaud = 96;
  TvxOpenRecord record{};
  record.language = 1;
  TvxHandle = TvxOpen(&record);
  if (TvxHandle == 0) throw std::runtime_error("the built-in board did not open");
  TvxInit(TvxHandle);  // the first call of a run only deletes the error log
  if (TvxInit(TvxHandle) != 0) throw std::runtime_error("the built-in board did not connect");
  ClearTranscript();
}

BoardConnection::~BoardConnection() {
  TvxClose(TvxHandle);
  TvxHandle = 0;
  ResetModuleState();
}

vboard::Board& BoardConnection::board() { return vplatform::BuiltInBoard(); }

std::vector<uint8_t> BoardConnection::HostBytes() { return board().transcript().FromHost(); }

void BoardConnection::ClearTranscript() {
  board().transcript().Enable(true);
  board().transcript().Clear();
}

std::vector<MonitorCommand> CommandsOf(const std::vector<uint8_t>& bytes, uint8_t code) {
  std::vector<MonitorCommand> found;
  size_t i = 0;
  while (i < bytes.size()) {
    uint8_t c = bytes[i];
    size_t rest = bytes.size() - i - 1;
    size_t length = 0;
    switch (c) {
      case '@': length = 5; break;      // A S
      case 'A': length = 5 + 4; break;  // A S V (at most 4 bytes)
      case 'D': length = 9; break;      // A1 A2 S
      case 'Q': length = 5; break;      // reg u32
      case 'E': length = 9; break;      // A1 A2 S, then the data
      case 'F': length = 9 + 4; break;  // A1 A2 S V
      default: break;
    }
    // For 'A' and 'F' the 4 value bytes are left out of the check, as the value may be shorter. An
    // unlisted or cut-off command is passed over by one byte.
    if (length == 0 || rest < (c == 'A' || c == 'F' ? length - 4 : length)) {
      ++i;
      continue;
    }
    MonitorCommand command{c, 0, 0};
    if (c == 'Q') {
      command.first = bytes[i + 1];
      command.second = Word(bytes, i + 2);
    } else {
      command.first = Word(bytes, i + 1);
      if (c == 'D' || c == 'E' || c == 'F') command.second = Word(bytes, i + 5);
    }
    size_t skip = 1 + (c == 'Q' ? 5 : c == '@' || c == 'A' ? 5 : 9);
    if (c == 'A' || c == 'F') {
      // The unit S is the last fixed byte and gives the width of the value: 'A' with S = 4 takes 6
      // + 4 = 10 bytes.
      uint8_t unit = bytes[i + skip - 1];
      skip += unit == 2 || unit == 4 ? unit : 1;
    }
    // A2 is the end, not the last address: 100000 to 100010 (hex) carries 16 data bytes, 26 bytes
    // with the command and its parameters.
    if (c == 'E') skip += command.second - command.first;
    if (c == code) found.push_back(command);
    i += skip;
  }
  return found;
}

EngineOnBoard::EngineOnBoard() : EngineOnBoard(std::string()) {}

EngineOnBoard::EngineOnBoard(const std::string& configuration) {
  setenv("ZVNDRV_COM1", "sim", 1);
  vplatform::ResetBuiltInBoard();
  InstallDefaultServices();
  ResetModuleState();
  CommandError = 0;
  ExitRequest = 0;
  // The member directory_ has already made the scratch directory the working directory, and the
  // configuration is in place there before the engine starts.
  if (configuration.empty())
    directory_.CopyRunConfiguration();
  else
    directory_.WriteFile("ZVNZ850UZO1C.CFG", configuration);
  HeadlessHost::StartOptions options;
  options.open_target = true;
  host_.Start(options);
  banner_ = host_.TakeOutput();
  if (!host_.AtCommandLine()) throw std::runtime_error("the engine did not reach its prompt");
}

// Members go in reverse order: the host ends before its working directory is removed and before
// the virtual clock goes.
EngineOnBoard::~EngineOnBoard() = default;

std::string EngineOnBoard::Run(const std::string& line) {
  host_.TypeText(line + "\n");
  return host_.TakeOutput();
}

vboard::Board& EngineOnBoard::board() { return vplatform::BuiltInBoard(); }

// This bypasses the target layer, whose read cache may keep old bytes until
// InvalidateTargetReadCache.
void EngineOnBoard::Poke(uint32_t address, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i)
    board().memory().Write8(address + static_cast<uint32_t>(i), bytes[i]);
}

std::vector<uint8_t> EngineOnBoard::Peek(uint32_t address, size_t count) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < count; ++i)
    out.push_back(board().memory().Read8(address + static_cast<uint32_t>(i)));
  return out;
}

BoxCapture::BoxCapture() {
  g_boxes = new std::vector<std::string>();
  WindowSide.ShowMessageBox = CaptureBox;
}

// An empty handler replaces CaptureBox, not the one from before; references from boxes() end here.
BoxCapture::~BoxCapture() {
  WindowSide.ShowMessageBox = [](const char*, const char*, int) {};
  delete g_boxes;
  g_boxes = nullptr;
}

std::vector<std::string>& BoxCapture::boxes() { return *g_boxes; }

}  // namespace targettest
