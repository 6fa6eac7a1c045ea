// The unwinder's walk: the function of a frame, the frame's line and the step to its caller, and
// the walks built on it.
#include "target/unwind/backtrace_step.h"

#include <strings.h>

#include <cstring>

#include "engine/console_output.h"
#include "engine/screen.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/symbol_services.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/storage/type_records.h"
#include "target/unwind/prologue_decode.h"
#include "target/unwind/prologue_match.h"
#include "target/unwind/unwind_state.h"

namespace {

constexpr uint8_t kParameterCountMark = 'd';
constexpr size_t kFunctionNameSize = 512;
constexpr int kWordColumns = 9;  // "," and eight digits

// The parameter count of a function record: 'u' 0x80, the result (0x81 void or 0x83 and a
// TypeIndex), then 'd' and the count. 0 when the record does not say.
uint16_t FunctionParameterCount(TypeIndex type) {
  uint32_t length = 0;
  const uint8_t* record = TypeRecordBytes(type, &length);
  if (!record || length < 3 || record[0] != kTagFunction || record[1] != kFunctionMark) return 0;
  uint32_t at = 2;
  if (record[at] == kReturnsVoid)
    at += 1;
  else if (record[at] == kTypeEntry)
    at += 5;
  else
    return 0;
  if (at + 1 < length && record[at] == kParameterCountMark) return record[at + 1];
  return 0;
}

// main (or _main) ends the back-trace: its caller is the start-up code.
bool IsMainFunction(NameHandle name) {
  char text[kFunctionNameSize];
  GetNameText(name, text, sizeof text);
  const char* p = text[0] == '_' ? text + 1 : text;
  return strcasecmp(p, "main") == 0;
}

// The kind-2 scope record (1-based) of the function starting at `start`; 0 when none.
uint32_t FunctionScopeRecord(uint32_t start) {
  if (!FindScopeAtAddress(start) || ScopeSearch.function == kNoScope) return 0;
  const ScopeRecord* record = ScopeRecordByIndex(ScopeSearch.function);
  if (!record || (record->location != start && record->location != kScopeRangeList)) return 0;
  return ScopeSearch.function + 1;
}

// Code that the compiler inlined into a function has a static scope record of its own (an
// inlined subroutine's), which lies inside the kind-2 record of the function around it: it is
// no function with a frame of its own. True when a kind-2 record of the module that begins
// below `start` covers it.
bool InsideAnotherFunction(uint32_t start) {
  const uint32_t module = ScanScopeRange(0, kScopeModule, start);  // 1-based: its first record
  if (!module) return false;
  for (uint32_t j = module; j < ScopeCount; ++j) {
    const ScopeRecord* record = ScopeRecordByIndex(j);
    if (!record || record->kind == kScopeModule) break;
    if (record->kind == kScopeBlock && record->location != kScopeRangeList &&
        record->location < start && start - record->location < record->size)
      return true;
  }
  return false;
}

// The static scope record (candidate F) of the function holding `address`: the nearest one at
// or below it that is not code inlined into another function. Null when none.
const ScopeRecord* StaticFunctionBelow(uint32_t address) {
  uint32_t below = address;
  for (int n = 0; n < kMaxInlinedPieces; ++n) {
    const uint32_t index = FindStaticVariableAt(address, below);
    const ScopeRecord* scope = index ? ScopeRecordByIndex(index - 1) : nullptr;
    if (!scope || !InsideAnotherFunction(scope->location)) return scope;
    if (scope->location == 0) return nullptr;
    below = scope->location - 1;
  }
  return nullptr;
}

// Whether `columns` more characters fit on the line being printed (or captured).
bool LineHasRoom(int columns) {
  if (LineCapture.pointer) return LineCapture.count + columns < ScreenColumns - 1;
  return CursorColumn + columns < TextColumns;
}

// While a back-trace line prints its arguments, the scope searches take the frame being
// printed instead of walking the stack again.
class PrintingArguments {
 public:
  PrintingArguments() {
    CurrentScope.frame_base = ArgumentBase;
    CurrentScope.at_entry |= kPrintingArguments;
  }
  ~PrintingArguments() { CurrentScope.at_entry &= static_cast<uint16_t>(~kPrintingArguments); }
  PrintingArguments(const PrintingArguments&) = delete;
  PrintingArguments& operator=(const PrintingArguments&) = delete;
};

void PrintArguments(uint32_t start) {
  const uint32_t scope = CurrentScope.function_type ? FunctionScopeRecord(start) : 0;
  if (scope) {
    PrintingArguments printing;
    if (Symbols.PrintScopeParameters(scope, CurrentScope.parameter_count)) return;
  }
  // Without the value printer: the words where the arguments begin.
  const int words = CurrentScope.parameter_count < kMaxPrintedWords ? CurrentScope.parameter_count
                                                                    : kMaxPrintedWords;
  for (int i = 0; i < words && LineHasRoom(kWordColumns); ++i) {
    if (i) ConsolePutChar(',');
    uint32_t word = 0xFFFFFFFF;
    if (!UnwindReadWord(ArgumentBase + 4 * static_cast<uint32_t>(i), &word)) word = 0xFFFFFFFF;
    ConsolePrintf("%08lx", word);
  }
}

void PrintFrameLine(int kind, uint32_t frame_pc, const char* label, uint32_t start) {
  if (kind == kStepPrintAtEntry) PrintNestingIndent();
  if (kind == kStepPrintWithPc) ConsolePrintHex8(frame_pc);
  if (kind == kStepPrintNewLine) ConsolePutChar('\n');
  // A highlighted name loses the compiler's leading underscore.
  if (static_cast<uint8_t>(label[0]) == kLabelHighlightStart && label[1] == '_') {
    ConsolePutChar(kLabelHighlightStart);
    label += 2;
  }
  ConsolePutString(label);
  ConsolePutChar('(');
  PrintArguments(start);
  ConsolePutChar(')');
  if (kind == kStepPrintAtEntry) ConsolePutChar('\r');
}

}  // namespace

