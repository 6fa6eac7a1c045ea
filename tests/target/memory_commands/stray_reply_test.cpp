// A stray byte in front of a reply on the built-in board: the read paths find the reply out of
// step with its command (its last byte is still waiting), report it and show no byte of it; the
// link goes on, so the next command reads the target's bytes without an INIT.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "board/board.h"
#include "target/link/link_primitives.h"
#include "target/link/link_state.h"
#include "tests/support/run_test_support.h"

namespace {

constexpr uint32_t kRam = 0x00100000;
constexpr char kSequenceError[] = "通信シーケンスに異常が発生しました";

using StrayReplyTest = runtest::EngineTest;

struct StrayCase {
  const char* name;
  uint8_t command;       // the monitor command whose reply gets the stray byte in front
  const char* typed;     // what the user types
  const char* expected;  // what it shows on a sound line
};

TEST_F(StrayReplyTest, AReplyOutOfStepIsReportedAndNotShown) {
  const StrayCase cases[] = {
      // One byte, from the link's line of 16 bytes (a block read).
      {"LineOfADump", 'D', "DB 100001,100001", "00100001  1E"},
      // A dump of more bytes than a line.
      {"BlockOfADump", 'D', "DB 100000,10001F", "00100010  2B 1E 4D 5A"},
      // A word of a dump that goes to the monitor as a unit read.
      {"UnitOfADump", '@', "DD 100002,100005", "00100002  1E2B5A4D"},
  };
  const uint8_t memory[] = {0x2B, 0x1E, 0x4D, 0x5A};
  for (uint32_t i = 0; i < 0x20; ++i) board().memory().Write8(kRam + i, memory[i % 4]);
  for (const StrayCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Run(c.typed).find(c.expected), std::string::npos) << "on a sound line";
    InvalidateLinkReadCache();
    const size_t messages = host().status_messages().size();
    board().faults().stray_command = c.command;
    board().faults().stray_value = 0x55;
    board().faults().stray_count = 1;
    const std::string out = Run(c.typed);
    ASSERT_EQ(board().faults().stray_count, 0) << "the stray byte was not sent";
    EXPECT_EQ(out.find(c.expected), std::string::npos) << out;
    EXPECT_NE(out.find("????"), std::string::npos) << out;
    EXPECT_EQ(out.find("55"), std::string::npos) << out;
    const auto& status = host().status_messages();
    EXPECT_NE(std::find(status.begin() + static_cast<long>(messages), status.end(), kSequenceError),
              status.end())
        << ::testing::PrintToString(status);
    // The link has not failed: the same command now shows the target's bytes.
    EXPECT_EQ(LinkError, 0);
    EXPECT_NE(Run(c.typed).find(c.expected), std::string::npos);
  }
}

}  // namespace
