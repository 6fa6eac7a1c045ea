// The debug readers' entries while none of them reads yet: the ELF sections they would read are
// recorded by the ELF reader (ElfSections), and the load goes on with the ELF symbols alone.
#include "symbols/readers/debug_readers.h"

#include "symbols/readers/load_result.h"

int32_t ReadVdebugInfo() { return kLoadSuccess; }
int32_t ReadDwarf2Info() { return kLoadSuccess; }
int32_t ReadDwarf1Info() { return kLoadSuccess; }
int32_t ReadVdebugLines() { return kLoadSuccess; }
int32_t ReadDebugLineTable() { return kLoadSuccess; }
int32_t ReadSourceInfoLines() { return kLoadSuccess; }
