// Fuzz inputs for the DWARF 1 reader and the reader of the .vdebug sections: the bytes are cut
// into the sections a reader takes (each copied into a buffer of exactly its size, so a read
// past a section is the sanitizers' to find), read with each tool chain's rules from empty
// symbol tables. Traps when a reader returns anything but a load result code or leaves the
// record builder nested. Used by the libFuzzer targets and by a bounded replay in the test run.
#pragma once
#include <cstddef>
#include <cstdint>

// Input: u16 size of ".debug", ".debug", then ".line". Returns the passes that read without an
// error.
int FuzzReadDwarf1(const uint8_t* data, size_t size);
// Input: u16 size of ".vdebug", u16 size of ".vdbstrtab", the two, then ".vline".
int FuzzReadVdebug(const uint8_t* data, size_t size);
