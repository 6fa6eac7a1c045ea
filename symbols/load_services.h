// The load commands' part in the engine: what the engine's start installs and resets. The
// commands themselves are in load_command.h.
#pragma once

// The load commands in the interpreter's table and the window side's load; the object files,
// the download sink (the target's memory) and the progress display for the readers. Called by
// the composition root; never from a static constructor.
void InstallLoadCommands();
// Every word of the load commands, the progress and the readers back to its start.
void ResetLoadCommands();

// The memory-image commands RD and WR (memory_images.cpp), installed and reset with the load
// commands.
void InstallMemoryImageCommands();
void ResetMemoryImages();
