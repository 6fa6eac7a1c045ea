// The monitor link's tests run against the built-in simulated board on a virtual clock, in a
// temporary working directory (where the link logs go). The fixture puts the link's state
// record, the driver and the board back to power-on for every test.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine/settings/command_phase.h"
#include "engine/host_os/host_os_services.h"
#include "engine/settings/settings.h"
#include "platform/clock.h"
#include "platform/driver/builtin_board.h"
#include "platform/driver/common_driver.h"
#include "target/link/driver_api.h"
#include "target/link/link_breaks.h"
#include "target/link/link_commands.h"
#include "target/link/link_log.h"
#include "target/link/link_primitives.h"
#include "target/link/link_state.h"
#include "tests/support/scratch_directory.h"

namespace link_test {

using Bytes = std::vector<uint8_t>;

inline Bytes B(std::initializer_list<int> bytes) {
  Bytes out;
  for (int b : bytes) out.push_back(static_cast<uint8_t>(b));
  return out;
}
inline Bytes Word(uint32_t v) {
  Bytes out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return out;
}
inline Bytes Half(uint32_t v) {
  return B({static_cast<int>(v & 0xFF), static_cast<int>(v >> 8 & 0xFF)});
}
inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline size_t Count(const Bytes& bytes, uint8_t value) {
  size_t n = 0;
  for (uint8_t b : bytes) n += b == value;
  return n;
}
// Position of `needle` in `hay` at or after `from`, or npos.
inline size_t Find(const Bytes& hay, const Bytes& needle, size_t from = 0) {
  if (needle.empty() || hay.size() < needle.size()) return std::string::npos;
  for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
    if (std::equal(needle.begin(), needle.end(), hay.begin() + static_cast<long>(i))) return i;
  }
  return std::string::npos;
}

inline uint32_t WordAt(const Bytes& b, size_t at) {
  return uint32_t{b.at(at)} | uint32_t{b.at(at + 1)} << 8 | uint32_t{b.at(at + 2)} << 16 |
         uint32_t{b.at(at + 3)} << 24;
}

// One command the host sent: its byte and its parameter bytes.
struct HostCommand {
  uint8_t command;
  Bytes params;
  uint32_t Address() const { return WordAt(params, 0); }
  // 'R' and 'S': the half-word sent.
  uint32_t Half() const { return uint32_t{params.at(5)} | uint32_t{params.at(6)} << 8; }
};

// Splits the host's bytes into commands by the monitor's parameter lengths.
inline std::vector<HostCommand> ParseHostCommands(const Bytes& bytes) {
  std::vector<HostCommand> out;
  size_t i = 0;
  auto take = [&](size_t n) {
    Bytes p;
    for (size_t k = 0; k < n && i < bytes.size(); ++k) p.push_back(bytes[i++]);
    return p;
  };
  while (i < bytes.size()) {
    HostCommand c{bytes[i++], {}};
    switch (c.command) {
      case '@':
      case 'B': c.params = take(5); break;
      case 'A':
      case 'C': {
        c.params = take(5);
        const uint8_t s = c.params.size() == 5 ? c.params[4] : 1;
        c.params = c.params + take(s == 2 || s == 4 ? s : 1);
        break;
      }
      case 'D': c.params = take(9); break;
      case 'E': {
        c.params = take(9);
        if (c.params.size() == 9)
          c.params = c.params + take(WordAt(c.params, 4) - WordAt(c.params, 0));
        break;
      }
      case 'F': {
        c.params = take(9);
        const uint8_t s = c.params.size() == 9 ? c.params[8] : 1;
        c.params = c.params + take(s == 2 || s == 4 ? s : 1);
        break;
      }
      case 'Q': c.params = take(5); break;
      case 'R':
      case 'S': c.params = take(7); break;
      case '~': c.params = take(8); break;
      case 0x60:
      case 'a':
        while (i < bytes.size()) {
          const uint8_t index = bytes[i];
          c.params.push_back(bytes[i++]);
          if (index == 0xFF) break;
          c.params = c.params + take(4);
        }
        break;
      default: break;  // no parameters
    }
    out.push_back(c);
  }
  return out;
}

inline std::vector<HostCommand> CommandsOf(const Bytes& bytes, uint8_t command) {
  std::vector<HostCommand> out;
  for (const HostCommand& c : ParseHostCommands(bytes))
    if (c.command == command) out.push_back(c);
  return out;
}

class LinkTest : public ::testing::Test {
 protected:
  // 12:34:56.789 local time of day at the start of each test.
  static constexpr uint32_t kTimeOfDay = ((12 * 60 + 34) * 60 + 56) * 1000 + 789;

  void SetUp() override {
    clock_ = std::make_unique<vplatform::VirtualClock>(1000, kTimeOfDay);
    scoped_clock_ = std::make_unique<vplatform::ScopedClock>(clock_.get());
    vplatform::ResetBuiltInBoard();
    setenv("ZVNDRV_COM1", "sim", 1);
    setenv("ZVNDRV_COM2", "sim", 1);
    CloseLinkLog();
    TvxCloseCommonDriver();
    ResetLinkState();
    LinkPort = 1;
    LinkBaud = 96;
    CommandPhase = kCommandPhaseIdle;
    SetTvxInitialRegistersHook(nullptr);

    scratch_.emplace(vtest::ScratchDirectory::kEnter, "vantrel-link-");
    dir_ = scratch_->path();
  }

  void TearDown() override {
    CloseLinkLog();
    TvxCloseCommonDriver();
    ResetLinkState();
    SetTvxInitialRegistersHook(nullptr);
    scratch_.reset();
  }

  vboard::Board& board() { return vplatform::BuiltInBoard(); }
  vplatform::VirtualClock& clock() { return *clock_; }

  void StartTranscript() {
    board().transcript().Clear();
    board().transcript().Enable(true);
  }
  Bytes HostBytes() { return board().transcript().FromHost(); }

  // The driver open and a full connect with a loaded register cache, as TvxOpen followed by
  // the engine's TvxInit leave the link.
  void Connect() {
    ASSERT_EQ(TvxOpenCommonDriver(LinkPort, LinkBaud), 0);
    DriverOpen = 1;
    ASSERT_EQ(ZvnConnect(1), 0);
    ASSERT_EQ(ResetRegisterCache(), 0);
  }

  // Makes the driver fail every call from now on (the line is gone).
  void BreakLine() { TvxCloseCommonDriver(); }

  // Target memory helpers.
  void Poke16(uint32_t address, uint16_t value) { board().memory().Write16(address, value); }
  void Poke32(uint32_t address, uint32_t value) { board().memory().Write32(address, value); }
  uint16_t Peek16(uint32_t address) { return board().memory().Read16(address); }

  std::string ReadFile(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool FileExists(const std::string& name) { return std::filesystem::exists(dir_ / name); }

  std::optional<vtest::ScratchDirectory> scratch_;
  std::filesystem::path dir_;
  std::unique_ptr<vplatform::VirtualClock> clock_;
  std::unique_ptr<vplatform::ScopedClock> scoped_clock_;
};

}  // namespace link_test
