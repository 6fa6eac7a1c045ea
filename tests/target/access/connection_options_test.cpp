// The connection options of the command tail.
#include <gtest/gtest.h>

#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "target/access/port_options.h"
#include "target/link/link_state.h"
#include "tests/support/scoped_evaluator.h"

namespace {

// The result is 0 when the whole text was taken, 1 for a refused option, which also sets
// CommandError, and -1 when other text such as APP.ELF follows the options.
struct OptionCase {
  const char* text;
  int result;
  uint16_t port;
  uint16_t baud;
};

class ConnectionOptionsTest : public ::testing::TestWithParam<OptionCase> {
 protected:
  testsupport::ScopedEvaluator evaluator_;  // the values are expressions
};

TEST_P(ConnectionOptionsTest, SetsPortAndSpeedOrFails) {
  const OptionCase& c = GetParam();
  // Rows that leave a setting alone show these starting values again. For serial ports the speed
  // is kept in hundreds, so 9600 is 96 and 115200 is 1152.
  LinkPort = 1;
  LinkBaud = 96;
  CommandError = 0;
  EXPECT_EQ(ParsePortOptionText(c.text), c.result) << c.text;
  EXPECT_EQ(CommandError, c.result == 1 ? 1 : 0) << c.text;
  EXPECT_EQ(LinkPort, c.port) << c.text;
  EXPECT_EQ(LinkBaud, c.baud) << c.text;
  CommandError = 0;
}

// A refused speed does not undo the port: "-com2:4800" fails but leaves port 2. A single digit
// picks a speed from a list, 1 for 192, 2 for 384 and 3 for 1152. For ISA the second field holds
// the address, read as hexadecimal, and for LPT2 it holds 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionOptionsTest,
    ::testing::Values(OptionCase{" -COM2:115200 ", 0, 2, 1152}, OptionCase{"-COM2:3", 0, 2, 1152},
                      OptionCase{"-com2:4800", 1, 2, 96}, OptionCase{"-COMD3 : 384", 0, 3, 384},
                      OptionCase{"-COM 5:9600", 0, 5, 96}, OptionCase{"-COM9:9600", 1, 1, 96},
                      OptionCase{"-COM2 9600", 1, 2, 96}, OptionCase{"-ISA:300", 0, 9, 0x300},
                      OptionCase{"-ISA 300", 1, 1, 96}, OptionCase{"-ISA:3", 1, 1, 96},
                      OptionCase{"-LPT2", 0, 11, 2}, OptionCase{"-LPT4", 1, 1, 96},
                      OptionCase{"-PCI", 0, 10, 0}, OptionCase{"-BPS 19200", 0, 1, 192},
                      OptionCase{"-BPS 576", 0, 1, 576}, OptionCase{"-BPS 1", 0, 1, 192},
                      OptionCase{"-BPS 4", 1, 1, 96},
                      OptionCase{"-B 100,200 -TAB 4 -COM4:2", 0, 4, 384},
                      OptionCase{"-CX", 1, 1, 96}, OptionCase{"-IRQ", 1, 1, 96},
                      OptionCase{"-COM2:57600 APP.ELF", -1, 2, 576}, OptionCase{"", 0, 1, 96}));

TEST(ConnectionOptionsLogTest, LogSwitchesTheLinkLogOn) {
  LinkLogOn = 0;
  EXPECT_EQ(ParsePortOptionText("-TAB 2 -log"), 0);
  EXPECT_EQ(LinkLogOn, 1u);
  LinkLogOn = 0;
}

}  // namespace
