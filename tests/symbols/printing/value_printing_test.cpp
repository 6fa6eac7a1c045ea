// The value printer's lines: one table of types and memory contents with the listing and the
// compact form each prints, the one-line cut-off of arrays, structs and strings, the internal
// error of 8-byte integers, what the first value tells InspectRequest, and the fetch mode.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/type_records.h"
#include "symbols/value_printing.h"
#include "target/state/target_state.h"
#include "tests/support/symbol_test_support.h"
#include "tests/symbols/printing/printer_fixture.h"

namespace printtest {
namespace {

using symtest::AggregateBytes;
using symtest::ArrayBytes;
using symtest::Base;
using symtest::BitField;
using symtest::EnumBytes;
using symtest::Field;
using symtest::FunctionBytes;
using symtest::PointerBytes;
using symtest::Store;

// The target's memory is little-endian, so the low-order byte comes first: 0x00100110 becomes 10
// 01 10 00.
std::vector<uint8_t> Word(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}
// The words follow one another at rising addresses. An 8-byte value is therefore given with its
// low-order word first, as the double 2.25 is by {0, 0x40020000}.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> values) {
  std::vector<uint8_t> bytes;
  for (uint32_t v : values) {
    auto w = Word(v);
    bytes.insert(bytes.end(), w.begin(), w.end());
  }
  return bytes;
}

// These helpers store a new type record at every call and return its index.
TypeIndex Pointer(TypeIndex target) { return Store(PointerBytes(kPointerKindLong, target)); }
TypeIndex Array(TypeIndex element, uint32_t count) { return Store(ArrayBytes(count, element)); }
// WEST is stored as 0xFFFFFFFE and has to print as -2. The value 7 is left without a name on
// purpose, for the case that shows the number alone.
TypeIndex Color() {
  return Store(EnumBytes("color", kNoType, {{"RED", 0}, {"GREEN", 5}, {"WEST", 0xFFFFFFFE}}));
}

// One run of bytes to be written from the address on. A case lists several when a pointer and its
// target both need contents.
struct Poked {
  uint32_t address;
  std::vector<uint8_t> bytes;
};

// One value with the two forms it prints. The last two fields have defaults, so a case names them
// only when it prints a bit field or reads from somewhere other than kData.
struct GoldenCase {
  const char* name;
  // A function and not an index, so that the type records are stored when the case runs and not
  // when the table is built.
  std::function<TypeIndex()> type;
  std::vector<Poked> memory;
  const char* listing;
  const char* compact;
  // The width is in the second byte and the first bit in the lowest; 0 means no bit field. For
  // example 3 << 8 | 3 takes three bits from bit 3 up, so the word 0x38 gives 7, which a signed
  // type shows as -1.
  uint32_t bit_field = 0;
  uint32_t address = kData;
};

// The misaligned case at the end reads from kData + 1: the word 0x0000A000 has the byte 0xA0
// there, and the four bits from bit 4 up are 0xA.
const std::vector<GoldenCase>& GoldenCases() {
  static const std::vector<GoldenCase> cases = {
      {"int -1", [] { return kInt; }, {{kData, Word(0xFFFFFFFF)}}, "-1 (0xFFFFFFFF)", "FFFFFFFF"},
      {"int 42", [] { return kInt; }, {{kData, Word(42)}}, "42 (0x2A)", "2A"},
      {"short -1", [] { return kShort; }, {{kData, {0xFF, 0xFF}}}, "-1 (0xFFFF)", "FFFF"},
      {"ushort", [] { return kUshort; }, {{kData, {0x34, 0x12}}}, "4660 (0x1234)", "1234"},
      {"uint max",
       [] { return kUint; },
       {{kData, Word(0xFFFFFFFF)}},
       "4294967295 (0xFFFFFFFF)",
       "FFFFFFFF"},
      {"char A", [] { return kChar; }, {{kData, {'A'}}}, "'A'     65 (0x41)", "41"},
      {"char newline", [] { return kChar; }, {{kData, {10}}}, "'\\n'    10 (0xA)", "A"},
      {"char bell", [] { return kChar; }, {{kData, {7}}}, "'\\a'     7 (0x7)", "7"},
      {"char return", [] { return kChar; }, {{kData, {13}}}, "'\\r'    13 (0xD)", "D"},
      {"char backslash", [] { return kChar; }, {{kData, {'\\'}}}, "'\\\\'    92 (0x5C)", "5C"},
      {"char zero", [] { return kChar; }, {{kData, {0}}}, "'\\0'     0 (0x0)", "0"},
      {"char escape", [] { return kChar; }, {{kData, {0x1B}}}, "'\\x1B'  27 (0x1B)", "1B"},
      {"char -1", [] { return kChar; }, {{kData, {0xFF}}}, "'\\xFF'  -1 (0xFF)", "FF"},
      {"uchar kana", [] { return kUchar; }, {{kData, {0xB1}}}, "'\xB1'    177 (0xB1)", "B1"},
      {"uchar lead byte", [] { return kUchar; }, {{kData, {0x82}}}, "'\\x82' 130 (0x82)", "82"},
      {"bool 2", [] { return kBool; }, {{kData, {2}}}, "true", "true"},
      {"bool 0", [] { return kBool; }, {{kData, {0}}}, "false", "false"},
      {"void", [] { return kVoid; }, {}, "void ", "void "},
      {"float", [] { return kFloat; }, {{kData, Word(0x3FC00000)}}, "1.500000e+00", "1.500000e+00"},
      {"double",
       [] { return kDouble; },
       {{kData, Words({0, 0x40020000})}},
       "2.250000000000000e+000",
       "2.250000000000000e+000"},
      {"enum named", Color, {{kData, Word(5)}}, "GREEN  (5)", "GREEN"},
      {"enum negative", Color, {{kData, Word(0xFFFFFFFE)}}, "WEST  (-2)", "WEST"},
      {"enum without a name", Color, {{kData, Word(7)}}, " (7)", " (7)"},
      {"enum of a signed byte",
       [] {
         // The enum is stored as a signed char, so only the byte 0xFF counts. It is widened to
         // 0xFFFFFFFF and matches LOW; had the bytes after it been read too, no name would be
         // found.
         return Store(EnumBytes("level", kChar, {{"ONE", 1}, {"LOW", 0xFFFFFFFF}}));
       },
       {{kData, {0xFF, 0x12, 0x34, 0x56}}},
       "LOW  (-1)",
       "LOW"},
      {"function",
       [] { return Store(FunctionBytes(kInt)); },
       {},
       "fnction @100000",
       "fnction @100000",
       0,
       kCode},
      {"int pointer",
       [] { return Pointer(kInt); },
       {{kData, Word(0x00100110)}},
       "*00100110",
       "*00100110"},
      {"base pointer",
       [] { return kInt | 0x20; },
       {{kData, Word(0x00100114)}},
       "*00100114",
       "*00100114"},
      {"char pointer",
       [] { return Pointer(kChar); },
       {{kData, Word(kData + 0x40)}, {kData + 0x40, {'h', 'i', 0}}},
       "*00100140 \"hi\"",
       "*00100140 \"hi\""},
      {"char pointer escapes",
       [] { return Pointer(kChar); },
       {{kData, Word(kData + 0x40)}, {kData + 0x40, {'a', '\t', '"', 0x1B, 0x88, 0x9F, 0}}},
       "*00100140 \"a\\t\"\\x1B\x88\x9F\"",
       "*00100140 \"a\\t\"\\x1B\x88\x9F\""},
      {"broken double-byte pair",
       [] { return Pointer(kUchar); },
       {{kData, Word(kData + 0x40)}, {kData + 0x40, {0x88, 0x20, 0}}},
       "*00100140 \"\\x88 \"",
       "*00100140 \"\\x88 \""},
      {"null char pointer",
       [] { return Pointer(kChar); },
       {{kData, Word(0)}},
       "*00000000",
       "*00000000"},
      {"char array",
       [] { return Array(kChar, 4); },
       {{kData, {'a', 'b', 0, 0}}},
       "@00100100 \"ab\\0\\0\"",
       "\"ab\\0\\0\""},
      {"int array",
       [] { return Array(kInt, 3); },
       {{kData, Words({10, 20, 0xFFFFFFFF})}},
       "@00100100 {A,14,FFFFFFFF}",
       "{A,14,FFFFFFFF}"},
      {"bool array",
       [] { return Array(kBool, 2); },
       {{kData, {1, 0}}},
       "@00100100 {true,false}",
       "{true,false}"},
      {"struct",
       [] {
         // The listing form of a struct differs from the compact one only by the address in front.
         // The members are in the compact form in both, hence y=FFFFFFFC and not "-4
         // (0xFFFFFFFC)".
         return Store(AggregateBytes(kTagStruct, 8, "point",
                                     {Field(kInt, "x", 0), Field(kInt, "y", 4)}, true));
       },
       {{kData, Words({3, 0xFFFFFFFC})}},
       "@00100100 {x=3,y=FFFFFFFC}",
       "{x=3,y=FFFFFFFC}"},
      {"union",
       [] {
         // Both members start at offset 0 and read the same word, 0x00012345: i takes the whole of
         // it and h its low 16 bits, 0x2345.
         return Store(AggregateBytes(kTagStruct, 4, "both",
                                     {Field(kInt, "i", 0), Field(kUshort, "h", 0)}, true));
       },
       {{kData, Word(0x00012345)}},
       "@00100100 {i=12345,h=2345}",
       "{i=12345,h=2345}"},
      {"nested struct with an array and an enum",
       [] {
         // The first word, 0x00020001, is the two shorts 1 and 2 with the lower one first. Nested
         // values print without an address, and the enum without its number.
         const TypeIndex inner = Array(kShort, 2);
         return Store(AggregateBytes(
             kTagStruct, 12, "outer",
             {Field(inner, "pair", 0), Field(Color(), "shade", 4), Field(Pointer(kInt), "p", 8)},
             true));
       },
       {{kData, Words({0x00020001, 5, 0})}},
       "@00100100 {pair={1,2},shade=GREEN,p=*00000000}",
       "{pair={1,2},shade=GREEN,p=*00000000}"},
      {"bit fields",
       [] {
         // BitField takes the byte offset, the width and the first bit. The byte at offset 0 is
         // 0x3F, whose bits 0 to 2 and 3 to 5 are both 7; the byte at offset 1 is 0x2C, and its
         // four bits from bit 2 up are 0xB. The signed field small shows 7 and not -1, since the
         // compact form in radix 16 prints just the bits of the field.
         return Store(
             AggregateBytes(kTagStruct, 4, "flags",
                            {BitField(kInt, "small", 0, 3, 0), BitField(kUint, "three", 0, 3, 3),
                             BitField(kUchar, "high", 1, 4, 2)},
                            true));
       },
       {{kData, Word(0x00002C3F)}},
       "@00100100 {small=7,three=7,high=B}",
       "{small=7,three=7,high=B}"},
      {"inherited members",
       [] {
         // The base lies first in memory, with b = 2 at offset 0, but prints last: a class's own
         // members come before the inherited ones, which are marked with the base's name.
         const TypeIndex base =
             Store(AggregateBytes(kTagClass, 4, "base", {Field(kInt, "b", 0)}, true));
         return Store(AggregateBytes(kTagClass, 8, "derived",
                                     {Base(kBaseClassEntry, base, 0), Field(kInt, "d", 4)}, true));
       },
       {{kData, Words({2, 1})}},
       "@00100100 {d=1,base::b=2}",
       "{d=1,base::b=2}"},
      {"anonymous member left out",
       [] {
         // The member without a name is passed over together with what it contains, so the 2 at
         // offset 4 does not appear and no comma is left behind.
         const TypeIndex anonymous =
             Store(AggregateBytes(kTagStruct, 4, "", {Field(kInt, "hidden", 0)}, true));
         return Store(AggregateBytes(kTagStruct, 8, "holder",
                                     {Field(kInt, "tag", 0), Field(anonymous, "", 4)}, true));
       },
       {{kData, Words({1, 2})}},
       "@00100100 {tag=1}",
       "{tag=1}"},
      {"reference",
       [] { return Store(PointerBytes(kPointerKindReference, kInt)); },
       {{kData, Word(kData + 0x10)}, {kData + 0x10, Word(42)}},
       "42 (0x2A)",
       "2A"},
      {"int bit field of 3 bits holding 7",
       [] { return kInt; },
       {{kData, Word(0x38)}},
       "-1 (0x7)",
       "7",
       3 << 8 | 3},
      {"uint bit field of 3 bits holding 5",
       [] { return kUint; },
       {{kData, Word(0x05 << 9)}},
       "5 (0x5)",
       "5",
       3 << 8 | 9},
      {"misaligned bit field",
       [] { return kUint; },
       {{kData, Word(0x0000A000)}},
       "10 (0xA)",
       "A",
       4 << 8 | 4,
       kData + 1},
  };
  return cases;
}

class ValuePrintingTest : public PrinterTest {};

TEST_F(ValuePrintingTest, GoldenLinesInListingAndCompactForms) {
  for (const GoldenCase& c : GoldenCases()) {
    SCOPED_TRACE(c.name);
    // Memory is not cleared between the cases, so a case has to write every byte its value depends
    // on.
    for (const Poked& p : c.memory) Poke(p.address, p.bytes);
    ValueRecord value = At(c.address, c.type());
    value.bit_field = c.bit_field;
    EXPECT_EQ(Printed(value, kPrintListing), c.listing);
    EXPECT_EQ(Printed(value, kPrintCompact), c.compact);
    // Checked inside the loop, so that an error is reported under the name of the case that raised
    // it.
    EXPECT_EQ(PendingErrorId, 0);
  }
}

TEST_F(ValuePrintingTest, CompactFormsInDecimalRadix) {
  // The second and third words are equal, so only the member's type can tell them apart: -1 as an
  // int, 4294967295 as an unsigned int. In radix 16 both would read FFFFFFFF.
  Poke(kData, Words({10, 0xFFFFFFFF, 0xFFFFFFFF}));
  const TypeIndex row =
      Store(AggregateBytes(kTagStruct, 12, "row",
                           {Field(kInt, "a", 0), Field(kInt, "b", 4), Field(kUint, "c", 8)}, true));
  DefaultRadix = 10;
  EXPECT_EQ(Printed(At(kData, row), kPrintCompact), "{a=10,b=-1,c=4294967295}");
  EXPECT_EQ(Printed(At(kData, Array(kInt, 2)), kPrintCompact), "{10,-1}");
  // These two bytes replace the start of the first word. As a short they are 0x41FF, which is
  // 16895; the first one alone is -1 as a char and 255 as an unsigned char.
  Poke(kData, {0xFF, 'A'});
  EXPECT_EQ(Printed(At(kData, Array(kShort, 1)), kPrintCompact), "{16895}");
  EXPECT_EQ(Printed(At(kData, kChar), kPrintCompact), "-1");
  EXPECT_EQ(Printed(At(kData, kUchar), kPrintCompact), "255");
  // The listing form does not depend on the radix.
  EXPECT_EQ(Printed(At(kData + 1, kChar), kPrintListing), "'A'     65 (0x41)");
}

TEST_F(ValuePrintingTest, HeldValuesAndRegisterVariables) {
  // A value the evaluator fetched already is printed from the record, not from memory.
  PokeWord(kData, 1);
  // Memory says 1 and the record says 99, so the number printed shows which of the two was used.
  ValueRecord held = At(kData, kInt);
  held.kind |= kValueScalarHeld;
  held.immediate = 99;
  EXPECT_EQ(Printed(held, kPrintListing), "99 (0x63)");
  // A register variable shows its register's copy.
  FrameScopes.register_value = [](uint32_t n) { return n == 20 ? 123u : 0u; };
  // For a register variable the second field is the register's number, not an address.
  ValueRecord reg = {kValueRegister, 20, kInt, 0, 0, 0, 0};
  EXPECT_EQ(Printed(reg, kPrintListing), "123 (0x7B)");
  // The pointer's own value is what the register holds: 123 prints as the address 0000007B.
  ValueRecord reg_pointer = {kValueRegister, 20, Pointer(kInt), 0, 0, 0, 0};
  EXPECT_EQ(Printed(reg_pointer, kPrintListing), "*0000007B");
}

// A line holds ScreenColumns - 1 characters: what does not fit is cut, and the closing brace or
// quote is missing.
TEST_F(ValuePrintingTest, OneLineFormsStopWhenTheLineIsFull) {
  // Thirty int members named m00 to m29, with all bits set so that each one prints at its full
  // eight digits.
  std::vector<symtest::Member> members;
  for (int i = 0; i < 30; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "m%02d", i);
    members.push_back(Field(kInt, name, static_cast<uint32_t>(4 * i)));
  }
  for (int i = 0; i < 30; ++i) PokeWord(kData + 4 * i, 0xFFFFFFFF);
  const TypeIndex wide = Store(AggregateBytes(kTagStruct, 120, "wide", members, true));
  const std::string line = Printed(At(kData, wide), kPrintListing);
  // The set-up's one-line form is longer than a line.
  ASSERT_GT(10 + 30 * 13, 199);
  // 199 characters hold the address, the opening brace and fourteen whole members, which makes
  // 193, and then the first six characters of m14.
  EXPECT_EQ(line.size(), 199u) << line;
  EXPECT_EQ(line.rfind("@00100100 {m00=FFFFFFFF,m01=FFFFFFFF,", 0), 0u) << line;
  EXPECT_NE(line.back(), '}') << line;
  EXPECT_EQ(line.find("m29"), std::string::npos) << line;

