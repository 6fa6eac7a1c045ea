// The run-control commands ESC, TG and TS, the settings hooks behind BH, TRG, TRC, ENV and
// token 0xE8, and the trace switch words they share with the trace display.
//
// This board has no hardware-break, trace or emulation-ROM settings: the hooks refuse when a
// command calls them (engine error 34) and do nothing otherwise.
#pragma once
#include <cstdint>

#include "target/run/run_control.h"

// TraceGoState: 1 after a TS during a background run, 0 after TG and at every start of a run.
inline uint16_t& TraceGoState = RunControl.TraceGoState;
// The high byte of the history display mode; bit 4 refuses TD, TG, TS, TRC and TRG.
inline uint16_t& TraceFeature = RunControl.TraceFeature;
inline constexpr uint16_t kTraceFeatureOff = 0x10;

// Hook kinds.
inline constexpr int kHookFromCommand = 3;      // the command: engine error 34
inline constexpr int kHookBreakWindowKey = 4;   // the Break window's hardware-break key
inline constexpr int kHookBreakWindowLine = 5;  // a Break window line after the user breakpoints
inline constexpr int kHookBeforeGo = 6;         // before each go

// The settings hooks. Return 1; kind 3 reports engine error 34 (and aborts the command).
int HardwareBreakHook(int kind, int index);
int TraceAddressHook(int kind);
int TraceModeHook(int kind);
int CpuEnvironmentHook(int kind);
int EmulationRomHook(int kind);

// The trace switches of TG and TS and of the runs.
void StartTrace();
void StopTrace();

// Commands.
void EscCommand();
void TraceGoCommand();         // TG
void TraceStopCommand();       // TS
void HardwareBreakCommand();   // BH
void TraceTriggerCommand();    // TRG
void TraceConditionCommand();  // TRC
void EnvironmentCommand();     // ENV
void EmulationRomCommand();    // token 0xE8

// Installs ESC, TG, TS, BH, TRG, TRC, ENV and 0xE8 in the interpreter's table.
void InstallRunCommands();
