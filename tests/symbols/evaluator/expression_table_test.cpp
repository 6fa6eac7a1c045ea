// The expression evaluator over one table of cases: text, mode, radix, the value, its type and
// the error, on the small program of evaluator_program.h (symbols, types, a frame with locals,
// line records) in the built-in board's memory.
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "engine/shell/interpreter.h"
#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "symbols/storage/define_macros.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/storage/type_records.h"
#include "symbols/storage/scopes.h"
#include "target/registers/register_table.h"
#include "target/state/target_state.h"
#include "tests/symbols/evaluator/evaluator_program.h"

namespace evaltest {
namespace {

constexpr uint32_t kAnyType = 0xDEADBEEF;
constexpr uint32_t kUntyped = 0xFFFFFFFF;
constexpr uint32_t kInt = 0x82;
constexpr uint32_t kChar = 0x80;
constexpr int kArg = 0;  // command-argument mode
constexpr int kRead = 2;
constexpr int kWrite = 3;

struct Case {
  const char* text;
  int mode;
  int radix;
  uint32_t value;
  uint32_t type;  // kAnyType: not checked (always unchecked in command-argument mode)
  int error;
};

// With "#DEFINE N 10" in force.
const Case kCases[] = {
    // Command arguments: plain 32-bit arithmetic in DefaultRadix, symbols are addresses.
    {"1000+10", kArg, 16, 0x1010, kAnyType, 0},
    {"1000+10", kArg, 10, 1010, kAnyType, 0},
    {"count", kArg, 16, kCount, kAnyType, 0},
    {"*count", kArg, 16, 42, kAnyType, 0},
    {"*(ptr)+1", kArg, 16, kTable + 4 + 1, kAnyType, 0},
    {"ff", kArg, 16, 0xFF, kAnyType, 0},  // a word that is no symbol is a number
    {"ff", kArg, 10, 0, kAnyType, 1},
    {"zz", kArg, 16, 0, kAnyType, 1},
    {"$1F+@101+\\17+_10", kArg, 16, 0x1F + 5 + 15 + 10, kAnyType, 0},
    {"0x1_0", kArg, 10, 16, kAnyType, 0},
    {"'AB'", kArg, 16, 0x4142, kAnyType, 0},
    {"10/0", kArg, 16, 0, kAnyType, 0},
    {"10%0", kArg, 16, 0, kAnyType, 0},
    {"-1<1", kArg, 16, 0, kAnyType, 0},            // command arguments compare unsigned
    {"1<<33", kArg, 10, 0x1 << 1, kAnyType, 0},    // counts modulo 32
    {"-8>>1", kArg, 10, 0x7FFFFFFC, kAnyType, 0},  // logical shift
    {"sum", kArg, 16, kSum, kAnyType, 0},          // a local's address
    {"_sp", kArg, 16, kSp, kAnyType, 0},
    {"_PC", kArg, 16, kPc, kAnyType, 0},
    {"_r20+_R10", kArg, 16, 123 + 0x55, kAnyType, 0},
    {"_lp", kArg, 16, static_cast<uint32_t>(0x400C000000000000ull >> 32), kAnyType, 0},
    {".main.c:10", kArg, 16, kMain, kAnyType, 0},
    {".main.c:11+2", kArg, 16, kMain + 4 + 2, kAnyType, 0},
    {".main.c:0", kArg, 16, kMain, kAnyType, 0},  // line 0 counts as 1
    {".main.c:21", kArg, 16, 0, kAnyType, 1},
    {".main.c:13", kArg, 16, kHelper + 4, kAnyType, 0},  // the first line at or after it
    {".main+1", kArg, 16, kMain + 4, kAnyType, 0},
    {".nosuch", kArg, 16, 0, kAnyType, 1},
    {"?1", kArg, 16, 0x1001, kAnyType, 0},  // main has two parameters
    {"?2", kArg, 16, 0, kAnyType, 1},
    {"VAL(table[2])+1", kArg, 16, 31, kAnyType, 0},
    {"val(point.y)", kArg, 16, 4, kAnyType, 0},
    {"VAL(point)", kArg, 16, 0, kAnyType, 1},  // a struct is no scalar
    {"VAL(count", kArg, 16, 0, kAnyType, 1},
    {"N*2", kArg, 16, 0, kAnyType, 1},  // command arguments are not substituted
    {"1?2:3", kArg, 16, 0, kAnyType, 1},
    {"count=5", kArg, 16, 0, kAnyType, -2},
    {"(count", kArg, 16, 0, kAnyType, 1},

    // C read-only: typed values.
    {"count", kRead, 10, 42, kInt, 0},
    {"count*2+1", kRead, 10, 85, kInt, 0},
    {"7/0", kRead, 10, 0, kUntyped, 0},  // a zero divisor gives 0
    {"7%0", kRead, 10, 0, kUntyped, 0},
    {"-7/2", kRead, 10, 0x7FFFFFFC, kUntyped, 0},  // '/' is unsigned
    {"010+0x10+9L", kRead, 16, 8 + 16 + 9, kEvalTypeInt, 0},
    {"'\\n'+'\\x41'*256", kRead, 10, 0x410A, kUntyped, 0},
    {"count=5", kRead, 10, 0, kAnyType, -2},
    {"ptr", kRead, 10, kTable + 4, kIntPointer, 0},
    {"*ptr", kRead, 10, 20, kInt, 0},
    {"ptr+1", kRead, 10, kTable + 8, kIntPointer, 0},
    {"*(ptr+1)", kRead, 10, 30, kInt, 0},
    {"ptr[-1]", kRead, 10, 10, kInt, 0},
    {"ptr-ptr2", kRead, 10, 1, kEvalTypeInt, 0},
    {"ptr2-ptr", kRead, 10, 0xFFFFFFFF, kEvalTypeInt, 0},
    {"table+1", kRead, 10, kTable + 4, kAnyType, 0},
    {"*(table+3)", kRead, 10, 40, kInt, 0},
    {"table[3]", kRead, 10, 40, kInt, 0},
    {"1+ptr", kRead, 10, 0, kAnyType, 1},  // an address only on the left
    {"ptr<ptr2", kRead, 10, 0, kAnyType, 1},
    {"ptr==ptr2+1", kRead, 10, 1, kEvalTypeInt, 0},
    {"(char)word", kRead, 10, 0x44, kChar, 0},  // the first byte in memory
    {"(int)5", kRead, 10, 5, kInt, 0},
    {"(unsigned short)count", kRead, 10, 42, 0x85, 0},
    {"(char*)0x1000", kRead, 10, 0x1000, kAnyType, 0},
    {"*(char*)&word", kRead, 10, 0x44, kChar, 0},
    {"(double)5", kRead, 10, 0, kAnyType, 1},
    {"(struct point)5", kRead, 10, 0, kAnyType, 1},
    {"((struct point*)pp)->y", kRead, 10, 4, kInt, 0},
    {"(int)point", kRead, 10, 0, kAnyType, 1},
    {"flags.f", kRead, 10, (kFlagsWord >> 4) & 7, kBaseUnsignedInt, 0},  // a 3-bit field at 4
    {"flags.low", kRead, 10, kFlagsWord & 0xF, kBaseUnsignedInt, 0},
    {"flags.rest", kRead, 10, kFlagsWord >> 7, kBaseUnsignedInt, 0},
    {"flags.nosuch", kRead, 10, 0, kAnyType, 1},
    {"point.y", kRead, 10, 4, kInt, 0},
    {"pp->x", kRead, 10, 3, kInt, 0},
    {"(*pp).y", kRead, 10, 4, kInt, 0},
    {"&point", kRead, 10, kPoint, kAnyType, 0},
    {"*&count", kRead, 10, 42, kInt, 0},
    {"&reg", kRead, 10, 0, kAnyType, 1},
    {"1?2:3", kRead, 10, 2, kUntyped, 0},
    {"0?2:3", kRead, 10, 3, kUntyped, 0},
    {"count>40?count:0", kRead, 10, 42, kInt, 0},
    {"1?2", kRead, 10, 0, kAnyType, 1},
    {"-1<ucount", kRead, 10, 0, kEvalTypeInt, 0},  // unsigned: -1 is the highest uint
    {"-1<1", kRead, 10, 1, kEvalTypeInt, 0},       // signed
    {"neg<1", kRead, 10, 1, kEvalTypeInt, 0},
    {"neg<ucount", kRead, 10, 0, kEvalTypeInt, 0},
    {"-1<tcount", kRead, 10, 0, kEvalTypeInt, 0},  // typedef of uint: unsigned
    {"-1<tint", kRead, 10, 1, kEvalTypeInt, 0},    // typedef of int: signed
    {"neg>=-1", kRead, 10, 1, kEvalTypeInt, 0},
    {"count>40&&count<50", kRead, 10, 1, kEvalTypeInt, 0},
    {"0||neg", kRead, 10, 1, kEvalTypeInt, 0},
    {"!count", kRead, 10, 0, kEvalTypeInt, 0},
    {"~0", kRead, 10, 0xFFFFFFFF, kUntyped, 0},
    {"-count", kRead, 10, static_cast<uint32_t>(-42), kInt, 0},
    {"+count", kRead, 10, 42, kInt, 0},
    {"1+~0", kRead, 10, 0, kAnyType, 1},  // '~' only where the level is at most 15
    {"1+(~0)", kRead, 10, 0, kUntyped, 0},
    {"1,2", kRead, 10, 2, kUntyped, 0},
    {"main", kRead, 10, 0, kAnyType, -3},  // a function has no size
    {"main()", kRead, 10, 0, kAnyType, 1},
    {"helper", kRead, 10, 0, kAnyType, -3},
    {"N*2", kRead, 10, 20, kUntyped, 0},  // #define N 10
    {"_sp", kRead, 10, kSp, kEvalTypeUint, 0},
    {"sizeof(int)", kRead, 10, 4, kEvalTypeUint, 0},
    {"SIZEOF table", kRead, 10, 16, kEvalTypeUint, 0},
    {"sizeof 5", kRead, 10, 2, kEvalTypeUint, 0},
    {"sizeof(struct point)", kRead, 10, 8, kEvalTypeUint, 0},
    {"sizeof(char *)", kRead, 10, 4, kEvalTypeUint, 0},
    {"sizeof(int[3][2])", kRead, 10, 24, kEvalTypeUint, 0},
    {"sizeof(unsigned char)", kRead, 10, 1, kEvalTypeUint, 0},
    {"sizeof(point)*2", kRead, 10, 16, kEvalTypeUint, 0},
    {"sum", kRead, 10, 7, kInt, 0},
    {"wide", kRead, 10, 0x12345678, kInt, 0},  // its scope record's size is no bit field
    {"reg", kRead, 10, 123, kInt, 0},
    {"file_static", kRead, 10, 99, kInt, 0},
    {"short_v", kRead, 10, 0xFFFFFFFE, 0x81, 0},
    {"char_v", kRead, 10, 'A', kChar, 0},
    {"uchar_v", kRead, 10, 0xF0, 0x84, 0},
    {"bool_v", kRead, 10, 1, 0x8E, 0},
    {"color", kRead, 10, 5, kColorType, 0},
    {"count+", kRead, 10, 0, kAnyType, 1},
    {"count)", kRead, 10, 0, kAnyType, 1},
    {"table[1", kRead, 10, 0, kAnyType, 1},
    {"nosuch", kRead, 10, 0, kAnyType, 1},
    {"$10", kRead, 10, 0, kAnyType, 1},  // the radix prefixes are for command arguments

    // C with assignment.
    {"count=5", kWrite, 10, 5, kInt, 0},
    {"flags.f=5", kWrite, 10, 5, kBaseUnsignedInt, 0},
    {"sum+=3", kWrite, 10, 10, kInt, 0},
    {"ptr++", kWrite, 10, kTable + 4, kIntPointer, 0},
    {"++ptr", kWrite, 10, kTable + 8, kIntPointer, 0},
    {"count--", kWrite, 10, 42, kInt, 0},
    {"reg=7", kWrite, 10, 7, kInt, 0},
    {"0&&(count=7)", kWrite, 10, 0, kEvalTypeInt, 0},
    {"1?count:(count=9)", kWrite, 10, 9, kInt, 0},  // both branches, the false one first
    {"point=3", kWrite, 10, 0, kAnyType, 1},
    {"color=1", kWrite, 10, 0, kAnyType, 1},  // enums are not stored
    {"count+1=3", kWrite, 10, 0, kAnyType, 1},
};

class ExpressionTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_.Build();
    ASSERT_TRUE(SetDefineMacro("N", "10"));
  }
  void TearDown() override { DefaultRadix = 16; }
  EvaluatorProgram program_;
};

