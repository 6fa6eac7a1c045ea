// Type records: sizes and printed names of base types, arrays under both object formats,
// pointers, functions, enums, unions and classes; structural equality; member walks through
// base classes; the type table's own rules; and crafted records that must end in an error.
#include "symbols/storage/type_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/coroutine.h"
#include "engine/messages.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/type_printing.h"
#include "symbols/type_values.h"
#include "tests/support/symbol_test_support.h"

namespace {

using namespace symtest;

// Tests use TypeName to compare printed text and engine errors as one string, which lets a table
// of cases hold either outcome.
class TypeRecordsTest : public SymbolTablesTest {
 protected:
  // PrintTypeName of a value of type t under the window side's trap: the text, or "error n"
  // when it ended in engine error n.
  static std::string TypeName(TypeIndex t) {
    ValueRecord value{};
    value.type = t;
    ConsoleCapture capture;
    // An error left by an earlier call would otherwise be taken for the result of this one.
    PendingErrorId = 0;
    RunUnderWindowTrap([&] { PrintTypeName(value); });
    if (PendingErrorId) {
      // The pending id is the error number plus one, so that 0 can mean no error: an id of 115 is
      // reported as "error 114". It is cleared after reading to keep it out of later tests.
      int error = PendingErrorId - 1;
      PendingErrorId = 0;
      return "error " + std::to_string(error);
    }
    return capture.text();
  }
};

// One type with the results expected of TypeSize and PrintTypeName. The object format is part of
// the case because it decides whether an array's size field counts elements or bytes.
struct TypeCase {
  const char* what;
  TypeIndex type;
  uint16_t format;
  uint32_t size;
  const char* name;
};

TEST_F(TypeRecordsTest, SizesAndNamesOfEveryKind) {
  TypeIndex int10 = Store(ArrayBytes(10, kBaseInt));  // size field 10: the encoded byte 80
  uint32_t length = 0;
  // Sizes are encoded in bits, so the field 10 becomes 10 * 8 = 80 and still fits the one-byte
  // form.
  EXPECT_EQ(TypeRecordBytes(int10, &length)[1], 80);
  TypeIndex row = Store(ArrayBytes(3, kBaseInt));
  TypeIndex matrix = Store(ArrayBytes(2, row));
  TypeIndex pointer_to_array = Store(PointerBytes(kPointerKindLong, int10));
  TypeIndex pointers = Store(ArrayBytes(4, kBaseInt | 0x20));
  TypeIndex returns_int = Store(FunctionBytes(kBaseInt));
  TypeIndex returns_void = Store(FunctionBytes(kNoType));
  TypeIndex function_pointer = Store(PointerBytes(kPointerKindLong, returns_int));
  // The enum's size follows its base type and not its values: it stays 1 byte although blue is
  // 300.
  TypeIndex color = Store(EnumBytes("color", kBaseChar, {{"red", 0}, {"blue", 300}}));
  TypeIndex plain_enum = Store(EnumBytes("mode", kNoType, {{"on", 1}}));
  // The record carries the struct tag, yet it must print as a union because both of its plain
  // members start at offset 0. The next records are the counterexamples: members at different
  // offsets, a single member, and a bit field sharing offset 0 with a plain member all remain
  // structs.
  TypeIndex both = Store(AggregateBytes(
      kTagStruct, 4, "u", {Field(kBaseInt, "i", 0), Field(kBaseChar, "c", 0)}, false));
  TypeIndex pair = Store(AggregateBytes(kTagStruct, 8, "pair",
                                        {Field(kBaseInt, "a", 0), Field(kBaseInt, "b", 4)}, false));
  TypeIndex single = Store(AggregateBytes(kTagStruct, 4, "one", {Field(kBaseInt, "a", 0)}, false));
  TypeIndex bits = Store(AggregateBytes(
      kTagStruct, 4, "bits", {BitField(kBaseInt, "f", 0, 3, 0), Field(kBaseInt, "g", 0)}, false));
  TypeIndex anonymous = Store(
      AggregateBytes(kTagStruct, 8, "", {Field(kBaseInt, "a", 0), Field(kBaseInt, "b", 4)}, false));
  TypeIndex klass = Store(AggregateBytes(kTagClass, 16, "shape", {Field(kBaseInt, "n", 0)}, false));
  // TypeSize of a reference gives the size of its target, here 8 for a double, whereas a pointer
  // gives its own size of 2 or 4 bytes.
  TypeIndex reference = Store(PointerBytes(kPointerKindReference, 0x89));
  TypeIndex near_pointer = Store(PointerBytes('t', kBaseChar));
  TypeIndex alias = Store(AliasBytes(pair, MakeNameHandle("pair_t")));
  TypeIndex bit_field = Store({kTagBitField});
  // With the size field read as bytes, the element count is the field divided by the element size:
  // 10 / 4 prints as [2] for int. Void elements have size 0, so no count can be formed and the
  // brackets stay empty.
  TypeIndex voids = Store(ArrayBytes(8, kBaseVoid));  // elements without size

  const TypeCase cases[] = {
      {"no type", kNoType, 0, 0, "(char )"},
      {"index 0", 0, 0, 0, "(char )"},
      {"int", kBaseInt, 0, 4, "(int )"},
      {"uchar", 0x84, 0, 1, "(uchar )"},
      {"double", 0x89, 0, 8, "(double )"},
      {"void", kBaseVoid, 0, 0, "(void )"},
      {"bool", 0x8E, 0, 1, "(bool )"},
      {"int * (bit 5)", 0xA2, 0, 4, "(int *)"},
      {"char * (bit 6)", 0xC0, 0, 4, "(char *)"},
      {"long long (code 3)", 0x83, 0, 8, "(long long )"},
      {"unsigned long long (code 7)", 0x87, 0, 8, "(unsigned long long )"},
      {"int[10] as elements", int10, kObjectFormatElf, 40, "(int [10])"},
      {"int[10] as bytes", int10, kObjectFormatCoff, 10, "(int [2])"},
      {"int[2][3]", matrix, kObjectFormatElf, 24, "(int [2][3])"},
      {"pointer to array", pointer_to_array, kObjectFormatElf, 4, "(int [10])"},
      {"array of pointers", pointers, kObjectFormatElf, 16, "(int *[4])"},
      {"function", returns_int, 0, 0, "(int ()())"},
      {"void function", returns_void, 0, 0, "(void ()())"},
      {"function pointer", function_pointer, 0, 4, "(int (*)())"},
      {"enum on char", color, 0, 1, "(enum color)"},
      {"enum", plain_enum, 0, 4, "(enum mode)"},
      {"union", both, 0, 4, "(union u )"},
      {"struct", pair, 0, 8, "(struct pair )"},
      {"one member", single, 0, 4, "(struct one )"},
      {"bit field", bits, 0, 4, "(struct bits )"},
      {"anonymous", anonymous, 0, 8, "(struct )"},
      {"class", klass, 0, 16, "(class shape )"},
      {"reference", reference, 0, 8, "(double )"},
      {"2-byte pointer", near_pointer, 0, 2, "(char *)"},
      {"alias", alias, 0, 8, "(struct pair )"},
      {"bit-field type", bit_field, 0, 0, "(uint )"},
      {"void elements", voids, kObjectFormatCoff, 8, "(void [])"},
      {"empty slot", kFirstSlotType + 4000, 0, 0, "()"},
      {"beyond the table", kFirstSlotType + 0x7FFFFFF, 0, 0, "()"},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The format has to be set before both queries, since the same record int10 is 40 bytes in one
    // case and 10 in the other.
    ObjectFormatKind = c.format;
    EXPECT_EQ(TypeSize(c.type), c.size);
    EXPECT_EQ(TypeName(c.type), c.name);
    EXPECT_EQ(TypeRecordError, kTypeRecordOk);
  }
  // Resolving an alias leads to the type behind it, while the alias's own name remains available
  // through its name handle.
  EXPECT_EQ(ResolveTypeIndex(alias), pair);
  EXPECT_EQ(ResolveTypeIndex(kNoType), 0u);
  char text[16];
  GetNameText(AliasNameHandle(alias), text, sizeof text);
  EXPECT_STREQ(text, "pair_t");
}

// struct node { int value; struct node* next; } twice, under two indexes.
TypeIndex ListNode() {
  // The index is reserved before the record exists, so that the pointer can refer to the struct
  // that will contain it. The struct is then stored under that index, which closes the loop.
  TypeIndex node = TakeNewTypeIndex();
  TypeIndex next = Store(PointerBytes(kPointerKindLong, node));
  StoreAt(node, AggregateBytes(kTagStruct, 8, "node",
                               {Field(kBaseInt, "value", 0), Field(next, "next", 4)}, false));
  return node;
}

TEST_F(TypeRecordsTest, SelfReferentialListsAreEqualOnceTheDepthIsPassed) {
  TypeIndex a = ListNode();
  TypeIndex b = ListNode();
  ASSERT_NE(a, b);
  // The two structs differ only in their indexes, and comparing their next members leads back to
  // the same pair. No difference ever turns up, so the comparison must stop at its depth limit and
  // count the types as equal.
  EXPECT_EQ(TypesEqual(a, b, 0), 1);
  EXPECT_EQ(TypesEqual(a, a, 0), 1);
  TypeIndex other = Store(AggregateBytes(
      kTagStruct, 8, "node", {Field(kBaseInt, "value", 0), Field(kBaseInt, "next", 4)}, false));
  EXPECT_EQ(TypesEqual(a, other, 0), 0);  // same length, but a member's type differs
  EXPECT_EQ(TypesEqual(a, kBaseInt, 0), 0);
  EXPECT_EQ(TypesEqual(kBaseInt, kBaseInt, 0), 1);
  EXPECT_EQ(TypeName(a), "(struct node )");
}

TEST_F(TypeRecordsTest, FindStructByTagTakesTheExactTag) {
  // Stored before the struct, the enum would be met first by a search from the start that compared
  // tags without checking the kind of record.
  Store(EnumBytes("node", kNoType, {}));
  TypeIndex node = ListNode();
  EXPECT_EQ(FindStructByTag("node"), node);  // the enum of that tag does not count
  EXPECT_EQ(FindStructByTag("nod"), 0u);
  EXPECT_EQ(FindStructByTag("nodes"), 0u);
  EXPECT_EQ(FindStructByTag(""), 0u);
}

// Class D places A at 0, B at 8, x at 16 and d at 20, and E places e at 0 and D at 8. A, B and D
// each have a member x, with differing types, so that hiding and the order of the walk show in the
// results.
class MemberWalkTest : public TypeRecordsTest {
 protected:
  void SetUp() override {
    TypeRecordsTest::SetUp();
    ObjectFormatKind = kObjectFormatElf;  // interleaved lists, as the DWARF 2 reader writes
    base_a = Store(AggregateBytes(kTagClass, 8, "A",
                                  {Field(kBaseInt, "x", 0), Field(kBaseInt, "a", 4)}, true));
    base_b = Store(AggregateBytes(kTagClass, 8, "B",
                                  {Field(kBaseChar, "x", 0), Field(kBaseInt, "b", 4)}, true));
    // Base entries and fields are deliberately mixed in the list, so the expected order of the
    // walk cannot come from the order of storage alone.
    derived = Store(AggregateBytes(kTagClass, 24, "D",
                                   {Base(kBaseClassEntry, base_a, 0), Field(kBaseShort, "x", 16),
                                    Base(kBaseClassOnceEntry, base_b, 8), Field(kBaseInt, "d", 20)},
                                   true));
    outer = Store(AggregateBytes(
        kTagClass, 32, "E", {Field(kBaseInt, "e", 0), Base(kBaseClassEntry, derived, 8)}, true));
  }
  static std::string Describe(const MemberInfo& m) {
    // The names in MemberInfo come with a length, which is passed on here instead of relying on a
    // terminator. A member of a base reads like "A::x@0:130", with offset and type index behind
    // the name.
    std::string text =
        m.base_tag
            ? std::string(reinterpret_cast<const char*>(m.base_tag), m.base_tag_length) + "::"
            : "";
    text += std::string(reinterpret_cast<const char*>(m.name), m.name_length);
    return text + "@" + std::to_string(m.offset) + ":" + std::to_string(m.type);
  }
  std::vector<std::string> Walk(TypeIndex record) {
    std::vector<std::string> members;
    MemberInfo m;
    // Each call asks for a member by its number, counted over own and inherited members together.
    // The first number without a member ends the walk.
    for (uint32_t n = 0; WalkToMember(record, n, &m); ++n) members.push_back(Describe(m));
    return members;
  }
  TypeIndex base_a = 0, base_b = 0, derived = 0, outer = 0;
};

TEST_F(MemberWalkTest, OwnMembersFirstThenBasesAndTheOnceBaseOnlyAtTheTop) {
  const std::string s = std::to_string(kBaseShort), i = std::to_string(kBaseInt),
                    c = std::to_string(kBaseChar);
  // Offsets of inherited members include the position of their base: b is at 4 in B and B is at 8
  // in D, which gives 12. In E another 8 is added for D, so D's x moves from 16 to 24.
  EXPECT_EQ(Walk(derived),
            (std::vector<std::string>{"x@16:" + s, "d@20:" + i, "A::x@0:" + i, "A::a@4:" + i,
                                      "B::x@8:" + c, "B::b@12:" + i}));
  // Inside E, D is a base class: D's 0xA2 base B is passed over there.
  EXPECT_EQ(Walk(outer), (std::vector<std::string>{"e@0:" + i, "D::x@24:" + s, "D::d@28:" + i,
                                                   "A::x@8:" + i, "A::a@12:" + i}));
}

TEST_F(MemberWalkTest, SelectMemberTakesTheFirstInWalkOrder) {
  ValueRecord value{};
  value.kind = kValueStatic;
  value.location = 0x1000;
  value.type = derived;
  ASSERT_EQ(SelectMember(&value, "x"), 1);  // the own x hides A's and B's
  // SelectMember turns the value into the member itself, so type and location have to be set again
  // before the next selection. The unary plus hands the macro a temporary copy instead of a
  // reference to the field.
  EXPECT_EQ(+value.type, kBaseShort);
  EXPECT_EQ(+value.location, 0x1010u);
  value.type = derived;
  value.location = 0x1000;
  ASSERT_EQ(SelectMember(&value, "b"), 1);
  EXPECT_EQ(+value.location, 0x100Cu);
  value.type = outer;
  value.location = 0x1000;
  EXPECT_EQ(SelectMember(&value, "b"), 0);  // out of reach through E
  // A failed selection leaves the value as it was, so the next one can start from it without a
  // reset. It finds a at 0x1000 + 8 for D + 0 for A + 4 = 0x100C.
  EXPECT_EQ(+value.type, outer);
  EXPECT_EQ(SelectMember(&value, "a"), 1);
  EXPECT_EQ(+value.location, 0x100Cu);
  EXPECT_EQ(SelectMember(&value, "zz"), 0);
}

TEST_F(TypeRecordsTest, StaticMembersAndBitFieldsInTheSeparateLayout) {
  TypeIndex s = Store(AggregateBytes(
      kTagStruct, 8, "S",
      {StaticField(kBaseInt, "count", "S"), BitField(kBaseUnsignedInt, "flag", 4, 1, 3),
       StaticField(kBaseInt, "missing", "S"), Field(kBaseInt, "last", 0)},
      false));
  MemberInfo m;
  // Without a symbol S::count the static member is not there at all.
  ASSERT_TRUE(WalkToMember(s, 0, &m));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.name), m.name_length), "flag");
  // A static member has no place in the object; its address comes from the symbol named after
  // class and member. Adding that symbol makes count appear as member 0 and moves flag to number
  // 1.
  ASSERT_EQ(AddSymbol("S::count", 0x8040, kBaseInt), 0);
  ASSERT_TRUE(WalkToMember(s, 0, &m));
  EXPECT_TRUE(m.is_static);
  EXPECT_EQ(m.static_address, 0x8040u);
  ASSERT_TRUE(WalkToMember(s, 1, &m));
  EXPECT_EQ(m.offset, 4u);
  // The last two arguments of BitField, 1 and 3, come back packed into one value as 0x103.
  EXPECT_EQ(m.bit_field, 1u << 8 | 3);
  ASSERT_TRUE(WalkToMember(s, 2, &m));  // "missing" is passed over uncounted
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.name), m.name_length), "last");
  EXPECT_FALSE(WalkToMember(s, 3, &m));
  EXPECT_EQ(StaticMemberAddress("S", 1, "count", 5), 0x8040u);
  EXPECT_EQ(StaticMemberAddress("S", 1, "missing", 7), 0u);
  ValueRecord value{};
  value.type = s;
  ASSERT_EQ(SelectMember(&value, "count"), 1);
  EXPECT_EQ(+value.kind, kValueStatic);
  EXPECT_EQ(+value.location, 0x8040u);
}

