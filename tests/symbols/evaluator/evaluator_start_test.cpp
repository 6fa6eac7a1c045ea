// The evaluator in a process where nothing is set up yet: no symbol tables, no frame services
// installed, no engine. The configuration file's values are command arguments read at start-up,
// before any of them exists, so every operand must work or fail cleanly there. A binary of its
// own, so that no other test has set anything up first.
#include <gtest/gtest.h>

#include <string>

#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/storage/scopes.h"
#include "target/registers/register_table.h"

namespace {

TEST(EvaluatorAtStartTest, CommandArgumentsNeedNothingSetUp) {
  // The set-up is none: the symbol tables were never initialised.
  ASSERT_EQ(ScopeCount, 0u);
  RegisterValues[kRegisterSlotSp] = 0x1000;
  DefaultRadix = 16;
  const struct {
    const char* text;
    int error;
    uint32_t value;
  } cases[] = {
      {"?1", 1, 0},                   // no function holds the PC: no frame words
      {"_sp+10", 0, 0x1010},          // registers
      {"main", 1, 0},                 // no symbol, no number
      {"abc", 0, 0xABC},              // a hexadecimal word
      {".main.c:10", 1, 0},           // no line records
      {".10", 1, 0},                  // no source file shown
      {"VAL(count)", 1, 0},           // no variables
      {"VAL(sizeof(int)*3)", 0, 12},  // the base types need no table
  };
  for (const auto& c : cases) {
    CommandError = 0;
    const char* cursor = c.text;
    const uint32_t value = EvaluateAtCursor(&cursor);
    EXPECT_EQ(CommandError, c.error) << c.text;
    if (!c.error) {
      EXPECT_EQ(value, c.value) << c.text;
      EXPECT_EQ(*cursor, '\0') << c.text;
    }
  }
  CommandError = 0;
}

}  // namespace
