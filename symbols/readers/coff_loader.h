// The object reader of every tool chain but -XN: it tells the file's format by its magic
// number. An ELF file is handed over to the ELF reader with the file already open; COFF files
// are not read (a bad format).
#pragma once
#include <cstdint>

// flags: kReadSymbols (object_file.h). Result: a load result code.
int32_t LoadCoffFile(const char* name, uint16_t flags);