TEST_F(TypeRecordsTest, IndexingArraysAndPointers) {
  ObjectFormatKind = kObjectFormatElf;
  TypeIndex int10 = Store(ArrayBytes(10, kBaseInt));
  ValueRecord array{};
  array.kind = kValueStatic | kValueScalarHeld;
  array.location = 0x1000;
  array.type = int10;
  ASSERT_EQ(IndexValue(&array, 2), 1);
  // Indexing an array stays in the same object: the location advances by 2 * 4 bytes, and the flag
  // for a held scalar is dropped because that scalar was not the element.
  EXPECT_EQ(+array.kind, kValueStatic);  // still the located object
  EXPECT_EQ(+array.location, 0x1008u);
  EXPECT_EQ(+array.type, kBaseInt);
  ValueRecord pointer{};
  pointer.kind = kValueAddressHeld;
  // A pointer is indexed from the address it holds in immediate, not from a location of its own:
  // 0x2000 + 3 * 8 = 0x2018.
  pointer.immediate = 0x2000;
  pointer.type = Store(PointerBytes(kPointerKindLong, 0x89));
  ASSERT_EQ(IndexValue(&pointer, 3), 1);
  EXPECT_EQ(+pointer.kind, kValueAbsolute);
  EXPECT_EQ(+pointer.location, 0x2018u);
  EXPECT_EQ(+pointer.type, 0x89u);
  ValueRecord base_pointer{};
  base_pointer.kind = kValueAddressHeld;
  base_pointer.immediate = 0x3000;
  // This pointer needs no record, since bit 5 of a base type index marks it. Indexing clears the
  // bit, and the negative index steps back by one short to 0x2FFE.
  base_pointer.type = 0xA1;  // short *
  ASSERT_EQ(IndexValue(&base_pointer, -1), 1);
  EXPECT_EQ(+base_pointer.location, 0x2FFEu);
  EXPECT_EQ(+base_pointer.type, kBaseShort);
  ValueRecord scalar{};
  scalar.type = kBaseInt;
  EXPECT_EQ(IndexValue(&scalar, 1), 0);
  ValueRecord reference{};
  reference.type = Store(PointerBytes(kPointerKindReference, kBaseInt));
  EXPECT_EQ(IndexValue(&reference, 1), 0);  // a reference cannot be indexed
}

