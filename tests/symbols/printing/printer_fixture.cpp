// Test support of the value printer and the query command.
#include "tests/symbols/printing/printer_fixture.h"

#include "engine/coroutine.h"
#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/value_printing.h"
#include "target/access/target_access.h"
#include "target/link/link_primitives.h"
#include "target/registers/register_table.h"

namespace printtest {

void PrinterTest::SetUp() {
  EngineTest::SetUp();
  ObjectFormatKind = kObjectFormatElf;
  // The frame is named here (the scope at the PC, the live registers, a fixed base), not asked
  // of the stack unwinder, whose own tests compare its frames with GDB.
  FrameScopes.scope_at_pc = FindScopeAtAddress;
  // Numbers past the end of RegisterValues read as 0 instead of indexing outside the table.
  FrameScopes.register_value = [](uint32_t register_number) {
    return register_number < static_cast<uint32_t>(kRegisterValueCount)
               ? RegisterValues[register_number]
               : 0u;
  };
  FrameScopes.frame_base = [] { return kFrameBase; };
  // Drops what start-up printed, so a test's first TakeOutput holds only its own output.
  host().TakeOutput();
}

void PrinterTest::TearDown() {
  ResetSymbolTables();
  ResetFrameScopeServices();
  // These are globals that outlive the fixture: a radix of 10 set by one test would change how the
  // next one prints.
  ObjectFormatKind = kObjectFormatCoff;
  DefaultRadix = 16;
  EngineTest::TearDown();
}

void PrinterTest::Poke(uint32_t address, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i)
    board().memory().Write8(address + static_cast<uint32_t>(i), bytes[i]);
  // The bytes went in behind the engine's back, so both read caches must go or a later read could
  // return the old value.
  InvalidateTargetReadCache();
  InvalidateLinkReadCache();
}

void PrinterTest::PokeWord(uint32_t address, uint32_t value) {
  // Lowest byte first: 0x00100130 is stored as 30 01 10 00.
  Poke(address, {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                 static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)});
}

ValueRecord PrinterTest::At(uint32_t address, TypeIndex type) {
  return {kValueAbsolute, address, type, 0, 0, 0, 0};
}

std::string PrinterTest::Printed(ValueRecord value, uint16_t mode) {
  CaptureLine line;
  line[0] = '\0';
  PendingErrorId = 0;
  RunUnderWindowTrap([&] {
    BeginOutputCapture(line);
    PrintValue(&value, mode);
  });
  // Outside the lambda, so the capture also ends when an error cuts PrintValue short.
  EndOutputCapture();
  return line;
}

std::string PrinterTest::Output(const std::string& line) {
  std::string out = Run(line);
  // "? sum" echoed as "? sum\n(int ) 5 (0x5)\n>" becomes "\n(int ) 5 (0x5)"; the leading newline
  // stays, and expected strings must include it.
  if (out.rfind(line, 0) == 0) out.erase(0, line.size());
  if (out.size() >= 2 && out.compare(out.size() - 2, 2, "\n>") == 0) out.erase(out.size() - 2);
  return out;
}

}  // namespace printtest
