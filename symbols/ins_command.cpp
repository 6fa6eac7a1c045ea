// Inspection of C expressions for the code pane, the data windows and the INS command, the jump
// to a function's definition line, and the inspector window's checks of values and ranges.
#include "symbols/ins_command.h"

#include <cstring>
#include <string>

#include "engine/argument_lexer.h"
#include "engine/code_pane_services.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/command_table.h"
#include "engine/key_input.h"
#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/symbol_services.h"
#include "symbols/codepane/code_navigation.h"
#include "symbols/codepane/code_pane.h"
#include "symbols/codepane/word_selection.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/ins_services.h"
#include "symbols/query_command.h"
#include "symbols/source/source_files.h"
#include "symbols/value_lines.h"
#include "symbols/value_printing.h"
#include "symbols/value_record.h"
#include "target/registers/register_table.h"
#include "target/unwind/backtrace_step.h"
#include "target/unwind/unwind_state.h"

namespace {

constexpr uint8_t kInspectToken = 0xBA;  // INS

// Type classes (TypeClass): bits 5 and 6 mark pointer-like values, bit 7 aggregates; the low
// nibble of a plain class is its base code.
constexpr int kClassPointerBits = 0x60;
constexpr int kClassAggregateBit = 0x80;
constexpr int kClassPlainLimit = 256;
constexpr int kClassCodeMask = 0x0F;
constexpr int kCodeFloat = 8;
constexpr int kCodeDouble = 9;

// Where the inspect request came from: the code pane's cursor position goes with the request
// unless the inspect window command sent it; a command prints its line as its own output.
enum class Origin { kCodePane, kWindowCommand, kCommand };

struct InspectState {
  CaptureLine line = {};  // the last inspect line, argument 2 of the inspector request
};
InspectState g_inspect;

// The text read-only in InspectScope, the validity range reset first: true when it evaluated
// and named at least one variable of known scope.
bool EvaluateForInspection(const char* text, ValueRecord* value) {
  CommandError = 0;
  EvalValidity = {0, 0};
  const bool inspectable =
      EvaluateExpression(value, InspectScopeAddress(), text, false) == 0 && EvalValidity.size != 0;
  CommandError = 0;
  return inspectable;
}

bool EvaluateUnderTrap(const char* text, ValueRecord* value) {
  bool inspectable = false;
  RunUnderOwnTrap([&] { inspectable = EvaluateForInspection(text, value); });
  CommandError = 0;
  return inspectable;
}

void OpenInspector(Origin origin) {
  if (origin != Origin::kWindowCommand) {
    GuiRequestBlock[0] = CodePaneView.cursor_column;
    GuiRequestBlock[1] = CodePaneView.cursor_row;
  }
  GuiRequestBlock[2] = reinterpret_cast<uintptr_t>(g_inspect.line);
  GuiRequestBlock[3] = reinterpret_cast<uintptr_t>(TextExchangeBuffer);
  RaiseGuiRequest(kGuiInspect);
}

// The value's inspect line, printed and/or handed to a new inspector window as `mode` says.
void ShowInspected(ValueRecord* value, int mode, Origin origin) {
  FormatValueLine(kLineValueGiven, value, g_inspect.line, sizeof g_inspect.line,
                  TextExchangeBuffer);
  if (mode != kInspectOpenWindow) {
    if (origin == Origin::kCommand) {
      // Inside a command the line is the command's output: it starts on a new line below the
      // command's echo, and the command loop's prompt follows it.
      ConsolePutChar('\n');
      ConsolePutString(g_inspect.line);
    } else {
      // At the command-line wait it takes the place of the prompt line, and a new prompt
      // follows with the line being typed behind it.
      WriteOverConsoleLine(g_inspect.line);
    }
  }
  if (mode != kInspectPrintLine) OpenInspector(origin);
  CommandError = 0;
}

// The text as a line reference: the code pane shows the line that defines the text as a
// function, searched from the referenced line upwards over kDefinitionLinesAbove lines (not
// above line 1). True when it was shown.
bool ShowDefinitionLine(const char* text) {
  bool shown = false;
  RunUnderOwnTrap([&] {
    CommandError = 0;
    const char* cursor = text;
    uint32_t line = 0;
    if (ParseLineReference(&cursor, &line) != 0) return;
    char file[kLineReferenceFileSize];
    CopyText(file, sizeof file, LineReferenceFile);
    char source[kSourceLineTextSize];
    for (uint32_t n = 0; n <= kDefinitionLinesAbove && line > n; ++n) {
      if (!SourceLineText(file, line - n, source, sizeof source)) continue;
      if (!IsDefinitionLine(source, text)) continue;
      shown = ShowSourceFile(file, line - n) == 0;
      return;
    }
  });
  CommandError = 0;
  return shown;
}

int Inspect(int mode, uint32_t scope, Origin origin) {
  InspectScope = scope;
  ValueRecord value{};
  if (EvaluateUnderTrap(TextExchangeBuffer, &value)) {
    ShowInspected(&value, mode, origin);
    return 1;
  }
  if (ShowDefinitionLine(TextExchangeBuffer)) return 1;
  PostStatusMessage(kStatusCannotInspect, kStatusKindText);
  return 0;
}

// The function holding the code pane's cursor line: its start, or the line's own address when
// no function holds it; the PC when the line has no code.
uint32_t CursorScope() {
  uint32_t address = 0;
  if (!CursorAddress(&address, false, false)) return kInspectScopeAtPc;
  // The function lookup leaves its find in the unwinder's current scope, which belongs to the
  // frame search: it is put back.
  const CurrentScopeState saved = CurrentScope;
  const uint32_t scope = LookupFunctionBounds(address) ? CurrentScope.function_start : address;
  CurrentScope = saved;
  return scope;
}

// A storable object: an integer, character or bool (a bit field too) or a pointer, as the
// evaluator's store writes them, or a float or double, as its floating assignment writes them.
bool IsStorable(const ValueRecord& value) {
  if ((value.kind & kValueStorageMask) == kValueNone) return false;
  const int type_class = TypeClass(value.type);
  if (type_class < 0) return false;  // functions and enums
  if ((type_class & kClassPointerBits) && !(type_class & kClassAggregateBit))
    return value.bit_field == 0;
  if (type_class >= kClassPlainLimit || (type_class & kClassPointerBits)) return false;
  switch (type_class & kClassCodeMask) {
    case 0:   // char
    case 1:   // short
    case 2:   // int
    case 4:   // unsigned char
    case 5:   // unsigned short
    case 6:   // unsigned int
    case 14:  // bool
      return true;
    case kCodeFloat:
    case kCodeDouble: return value.bit_field == 0;
    default: return false;  // 8-byte integers, void
  }
}

bool ScalarIn(const std::string& text, int32_t* out) {
  CommandError = 0;
  ValueRecord value{};
  if (EvaluateExpression(&value, InspectScopeAddress(), text.c_str(), false) != 0) return false;
  if (!(value.kind & kValueScalarHeld)) return false;
  *out = static_cast<int32_t>(value.immediate);
  return true;
}

// --- The slots ---

// Window command 0x8100: the text at the PC, in an inspector window.
void InspectTextAtPc(const char* text) {
  if (text != TextExchangeBuffer) CopyText(TextExchangeBuffer, sizeof TextExchangeBuffer, text);
  Inspect(kInspectOpenWindow, kInspectScopeAtPc, Origin::kWindowCommand);
}


void InspectAtCodeCursor(int mode) { InspectWordAtCursor(mode); }

}  // namespace

