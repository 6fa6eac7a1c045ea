// Test support of the value printer and the query command: the engine on the simulated board
// with empty symbol tables in the ELF format, memory written straight into the board, and the
// printer's output captured as a window line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "symbols/storage/type_records.h"
#include "symbols/value_record.h"
#include "tests/support/run_test_support.h"

namespace printtest {

constexpr TypeIndex kChar = 0x80;
constexpr TypeIndex kShort = 0x81;
constexpr TypeIndex kInt = 0x82;
constexpr TypeIndex kLongLong = 0x83;
constexpr TypeIndex kUchar = 0x84;
constexpr TypeIndex kUshort = 0x85;
constexpr TypeIndex kUint = 0x86;
constexpr TypeIndex kFloat = 0x88;
constexpr TypeIndex kDouble = 0x89;
constexpr TypeIndex kBool = 0x8E;
constexpr TypeIndex kVoid = 0x8F;

// Where the tests put their data and their code.
constexpr uint32_t kData = 0x00100100;
constexpr uint32_t kCode = 0x00100000;
constexpr uint32_t kCodeSize = 0x100;
constexpr uint32_t kFrameBase = 0x00100800;

class PrinterTest : public runtest::EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Bytes straight into the board's memory; the cached reads are forgotten.
  void Poke(uint32_t address, const std::vector<uint8_t>& bytes);
  void PokeWord(uint32_t address, uint32_t value);
  // An object of `type` at `address` (absolute).
  static ValueRecord At(uint32_t address, TypeIndex type);
  // PrintValue in `mode` captured as a window line.
  std::string Printed(ValueRecord value, uint16_t mode);
  // What a command printed, without the echo of its line and the prompt after it.
  std::string Output(const std::string& line);
};

}  // namespace printtest
