// The memory and port commands' entry in the interpreter.
#pragma once

// Installs the handlers of D, E, M, F, S, C, PI and PO.
void InstallMemoryCommands();
