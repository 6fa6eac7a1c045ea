// The connection options of the command tail: which line the driver opens (LinkPort, LinkBaud)
// and whether the link log is written.
#pragma once
#include <cstdint>

// Reads the upper-cased option text in TextExchangeBuffer: -BPS s, -COM[D]d:s, -ISA:xyz,
// -LOG, -LPTn, -PCI; other options are skipped. 0 done, 1 a bad connection option
// (CommandError := 1, parsing stops there), -1 a word that does not begin with '-'.
int ParsePortOptions();
// The same on a given text (upper-cased into FileIoBuffer first).
int ParsePortOptionText(const char* text);
// A line speed as the options write it: 0 to 3 (96, 192, 384, 1152), the speed / 100, or the
// speed in bits per second; false for any other value.
bool LineSpeedCode(uint32_t value, uint16_t* code);
