// The successors of one instruction for a single step: a table over every control-transfer
// form, and a differential check against the board's CPU, whose next PC after one instruction
// must always be one of the decoded targets.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "board/cpu/cpu.h"
#include "board/cpu/memory.h"
#include "target/link/link_breaks.h"
#include "target/link/link_state.h"

namespace {

// Checks DecodeStepTargets in two ways. The table tests build instruction words with the encoders
// below, run them through a Machine with hand-set registers and memory, and compare the whole
// target list, order included. The random test gives the decoder a copy of the board CPU's
// registers and the CPU's own memory, lets the CPU execute one instruction, and looks for its new
// PC among the targets. That second check does not notice surplus targets, so the exact lists rest
// on the table.
constexpr uint32_t kPc = 0x00100100;

// Register slots laid out as the decoder expects them: general registers first, then the PC slot
// and the system registers from kLinkSystemSlotBase. Everything starts at zero, so a test sets
// just the registers its instructions use.
struct Machine {
  uint32_t slots[kLinkRegisterSlots] = {};
  std::map<uint32_t, uint32_t> memory;  // address -> half-word or word, by the size asked
  std::vector<uint32_t> reads;

  uint32_t& r(int n) { return slots[n]; }
  uint32_t& sr(int n) { return slots[kLinkSystemSlotBase + n]; }

  // Memory callback for the decoder, with the Machine as its context. The lookup is by exact
  // address: a word stored at one address is not found by a half-word read two bytes further on.
  // Addresses that were not set read as zero.
  static bool Read(void* context, uint32_t address, uint32_t size, uint32_t* value) {
    auto* m = static_cast<Machine*>(context);
    m->reads.push_back(address);
    auto it = m->memory.find(address);
    *value = it == m->memory.end() ? 0 : it->second;
    // A half-word is handed over zero-extended, so the sign of a SWITCH table entry such as 0xFFF0
    // is left to the decoder.
    if (size == 2) *value &= 0xFFFF;
    return true;
  }

