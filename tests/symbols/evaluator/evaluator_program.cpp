// Test support of the expression evaluator: the small program of evaluator_program.h.
#include "tests/symbols/evaluator/evaluator_program.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "engine/messages.h"
#include "system/system_initializer.h"
#include "engine/settings/settings.h"
#include "symbols/storage/define_macros.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/storage/type_records.h"
#include "target/access/target_access.h"
#include "target/link/link_primitives.h"
#include "target/registers/register_table.h"
#include "tests/support/symbol_test_support.h"

namespace evaltest {

namespace {

using symtest::AggregateBytes;
using symtest::AliasBytes;
using symtest::ArrayBytes;
using symtest::BitField;
using symtest::EnumBytes;
using symtest::Field;
using symtest::FunctionBytes;
using symtest::PointerBytes;
using symtest::Store;

// The mark 0x80 makes these base type indexes; the low seven bits choose the type, so 2 is int and
// 6 is unsigned int. Index 4 without the mark, used for ubig_dwarf below, is a different entry
// from 0x84.
constexpr uint32_t kInt = 0x82;
constexpr uint32_t kUint = 0x86;

uint32_t FrameBase() { return kFrameBase; }

// Memory written straight into the board: what the engine and the link cached is stale.
void ForgetTargetReads() {
  InvalidateTargetReadCache();
  InvalidateLinkReadCache();
}
// Main takes two parameters: the step gives their count + 1, and frame word n is 0x1000 + n.
uint32_t StepToMainsCaller() { return 3; }
uint32_t FrameWord(uint32_t n) { return 0x1000 + n; }

// The kind decides what location means: an address for a static, an offset from the frame base for
// a frame variable, a register number for a register variable. A failed ASSERT leaves only this
// helper, and the caller goes on adding records.
void AddVariable(uint16_t kind, uint32_t type, uint32_t location, const char* name,
                 uint32_t size_field = 0) {
  ScopeRecord record = {kind, location, type, size_field, 0, MakeNameHandle(name), 0};
  ASSERT_EQ(AddScopeRecord(record), 0) << name;
}

// A block keeps its start address in the location field. Variable records carry no link to their
// block, so the order of the calls expresses it: add a block first, then its variables.
void AddBlock(uint16_t kind, uint32_t start, uint32_t size, NameHandle name) {
  ScopeRecord record = {kind, start, 0, size, 0, name, 0};
  ASSERT_EQ(AddScopeRecord(record), 0);
}

}  // namespace

EvaluatorProgram::EvaluatorProgram() = default;

// The tables, macros, services and error code are globals that outlive the object, so they are put
// back here for the next test.
EvaluatorProgram::~EvaluatorProgram() {
  ResetSymbolTables();
  ObjectFormatKind = kObjectFormatCoff;
  ClearDefineMacros();
  ResetEvaluatorState();
  InstallDefaultServices();
  CommandError = 0;
}

void InstallFrameOfThePc() {
  FrameScopes.scope_at_pc = FindScopeAtAddress;
  // A register number past the end of the table reads as 0 instead of indexing outside it.
  FrameScopes.register_value = [](uint32_t register_number) {
    return register_number < static_cast<uint32_t>(kRegisterValueCount)
               ? RegisterValues[register_number]
               : 0u;
  };
}

void InstallProgramFrame() {
  InstallFrameOfThePc();
  FrameScopes.frame_base = FrameBase;
  FrameScopes.step_to_caller = StepToMainsCaller;
  FrameScopes.read_frame_word = FrameWord;
}

// Indexes are handed out in storing order and the header's constants expect them. A record
// inserted in the middle shifts the later ones; the typedef test also needs the low seven bits of
// kCountU and kIntT to be 2 and 6, the opposite signedness of the types they name.
void BuildProgramTables() {
  ObjectFormatKind = kObjectFormatElf;
  // The type records, in the order their indexes are expected.
  ASSERT_EQ(Store(ArrayBytes(4, kInt)), kIntArray4);
  ASSERT_EQ(Store(PointerBytes(kPointerKindLong, kInt)), 513u);
  ASSERT_EQ(Store(AliasBytes(kUint, MakeNameHandle("count_u"))), kCountU);
  // The three fields fill one 32-bit word: low takes bits 0 to 3, f bits 4 to 6 and rest bits 7 to
  // 31. The last two arguments of BitField are the width and the first bit.
  ASSERT_EQ(Store(AggregateBytes(kTagStruct, 4, "bits",
                                 {BitField(kUint, "low", 0, 4, 0), BitField(kUint, "f", 0, 3, 4),
                                  BitField(kUint, "rest", 0, 25, 7)},
                                 true)),
            kBits);
  ASSERT_EQ(Store(AggregateBytes(kTagStruct, 8, "point", {Field(kInt, "x", 0), Field(kInt, "y", 4)},
                                 true)),
            kPointType);
  ASSERT_EQ(Store(PointerBytes(kPointerKindLong, kPointType)), kPointPointer);
  ASSERT_EQ(Store(AliasBytes(kInt, MakeNameHandle("int_t"))), kIntT);
  ASSERT_EQ(Store(FunctionBytes(kInt)), kMainType);
  ASSERT_EQ(Store(EnumBytes("color", kNoType, {{"RED", 0}, {"GREEN", 5}})), kColorType);
  ASSERT_EQ(Store(PointerBytes(kPointerKindLong, kInt)), kIntPointer);

  // Symbols are stored with a leading underscore that expressions leave out: "count" finds
  // "_count".
  const struct {
    const char* name;
    uint32_t address;
    uint32_t type;
  } globals[] = {
      {"_count", kCount, kInt},
      {"_ucount", kUcount, kUint},
      {"_neg", kNeg, kInt},
      {"_word", kWord, kInt},
      {"_table", kTable, kIntArray4},
      {"_ptr", kPtr, kIntPointer},
      {"_ptr2", kPtr2, kIntPointer},
      {"_flags", kFlags, kBits},
      {"_point", kPoint, kPointType},
      {"_pp", kPointPtr, kPointPointer},
      {"_tcount", kTcount, kCountU},
      {"_tint", kTint, kIntT},
      {"_fval", kFval, 0x88},
      {"_dval", kDval, 0x89},
      {"_big", kBig, 0x83},
      {"_ubig", kUbig, 0x87},
      {"_short_v", kShort, 0x81},
      {"_char_v", kChar, 0x80},
      {"_uchar_v", kUchar, 0x84},
      {"_bool_v", kBool, 0x8E},
      {"_color", kColor, kColorType},
      {"_main", kMain, kMainType},
      {"_helper", kHelper, kNoTypeIndex},
      // The 8-byte integers as the DWARF reader types them: signed 0, unsigned 4.
      {"_big_dwarf", kBig, 0},
      {"_ubig_dwarf", kUbig, 4},
  };
  for (const auto& g : globals) ASSERT_EQ(AddSymbol(g.name, g.address, g.type), 0) << g.name;

  // main.c: the module, its static, main (with its locals) and helper.
  CodeRangeStart = kMain;
  CodeRangeSize = kCodeSize;
  AddBlock(kScopeModule, kMain, kCodeSize, MakeNameHandle("main.c"));
  AddVariable(kScopeStatic, kInt, kFileStatic, "file_static");
  AddBlock(kScopeBlock, kMain, kHelper - kMain, kBlockScopeName);
  // The offset wraps as an unsigned number and comes out right when added to the frame base:
  // 0x00100200 - 8 gives 0x001001F8, the location the tests expect for sum.
  AddVariable(kScopeFrame, kInt, static_cast<uint32_t>(-8), "sum");
  AddVariable(kScopeFrame, kInt, static_cast<uint32_t>(-12), "wide", 0x0305);
  AddVariable(kScopeRegister, kInt, 20, "reg");
  AddVariable(kScopeRegister, 0x89, 30, "rd");
  // A double takes a register pair, low word first, so rd uses r30 and r31. Starting at r31, the
  // high word would fall on the PC's slot, which is why the tests expect an error for this
  // variable.
  AddVariable(kScopeRegister, 0x89, 31, "bad");
  AddBlock(kScopeBlock, kHelper, 0x40, kBlockScopeName);

  ASSERT_EQ(BeginModule("main.c", ""), 0);
  ASSERT_EQ(AddLineRecord(10, kMain), 0);
  ASSERT_EQ(AddLineRecord(11, kMain + 4), 0);
  ASSERT_EQ(AddLineRecord(12, kMain + 8), 0);
  ASSERT_EQ(AddLineRecord(20, kHelper + 4), 0);
  EndModule();
  ASSERT_EQ(SortSymbolsByAddress(), 0);
}

// The frame services are reset before the program's own are installed; the other way round, the
// reset would discard them.
void EvaluatorProgram::Build() {
  InitSymbolTables(4);
  ResetFrameScopeServices();
  InstallDefaultServices();
  InstallProgramFrame();
  BuildProgramTables();
  ResetData();
}

// Eight-byte values are written as two words, the low one first: 2.25 becomes 0 at kDval and
// 0x40020000 at kDval + 4.
void WriteProgramData(vboard::Board& board) {
  const struct {
    uint32_t address;
    uint32_t value;
  } words[] = {
      {kCount, 42},
      {kUcount, 1},
      {kNeg, 0xFFFFFFFF},
      {kWord, 0x11223344},
      {kTable, 10},
      {kTable + 4, 20},
      {kTable + 8, 30},
      {kTable + 12, 40},
      {kPtr, kTable + 4},
      {kPtr2, kTable},
      {kFlags, kFlagsWord},
      {kPoint, 3},
      {kPoint + 4, 4},
      {kPointPtr, kPoint},
      {kTcount, 1},
      {kTint, 1},
      {kFval, std::bit_cast<uint32_t>(1.5f)},
      {kDval, static_cast<uint32_t>(std::bit_cast<uint64_t>(2.25))},
      {kDval + 4, static_cast<uint32_t>(std::bit_cast<uint64_t>(2.25) >> 32)},
      {kBig, 1},
      {kBig + 4, 0},
      {kUbig, 0x000000FF},
      {kUbig + 4, 0x1},
      {kShort, 0xF041FFFE},  // short_v = -2, char_v = 'A', uchar_v = 0xF0
      {kBool, 2},
      {kColor, 5},
      {kFileStatic, 99},
      {kSum, 7},
      {kWide, 0x12345678},
  };
  for (const auto& w : words) board.memory().Write32(w.address, w.value);
  ForgetTargetReads();
  for (uint32_t& r : RegisterValues) r = 0;
  RegisterValues[kRegisterSlotSp] = kSp;
  RegisterValues[kRegisterSlotPc] = kPc;
  RegisterValues[10] = 0x55;
  RegisterValues[20] = 123;
  const uint64_t three_and_a_half = std::bit_cast<uint64_t>(3.5);
  // The pair starts out holding 3.5: r30 gets 0 and r31 gets 0x400C0000.
  RegisterValues[30] = static_cast<uint32_t>(three_and_a_half);
  RegisterValues[31] = static_cast<uint32_t>(three_and_a_half >> 32);
  EvalValidity = {0, 0};
}

void EvaluatorProgram::ResetData() {
  WriteProgramData(board());
  CommandError = 0;
}

uint32_t EvaluatorProgram::Word(uint32_t address) { return board().memory().Read32(address); }

void EvaluatorProgram::SetWord(uint32_t address, uint32_t value) {
  board().memory().Write32(address, value);
  ForgetTargetReads();
}

// Names resolve in the scope of the PC slot, so a test that moves the PC sees other locals. The
// error code is cleared first, because the result is checked against it, and again at the end, so
// that an expected failure does not leak into later commands.
int EvaluateC(const std::string& text, ValueRecord* value, bool assign) {
  CommandError = 0;
  ForgetTargetReads();
  const int result =
      EvaluateExpression(value, RegisterValues[kRegisterSlotPc], text.c_str(), assign);
  EXPECT_EQ(result, CommandError) << text;
  EXPECT_EQ(EvalMode, kEvalCommandArgument) << text;
  CommandError = 0;
  return result;
}

// The value is stored even when the result is an error, so check the result first. An error from
// the evaluator takes precedence over the 1 given for text left over.
int EvaluateArgument(const std::string& text, uint32_t* value) {
  CommandError = 0;
  ForgetTargetReads();
  const char* cursor = text.c_str();
  *value = EvaluateAtCursor(&cursor);
  int result = CommandError;
  if (!result && *cursor) result = 1;  // the text was not taken whole
  CommandError = 0;
  return result;
}

}  // namespace evaltest
