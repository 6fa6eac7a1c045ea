// The "?" and "VAL" commands typed into the engine on the simulated board, with a small program
// described to the symbol tables: values with their types, assignments, the errors, the scope
// suffix, the variable listings by pattern (locals, module statics, globals), the page prompt
// of long listings and the compact style of argument lists.
//
//   main.c: static int file_static = 99;
//   int count = 42;  int MAIN_LOOP = 7;  char* name = "hi";  struct point { int x, y; } spot;
//   int sx = 3;  int main() { int sum = 5; int x = 1; { int x = 2; int idx = 9; ... } }
//   the PC stands in main's inner block.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/shell/interpreter.h"
#include "engine/shell/macro_language.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/settings/settings.h"
#include "symbols/query_command.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/value_printing.h"
#include "target/registers/register_table.h"
#include "tests/support/symbol_test_support.h"
#include "tests/symbols/printing/printer_fixture.h"

namespace printtest {
namespace {

using symtest::AggregateBytes;
using symtest::Field;
using symtest::FunctionBytes;
using symtest::PointerBytes;
using symtest::Store;

constexpr uint32_t kCount = kData;
constexpr uint32_t kMainLoop = kData + 4;
constexpr uint32_t kName = kData + 8;
constexpr uint32_t kSpot = kData + 0x10;
constexpr uint32_t kSx = kData + 0x18;
constexpr uint32_t kFileStatic = kData + 0x20;
constexpr uint32_t kText = kData + 0x30;
constexpr uint32_t kInner = kCode + 0x10;  // main's inner block: 0x10 bytes
constexpr uint32_t kPc = kInner + 4;
constexpr uint32_t kSum = kFrameBase - 8;
constexpr uint32_t kOuterX = kFrameBase - 12;
constexpr uint32_t kInnerX = kFrameBase - 16;
constexpr uint32_t kIdx = kFrameBase - 20;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class QueryCommandTest : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    point_ = Store(
        AggregateBytes(kTagStruct, 8, "point", {Field(kInt, "x", 0), Field(kInt, "y", 4)}, true));
    const TypeIndex char_pointer = Store(PointerBytes(kPointerKindLong, kChar));
    const TypeIndex function = Store(FunctionBytes(kInt));
    const struct {
      const char* name;
      uint32_t address;
      TypeIndex type;
    } globals[] = {
        {"_main", kCode, function},
        {"_count", kCount, kInt},
        {"_MAIN_LOOP", kMainLoop, kInt},
        {"_name", kName, char_pointer},
        {"_spot", kSpot, point_},
        {"_sx", kSx, kInt},
        {"_untyped", kData + 0x40, kNoTypeIndex},
    };
    for (const auto& g : globals) ASSERT_EQ(AddSymbol(g.name, g.address, g.type), 0) << g.name;
    ASSERT_EQ(SortSymbolsByAddress(), 0);
    CodeRangeStart = kCode;
    CodeRangeSize = kCodeSize;
    AddRecord(kScopeModule, kCode, 0, kCodeSize, MakeNameHandle("main.c"));
    AddRecord(kScopeStatic, kFileStatic, kInt, 0, MakeNameHandle("file_static"));
    AddRecord(kScopeBlock, kCode, 0, 0x40, kBlockScopeName);
    AddRecord(kScopeFrame, static_cast<uint32_t>(-8), kInt, 0, MakeNameHandle("sum"));
    AddRecord(kScopeFrame, static_cast<uint32_t>(-12), kInt, 0, MakeNameHandle("x"));
    AddRecord(kScopeBlock, kInner, 0, 0x10, kBlockScopeName);
    AddRecord(kScopeFrame, static_cast<uint32_t>(-16), kInt, 0, MakeNameHandle("x"));
    AddRecord(kScopeFrame, static_cast<uint32_t>(-20), kInt, 0, MakeNameHandle("idx"));
    // The scope search finds the inner block at the PC.
    ASSERT_EQ(FindScopeAtAddress(kPc), 6u);

