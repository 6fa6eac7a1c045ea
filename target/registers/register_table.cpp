// The register table and the register copies.
#include "target/registers/register_table.h"

#include "engine/settings/shared_buffers.h"
#include "engine/engine_printf.h"

// Stores the register values and the table that ties each register's name to its two copies and
// its target number. The copies are ordered differently: RegisterValues has a slot for each system
// register number, while RegisterPreviousValues follows the driver's block. Each row points into
// both, so code that starts from a row need not know either layout.
uint32_t RegisterValues[kRegisterValueCount] = {};
uint32_t RegisterPreviousValues[kRegisterBlockWords] = {};
uint16_t RegisterWindowOptions = 0;
uint16_t RegisterWindowSections[3] = {kNoRegisterSection, kNoRegisterSection, kNoRegisterSection};

// Each field is a single bit of type 0, printed as one binary digit. The null name ends the loop
// in PrintOneRegister and has to stay last.
const RegisterField PswFieldTable[] = {
    {"NP", 0, 0x80}, {"EP", 0, 0x40}, {"ID", 0, 0x20}, {"SAT", 0, 0x10}, {"C", 0, 0x08},
    {"O", 0, 0x04},  {"S", 0, 0x02},  {"Z", 0, 0x01},  {nullptr, 0, 0},
};

namespace {

// A general register r<n>: value slot n, target number n, block word n.
constexpr RegisterDescriptor General(const char* name, const char* alias, int n) {
  // One number serves as slot, target number and block word, because the general registers come
  // first in all three orders. Only r0 is read-only.
  return {name,
          alias,
          n == 0 ? kRegisterReadOnly : kRegisterPlain,
          &RegisterValues[n],
          nullptr,
          static_cast<int16_t>(n),
          &RegisterPreviousValues[n],
          nullptr,
          nullptr};
}

// System register `number` (its alias), kept in block word `word`.
constexpr RegisterDescriptor System(const char* name, const char* alias, int16_t kind, int number,
                                    int word, const RegisterField* fields) {
  // The target number equals the value slot, but the block word is given separately because the
  // block leaves out unused numbers. PSW (5) has 38 for all three; CTPC (16) has slot and target
  // number 49 but block word 40.
  return {name,
          alias,
          kind,
          &RegisterValues[kRegisterSlotSystem + number],
          nullptr,
          static_cast<int16_t>(kRegisterSlotSystem + number),
          &RegisterPreviousValues[word],
          nullptr,
          fields};
}

}  // namespace

// Row order carries meaning: ParseName stops at row 32, PC, and the system section counts its
// entries from row 33. A new system row also needs larger row counts and section height. The
// numeric aliases let a system register be named by its number, as in STAT 5 for PSW.
const RegisterDescriptor RegisterTable[kRegisterCount] = {
    General("R0", "", 0),
    General("R1", "", 1),
    General("R2", "hp", 2),
    General("R3", "sp", 3),
    General("R4", "gp", 4),
    General("R5", "tp", 5),
    General("R6", "", 6),
    General("R7", "", 7),
    General("R8", "", 8),
    General("R9", "", 9),
    General("R10", "", 10),
    General("R11", "", 11),
    General("R12", "", 12),
    General("R13", "", 13),
    General("R14", "", 14),
    General("R15", "", 15),
    General("R16", "", 16),
    General("R17", "", 17),
    General("R18", "", 18),
    General("R19", "", 19),
    General("R20", "", 20),
    General("R21", "", 21),
    General("R22", "", 22),
    General("R23", "", 23),
    General("R24", "", 24),
    General("R25", "", 25),
    General("R26", "", 26),
    General("R27", "", 27),
    General("R28", "", 28),
    General("R29", "", 29),
    General("R30", "ep", 30),
    General("R31", "lp", 31),
    {"PC", "", kRegisterPlain, &RegisterValues[kRegisterSlotPc], nullptr, kRegisterSlotPc,
     &RegisterPreviousValues[32], nullptr, nullptr},
    System("EIPC", "0", kRegisterPlain, 0, 33, nullptr),
    System("EIPSW", "1", kRegisterFields, 1, 34, PswFieldTable),
    System("FEPC", "2", kRegisterPlain, 2, 35, nullptr),
    System("FEPSW", "3", kRegisterFields, 3, 36, PswFieldTable),
    System("ECR", "4", kRegisterReadOnly, 4, 37, nullptr),
    System("PSW", "5", kRegisterFields, 5, 38, PswFieldTable),
    System("CTPC", "16", kRegisterPlain, 16, 40, nullptr),
    System("CTPSW", "17", kRegisterFields, 17, 41, PswFieldTable),
    System("DBPC", "18", kRegisterPlain, 18, 42, nullptr),
    System("DBPSW", "19", kRegisterPlain, 19, 43, nullptr),
    System("CTBP", "20", kRegisterPlain, 20, 44, nullptr),
};

void RegisterNameText(int row, char* text, int size) {
  const RegisterDescriptor& r = RegisterTable[row];
  // Tests the first character, so a row without an alias needs an empty string, never null;
  // FindRegisterRow relies on the same.
  if (r.alias[0])
    EngineSprintf(text, static_cast<size_t>(size), "%s(%s)", r.name, r.alias);
  else
    EngineSprintf(text, static_cast<size_t>(size), "%s", r.name);
}

// Gives the engine's copy without asking the target, so it includes an edit not yet sent.
uint32_t RegisterPc() { return RegisterValues[kRegisterSlotPc]; }
