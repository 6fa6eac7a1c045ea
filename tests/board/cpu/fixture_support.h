// Support for the CPU's fixture programs (tests/fixtures/cpu): a small ELF program-header
// loader, the reader of the expected final states that GDB's simulator produced, and the run
// that takes a program from its entry to _fixture_end the way the simulator did. Shared by the
// fixture test and the CPU benchmark.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "board/cpu/cpu.h"
#include "board/cpu/memory.h"

namespace vboard_test {

struct LoadedSegment {
  uint32_t address;
  uint32_t size;  // in memory (file bytes, then zeros)
};

struct LoadedElf {
  uint32_t entry = 0;
  std::vector<LoadedSegment> segments;
  bool Covers(uint32_t address) const;
};

// Loads the PT_LOAD segments of a little-endian ELF32 V850 file into `memory` (ROM included:
// this is the board's own loading). False, with `error`, for a file it cannot use.
bool LoadElf(const std::string& path, vboard::BoardMemory& memory, LoadedElf* elf,
             std::string* error);

// The final state of a fixture program: registers by GDB's names and one memory range.
struct ExpectedState {
  uint32_t stop = 0;  // address of _fixture_end
  std::vector<std::pair<std::string, uint32_t>> registers;
  uint32_t memory_start = 0;
  std::vector<uint32_t> memory_words;
};

bool ReadExpectedState(const std::string& path, ExpectedState* state, std::string* error);

// The register a GDB register name stands for (r0-r31, pc, eipc, ..., ctbp); nullptr if none.
const uint32_t* FindRegister(const vboard::CpuRegisters& regs, const std::string& name);

// Runs a loaded program from its entry until the PC reaches `stop` (found with a planted user
// break half-word, removed again afterwards), starting as GDB's simulator does (every register
// 0, PSW 0). TRAP stops continue at the program's own vector, as the simulator runs them.
// False, with `error`, for any other stop or when `limit` instructions pass first.
bool RunToStop(vboard::V850Cpu& cpu, vboard::BoardMemory& memory, const LoadedElf& elf,
               uint32_t stop, uint64_t limit, uint64_t* executed, std::string* error);

// Directory of the fixtures: $VANTREL_CPU_FIXTURE_DIR, else the repository's copy.
std::string FixtureDirectory();

}  // namespace vboard_test
