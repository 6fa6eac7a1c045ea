// Test support of the Watch and Local lines: the engine on the simulated board with a GCC
// fixture program loaded by L (as GCC's, -XG) and run to a breakpoint by the real G.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/run_test_support.h"

namespace printtest {

class DataWindowTest : public runtest::EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // tests/fixtures/programs/<program>.elf loaded; false (with a failure) when it did not load.
  void Load(const std::string& program);
  // Runs to `stop` (a breakpoint planted and cleared again); fails when the PC is not there.
  void RunTo(uint32_t stop);
  // What a command printed, without the echo of its line and the prompt after it.
  std::string Output(const std::string& line);

  // The Watch and Local lines after a refresh, and the expression texts of their items.
  std::vector<std::string> WatchLinesNow();
  std::vector<std::string> LocalLinesNow();
  static std::string WatchItemText(uint32_t n);
  static std::string LocalItemText(uint32_t n);

  // A global's address from the symbol table (0 when it has none).
  static uint32_t SymbolAddress(const char* name);
};

}  // namespace printtest
