// Prologues of every tool chain, run for real on the simulated board: the program's main calls
// f, whose prologue is the one under test, and f calls the leaf g. At f's entry the test notes
// the SP and lp there (the caller's SP and PC that the walk must find again); then it stops at
// the entry, after the save, inside g, and checks what the walk finds for each frame: the
// caller's PC and SP, the argument base of the tool chain's frame base, the register saves the
// frame search records.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/settings/settings.h"
#include "symbols/storage/symbol_database.h"
#include "target/registers/register_table.h"
#include "target/unwind/backtrace_step.h"
#include "target/unwind/prologue_decode.h"
#include "target/unwind/prologue_match.h"
#include "target/unwind/unwind_state.h"
#include "tests/target/unwind/unwind_test_support.h"

namespace {

using namespace v850;
using unwindtest::Frame;
using unwindtest::kStackTop;

constexpr uint32_t kMain = 0x100000;
constexpr uint32_t kF = 0x100100;
constexpr uint32_t kG = 0x100200;
constexpr uint32_t kRoutine = 0x100300;
constexpr uint32_t kCalltTable = 0x100400;
constexpr uint32_t kFarF = 0x120000;  // more than 64 KB above the save routine
constexpr uint32_t kMainFramePointer = kStackTop - 24;  // main's r29 after its prologue
constexpr uint32_t kR6 = 6;
constexpr uint32_t kR10 = 10;
constexpr uint32_t kR28 = 28;
constexpr uint32_t kR29 = 29;

// main: a GCC -O0 frame with two stack words for f's arguments (7 and 9), then the call of f.
void EmitMain(Program& p, const std::string& callee = "f") {
  p.At(kMain);
  p.Label("main");
  p.Emit(AddImm(-8, kSp));
  p.Emit(StoreWord(kLp, 4, kSp));
  p.Emit(StoreWord(kR29, 0, kSp));
  p.Emit(Addi(-16, kSp, kSp));
  p.Emit(MovReg(kSp, kR29));
  p.Emit(MovImm(7, kR10));
  p.Emit(StoreWord(kR10, 0, kSp));
  p.Emit(MovImm(9, kR10));
  p.Emit(StoreWord(kR10, 4, kSp));
  p.Jarl(callee);
  p.Label(".main_ret");
  p.Br(".main_ret");
}

// g: a GCC -O0 leaf that never saves lp.
void EmitLeaf(Program& p) {
  p.At(kG);
  p.Label("g");
  p.Emit(AddImm(-4, kSp));
  p.Emit(StoreWord(kR29, 0, kSp));
  p.Emit(MovReg(kSp, kR29));
  p.Label(".g_body");
  p.Emit(Nop());
  p.Emit(MovReg(kR29, kSp));
  p.Emit(LoadWord(0, kSp, kR29));
  p.Emit(AddImm(4, kSp));
  p.Emit(Jmp(kLp));
}

// The body of f after its prologue: the call of g, then a halt.
void EmitBody(Program& p) {
  p.Label(".f_body");
  p.Jarl("g");
  p.Label(".f_ret");
  p.Br(".f_ret");
}

// One prologue under test.
struct Case {
  const char* name;
  const char* option;
  void (*emit)(Program&);  // f (and its routines), ending with EmitBody
  // The argument base the tool chain gives at f's entry and after its prologue, from f's
  // entry SP.
  int32_t entry_base;
  int32_t inside_base;
  // Registers f's prologue saves (the frame search records them for main's frame).
  std::vector<uint32_t> saved;
  // The walk is bounded by the frame PC, so that a stop inside the prologue (at ".f_mid")
  // finds the caller too (GCC's forms).
  bool inside_prologue = false;
};

void GccInline(Program& p) {
  p.At(kF);
  p.Label("f");
  p.Emit(AddImm(-8, kSp));
  p.Label(".f_mid");  // inside the prologue: lp not saved yet
  p.Emit(StoreWord(kLp, 4, kSp));
  p.Emit(StoreWord(kR29, 0, kSp));
  p.Emit(Addi(-24, kSp, kSp));
  p.Emit(MovReg(kSp, kR29));
  p.Emit(StoreWord(kR6, 0, kR29));
  EmitBody(p);
}

// ADD imm5 at both ends of its range: -16 and +15 (with a last +1 the frame is 16 bytes, as
// GCC's -16 alone would give). A stop after the +15 finds the caller 17 bytes up.
void GccAddImm5Limits(Program& p) {
  p.At(kF);
  p.Label("f");
  p.Emit(AddImm(-16, kSp));
  p.Emit(AddImm(-16, kSp));
  p.Emit(AddImm(15, kSp));
  p.Label(".f_mid");
  p.Emit(AddImm(1, kSp));
  p.Emit(StoreWord(kLp, 12, kSp));
  p.Emit(StoreWord(kR29, 8, kSp));
  p.Emit(MovReg(kSp, kR29));
  EmitBody(p);
}

// r29 stored twice: first main's value, then f's own frame pointer into f's frame. The first
// save holds the caller's value.
void GccSavedTwice(Program& p) {
  p.At(kF);
  p.Label("f");
  p.Emit(AddImm(-8, kSp));
  p.Emit(StoreWord(kLp, 4, kSp));
  p.Emit(StoreWord(kR29, 0, kSp));
  p.Label(".f_mid");
  p.Emit(Addi(-24, kSp, kSp));
  p.Emit(MovReg(kSp, kR29));
  p.Emit(StoreWord(kR29, 4, kSp));
  EmitBody(p);
}

void GccPrepare(Program& p) {
  p.At(kF);
  p.Label("f");
  p.Emit(Prepare(1u << 26 | 1u << 27 | 1u << 28 | 1u << 29 | 1u << 31, 0));
  p.Label(".f_mid");
  p.Emit(Addi(-52, kSp, kSp));
  p.Emit(MovReg(kR6, kR29));
  EmitBody(p);
}

// An out-of-line save routine far below f (JARL with a negative 22-bit displacement), with an
// allocation of f's own after it.
void GccRoutine(Program& p) {
  p.At(kRoutine);
  p.Label(".save");
  p.Emit(Addi(-12, kSp, kSp));
  p.Emit(StoreWord(kLp, 8, kSp));
  p.Emit(StoreWord(kR29, 4, kSp));
  p.Emit(StoreWord(kR28, 0, kSp));
  p.Emit(Jmp(kR10));
  p.At(kFarF);
  p.Label("f");
  p.Jarl(".save", kR10);
  p.Label(".f_mid");
  p.Emit(Addi(-8, kSp, kSp));
  EmitBody(p);
}

// A routine reached by CALLT that saves through ep with SST.W.
void GccCallt(Program& p) {
  p.At(kCalltTable);
  p.TableEntry(".save_ep", kCalltTable);
  p.At(kCalltTable + 0x10);
  p.Label(".save_ep");
  p.Emit(Addi(-8, kSp, kSp));
  p.Emit(MovReg(kEp, 1));
  p.Emit(MovReg(kSp, kEp));
  p.Emit(ShortStoreWord(kLp, 4));
  p.Emit(ShortStoreWord(kR29, 0));
  p.Emit(MovReg(1, kEp));
  p.Emit(Ctret());
  p.At(kF);
  p.Label("f");
  p.Emit(Callt(0));
  p.Label(".f_mid");
  EmitBody(p);
}

// -XN: a jump to a shared prologue block that allocates with MOVEA and SUB, saves, and jumps
// back.
void NecShared(Program& p) {
  p.At(kF);
  p.Label("f");
  p.Jr(".f_pro");
  EmitBody(p);
  p.At(kF + 0x80);
  p.Label(".f_pro");
  p.Emit(Movea(24, 0, 1));
  p.Label(".f_mid");
  p.Emit(Sub(1, kSp));
  p.Emit(StoreWord(kLp, 20, kSp));
  p.Emit(StoreWord(kR29, 16, kSp));
  p.Jr(".f_body");
}

void NecMovImm(Program& p) {
  p.At(kF);
  p.Label("f");
  p.Emit(MovImm(8, 1));
  p.Emit(Sub(1, kSp));
  p.Label(".f_mid");
  p.Emit(StoreWord(kLp, 4, kSp));
  EmitBody(p);
}

void NecPrepareMovea(Program& p) {
  p.At(kF);
  p.Label("f");
  p.Emit(Prepare(1u << 29 | 1u << 31, 2));
  p.Label(".f_mid");
  p.Emit(Movea(-16, kSp, kSp));
  EmitBody(p);
}

void NecPrepare(Program& p) {
  p.At(kF);
  p.Label("f");
  p.Emit(Prepare(1u << 28 | 1u << 29 | 1u << 31, 0));
  p.Label(".f_mid");
  EmitBody(p);
}

// -XC: allocation, saves, and the frame register r28 set up from sp (a return slot of 8).
void CFrameRegister(Program& p) {
  p.At(kF);
  p.Label("f");
  p.Emit(Addi(-16, kSp, kSp));
  p.Label(".f_mid");
  p.Emit(StoreWord(kLp, 12, kSp));
  p.Emit(StoreWord(kR28, 8, kSp));
  p.Emit(Addi(16, kSp, kR28));
  EmitBody(p);
}

// -XCW: allocation and saves; an ST.H of lp after the save stores no register.
void CwSaves(Program& p) {
  p.At(kF);
  p.Label("f");
  p.Emit(Addi(-8, kSp, kSp));
  p.Label(".f_mid");
  p.Emit(StoreWord(kLp, 4, kSp));
  p.Emit(StoreHalf(kLp, 0, kSp));
  EmitBody(p);
}

const Case kCases[] = {
    {"gcc -O0 inline", "-XG", GccInline, 0, 0, {kR29}, true},
    {"gcc ADD imm5 -16 and +15", "-XG", GccAddImm5Limits, 0, 0, {kR29}, true},
    {"gcc r29 saved twice", "-XG", GccSavedTwice, 0, 0, {kR29}, true},
    {"gcc PREPARE", "-XG", GccPrepare, 0, 0, {26, 27, kR28, kR29}, true},
    {"gcc save routine by JARL r10", "-XG", GccRoutine, 0, 0, {kR28, kR29}, true},
    {"gcc save routine by CALLT", "-XG", GccCallt, 0, 0, {kR29}, true},
    {"-XN shared prologue", "-XN", NecShared, -24, -24, {kR29}},
    {"-XN MOV imm5", "-XN", NecMovImm, -8, -8, {}},
    {"-XN PREPARE with MOVEA sp", "-XN", NecPrepareMovea, -32, -32, {kR29}},
    {"-XN PREPARE", "-XN", NecPrepare, -12, -12, {kR28, kR29}},
    {"-XC frame register", "-XC", CFrameRegister, -8, -8, {kR28}},
    {"-XCW saves", "-XCW", CwSaves, -8, -8, {}},
};

class PrologueTest : public unwindtest::UnwindTest {
 protected:
  void Check(const Case& c);
};

TEST_F(PrologueTest, EveryToolChainFindsTheCallerAtEntryInsideAndFromALeaf) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Check(c);
  }
}

