// The run set-up's definition file, as the build puts it beside the program, opened by the
// database on the engine's simulated board, and its registers read and written there: values
// held, a mask register that is a second way to the interrupt controls' mask bits, a status
// register that a read clears, reads at a second address, and accesses that must not pretend
// to have happened (a running target, a refusing driver, a lost acknowledgement).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/settings/shared_buffers.h"
#include "iowin/io_database.h"
#include "platform/text_encoding.h"
#include "target/access/config_file.h"
#include "target/link/driver_api.h"
#include "target/link/link_state.h"
#include "target/state/target_state.h"
#include "tests/iowin/io_test_support.h"
#include "tests/support/target_test_support.h"

namespace {

using iotest::FindIoItem;
using iotest::IoErrorText;
using iotest::IoString;

class IoBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    iotest::FreshIoDatabase();
    CopyText(ProgramDirectory, sizeof ProgramDirectory, VANTREL_PROGRAM_DIR);
    lines_ = OpenIoDatabase();
  }
  void TearDown() override {
    CloseIoDatabase();
    ProgramDirectory[0] = '\0';
    iotest::FreshIoDatabase();
  }
  // A copy of the register's node, as the window keeps its current item.
  IoItemNode Item(const char* name) {
    const uint16_t index = FindIoItem(name);
    EXPECT_NE(index, 0) << name;
    return index ? *GetIoItemNode(index) : IoItemNode{};
  }
  uint32_t Read(const char* name) {
    IoItemNode node = Item(name);
    EXPECT_EQ(ReadIoItemValue(&node, true), kIoAccessDone) << name;
    return node.value;
  }
  void Write(const char* name, uint32_t value) {
    IoItemNode node = Item(name);
    node.value = value;
    EXPECT_EQ(WriteIoItemValue(&node), kIoAccessDone) << name;
  }
  uint32_t Board16(uint32_t address) {
    std::vector<uint8_t> b = engine_.Peek(address, 2);
    return b[0] | b[1] << 8;
  }
  // The host sent monitor command `code` with address `address` and unit `unit`.
  bool Sent(uint8_t code, uint32_t address, uint8_t unit) {
    const std::vector<uint8_t> bytes = engine_.board().transcript().FromHost();
    const std::vector<uint8_t> command = {code,
                                          static_cast<uint8_t>(address),
                                          static_cast<uint8_t>(address >> 8),
                                          static_cast<uint8_t>(address >> 16),
                                          static_cast<uint8_t>(address >> 24),
                                          unit};
    return std::search(bytes.begin(), bytes.end(), command.begin(), command.end()) != bytes.end();
  }
  void ClearTranscript() {
    engine_.board().transcript().Enable(true);
    engine_.board().transcript().Clear();
  }

  targettest::EngineOnBoard engine_;
  uint16_t lines_ = 0;
};

TEST_F(IoBoardTest, TheDefinitionFileBesideTheProgramIsRead) {
  ASSERT_EQ(IoErrorText(), "0/0@0");
  EXPECT_EQ(ConfigBasePio, 0xFFFFF000u);  // from the run set-up's configuration
  // The top-level groups.
  EXPECT_EQ(lines_, 7);
  std::vector<std::string> top;
  uint16_t index = 0;
  for (uint16_t line = 1; line <= lines_; ++line)
    top.push_back(IoString(IoItemAtLine(line, &index)->name));
  EXPECT_EQ(top, (std::vector<std::string>{"PORT", "INTC", "TIMERD", "SIO", "DMA", "BCU", "SYS"}));
  // The conditionals: three UART channels on this board (its environment id), two DMA channels.
  EXPECT_NE(FindIoItem("UART2"), 0);
  EXPECT_NE(FindIoItem("DMA1"), 0);
  // Groups three deep, and every register's body loads.
  uint16_t line = 0;
  RevealIoItem(FindIoItem("SRIC0"), &line);
  EXPECT_EQ(GetIoItemNode(FindIoItem("SRIC0"))->depth, 3);
  int registers = 0, layouts = 0;
  for (uint16_t i = 1; i < IoDatabase.next_item; ++i) {
    IoItemNode* node = GetIoItemNode(i);
    if (node->flags & kIoItemGroup) continue;
    ASSERT_EQ(LoadIoItemBody(i, 1), 0) << IoString(node->name) << " " << IoErrorText();
    EXPECT_GT(node->body_count, 0) << IoString(node->name);
    ++((node->flags & kIoItemLayout) ? layouts : registers);
  }
  EXPECT_GT(registers, 50);
  EXPECT_EQ(layouts, 1);
  // Help texts in Shift-JIS. An item's help: one line.
  IoItemNode* asis = GetIoItemNode(FindIoItem("ASIS0"));
  ASSERT_NE(+asis->help_position, 0u);
  SeekIoHelp(asis->help_position);
  char text[201];
  EXPECT_EQ(NextIoHelpLine(text, 200), 1);
  EXPECT_EQ(vplatform::Cp932ToUtf8(text), "読み出すとエラー・フラグがクリアされる");
  // A field's help of two lines, the second with a double-byte character whose trail byte is a
  // backslash ("表", 0x95 0x5C), which does not escape the string's end.
  ASSERT_EQ(LoadIoItemBody(FindIoItem("RXB0"), 1), 0);
  IoFieldRecord* character = GetIoFieldRecord(1);
  EXPECT_EQ(character->help_line_count, 2);
  SeekIoHelp(character->help_position);
  EXPECT_EQ(NextIoHelpLine(text, 200), 0);
  EXPECT_EQ(NextIoHelpLine(text, 200), 1);
  EXPECT_EQ(std::string(text), vplatform::Utf8ToCp932("表示の際には自動で読み出さない"));
  // A string continued on a line that begins with "@#" keeps the "#".
  LoadIoItemBody(FindIoItem("ASIS0"), 1);
  IoFieldRecord* ove = GetIoFieldRecord(2);
  SeekIoHelp(ove->help_position);
  while (NextIoHelpLine(text, 200) == 0) {
  }
  EXPECT_NE(std::string(text).find("UART#1"), std::string::npos) << text;
}

