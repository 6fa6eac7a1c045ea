// The disassembler's own rules: the documented examples, the row-order edge cases, the operand
// forms objdump does not settle (signs, lengths, condition names) and the annotations.
#include "target/disasm/disassembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/symbol_services.h"
#include "target/disasm/disasm_services.h"
#include "target/disasm/opcode_table.h"
#include "target/state/target_state.h"
#include "tests/target/disasm/disasm_fake_target.h"

namespace {

class DisassemblerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CpuFeatures = kCpuFeatureV850e;
    TargetRunState = 0;
    TargetAccessError = 0;
    CommandError = 0;
    target.Install();
  }
  void TearDown() override {
    DisasmServices = {};
    Symbols = kNoSymbols;
    CpuFeatures = kCpuFeatureV850e;
    TargetRunState = 0;
  }

  // Disassembles `words` (padded with zeros) as the instruction at `address`.
  std::string Dis(std::vector<uint16_t> words, uint32_t address = 0x1000) {
    words.resize(4, 0);
    InstructionWords = {words[0], words[1], words[2], words[3], 0, 0};
    char text[kDisassemblyTextSize];
    const DisasmResult result = DisassembleWords(address, text, sizeof text);
    length = result.halfwords;
    status = result.status;
    return text;
  }

  FakeTarget target;
  int length = 0;
  DisasmStatus status = DisasmStatus::kUnreadable;
};

struct Case {
  std::vector<uint16_t> words;
  const char* text;
  int length;
};

TEST_F(DisassemblerTest, DocumentedExamples) {
  target.registers[kRegisterSlotGp] = 0x8000;
  target.registers[kRegisterSlotCtbp] = 0x2000;
  target.memory[0x2006] = 0x0400;  // CALLT table entry 3
  target.globals = {{"_count", 0x8014}, {"_main", 0x1200}, {"_isr", 0x2400}};

  EXPECT_EQ(Dis({0x11C1}), "ADD\tr1,r2");
  EXPECT_EQ(Dis({0x1E23, 0xFFF0}), "MOVEA\t-10,r3,r3");
  EXPECT_EQ(Dis({0x5724, 0x0015}), "LD.W\t14[r4] _count ,r10");
  EXPECT_EQ(Dis({0xFF80, 0x0200}, 0x1000), "JARL\t1200 _main ,r31");
  EXPECT_EQ(Dis({0x0203}), "CALLT\t3 ; 2400 _isr ");
  EXPECT_EQ(target.begin_read_hooks, 1);
  EXPECT_EQ(Dis({0x1FDD, 0xFFFC}), "SET1\t3,-4[r29]");
  EXPECT_EQ(Dis({0x57EF, 0x0000}), "SETFGT\tr10");
  EXPECT_EQ(Dis({0x0625, 0xBCDE, 0x000A}), "MOV\tABCDE,r5");
  EXPECT_EQ(length, 3);
}

