// The "?" and "VAL" commands and the variable listings of locals, module statics and globals.
#include "symbols/query_command.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/argument_lexer.h"
#include "engine/console_output.h"
#include "engine/command_table.h"
#include "engine/listing.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/settings/shared_buffers.h"
#include "engine/symbol_services.h"
#include "engine/gui_request.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/evaluator/evaluator_internal.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/storage/type_records.h"
#include "symbols/type_printing.h"
#include "symbols/type_values.h"
#include "symbols/value_lines.h"
#include "symbols/value_printing.h"
#include "symbols/wildcard_match.h"
#include "target/access/target_access.h"
#include "target/registers/register_table.h"
#include "target/unwind/unwind_state.h"

uint16_t ListingStyle = kListingLines;
void (*LocalWindowLine)(const ValueRecord& value, const char* name) = nullptr;

namespace {

// A variable the evaluator gives no value (a type without a size, or a base type without the
// base types' mark, whose code would read one byte of it) is left out of the listings, as "?"
// refuses its name.
bool NoValue(TypeIndex type) { return TypeSize(type) == 0 || IsUnmarkedWideType(type); }

constexpr uint8_t kQueryToken = 0xB9;  // ? and VAL
constexpr size_t kQueryTextSize = 1024;
constexpr size_t kVariableNameSize = 512;

uint32_t Pc() { return RegisterValues[kRegisterSlotPc]; }

bool EndsLevel(uint16_t kind) {
  return kind == kScopeModule || kind == kScopeBlock || kind == kScopeChainEnd;
}
bool IsVariable(uint16_t kind) { return kind >= kScopeStatic && kind <= kScopeAbsolute; }

ValueRecord FromScopeRecord(const ScopeRecord& record) {
  const uint16_t kind = VariableAvailable(record) ? record.kind : kValueUnavailable;
  return {kind, record.location, record.type, 0, 0, 0, record.base_register};
}

struct QueryState {
  // The parameters' places at a function's first instruction, across the levels of one
  // listing; started at the function's level.
  EntryPlacement placement;
  bool placing = false;
};
QueryState g_query;

// The variables of one scope level, at most `limit` of them.
int ListScopeLevel(uint32_t scope_index, const char* pattern, uint32_t limit = UINT32_MAX) {
  char name[kVariableNameSize];
  uint32_t listed = 0;
  const bool registers = FrameScopes.register_parameters();
  // A frame that still has its parameters in registers (at its function's first instruction)
  // shows only the records of its parameters: the locals are not set up yet.
  uint32_t records_left = UINT32_MAX;
  if (registers && CurrentScope.function_type != 0) records_left = CurrentScope.parameter_count;
  bool first = true;
  for (uint32_t j = scope_index; j < ScopeCount && listed < limit; ++j) {
    const ScopeRecord record = *ScopeRecordByIndex(j);
    if (EndsLevel(record.kind)) break;
    if (!IsVariable(record.kind)) continue;
    if (records_left == 0) break;
    --records_left;
    ValueRecord value = FromScopeRecord(record);
    if (registers) {
      if (!g_query.placing) {
        g_query.placement = StartEntryPlacement(scope_index - 1);
        g_query.placing = true;
      }
      PlaceParameterValue(&value, PlaceAtEntry(record, &g_query.placement));
    }
    if (NoValue(record.type)) continue;
    GetNameText(ScopeDisplayName(record), name, sizeof name);
    if (ListingStyle == kListingCompact && !first) ConsolePutChar(',');
    const int result = ListVariableLine(&value, pattern, name);
    if (result == kVariableStop) return 1;
    if (result != kVariableNoMatch) first = false;
    ++listed;
  }
  return 0;
}

// The module-level statics of the module holding pc: the kind-3 records after its module
// record, the chain of functions and blocks jumped along.
int ListModuleStatics(uint32_t pc, const char* pattern) {
  if (SymbolPoolFull || ScopeCount == 0) return 0;
  const uint32_t module = ScanScopeRange(0, kScopeModule, pc);
  if (!module) return 0;
  char name[kVariableNameSize];
  for (uint32_t j = module; j < ScopeCount;) {
    const ScopeRecord record = *ScopeRecordByIndex(j);
    if (record.kind == kScopeModule) return 0;
    if (record.kind == kScopeBlock) {
      j = NextModuleLevelRecord(j);
      continue;
    }
    ++j;
    if (record.kind != kScopeStatic || NoValue(record.type)) continue;
    ValueRecord value = FromScopeRecord(record);
    GetNameText(ScopeDisplayName(record), name, sizeof name);
    if (ListVariableLine(&value, pattern, name) == kVariableStop) return 1;
  }
  return 0;
}

// Every typed global in address order, as an absolute object at its address.
int ListGlobals(const char* pattern) {
  for (uint32_t i = 0; i < SymbolCount; ++i) {
    const SymbolRecord* symbol = SymbolBySortedPosition(i);
    if (!symbol || symbol->address == kDeletedSymbolAddress) continue;
    if (symbol->type == 0 || symbol->type == kNoTypeIndex || NoValue(symbol->type)) continue;
    const char* name = SymbolNameText(*symbol);
    if (!UnderscoreNames && *name) ++name;  // the compiler's underscore
    ValueRecord value = {kValueAbsolute, symbol->address, symbol->type, 0, 0, 0, 0};
    if (ListVariableLine(&value, pattern, name) == kVariableStop) return 1;
  }
  return 0;
}

}  // namespace

