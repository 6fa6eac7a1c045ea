// The line assembler on single lines: the encodings the assembler chooses itself, the lines it
// refuses, and where it deliberately differs from GNU as.
#include "target/asm/assembler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "target/asm/asm_encoders.h"
#include "target/asm/asm_operands.h"
#include "target/disasm/disasm_services.h"
#include "target/disasm/disassembler.h"
#include "target/disasm/opcode_table.h"
#include "tests/support/scoped_evaluator.h"

namespace {

constexpr uint32_t kAddress = 0x00100000;

// "" when the line does not assemble, else its halfwords as "xxxx xxxx".
std::string Assemble(const std::string& line, uint32_t address = kAddress) {
  InstructionWords = {0x5A5A, 0x5A5A, 0x5A5A, 0x5A5A, 0, 0};
  DisassemblyAddress = address;
  if (!AssembleLine(line.c_str())) return "";
  const uint16_t hw[4] = {InstructionWords.hw1, InstructionWords.hw2, InstructionWords.hw3,
                          InstructionWords.hw4};
  std::string s;
  char buffer[8];
  for (int i = 0; i < AssembledLength(); ++i) {
    std::snprintf(buffer, sizeof buffer, "%s%04x", i ? " " : "", hw[i]);
    s += buffer;
  }
  return s;
}

std::string Hex(uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%X", value);
  return buffer;
}

class AssemblerTest : public ::testing::Test {
 protected:
  testsupport::ScopedEvaluator evaluator_;  // the values are expressions
  void SetUp() override {
    CpuFeatures = kCpuFeatureV850e;
    DisasmServices = {};
    DefaultRadix = 16;
    CommandError = 0;
  }
  void TearDown() override { CpuFeatures = kCpuFeatureV850e; }
};

TEST_F(AssemblerTest, OperandFormsSelectTheirRows) {
  EXPECT_EQ(Assemble("ADD r1, r2"), "11c1");
  EXPECT_EQ(Assemble("ADD 5, r2"), "1245");
  EXPECT_EQ(Assemble("  add\t5,R2"), "1245");
  EXPECT_EQ(Assemble("BE " + Hex(kAddress + 0x20)), Assemble("BZ " + Hex(kAddress + 0x20)));
  EXPECT_EQ(Assemble("BE " + Hex(kAddress + 0x20)), "1582");
  EXPECT_EQ(Assemble("SETFGT r10"), "57ef 0000");
  // The register forms of the bit operations: the hw1 bits 4-0 register first.
  EXPECT_EQ(Assemble("SET1 r1,[r2]"), "17e1 00e0");
  EXPECT_EQ(Assemble("SET1 3,-4[r29]"), "1fdd fffc");
  // DISPOSE with r0 as its jump register is the form without one.
  EXPECT_EQ(Assemble("DISPOSE 4,40,r0"), Assemble("DISPOSE 4,40"));
  // NOP is the code of MOV r0,r0.
  EXPECT_EQ(Assemble("MOV r0,r0"), "0000");
  EXPECT_EQ(Assemble("NOP"), "0000");
}

// MOV picks the shortest form that holds the value; into r0 only the 32-bit form is MOV.
TEST_F(AssemblerTest, MovWritesTheShortestFormThatHoldsTheValue) {
  EXPECT_EQ(Assemble("MOV F,r5"), "2a0f");
  EXPECT_EQ(Assemble("MOV -10,r5"), "2a10");
  EXPECT_EQ(Assemble("MOV 10,r5"), "2e20 0010");  // MOVEA 10, r0, r5
  EXPECT_EQ(Assemble("MOV -8000,r5"), "2e20 8000");
  EXPECT_EQ(Assemble("MOV 8000,r5"), "0625 8000 0000");
  EXPECT_EQ(Assemble("MOV 12345,r5"), "0625 2345 0001");
  EXPECT_EQ(Assemble("MOV 5,r0"), "0620 0005 0000");  // MOV imm5, r0 would be CALLT 5

  // Without the V850E extensions: MOVHI and MOVEA, the high half rounded up for a negative
  // low half; MOVHI alone when the low half is 0.
  CpuFeatures = 0;
  EXPECT_EQ(Assemble("MOV 12345,r5"), "2e40 0001 2e25 2345");
  EXPECT_EQ(Assemble("MOV 18000,r5"), "2e40 0002 2e25 8000");
  EXPECT_EQ(Assemble("MOV 10000,r5"), "2e40 0001");
  EXPECT_EQ(Assemble("MOV 1234,r5"), "2e20 1234");
  EXPECT_EQ(Assemble("MOV 5,r0"), "0205");
  // The condition operands are V850E ones.
  EXPECT_EQ(Assemble("SETFGT r10"), "");
  EXPECT_EQ(Assemble("SWITCH r5"), "");
}

// The last line of each pair is refused; the first, the nearest line that is right, assembles,
// so that each refusal is the fault it is named after and nothing else.
TEST_F(AssemblerTest, BadLinesAreRefused) {
  const uint32_t a = kAddress;
  struct {
    std::string good;
    std::string bad;
    const char* why;
  } cases[] = {
      // Immediates, both ends.
      {"MULU 1FF,r1,r2", "MULU 200,r1,r2", "MULU's imm9 is unsigned: 0 to 511"},
      {"MULU 0,r1,r2", "MULU -1,r1,r2", "MULU's imm9 is unsigned: 0 to 511"},
      {"MUL FF,r1,r2", "MUL 100,r1,r2", "MUL's imm9 runs from -256 to 255"},
      {"MUL -100,r1,r2", "MUL -101,r1,r2", "MUL's imm9 runs from -256 to 255"},
      // imm16: a signed value from -8000 or a bit pattern up to FFFF, in every row.
      {"ADDI FFFF,r1,r2", "ADDI 10000,r1,r2", "imm16 runs from -8000 to FFFF"},
      {"ADDI -8000,r1,r2", "ADDI -9000,r1,r2", "imm16 from -8000, not cut to 0x7000"},
      {"MOVEA -8000,r1,r2", "MOVEA -8001,r1,r2", "imm16 runs from -8000 to FFFF"},
      {"SATSUBI FFFF,r1,r2", "SATSUBI 10000,r1,r2", "imm16 runs from -8000 to FFFF"},
      {"MULHI FFFF,r1,r2", "MULHI 10000,r1,r2", "imm16 runs from -8000 to FFFF"},
      {"ORI FFFF,r1,r2", "ORI 10000,r1,r2", "imm16 runs from -8000 to FFFF"},
      {"ANDI -8000,r1,r2", "ANDI -8001,r1,r2", "imm16 from -8000, not cut to 0x7FFF"},
      {"MOVHI -8000,r1,r2", "MOVHI -10000,r1,r2", "imm16 from -8000, not cut to 0"},
      {"ADD F,r1", "ADD 10,r1", "imm5 runs from -16 to 15"},
      {"CMP -10,r1", "CMP -11,r1", "imm5 runs from -16 to 15"},
      {"CMOVNE F,r1,r2", "CMOVNE 10,r1,r2", "imm5 runs from -16 to 15"},
      {"SHL 1F,r1", "SHL 20,r1", "the shift runs from 0 to 31"},
      {"SAR 0,r1", "SAR -1,r1", "the shift runs from 0 to 31"},
      {"TRAP 1F", "TRAP 20", "the vector runs from 0 to 31"},
      {"TRAP 0", "TRAP -1", "the vector runs from 0 to 31"},
      {"CALLT 3F", "CALLT 40", "imm6"},
      {"CALLT 0", "CALLT -1", "imm6"},
      {"SET1 7,0[r1]", "SET1 8,0[r1]", "the bit number runs from 0 to 7"},
      {"CLR1 0,0[r1]", "CLR1 -1,0[r1]", "the bit number runs from 0 to 7"},
      {"DISPOSE 1F,1", "DISPOSE 20,1", "imm5 of DISPOSE"},
      {"DISPOSE 1,FFF", "DISPOSE 1,1000", "the register list has 12 bits"},
      {"PREPARE FFF,1", "PREPARE 1000,1", "the register list has 12 bits"},
      {"PREPARE 1,1F", "PREPARE 1,20", "imm5 of PREPARE"},
      {"PREPARE 1,0", "PREPARE 1,-1", "imm5 of PREPARE"},
      {"PREPARE 1,1,sp", "PREPARE 1,1,r4", "the register form takes sp only"},
      // Displacements: range, and bit 0 where it is a sub-opcode bit.
      {"LD.B 7FFF[r1],r2", "LD.B 8000[r1],r2", "disp16"},
      {"ST.B r2,-8000[r1]", "ST.B r2,-8001[r1]", "disp16"},
      {"LD.BU -8000[r1],r2", "LD.BU -8001[r1],r2", "disp16"},
      {"LD.H 2[r1],r2", "LD.H 3[r1],r2", "odd: would be LD.W 2[r1],r2"},
      {"LD.W 2[r1],r2", "LD.W 3[r1],r2", "odd: bit 0 is the sub-opcode bit"},
      {"LD.HU 2[r1],r2", "LD.HU 1[r1],r2", "odd: bit 0 is the sub-opcode bit"},
      {"ST.H r2,-2[r1]", "ST.H r2,-1[r1]", "odd: would be ST.W"},
      {"ST.W r2,4[r1]", "ST.W r2,5[r1]", "odd: bit 0 is the sub-opcode bit"},
      {"LD.W 7FFE[r1],r2", "LD.W 8000[r1],r2", "disp16"},
      {"SLD.W 8[ep],r2", "SLD.W 6[ep],r2", "SLD.W counts words"},
      {"SLD.H FE[ep],r2", "SLD.H FF[ep],r2", "SLD.H counts halfwords"},
      {"SLD.H FE[ep],r2", "SLD.H 100[ep],r2", "7 bits of halfwords"},
      {"SLD.B 7F[ep],r2", "SLD.B 80[ep],r2", "7 bits"},
      {"SLD.B 0[ep],r2", "SLD.B -1[ep],r2", "unsigned"},
      {"SLD.BU F[ep],r2", "SLD.BU 10[ep],r2", "4 bits"},
      {"SLD.HU 1E[ep],r2", "SLD.HU 20[ep],r2", "4 bits of halfwords"},
      {"SLD.B 0[ep],r2", "SLD.B 0[r1],r2", "the short forms address ep only"},
      {"SST.B r2,7F[ep]", "SST.B r2,80[ep]", "7 bits"},
      {"SST.W r2,4[ep]", "SST.W r2,2[ep]", "SST.W counts words"},
      {"SST.H r2,0[ep]", "SST.H r2,-2[ep]", "unsigned"},
      // Branch and jump targets: range, and odd ones.
      {"BR " + Hex(a + 0xFE), "BR " + Hex(a + 0x100), "disp9 ends at +254"},
      {"BR " + Hex(a - 0x100), "BR " + Hex(a - 0x102), "disp9 ends at -256"},
      {"BNE " + Hex(a + 4), "BNE " + Hex(a + 3), "odd target"},
      {"JARL " + Hex(a + 0x1FFFFE) + ",lp", "JARL " + Hex(a + 0x200000) + ",lp", "disp22"},
      {"JARL " + Hex(a - 0x200000) + ",lp", "JARL " + Hex(a - 0x200002) + ",lp", "disp22"},
      {"JARL " + Hex(a + 2) + ",lp", "JARL " + Hex(a + 1) + ",lp", "odd target"},
      {"JR " + Hex(a - 2), "JR " + Hex(a - 1), "odd target"},
      // Mnemonics.
      {"ADD r1,r2", "FOO r1,r2", "no such mnemonic"},
      {"ADD r1,r2", "ADDX r1,r2", "nothing may follow a row's name"},
      {"SETFZ r1", "SETFX r1", "no such condition"},
      {"SETFGT r1", "SETFGTX r1", "the condition is the whole rest"},
      {"SETFGT r10", "SETF GT,r10", "the condition belongs to the mnemonic"},
      {"SETFGT r10", "SETFGTXXXXXXXXXXX r10", "longer than any mnemonic"},
      // Registers.
      {"ADD r31,r1", "ADD r32,r1", "no register 32"},
      {"ADD r1,r2", "ADD r,r2", "no register number"},
      {"LDSR r1,PSW", "LDSR r1,r5", "LDSR writes a system register"},
      {"STSR PSW,r2", "STSR r1,r2", "STSR reads a system register"},
      {"JMP [r1]", "JMP [PSW]", "JMP jumps to a general register"},
      {"ADD r1,r2", "ADD PSW,r2", "no system register form"},
      // Operand counts and text.
      {"ADD r1,r2", "ADD r1,r2,r3", "too many operands"},
      {"NOP", "NOP r1", "too many operands"},
      {"PREPARE 1,1,1", "PREPARE 1,1,1,1,1", "more than eight items"},
      {"ADD r1,r2", "ADD r1", "too few operands"},
      {"MOV 5,r1", "MOV 5 r1", "no template of that shape"},
      {"LD.W 4[r1],r2", "LD.W 4[r1,r2", "no template of that shape"},
      {"ADD 5,r1", "ADD ~,r1", "no operand token"},
      // Encodings that are another instruction: the words would not do what the line says.
      {"DIVH r1,r2", "DIVH r1,r0", "DIVH into r0 is SWITCH"},
      {"SATADD r1,r2", "SATADD r1,r0", "SATADD into r0 is ZXH"},
      {"SATSUB r1,r2", "SATSUB r1,r0", "SATSUB into r0 is SXB"},
      {"SATSUBR r1,r2", "SATSUBR r1,r0", "SATSUBR into r0 is ZXB"},
      {"MULH r1,r2", "MULH r1,r0", "MULH into r0 is SXH"},
      {"SATADD 5,r2", "SATADD 5,r0", "SATADD imm5 into r0 is CALLT"},
      {"MOVEA 5,r1,r2", "MOVEA 5,r1,r0", "MOVEA into r0 is the 32-bit MOV"},
      {"MOVHI 5,r1,r2", "MOVHI 5,r1,r0", "MOVHI into r0 is DISPOSE"},
      {"SLD.BU 5[ep],r1", "SLD.BU 5[ep],r0", "SLD.BU into r0 is JMP"},
      {"SLD.HU 6[ep],r1", "SLD.HU 6[ep],r0", "SLD.HU into r0 is JMP"},
      {"LD.BU 0[r1],r2", "LD.BU 0[r1],r0", "LD.BU into r0 is PREPARE here"},
      {"JARL " + Hex(a + 2) + ",r1", "JARL " + Hex(a + 2) + ",r0", "JARL to r0 is JR"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(Assemble(c.good), "") << c.good << " (the good neighbour of " << c.bad << ")";
    EXPECT_EQ(Assemble(c.bad), "") << c.bad << ": " << c.why;
    EXPECT_FALSE(AssembleLine(c.bad.c_str())) << c.bad;
  }
}

// Lines GNU as takes with another meaning or warns about and writes anyway (GNU Binutils 2.40,
// -mv850e); the assembler keeps to what the line says.
TEST_F(AssemblerTest, DeliberateDifferencesFromGnuAs) {
  struct {
    const char* ours;
    const char* gnu_as;
    const char* gnu_as_writes;
    const char* ours_writes;  // "" refused
  } cases[] = {
      // GNU as writes every MOV beyond imm5 in the 32-bit form; MOVEA is shorter.
      {"MOV 1234,r5", "mov 0x1234, r5", "0625 1234 0000", "2e20 1234"},
      {"MOV -8000,r5", "mov -0x8000, r5", "0625 8000 ffff", "2e20 8000"},
      // GNU as warns and writes what fits.
      {"LD.H 3[r1],r2", "ld.h 3[r1], r2", "1721 0002", ""},
      {"SLD.W 6[ep],r2", "sld.w 6[ep], r2", "1502", ""},
      {"BR 100003", "br . + 3", "0595", ""},
      {"TRAP 20", "trap 32", "07e0 0100", ""},
      // A 16-bit field is a signed value from -8000 or a bit pattern up to FFFF; below -8000 it
      // would hold another value (GNU as warns), although -10000 is the line's lower bound.
      {"ADDI -9000,r1,r2", "addi -0x9000, r1, r2", "1601 7000", ""},
      {"ORI -8001,r1,r2", "ori -0x8001, r1, r2", "1681 7fff", ""},
      {"ORI -10000,r1,r2", "ori -0x10000, r1, r2", "1681 0000", ""},
      {"MOVEA -10000,r1,r2", "movea -0x10000, r1, r2", "1621 0000", ""},
      {"MULU -1,r1,r2", "mulu -1, r1, r2", "0fff 127e", ""},
      {"MUL 12C,r1,r2", "mul 300, r1, r2", "0fec 1266", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Assemble(c.ours), c.ours_writes)
        << c.ours << " (GNU as: " << c.gnu_as << " -> " << c.gnu_as_writes << ")";
  }
}

// A failed line leaves the status at 1; the next good line is not disturbed by it.
TEST_F(AssemblerTest, AFailureDoesNotStickToTheNextLine) {
  EXPECT_EQ(Assemble("LD.H 3[r1],r2"), "");
  EXPECT_EQ(Assemble("LD.H 2[r1],r2"), "1721 0002");
  EXPECT_TRUE(AssembleLine("LD.H 2[r1],r2"));
  EXPECT_EQ(DisassemblyAddress, kAddress);
  EXPECT_EQ(Assemble(""), "");
}

// The line assembler reports through its result alone: it tells a line that assembles from one
// that does not, and the commands' error word keeps whatever the caller had in it.
TEST_F(AssemblerTest, TheResultTellsTheOutcomeAndTheErrorWordIsLeftAlone) {
  struct Case {
    const char* line;
    bool assembles;
    const char* why;
  };
  const Case cases[] = {
      {"ADD r1, r2", true, "one halfword"},
      {"MOV 12345678,r5", true, "the 32-bit MOV"},
      {"LD.H 2[r1],r2", true, "an even displacement"},
      {"LD.H 3[r1],r2", false, "an odd displacement does not fit"},
      {"TRAP 20", false, "a vector beyond 1F"},
      {"SLD.BU 5[ep],r0", false, "the code is JMP's"},
      {"FOO r1", false, "no such mnemonic"},
      {"ADD r1,~", false, "operand text no token accepts"},
      {"ADD r1", false, "no row of that shape"},
      {"ADD 1G,r1", false, "a value that does not evaluate"},
      {"", false, "an empty line"},
  };
  for (const Case& c : cases) {
    for (int16_t before : {int16_t{0}, int16_t{1}, int16_t{2}, int16_t{-1}}) {
      CommandError = before;
      DisassemblyAddress = kAddress;
      EXPECT_EQ(AssembleLine(c.line), c.assembles) << c.line << ": " << c.why;
      EXPECT_EQ(CommandError, before) << c.line << " after " << before;
    }
  }
  CommandError = 0;
}

// Each encoder tells in its result whether the words hold the row's instruction, whether a value
// does not fit (the line is refused) or whether the row does not fit (the next row is tried).
TEST_F(AssemblerTest, TheEncodersTellTheirOutcomeInTheirResult) {
  struct Case {
    const char* mnemonic;
    const char* operands;
    EncodeStatus status;
  };
  const Case cases[] = {
      {"ADD", "r1,r2", EncodeStatus::kEncoded},
      {"TRAP", "1F", EncodeStatus::kEncoded},
      {"TRAP", "20", EncodeStatus::kOutOfRange},
      {"LD.H", "3[r1],r2", EncodeStatus::kOutOfRange},
      {"SLD.B", "4[ep],r2", EncodeStatus::kEncoded},
      {"SLD.B", "4[r1],r2", EncodeStatus::kRowDoesNotFit},
      {"SLD.B", "80[ep],r2", EncodeStatus::kRowDoesNotFit},
  };
  for (const Case& c : cases) {
    OperandShape shape = {};
    ASSERT_TRUE(ParseOperands(c.operands, &shape)) << c.operands;
    const int operand_template = FindOperandTemplate(shape);
    const OpcodeRow* row = FindOpcodeRow(c.mnemonic, static_cast<uint16_t>(operand_template));
    ASSERT_NE(row, nullptr) << c.mnemonic << " " << c.operands;
    InstructionWords = {};
    InstructionWords.hw1 = row->first_value;
    InstructionWords.second_state = row->second_value;
    InstructionWords.hw2 = static_cast<uint16_t>(row->second_value & row->second_mask);
    DisassemblyAddress = kAddress;
    CommandError = -2;
    const EncodedWords encoded = EncodeOperands(row, 0);
    EXPECT_EQ(encoded.status, c.status) << c.mnemonic << " " << c.operands;
    EXPECT_EQ(CommandError, -2) << c.mnemonic << " " << c.operands;
  }
  CommandError = 0;
}

}  // namespace
