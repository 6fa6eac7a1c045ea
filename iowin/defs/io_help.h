// Help texts of the I/O definition file, read straight from the preprocessed text: an item's or
// field's help position is the offset of its first help string, and the help window reads the
// strings one line at a time.
#pragma once
#include <cstddef>
#include <cstdint>

#include "iowin/defs/io_definitions_facade.h"

// SeekIoHelp and NextIoHelpLine, the help strings a line at a time:
// iowin/defs/io_definitions_facade.h.
