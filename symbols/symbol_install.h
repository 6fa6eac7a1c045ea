// The symbol tables' part in the engine: the hook slots of the engine, the breakpoints, the
// disassembler and the scope searches that the symbol tables serve, and the X command.
#pragma once
#include <string>

// The file name of module `module` (0-based; only its file part with -XGX); false when there is
// no such module.
bool SourceModuleFileName(int module, std::string* name);

// Fills those slots. Called from the engine's start and by test fixtures; never from a static
// constructor.
void InstallSymbolServices();