    PokeWord(kCount, 42);
    PokeWord(kMainLoop, 7);
    PokeWord(kName, kText);
    Poke(kText, {'h', 'i', 0});
    PokeWord(kSpot, 1);
    PokeWord(kSpot + 4, 2);
    PokeWord(kSx, 3);
    PokeWord(kFileStatic, 99);
    PokeWord(kSum, 5);
    PokeWord(kOuterX, 1);
    PokeWord(kInnerX, 2);
    PokeWord(kIdx, 9);
    SetPc(kPc);
    host().TakeOutput();
  }
  void TearDown() override {
    CaseSensitiveSymbols = 1;
    PrinterTest::TearDown();
  }
  void AddRecord(uint16_t kind, uint32_t location, TypeIndex type, uint32_t size, NameHandle name) {
    ScopeRecord record = {kind, location, type, size, 0, name, 0};
    ASSERT_EQ(AddScopeRecord(record), 0);
  }
  // The lines of a listing's output.
  static std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) text += std::string("\n") + line;
    return text;
  }
  TypeIndex point_ = 0;
};

// A type that refers to itself (records from a file may): the command that meets the cycle
// reports it, and the error does not stay behind for the next command.
TEST_F(QueryCommandTest, ATypeThatRefersToItselfIsReportedByItsOwnCommandOnly) {
  using symtest::AliasBytes;
  using symtest::ArrayBytes;
  using symtest::StoreAt;
  const NameHandle name = MakeNameHandle("self_t");
  const struct {
    const char* what;
    void (*make)(NameHandle name, TypeIndex* type);
  } cases[] = {
      {"a typedef of itself",
       [](NameHandle n, TypeIndex* t) {
         *t = Store(AliasBytes(kInt, n));
         StoreAt(*t, AliasBytes(*t, n));
       }},
      {"a cycle of two typedefs",
       [](NameHandle n, TypeIndex* t) {
         const TypeIndex t1 = Store(AliasBytes(kInt, n));
         const TypeIndex t2 = Store(AliasBytes(t1, n));
         StoreAt(t1, AliasBytes(t2, n));
         *t = t1;
       }},
      {"a const (an unnamed alias) of itself",
       [](NameHandle, TypeIndex* t) {
         *t = Store(AliasBytes(kInt, 0));
         StoreAt(*t, AliasBytes(*t, 0));
       }},
      {"an array of itself",
       [](NameHandle, TypeIndex* t) {
         *t = Store(ArrayBytes(4, kInt));
         StoreAt(*t, ArrayBytes(4, *t));
       }},
  };
  uint32_t address = kData + 0x80;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TypeIndex type = kNoType;
    c.make(name, &type);
    ASSERT_NE(type, kNoType);
    ASSERT_EQ(AddSymbol("_gv", address, type), 0);
    ASSERT_EQ(SortSymbolsByAddress(), 0);
    PokeWord(address, 5);
    const std::string met = Run("? gv");
    EXPECT_TRUE(Contains(met, "ＶＡＮＴＲＥＬの内部エラー")) << met;
    EXPECT_EQ(TypeRecordError, kTypeRecordOk);
    const std::string next = Run("? 1+2");
    EXPECT_TRUE(Contains(next, "\n(int ) 3 (0x3)")) << next;
    EXPECT_FALSE(Contains(next, "エラー")) << next;
    ResetSymbolTable();
    address += 0x10;
  }
}

