// libFuzzer target: the expression evaluator against the host model of its rules, and any text
// in every mode (expression_fuzz.h). The fuzz stage seeds it from tests/fuzz/seeds/expression.
// The program works in a scratch directory of its own (the link writes its logs there), so give
// the corpus, seed and artifact folders as absolute paths, as scripts/test.sh does.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/fuzz/expression_fuzz.h"
#include "tests/symbols/evaluator/evaluator_program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One program for the whole run; the scratch directory it works in goes at exit.
  static evaltest::EvaluatorProgram program;
  static bool prepared = false;
  if (!prepared) {
    PrepareFuzzProgram(program);
    prepared = true;
  }
  std::string failure;
  if (!FuzzExpression(program, data, size, &failure)) {
    std::fprintf(stderr, "expression fuzz: %s\n", failure.c_str());
    __builtin_trap();
  }
  return 0;
}
