// Cross-check of the line assembler against GNU as (v850-elf, -mv850e) from the committed
// reference data that tools/asm_golden/gen_asm_golden.py builds: every mnemonic and operand form,
// the ends of the value ranges, register aliases and system registers, each line written in the
// debugger's syntax and in GNU as syntax, compared halfword for halfword. The lines where the
// two deliberately differ are in assembler_test.cpp (DeliberateDifferencesFromGnuAs).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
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

struct ReferenceCase {
  uint32_t address;
  std::string ours;
  std::string gnu_as;
  std::string halfwords;
};

std::vector<ReferenceCase> LoadReference() {
  // The live check (label "toolchain") points the test at a freshly generated reference.
  const char* path = std::getenv("VANTREL_ASM_REFERENCE");
  std::ifstream in(path ? path : VANTREL_SOURCE_DIR "/tests/fixtures/asm/gas_v850e.txt");
  std::vector<ReferenceCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream fields(line);
    ReferenceCase c;
    std::string address;
    std::getline(fields, address, '\t');
    std::getline(fields, c.ours, '\t');
    std::getline(fields, c.gnu_as, '\t');
    std::getline(fields, c.halfwords);
    c.address = static_cast<uint32_t>(std::stoul(address, nullptr, 16));
    cases.push_back(c);
  }
  return cases;
}

std::string AssembledText() {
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

class GnuAsReferenceTest : public ::testing::Test {
 protected:
  testsupport::ScopedEvaluator evaluator_;  // the values are expressions
  void SetUp() override {
    CpuFeatures = kCpuFeatureV850e;
    DisasmServices = {};
    DefaultRadix = 16;
  }
};

TEST_F(GnuAsReferenceTest, AssemblesEveryLineAsGnuAsDoes) {
  std::vector<ReferenceCase> cases = LoadReference();
  ASSERT_GT(cases.size(), 150u) << "reference data missing or truncated";
  std::set<std::string> mnemonics;
  for (const ReferenceCase& c : cases) {
    DisassemblyAddress = c.address;
    EXPECT_TRUE(AssembleLine(c.ours.c_str())) << c.ours << " (GNU as: " << c.gnu_as << ")";
    EXPECT_EQ(AssembledText(), c.halfwords) << c.ours << " (GNU as: " << c.gnu_as << ")";
    mnemonics.insert(c.gnu_as.substr(0, c.gnu_as.find(' ')));
  }
  // Every mnemonic of the tables is in the reference.
  for (const OpcodeRow* table : OpcodeTable) {
    for (const OpcodeRow* row = table; row->first_mask != 0; ++row) {
      std::string name = row->mnemonic;
      for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      EXPECT_TRUE(mnemonics.count(name)) << name << " is not in the GNU as reference";
    }
  }
}

}  // namespace