NameHandle LookupFunctionBounds(uint32_t address) {
  const SymbolRecord* symbol = nullptr;
  if (uint32_t position = FindSymbolBelow(address)) symbol = SymbolBySortedPosition(position - 1);
  const ScopeRecord* scope = StaticFunctionBelow(address);
  if (!symbol && !scope) return 0;
  // The start nearer below the address wins; at the same start the scope record does.
  const bool take_scope = scope && (!symbol || scope->location >= symbol->address);
  uint32_t type = take_scope ? scope->type : symbol->type;
  if (SymbolPoolFull || type < kFirstSlotType || type == kNoType) type = 0;
  CurrentScope.function_start = take_scope ? scope->location : symbol->address;
  CurrentScope.function_type = type;
  return take_scope ? ScopeDisplayName(*scope) : symbol->name;
}

int BacktraceStep(int mode) {
  const bool with_file = (mode & kStepWithFile) != 0;
  const int kind = mode & ~kStepWithFile;
  const bool printing = kind == kStepPrintWithPc || kind == kStepPrintAtEntry ||
                        kind == kStepPrintNewLine || kind == kStepPrintLabel;
  const uint32_t frame_pc = FramePc;
  const NameHandle name = LookupFunctionBounds(frame_pc);
  if (!name) return 0;
  const uint32_t start = CurrentScope.function_start;
  char label[kAddressLabelSize];
  label[0] = '\0';
  if (printing)
    CopyText(label, sizeof label, Symbols.FrameLabel(name, frame_pc - start, with_file, frame_pc));
  CurrentScope.parameter_count =
      CurrentScope.function_type ? FunctionParameterCount(CurrentScope.function_type) : 0;
  ArgumentBase = 0;
  ReturnSlotSize = 4;

  CallerFrame caller = {RegisterVariableTables.values[kLinkRegister], FrameSp, FrameFp};
  if (frame_pc == start) {
    // The prologue has not run: the frame SP is the caller's, lp its PC.
    CurrentScope.at_entry = kAtFunctionEntry;
    ArgumentBase = FrameSp;
    ReadPrologueAtEntry(start);
  } else {
    CurrentScope.at_entry = 0;
    if (kind == kStepPrintAtEntry || kind == kStepPrintNewLine) return 0;
    if (CompilerKind == kCompilerKindTwo) {
      ArgumentBase = FrameSp;
      caller.pc = frame_pc;  // nothing more is known of its caller
    } else {
      ArgumentBase = FrameFp;
      ReadPrologueInside(start, caller);
    }
  }

  if (IsMainFunction(name)) BacktraceStop = 1;
  // A caller PC outside the program's code: the next stack words are tried.
  for (int words = 0; !BacktraceStop && !AddressInRange(caller.pc, CodeRangeStart, CodeRangeSize);
       ++words) {
    if (words == kMaxCallerSearchWords) {
      BacktraceStop = 1;
      break;
    }
    uint32_t word = 0xFFFFFFFC;
    if ((caller.sp & 3) == 0 && !UnwindReadWord(caller.sp, &word)) {
      BacktraceStop = 1;
      break;
    }
    caller.pc = word;
    caller.sp += 4;
  }
  // A frame that cannot move to its caller ends the walk; a recursion repeats the PC with a
  // new SP and goes on.
  if (caller.pc == frame_pc && caller.sp == FrameSp) BacktraceStop = 1;

  if (printing) PrintFrameLine(kind, frame_pc, label, start);
  FramePc = caller.pc;
  FrameSp = caller.sp;
  FrameFp = caller.fp;
  return CurrentScope.parameter_count + 1;
}