TEST_F(QueryCommandTest, ValuesWithTheirTypes) {
  const struct {
    const char* line;
    const char* output;
  } cases[] = {
      {"? sum", "\n(int ) 5 (0x5)"},
      {"?   idx ", "\n(int ) 9 (0x9)"},
      {"? x", "\n(int ) 2 (0x2)"},  // the inner block's x
      {"? count", "\n(int ) 42 (0x2A)"},
      {"? file_static", "\n(int ) 99 (0x63)"},
      {"? name", "\n(char *) *00100130 \"hi\""},
      // A pointer to unsigned char shows its string too.
      {"? (unsigned char *)name", "\n(uchar *) *00100130 \"hi\""},
      {"? spot", "\n(struct point ) @00100110 {x=1,y=2}"},
      {"? spot.y", "\n(int ) 2 (0x2)"},
      {"? &spot", "\n(struct point *) *00100110"},
      // A cast to a void pointer keeps the address and types it void (a short is another type).
      {"? (void*)name", "\n(void *) *00100130"},
      {"? (void *)&spot", "\n(void *) *00100110"},
      {"? (short*)name", "\n(short *) *00100130"},
      {"? 2+3", "\n(int ) 5 (0x5)"},
      {"? sum*count", "\n(int ) 210 (0xD2)"},
      {"VAL sum", "\n(int ) 5 (0x5)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Output(c.line), c.output);
  }
}

// A variable of a base type without the base types' mark (TypeIndex 4: what the debugging
// information's reader gives an unsigned integer of a size no base type has) has no value for
// the evaluator, which refuses its name; the listing agrees and leaves it out, instead of
// showing one byte of it as a uchar.
TEST_F(QueryCommandTest, AnUnmarkedBaseTypeHasNoValueForTheEvaluatorNorTheListing) {
  ASSERT_EQ(AddSymbol("_uwide", kData + 0x48, 4), 0);
  ASSERT_EQ(AddSymbol("_uwidf", kData + 0x4C, kInt), 0);  // listed: the pattern matches
  ASSERT_EQ(SortSymbolsByAddress(), 0);
  ASSERT_EQ(TypeSize(4), 1u);
  const std::string named = Output("? uwide");
  EXPECT_FALSE(Contains(named, "(uchar )")) << named;
  const std::string listed = Output("? uwid*");
  EXPECT_TRUE(Contains(listed, "uwidf = ")) << listed;
  EXPECT_FALSE(Contains(listed, "uwide")) << listed;
}

TEST_F(QueryCommandTest, ValAssignsAndRefreshesTheWindowsWhileQueryRefuses) {
  const size_t before = host().requests().size();
  EXPECT_EQ(Output("VAL sum=7"), "\n(int ) 7 (0x7)");
  EXPECT_EQ(Peek32(kSum), 7u);
  const auto& requests = host().requests();
  EXPECT_NE(std::find(requests.begin() + static_cast<long>(before), requests.end(),
                      kGuiRefreshDataWindows),
            requests.end());
  // "?" evaluates read-only: the assignment is refused and nothing is written.
  const std::string refused = Output("? sum=8");
  EXPECT_TRUE(Contains(refused, "副作用のある演算子は使用できません")) << refused;
  EXPECT_EQ(Peek32(kSum), 7u);
}

TEST_F(QueryCommandTest, NoMatchingVariableIsError74) {
  for (const char* line : {"? nosuch", "? no*such", "? 1+"}) {
    SCOPED_TRACE(line);
    const std::string out = Output(line);
    EXPECT_TRUE(Contains(out, "Ｃの変数が見つかりません")) << out;
  }
}

TEST_F(QueryCommandTest, ABadScopeArgumentIsError0) {
  const std::string out = Output("? sum,)");
  EXPECT_TRUE(Contains(out, "アドレス指定が誤りです")) << out;
  EXPECT_FALSE(Contains(out, "(int )")) << out;
}

TEST_F(QueryCommandTest, TheScopeSuffixChoosesWhoseLocalsAreSeen) {
  // At main's start only the outer x exists; the last argument is the scope.
  EXPECT_EQ(Output("? x," + runtest::Hex(kCode)), "\n(int ) 1 (0x1)");
  EXPECT_EQ(Output("? x,0," + runtest::Hex(kCode + 4)), "\n(int ) 1 (0x1)");
  // Commas inside brackets or quotes belong to the expression.
  const struct {
    const char* text;
    const char* expression;
    uint32_t scope;
  } cases[] = {
      {"sum", "sum", kPc},
      {"a[1,2],0x100004", "a[1,2]", kCode + 4},
      {"f(1,(2,3)),0x20,0x30", "f(1,(2,3))", 0x30},
      {"'a,b',0x40", "'a,b'", 0x40},
      {"\"x,y\"", "\"x,y\"", kPc},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    char text[64];
    std::snprintf(text, sizeof text, "%s", c.text);
    uint32_t scope = 0;
    CommandError = 0;
    RunUnderWindowTrap([&] { scope = ParseScopeSuffix(text); });
    EXPECT_EQ(CommandError, 0);
    EXPECT_STREQ(text, c.expression);
    EXPECT_EQ(scope, c.scope);
  }
}

TEST_F(QueryCommandTest, ListingsByPattern) {
  // A console tall enough for every listing here: no page prompt.
  host().SetConsoleSize(40, 80);
  ASSERT_GE(ScreenRegionTable[kRegionConsole].bottom - ScreenRegionTable[kRegionConsole].top, 20);
  const struct {
    std::string line;
    std::string output;
  } cases[] = {
      // Without a text: every local from the innermost scope outwards.
      {"?", Lines({"(int )x = 2 (0x2)", "(int )idx = 9 (0x9)", "(int )sum = 5 (0x5)",
                   "(int )x = 1 (0x1)"})},
      // "*": the locals, the module's statics, then the typed globals in address order.
      {"? *",
       Lines({"(int )x = 2 (0x2)", "(int )idx = 9 (0x9)", "(int )sum = 5 (0x5)",
              "(int )x = 1 (0x1)", "(int )file_static = 99 (0x63)", "(int )count = 42 (0x2A)",
              "(int )MAIN_LOOP = 7 (0x7)", "(char *)name = *00100130 \"hi\"",
              "(struct point )spot = @00100110 {x=1,y=2}", "(int )sx = 3 (0x3)"})},
      // A wildcard pattern lists every match; "s*" reaches the globals too.
      {"? s*", Lines({"(int )sum = 5 (0x5)", "(struct point )spot = @00100110 {x=1,y=2}",
                      "(int )sx = 3 (0x3)"})},
      {"? *x", Lines({"(int )x = 2 (0x2)", "(int )idx = 9 (0x9)", "(int )x = 1 (0x1)",
                      "(int )sx = 3 (0x3)"})},
      {"? ?", Lines({"(int )x = 2 (0x2)", "(int )x = 1 (0x1)"})},
      {"? main*", Lines({})},  // names compare with case: MAIN_LOOP does not match
      // With a scope other than the PC only the locals are searched.
      {"? s*," + runtest::Hex(kCode), Lines({"(int )sum = 5 (0x5)"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string out = Output(c.line);
    if (c.output.empty())
      EXPECT_TRUE(Contains(out, "Ｃの変数が見つかりません")) << out;
    else
      EXPECT_EQ(out, c.output);
  }
  // Without case sensitivity, main* matches MAIN_LOOP.
  CaseSensitiveSymbols = 0;
  EXPECT_EQ(Output("? main*"), Lines({"(int )MAIN_LOOP = 7 (0x7)"}));
}

TEST_F(QueryCommandTest, AnExactNameListsOnlyItsFirstMatch) {
  // A name that is no valid expression for the evaluator but a pattern: "x" as an expression
  // names the inner x too; through ListMatchingVariables the first match ends the listing.
  uint32_t lines = 0;
  std::string out;
  {
    symtest::ConsoleCapture capture;
    lines = ListMatchingVariables("x", kPc);
    out = capture.Take();
  }
  EXPECT_EQ(lines, 1u);
  EXPECT_EQ(out, Lines({"(int )x = 2 (0x2)"}));
}

TEST_F(QueryCommandTest, CompactStyleListsNamesAndValuesOnOneLine) {
  std::string out;
  {
    symtest::ConsoleCapture capture;
    ListingStyle = kListingCompact;
    BeginListing();
    EXPECT_EQ(ListScopeVariables(FindScopeAtAddress(kCode), ""), 0);
    ListingStyle = kListingLines;
    out = capture.Take();
  }
  EXPECT_EQ(out, "sum=5,x=1");
}

TEST_F(QueryCommandTest, RegisterParametersAreShownInR6ToR9) {
  FrameScopes.register_parameters = [] { return true; };
  FrameScopes.register_value = [](uint32_t n) { return n >= 6 && n <= 9 ? 0x60 + n : 0u; };
  // main's two variables of four bytes come in r6 and r7.
  std::string out;
  {
    symtest::ConsoleCapture capture;
    BeginListing();
    EXPECT_EQ(ListScopeVariables(FindScopeAtAddress(kCode), ""), 0);
    out = capture.Take();
  }
  EXPECT_EQ(out, Lines({"(int )sum = 102 (0x66)", "(int )x = 103 (0x67)"}));
}

TEST_F(QueryCommandTest, LongListingsStopAtThePagePrompt) {
  const ScreenRegion& console = ScreenRegionTable[kRegionConsole];
  const int page = console.bottom - console.top - 1;
  ASSERT_GE(page, 2);
  // The innermost block gets page + 3 more locals.
  for (int i = 0; i < page + 3; ++i) {
    const std::string name = "v" + std::to_string(i);
    ScopeRecord record = {kScopeFrame, static_cast<uint32_t>(-64 - 4 * i), kInt, 0,
                          0,           MakeNameHandle(name.c_str()),       0};
    ASSERT_EQ(AddScopeRecord(record), 0);
  }
  const std::string prompt = "中断：＾Ｃキー，継続：その他のキー";
  host().TypeText("?\n");
  std::string out = host().TakeOutput();
  ASSERT_TRUE(Contains(out, prompt)) << out;
  // A page of lines came before the prompt: the inner x, idx and the first page - 2 of v.
  EXPECT_TRUE(Contains(out, "v" + std::to_string(page - 3) + " = ")) << out;
  EXPECT_FALSE(Contains(out, "v" + std::to_string(page - 2) + " = ")) << out;
  host().Type(3);  // ^C ends the listing without an error
  out = host().TakeOutput();
  EXPECT_FALSE(Contains(out, "v" + std::to_string(page - 2) + " = ")) << out;
  EXPECT_FALSE(Contains(out, "Ｃの変数が見つかりません")) << out;
  EXPECT_TRUE(host().AtCommandLine());
  // Going on at each prompt lists the rest.
  host().TypeText("?\n");
  out = host().TakeOutput();
  ASSERT_TRUE(Contains(out, prompt));
  std::string chunk = out;
  for (int pages = 0; pages < 10 && Contains(chunk, prompt); ++pages) {
    host().Type(' ');
    chunk = host().TakeOutput();
    out += chunk;
  }
  EXPECT_TRUE(host().AtCommandLine());
  EXPECT_TRUE(Contains(out, "v" + std::to_string(page + 2) + " = ")) << out;
  EXPECT_TRUE(Contains(out, "(int )sum = 5")) << out;
}

TEST_F(QueryCommandTest, AWideValueStaysWithinTheConsoleLine) {
  // Forty members "mN=0" and 120 elements "0", all zero: a struct and an array longer than
  // the screen's width.
  std::vector<symtest::Member> members;
  for (int i = 0; i < 40; ++i)
    members.push_back(Field(kInt, "m" + std::to_string(i), static_cast<uint32_t>(4 * i)));
  const TypeIndex wide = Store(AggregateBytes(kTagStruct, 160, "wide", members, true));
  ASSERT_EQ(AddSymbol("_wide", kData + 0x100, wide), 0);
  ASSERT_EQ(AddSymbol("_row", kData + 0x200, Store(symtest::ArrayBytes(120, kInt))), 0);
  ASSERT_EQ(SortSymbolsByAddress(), 0);
  const struct {
    const char* line;
    const char* start;
    size_t longest_item;  // "m39=0," and "0,"
  } cases[] = {
      {"? wide", "\n(struct wide ) @00100200 {m0=0,m1=0,", 6},
      {"? row", "\n(int [120]) @00100300 {0,0,0,", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string out = Output(c.line);
    ASSERT_EQ(out.rfind(c.start, 0), 0u) << out;
    // The line stops once the cursor reaches the screen's width: only the item that reached
    // it passes it (the screen drops that part), and the closing brace is missing.
    EXPECT_FALSE(Contains(out, "}")) << out;
    EXPECT_LE(out.size(), 1u + kScreenBufferColumns + c.longest_item) << out;
  }
}

}  // namespace
}  // namespace printtest