TEST_F(TypeRecordsTest, RunTimeRecordsStartAt544AndPointersAreReused) {
  TypeIndex first = NewPointerType(kBaseInt, kPointerKindLong);
  // A new record takes the next free slot. The count of 33 after index 544 shows that 32 slots
  // were taken beforehand and that slot types start at 512.
  EXPECT_EQ(first, 544u);
  EXPECT_EQ(TypeSlotCount, 33u);
  EXPECT_EQ(NewPointerType(kBaseInt, kPointerKindLong), first);
  EXPECT_EQ(TypeSize(first), 4u);
  EXPECT_EQ(TypeName(first), "(int *)");
  // A long session: many repaints over more pointer types than the cache holds.
  for (int repaint = 0; repaint < 5; ++repaint) {
    for (TypeIndex target = 0x80; target < 0x80 + 300; ++target)
      ASSERT_NE(NewPointerType(target, kPointerKindLong), 0u);
  }
  EXPECT_EQ(TypeSlotCount, 33u + 299u);  // one record per target (0x82 was made already)
  // The same content as the first pointer record, written out by hand, with the target index 0x82
  // in four bytes, lowest first.
  const uint8_t record[] = {kTagPointer, kPointerKindLong, kTypeEntry, 0x82, 0, 0, 0};
  TypeIndex own = NewTypeRecord(record, sizeof record);  // NewTypeRecord itself never reuses
  EXPECT_EQ(own, kFirstSlotType + 33u + 299u);
}

