// Placeholder: replaced by the board's address space.
#include "board/cpu/memory.h"
