// The evaluator's mended faults, each shown on a set-up that would expose it, and its limits:
// the scope record copied into a value, a double in r31, 8-byte integers, the signedness of
// typedefs, the #define limits, the types casts make, deep nesting, and where the last value
// lives.
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "engine/coroutine.h"
#include "engine/host_services.h"
#include "engine/messages.h"
#include "engine/symbol_services.h"
#include "symbols/storage/define_macros.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/storage/type_records.h"
#include "target/registers/register_table.h"
#include "tests/symbols/evaluator/evaluator_program.h"

namespace evaltest {
namespace {

class EvaluatorFaultTest : public ::testing::Test {
 protected:
  void SetUp() override { program_.Build(); }
  // Evaluates under a window-side trap: the engine error it raised (-1 none).
  int EngineErrorOf(const std::string& text) {
    ValueRecord value{};
    PendingErrorId = 0;
    CommandError = 0;
    RunUnderWindowTrap([&] { EvaluateExpression(&value, kPc, text.c_str(), false); });
    const int error = PendingErrorId ? PendingErrorId - 1 : -1;
    PendingErrorId = 0;
    CommandError = 0;
    return error;
  }
  EvaluatorProgram program_;
};

TEST_F(EvaluatorFaultTest, AVariableTakesOnlyKindLocationTypeAndBaseRegisterFromItsScopeRecord) {
  // The set-up: "wide" has a scope record whose size field, copied whole into the value, would
  // land on the bit-field descriptor (a 3-bit field at bit 5).
  const uint32_t found = FindLocalByName("wide", kPc);
  ASSERT_NE(found, 0u);
  const uint32_t size_field = ScopeRecordByIndex(found - 1)->size;
  ASSERT_EQ(size_field, 0x0305u);
  ValueRecord value{};
  ASSERT_EQ(EvaluateC("wide", &value), 0);
  const uint32_t bit_field = value.bit_field;
  const uint32_t immediate = value.immediate;
  EXPECT_EQ(bit_field, 0u);
  EXPECT_EQ(immediate, 0x12345678u);
  // Assigned, the whole word is written.
  ASSERT_EQ(EvaluateC("wide=0x0BADF00D", &value, true), 0);
  EXPECT_EQ(program_.Word(kWide), 0x0BADF00Du);
}

TEST_F(EvaluatorFaultTest, ADoubleInR31NeverWritesThePcSlot) {
  const uint32_t pc = RegisterValues[kRegisterSlotPc];
  const uint32_t lp = RegisterValues[31];
  ValueRecord value{};
  EXPECT_EQ(EvaluateC("bad=1.25", &value, true), 1);
  EXPECT_EQ(RegisterValues[kRegisterSlotPc], pc);
  EXPECT_EQ(RegisterValues[31], lp);
  // Nor is the PC's slot read as its high word.
  EXPECT_EQ(EvaluateC("fval=bad", &value, true), 1);
  EXPECT_EQ(program_.Word(kFval), std::bit_cast<uint32_t>(1.5f));
  // The pair below it is fine.
  EXPECT_EQ(EvaluateC("rd=1.25", &value, true), 0);
  EXPECT_EQ(static_cast<uint64_t>(RegisterValues[31]) << 32 | RegisterValues[30],
            std::bit_cast<uint64_t>(1.25));
  EXPECT_EQ(RegisterValues[kRegisterSlotPc], pc);
}

TEST_F(EvaluatorFaultTest, EightByteIntegersAreNamedButNotComputedWith) {
  // The set-up: ubig holds 0x1000000FF, whose first byte alone would read 0xFF.
  ASSERT_EQ(program_.Word(kUbig), 0xFFu);
  ASSERT_EQ(program_.Word(kUbig + 4), 1u);
  // A name of either signedness is the located object, its value not held in 32 bits.
  for (const char* name : {"big", "ubig"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(EngineErrorOf(name), -1);
    ValueRecord value{};
    ASSERT_EQ(EvaluateC(name, &value), 0);
    const uint16_t kind = value.kind;  // the record is packed: no references into it
    const uint32_t location = value.location;
    EXPECT_EQ(kind, kValueAbsolute);
    EXPECT_EQ(location, std::string(name) == "big" ? kBig : kUbig);
  }
  // Its size and its address; a cast reads its first word.
  ValueRecord value{};
  const struct {
    const char* text;
    uint32_t immediate;
  } values[] = {{"sizeof(ubig)", 8}, {"&ubig", kUbig}, {"(int)ubig", 0xFF}};
  for (const auto& v : values) {
    ASSERT_EQ(EvaluateC(v.text, &value), 0) << v.text;
    const uint32_t immediate = value.immediate;
    EXPECT_EQ(immediate, v.immediate) << v.text;
  }
  // An operator that computes with it says so with its own error, not a syntax error.
  for (const char* text : {"ubig+1", "1+big", "-big", "!big", "big==1", "big ?1:2", "big=1"}) {
    EXPECT_EQ(EvaluateC(text, &value, true), kEvalErrorWideInteger) << text;
  }
  // Other syntax errors stay syntax errors.
  EXPECT_EQ(EvaluateC("count+", &value), 1);
  EXPECT_EQ(EvalMode, kEvalCommandArgument);
}

TEST_F(EvaluatorFaultTest, EightByteIntegersTypedByTheDebuggingInformationHaveNoValue) {
  // The set-up: the unsigned one's base type reads as one byte, which holds 0xFF, while the
  // signed one's has no size.
  ASSERT_EQ(TypeSize(4), 1u);
  ASSERT_EQ(TypeSize(0), 0u);
  ASSERT_EQ(program_.Word(kUbig) & 0xFF, 0xFFu);
  ValueRecord value{};
  for (const char* text :
       {"big_dwarf", "ubig_dwarf", "ubig_dwarf+1", "sizeof(ubig_dwarf)", "ubig_dwarf==255"}) {
    EXPECT_EQ(EvaluateC(text, &value), -3) << text;
  }
  // A base type with its mark is an ordinary byte.
  ASSERT_EQ(EvaluateC("uchar_v", &value), 0);
}

TEST_F(EvaluatorFaultTest, ATypedefComparesAsTheTypeItNames) {
  // The set-up: the typedefs' own indexes carry the other signedness in their low bits.
  ASSERT_EQ(kCountU & 0x7F, 2u);  // reads as int
  ASSERT_EQ(kIntT & 0x7F, 6u);    // reads as uint
  ASSERT_EQ(ResolveTypeIndex(kCountU), kBaseUnsignedInt);
  ASSERT_EQ(ResolveTypeIndex(kIntT), kBaseInt);
  ValueRecord value{};
  const struct {
    const char* text;
    uint32_t result;
  } cases[] = {
      {"-1<tcount", 0}, {"tcount>-1", 0}, {"-1<tint", 1}, {"tint>-1", 1},
      {"neg<tint", 1},  {"color>-1", 1},  // an enum compares as its underlying int
      {"-1<1", 1},      {"-1<ucount", 0},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(EvaluateC(c.text, &value), 0) << c.text;
    const uint32_t immediate = value.immediate;
    EXPECT_EQ(immediate, c.result) << c.text;
  }
}

TEST_F(EvaluatorFaultTest, TheDefineListRefusesA33rdEntryAndAnOverlongSubstitution) {
  for (int i = 0; i < kDefineMacroCount; ++i)
    ASSERT_TRUE(SetDefineMacro("D" + std::to_string(i), std::to_string(i)));
  EXPECT_FALSE(SetDefineMacro("ONE_TOO_MANY", "1"));
  EXPECT_EQ(DefineMacroText(kDefineMacroCount - 1), "D31 31") << "the last entry is kept";
  EXPECT_TRUE(SetDefineMacro("D31", "thirty-one")) << "a known name is replaced";
  EXPECT_EQ(DefineMacroText(kDefineMacroCount - 1), "D31 thirty-one");
  ClearDefineMacros();

  // A name replaced by 100 characters, 11 times, passes the line.
  ASSERT_TRUE(SetDefineMacro("W", std::string(100, '1')));
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += i ? "+W" : "W";
  ASSERT_NE(SubstituteDefines(ten.c_str()), nullptr);
  EXPECT_EQ(std::string(SubstituteDefines(ten.c_str())).size(), 10u * 100 + 9);
  EXPECT_EQ(SubstituteDefines((ten + "+W").c_str()), nullptr);
  ValueRecord value{};
  EXPECT_EQ(EvaluateC(ten + "+W", &value), 1);
  // Replacements are not scanned again, and only whole names are replaced.
  ClearDefineMacros();
  ASSERT_TRUE(SetDefineMacro("A", "B"));
  ASSERT_TRUE(SetDefineMacro("B", "A+1"));
  EXPECT_STREQ(SubstituteDefines("A+B+AB+_A"), "B+A+1+AB+_A");
}

TEST_F(EvaluatorFaultTest, TypesThatCastsMakeAreMadeOnceNotAtEveryEvaluation) {
  // A watch evaluates its expression after every stop: the records its casts need must not pile
  // up in the type table until it is full.
  ValueRecord value{};
  const uint32_t before = TypeSlotCount;
  const char* const kTexts[] = {"sizeof(int[3][2])", "*(char*)&word", "&count", "table+1",
                                "sizeof(struct point*[4])"};
  for (const char* text : kTexts) ASSERT_EQ(EvaluateC(text, &value), 0) << text;
  const uint32_t made = TypeSlotCount;
  EXPECT_GT(made, before) << "the casts made no records";
  for (int round = 0; round < 200; ++round)
    for (const char* text : kTexts) ASSERT_EQ(EvaluateC(text, &value), 0) << text;
  EXPECT_EQ(TypeSlotCount, made);
  ASSERT_EQ(EvaluateC("sizeof(int[3][2])", &value), 0);
  const uint32_t size = value.immediate;
  EXPECT_EQ(size, 24u);
}

TEST_F(EvaluatorFaultTest, DeepNestingIsASyntaxErrorNotAStackOverflow) {
  ValueRecord value{};
  for (const char* unit : {"(", "-", "*", "!", "VAL("}) {
    std::string text;
    for (int i = 0; i < 400; ++i) text += unit;
    text += "1";
    EXPECT_EQ(EvaluateC(text, &value), 1) << unit;
    uint32_t argument = 0;
    EXPECT_NE(EvaluateArgument(text, &argument), 0) << unit;
  }
  // Nesting a line can hold in practice still works.
  std::string text(30, '(');
  text += "1";
  text += std::string(30, ')');
  EXPECT_EQ(EvaluateC(text, &value), 0);
}

TEST_F(EvaluatorFaultTest, TheLastValueTellsWhereItLives) {
  ValueRecord value{};
  char location[32];
  ASSERT_EQ(EvaluateC("reg", &value), 0);
  FormatValueLocation(location, sizeof location);
  EXPECT_STREQ(location, "(R20)");
  ASSERT_EQ(EvaluateC("table[2]", &value), 0);
  FormatValueLocation(location, sizeof location);
  EXPECT_STREQ(location, "(@00100118)");
  ASSERT_EQ(EvaluateC("sum", &value), 0);
  FormatValueLocation(location, sizeof location);
  EXPECT_STREQ(location, "(@001001F8)");
}

TEST_F(EvaluatorFaultTest, TheValidityRangeIsTheNarrowestScopeNamed) {
  ValueRecord value{};
  EvalValidity = {0, 0};
  ASSERT_EQ(EvaluateC("count", &value), 0);
  EXPECT_EQ(EvalValidity.start, 0u);
  EXPECT_EQ(EvalValidity.size, 0xFFFFFFFFu);
  ASSERT_EQ(EvaluateC("count+sum", &value), 0);
  EXPECT_EQ(EvalValidity.start, kMain);
  EXPECT_EQ(EvalValidity.size, kHelper - kMain);
  // A literal names no variable; a cast of one counts as always in scope.
  EvalValidity = {0, 0};
  ASSERT_EQ(EvaluateC("5", &value), 0);
  EXPECT_EQ(EvalValidity.size, 0u);
  ASSERT_EQ(EvaluateC("(int)5", &value), 0);
  EXPECT_EQ(EvalValidity.size, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace evaltest
