// The run-control command ESC and the commands BH, ENV and token 0xE8, which call the settings
// hooks (target/run/settings_hooks.h, included here). TG, TS, TRG and TRC belong to the trace
// switch (target/trace/trace_switch.h).
#pragma once
#include <cstdint>

#include "target/run/settings_hooks.h"

// Commands.
void EscCommand();
void HardwareBreakCommand();  // BH
void EnvironmentCommand();    // ENV
void EmulationRomCommand();   // token 0xE8

// Installs ESC, BH, ENV and 0xE8 in the interpreter's table.
void InstallRunCommands();
