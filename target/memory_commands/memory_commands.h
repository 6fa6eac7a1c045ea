// The memory and port commands' entry in the interpreter.
#pragma once

#include <cstddef>
#include <cstdint>

// Installs the handlers of D, E, M, F, S, C, PI and PO.
void InstallMemoryCommands();

// The commands of this family that work in bytes, half-words and words: refused while the
// target runs (error 125); the size letter behind the keyword's first `keyword_length`
// characters is read into SizeLetter ('B' when none), and S, L, T and A are engine error 0.
// CommandCursor is left behind the letter.
uint16_t ReadByteWordDoubleSize(size_t keyword_length);