TEST_F(ExpressionTableTest, EveryCaseGivesItsValueTypeAndError) {
  for (const Case& c : kCases) {
    program_.ResetData();
    DefaultRadix = static_cast<uint16_t>(c.radix);
    SCOPED_TRACE(std::string(c.text) + " in mode " + std::to_string(c.mode));
    if (c.mode == kArg) {
      uint32_t value = 0;
      EXPECT_EQ(EvaluateArgument(c.text, &value), c.error);
      if (!c.error) {
        EXPECT_EQ(value, c.value);
      }
      continue;
    }
    ValueRecord value{};
    EXPECT_EQ(EvaluateC(c.text, &value, c.mode == kWrite), c.error);
    if (c.error) continue;
    const uint16_t kind = value.kind;
    const uint32_t immediate = value.immediate;
    const uint32_t type = value.type;
    EXPECT_TRUE(kind & (kValueScalarHeld | kValueAddressHeld)) << "no value";
    EXPECT_EQ(immediate, c.value);
    if (c.type != kAnyType) {
      EXPECT_EQ(type, c.type);
    }
  }
}

// A pointer to char or to unsigned char is a string pointer (its value prints with the string),
// in both of its forms: a pointer to a base type in the TypeIndex itself, or a pointer record.
TEST_F(ExpressionTableTest, PointersToCharAndUnsignedCharAreStringPointers) {
  constexpr TypeIndex kCharType = 0x80, kIntType = 0x82, kUcharType = 0x84;
  const struct {
    const char* what;
    TypeIndex type;
    bool string;
  } cases[] = {
      {"char * in the index", kCharType | kPointerBits, true},
      {"unsigned char * in the index", kUcharType | kPointerBits, true},
      {"int * in the index", kIntType | kPointerBits, false},
      {"char * record", NewPointerType(kCharType, kPointerKindLong), true},
      {"unsigned char * record", NewPointerType(kUcharType, kPointerKindLong), true},
      {"int * record", NewPointerType(kIntType, kPointerKindLong), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.type, 0u);
    const int type_class = TypeClass(c.type);
    EXPECT_NE(type_class & kPointerBits, 0);
    EXPECT_EQ((type_class & 0x100) != 0, c.string);
  }
}