  // Each element takes 9 characters with its comma, so thirty of them need 281 with the address
  // and the braces, again more than a line.
  const std::string array = Printed(At(kData, Array(kInt, 30)), kPrintListing);
  EXPECT_EQ(array.size(), 199u) << array;
  EXPECT_NE(array.back(), '}') << array;

  // The string has its terminating zero, so it is the length of the line that stops it, not
  // missing data. It starts 0x200 bytes further on, clear of the pointer stored at kData.
  std::vector<uint8_t> text(300, 'x');
  text.push_back(0);
  Poke(kData + 0x200, text);
  PokeWord(kData, kData + 0x200);
  const std::string string = Printed(At(kData, Pointer(kChar)), kPrintListing);
  EXPECT_EQ(string.size(), 199u) << string;
  // The last character is still one of the string's own: after the address and the opening quote,
  // 188 of the 300 fit and the closing quote does not.
  EXPECT_EQ(string.back(), 'x') << string;
}

// Output that no line shows (no capture, echo off) still ends after a line's worth: a string
// behind a pointer into memory without a zero byte is never read further.
TEST_F(ValuePrintingTest, AStringWithoutEndIsReadForOneLineOnly) {
  // Unlike the string in the test before, this one gets no zero byte at its end.
  std::vector<uint8_t> text(600, 'y');
  Poke(kData + 0x200, text);
  PokeWord(kData, kData + 0x200);
  std::string out;
  // The sink is a lambda without captures, which cannot name the local string; it reaches it
  // through this static pointer.
  static std::string* sink;
  sink = &out;
  TraceCaptureSink = [](uint8_t c) { sink->push_back(static_cast<char>(c)); };
  ValueRecord value = At(kData, Pointer(kChar));
  // No capture is begun here, so the characters go to the trace sink, where they can be counted
  // although no line shows them.
  RunUnderWindowTrap([&] { PrintValue(&value, kPrintListing); });
  // The sink writes into a local string, so it has to be removed before that string goes out of
  // scope.
  TraceCaptureSink = nullptr;
  ASSERT_EQ(out.rfind("*00100300 \"yyy", 0), 0u) << out;
  // One more than the 199 characters of a captured line, and far fewer than the 600 bytes that
  // could have been read.
  EXPECT_EQ(out.size(), 200u);
}

