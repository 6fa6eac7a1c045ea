// Test support of the stack unwinder.
#include "tests/target/unwind/unwind_test_support.h"

#include <algorithm>

#include "engine/shell/options.h"
#include "engine/settings/settings.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/storage/type_records.h"
#include "target/access/target_access.h"
#include "target/go/go_commands.h"
#include "target/registers/register_table.h"
#include "target/unwind/backtrace_step.h"
#include "target/unwind/unwind_state.h"

namespace unwindtest {

// Places a hand-made program on the simulated board and records what the unwinder finds in it.
// Load writes the code to board memory and describes it in the engine's symbol and scope tables.
// StartAt then seeds the registers, RunTo stops inside a function and Walk collects the frames.
// These steps meet in the engine's global state, so the tables are reset both before and after a
// test.
void UnwindTest::SetUp() {
  EngineTest::SetUp();
  InstallGoCommands();  // the real G in place of the run tests' stand-in
  ResetSymbolTables();
}

void UnwindTest::TearDown() {
  ResetSymbolTables();
  EngineTest::TearDown();
}

void UnwindTest::UseToolChain(const std::string& option) {
  std::string path;
  ASSERT_TRUE(ParseEngineOptions(option, path).ok) << option;
}

// The count becomes the record's last byte, so it must fit in 0 to 255. Each call takes a new type
// index, even for a repeated count. The check is EXPECT because ASSERT needs a function returning
// void.
uint32_t UnwindTest::FunctionType(int parameters) {
  const uint8_t bytes[] = {kTagFunction,
                           kFunctionMark,
                           kTypeEntry,
                           0x82,
                           0,
                           0,
                           0,
                           'd',
                           static_cast<uint8_t>(parameters)};
  TypeIndex t = TakeNewTypeIndex();
  EXPECT_EQ(StoreTypeRecord(t - kFirstSlotType, bytes, bytes + sizeof bytes, 0), 0);
  return t;
}

void UnwindTest::Load(const v850::Program& program,
                      const std::vector<std::pair<std::string, int>>& types,
                      const std::vector<Local>& locals,
                      const std::vector<StaticFunction>& statics) {
  // A failed ASSERT returns from Load alone; the test body runs on unless it checks for the
  // failure.
  ASSERT_TRUE(program.WriteTo(board()));
  for (const auto& [name, address] : program.labels()) {
    if (name.empty() || name[0] == '.') continue;
    uint32_t type = kNoTypeIndex;
    for (const auto& [typed, parameters] : types)
      if (typed == name) type = FunctionType(parameters);
    ASSERT_EQ(DefineSymbol(name.c_str(), address, type), 0) << name;
  }
  // The end of the code, as a linker marks it: the last function has a symbol above it.
  ASSERT_EQ(DefineSymbol("_etext", program.End(), kNoTypeIndex), 0);
  // The map hands out labels in name order, so the symbols were not defined by address.
  ASSERT_EQ(SortSymbolsByAddress(), 0);
  CodeRangeStart = program.Lowest();
  CodeRangeSize = program.End() - program.Lowest();
  // A module over the whole program and a scope record per function, up to the next one.
  ASSERT_EQ(AddScopeRecord({kScopeModule, CodeRangeStart, 0, CodeRangeSize, 0,
                            MakeNameHandle("PROGRAM.C"), 0}),
            0);
  for (const StaticFunction& f : statics) {
    ASSERT_EQ(AddScopeRecord({kScopeStatic, program.Address(f.label), FunctionType(f.parameters),
                              0, 0, MakeNameHandle(f.name.c_str()), 0}),
              0);
  }
  // The address comes first in each pair, so sorting puts the functions in address order and each
  // can end where the next begins. With labels at 0x100000 and 0x100010 and End at 0x100018, the
  // sizes are 0x10 and 8. Code under a dotted label counts towards the function before it.
  std::vector<std::pair<uint32_t, std::string>> starts;
  for (const auto& [name, address] : program.labels())
    if (!name.empty() && name[0] != '.') starts.push_back({address, name});
  std::sort(starts.begin(), starts.end());
  for (size_t i = 0; i < starts.size(); ++i) {
    const uint32_t start = starts[i].first;
    const uint32_t end = i + 1 < starts.size() ? starts[i + 1].first : program.End();
    ASSERT_EQ(AddScopeRecord({kScopeBlock, start, 0, end - start, 0, kBlockScopeName, 0}), 0);
    for (const Local& local : locals) {
      if (local.function != starts[i].second) continue;
      // The call names no function, so it has to follow the block record it belongs to. An offset
      // of -4 is passed as 0xFFFFFFFC.
      ASSERT_EQ(AddScopeEntry(kScopeFrame, kBaseInt, static_cast<uint32_t>(local.offset),
                              local.name.c_str()),
                0);
    }
  }
  // The code went straight into board memory, so reads cached earlier could be stale.
  InvalidateTargetReadCache();
}

void UnwindTest::AddLines(const std::string& file,
                          const std::vector<std::pair<uint16_t, uint32_t>>& lines) {
  ASSERT_EQ(BeginModule(file.c_str(), nullptr), 0);
  for (const auto& [line, address] : lines) ASSERT_EQ(AddLineRecord(line, address), 0);
  EndModule();
  ASSERT_EQ(SortSymbolsByAddress(), 0);
}

void UnwindTest::StartAt(uint32_t pc) {
  SetPc(pc);
  RegisterValues[3] = kStackTop;
  RegisterValues[31] = 0x00000BAD;  // the start-up code's return address: outside the program
  RegisterValues[28] = 0x28282828;
  RegisterValues[29] = 0x29292929;
}

void UnwindTest::RunTo(uint32_t address) {
  Run("G " + runtest::Hex(address));
  ASSERT_EQ(Pc(), address);
}

std::vector<Frame> UnwindTest::Walk(int limit) {
  std::vector<Frame> frames;
  SetupUnwind();
  for (int n = 0; n < limit; ++n) {
    Frame f;
    // Copied before the step, because BacktraceStep moves FramePc and FrameSp to the caller. One
    // frame's caller_pc is thus the next frame's pc.
    f.pc = FramePc;
    f.sp = FrameSp;
    NameHandle name = LookupFunctionBounds(FramePc);
    if (name) {
      char text[256];
      GetNameText(name, text, sizeof text);
      f.function = text;
    }
    f.result = BacktraceStep(kStepQuiet);
    // A frame whose step returns 0 is left out, while one that sets BacktraceStop is kept as the
    // last.
    if (!f.result) break;
    f.argument_base = ArgumentBase;
    f.at_entry = CurrentScope.at_entry;
    f.caller_pc = FramePc;
    f.caller_sp = FrameSp;
    f.stop = BacktraceStop != 0;
    frames.push_back(f);
    if (f.stop) break;
  }
  return frames;
}

uint32_t UnwindTest::Sp() { return RegisterValues[3]; }
uint32_t UnwindTest::Lp() { return RegisterValues[31]; }
uint32_t UnwindTest::Reg(int n) { return RegisterValues[n]; }

std::string ProgramFixturePath(const std::string& name) {
  return std::string(VANTREL_SOURCE_DIR) + "/tests/fixtures/programs/" + name;
}

std::string WithoutPrompt(const std::string& text) {
  std::string out = text;
  // Strips any mix of the three characters, so a '>' that ends the real text goes too.
  while (!out.empty() && (out.back() == '>' || out.back() == '\n' || out.back() == ' '))
    out.pop_back();
  return out;
}

}  // namespace unwindtest