TEST_F(DisassemblerTest, EdgeCasesOfRowOrderAndLength) {
  const std::vector<Case> cases = {
      {{0x0000}, "NOP", 1},         // NOP before MOV r0,r0
      {{0x0040}, "SWITCH\tr0", 1},  // SWITCH before DIVH
      {{0x0041}, "SWITCH\tr1", 1},
      {{0x0841}, "DIVH\tr1,r1", 1},
      {{0x0060}, "JMP\t[r0]", 1},  // SLD.BU into r0 is JMP
      {{0x006F}, "JMP\t[r15]", 1},
      {{0x007F}, "JMP\t[r31]", 1},  // SLD.HU into r0 is JMP
      {{0x0863}, "SLD.BU\t3[r30],r1", 1},
      {{0x0873}, "SLD.HU\t6[r30],r1", 1},
      {{0x0300}, "SLD.B\t0[r30],r0", 1},  // only SLD.BU/HU give way to JMP
      {{0x0504}, "SLD.W\t8[r30],r0", 1},
      {{0x0620, 0x0000, 0x8000}, "MOV\t-80000000,r0", 3},
      {{0x0620, 0xFFFF, 0xFFFF}, "MOV\t-1,r0", 3},
      {{0x0781, 0xFFFB, 0x5678, 0x1234}, "PREPARE\tFFF,0,12345678", 4},
      {{0x07BE, 0x000B, 0xFFF0}, "PREPARE\t0,1F,-10", 3},
      {{0x0780, 0x0013, 0x8000}, "PREPARE\t0,0,-80000000", 3},
      {{0x0780, 0x0023}, "PREPARE\t1,0,r3", 2},
      {{0x0780, 0x0021}, "PREPARE\t1,0", 2},
      {{0x0641, 0x0020}, "DISPOSE\t0,801", 2},
      {{0x067F, 0xFFE5}, "DISPOSE\t1F,FFF,r5", 2},
      {{0x5F22, 0x0015}, "LD.W\t14[r2],r11", 2},  // LD.H with bit 0 set
      {{0x5F22, 0x0014}, "LD.H\t14[r2],r11", 2},
      {{0x1FE2, 0xFFF1}, "LD.HU\t-10[r2],r3", 2},
      {{0x1780, 0xFFF1}, "LD.BU\t-10[r0],r2", 2},  // displacement bit 0 is hw1 bit 5
      {{0x17A0, 0xFFF1}, "LD.BU\t-F[r0],r2", 2},
      {{0x5F62, 0x0015}, "ST.W\tr11,14[r2]", 2},
      {{0x0581}, "BC\t1000", 1},  // the first of each synonym pair
      {{0x0582}, "BZ\t1000", 1},
      {{0x0589}, "BNC\t1000", 1},
      {{0x058A}, "BNZ\t1000", 1},
      {{0x07E1, 0x0000}, "SETFL\tr0", 2},
      {{0x07E5, 0x0000}, "SETF\tr0", 2},  // condition 5 has no name
      {{0x57EA, 0x0200}, "SASFNE\tr10", 2},
      {{0x17E2, 0x2322}, "CMOVL\tr2,r2,r4", 2},
      {{0x17F0, 0x230A}, "CMOV\t-10,r2,r4", 2},
      {{0x0F03, 0xFFFC}, "LD.B\t-4[r3],r1", 2},  // negative displacement
      {{0x1807, 0x0000}, "MOV\tr7,r3", 1},
      {{0x1A1F}, "MOV\t-1,r3", 1},
      {{0x1AD2}, "SHL\t12,r3", 1},         // shift counts are unsigned
      {{0x3FE5, 0x0020}, "LDSR\tr5,", 2},  // system register 7 has no name
      {{0xAFE5, 0x0020}, "LDSR\tr5,DIR", 2},
      {{0x2FE0, 0x0040}, "STSR\tEIPC,r5", 2},
      {{0x07E5, 0x0100}, "TRAP\t5", 2},
      {{0x87E0, 0x0160}, "EI", 2},
      {{0xF840}, "DBTRAP", 1},
      {{0x17E0, 0x2340}, "BSW\tr2,r4", 2},
      {{0x17E1, 0x00E0}, "SET1\tr1,[r2]", 2},  // register forms: reg1 first
      {{0x17E0, 0x2222}, "MULU\tr0,r2,r4", 2},
      {{0x17FF, 0x227E}, "MULU\t1FF,r2,r4", 2},  // MULU imm9 is unsigned
      {{0x17E1, 0x2242}, "MULU\t1,r2,r4", 2},
      {{0x17FF, 0x227C}, "MUL\t-1,r2,r4", 2},  // MUL imm9 is signed
      {{0x17EF, 0x2240}, "MUL\tF,r2,r4", 2},
      {{0x16E1, 0xFFFF}, "MULHI\tFFFF,r1,r2", 2},  // MULHI shows its field zero-extended
      {{0x36E3, 0x8000}, "MULHI\t8000,r3,r6", 2},
      {{0x1601, 0xFFFF}, "ADDI\t-1,r1,r2", 2},  // ADDI and MOVEA sign-extend theirs
      {{0x1681, 0xFFFF}, "ORI\tFFFF,r1,r2", 2},  // logical immediates are bit patterns
      {{0x1641, 0xFFFF}, "MOVHI\tFFFF,r1,r2", 2},
      {{0x1661, 0x8000}, "SATSUBI\t-8000,r1,r2", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Dis(c.words), c.text) << std::hex << c.words[0];
    EXPECT_EQ(length, c.length) << c.text;
  }
}

TEST_F(DisassemblerTest, BaseTableAloneWithoutTheV850eRows) {
  CpuFeatures = 0;
  EXPECT_EQ(Dis({0x0040}), "DIVH\tr0,r0");
  EXPECT_EQ(Dis({0x0620, 0x1234, 0x0001}), "MOVEA\t1234,r0,r0");
  EXPECT_EQ(length, 2);
  EXPECT_EQ(Dis({0x0203}), "MOV\t3,r0");
  EXPECT_EQ(Dis({0x1780, 0x0003}), "JARL\t1002,r2");  // no LD.BU: bit 0 of the target cleared
  EXPECT_EQ(Dis({0x0863}), "????");
}

TEST_F(DisassemblerTest, BranchTargetsPrintUnsignedAndWrap) {
  EXPECT_EQ(Dis({0xF585}, 0x10), "BR\tFFFFFFF0");                 // -0x20 from 0x10
  EXPECT_EQ(Dis({0x7DFE}, 0x1000), "BGE\t10FE");                  // +0xFE, the largest forward step
  EXPECT_EQ(Dis({0x27A0, 0x0000}, 0x1000), "JARL\tFFE01000,r4");  // -0x200000
  EXPECT_EQ(Dis({0x079F, 0xFFFE}, 0x1000), "JR\t200FFE");         // +0x1FFFFE
}

TEST_F(DisassemblerTest, NoMatchingRowGivesFourQuestionMarks) {
  EXPECT_EQ(Dis({0x07E0, 0x0400}), "????");
  EXPECT_EQ(length, 1);
  EXPECT_EQ(status, DisasmStatus::kNoRow);
  EXPECT_EQ(InstructionWords.second_state, 0);
  EXPECT_EQ(Dis({0x11C1}), "ADD\tr1,r2");
  EXPECT_EQ(status, DisasmStatus::kDecoded);
}

}  // namespace
