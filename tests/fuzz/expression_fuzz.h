// One fuzz input for the expression evaluator, on the small program of the evaluator's tests
// (tests/symbols/evaluator/evaluator_program.h) on the built-in board. The first byte chooses:
//   - bit 7 clear: a differential round. The bytes choose the variables' values and a random
//     32-bit integer expression (bit 0: C read-only mode, else command-argument mode); the
//     evaluator must give the value and type the host model of its rules gives
//     (tests/symbols/evaluator/expression_model.h); a C text longer than a line it must refuse.
//   - bit 7 set: the rest of the input is a text evaluated in every mode (command argument, C
//     read-only, C with assignment, with a #define in force); nothing may read outside it, the
//     cursor stays inside it and the mode is back at command arguments afterwards. Writes reach
//     only the program's memory.
// Used by the libFuzzer target and by a bounded replay in the test run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace evaltest {
class EvaluatorProgram;
}

// Builds the program for the rounds: its tables, memory and registers, "#define TWICE
// (count*2)" (a name no model text holds, since substitution reaches into character constants
// too), and a memory map of the program's addresses alone.
void PrepareFuzzProgram(evaltest::EvaluatorProgram& program);
// One round on a prepared program: true when it held; false with what went wrong in *failure.
bool FuzzExpression(evaltest::EvaluatorProgram& program, const uint8_t* data, size_t size,
                    std::string* failure);