int InspectSelection(const char* text, int print_line) {
  if (text != TextExchangeBuffer) CopyText(TextExchangeBuffer, sizeof TextExchangeBuffer, text);
  const int mode = kInspectTextGiven | (print_line ? kInspectPrintLine : kInspectOpenWindow);
  return InspectWordAtCursor(mode) ? 0 : 1;
}

int InspectWordAtCursor(int mode) {
  const uint32_t scope = CursorScope();
  if (!(mode & kInspectTextGiven) &&
      SelectExpressionAtCursor(TextExchangeBuffer, sizeof TextExchangeBuffer, kSelectAutomatic) ==
          0) {
    PostStatusMessage(kStatusCannotInspect, kStatusKindText);
    return 0;
  }
  const uint16_t radix = DefaultRadix;
  const int result = Inspect(mode & ~kInspectTextGiven, scope, Origin::kCodePane);
  if (DefaultRadix != radix) {
    // The inspector switched the radix: it goes back, and what shows numbers shows them again.
    DefaultRadix = radix;
    RequestWindowRefresh();
    PostInputModeStatus();
  }
  return result;
}

int InspectExpression(int mode, uint32_t scope) { return Inspect(mode, scope, Origin::kCodePane); }

const char* InspectLineText() { return g_inspect.line; }

