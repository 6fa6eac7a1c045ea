// What a window reads and does of the registers: the register copy, the Register window's lines
// and edits, and the register dialog's services. The register engine implements it; the window
// side includes it through engine/window_side.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/window_records.h"

// RegisterValues: r0-r31, PC, then system register n at 33 + n (n 0 to 20).
constexpr int kRegisterValueCount = 33 + 21;
extern uint32_t RegisterValues[kRegisterValueCount];

// The PC slot of RegisterValues (the status bar's PC field shows it).
uint32_t RegisterPc();

// The Register window's options (bits in target/registers/register_table.h).
extern uint16_t RegisterWindowOptions;

// The line count; sets RegisterWindowSections from RegisterWindowOptions.
int LayoutRegisterWindow();

// The text of line `line` into buffer (at most size - 1 characters).
void FormatRegisterWindowLine(char* buffer, size_t size, int line);

// operation 0 the register dialog, 3 clear, 4 increment, 5 decrement the register on the line; a
// nonzero flag does nothing. Returns the register engine's result (0 for lines without a
// register).
int EditRegisterAtLine(int flag, int operation, int line);

// The register engine's one routine (target/registers/register_engine.h), which also serves as
// the register dialog's callback: operation 0 fills control `item` with row `index`'s value, 2
// reads it back into the row.
int RegisterOp(uintptr_t window, int item, int operation, int index);

// The register dialog's services (RegisterDialogAccess: engine/window_records.h), served by the
// dialog of the window side (nothing without one).
extern RegisterDialogAccess RegisterDialog;

// Called at target re-initialisation and after the registers were read back; does nothing on
// this board (there is no extra register group).
void ExtraRegisterRefreshHook();
