// The register engine: one multi-operation routine, RegisterOp, serves all register work: the R
// and STAT commands, "_NAME=expression" lines, the register dialog, the Register window's lines
// and the transfers between RegisterValues and the target before a run and after a stop.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/window_records.h"
#include "target/registers/register_facade.h"
#include "target/registers/register_table.h"

// Operations of RegisterOp.
enum RegisterOperation : int {
  kRegisterFillControl = 0,  // item: dialog control; value of row index as "%08lX"
  kRegisterReadControl = 2,  // item: dialog control; its text evaluated into the row
  kRegisterParseName = 3,    // item 0 show and assign from the row named at CommandCursor, 1 assign
  kRegisterDialog = 4,       // item 0 or 256 (system section)
  kRegisterPrint = 5,        // item 0 or 256; index -1 the whole section
  kRegisterShowAssign = 6,   // item 0 ask, 1 from CommandCursor
  kRegisterTransfer = 7,     // item 0 count, 1 write, 2 read, 3 clear, 4 increment, 5 decrement
};
constexpr int kRegisterSystemItem = 256;
constexpr int kRegisterAllRows = -1;
constexpr int kSystemSectionLines = 12;

// The calls the register engine makes to the driver API; tests may put counting ones here.
struct RegisterDriverCalls {
  int32_t (*get_reg)(int32_t handle, int32_t number, uint32_t* value);
  int32_t (*set_reg)(int32_t handle, int32_t number, uint32_t value);
  int32_t (*read_all)(int32_t handle, uint32_t* registers);
};
extern RegisterDriverCalls RegisterDriver;
// Puts the driver API's own entries back.
void ResetRegisterDriver();

// The numeric coprocessor and extra register groups of NDP and token 0xDA: none on this board,
// so every operation does nothing and leaves CommandError as it is.
int FpuRegisterOp(int operation);
int ExtraRegisterOp(int operation);
