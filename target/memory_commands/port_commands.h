// The port commands: PI reads I/O registers (once, over a range, or again and again until a key),
// PO writes one (once, or repeatedly with a pause between writes until a key).
#pragma once
#include <cstddef>
#include <cstdint>

void PortInput();   // PI, PIB, PIW, PID
void PortOutput();  // PO, POB, POW, POD
// The bit text of a value of `bytes` bytes: eight binary digits per byte with a blank after the
// fourth, bytes from the most significant, separated by blanks.
void FormatPortBits(uint32_t value, int bytes, char* text, size_t size);
