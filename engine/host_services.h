// The engine's host services. The OS half (memory, files, time, directory, environment) is
// engine/host_os/host_os_services.h, a leaf library below the link; this half holds the services
// that print on the console, hand input to the engine or answer the window side, and so belong
// to the engine.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/host_os/host_os_services.h"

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

// Copies at most 1023 characters into PendingInputBuffer; with `activate` the engine then reads
// them as typed keys.
void SetPendingInput(const char* text, int activate);

// Small services for the window side.
// "(name)" for a value in a register, else "(@%08lx)" with its address.
void FormatValueLocation(char* buffer, size_t size);
// The file name of source module n, its last path component with -XGX; "" when none.
void GetSourceModuleName(int module, char* buffer, size_t size);
// Kind 0 the function, 1 the module holding the PC: the name goes into MessageText and
// range receives {start, size}. 1, or 0 when nothing holds the PC.
int GetPcContext(int kind, uint32_t range[2]);
// The code pane's scroll position in per mille.
uint16_t GetCodeScrollPosition();
// With a text: keeps a copy as the saved breakpoint text and returns it. Without: the saved
// text, built from the breakpoint list.
const char* BreakpointSectionText(const char* text);

// Register-group hooks of the R and NDP commands: no extra group on this board.
int ExtraRegisterGroupHook();
int CoprocessorRegisterHook();
