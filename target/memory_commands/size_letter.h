// The size letter the block and port commands read behind their keyword. A unit of its own, so
// that those commands are not tied to the installer of the memory commands (memory_commands.h
// includes it).
#pragma once
#include <cstddef>
#include <cstdint>

// The commands of this family that work in bytes, half-words and words: refused while the
// target runs (error 125); the size letter behind the keyword's first `keyword_length`
// characters is read into SizeLetter ('B' when none), and S, L, T and A are engine error 0.
// CommandCursor is left behind the letter.
uint16_t ReadByteWordDoubleSize(size_t keyword_length);
