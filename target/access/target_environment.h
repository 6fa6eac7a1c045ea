// The target environment: the connection at start-up and shut-down, the re-initialisation and
// reset of the target (INIT, RESET), the memory map listing (MAP) and the monitor pass-through
// ('&' lines, NC).
#pragma once
#include <cstddef>
#include <cstdint>

#include "target/access/access_facade.h"

constexpr size_t kMonitorIdTextSize = 128;
constexpr size_t kMonitorCommandBufferSize = 1040;

extern char MonitorIdText[kMonitorIdTextSize];
extern char MonitorCommandBuffer[kMonitorCommandBufferSize];

// full 0 at engine start, 1 for INIT: reconnect, registers, configuration file, PC and SP.
// Without an open connection (no OpenTarget) the engine runs without a target environment.
void InitTargetEnvironment(int full);
void ReinitTarget(int full);
void ResetTarget();
// The banner's monitor line.
void ShowMonitorIdentity();
// A line "&text" (and NC): the text to the monitor, or a "#" prompt loop without text.
void SendMonitorCommand(const char* line);

// Command handlers.
void InitCommand();
void ResetCommand();
void MapCommand();
void MonitorCommand();  // NC

// Installs the handlers of the target commands (dump, entry, block, port, register, INIT,
// RESET, MAP, NC) in the interpreter's table.
void InstallTargetCommands();