  // Puts kPc in the PC slot, decodes, and copies the first set.count targets in the decoder's
  // order. A conditional branch must therefore list the taken address before the fall-through one.
  std::vector<uint32_t> Targets(uint32_t instruction) {
    slots[kLinkPcSlot] = kPc;
    const StepTargetSet set = DecodeStepTargets(kPc, instruction, slots, Read, this);
    return std::vector<uint32_t>(set.target, set.target + set.count);
  }
};

// Packs two half-words as they lie in little-endian memory: the first one, which holds the opcode,
// goes in the low 16 bits.
uint32_t Word(uint32_t h, uint32_t h2 = 0) { return h | h2 << 16; }
// A 9-bit even displacement from random bits.
uint32_t Sext9(uint32_t v) {
  // Flipping the sign bit and subtracting it extends the sign: 0x1FE becomes 0x0FE - 0x100 = -2,
  // while 0x0FE becomes 0x1FE - 0x100 = 254.
  v &= 0x1FE;
  return (v ^ 0x100) - 0x100;
}
// Bcond with condition `cond` and an even displacement of -256 to 254.
uint32_t Bcond(uint32_t cond, int32_t disp) {
  // The displacement is split: bits 8 to 4 go to the top of the half-word, bits 3 to 1 to bits 6
  // to 4. For -8, d is 0x1F8, the two parts are 0x1F and 4, and condition 10 gives 0xFDCA.
  const uint32_t d = static_cast<uint32_t>(disp) & 0x1FF;
  return ((d >> 4) & 0x1F) << 11 | 0x580 | ((d >> 1) & 7) << 4 | cond;
}
// JR / JARL with an even 22-bit displacement.
uint32_t Jarl(uint32_t reg2, int32_t disp) {
  // The upper six displacement bits go into the first half-word and the lower 16 into the second;
  // reg2 = 0 makes it a JR. For -0x200000, d is 0x200000, so the first half-word gets 0x20 and the
  // second is 0.
  const uint32_t d = static_cast<uint32_t>(disp) & 0x3FFFFE;
  return Word(reg2 << 11 | 0x780 | (d >> 16), d & 0xFFFF);
}
// DISPOSE imm5, list (bits of the instruction word), [jump].
uint32_t Dispose(uint32_t imm5, uint32_t list_bits, uint32_t jump) {
  // imm5 counts words to skip on the stack, so 2 moves sp by 8 bytes before the list is loaded.
  // The jump register sits in the low five bits of the second half-word, and 0 there means no
  // jump.
  return (0x0640 | imm5 << 1) | list_bits | jump << 16;
}
// Bit positions in the whole 32-bit instruction: r30 is alone in bit 0, the others lie in the
// second half-word.
constexpr uint32_t kListR31 = 1u << 21, kListR30 = 1u << 0, kListR29 = 1u << 22,
                   kListR20 = 1u << 27;

TEST(StepTargetsTest, EveryControlTransferForm) {
  struct Case {
    const char* name;
    uint32_t instruction;
    std::vector<uint32_t> targets;
  };
  // One machine serves all the cases, as decoding changes none of the registers or memory set
  // here.
  Machine m;
  m.r(3) = 0x004F0000;  // SP
  m.r(5) = 0x00123457;  // odd: JMP clears bit 0
  m.r(7) = 3;           // SWITCH index
  m.r(10) = 0x00200000;
  m.sr(kSysCtbp) = 0x00300000;
  m.sr(kSysCtpc) = 0x00301234;
  m.sr(kSysEipc) = 0x00401000;
  m.sr(kSysFepc) = 0x00402000;
  m.sr(kSysDbpc) = 0x00403000;
  // The table starts behind the two-byte SWITCH, and index 3 picks its fourth half-word. The entry
  // counts half-words, so -16 leads to kPc + 2 - 32.
  m.memory[kPc + 2 + 2 * 3] = 0xFFF0;         // SWITCH table entry: -16
  // CALLT reads its half-word at CTBP + 10 and adds it to CTBP, giving 0x00300800.
  m.memory[0x00300000 + 2 * 5] = 0x0800;      // CALLT 5
  m.memory[0x004F0000 + 8] = 0x00500000;      // DISPOSE 2, {lp}: the word for lp
  m.memory[0x004F0000 + 8 + 4] = 0x00600000;  // ... and for r29 behind it

  // Several cases come in pairs that share an opcode field and differ in reg2, where zero and
  // non-zero select different instructions. For DISPOSE, a listed jump register takes its value
  // from the stack and an unlisted one from its slot, which is zero for r29. A jump through sp
  // uses the final value: 8 bytes skipped plus two words loaded make 16.
  const Case cases[] = {
      {"NOP", 0x0000, {kPc + 2}},
      {"MOV reg", Word(5 << 11 | 6), {kPc + 2}},
      {"SLD.W", Word(5 << 11 | 0x500 | 4), {kPc + 2}},
      {"BR", Bcond(5, -64), {kPc - 64}},
      {"BNE back", Bcond(10, -8), {kPc - 8, kPc + 2}},
      {"BZ forward", Bcond(2, 254), {kPc + 254, kPc + 2}},
      {"BZ +2 plants once", Bcond(2, 2), {kPc + 2}},
      {"JR", Jarl(0, 0x1FFFFE), {kPc + 0x1FFFFE}},
      {"JARL back", Jarl(31, -0x200000), {kPc - 0x200000}},
      {"JMP [r5]", Word(0x0065), {0x00123456}},
      {"SWITCH r7", Word(0x0047), {kPc + 2 - 32}},
      {"DIVH (op 2, reg2 != 0)", Word(6 << 11 | 0x0047), {kPc + 2}},
      {"CALLT 5", Word(0x0205), {0x00300800}},
      {"MOV imm5 (op 16, reg2 != 0)", Word(4 << 11 | 0x0205), {kPc + 2}},
      {"MOV imm32", Word(0x0620 | 9, 0x1234), {kPc + 6}},
      {"MOVEA", Word(9 << 11 | 0x0620 | 9, 0x1234), {kPc + 4}},
      {"LD.W", Word(9 << 11 | 0x0720 | 3, 0x0011), {kPc + 4}},
      {"DISPOSE without jump", Dispose(2, kListR31, 0), {kPc + 4}},
      {"DISPOSE [lp] from the stack", Dispose(2, kListR31 | kListR20, 31), {0x00500000}},
      {"DISPOSE [r29] behind lp", Dispose(2, kListR31 | kListR29, 29), {0x00600000}},
      {"DISPOSE [r29] not listed", Dispose(2, kListR31 | kListR30, 29), {0}},
      {"DISPOSE [r10]", Dispose(2, kListR31, 10), {0x00200000}},
      {"DISPOSE [sp] goes to the new sp", Dispose(2, kListR31 | kListR29, 3), {0x004F0000 + 16}},
      {"PREPARE", Word(0x0780 | 4, 0x0001 | 1 << 5), {kPc + 4}},
      {"PREPARE sp", Word(0x0780 | 4, 0x0003), {kPc + 4}},
      {"PREPARE imm16", Word(0x0780 | 4, 0x000B), {kPc + 6}},
      {"PREPARE imm16 high", Word(0x0780 | 4, 0x0013), {kPc + 6}},
      {"PREPARE imm32", Word(0x0780 | 4, 0x001B), {kPc + 8}},
      {"LD.BU (op 61, reg2 != 0)", Word(8 << 11 | 0x07A0 | 3, 0x0011), {kPc + 4}},
      {"CTRET", 0x014407E0, {0x00301234}},
      {"DBRET", 0x014607E0, {0x00403000}},
      {"HALT", 0x012007E0, {kPc + 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(m.Targets(c.instruction), c.targets);
  }
}

// The case with both bits set fixes the order of the tests: a decoder looking at NP first would
// answer 0x00402000.
TEST(StepTargetsTest, RetiReturnsAsThePswSays) {
  struct Case {
    uint32_t psw;
    uint32_t target;
  } cases[] = {
      {0x00, 0x00401000},  // neither: EIPC
      {0x80, 0x00402000},  // NP: FEPC
      {0x40, 0x00401000},  // EP: EIPC
      {0xC0, 0x00401000},  // EP wins over NP
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.psw);
    Machine m;
    m.sr(kSysEipc) = 0x00401000;
    m.sr(kSysFepc) = 0x00402000;
    m.sr(kSysPsw) = c.psw;
    EXPECT_EQ(m.Targets(0x014007E0), std::vector<uint32_t>{c.target});
  }
}

// Instructions biased towards the control transfers, with random fields.
uint32_t RandomInstruction(std::mt19937& rng) {
  std::uniform_int_distribution<uint32_t> any;
  const uint32_t x = any(rng);
  const uint32_t y = any(rng);
  // Nine of the 14 values build a chosen form and the other five take y as it is. Purely random
  // words would hardly ever hit the fixed 32-bit encodings of the return instructions.
  switch (x % 14) {
    case 0: return Bcond(y & 0xF, static_cast<int32_t>(Sext9(y >> 4)));
    case 1: return Jarl(y & 0x1F, static_cast<int32_t>((y >> 5) & 0x3FFFFE) - 0x200000);
    case 2: return Word(0x0060 | (y & 0x1F));  // JMP
    case 3: return Word(0x0040 | (y & 0x1F));  // SWITCH
    case 4: return Word(0x0200 | (y & 0x3F));  // CALLT
    case 5: return (y & 1) ? 0x014407E0 : ((y & 2) ? 0x014007E0 : 0x014607E0);
    // The immediate, the register list and the jump register come from separate bits of y, so they
    // vary independently.
    case 6: return (0x0640 | (y & 0x3F)) | (y & 0xFFE00000) | ((y >> 8) & 0x1F) << 16;  // DISPOSE
    case 7: {                                                                           // PREPARE
      // The low five bits of the second half-word select the PREPARE form and with it a length of
      // 4, 6 or 8 bytes, as in the table above.
      static const uint32_t kForms[] = {0x01, 0x03, 0x0B, 0x13, 0x1B};
      return (0x0780 | (y & 0x3F)) | (y & 0xFFE00000) | kForms[(y >> 6) % 5] << 16;
    }
    // Holds just the lower half of the immediate; the upper half is whatever the test writes at pc
    // + 4.
    case 8: return Word(0x0620 | (y & 0x1F), y >> 16);  // MOV imm32
    default: return y;                                  // anything
  }
}

TEST(StepTargetsTest, TheCpusNextPcIsAlwaysAmongTheTargets) {
  // A fixed seed, so that a failing round comes back on the next run.
  std::mt19937 rng(20240601);
  std::uniform_int_distribution<uint32_t> any;
  vboard::BoardMemory memory;
  vboard::V850Cpu cpu(memory);
  struct MemoryReader {
    static bool Read(void* context, uint32_t address, uint32_t size, uint32_t* value) {
      auto* mem = static_cast<vboard::BoardMemory*>(context);
      *value = size == 2 ? mem->Read16(address) : mem->Read32(address);
      return true;
    }
  };
  int checked = 0;
  std::set<uint32_t> ops_seen;
  for (int round = 0; round < 100000; ++round) {
    // Fresh random state: registers pointing into RAM half of the time, so that the table and
    // stack reads find data.
    vboard::CpuRegisters& regs = cpu.regs();
    cpu.Reset(0);
    for (int i = 1; i < 32; ++i) {
      const uint32_t v = any(rng);
      // Bit 0 makes the choice and is then shifted out, so it has no influence on the address. The
      // result lies in 0x00100000 to 0x001EFFFF.
      regs.r[i] = (v & 1) ? 0x00100000 + (v >> 12) % 0x000F0000 : v;
    }
    for (int n : {kSysEipc, kSysEipsw, kSysFepc, kSysFepsw, kSysCtpc, kSysCtpsw, kSysDbpc,
                  kSysDbpsw, kSysCtbp})
      regs.sr[n] = (any(rng) & 1) ? 0x00100000 + any(rng) % 0x000F0000 : any(rng);
    // Random low PSW bits vary both the branch conditions and the NP and EP bits that steer RETI.
    regs.sr[kSysPsw] = any(rng) & 0xFF;
    const uint32_t pc = 0x00100000 + (any(rng) % 0x00080000 & ~1u);
    regs.pc = pc;
    const uint32_t instruction = RandomInstruction(rng);
    // Random data where tables and stacks may point, then the instruction over it.
    for (int i = 0; i < 64; ++i) memory.Write32(0x00100000 + any(rng) % 0x000F0000, any(rng));
    for (int i = 1; i < 32; ++i) memory.Write32(regs.r[i] & ~3u, any(rng));
    // Written after the random data, which could otherwise land on the instruction.
    memory.Write32(pc, instruction);
    memory.Write32(pc + 4, any(rng));

    uint32_t slots[kLinkRegisterSlots] = {};
    for (int i = 0; i < 32; ++i) slots[i] = regs.r[i];
    slots[0] = 0;
    slots[kLinkPcSlot] = pc;
    for (int i = 0; i < 32; ++i) slots[kLinkSystemSlotBase + i] = regs.sr[i];
    // Decoding has to come before the CPU runs, since the instruction may change the registers and
    // stack words that the targets are worked out from.
    const StepTargetSet set =
        DecodeStepTargets(pc, instruction, slots, MemoryReader::Read, &memory);

    const vboard::RunResult result = cpu.Run(1);
    // Rounds that raise an event or do not complete one instruction have no next PC to compare.
    if (result.event != vboard::CpuEvent::kNone || result.executed != 1) continue;
    const uint32_t next = cpu.regs().pc;
    ++checked;
    ops_seen.insert((instruction >> 5) & 0x3F);
    bool found = false;
    for (int i = 0; i < set.count; ++i) found |= set.target[i] == next;
    ASSERT_TRUE(found) << std::hex << "instruction " << instruction << " at " << pc << " went to "
                       << next << "; targets " << set.target[0] << " "
                       << (set.count > 1 ? set.target[1] : 0);
  }
  // Keeps the test from passing on skipped rounds: over half must have been compared, covering
  // more than 50 of the 64 values of the opcode field.
  EXPECT_GT(checked, 50000);
  EXPECT_GT(ops_seen.size(), 50u);
}

}  // namespace
