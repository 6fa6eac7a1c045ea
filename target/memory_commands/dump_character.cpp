// The character a byte shows as text.
#include "target/memory_commands/dump_character.h"

char DumpCharacter(uint8_t byte) {
  if ((byte >= 0x20 && byte <= 0x7E) || (byte >= 0xA0 && byte <= 0xDF))
    return static_cast<char>(byte);
  return '.';
}
