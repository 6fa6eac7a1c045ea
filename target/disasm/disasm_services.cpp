// The disassembler's service slots: target memory and the register copy, absent until the
// composition root installs the target's (kTargetDisasmServices, disasm_target.cpp).
#include "target/disasm/disasm_services.h"

DisassemblerServices DisasmServices = {};
