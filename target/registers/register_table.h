// The registers the user sees: the engine's copy of the CPU registers (RegisterValues), what was
// last read from or written to the target (RegisterPreviousValues), and the 44-row table that
// names every register, its kind, its target number and its bit fields.
#pragma once
#include <cstdint>

#include "target/registers/register_facade.h"

// RegisterValues: r0-r31, PC, then system register n at 33 + n (n 0 to 20; 0-5 and 16-20 used).
constexpr int kRegisterSlotSp = 3;
constexpr int kRegisterSlotPc = 32;
constexpr int kRegisterSlotSystem = 33;

// The 45-word block of TvxReadAllReg: r0-r31, PC, EIPC, EIPSW, FEPC, FEPSW, ECR, PSW, a word
// without a register, CTPC, CTPSW, DBPC, DBPSW, CTBP.
constexpr int kRegisterBlockWords = 45;
extern uint32_t RegisterPreviousValues[kRegisterBlockWords];

enum RegisterKind : int16_t {
  kRegisterPlain = 0,
  kRegisterReadOnly = 1,
  kRegisterFields = 3,
  kRegisterReadOnlyFields = 4,
};

// A bit field: type 0 binary digits of the value under the mask, 1 the same of the high word,
// 2 and above a numbered field whose `name` points to {field name, text for 0, text for 1, ...}.
struct RegisterField {
  const void* name;
  int16_t type;
  uint32_t mask;
};

struct RegisterDescriptor {
  const char* name;
  const char* alias;  // "" when none
  int16_t kind;
  uint32_t* value;
  uint32_t* high;  // null: no register of this table has one
  int16_t target_number;
  uint32_t* previous;
  uint32_t* previous_high;
  const RegisterField* fields;  // null when the kind has none
};

constexpr int kRegisterCount = 44;
constexpr int kGeneralRegisterRows = 33;  // rows 0-32: r0-r31 and PC
constexpr int kSystemRegisterRows = 11;   // rows 33-43
extern const RegisterDescriptor RegisterTable[kRegisterCount];
extern const RegisterField PswFieldTable[];

// Bits of RegisterWindowOptions (kept in the project file, set by the Register window).
enum RegisterWindowOption : uint16_t {
  kRegisterShowDecimal = 1u << 0,
  kRegisterShowMemoryWord = 1u << 1,
  kRegisterShowSymbol = 1u << 2,
  kRegisterShowSystem = 1u << 8,
  kRegisterShowCoprocessor = 1u << 9,
  kRegisterShowExtra = 1u << 10,
  kRegisterWideValue = 1u << 12,
};
// First line of the system, numeric coprocessor and extra sections; 0xFFFF when not shown.
extern uint16_t RegisterWindowSections[3];
constexpr uint16_t kNoRegisterSection = 0xFFFF;

// "R3(sp)", "PSW(5)": the name and, when there is one, the alias in brackets.
void RegisterNameText(int row, char* text, int size);
