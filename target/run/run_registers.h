// The register transfers of run control, over the register engine: before a run every changed
// register goes to the target (after a served system call only PC, r1 and r2), and after a stop
// the registers come back.
#pragma once
#include <cstdint>

// Register engine rows used here.
inline constexpr int kRunRowR1 = 1;
inline constexpr int kRunRowR2 = 2;
inline constexpr int kRunRowPc = 32;

void WriteChangedRegisters();
void WriteSyscallRegisters();  // PC, r1, r2
void ReadPcRegister();
void ReadSyscallRegisters();  // r1, r2
void ReadAllRegisters();

// The engine's copy.
uint32_t RunRegister(int row);
void SetRunRegister(int row, uint32_t value);
