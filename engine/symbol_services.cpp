// The symbol side's extension table and its defaults: what the engine sees with no program
// loaded and no symbol tables.
#include "engine/symbol_services.h"

#include <cstdio>

#include "engine/console_output.h"
#include "engine/messages.h"

namespace {

void Nothing() {}
void NothingText(const char*) {}
// -1 tells the caller that there is no storage, apart from 1 for a bad value and 3 for a full
// table.
int NoSymbolStorage(const char*, uint32_t, bool) { return -1; }
// 0 ends the walk at once; neither the name buffer nor the index is written.
int NoSymbols(const char*, char*, size_t, int, uint32_t*) { return 0; }
const char* NoLabel(uint32_t, bool) { return nullptr; }
// The outputs stay unwritten on false, here and in the lookups below, so a caller must test the
// result before reading them.
bool NoLine(uint32_t, uint16_t*, const char**, uint16_t*) { return false; }
bool NoFunction(uint32_t, const char**, uint32_t*) { return false; }
uint32_t NoPosition(uint32_t) { return 0; }
bool DropUnderscores() { return false; }
bool NoGlobal(uint32_t, DisasmSymbol*) { return false; }
bool NoStatic(uint32_t, uint32_t, DisasmSymbol*) { return false; }
bool NoLocal(uint32_t, uint32_t, uint16_t, DisasmSymbol*) { return false; }

// The label without the symbol tables' own form: the name, then "+" and the offset.
void PlainAddressLabel(const DisasmSymbol& symbol, uint32_t offset, char* label, size_t size) {
  // Without room for even the NUL, the label is left untouched.
  if (size == 0) return;
  // Name "main" with offset 28 gives "main+1C", with offset 0 just "main". snprintf cuts a longer
  // label to size - 1 characters and still ends it with a NUL.
  if (offset)
    std::snprintf(label, size, "%s+%X", symbol.name, offset);
  else
    std::snprintf(label, size, "%s", symbol.name);
}

bool NoModule(int, std::string*) { return false; }
bool NoPcContext(int, std::string*, uint32_t*, uint32_t*) { return false; }
// False means the value lives at an address, so the address gets a defined 0 and the register
// number is not written.
bool NoValueRegister(int*, uint32_t* address) {
  *address = 0;
  return false;
}
const char* NoRegisterName(int) { return nullptr; }
uint32_t NoEvaluator(const char**) {
  // The returned 0 could pass for a real value; this flag is what marks the argument as bad. The
  // cursor does not move.
  CommandError = 1;
  return 0;
}
// Unlike NoEvaluator, it reports failure only by its result and leaves CommandError alone.
bool NoWholeText(const char*, uint32_t* value) {
  *value = 0;
  return false;
}
// Nonzero makes HandleWindowCommand post kStatusCannotWatch.
int RefuseText(const char*) { return 1; }
bool NoSourceText(const char*, uint32_t, char*, size_t) { return false; }
bool NoValuePrinter(uint32_t, uint16_t) { return false; }
// An empty literal rather than null, so the result can be read as text and stays valid.
const char* NoFrameLabel(uint32_t, uint32_t, bool, uint32_t) { return ""; }

}  // namespace

extern const SymbolServices kNoSymbols;
constexpr SymbolServices kNoSymbols = {
    .InitSymbolStorage = Nothing,
    .SetUserSymbol = NoSymbolStorage,
    .UpdateSymbolOrder = Nothing,
    .SearchSymbolNames = NoSymbols,
    .SymbolLabelForAddress = NoLabel,
    .SourceLineAt = NoLine,
    .FunctionAt = NoFunction,
    .SourcePositionAt = NoPosition,
    .NamesKeepUnderscores = DropUnderscores,
    .NearestGlobalSymbol = NoGlobal,
    .StaticVariableAt = NoStatic,
    .LocalVariable = NoLocal,
    .FormatAddressLabel = PlainAddressLabel,
    .FrameLabel = NoFrameLabel,
    .SourceModuleFileName = NoModule,
    .PcContextRange = NoPcContext,
    .BeginCommandLine = Nothing,
    .EndOutputCapture = Nothing,
    .LastValueInRegister = NoValueRegister,
    .RegisterNameOf = NoRegisterName,
    .EvaluateAtCursor = NoEvaluator,
    .EvaluateWholeText = NoWholeText,
    .PrintScopeParameters = NoValuePrinter,
    .CloseSourceReaderFile = Nothing,
    .SourceLineText = NoSourceText,
    .InspectText = NothingText,
    .AddWatchText = RefuseText,
    .DeleteWatches = NothingText,
    .LoadProgram = NothingText,
};

SymbolServices Symbols = kNoSymbols;