TEST_F(IoBoardTest, PortRegistersHoldTheirValuesAndAreReadAtTheirImage) {
  ASSERT_EQ(IoErrorText(), "0/0@0");
  IoItemNode p0 = Item("P0");
  EXPECT_EQ(p0.flags & kIoItemSecondAddress, kIoItemSecondAddress);
  engine_.Poke(0xFFFFF400, {0x5A});
  ClearTranscript();
  EXPECT_EQ(ReadIoItemValue(&p0, false), kIoAccessDone);
  EXPECT_EQ(+p0.value, 0x5Au);
  EXPECT_TRUE(Sent('B', 0x03FFF400, 1));  // read at the second address
  EXPECT_FALSE(Sent('B', 0xFFFFF400, 1));
  ClearTranscript();
  p0.value = 0xA5;
  EXPECT_EQ(WriteIoItemValue(&p0), kIoAccessDone);
  EXPECT_TRUE(Sent('C', 0xFFFFF400, 1));  // written at both
  EXPECT_TRUE(Sent('C', 0x03FFF400, 1));
  EXPECT_EQ(engine_.Peek(0xFFFFF400, 1)[0], 0xA5);
  Write("PM0", 0x0F);
  EXPECT_EQ(Read("PM0"), 0x0Fu);
  Write("DWC0", 0x3210);  // a half-word register
  EXPECT_EQ(Board16(0xFFFFF484), 0x3210u);
  Write("DSA0", 0x12348001);  // a word register over two half-words
  EXPECT_EQ(Board16(0xFFFFF080), 0x8001u);
  EXPECT_EQ(Board16(0xFFFFF082), 0x1234u);
  EXPECT_EQ(Read("DSA0"), 0x12348001u);
}

TEST_F(IoBoardTest, TheMaskRegisterIsASecondWayToTheInterruptMasks) {
  ASSERT_EQ(IoErrorText(), "0/0@0");
  EXPECT_EQ(Read("OVIC0"), 0x47u);  // masked, lowest priority after reset
  EXPECT_EQ(Read("IMR0"), 0xFFFFu);
  Write("OVIC0", 0x07);  // unmask interrupt 0
  EXPECT_EQ(Read("IMR0"), 0xFFFEu);
  Write("IMR0", 0xFFFF);
  EXPECT_EQ(Read("OVIC0"), 0x47u);
  // Only the implemented bits hold a value: the write's read-back shows them.
  IoItemNode ovic = Item("OVIC0");
  ovic.value = 0xFF;
  EXPECT_EQ(WriteIoItemValue(&ovic), kIoAccessDone);
  EXPECT_EQ(+ovic.value, 0xC7u);
  // A read-only register keeps its value.
  Write("ISPR", 0x55);
  EXPECT_EQ(Read("ISPR"), 0u);
}

