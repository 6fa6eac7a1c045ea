// The bounded byte cursor: reads at and past the end, the sticky error, LEB128 limits, bounded
// strings, sub-ranges, offsets near the top of size_t and the little-endian store helpers.
#include "support/byte_cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using vsupport::AppendLittleEndian;
using vsupport::ByteCursor;
using vsupport::CursorError;
using vsupport::StoreLittleEndian;

using Bytes = std::vector<uint8_t>;
// Serves both as "no bound" for CString and as a length or width so large that adding it to an
// offset overflows.
constexpr size_t kSizeMax = std::numeric_limits<size_t>::max();

ByteCursor Over(const Bytes& bytes) { return ByteCursor(bytes.data(), bytes.size()); }

// One fixed-width read over a range that holds exactly its bytes, or one byte fewer.
struct FixedCase {
  const char* name;
  // Takes the cursor by reference, so the test can check the offset and error that the read left
  // behind.
  std::function<uint64_t(ByteCursor&)> read;
  Bytes bytes;  // exactly the width of the read
  uint64_t value;
};

TEST(ByteCursorFixed, ReadsAtExactEndAndFailsOneShort) {
  const std::vector<FixedCase> cases = {
      {"U8", [](ByteCursor& c) { return c.U8(); }, {0xA5}, 0xA5},
      {"U16", [](ByteCursor& c) { return c.U16(); }, {0x34, 0x12}, 0x1234},
      {"U32", [](ByteCursor& c) { return c.U32(); }, {0x78, 0x56, 0x34, 0x12}, 0x12345678},
      {"U64",
       [](ByteCursor& c) { return c.U64(); },
       {0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01},
       0x0123456789ABCDEF},
      {"Unsigned(3)", [](ByteCursor& c) { return c.Unsigned(3); }, {0x03, 0x02, 0x81}, 0x810203},
      {"Unsigned(8) top bit",
       [](ByteCursor& c) { return c.Unsigned(8); },
       {0, 0, 0, 0, 0, 0, 0, 0x80},
       0x8000000000000000},
  };
  for (const FixedCase& t : cases) {
    SCOPED_TRACE(t.name);
    ByteCursor exact = Over(t.bytes);
    // The lowest byte comes first: 0x34, 0x12 gives 0x1234. Unsigned(3) turns 0x03, 0x02, 0x81
    // into 0x810203 with no sign extension.
    EXPECT_EQ(t.read(exact), t.value);
    EXPECT_TRUE(exact.Ok());
    EXPECT_EQ(exact.Offset(), t.bytes.size());
    EXPECT_TRUE(exact.AtEnd());

    // The same bytes with the last one outside the range: the read must not reach it.
    ByteCursor short_by_one(t.bytes.data(), t.bytes.size() - 1);
    // A read takes its full width or nothing. U32 over three bytes returns 0 and leaves the offset
    // at 0, so the error, not the value, tells a failure from a stored zero.
    EXPECT_EQ(t.read(short_by_one), 0u);
    EXPECT_EQ(short_by_one.error(), CursorError::kPastEnd);
    EXPECT_EQ(short_by_one.Offset(), 0u);
  }
}

TEST(ByteCursorFixed, ReadsFollowEachOtherAndWidthsOutsideOneToEightFail) {
  const Bytes bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
  ByteCursor c = Over(bytes);
  // The reads start at offsets 0, 1 and 3 and take 1 + 2 + 4 = 7 bytes, so the two wider ones
  // begin at odd offsets within the data.
  EXPECT_EQ(c.U8(), 0x01u);
  EXPECT_EQ(c.U16(), 0x0302u);
  EXPECT_EQ(c.U32(), 0x07060504u);
  EXPECT_TRUE(c.AtEnd());
  EXPECT_TRUE(c.Ok());

  // Widths 9 and kSizeMax also exceed the seven bytes present, yet the error expected is
  // kBadWidth: the width is judged before the range. Width 0 fails too, instead of succeeding as
  // an empty read.
  for (size_t width : {size_t{0}, size_t{9}, kSizeMax}) {
    SCOPED_TRACE(width);
    ByteCursor w = Over(bytes);
    EXPECT_EQ(w.Unsigned(width), 0u);
    EXPECT_EQ(w.error(), CursorError::kBadWidth);
    EXPECT_EQ(w.Offset(), 0u);
  }
}