TEST_F(ValuePrintingTest, AnElementSizeOfZeroGivesNoElements) {
  // A COFF array whose elements have no size: the element count is not divided out.
  ObjectFormatKind = kObjectFormatCoff;
  const TypeIndex empty = Store(AggregateBytes(kTagStruct, 0, "empty", {}, true));
  // Guards the set-up: the array below is a test of this case only if its element type really has
  // size 0.
  EXPECT_EQ(TypeSize(empty), 0u);
  const TypeIndex array = Store(ArrayBytes(16, empty));
  EXPECT_EQ(Printed(At(kData, array), kPrintListing), "@00100100 {}");
  EXPECT_EQ(PendingErrorId, 0);
}

// An 8-byte integer prints whole: both words (the low-order one at the lower address, or in the
// named register with the high-order one in the next), signed or unsigned by its code.
TEST_F(ValuePrintingTest, EightByteIntegersPrintTheirWholeValue) {
  // The unsigned partner of kLongLong: with the same two words of ones, this code gives
  // 18446744073709551615 where a signed type would give -1.
  constexpr TypeIndex kUlongLong = 0x87;
  // The two words are given apart, so that a case can set just the high one. A printer that read
  // only the low word would then show 0.
  struct Case {
    const char* what;
    TypeIndex type;
    uint32_t low;
    uint32_t high;
    uint16_t mode;
    uint16_t radix;
    const char* printed;
  };
  const Case cases[] = {
      {"minus two", kLongLong, 0xFFFFFFFE, 0xFFFFFFFF, kPrintListing, 16,
       "-2 (0xFFFFFFFFFFFFFFFE)"},
      {"a high word only", kLongLong, 0, 0x100, kPrintListing, 16,
       "1099511627776 (0x10000000000)"},
      {"the largest signed", kLongLong, 0xFFFFFFFF, 0x7FFFFFFF, kPrintListing, 16,
       "9223372036854775807 (0x7FFFFFFFFFFFFFFF)"},
      {"all ones unsigned", kUlongLong, 0xFFFFFFFF, 0xFFFFFFFF, kPrintListing, 16,
       "18446744073709551615 (0xFFFFFFFFFFFFFFFF)"},
      {"compact in radix 10", kLongLong, 0xFFFFFFFE, 0xFFFFFFFF, kPrintCompact, 10, "-2"},
      {"compact in radix 16", kLongLong, 0xFFFFFFFE, 0xFFFFFFFF, kPrintCompact, 16,
       "FFFFFFFFFFFFFFFE"},
      {"compact unsigned", kUlongLong, 0, 1, kPrintCompact, 10, "4294967296"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The low-order word goes to the lower address. With 0 here and 0x100 above it the value is
    // 0x100 times 2^32, or 1099511627776.
    PokeWord(kData, c.low);
    PokeWord(kData + 4, c.high);
    // The radix matters to the compact form alone; the listing form gives both decimal and
    // hexadecimal whatever it is.
    DefaultRadix = c.radix;
    EXPECT_EQ(Printed(At(kData, c.type), c.mode), c.printed);
  }
  DefaultRadix = 16;
  // In a register pair: r20 the low-order word, r21 the high-order one.
  FrameScopes.register_value = [](uint32_t n) { return n == 20 ? 0xFFFFFFFDu : n == 21 ? ~0u : 0u; };
  // Only r20 is named; the high-order word comes from the register after it. r20 = 0xFFFFFFFD with
  // r21 all ones is -3, while r20 alone would give 4294967293.
  ValueRecord pair = {kValueRegister, 20, kLongLong, 0, 0, 0, 0};
  EXPECT_EQ(Printed(pair, kPrintListing), "-3 (0xFFFFFFFFFFFFFFFD)");
  // A member, after an int.
  PokeWord(kData, 7);
  PokeWord(kData + 8, 0);
  PokeWord(kData + 12, 0x100);
  const TypeIndex wide = Store(AggregateBytes(
      kTagStruct, 16, "wide", {Field(kInt, "i", 0), Field(kLongLong, "ll", 8)}, true));
  // Members print in the compact form, which follows the radix, so radix 10 is what makes ll
  // readable as 1099511627776.
  DefaultRadix = 10;
  EXPECT_EQ(Printed(At(kData, wide), kPrintListing), "@00100100 {i=7,ll=1099511627776}");
  DefaultRadix = 16;
  EXPECT_EQ(PendingErrorId, 0);
}

// GCC's debugging information puts a small struct into registers by its words: its members are
// read from the register named and the ones after it, sub-word members from their bytes there.
// The '@' part shows the register's value, not its number.
TEST_F(ValuePrintingTest, AnAggregateInRegistersShowsTheirContents) {
  // Kept so that the end of the test can put it back; the setting is global.
  const uint16_t compiler = CompilerKind;
  CompilerKind = kCompilerKindGnu;
  ObjectFormatKind = kObjectFormatElf;
  // r26 and r27 hold 30 and 40, one word for each int. r28 packs three smaller members into
  // 0xFFFE0041.
  FrameScopes.register_value = [](uint32_t n) {
    return n == 26 ? 0x1Eu : n == 27 ? 0x28u : n == 28 ? 0xFFFE0041u : 0u;
  };
  const TypeIndex point = Store(
      AggregateBytes(kTagStruct, 8, "point", {Field(kInt, "x", 0), Field(kInt, "y", 4)}, true));
  // In r28 the lowest byte, 0x41, is c = 65, the next byte is d = 0, and the upper half, 0xFFFE,
  // is h = -2 once its sign is extended.
  const TypeIndex bytes = Store(AggregateBytes(
      kTagStruct, 4, "bytes", {Field(kChar, "c", 0), Field(kUchar, "d", 1), Field(kShort, "h", 2)},
      true));
  // An array is spread over the registers in the same way as a struct: element 1 comes from r27.
  const TypeIndex pair = Store(ArrayBytes(2, kInt));
  DefaultRadix = 10;
  EXPECT_EQ(Printed({kValueRegister, 26, point, 0, 0, 0, 0}, kPrintListing),
            "@0000001E {x=30,y=40}");
  EXPECT_EQ(Printed({kValueRegister, 28, bytes, 0, 0, 0, 0}, kPrintListing),
            "@FFFE0041 {c=65,d=0,h=-2}");
  EXPECT_EQ(Printed({kValueRegister, 26, pair, 0, 0, 0, 0}, kPrintListing), "@0000001E {30,40}");
  DefaultRadix = 16;
  CompilerKind = compiler;
}

TEST_F(ValuePrintingTest, ReadsForPrintingLeaveNoAccessError) {
  // Plays the part of an error left by an earlier access. Printing must neither stop because of it
  // nor clear or replace it.
  TargetAccessError = 3;
  PokeWord(kData, 5);
  EXPECT_EQ(Printed(At(kData, kInt), kPrintListing), "5 (0x5)");
  EXPECT_EQ(TargetAccessError, 3);
  TargetAccessError = 0;
}

// Only the outermost value is recorded. A struct prints its int members afterwards, yet the mode
// stays kInspectStruct and the location stays that of the struct.
TEST_F(ValuePrintingTest, TheFirstValueFillsInspectRequest) {
  const TypeIndex point = Store(
      AggregateBytes(kTagStruct, 8, "point", {Field(kInt, "x", 0), Field(kInt, "y", 4)}, true));
  // The word at kData points to the text "abc", so the same memory serves as an int, as a pointer
  // and as a string for the cases below.
  Poke(kData + 0x40, {'a', 'b', 'c', 0});
  PokeWord(kData, kData + 0x40);
  const struct {
    const char* name;
    TypeIndex type;
    uint16_t mode;
    // The meaning depends on the mode: 1 for a pointer, the length for a pointer to a string (3
    // for "abc"), the number of members for a struct, and 0 for scalars and arrays.
    uint16_t count;
    // Filled for arrays, whose extent is told by the two sizes instead of the count: three structs
    // of 8 bytes give 24 and 8.
    uint32_t total;
    uint32_t element;
  } cases[] = {
      {"int", kInt, kInspectScalar, 0, 0, 0},
      {"enum", Color(), kInspectScalar, 0, 0, 0},
      {"function", Store(FunctionBytes(kInt)), kInspectScalar, 0, 0, 0},
      {"int pointer", Pointer(kInt), kInspectPointer, 1, 0, 0},
      {"string pointer", Pointer(kChar), kInspectPointer, 3, 0, 0},
      {"struct", point, kInspectStruct, 2, 0, 0},
      {"array of structs", Array(point, 3), kInspectArray, 0, 24, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared so that a count of 0 does not come from the case before.
    InspectRequest.count = 0;
    Printed(At(kData, c.type), kPrintListing);
    EXPECT_EQ(InspectRequest.mode, c.mode);
    EXPECT_EQ(InspectRequest.count, c.count);
    const uint32_t location = InspectRequest.value.location;
    EXPECT_EQ(location, kData);
    EXPECT_EQ(InspectRequest.total_size, c.total);
    EXPECT_EQ(InspectRequest.element_size, c.element);
    EXPECT_EQ(LastInspectedItem.address, kData);
    EXPECT_FALSE(LastInspectedItem.in_register);
    // The member list position has a meaning for structs only; FormatAggregateLine starts from it
    // to build the member lines.
    if (c.mode == kInspectStruct) {
      EXPECT_EQ(InspectRequest.members.record, point);
    }
  }
}

TEST_F(ValuePrintingTest, FetchModeFillsTheRecordAndPrintsNothing) {
  // A short takes the low half, 0xFFF0, and the record must hold it widened with its sign to
  // 0xFFFFFFF0.
  PokeWord(kData, 0xFFFFFFF0);
  ValueRecord value = At(kData, kShort);
  CaptureLine line;
  RunUnderWindowTrap([&] {
    // The capture is there to show that nothing is printed: the line must still be empty when it
    // ends.
    BeginOutputCapture(line);
    PrintValue(&value, kPrintFetch);
  });
  EndOutputCapture();
  EXPECT_STREQ(line, "");
  const uint32_t immediate = value.immediate;
  // This flag tells a later print to take the value from the record and not from memory, as
  // HeldValuesAndRegisterVariables checks.
  EXPECT_TRUE(value.kind & kValueScalarHeld);
  EXPECT_EQ(immediate, 0xFFFFFFF0u);
  // An array does not fit into the record, so fetching it stores its address, under a flag of its
  // own.
  ValueRecord array = At(kData, Array(kInt, 2));
  PrintValue(&array, kPrintFetch);
  const uint32_t address = array.immediate;
  EXPECT_TRUE(array.kind & kValueAddressHeld);
  EXPECT_EQ(address, kData);
}

TEST_F(ValuePrintingTest, ValueClassesOfTheBaseCodes) {
  // Indexed by the base code. A -1 marks a code that has no class, for which the call must raise
  // the internal error.
  const int expected[16] = {2, 4, 6, 7, 8, 10, 12, 13, 14, 15, -1, -1, -1, -1, 3, 1};
  for (uint32_t code = 0; code < 16; ++code) {
    SCOPED_TRACE(code);
    // Cleared for every code, or the error of one code without a class would be taken for that of
    // the next.
    PendingErrorId = 0;
    int got = -1;
    // The trap lets the loop go on after a code that raises the error.
    RunUnderWindowTrap([&] { got = ValueClass(code); });
    if (expected[code] < 0) {
      // The pending id is the message's number plus one, which leaves 0 free to mean that no error
      // is pending.
      EXPECT_EQ(PendingErrorId, kErrorInternal + 1);
    } else {
      EXPECT_EQ(got, expected[code]);
    }
  }
  PendingErrorId = 0;
}

}  // namespace
}  // namespace printtest