TEST_F(ExpressionTableTest, CommandArgumentsSeeTheLastErrorAndTheRunState) {
  uint32_t value = 0;
  LastCommandError = 1;
  ASSERT_EQ(EvaluateArgument("__ERR__", &value), 0);
  EXPECT_EQ(value, 1u);
  LastCommandError = static_cast<uint16_t>(-2);
  ASSERT_EQ(EvaluateArgument("__err__+2", &value), 0);
  EXPECT_EQ(value, 0u);
  TargetRunState = kRunStateRunning;
  ASSERT_EQ(EvaluateArgument("__RUN__", &value), 0);
  EXPECT_EQ(value, static_cast<uint32_t>(kRunStateRunning));
  TargetRunState = 0;
  LastCommandError = 0;
  ValueRecord c{};
  EXPECT_EQ(EvaluateC("__ERR__", &c), 1) << "only command arguments know them";
}

TEST_F(ExpressionTableTest, AssignmentsWriteTheirObjectsAndReadOnlyModeWritesNothing) {
  struct {
    const char* text;
    uint32_t address;
    uint32_t written;
  } cases[] = {
      {"count=5", kCount, 5},
      // Only the field's three bits change.
      {"flags.f=5", kFlags, (kFlagsWord & ~(7u << 4)) | (5u << 4)},
      {"flags.rest=0", kFlags, kFlagsWord & 0x7F},
      {"sum+=3", kSum, 10},
      {"ptr++", kPtr, kTable + 8},
      {"ptr-=1", kPtr, kTable},
      {"0&&(count=7)", kCount, 7},  // both operands of && are evaluated
      {"1||(count=8)", kCount, 8},
      {"1?count:(count=9)", kCount, 9},
      {"*ptr=-1", kTable + 4, 0xFFFFFFFF},
      {"table[3]=table[0]", kTable + 12, 10},
      {"pp->y=12", kPoint + 4, 12},
      {"(char)word=0", kWord, 0x11223300},  // a cast object is written in its own width
      {"short_v=0x12345", kShort, 0xF0412345},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    program_.ResetData();
    const uint32_t before = program_.Word(c.address);
    ValueRecord value{};
    EXPECT_EQ(EvaluateC(c.text, &value, false), -2);
    EXPECT_EQ(program_.Word(c.address), before) << "read-only mode wrote";
    EXPECT_EQ(EvaluateC(c.text, &value, true), 0);
    EXPECT_EQ(program_.Word(c.address), c.written);
  }
}