TEST(ByteCursorSticky, AfterAnErrorEveryReadGivesNothingAndTheFirstErrorStays) {
  const Bytes bytes = {'a', 'b', 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
  ByteCursor c = Over(bytes);
  // Moves off offset 0, so the checks below can tell an offset that stayed in place from one that
  // was reset.
  c.Skip(2);
  // Reads as far as the 0x06: no NUL there.
  EXPECT_TRUE(c.CString().empty());
  // The rest of the test means nothing unless the cursor has already failed here, hence ASSERT and
  // not EXPECT.
  ASSERT_EQ(c.error(), CursorError::kUnterminated);
  ASSERT_EQ(c.Offset(), 2u);

  // Every one of these would succeed on a sound cursor at offset 2.
  EXPECT_EQ(c.U8(), 0u);
  EXPECT_EQ(c.U16(), 0u);
  EXPECT_EQ(c.U32(), 0u);
  EXPECT_EQ(c.Unsigned(1), 0u);
  EXPECT_EQ(c.Uleb128(), 0u);
  EXPECT_EQ(c.Sleb128(), 0);
  EXPECT_TRUE(c.Bytes(1).empty());
  c.Skip(1);
  c.Seek(0);
  // A sub-range taken from a failed cursor starts out failed with the parent's error, so code that
  // only looks at the sub-cursor still learns of the damage.
  ByteCursor sub = c.SubCursor(2);
  EXPECT_FALSE(sub.Ok());
  EXPECT_EQ(sub.error(), CursorError::kUnterminated);
  EXPECT_EQ(sub.U8(), 0u);

  EXPECT_EQ(c.Offset(), 2u);
  EXPECT_EQ(c.error(), CursorError::kUnterminated);
  // Six bytes lie behind offset 2, but a failed cursor reports none left.
  EXPECT_EQ(c.Remaining(), 0u);
  EXPECT_TRUE(c.AtEnd());  // a loop up to the end stops on damaged data
}

// One encoded number and what decoding it must give. In the failing cases both value and length
// are 0, because a bad number yields 0 and takes no bytes.
struct LebCase {
  const char* name;
  Bytes bytes;
  uint64_t value;  // the signed value's bits for SLEB128
  size_t length;   // bytes taken; 0 when the read fails
  CursorError error;
};

// Runs each case through Uleb128 or Sleb128 and compares value, bytes taken and error. Signed
// results are compared as their 64-bit patterns, so one table type serves both.
void CheckLeb(const std::vector<LebCase>& cases, bool is_signed) {
  for (const LebCase& t : cases) {
    SCOPED_TRACE(t.name);
    Bytes bytes = t.bytes;
    bytes.push_back(0x2A);  // a byte behind the number, which it must not take
    // The range ends before the extra byte. Were it readable, the truncated case 0x80 would go on
    // into 0x2A and give 42 << 7 = 5376 instead of kPastEnd.
    ByteCursor c(bytes.data(), t.bytes.size());
    const uint64_t value = is_signed ? static_cast<uint64_t>(c.Sleb128()) : c.Uleb128();
    EXPECT_EQ(value, t.value);
    EXPECT_EQ(c.Offset(), t.length);
    EXPECT_EQ(c.error(), t.error);
  }
}

TEST(ByteCursorLeb128, UnsignedValuesLimitsAndDamage) {
  // Nine bytes of seven bits each fill bits 0 to 62, so a tenth byte has room for bit 63 alone:
  // 0x01 is accepted, 0x02 would be bit 64 and fails.
  const Bytes ff9(9, 0xFF);
  const Bytes zero9(9, 0x80);
  // The head is taken by value, so each case extends its own copy and ff9 and zero9 stay at nine
  // bytes.
  auto with = [](Bytes head, std::initializer_list<uint8_t> tail) {
    head.insert(head.end(), tail);
    return head;
  };
  // Three bytes traced: 0xE5, 0x8E, 0x26 carry 0x65, 0x0E and 0x26, and 101 + (14 << 7) + (38 <<
  // 14) = 624485. Padding with zero groups is accepted up to ten bytes; an eleventh fails even
  // when it adds nothing.
  CheckLeb(
      {
          {"zero", {0x00}, 0, 1, CursorError::kNone},
          {"one byte", {0x7F}, 127, 1, CursorError::kNone},
          {"two bytes", {0x80, 0x01}, 128, 2, CursorError::kNone},
          {"three bytes", {0xE5, 0x8E, 0x26}, 624485, 3, CursorError::kNone},
          {"max 32-bit", {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, 0xFFFFFFFF, 5, CursorError::kNone},
          {"max 64-bit", with(ff9, {0x01}), UINT64_MAX, 10, CursorError::kNone},
          {"bit 63 alone", with(zero9, {0x01}), uint64_t{1} << 63, 10, CursorError::kNone},
          {"padded zero", {0x80, 0x80, 0x00}, 0, 3, CursorError::kNone},
          {"ten-byte padding", with(zero9, {0x00}), 0, 10, CursorError::kNone},
          {"bit 64 set", with(ff9, {0x02}), 0, 0, CursorError::kBadLeb128},
          {"eleven bytes", with(with(zero9, {0x80}), {0x00}), 0, 0, CursorError::kBadLeb128},
          {"truncated", {0x80}, 0, 0, CursorError::kPastEnd},
          {"truncated long", {0xFF, 0xFF, 0xFF}, 0, 0, CursorError::kPastEnd},
          {"empty", {}, 0, 0, CursorError::kPastEnd},
      },
      false);
}

TEST(ByteCursorLeb128, SignedValuesLimitsAndDamage) {
  // In the signed form the tenth byte holds bit 63 and six bits above it, which must all equal it.
  // That leaves 0x00 and 0x7F; 0x01 and 0x40 mix the two and are refused.
  const Bytes ff9(9, 0xFF);
  const Bytes zero9(9, 0x80);
  auto with = [](Bytes head, std::initializer_list<uint8_t> tail) {
    head.insert(head.end(), tail);
    return head;
  };
  auto bits = [](int64_t v) { return static_cast<uint64_t>(v); };
  // Bit 6 of the last byte is the sign. So 64 needs a second byte, as 0x40 alone is -64. For 0xC0,
  // 0xBB, 0x78 the groups give 64 + (59 << 7) + (120 << 14) = 1973696, and less 2^21 that is
  // -123456.
  CheckLeb(
      {
          {"zero", {0x00}, 0, 1, CursorError::kNone},
          {"63", {0x3F}, 63, 1, CursorError::kNone},
          {"-64", {0x40}, bits(-64), 1, CursorError::kNone},
          {"-1", {0x7F}, bits(-1), 1, CursorError::kNone},
          {"64", {0xC0, 0x00}, 64, 2, CursorError::kNone},
          {"-128", {0x80, 0x7F}, bits(-128), 2, CursorError::kNone},
          {"-123456", {0xC0, 0xBB, 0x78}, bits(-123456), 3, CursorError::kNone},
          {"min 32-bit", {0x80, 0x80, 0x80, 0x80, 0x78}, bits(INT32_MIN), 5, CursorError::kNone},
          {"max 32-bit", {0xFF, 0xFF, 0xFF, 0xFF, 0x07}, INT32_MAX, 5, CursorError::kNone},
          {"nine bytes, negative", with(Bytes(8, 0x80), {0x40}), bits(INT64_MIN / 2), 9,
           CursorError::kNone},
          {"max 64-bit", with(ff9, {0x00}), INT64_MAX, 10, CursorError::kNone},
          {"min 64-bit", with(zero9, {0x7F}), bits(INT64_MIN), 10, CursorError::kNone},
          {"ten-byte -1", with(ff9, {0x7F}), bits(-1), 10, CursorError::kNone},
          {"bit 64 unlike the sign", with(zero9, {0x01}), 0, 0, CursorError::kBadLeb128},
          {"sign bit alone at 64", with(zero9, {0x40}), 0, 0, CursorError::kBadLeb128},
          {"eleven bytes", with(with(ff9, {0xFF}), {0x7F}), 0, 0, CursorError::kBadLeb128},
          {"truncated", {0xC0}, 0, 0, CursorError::kPastEnd},
          {"empty", {}, 0, 0, CursorError::kPastEnd},
      },
      true);
}

struct StringCase {
  const char* name;
  std::string bytes;
  // Counts the text without its NUL: "abc" passes a bound of 3 and leaves the offset at 4.
  size_t max_length;
  // Also empty when the read fails, so only the error and the offset separate a failure from a
  // real empty string, which moves the offset by 1.
  std::string text;  // expected on success
  size_t offset;     // after the read
  CursorError error;
};

TEST(ByteCursorCString, TerminatorAndBound) {
  using namespace std::string_literals;
  // The s suffix keeps the NULs inside the literals; a std::string made from a plain char pointer
  // would end at the first one.
  const std::vector<StringCase> cases = {
      {"terminated", "ab\0cd"s, kSizeMax, "ab", 3, CursorError::kNone},
      {"empty string", "\0"s, kSizeMax, "", 1, CursorError::kNone},
      {"no NUL before the end", "abc"s, kSizeMax, "", 0, CursorError::kUnterminated},
      {"empty range", ""s, kSizeMax, "", 0, CursorError::kUnterminated},
      {"exactly the bound", "abc\0"s, 3, "abc", 4, CursorError::kNone},
      {"NUL one past the bound", "abcd\0"s, 3, "", 0, CursorError::kUnterminated},
      {"bound 0, empty string", "\0"s, 0, "", 1, CursorError::kNone},
      {"bound 0, text", "a\0"s, 0, "", 0, CursorError::kUnterminated},
      {"bound beyond the range", "ab"s, 10, "", 0, CursorError::kUnterminated},
  };
  for (const StringCase& t : cases) {
    SCOPED_TRACE(t.name);
    // A NUL right behind the range, which the read must not find.
    const std::string with_guard = t.bytes + '\0';
    ByteCursor c(reinterpret_cast<const uint8_t*>(with_guard.data()), t.bytes.size());
    EXPECT_EQ(std::string(c.CString(t.max_length)), t.text);
    EXPECT_EQ(c.Offset(), t.offset);
    EXPECT_EQ(c.error(), t.error);
  }
}

TEST(ByteCursorCString, StringsFollowEachOther) {
  // The length 11 is given because the view would otherwise stop at the first NUL. It covers 3 + 1
  // text and NUL, 1 lone NUL, and 5 + 1 for the last string.
  ByteCursor c(std::string_view("one\0\0three\0", 11));
  EXPECT_EQ(c.CString(), "one");
  EXPECT_EQ(c.CString(), "");
  EXPECT_EQ(c.CString(5), "three");
  EXPECT_TRUE(c.AtEnd());
  EXPECT_TRUE(c.Ok());
  // At the end of the range there is no NUL to find, so this empty result is a failure, unlike the
  // empty string read above.
  EXPECT_TRUE(c.CString().empty());
  EXPECT_EQ(c.error(), CursorError::kUnterminated);
}

TEST(ByteCursorRange, BytesSkipAndSeekAtTheEndAndBeyond) {
  const Bytes bytes = {1, 2, 3, 4};
  {
    ByteCursor c = Over(bytes);
    auto view = c.Bytes(4);
    ASSERT_EQ(view.size(), 4u);
    // The view points into the caller's buffer, not at a copy, so it is usable only while that
    // buffer lives.
    EXPECT_EQ(view.data(), bytes.data());
    EXPECT_TRUE(c.Bytes(0).empty());  // nothing at the end is still fine
    EXPECT_TRUE(c.Ok());
    EXPECT_TRUE(c.Bytes(1).empty());
    EXPECT_EQ(c.error(), CursorError::kPastEnd);
  }
  {
    ByteCursor c = Over(bytes);
    // A request for five of four bytes is not shortened to what is there.
    EXPECT_TRUE(c.Bytes(5).empty());
    EXPECT_EQ(c.error(), CursorError::kPastEnd);
    EXPECT_EQ(c.Offset(), 0u);
  }
  {
    ByteCursor c = Over(bytes);
    c.Skip(4);
    EXPECT_TRUE(c.Ok());
    EXPECT_TRUE(c.AtEnd());
    c.Skip(1);
    EXPECT_EQ(c.error(), CursorError::kPastEnd);
    EXPECT_EQ(c.Offset(), 4u);
  }
  {
    ByteCursor c = Over(bytes);
    c.Seek(3);
    EXPECT_EQ(c.U8(), 4u);
    c.Seek(1);  // back
    EXPECT_EQ(c.U16(), 0x0302u);
    // An offset equal to the size is a valid position with nothing left to read; one more is an
    // error, and the cursor then stays at 4.
    c.Seek(4);  // the end itself
    EXPECT_TRUE(c.Ok());
    EXPECT_EQ(c.Remaining(), 0u);
    c.Seek(5);
    EXPECT_EQ(c.error(), CursorError::kPastEnd);
    EXPECT_EQ(c.Offset(), 4u);
  }
}

// Lengths whose sum with the offset wraps around to a small number inside the range.
TEST(ByteCursorRange, LengthsThatWrapTheOffsetFail) {
  const Bytes bytes = {1, 2, 3, 4};
  const std::vector<std::pair<const char*, std::function<void(ByteCursor&)>>> cases = {
      {"Skip(max)", [](ByteCursor& c) { c.Skip(kSizeMax); }},
      {"Skip(max - 1)", [](ByteCursor& c) { c.Skip(kSizeMax - 1); }},
      {"Bytes(max)", [](ByteCursor& c) { EXPECT_TRUE(c.Bytes(kSizeMax).empty()); }},
      {"Bytes(max - 1)", [](ByteCursor& c) { EXPECT_TRUE(c.Bytes(kSizeMax - 1).empty()); }},
      {"SubCursor(max - 1)", [](ByteCursor& c) { EXPECT_FALSE(c.SubCursor(kSizeMax - 1).Ok()); }},
      {"Seek(max)", [](ByteCursor& c) { c.Seek(kSizeMax); }},
  };
  for (const auto& [name, act] : cases) {
    SCOPED_TRACE(name);
    ByteCursor c = Over(bytes);
    // Offset 2 makes the sums wrap: 2 + kSizeMax is 1 and 2 + (kSizeMax - 1) is 0. Both lie inside
    // four bytes, so a bounds check that adds before it compares would accept them. Seek takes an
    // absolute offset and needs no sum to fail.
    c.Skip(2);
    ASSERT_TRUE(c.Ok());
    act(c);
    EXPECT_EQ(c.error(), CursorError::kPastEnd);
    EXPECT_EQ(c.Offset(), 2u);
  }
}

TEST(ByteCursorSubCursor, AUnitCannotReadIntoTheNext) {
  // A 3-byte unit, then the next unit's bytes.
  const Bytes bytes = {0x11, 0x22, 0x33, 0x44, 0x55};
  ByteCursor section = Over(bytes);
  ByteCursor unit = section.SubCursor(3);
  ASSERT_TRUE(unit.Ok());
  EXPECT_EQ(unit.Size(), 3u);
  // The parent moves past the whole unit as soon as it is cut, however much of the unit is read
  // later.
  EXPECT_EQ(section.Offset(), 3u);

  EXPECT_EQ(unit.U16(), 0x2211u);
  EXPECT_EQ(unit.U16(), 0u);  // only 0x33 is left in the unit; 0x44 belongs to the next one
  EXPECT_EQ(unit.error(), CursorError::kPastEnd);

  // The unit's failure is its own: the section goes on with the next unit.
  EXPECT_TRUE(section.Ok());
  EXPECT_EQ(section.U16(), 0x5544u);

  // Offsets in a sub-range start at its first byte.
  ByteCursor again = ByteCursor(bytes.data(), bytes.size());
  // The inner range is 0x22, 0x33. Offset 3 lies beyond its two bytes, although the outer range
  // still has 0x55 at that place (1 + 3 = 4).
  again.Skip(1);
  ByteCursor inner = again.SubCursor(2);
  inner.Seek(1);
  EXPECT_EQ(inner.U8(), 0x33u);
  inner.Seek(3);
  EXPECT_EQ(inner.error(), CursorError::kPastEnd);
  EXPECT_TRUE(again.Ok());
}

TEST(ByteCursorSubCursor, TooLongAUnitFailsBothCursors) {
  const Bytes bytes = {1, 2, 3};
  ByteCursor c = Over(bytes);
  c.Skip(1);
  // Only two bytes are left after offset 1. The parent fails as well, since it cannot know where
  // the next unit would begin.
  ByteCursor unit = c.SubCursor(3);
  EXPECT_EQ(unit.error(), CursorError::kPastEnd);
  EXPECT_EQ(unit.Size(), 0u);
  EXPECT_EQ(unit.U8(), 0u);
  EXPECT_EQ(c.error(), CursorError::kPastEnd);
  EXPECT_EQ(c.Offset(), 1u);

  ByteCursor whole = Over(bytes);
  EXPECT_TRUE(whole.SubCursor(3).Ok());  // exactly what is left
  EXPECT_TRUE(whole.Ok());
  EXPECT_TRUE(whole.AtEnd());
}

TEST(ByteCursorConstruction, EmptyAndNullRanges) {
  // A null pointer counts as an empty range even with a length of 16. Being empty is no error in
  // itself; the first read makes it one.
  for (ByteCursor c : {ByteCursor(), ByteCursor(nullptr, 16), ByteCursor(std::string_view())}) {
    EXPECT_EQ(c.Size(), 0u);
    EXPECT_TRUE(c.AtEnd());
    EXPECT_TRUE(c.Ok());
    EXPECT_EQ(c.U8(), 0u);
    EXPECT_EQ(c.error(), CursorError::kPastEnd);
  }
  const std::string text("\x01\x02", 2);
  ByteCursor view(text);
  EXPECT_EQ(view.U16(), 0x0201u);
}

TEST(LittleEndianStore, WritesExactlyItsBytesLowestFirst) {
  uint8_t buffer[12];
  // The fill marks each byte the store leaves alone, on both sides of the target.
  std::fill(std::begin(buffer), std::end(buffer), 0xEE);
  // The width comes from the span and not from the value: three bytes take 0x44, 0x33, 0x22.
  StoreLittleEndian({buffer + 1, 3}, 0x11223344);
  EXPECT_EQ(buffer[0], 0xEE);
  EXPECT_EQ(buffer[1], 0x44);
  EXPECT_EQ(buffer[2], 0x33);
  EXPECT_EQ(buffer[3], 0x22);
  EXPECT_EQ(buffer[4], 0xEE);  // the value's fourth byte is not stored

  // Ten bytes of a 64-bit value: the two beyond it are 0.
  StoreLittleEndian({buffer, 10}, 0x8877665544332211);
  // The last 0xEE is buffer[10], just behind the ten bytes stored.
  const Bytes expected = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x00, 0x00, 0xEE};
  EXPECT_EQ(Bytes(buffer, buffer + 11), expected);

  // The existing "x" must survive, as the helper adds to the end of the string.
  std::string out = "x";
  AppendLittleEndian(out, 0xBEEF, 2);
  AppendLittleEndian(out, 0x01020304, 4);
  // Nine bytes are wider than the 64-bit value: 0xFF and then eight zeros. With the "x" that makes
  // 1 + 2 + 4 + 9 = 16 bytes, and the expected string needs that length spelled out because of its
  // zeros.
  AppendLittleEndian(out, 0xFF, 9);
  EXPECT_EQ(out, std::string("x\xEF\xBE\x04\x03\x02\x01\xFF\0\0\0\0\0\0\0\0", 16));

  // What the store writes, the cursor reads back.
  uint8_t word[4];
  StoreLittleEndian(word, 0xCAFEF00D);
  EXPECT_EQ(ByteCursor(word, sizeof word).U32(), 0xCAFEF00Du);
}

}  // namespace