int CheckScalarExpression(const char* text) {
  bool storable = false;
  RunUnderOwnTrap([&] {
    CommandError = 0;
    ValueRecord value{};
    if (EvaluateExpression(&value, InspectScopeAddress(), text, false) != 0) return;
    storable = IsStorable(value);
  });
  CommandError = 0;
  return storable ? 0 : 1;
}

int CheckExpression(const char* text) {
  bool evaluated = false;
  RunUnderOwnTrap([&] {
    CommandError = 0;
    ValueRecord value{};
    evaluated = EvaluateExpression(&value, InspectScopeAddress(), text, true) == 0;
  });
  CommandError = 0;
  if (!evaluated) PostStatusMessage(kErrorBadValue, kStatusKindError);
  return evaluated ? 1 : 0;
}

int ParseAddressRangeText(const char* text, int32_t pair[2]) {
  const std::string whole = text;
  const size_t comma = TopLevelComma(whole);
  int32_t start = 0;
  int32_t end = 0;
  bool parsed = false;
  RunUnderOwnTrap([&] {
    if (!ScalarIn(whole.substr(0, comma), &start)) return;
    if (comma != std::string::npos && !ScalarIn(whole.substr(comma + 1), &end)) return;
    parsed = true;
  });
  CommandError = 0;
  // The pair's end is one past the last value; without an end the range is empty.
  const int32_t after =
      comma == std::string::npos ? start : static_cast<int32_t>(static_cast<uint32_t>(end) + 1);
  if (!parsed || after < start) {
    PostStatusMessage(kErrorBadValue, kStatusKindError);
    return 0;
  }
  pair[0] = start;
  pair[1] = after;
  return 1;
}

int ParseIndexRangeText(const char* text, int32_t* first, int32_t* last) {
  int32_t pair[2] = {};
  if (!ParseAddressRangeText(text, pair)) return 0;
  if (TopLevelComma(text) == std::string::npos) {
    *first = *last = pair[0];
    return 1;
  }
  // With a last index the pair's end is one past it: an empty pair was "n,n-1".
  if (pair[1] == pair[0]) {
    PostStatusMessage(kErrorBadValue, kStatusKindError);
    return 0;
  }
  *first = pair[0];
  *last = static_cast<int32_t>(static_cast<uint32_t>(pair[1]) - 1);
  return 2;
}

void InspectCommand() {
  char text[kEvalTextSize];
  CopyText(text, sizeof text, CommandCursor);
  const size_t length = std::strlen(text);
  CommandError = 0;
  const uint32_t scope = ParseScopeSuffix(text);
  if (CommandError) AbortWithError(kErrorBadValue);
  // Without a ',' the scope follows the PC.
  InspectScope = std::strlen(text) == length ? kInspectScopeAtPc : scope;
  const std::string expression = TrimmedArgument(text);
  CopyText(TextExchangeBuffer, sizeof TextExchangeBuffer, expression.c_str());
  ValueRecord value{};
  if (expression.empty() || !EvaluateForInspection(TextExchangeBuffer, &value))
    AbortWithError(kErrorBadValue);
  ShowInspected(&value, kInspectPrintAndOpen, Origin::kCommand);
}

void InstallInspect() {
  Symbols.InspectText = InspectTextAtPc;
  CodePane.InspectWordAtCursor = InspectAtCodeCursor;
  SetCommandHandler(kInspectToken, InspectCommand);
}

void ResetInspect() { g_inspect = InspectState{}; }
