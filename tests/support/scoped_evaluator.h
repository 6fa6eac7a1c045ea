// The evaluator in the symbol side's table for a test that reads arguments without the whole
// install: the argument readers and the assembler's operands evaluate through
// Symbols.EvaluateAtCursor and Symbols.EvaluateWholeText, whose defaults evaluate nothing. The
// evaluator's own installer fills them (as the composition root does); the table as it was comes
// back at the end of the scope.
#pragma once
#include "engine/symbol_services.h"
#include "symbols/evaluator/evaluator.h"

namespace testsupport {

class ScopedEvaluator {
 public:
  ScopedEvaluator() { InstallEvaluator(); }
  ~ScopedEvaluator() { Symbols = saved_; }
  ScopedEvaluator(const ScopedEvaluator&) = delete;
  ScopedEvaluator& operator=(const ScopedEvaluator&) = delete;

 private:
  SymbolServices saved_ = Symbols;
};

}  // namespace testsupport
