// The register engine over a counting driver: what is sent, what is read back, printing and the
// Register window's layout and lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/argument_lexer.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/messages.h"
#include "target/access/target_access.h"
#include "target/registers/register_engine.h"
#include "target/registers/register_lines.h"
#include "tests/support/scoped_evaluator.h"

namespace {

// The target's registers as the counting driver keeps them (TvxGetReg numbering).
uint32_t g_target[65];
// Holds the attempted writes in order, including those that g_set_result makes fail.
std::vector<std::pair<int32_t, uint32_t>> g_sent;
int32_t g_set_result = 0;
int g_gets = 0;

int32_t CountingGet(int32_t, int32_t number, uint32_t* value) {
  ++g_gets;
  *value = g_target[number];
  return 0;
}
// The attempt is recorded before the result is looked at, but the simulated target changes only on
// success. Tests can thus tell a write that was tried from one that took effect.
int32_t CountingSet(int32_t, int32_t number, uint32_t value) {
  g_sent.emplace_back(number, value);
  if (g_set_result == 0) g_target[number] = value;
  return g_set_result;
}
// Block rows 0 to 32 are r0 to r31 and the PC, and rows 33 to 44 are the system section. System
// registers sit in g_target at 33 + their number but are packed in the block: CTBP, number 20,
// moves from g_target[53] to row 44. The -1 entry has no register, so row 39 is left unwritten.
int32_t CountingReadAll(int32_t, uint32_t* block) {
  for (int i = 0; i < 33; ++i) block[i] = g_target[i];
  const int system_numbers[12] = {0, 1, 2, 3, 4, 5, -1, 16, 17, 18, 19, 20};
  for (int i = 0; i < 12; ++i)
    if (system_numbers[i] >= 0) block[33 + i] = g_target[33 + system_numbers[i]];
  return 0;
}

class RegisterEngineTest : public ::testing::Test {
 protected:
  testsupport::ScopedEvaluator evaluator_;  // the values are expressions
  void SetUp() override {
    // Each value reveals its own number, so a mixed-up index shows as a wrong value: register 7
    // holds 0x1007. r0 and the PSW are then given values of their own.
    for (int i = 0; i < 65; ++i) g_target[i] = 0x1000u + static_cast<uint32_t>(i);
    g_target[0] = 0;
    g_target[33 + 5] = 0x20;  // PSW
    g_sent.clear();
    g_set_result = 0;
    g_gets = 0;
    RegisterDriver = {CountingGet, CountingSet, CountingReadAll};
    RegisterWindowOptions = 0;
    CommandError = 0;
    // Operation 2 reads all rows, so every test starts with the current and previous values equal
    // to the target. It must come after the counting driver is installed and g_target is filled.
    RegisterOp(0, 2, kRegisterTransfer, kRegisterAllRows);
  }
  void TearDown() override {
    ResetRegisterDriver();
    RegisterWindowOptions = 0;
    CommandError = 0;
  }
  // Console text of `print` (window-side form unless engine_side).
  std::string Captured(void (*print)()) {
    char buffer[256];
    LineCapture.pointer = buffer;
    LineCapture.count = 0;
    print();
    *LineCapture.pointer = '\0';
    LineCapture.pointer = nullptr;
    return buffer;
  }
};

TEST_F(RegisterEngineTest, ReadAllFillsEveryRowFromTheBlock) {
  EXPECT_EQ(RegisterValues[1], 0x1001u);
  EXPECT_EQ(RegisterValues[kRegisterSlotPc], 0x1000u + 32);
  EXPECT_EQ(RegisterValues[kRegisterSlotSystem + 5], 0x20u);
  // RegisterValues is indexed by system register number, while RegisterPreviousValues below is
  // indexed by row. CTBP is therefore slot kRegisterSlotSystem + 20 in one and row 44 in the
  // other.
  EXPECT_EQ(RegisterValues[kRegisterSlotSystem + 20], 0x1000u + 53);  // CTBP
  EXPECT_EQ(RegisterPreviousValues[44], 0x1000u + 53);
}

TEST_F(RegisterEngineTest, OnlyChangedRegistersAreSent) {
  // Operation 1 writes the rows whose value differs from the previous one. Right after the read in
  // SetUp nothing differs, so it succeeds with 1 and sends nothing.
  EXPECT_EQ(RegisterOp(0, 1, kRegisterTransfer, kRegisterAllRows), 1);
  EXPECT_TRUE(g_sent.empty());
  RegisterValues[7] = 0x77;
  RegisterValues[kRegisterSlotSystem + 16] = 0x1616;  // CTPC
  RegisterOp(0, 1, kRegisterTransfer, kRegisterAllRows);
  ASSERT_EQ(g_sent.size(), 2u);
  EXPECT_EQ(g_sent[0], (std::pair<int32_t, uint32_t>{7, 0x77}));
  // CTPC is system register 16, so the driver gets 33 + 16 = 49.
  EXPECT_EQ(g_sent[1], (std::pair<int32_t, uint32_t>{49, 0x1616}));
  g_sent.clear();
  // A successful write also updates the previous values, so repeating it sends nothing.
  RegisterOp(0, 1, kRegisterTransfer, kRegisterAllRows);
  EXPECT_TRUE(g_sent.empty());
}

TEST_F(RegisterEngineTest, AFailedWriteIsNotRecordedAsSent) {
  RegisterValues[9] = 0x99;
  g_set_result = 20;
  EXPECT_EQ(RegisterOp(0, 1, kRegisterTransfer, 9), 20);
  EXPECT_EQ(RegisterValues[9], 0x99u);  // the assigned value stays
  EXPECT_EQ(CommandError, 20);
  CommandError = 0;
  g_set_result = 0;
  g_sent.clear();
  // Since the failed write left the previous value alone, row 9 still counts as changed and is the
  // one register sent again.
  RegisterOp(0, 1, kRegisterTransfer, kRegisterAllRows);
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0], (std::pair<int32_t, uint32_t>{9, 0x99}));
  EXPECT_EQ(g_target[9], 0x99u);
}

