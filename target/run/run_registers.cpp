// Register transfers of run control through the register engine's transfer operation: only
// registers whose value differs from what the target holds travel before a run.
#include "target/run/run_registers.h"

#include "target/registers/register_engine.h"
#include "target/registers/register_table.h"

namespace {

constexpr int kWrite = 1;
constexpr int kRead = 2;

void Transfer(int item, int row) { RegisterOp(0, item, kRegisterTransfer, row); }

}  // namespace

void WriteChangedRegisters() { Transfer(kWrite, kRegisterAllRows); }

void WriteSyscallRegisters() {
  Transfer(kWrite, kRunRowPc);
  Transfer(kWrite, kRunRowR1);
  Transfer(kWrite, kRunRowR2);
}

void ReadPcRegister() { Transfer(kRead, kRunRowPc); }

void ReadSyscallRegisters() {
  Transfer(kRead, kRunRowR1);
  Transfer(kRead, kRunRowR2);
}

void ReadAllRegisters() { Transfer(kRead, kRegisterAllRows); }

uint32_t RunRegister(int row) {
  if (row < 0 || row > kRegisterSlotPc) return 0;
  return RegisterValues[row];
}

void SetRunRegister(int row, uint32_t value) {
  if (row < 0 || row > kRegisterSlotPc) return;
  RegisterValues[row] = value;
}