TEST_F(TypeRecordsTest, RecordsStoredInPiecesGrowUnderTheirSlot) {
  uint8_t head[64];
  TypeRecordWriter out = MakeTypeRecordWriter(head, sizeof head);
  PutRecordByte(out, kTagStruct);
  EncodeBitSize(out, 8);
  // The head announces two members before any of them is stored, so the record is incomplete until
  // the second piece arrives.
  PutRecordByte(out, 2);  // the count itself
  EncodeCountedName(out, "pc", 2);
  TypeIndex t = TakeNewTypeIndex();
  ASSERT_EQ(StoreTypeRecord(t - kFirstSlotType, head, head + out.length, 0), 0);
  ASSERT_NE(*TypeSlotByIndex(t), 0u);
  uint8_t members[64];
  TypeRecordWriter more = MakeTypeRecordWriter(members, sizeof members);
  // In the separate layout all type entries come first, followed by the names with their offsets
  // in the same order.
  PutTypeEntry(more, kTypeEntry, kBaseInt);
  PutTypeEntry(more, kTypeEntry, kBaseInt);
  EncodeCountedName(more, "a", 1);
  EncodeNumber(more, 0);
  EncodeCountedName(more, "b", 1);
  EncodeNumber(more, 4);
  // The last argument tells the two uses apart: 0 stores a new record, while the slot's current
  // value makes the bytes continue the record already there. Finding member b at offset 4 proves
  // that the pieces were joined.
  ASSERT_EQ(
      StoreTypeRecord(t - kFirstSlotType, members, members + more.length, *TypeSlotByIndex(t)), 0);
  MemberInfo m;
  ASSERT_TRUE(WalkToMember(t, 1, &m));
  EXPECT_EQ(m.offset, 4u);
  EXPECT_EQ(TypeName(t), "(struct pc )");
}