TEST_F(RegisterEngineTest, WriteAllStopsAtTheFirstFailure) {
  RegisterValues[3] = 3;
  RegisterValues[4] = 4;
  g_set_result = 1;
  RegisterOp(0, 1, kRegisterTransfer, kRegisterAllRows);
  // Two registers differ, but the failure on r3 keeps r4 from being tried.
  EXPECT_EQ(g_sent.size(), 1u);
  CommandError = 0;
}

TEST_F(RegisterEngineTest, EditsClearIncrementAndDecrementThenWriteAndReadBack) {
  // Operations 3, 4 and 5 clear, increment and decrement, and each writes to the target at once.
  // Row 6 goes 0, 1, 2, 1, which makes the four writes counted below.
  RegisterOp(0, 3, kRegisterTransfer, 6);
  EXPECT_EQ(g_target[6], 0u);
  RegisterOp(0, 4, kRegisterTransfer, 6);
  RegisterOp(0, 4, kRegisterTransfer, 6);
  RegisterOp(0, 5, kRegisterTransfer, 6);
  EXPECT_EQ(g_target[6], 1u);
  EXPECT_EQ(RegisterValues[6], 1u);
  EXPECT_EQ(g_sent.size(), 4u);
}

TEST_F(RegisterEngineTest, TheSystemSectionHasTwelveLines) {
  EXPECT_EQ(RegisterOp(0, 0, kRegisterTransfer, 0), 12);
}

TEST_F(RegisterEngineTest, ReadOnlyRegistersAreNotAssigned) {
  // The text is a valid value, so the refusals below come from the row and not from the input.
  const char* text = "5";
  CommandCursor = text;
  EXPECT_EQ(RegisterOp(0, 1, kRegisterShowAssign, 0), 1);  // r0
  EXPECT_EQ(CommandError, 1);
  CommandError = 0;
  // Row 37 is 33 + 4, system register 4. Row 44, the last system row, is refused in the same way.
  EXPECT_EQ(RegisterOp(0, 1, kRegisterShowAssign, 37), 1);  // ECR
  EXPECT_EQ(RegisterOp(0, 1, kRegisterShowAssign, 44), 1);
  EXPECT_TRUE(g_sent.empty());
  CommandError = 0;
}

TEST_F(RegisterEngineTest, WindowLayoutCountsTheShownSections) {
  // 33 lines are r0 to r31 and the PC. The system section adds 12, and the other two add one line
  // each, giving 47.
  EXPECT_EQ(LayoutRegisterWindow(), 33);
  EXPECT_EQ(RegisterWindowSections[0], kNoRegisterSection);
  RegisterWindowOptions = kRegisterShowSystem;
  EXPECT_EQ(LayoutRegisterWindow(), 45);
  RegisterWindowOptions = kRegisterShowSystem | kRegisterShowCoprocessor | kRegisterShowExtra;
  EXPECT_EQ(LayoutRegisterWindow(), 47);
  EXPECT_EQ(RegisterWindowSections[0], 33);
  EXPECT_EQ(RegisterWindowSections[2], 45);
  EXPECT_EQ(RegisterWindowSections[1], 46);
}

