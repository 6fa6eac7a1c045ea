// The A command: assembles V850 instructions line by line into target memory, with labels,
// symbol definitions, a new origin and halfword/word data lines.
#pragma once
#include <cstdint>

// Where the next A line goes; kept between A commands.
extern uint32_t AssemblyAddress;

// A [address] (token 0xA0).
void AssembleCommand();

// Installs the handler of A.
void InstallAssemblerCommands();
