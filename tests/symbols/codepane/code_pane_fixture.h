// Test support of the code pane: the engine on the built-in board with a small program in its
// memory (instructions of 2, 4, 6 and 8 bytes), the symbol "_main", a module "main.c" with
// line records, and the source file beside it, as a loader would leave them.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/target_test_support.h"

namespace panetest {

// The program, at kMain:
//   100000  5A44                 ADD 4,r11          line 10, _main
//   100002  1E40 001F            MOVHI 1F,r0,sp
//   100006  062A 0B98 0010       MOV 100B98,r10     line 11
//   10000C  0781 FFFB 5678 1234  PREPARE            (8 bytes)
//   100014  0000                 NOP                line 12
//   100016  ...                  NOPs to 100100     line 40 at 100030
constexpr uint32_t kMain = 0x100000;
constexpr uint32_t kMovhi = 0x100002;
constexpr uint32_t kMov = 0x100006;
constexpr uint32_t kPrepare = 0x10000C;
constexpr uint32_t kNop = 0x100014;
constexpr uint32_t kLine40 = 0x100030;

class CodePaneTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Run(const std::string& line) { return engine_.Run(line); }
  RecordingHost& host() { return engine_.host(); }
  // The program, its symbol, module and source file.
  void LoadProgram();
  void SetPc(uint32_t pc);
  // Text and attributes of screen rows.
  std::string Row(int row) { return host().ScreenRowText(row); }
  std::vector<std::string> PaneRows();
  uint8_t Attribute(int column, int row);
  // True when every cell of the row's text width has the attribute.
  bool RowAttribute(int row, uint8_t attribute);
  // Keys as the Command or a code window sends them.
  void Key(uint16_t code, uint16_t shift = 0) { host().PressKey(code, shift); }
  void IntoCodePane();  // the Home key: the input cursor goes into the code pane
  void WindowCommand(uint16_t code) { host().SendWindowCommand(code, 0, 12); }
  // The code pane with `rows` text rows (the code window resized).
  void SetPaneRows(uint16_t rows);

  targettest::EngineOnBoard engine_;
};

// Writes halfwords (little-endian) into the board's memory.
void PokeHalves(targettest::EngineOnBoard& engine, uint32_t address,
                const std::vector<uint16_t>& halves);

}  // namespace panetest