TEST_F(ExpressionTableTest, RegisterVariablesAreWrittenToTheLiveRegisterOrTheirSaveSlot) {
  ValueRecord value{};
  ASSERT_EQ(EvaluateC("reg=0x1234", &value, true), 0);
  EXPECT_EQ(RegisterValues[20], 0x1234u);
  // A frame that saved r20 in memory: the slot is written, the live register is not.
  program_.ResetData();
  FrameScopes.register_save_address = [](uint32_t reg) { return reg == 20 ? kFrameBase : 0u; };
  ASSERT_EQ(EvaluateC("reg=0x99", &value, true), 0);
  EXPECT_EQ(program_.Word(kFrameBase), 0x99u);
  EXPECT_EQ(RegisterValues[20], 123u);
}

TEST_F(ExpressionTableTest, FloatingObjectsTakeFloatingValues) {
  ValueRecord value{};
  ASSERT_EQ(EvaluateC("fval=2.5", &value, true), 0);
  EXPECT_EQ(program_.Word(kFval), std::bit_cast<uint32_t>(2.5f));
  ASSERT_EQ(EvaluateC("dval=fval", &value, true), 0);  // widened from float
  EXPECT_EQ(static_cast<uint64_t>(program_.Word(kDval + 4)) << 32 | program_.Word(kDval),
            std::bit_cast<uint64_t>(2.5));
  ASSERT_EQ(EvaluateC("fval=-1.5E1", &value, true), 0);
  EXPECT_EQ(program_.Word(kFval), std::bit_cast<uint32_t>(-15.0f));
  ASSERT_EQ(EvaluateC("fval=3", &value, true), 0);  // an integer literal reads as floating
  EXPECT_EQ(program_.Word(kFval), std::bit_cast<uint32_t>(3.0f));
  ASSERT_EQ(EvaluateC("rd=0.5", &value, true), 0);  // a pair: low word, then the next register
  EXPECT_EQ(static_cast<uint64_t>(RegisterValues[31]) << 32 | RegisterValues[30],
            std::bit_cast<uint64_t>(0.5));
  ASSERT_EQ(EvaluateC("fval=rd", &value, true), 0);
  EXPECT_EQ(program_.Word(kFval), std::bit_cast<uint32_t>(0.5f));
  // An integer variable is no floating value; nor is a literal followed by more text.
  EXPECT_EQ(EvaluateC("fval=count", &value, true), 1);
  EXPECT_EQ(EvaluateC("fval=1.5+1", &value, true), 1);
  EXPECT_EQ(EvaluateC("fval=1.5", &value, false), -2);
  EXPECT_EQ(EvaluateC("count=1.5", &value, true), 1);
}

}  // namespace
}  // namespace evaltest