TEST_F(RegisterEngineTest, WindowLinesAndThePswFields) {
  RegisterWindowOptions = kRegisterShowSystem | kRegisterShowCoprocessor | kRegisterShowExtra;
  LayoutRegisterWindow();
  char line[256];
  FormatRegisterWindowLine(line, sizeof line, 3);
  EXPECT_STREQ(line, " R3(sp)          00001003  ");
  FormatRegisterWindowLine(line, sizeof line, 32);
  EXPECT_STREQ(line, " PC              00001020  ");
  FormatRegisterWindowLine(line, sizeof line, 33);
  EXPECT_STREQ(line, "");  // the blank line right after PC
  FormatRegisterWindowLine(line, sizeof line, 39);
  EXPECT_STREQ(line, " PSW(5)          00000020   NP:0 EP:0 ID:1 SAT:0 C:0 O:0 S:0 Z:0");
  FormatRegisterWindowLine(line, sizeof line, 46);
  EXPECT_STREQ(line, "");
  // This replaces the section options too, leaving just the general registers and the PC. The
  // decimal column is signed, so 0xFFFFFFFF reads as -1.
  RegisterWindowOptions = kRegisterShowDecimal | kRegisterWideValue;
  RegisterValues[5] = 0xFFFFFFFF;
  FormatRegisterWindowLine(line, sizeof line, 5);
  EXPECT_STREQ(line, " R5(tp)                  FFFFFFFF  (         -1)");
}

TEST_F(RegisterEngineTest, WindowEditsByLine) {
  RegisterWindowOptions = kRegisterShowSystem;
  LayoutRegisterWindow();
  EXPECT_EQ(EditRegisterAtLine(0, 4, 0), 0);  // r0
  EXPECT_EQ(EditRegisterAtLine(1, 4, 8), 0);  // the flag: nothing
  EXPECT_TRUE(g_sent.empty());
  // r8 starts at 0x1008, so one increment gives 0x1009. This is the single write that the count at
  // the end expects.
  EXPECT_EQ(EditRegisterAtLine(0, 4, 8), 1);
  EXPECT_EQ(g_target[8], 0x1009u);
  EXPECT_EQ(EditRegisterAtLine(0, 3, 33), 0);  // the separator
  // The dialog of the window side is absent here: cancel, nothing written.
  EXPECT_EQ(EditRegisterAtLine(0, 3, 39), 1);
  EXPECT_EQ(g_sent.size(), 1u);
}

TEST_F(RegisterEngineTest, TheDialogFieldIsTheValueInHexAndReadsBackAnExpression) {
  // The strings are static so that the lambdas can use them without a capture, which would prevent
  // their conversion to plain function pointers.
  static std::string shown;
  static std::string typed;
  RegisterDialog.set_text = [](uintptr_t, int, const char* text) { shown = text; };
  RegisterDialog.get_text = [](uintptr_t, int, char* text, size_t size) {
    std::snprintf(text, size, "%s", typed.c_str());
  };
  EXPECT_EQ(RegisterOp(0, 135, kRegisterFillControl, 38), 1);
  EXPECT_EQ(shown, "00000020");
  typed = "0x40+1";
  // Reading the field returns 0 on success, and 0x40+1 is evaluated to 0x41. The malformed 4G
  // below returns 1 and leaves that value in place.
  EXPECT_EQ(RegisterOp(0, 135, kRegisterReadControl, 38), 0);
  EXPECT_EQ(RegisterValues[kRegisterSlotSystem + 5], 0x41u);
  typed = "4G";
  EXPECT_EQ(RegisterOp(0, 135, kRegisterReadControl, 38), 1);
  EXPECT_EQ(RegisterValues[kRegisterSlotSystem + 5], 0x41u);
  CommandError = 0;
  // RegisterDialog is global, so the callbacks are replaced by ones that do nothing or return an
  // empty text. Otherwise later tests would use the strings of this one.
  RegisterDialog.set_text = [](uintptr_t, int, const char*) {};
  RegisterDialog.get_text = [](uintptr_t, int, char* text, size_t size) {
    if (size) text[0] = '\0';
  };
}

}  // namespace
