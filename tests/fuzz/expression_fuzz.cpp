// The expression evaluator's fuzz body (expression_fuzz.h).
#include "tests/fuzz/expression_fuzz.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/coroutine.h"
#include "engine/shell/interpreter.h"
#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "symbols/storage/define_macros.h"
#include "symbols/evaluator/evaluator.h"
#include "target/memory_map.h"
#include "target/registers/register_table.h"
#include "tests/symbols/evaluator/evaluator_program.h"
#include "tests/symbols/evaluator/expression_model.h"

namespace {

// Checks the expression evaluator one input at a time, on a program that PrepareFuzzProgram must
// have set up first. FuzzExpression sends the input to one of two rounds by the top bit of its
// first byte: one compares the evaluator's result with a model's, the other checks only that the
// evaluator stays within its text and puts its mode back. The evaluator works through globals
// (CommandError, EvalMode, the program's data), so they are cleared around the evaluations to keep
// one input from affecting the next.
constexpr uint8_t kTextRound = 0x80;
constexpr uint8_t kCRound = 0x01;
// Writes of the text rounds go nowhere outside the program (the map's one range).
constexpr uint32_t kProgramStart = evaltest::kMain;
constexpr uint32_t kProgramEnd = evaltest::kFrameBase + 0xFF;

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", v);
  return text;
}

bool DifferentialRound(evaltest::EvaluatorProgram& program, const uint8_t* data, size_t size,
                       std::string* failure) {
  const bool c_mode = data[0] & kCRound;
  // Variables and expression are drawn from this one byte stream in a fixed order, so the same
  // input gives the same round again.
  evaltest::ByteChoices choices(data + 1, size - 1);
  const evaltest::ModelVariables variables = evaltest::DrawVariables(choices);
  // The program's memory and the model must hold the same values, or the comparison below means
  // nothing.
  evaltest::StoreVariables(program, variables);
  evaltest::ExpressionModel model(choices, c_mode, variables);
  const std::unique_ptr<evaltest::Node> tree = model.Make();
  const std::string text = model.Print(*tree);
  const evaltest::Typed expected = model.Evaluate(*tree);
  DefaultRadix = 16;
  CommandError = 0;
  // A text of exactly kSubstitutionLimit characters is still evaluated and compared; one character
  // more must be refused.
  if (c_mode && text.size() > kSubstitutionLimit) {
    // Longer than a line: the evaluator refuses the text instead of cutting it.
    ValueRecord value{};
    const int error =
        EvaluateExpression(&value, RegisterValues[kRegisterSlotPc], text.c_str(), false);
    CommandError = 0;
    // Only error 1 counts as the refusal; success or another error code fails the round.
    if (error == 1) return true;
    *failure =
        "a text of " + std::to_string(text.size()) + " characters: error " + std::to_string(error);
    return false;
  }
  if (c_mode) {
    ValueRecord value{};
    const int error =
        EvaluateExpression(&value, RegisterValues[kRegisterSlotPc], text.c_str(), false);
    CommandError = 0;
    // The held bit is required too, so a matching number in a record not marked as holding a
    // scalar still fails.
    if (error == 0 && (value.kind & kValueScalarHeld) && value.immediate == expected.value &&
        value.type == expected.type)
      return true;
    *failure = text + ": error " + std::to_string(error) + ", value " + Hex(value.immediate) +
               " type " + Hex(value.type) + "; the model: " + Hex(expected.value) + " type " +
               Hex(expected.type);
    return false;
  }
  const char* cursor = text.c_str();
  const uint32_t value = EvaluateAtCursor(&cursor);
  // The call returns a bare number, so the error is picked up here before it is cleared.
  const int error = CommandError;
  CommandError = 0;
  // The whole text must be consumed: for "5+0", stopping after the 5 would give the right value
  // and still fail.
  if (error == 0 && *cursor == '\0' && value == expected.value) return true;
  *failure = text + ": error " + std::to_string(error) + ", value " + Hex(value) +
             "; the model: " + Hex(expected.value);
  return false;
}

bool TextRound(evaltest::EvaluatorProgram& program, const uint8_t* data, size_t size,
               std::string* failure) {
  // The text as a command line holds it: up to its first NUL, at most a line long.
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  text = text.substr(0, text.find('\0'));
  // Leaves room for the closing NUL within kEvalTextSize.
  if (text.size() >= kEvalTextSize) text.resize(kEvalTextSize - 1);
  for (const uint16_t mode : {kEvalCommandArgument, kEvalReadOnly, kEvalAssign}) {
    // Each mode starts from fresh data, since an assignment in an earlier mode may have changed
    // it.
    program.ResetData();
    CommandError = 0;
    PendingErrorId = 0;
    // The exact copy: a read past its end is the sanitizer's to see.
    const std::unique_ptr<char[]> line(new char[text.size() + 1]);
    std::memcpy(line.get(), text.c_str(), text.size() + 1);
    const char* cursor = line.get();
    RunUnderWindowTrap([&] {
      if (mode == kEvalCommandArgument) {
        EvaluateAtCursor(&cursor);
      } else {
        ValueRecord value{};
        EvaluateExpression(&value, RegisterValues[kRegisterSlotPc], line.get(),
                           mode == kEvalAssign);
      }
    });
    // Resting on the closing NUL counts as inside. The C modes never receive the cursor, so for
    // them only the mode check can fail.
    const bool cursor_inside = cursor >= line.get() && cursor <= line.get() + text.size();
    const uint16_t mode_after = EvalMode;
    // Put back even when the check is about to fail, after the value found was saved for the
    // message.
    EvalMode = kEvalCommandArgument;
    CommandError = 0;
    PendingErrorId = 0;
    if (!cursor_inside || mode_after != kEvalCommandArgument) {
      *failure = "\"" + text + "\" in mode " + std::to_string(mode) +
                 (cursor_inside ? ": the mode stayed " + std::to_string(mode_after)
                                : ": the cursor left the text");
      return false;
    }
  }
  return true;
}

}  // namespace

void PrepareFuzzProgram(evaltest::EvaluatorProgram& program) {
  program.Build();
  SetDefineMacro("TWICE", "(count*2)");
  MemoryMapTable[0] = kProgramStart;
  MemoryMapTable[1] = kProgramEnd;
  MemoryMapTable[2] = MemoryMapTable[3] = 0;
  MemoryMapCount = 2;
}

bool FuzzExpression(evaltest::EvaluatorProgram& program, const uint8_t* data, size_t size,
                    std::string* failure) {
  // An empty input has no choosing byte, and size - 1 in the rounds would wrap around.
  if (size == 0) return true;
  const bool held = data[0] & kTextRound ? TextRound(program, data, size, failure)
                                         : DifferentialRound(program, data, size, failure);
  program.ResetData();
  return held;
}
