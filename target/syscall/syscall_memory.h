// Target memory as the system-call service reads and writes it: every access says whether it
// worked, so that a failed transfer is reported to the target program as a failure and never
// counted as bytes moved.
#pragma once
#include <cstdint>
#include <string>

// One byte through the driver (the link's read cache serves neighbouring bytes).
bool ReadTargetByteChecked(uint32_t address, uint8_t* value);
bool ReadTargetWordChecked(uint32_t address, uint32_t* value);
// Blocks of at most 65535 bytes.
bool ReadTargetChecked(uint32_t address, uint8_t* buffer, uint32_t length);
bool WriteTargetChecked(uint32_t address, const uint8_t* data, uint32_t length);
// A NUL-terminated file name of at most kSyscallNameSize - 1 bytes; false when it is longer,
// empty or cannot be read.
bool ReadTargetName(uint32_t address, std::string* name);