TEST_F(IoBoardTest, AStatusRegisterIsClearedByItsReadAndNotReadWhenShown) {
  ASSERT_EQ(IoErrorText(), "0/0@0");
  Write("ASIM0", 0xE5);  // clock, transmission, reception, 8 bits, errors as INTSR0
  Write("TXB0", 'A');
  Write("TXB0", 'B');  // arrives before RXB0 was read: an overrun
  IoItemNode asis = Item("ASIS0");
  EXPECT_EQ(asis.flags & (kIoItemNoAutoRead | kIoItemValueUnknown),
            kIoItemNoAutoRead | kIoItemValueUnknown);
  ClearTranscript();
  EXPECT_EQ(ReadIoItemValue(&asis, false), kIoAccessDone);  // shown: not read
  EXPECT_FALSE(Sent('B', 0xFFFFFA03, 1));
  EXPECT_NE(asis.flags & kIoItemValueUnknown, 0);
  EXPECT_EQ(ReadIoItemValue(&asis, true), kIoAccessDone);  // the user's read
  EXPECT_EQ(+asis.value, 0x01u);                           // OVE0
  EXPECT_EQ(asis.flags & kIoItemValueUnknown, 0);
  EXPECT_EQ(ReadIoItemValue(&asis, true), kIoAccessDone);
  EXPECT_EQ(+asis.value, 0x00u);  // the first read cleared it
  EXPECT_EQ(Read("RXB0"), static_cast<uint32_t>('B'));
  EXPECT_EQ(Read("SRIC0") & 0x80, 0x80u);  // reception requested its interrupt
  EXPECT_EQ(Read("STIC0") & 0x80, 0x80u);
  EXPECT_EQ(Read("ASIF0"), 0u);  // sent at once
}

TEST_F(IoBoardTest, AReadWhileTheTargetRunsShowsNoValue) {
  ASSERT_EQ(IoErrorText(), "0/0@0");
  engine_.Poke(0xFFFFF400, {0x33});
  IoItemNode p0 = Item("P0");
  p0.value = 0x77;
  TargetRunState = kRunStateRunning;
  EXPECT_EQ(ReadIoItemValue(&p0, true), kIoAccessTargetRuns);
  EXPECT_EQ(+p0.value, 0x77u);
  EXPECT_NE(p0.flags & kIoItemValueUnknown, 0);  // question marks, not stale bytes
  EXPECT_EQ(WriteIoItemValue(&p0), kIoAccessTargetRuns);
  EXPECT_EQ(engine_.Peek(0xFFFFF400, 1)[0], 0x33);
  TargetRunState = kRunStateStopped;
  // The driver refuses while the link runs a program: it moves no byte and reports no error.
  LinkStatus = 1;
  uint32_t value = 0x1234;
  EXPECT_EQ(ReadIoRegister(0xFFFFF400, 1, &value), kIoAccessFailed);
  EXPECT_EQ(value, 0x1234u);
  EXPECT_EQ(WriteIoRegister(0xFFFFF400, 0x44, 1), kIoAccessFailed);
  LinkStatus = 0;
  EXPECT_EQ(ReadIoItemValue(&p0, false), kIoAccessDone);
  EXPECT_EQ(+p0.value, 0x33u);
  EXPECT_EQ(p0.flags & kIoItemValueUnknown, 0);
  // Sizes other than 1, 2 and 4 read nothing.
  EXPECT_EQ(ReadIoRegister(0xFFFFF400, 3, &value), kIoAccessNoSize);
}

TEST_F(IoBoardTest, AReadWhoseReplyIsOutOfStepShowsNoValueAndTheLinkGoesOn) {
  ASSERT_EQ(IoErrorText(), "0/0@0");
  engine_.Poke(0xFFFFF400, {0x33});
  IoItemNode p0 = Item("P0");
  p0.value = 0x77;
  engine_.board().faults().stray_command = 'B';
  engine_.board().faults().stray_value = 0x55;
  engine_.board().faults().stray_count = 1;
  EXPECT_EQ(ReadIoItemValue(&p0, true), kIoAccessFailed);
  ASSERT_EQ(engine_.board().faults().stray_count, 0) << "the stray byte was not sent";
  EXPECT_EQ(+p0.value, 0x77u);  // neither the stray byte nor a shifted one
  EXPECT_NE(p0.flags & kIoItemValueUnknown, 0);
  EXPECT_EQ(LinkError, 0);
  EXPECT_EQ(ReadIoItemValue(&p0, true), kIoAccessDone);
  EXPECT_EQ(+p0.value, 0x33u);
}

TEST_F(IoBoardTest, AWriteWhoseAcknowledgementIsLostIsReportedAsFailed) {
  ASSERT_EQ(IoErrorText(), "0/0@0");
  engine_.board().faults().drop_ack_command = 'C';
  engine_.board().faults().drop_ack_count = 1;
  IoItemNode pm0 = Item("PM0");
  pm0.flags &= static_cast<uint16_t>(~kIoItemSecondAddress);
  pm0.value = 0x12;
  EXPECT_EQ(WriteIoItemValue(&pm0), kIoAccessFailed);
}

}  // namespace