TEST(TypeEncodersTest, NumbersSizesAndNamesTakeTheirShortestForms) {
  struct Case {
    uint32_t value;
    std::vector<uint8_t> number, bit_size;
  };
  // Numbers take one byte behind 0x88, two behind 0x89 or four behind 0x90, lowest byte first.
  // Sizes are multiplied by 8: 31 gives 248 and fits a single byte, 32 gives 256 and needs 0x85
  // with two bytes, and 8192 gives 65536 and needs 0x86 with four.
  const Case cases[] = {
      {0, {0x88, 0}, {0}},
      {31, {0x88, 31}, {0xF8}},
      {32, {0x88, 32}, {0x85, 0x00, 0x01}},
      {255, {0x88, 255}, {0x85, 0xF8, 0x07}},
      {256, {0x89, 0x00, 0x01}, {0x85, 0x00, 0x08}},
      {8191, {0x89, 0xFF, 0x1F}, {0x85, 0xF8, 0xFF}},
      {8192, {0x89, 0x00, 0x20}, {0x86, 0x00, 0x00, 0x01, 0x00}},
      {65536, {0x90, 0x00, 0x00, 0x01, 0x00}, {0x86, 0x00, 0x00, 0x08, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    uint8_t data[8];
    TypeRecordWriter out = MakeTypeRecordWriter(data, sizeof data);
    EXPECT_EQ(EncodeNumber(out, c.value), c.number.size());
    EXPECT_EQ(std::vector<uint8_t>(data, data + out.length), c.number);
    out = MakeTypeRecordWriter(data, sizeof data);
    EXPECT_EQ(EncodeBitSize(out, c.value), c.bit_size.size());
    EXPECT_EQ(std::vector<uint8_t>(data, data + out.length), c.bit_size);
  }
  uint8_t small[4];
  TypeRecordWriter out = MakeTypeRecordWriter(small, sizeof small);
  // A name costs two bytes in front of its text, so "ab" fills the buffer exactly. The same two
  // bytes explain the 257 below, which is 255 characters plus 2.
  EXPECT_EQ(EncodeCountedName(out, "ab", 2), 4u);
  EXPECT_EQ(EncodeCountedName(out, "c", 1), 0u);  // no room: nothing written
  EXPECT_TRUE(out.overflow);
  EXPECT_EQ(out.length, 4u);
  uint8_t name[300];
  out = MakeTypeRecordWriter(name, sizeof name);
  EXPECT_EQ(EncodeCountedName(out, std::string(290, 'n').c_str(), 290), 257u);  // cut to 255
}

// Records of a broken object file: loops through aliases, arrays, pointers and base classes.
// Each query must end (under ASan a runaway recursion would overflow the stack) with a neutral
// result, and printing must end in the internal error.
TEST_F(TypeRecordsTest, CraftedSelfReferentialRecordsEndInAnError) {
  ObjectFormatKind = kObjectFormatElf;
  TypeIndex alias = TakeNewTypeIndex();
  StoreAt(alias, AliasBytes(alias, 0));
  TypeIndex ping = TakeNewTypeIndex();
  TypeIndex pong = Store(AliasBytes(ping, 0));
  StoreAt(ping, AliasBytes(pong, 0));
  TypeIndex array = TakeNewTypeIndex();
  StoreAt(array, ArrayBytes(2, array));
  TypeIndex reference = TakeNewTypeIndex();
  StoreAt(reference, PointerBytes(kPointerKindReference, reference));
  TypeIndex pointer = TakeNewTypeIndex();
  StoreAt(pointer, PointerBytes(kPointerKindLong, pointer));
  TypeIndex own_base = TakeNewTypeIndex();
  // The class names itself as its base twice, so each level of the walk would double the work if
  // the depth limit did not stop the whole walk.
  StoreAt(own_base,
          AggregateBytes(kTagClass, 4, "loop",
                         {Base(kBaseClassEntry, own_base, 0), Base(kBaseClassEntry, own_base, 0)},
                         true));
  TypeIndex unknown = Store({'Q', 1, 2, 3});

  for (TypeIndex t : {alias, ping}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(ResolveTypeIndex(t), 0u);
    EXPECT_EQ(TypeRecordError, kTypeRecordTooDeep);
    // Direct queries leave the error set, so it is reset by hand to let the next check see only
    // its own result.
    TypeRecordError = kTypeRecordOk;
    EXPECT_EQ(TypesEqual(t, kBaseInt, 0), 0);
    TypeRecordError = kTypeRecordOk;
  }
  // The size of these two depends on the size of their target, which is the record itself. The
  // pointer to itself is left out, because only printing follows its target.
  for (TypeIndex t : {array, reference}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(TypeSize(t), 0u);
    EXPECT_EQ(TypeRecordError, kTypeRecordTooDeep);
    TypeRecordError = kTypeRecordOk;
  }
  MemberInfo m;
  EXPECT_FALSE(WalkToMember(own_base, 0, &m));
  EXPECT_EQ(TypeRecordError, kTypeRecordTooDeep);
  TypeRecordError = kTypeRecordOk;
  EXPECT_EQ(TypeSize(unknown), 0u);
  EXPECT_EQ(TypeRecordError, kTypeRecordUnknownTag);
  TypeRecordError = kTypeRecordOk;
  EXPECT_EQ(TypesEqual(array, array + 0, 0), 1);

  for (TypeIndex t : {alias, ping, array, reference, pointer, unknown}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(TypeName(t), "error 114");
    EXPECT_EQ(TypeRecordError, kTypeRecordOk);  // reported, and cleared with the report
  }
}

TEST_F(TypeRecordsTest, MalformedListsEndTheWalkWithoutReadingPastTheRecord) {
  // A count of 100 over one member, and a record cut after its size and count.
  std::vector<uint8_t> cut = AggregateBytes(kTagStruct, 8, "cut", {Field(kBaseInt, "a", 0)}, false);
  // The size 8 encodes to the single byte 64, which puts 0x85 at index 2 and the low byte of the
  // count at index 3.
  cut[3] = 100;  // the count behind 0x85
  TypeIndex t = Store(cut);
  MemberInfo m;
  EXPECT_FALSE(WalkToMember(t, 0, &m));  // the name entries would begin beyond the record
  EXPECT_EQ(TypeName(t), "(struct cut )");
  std::vector<uint8_t> headless = {kTagStruct, 64, 2};
  TypeIndex no_name = Store(headless);
  AggregateHeader header;
  ASSERT_TRUE(ReadAggregateHeader(no_name, &header));
  // The header is still readable, but the announced two members are reported as none, so the walk
  // ends at once and the name prints without a tag.
  EXPECT_EQ(header.count, 0u);  // the tag name is not where it belongs
  EXPECT_FALSE(WalkToMember(no_name, 0, &m));
  EXPECT_EQ(TypeName(no_name), "(struct )");
}

}  // namespace
