// The evaluator's entry points and state: C-mode evaluation of a text, evaluation at a command
// cursor, the helpers every piece of the parser uses, and the evaluator's part in the engine
// (the mode reset before each command line, where the last value lives, the DEF command).
#include "symbols/evaluator/evaluator.h"

#include <string>

#include "engine/command_table.h"
#include "engine/messages.h"
#include "engine/symbol_services.h"
#include "symbols/evaluator/evaluator_internal.h"
#include "symbols/source/source_files.h"
#include "symbols/storage/type_records.h"
#include "target/registers/register_table.h"

static_assert(kEvalBufferSize == kEvalTextSize);

uint16_t EvalMode = kEvalCommandArgument;
ValidityRange EvalValidity = {0, 0};
EvaluatorStateRecord EvaluatorState = {};

namespace {

constexpr uint8_t kDefineToken = 0xCB;  // DEF, #DEFINE

// Both modes a command may leave behind when it aborts: the evaluator's and the source reader's.
// A type record error that an earlier command met and did not report (a cycle of types ends a
// lookup without a value) is that command's: it does not fail this one.
void BeginCommandLine() {
  EvalMode = kEvalCommandArgument;
  TypeRecordError = kTypeRecordOk;
  BeginSourceCommandLine();
}

const char* RegisterNameOf(int register_number) {
  if (register_number < 0 || register_number >= kGeneralRegisterRows) return nullptr;
  return RegisterTable[register_number].name;
}

// The cursor, scope and mode of an evaluation are put back when it ends, also when an internal
// error ends the command meanwhile, so that an evaluation started while another one waits (a
// window line painted meanwhile) leaves the other's state as it was.
class EvaluationScope {
 public:
  EvaluationScope(const char* text, uint32_t scope, uint16_t mode)
      : cursor_(EvaluatorState.cursor),
        scope_(EvaluatorState.scope_address),
        depth_(EvaluatorState.depth),
        mode_(EvalMode) {
    EvaluatorState.cursor = text;
    EvaluatorState.scope_address = scope;
    EvaluatorState.depth = 0;
    EvalMode = mode;
  }
  ~EvaluationScope() {
    EvaluatorState.cursor = cursor_;
    EvaluatorState.scope_address = scope_;
    EvaluatorState.depth = depth_;
    EvalMode = mode_;
  }
  EvaluationScope(const EvaluationScope&) = delete;
  EvaluationScope& operator=(const EvaluationScope&) = delete;

 private:
  const char* cursor_;
  uint32_t scope_;
  int depth_;
  uint16_t mode_;
};

}  // namespace

void SyntaxError() {
  if (!CommandError) CommandError = 1;
}

void SkipEvalBlanks() {
  while (*EvaluatorState.cursor == ' ' || *EvaluatorState.cursor == '\t') ++EvaluatorState.cursor;
}

ValueRecord EmptyValue() { return {kValueNone, 0, 0xFFFFFFFF, 0, 0, 0, 0}; }

void SetScalar(ValueRecord* value, uint32_t immediate, uint32_t type) {
  value->kind = kValueScalarHeld;
  value->immediate = immediate;
  value->type = type;
  value->bit_field = 0;
}

void SetAddressValue(ValueRecord* value, uint32_t immediate, uint32_t type) {
  value->kind = kValueAddressHeld;
  value->immediate = immediate;
  value->type = type;
  value->bit_field = 0;
}

// The operators ask for a held value before they compute: an 8-byte integer that has none is
// noted, so that the failed evaluation reports its type instead of a syntax error.
bool HoldsScalar(const ValueRecord& value) {
  if (value.kind & kValueScalarHeld) return true;
  if (IsWideInteger(value)) EvaluatorState.wide_operand = true;
  return false;
}
bool HoldsAddress(const ValueRecord& value) { return value.kind & kValueAddressHeld; }
bool HoldsValueBits(const ValueRecord& value) {
  return value.kind & (kValueScalarHeld | kValueAddressHeld);
}
bool HoldsValue(const ValueRecord& value) {
  if (HoldsValueBits(value)) return true;
  if (IsWideInteger(value)) EvaluatorState.wide_operand = true;
  return false;
}
bool IsLocated(const ValueRecord& value) { return value.kind & kValueStorageMask; }

void UseScopeRange(uint32_t start, uint32_t size) {
  if (EvalValidity.size == 0) {
    EvalValidity = {start, size};
    return;
  }
  if (start > EvalValidity.start) EvalValidity.start = start;
  if (size < EvalValidity.size) EvalValidity.size = size;
}

int EvaluateExpression(ValueRecord* value, uint32_t scope, const char* text, bool assign) {
  *value = EmptyValue();
  if (CommandError) return CommandError;
  const char* substituted = SubstituteDefines(text);
  if (!substituted) {
    // The text with its #define names replaced would not fit a line.
    CommandError = 1;
    return CommandError;
  }
  const std::string expression = substituted;
  {
    EvaluationScope evaluation(expression.c_str(), scope, assign ? kEvalAssign : kEvalReadOnly);
    EvaluatorState.wide_operand = false;
    ParseExpression(value, 0);
    // The whole text is one expression.
    SkipEvalBlanks();
    if (!CommandError && *EvaluatorState.cursor) SyntaxError();
    if (CommandError == 1 && EvaluatorState.wide_operand) CommandError = kEvalErrorWideInteger;
  }
  // C evaluations always end in command-argument mode.
  EvalMode = kEvalCommandArgument;
  EvaluatorState.last_value = *value;
  EvaluatorState.have_last_value = true;
  return CommandError;
}

uint32_t EvaluateAtCursor(const char** cursor) {
  EvaluationScope evaluation(*cursor, RegisterValues[kRegisterSlotPc], EvalMode);
  ValueRecord value = EmptyValue();
  ParseExpression(&value, 0);
  *cursor = EvaluatorState.cursor;
  return value.immediate;
}

bool EvaluateWholeText(const char* text, uint32_t* value) {
  const int16_t saved_error = CommandError;
  CommandError = 0;
  const char* stop = text;
  *value = EvaluateAtCursor(&stop);
  const bool whole = CommandError == 0 && *stop == '\0';
  CommandError = saved_error;
  return whole;
}

void InstallEvaluator() {
  Symbols.BeginCommandLine = BeginCommandLine;
  Symbols.LastValueInRegister = LastValueLocation;
  Symbols.RegisterNameOf = RegisterNameOf;
  Symbols.EvaluateAtCursor = EvaluateAtCursor;
  Symbols.EvaluateWholeText = EvaluateWholeText;
  SetCommandHandler(kDefineToken, DefineCommand);
}

void ResetEvaluatorState() {
  EvalMode = kEvalCommandArgument;
  EvalValidity = {0, 0};
  EvaluatorState = {};
  LineReferenceFile[0] = '\0';
}
