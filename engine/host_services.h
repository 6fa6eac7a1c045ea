// The engine's host services. The OS half (memory, files, time, directory, environment) is
// engine/host_os/host_os_services.h, a leaf library below the link; this half holds the services
// that print on the console, hand input to the engine or answer the window side, and so belong
// to the engine.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/host_os/host_os_services.h"
#include "engine/host_services_facade.h"

// The engine's own files in the working folder: the state file (the command history, the
// function-key texts and the expression macros between runs: engine/shell/state_file.h) and the
// memo, which the state file's load creates when it is missing.
constexpr const char* kStateFileName = "ZVNZ850UZO1C.DAT";
constexpr const char* kMemoFileName = "Memo.VN";

// Installs the engine's answer to a memory block the OS cannot give as the OS half's memory-full
// handler: an error box, then the restart point. Called at the engine's start.
void InstallEngineHostServices();

// TIME: prints the local time and the lap time since the reference point; a nonzero
// `restart` (TIME CLR) sets the reference point to now.
void PrintTimeStamp(int restart);

// SetPendingInput and the small services for the window side (FormatValueLocation,
// GetSourceModuleName, GetPcContext, GetCodeScrollPosition, BreakpointSectionText):
// engine/host_services_facade.h.

// Register-group hooks of the R and NDP commands: no extra group on this board.
int ExtraRegisterGroupHook();
int CoprocessorRegisterHook();
