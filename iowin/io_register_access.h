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

// The results (IoAccessResult) are among the records (iowin/defs/io_records.h).

// Size 1: ReadIoByte, 2: ReadIoHalf, 4: ReadIoWord; *value is set only when the read was done.
int ReadIoRegister(uint32_t address, uint16_t size, uint32_t* value);
// The same at a register's second address.
int ReadIoSecondAddress(uint32_t address, uint16_t size, uint32_t* value);
// The low 8, 16 or 32 bits of `value` with WriteIoByte, WriteIoHalf or WriteIoWord.
int WriteIoRegister(uint32_t address, uint32_t value, uint16_t size);
int WriteIoSecondAddress(uint32_t address, uint32_t value, uint16_t size);

// Reading the current item (a copy of its node): a register with kIoItemNoAutoRead is read only
// when `now` is set (the user's explicit read); the read goes to the second address when the
// register has one. Done: the value is the register's and no longer unknown. Not done: the
// value is marked unknown. Returns the access result (kIoAccessDone also when nothing was to be
// read).
int ReadIoItemValue(IoItemNode* node, bool now);
// Writing the current item: at its address, and at its second address when it has one;
// without one the value is read back from the address (a failed read-back marks the value
// unknown), except for a register marked N (kIoItemNoAutoRead), which a read would change: its
// value is then unknown until the user reads it. Returns the first failing write's result.
int WriteIoItemValue(IoItemNode* node);
