// The character a byte shows as text: the dump's ASCII column, the entry command's and the
// register command's character forms of a value. A unit of its own, using nothing, so that the
// entry and register commands that show it are not tied to the dump (dump_command.h includes it).
#pragma once
#include <cstdint>

// The character a byte shows in the ASCII column ('.' for every other byte).
char DumpCharacter(uint8_t byte);
