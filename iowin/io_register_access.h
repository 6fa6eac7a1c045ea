// Reading and writing the registers of the I/O register database through the target access
// layer's sized I/O operations, and the current item's read and write of the I/O window.
//
// Every access reports whether it happened: a read while the target runs, one the driver
// refuses or fails, or one aborted by an engine error hands back no value (the item's value is
// then marked unknown and shown as question marks, never as stale bytes), and a write that does
// not reach the target is reported as failed, so that the window keeps its modified mark.
#pragma once
#include <cstdint>

#include "iowin/defs/io_records.h"
#include "iowin/io_database_facade.h"

// The results (IoAccessResult) are among the records (iowin/defs/io_records.h).

// Size 1: ReadIoByte, 2: ReadIoHalf, 4: ReadIoWord; *value is set only when the read was done.
int ReadIoRegister(uint32_t address, uint16_t size, uint32_t* value);
// The same at a register's second address.
int ReadIoSecondAddress(uint32_t address, uint16_t size, uint32_t* value);
// The low 8, 16 or 32 bits of `value` with WriteIoByte, WriteIoHalf or WriteIoWord.
int WriteIoRegister(uint32_t address, uint32_t value, uint16_t size);
int WriteIoSecondAddress(uint32_t address, uint32_t value, uint16_t size);

// The current item's read and write (ReadIoItemValue, WriteIoItemValue):
// iowin/io_database_facade.h.
