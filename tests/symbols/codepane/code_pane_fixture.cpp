// Test support of the code pane.
#include "tests/symbols/codepane/code_pane_fixture.h"

#include "engine/coroutine.h"
#include "engine/screen.h"
#include "engine/window_side.h"
#include "symbols/codepane/code_pane.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/symbol_table.h"
#include "target/access/target_access.h"
#include "target/registers/register_table.h"

namespace panetest {

// Puts a small program on the simulated board and reads the code pane back from the screen.
// LoadProgram writes the code, source file, symbol and line records, which have to agree on the
// addresses in the header. PokeHalves sends the low byte first (0x5A44 becomes 44 5A) and then
// drops the target read cache, since poking the board's memory goes past it.
void PokeHalves(targettest::EngineOnBoard& engine, uint32_t address,
                const std::vector<uint16_t>& halves) {
  std::vector<uint8_t> bytes;
  for (uint16_t h : halves) {
    bytes.push_back(static_cast<uint8_t>(h));
    bytes.push_back(static_cast<uint8_t>(h >> 8));
  }
  engine.Poke(address, bytes);
  InvalidateTargetReadCache();
}

void CodePaneTest::SetUp() {
  ASSERT_TRUE(host().AtCommandLine());
  host().TakeOutput();
}

void CodePaneTest::TearDown() {}

void CodePaneTest::LoadProgram() {
  std::vector<uint16_t> code = {0x5A44, 0x1E40, 0x001F, 0x062A, 0x0B98,
                                0x0010, 0x0781, 0xFFFB, 0x5678, 0x1234};
  // NOPs fill up to 100100: 0x100 / 2 = 128 halfwords, 10 given and 118 added.
  code.resize((0x100100 - kMain) / 2, 0x0000);
  PokeHalves(engine_, kMain, code);
  std::string source;
  for (int n = 1; n <= 45; ++n) {
    if (n == 10)
      source += "int main(void) {\n";
    else if (n == 11)
      source += "  a.b[2]->c = f(x+1);\n";
    else if (n == 12)
      source += "  return 0;\n";
    else
      source += "/* line " + std::to_string(n) + " */\n";
  }
  engine_.directory().WriteFile("main.c", source);
  ASSERT_EQ(DefineSymbol("_main", kMain, 0), 0);
  // AddLineRecord names no module, so the records stand between BeginModule and EndModule of
  // main.c.
  ASSERT_EQ(BeginModule("main.c", nullptr), 0);
  ASSERT_EQ(AddLineRecord(10, kMain), 0);
  ASSERT_EQ(AddLineRecord(11, kMov), 0);
  ASSERT_EQ(AddLineRecord(12, kNop), 0);
  ASSERT_EQ(AddLineRecord(40, kLine40), 0);
  EndModule();
  ASSERT_EQ(SortSymbolsByAddress(), 0);
}

void CodePaneTest::SetPc(uint32_t pc) {
  // The engine's copy and the board's register change together, so either source gives the same
  // PC.
  RegisterValues[kRegisterSlotPc] = pc;
  engine_.board().cpu().regs().pc = pc;
}

std::vector<std::string> CodePaneTest::PaneRows() {
  std::vector<std::string> rows;
  for (int row = PaneFirstRow(); row <= PaneLastRow(); ++row) rows.push_back(Row(row));
  return rows;
}

uint8_t CodePaneTest::Attribute(int column, int row) {
  return ScreenAttributeAt(static_cast<uint16_t>(column), static_cast<uint16_t>(row));
}

bool CodePaneTest::RowAttribute(int row, uint8_t attribute) {
  for (int c = 0; c < TextColumns; ++c) {
    if (Attribute(c, row) != attribute) return false;
  }
  return true;
}

void CodePaneTest::IntoCodePane() {
  // Without the check a second call would send Home again with the cursor already in the pane.
  if (!CodeCursorMode) Key(kKeyHome);
}

void CodePaneTest::SetPaneRows(uint16_t rows) {
  // PaneHeights[0] counts two rows more than the text rows: 30 is stored as 32.
  PaneHeights[0] = static_cast<uint16_t>(rows + 2);
  SetScreenLayout(12);
}

}  // namespace panetest
