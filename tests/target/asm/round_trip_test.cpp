// Round trip over the disassembler's reference data (tests/fixtures/disasm, every first
// halfword with a spread of second halfwords): the text the disassembler prints for each
// instruction, assembled at the same address, gives the same halfwords. The forms whose text is
// not meant to give them back are listed in kNotRoundTrip, with what the assembler makes of them
// instead; each must be met.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "target/asm/assembler.h"
#include "target/disasm/disasm_services.h"
#include "target/disasm/disassembler.h"
#include "target/disasm/opcode_table.h"
#include "tests/support/scoped_evaluator.h"

namespace {

constexpr uint32_t kAddress = 0x00100000;

struct Words {
  uint16_t hw[4];
  int count;
};

std::vector<Words> LoadReferenceWords() {
  std::ifstream in(VANTREL_SOURCE_DIR "/tests/fixtures/disasm/objdump_v850e.txt");
  std::vector<Words> all;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    Words w{{0, 0, 0, 0}, 0};
    std::stringstream halfwords(line.substr(0, line.find('\t')));
    std::string hex;
    while (halfwords >> hex && w.count < 4)
      w.hw[w.count++] = static_cast<uint16_t>(std::stoul(hex, nullptr, 16));
    all.push_back(w);
  }
  return all;
}

std::string Text(const uint16_t* hw, int count) {
  std::string s;
  char buffer[8];
  for (int i = 0; i < count; ++i) {
    std::snprintf(buffer, sizeof buffer, "%s%04x", i ? " " : "", hw[i]);
    s += buffer;
  }
  return s;
}

bool FitsSigned16(int32_t v) { return v >= -0x8000 && v <= 0x7FFF; }
uint32_t Imm32(const uint16_t* hw) { return static_cast<uint32_t>(hw[2]) << 16 | hw[1]; }
bool Extended(const uint16_t* hw) { return (hw[0] & 0x07E0) == 0x07E0; }

// A form whose text does not give its halfwords back: what the assembler writes instead
// ("" when it refuses the text).
struct NotRoundTrip {
  const char* why;
  bool (*applies)(const uint16_t* hw, int length);
  std::string (*ours)(const uint16_t* hw);
};

const NotRoundTrip kNotRoundTrip[] = {
    {"SETF and SASF with hw1 bit 4 set are reserved codes; the text holds the condition of bits "
     "3-0, written back without bit 4",
     [](const uint16_t* hw, int length) {
       return length == 2 && Extended(hw) && (hw[0] & 0x10) && (hw[1] == 0 || hw[1] == 0x0200);
     },
     [](const uint16_t* hw) {
       const uint16_t back[2] = {static_cast<uint16_t>(hw[0] & ~0x10), hw[1]};
       return Text(back, 2);
     }},
    {"LDSR and STSR of a system register without a name: the text names no register",
     [](const uint16_t* hw, int length) {
       return length == 2 && Extended(hw) && (hw[1] == 0x0020 || hw[1] == 0x0040);
     },
     [](const uint16_t*) { return std::string(); }},
    {"MOV with a 32-bit immediate that imm5 or MOVEA holds: the shorter form",
     [](const uint16_t* hw, int length) {
       return length == 3 && (hw[0] & 0xFFE0) == 0x0620 && (hw[0] & 0x1F) != 0 &&
              FitsSigned16(static_cast<int32_t>(Imm32(hw)));
     },
     [](const uint16_t* hw) {
       const int32_t value = static_cast<int32_t>(Imm32(hw));
       const uint16_t reg = hw[0] & 0x1F;
       if (value >= -16 && value <= 15) {
         const uint16_t mov[1] = {static_cast<uint16_t>(reg << 11 | 0x0200 | (value & 0x1F))};
         return Text(mov, 1);
       }
       const uint16_t movea[2] = {static_cast<uint16_t>(reg << 11 | 0x0620), hw[1]};
       return Text(movea, 2);
     }},
    {"PREPARE with a 32-bit value (or a high half) that a shorter form holds: the shorter form",
     [](const uint16_t* hw, int length) {
       if (length < 3 || (hw[0] & 0xFFC0) != 0x0780) return false;
       const uint16_t form = hw[1] & 0x1F;
       const uint32_t value = form == 0x13 ? static_cast<uint32_t>(hw[2]) << 16
                                           : static_cast<uint32_t>(hw[3]) << 16 | hw[2];
       return (form == 0x13 && value == 0) ||
              (form == 0x1B &&
               (FitsSigned16(static_cast<int32_t>(value)) || (value & 0xFFFF) == 0));
     },
     [](const uint16_t* hw) {
       const uint16_t form = hw[1] & 0x1F;
       const uint32_t value = form == 0x13 ? static_cast<uint32_t>(hw[2]) << 16
                                           : static_cast<uint32_t>(hw[3]) << 16 | hw[2];
       const uint16_t head = hw[1] & ~0x1F;
       if (FitsSigned16(static_cast<int32_t>(value))) {
         const uint16_t words[3] = {hw[0], static_cast<uint16_t>(head | 0x0B),
                                    static_cast<uint16_t>(value)};
         return Text(words, 3);
       }
       const uint16_t words[3] = {hw[0], static_cast<uint16_t>(head | 0x13),
                                  static_cast<uint16_t>(value >> 16)};
       return Text(words, 3);
     }},
};

