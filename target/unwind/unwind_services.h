// The stack unwinder as a whole: its command (K), its answers to the scope searches of the
// symbol tables (the frame whose locals they see), and the reset of its words.
//
// The unwinder lives in target/unwind: the frame state (unwind_state.h), the prologue match
// table (prologue_match.h) and reading (prologue_decode.h), the walk (backtrace_step.h), the
// back-trace lines and K (backtrace_list.h) and the Stack window's lines (stack_lines.h).
#pragma once

// Installs K in the interpreter's table and the unwinder's slots of FrameScopes (the scope at a
// PC on the call chain, its frame base, its register parameters and register values); the scope
// table's own slots keep their defaults. Called by InstallDefaultServices.
void InstallUnwinder();
