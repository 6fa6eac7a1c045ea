// The memory and port commands' entry in the interpreter.
#pragma once

#include "target/memory_commands/size_letter.h"

// Installs the handlers of D, E, M, F, S, C, PI and PO.
void InstallMemoryCommands();