uint32_t FindFrameForFunction(uint32_t address) {
  if (UnwinderOff()) return 0;
  if (!LookupFunctionBounds(address)) return 0;
  const uint32_t wanted = CurrentScope.function_start;
  SetupUnwind();
  for (int steps = 0; steps < kMaxFrameSearchSteps; ++steps) {
    const uint32_t pc = FramePc;
    const uint32_t sp = FrameSp;
    if (!BacktraceStep(kStepFindFunction)) return 0;
    if (CurrentScope.function_start == wanted) {
      CurrentScope.frame_base = ArgumentBase;
      UnwindState.SelectedPc = pc;
      // An address inside a nested block of the function chooses that block; the function's
      // own outermost block (a function's name gives its start) is the block the frame stands
      // in.
      const uint32_t at_address = FindScopeAtAddress(address);
      if (at_address != 0 && at_address - 1 != ScopeSearch.function) return at_address;
      return FindScopeAtAddress(pc);
    }
    if (BacktraceStop) return 0;
    DecodePrologue(pc, CurrentScope.function_start, FrameSp);
    // Only a frame that moved neither its PC nor its SP ends the search: a recursion repeats
    // the PC in every frame.
    if (FramePc == pc && FrameSp == sp) return 0;
  }
  return 0;
}

int StepToCaller() {
  if (UnwinderOff()) return 0;
  char saved_line[kCommandLineBufferSize];
  char saved_input[kPendingInputBufferSize];
  std::memcpy(saved_line, CommandLineBuffer, sizeof saved_line);
  std::memcpy(saved_input, PendingInputBuffer, sizeof saved_input);
  SetupUnwind();
  const int result = BacktraceStep(kStepQuiet);
  std::memcpy(CommandLineBuffer, saved_line, sizeof saved_line);
  std::memcpy(PendingInputBuffer, saved_input, sizeof saved_input);
  return result;
}

int StepFromCurrentRegisters() {
  SetupUnwind();
  return BacktraceStep(kStepPrintAtEntry);
}

void PrintNestingIndent() { ConsolePutChar('\n'); }