class RoundTripTest : public ::testing::Test {
 protected:
  testsupport::ScopedEvaluator evaluator_;  // the values are expressions
  void SetUp() override {
    CpuFeatures = kCpuFeatureV850e;
    DisasmServices = {};  // no symbol or register annotations in the text
    DefaultRadix = 16;    // the disassembler's numbers are hexadecimal without a prefix
  }
};

TEST_F(RoundTripTest, DisassembledTextAssemblesToTheSameHalfwords) {
  std::vector<Words> reference = LoadReferenceWords();
  ASSERT_GT(reference.size(), 100000u) << "reference data missing or truncated";
  constexpr int kRows = sizeof kNotRoundTrip / sizeof kNotRoundTrip[0];
  int explained[kRows] = {};
  int round_trips = 0;
  int failures = 0;
  for (const Words& w : reference) {
    InstructionWords = {w.hw[0], w.hw[1], w.hw[2], w.hw[3], 0, 0};
    char text[kDisassemblyTextSize];
    const int length = DisassembleInstruction(kAddress, text, sizeof text);
    if (std::string(text) == "????") continue;
    const uint16_t in[4] = {w.hw[0], w.hw[1], w.hw[2], w.hw[3]};

    DisassemblyAddress = kAddress;
    const bool assembled = AssembleLine(text);
    const uint16_t out[4] = {InstructionWords.hw1, InstructionWords.hw2, InstructionWords.hw3,
                             InstructionWords.hw4};
    const std::string ours = assembled ? Text(out, AssembledLength()) : "";
    const std::string theirs = Text(in, length);
    if (ours == theirs) {
      ++round_trips;
      continue;
    }
    bool known = false;
    for (int i = 0; i < kRows && !known; ++i) {
      if (kNotRoundTrip[i].applies(in, length) && kNotRoundTrip[i].ours(in) == ours) {
        ++explained[i];
        known = true;
      }
    }
    if (!known && failures++ < 50) {
      ADD_FAILURE() << theirs << " \"" << text << "\" assembles to "
                    << (ours.empty() ? "an error" : ours);
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GT(round_trips, 100000);
  for (int i = 0; i < kRows; ++i)
    EXPECT_GT(explained[i], 0) << "no reference case shows: " << kNotRoundTrip[i].why;
}

// Every mnemonic of the tables and every operand form of each is in the round trip: each row
// of OpcodeTable is the row the disassembler matched for some reference instruction, except the
// synonyms that never win there and CTRET and DBRET, whose one code the reference's sweep of
// second halfwords does not hold; the GNU as reference covers those.
TEST_F(RoundTripTest, TheReferenceReachesEveryRowThatCanMatch) {
  std::vector<Words> reference = LoadReferenceWords();
  std::vector<const OpcodeRow*> matched;
  for (const Words& w : reference) {
    InstructionWords = {w.hw[0], w.hw[1], w.hw[2], w.hw[3], 0, 0};
    if (const OpcodeRow* row = DecodeInstructionWords(kAddress)) matched.push_back(row);
  }
  const char* unmatched[] = {"BL", "BE", "BNL", "BNE", "LD.W", "ST.W", "CTRET", "DBRET"};
  for (const OpcodeRow* table : OpcodeTable) {
    for (const OpcodeRow* row = table; row->first_mask != 0; ++row) {
      bool expected_unmatched = false;
      for (const char* name : unmatched) expected_unmatched |= std::string(row->mnemonic) == name;
      bool seen = false;
      for (const OpcodeRow* m : matched) seen |= m == row;
      EXPECT_NE(seen, expected_unmatched) << row->mnemonic << " template " << row->operand_template;
    }
  }
}

}  // namespace
