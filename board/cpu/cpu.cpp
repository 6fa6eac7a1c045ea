// Placeholder: replaced by the CPU.
#include "board/cpu/cpu.h"
