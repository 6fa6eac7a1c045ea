// Test support of the stack unwinder: the engine on the simulated board with the real go
// commands, hand-made programs (v850_code.h) placed in board memory with their functions as
// symbols, runs to an address, and the walk from the registers frame by frame.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/run_test_support.h"
#include "tests/target/unwind/v850_code.h"

namespace unwindtest {

constexpr uint32_t kStackTop = 0x001F0000;

// One frame of a walk: what BacktraceStep found for it and where it moved.
struct Frame {
  std::string function;  // the name of the function holding the frame PC
  uint32_t pc = 0;
  uint32_t sp = 0;
  uint32_t argument_base = 0;
  uint16_t at_entry = 0;
  int result = 0;
  uint32_t caller_pc = 0;
  uint32_t caller_sp = 0;
  bool stop = false;
};

class UnwindTest : public runtest::EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The tool-chain option ("-XG", "-XN", "-XC", "-XCW") as the command line would set it.
  void UseToolChain(const std::string& option);
  // The program's half-words into board memory; every label not beginning with '.' becomes a
  // symbol (with `types` giving a function record with that many parameters); the code range
  // covers the program.
  // `locals` gives frame variables (int) of a function: {function, name, offset from the frame
  // base}.
  struct Local {
    std::string function;
    std::string name;
    int32_t offset;
  };
  // `statics` gives static functions' records of the module: {name, label of its start,
  // parameters}.
  struct StaticFunction {
    std::string name;
    std::string label;
    int parameters;
  };
  void Load(const v850::Program& program,
            const std::vector<std::pair<std::string, int>>& types = {},
            const std::vector<Local>& locals = {},
            const std::vector<StaticFunction>& statics = {});
  // A module of `file` with line records {line, address} (in address order).
  void AddLines(const std::string& file, const std::vector<std::pair<uint16_t, uint32_t>>& lines);
  // A function record of `parameters` int parameters returning int.
  uint32_t FunctionType(int parameters);
  // The registers at the start of a run from `pc`: SP at kStackTop, lp and r28/r29 marked.
  void StartAt(uint32_t pc);
  // G to the address; the PC must stand there afterwards.
  void RunTo(uint32_t address);
  // The walk from the registers, at most `limit` frames, with kStepQuiet.
  std::vector<Frame> Walk(int limit = 20);
  uint32_t Sp();
  uint32_t Lp();
  uint32_t Reg(int n);
};

// The path of a file of tests/fixtures/programs (the GCC-built programs and GDB's references).
std::string ProgramFixturePath(const std::string& name);

// The console text without the trailing prompt.
std::string WithoutPrompt(const std::string& text);

}  // namespace unwindtest