size_t TopLevelComma(const std::string& text) {
  char quote = 0;
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if ((c == ')' || c == ']' || c == '}') && depth > 0) {
      --depth;
    } else if (c == ',' && depth == 0) {
      return i;
    }
  }
  return std::string::npos;
}

std::string TrimmedArgument(const char* text) {
  const std::string s = text;
  const size_t start = s.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  const size_t end = s.find_last_not_of(" \t\r\n");
  return s.substr(start, end - start + 1);
}

uint32_t ParseScopeSuffix(char* text) {
  uint32_t scope = Pc();
  const size_t comma = TopLevelComma(text);
  if (comma == std::string::npos) return scope;
  char* p = text + comma;
  *p = '\0';  // the expression ends at the first ','
  // Each further argument is evaluated; the last one is the scope.
  const char* saved = CommandCursor;
  CommandCursor = p + 1;
  for (;;) {
    scope = ParseDataArg();
    if (CommandError) break;
    SkipBlanks();
    if (*CommandCursor == '\0') break;
    if (*CommandCursor != ',') {
      CommandError = 1;
      break;
    }
    ++CommandCursor;
  }
  CommandCursor = saved;
  return scope;
}

int ListVariableLine(ValueRecord* value, const char* pattern, const char* name) {
  if (ListingStyle == kListingCompact) {
    ConsolePutString(name);
    ConsolePutChar('=');
    PrintValue(value, kPrintCompact);
    return kVariableListed;
  }
  if (LocalWindowLine && CurrentRegion == kRegionTemporary) {
    LocalWindowLine(*value, name);
    return kVariableListed;
  }
  int match = kVariableListed;
  if (pattern && *pattern) {
    match = MatchWildcard(pattern, name);
    if (match == 0) return kVariableNoMatch;
  }
  if (NextListingLine()) return kVariableStop;
  PrintTypeName(*value);
  ConsolePutString(name);
  ConsolePutString(" = ");
  PrintValue(value, kPrintListing);
  // An exact name without wildcards ends the listing after its first match.
  return match == 1 ? kVariableStop : kVariableListed;
}

int ListScopeVariables(uint32_t scope_index, const char* pattern) {
  if (scope_index == 0) return 0;
  return ListScopeLevel(scope_index, pattern);
}

uint32_t ListMatchingVariables(const char* pattern, uint32_t scope) {
  BeginListing();
  g_query.placing = false;
  bool stopped = false;
  for (uint32_t level = FrameScopes.scope_at_pc(scope); level && !stopped;
       level = EnclosingScope(level))
    stopped = ListScopeVariables(level, pattern) != 0;
  if (!stopped && pattern && *pattern && scope == Pc()) {
    stopped = ListModuleStatics(scope, pattern) != 0;
    if (!stopped) ListGlobals(pattern);
  }
  return ListingLineCount;
}

void QuerySymbolCommand() {
  ListingStyle = kListingLines;
  // The keyword is the first word of the line: "?" evaluates read-only, "VAL" may assign.
  const char* keyword = SkipBlanksIn(CommandLineBuffer);
  const bool assign = *keyword != '?';
  char text[kQueryTextSize];
  CopyText(text, sizeof text, CommandCursor);
  CommandError = 0;
  const uint32_t scope = ParseScopeSuffix(text);
  if (CommandError) AbortWithError(kErrorBadAddress);
  const std::string argument = TrimmedArgument(text);
  if (!argument.empty()) {
    ValueRecord value{};
    // A value the evaluation computed from reads that failed is no value of the target's.
    TargetReadFailed = 0;
    const int error = EvaluateExpression(&value, scope, argument.c_str(), assign);
    if (error == 0) {
      if (value.type == kNoType) value.type = kEvalTypeInt;
      ConsolePutChar('\n');
      PrintTypeName(value);
      ConsolePutChar(' ');
      if (TargetReadFailed)
        ConsolePutString("????");
      else
        PrintValue(&value, kPrintListing);
      // VAL may have written memory.
      RequestWindowRefresh();
      return;
    }
    // A type that refers to itself ends the evaluation without a value: that is the error to
    // report, not a missing variable.
    AbortOnTypeRecordError();
    if (error == -1) AbortWithError(kErrorTableFull);
    if (error == -2) AbortWithError(kErrorSideEffect);
    // The expression names its variables, but an operator met an 8-byte integer.
    if (error == kEvalErrorWideInteger) AbortWithError(kErrorExpression);
    CommandError = 0;  // no expression: the text is a pattern
  }
  if (ListMatchingVariables(argument.c_str(), scope) == 0) AbortWithError(kErrorNoSuchVariable);
}

namespace {

// A back-trace line's arguments: the first `count` variables of the function's scope level (its
// parameters come first), compactly, "name=value" separated by ','. The unwinder has made the
// frame being printed the one the scope searches and the frame base take.
bool PrintScopeParameters(uint32_t scope, uint16_t count) {
  const uint16_t style = ListingStyle;
  ListingStyle = kListingCompact;
  g_query.placing = false;
  ListScopeLevel(scope, nullptr, count);
  ListingStyle = style;
  return true;
}

}  // namespace

void InstallValuePrinting() {
  Symbols.EndOutputCapture = EndOutputCapture;
  Symbols.PrintScopeParameters = PrintScopeParameters;
  SetCommandHandler(kQueryToken, QuerySymbolCommand);
}

void ResetQueryCommand() {
  ListingStyle = kListingLines;
  LocalWindowLine = nullptr;
  g_query = {};
  ResetValuePrinting();
  ResetValueLines();
}