// A failed assertion ends only its own case.
void PrologueTest::Check(const Case& c) {
  {
    ResetSymbolTables();
    UseToolChain(c.option);
    Program p;
    EmitMain(p);
    c.emit(p);
    EmitLeaf(p);
    Load(p, {{"f", 2}});
    const uint32_t f = p.Address("f");
    const uint32_t main_ret = p.Address(".main_ret");
    RegisterValues[kRegisterSlotSystem + 20] = kCalltTable;  // CTBP
    StartAt(kMain);

    // At f's entry the frame SP is the caller's SP and lp its PC.
    RunTo(f);
    const uint32_t entry_sp = Sp();
    ASSERT_EQ(Lp(), main_ret);
    std::vector<Frame> frames = Walk();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0].function, "f");
    EXPECT_EQ(frames[0].at_entry, kAtFunctionEntry);
    EXPECT_EQ(frames[0].result, 3);  // two parameters
    EXPECT_EQ(frames[0].caller_pc, main_ret);
    EXPECT_EQ(frames[0].caller_sp, entry_sp);
    EXPECT_EQ(frames[0].argument_base, entry_sp + c.entry_base);
    EXPECT_EQ(frames[1].function, "main");
    EXPECT_TRUE(frames[1].stop);

    if (c.inside_prologue) {
      RunTo(p.Address(".f_mid"));
      frames = Walk();
      ASSERT_GE(frames.size(), 2u);
      EXPECT_EQ(frames[0].caller_pc, main_ret);
      EXPECT_EQ(frames[0].caller_sp, entry_sp);
      EXPECT_EQ(frames[0].argument_base, entry_sp);
    }

    // After the prologue, with lp taken by the call of g.
    RunTo(p.Address(".f_ret"));
    ASSERT_NE(Lp(), main_ret);
    frames = Walk();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0].function, "f");
    EXPECT_EQ(frames[0].at_entry, 0);
    EXPECT_EQ(frames[0].caller_pc, main_ret);
    EXPECT_EQ(frames[0].caller_sp, entry_sp);
    EXPECT_EQ(frames[0].argument_base, entry_sp + c.inside_base);
    EXPECT_EQ(frames[1].function, "main");

    // From the leaf g: its caller is lp, then f's caller as before.
    StartAt(kMain);
    RunTo(p.Address(".g_body"));
    frames = Walk();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].function, "g");
    EXPECT_EQ(frames[0].caller_pc, p.Address(".f_ret"));
    EXPECT_EQ(frames[0].caller_sp, Sp() + 4);
    EXPECT_EQ(frames[1].function, "f");
    EXPECT_EQ(frames[1].caller_pc, main_ret);
    EXPECT_EQ(frames[1].caller_sp, entry_sp);
    EXPECT_EQ(frames[2].function, "main");
    EXPECT_TRUE(frames[2].stop);

    // The frame search into main: its scope, and the registers f saved are main's.
    ASSERT_NE(FindFrameForFunction(kMain + 2), 0u);
    EXPECT_EQ(CurrentScope.function_start, kMain);
    for (uint32_t r : c.saved) {
      SCOPED_TRACE(r);
      EXPECT_NE(RegisterVariableTables.saved_at[r], 0u);
      EXPECT_EQ(RegisterVariableTables.values[r],
                board().memory().Read32(RegisterVariableTables.saved_at[r]));
      EXPECT_GE(RegisterVariableTables.saved_at[r], entry_sp - 64);
      EXPECT_LT(RegisterVariableTables.saved_at[r], entry_sp);
    }
    // main's r29 is its frame pointer, which f saved: not the copies that f and g saved later.
    if (std::find(c.saved.begin(), c.saved.end(), kR29) != c.saved.end()) {
      EXPECT_EQ(RegisterVariableTables.values[kR29], kMainFramePointer);
    }
  }
}

}  // namespace
