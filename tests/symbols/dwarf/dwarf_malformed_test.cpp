// Damaged debugging information through the whole DWARF 2 reader: each case spoils one field of
// a sound image (a length, an offset, a code, a reference, a number's encoding, the nesting), and
// the reader answers with its bad-format error, or reads on where the damage is harmless; under
// the sanitizers no case reads or writes outside the sections or the tables.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "symbols/readers/dwarf2_reader.h"
#include "symbols/readers/dwarf_entry.h"
#include "symbols/readers/dwarf_types.h"
#include "symbols/readers/load_result.h"
#include "symbols/storage/name_pool.h"
#include "symbols/storage/scopes.h"
#include "tests/symbols/dwarf/dwarf_builder.h"

namespace dwarftest {
namespace {

// A sound second unit behind the damaged one: read only when the damage is harmless.
constexpr const char* kBehind = "behind.c";

// Puts the unit under test first and a fixed unit after it in one ".debug_info". The second unit
// keeps the default abbreviation offset 0, so it uses the set at the start of `abbrev`, whatever
// set the first unit names. A case that expects success must therefore keep kCuCode in that set.
DwarfImage TwoUnits(const UnitBuilder& damaged, const AbbrevTable& abbrev) {
  UnitBuilder behind;
  behind.Cu(kBehind, 0x2000, 0x2100);
  behind.End();
  DwarfImage image;
  image.info = damaged.Finish().data;
  const std::vector<uint8_t> more = behind.Finish().data;
  image.info.insert(image.info.end(), more.begin(), more.end());
  image.abbrev = abbrev.bytes.data;
  return image;
}

class DwarfMalformedTest : public DwarfReaderTest {
 protected:
  // Tells whether the walk got as far as the second unit, by looking for its module record among
  // the scope records. It sees whatever the tables hold, so a record left by an earlier case would
  // count too; the loop below calls Fresh() before each read for that reason.
  static bool BehindWasRead() {
    for (uint32_t i = 0; i < ScopeCount; ++i) {
      const ScopeRecord* r = ScopeRecordByIndex(i);
      char name[64];
      GetNameText(r->name, name, sizeof name);
      if (r->kind == kScopeModule && std::string(name) == kBehind) return true;
    }
    return false;
  }
};

TEST_F(DwarfMalformedTest, DamagedInformationIsBadFormatOrReadOnWhereHarmless) {
  struct Case {
    const char* what;
    // A function, so that each image is built in its own turn of the loop.
    std::function<DwarfImage()> image;
    int expected;
  };
  const std::vector<Case> cases = {
      {"a sound image",
       [] {
         UnitBuilder u;
         u.Cu("t.c", 0x1000, 0x1100);
         u.End();
         return TwoUnits(u, CommonAbbreviations());
       },
       kLoadSuccess},
      {"a name that runs to the unit's end without its zero (the next unit is not read into)",
       [] {
         UnitBuilder u;
         u.Entry(kCuNoPcCode);
         // Three characters and no zero. Right behind them stands the second unit's length, whose
         // upper bytes are zero, so a search bounded only by the section would find an end there
         // and accept the name.
         u.body.Raw({'t', '.', 'c'});
         return TwoUnits(u, CommonAbbreviations());
       },
       kLoadBadFormat},
      {"an abbreviation whose attribute list runs off the section",
       [] {
         AbbrevTable cut;
         // The section stops right behind the first attribute: the pair of zeros that ends an
         // attribute list is missing, and so is the code 0 that ends the set.
         cut.bytes.Uleb(1).Uleb(kTagCompileUnit).U8(1).Uleb(kAtName).Uleb(kFormString);
         UnitBuilder u;
         u.Entry(1);
         u.body.Str("t.c");
         return TwoUnits(u, cut);
       },
       kLoadBadFormat},
      {"an abbreviation code longer than a LEB128 may be",
       [] {
         UnitBuilder u;
         // Eleven bytes with the continuation bit set carry 77 bits, more than a 64-bit number
         // has, before the byte that ends the number.
         u.body.Raw(std::vector<uint8_t>(11, 0x80)).U8(1);
         return TwoUnits(u, CommonAbbreviations());
       },
       kLoadBadFormat},
      {"an abbreviation offset at the section's end (an empty set)",
       [] {
         const AbbrevTable abbrev = CommonAbbreviations();
         // The offset equals the section's size, so not one byte of a set is there and kCuNoPcCode
         // cannot be found.
         UnitBuilder u(abbrev.Offset());
         u.Entry(kCuNoPcCode);
         u.body.Str("t.c").U32(0);
         return TwoUnits(u, abbrev);
       },
       kLoadBadFormat},
      {"a reference one past the unit's end",
       [] {
         UnitBuilder u;
         u.Cu("t.c", 0x1000, 0x1100);
         u.Entry(kTypedefCode);
         u.body.Str("t");
         const uint32_t end = u.Here() + 4 + 1;  // the reference itself and the End
         // With the reference field at 35, the field fills 35 to 38, the End stands at 39 and
         // `end` is 40, the unit's size. 39 would be the last offset inside the unit.
         u.body.U32(end);
         u.End();
         return TwoUnits(u, CommonAbbreviations());
       },
       kLoadBadFormat},
      {"a reference to the unit's header",
       [] {
         UnitBuilder u;
         u.Cu("t.c", 0x1000, 0x1100);
         u.Typedef("t", 2);  // inside the header: no entry starts there, but it is in the unit
         u.End();
         return TwoUnits(u, CommonAbbreviations());
       },
       kLoadSuccess},
      {"more ends of sibling lists than open entries",
       [] {
         UnitBuilder u;
         u.Cu("t.c", 0x1000, 0x1100);
         // The first End closes the compile unit. The other two find nothing open and must not
         // carry the nesting below the top, or the next unit would start at a wrong level.
         u.End().End().End();
         return TwoUnits(u, CommonAbbreviations());
       },
       kLoadSuccess},
      {"entries left open at the unit's end (the next unit starts at the top)",
       [] {
         UnitBuilder u;
         u.Cu("t.c", 0x1000, 0x1100);
         const uint32_t int_type = u.Base("int", 4, 5);
         u.Struct("open", 4);
         // Neither the struct nor the compile unit gets its End, so the unit's length alone says
         // that both are over.
         u.Member("m", int_type, 0);
         return TwoUnits(u, CommonAbbreviations());
       },
       kLoadSuccess},
      {"a block4 longer than the unit",
       [] {
         AbbrevTable abbrev = CommonAbbreviations(false);
         abbrev.Add(kFirstExtraCode, kTagVariable, false,
                    {{kAtName, kFormString}, {kAtLocation, kFormBlock4}});
         abbrev.EndSet();
         UnitBuilder u;
         u.Cu("t.c", 0x1000, 0x1100);
         u.Entry(kFirstExtraCode);
         // A 32-bit sum of the block's start and this length wraps to one below the start, so a
         // check of that sum against the unit's end would pass.
         u.body.Str("v").U32(0xFFFFFFFF).Append(OpAddr(0x3000));
         u.End();
         return TwoUnits(u, abbrev);
       },
       kLoadBadFormat},
      {"a vendor tag of several bytes",
       [] {
         AbbrevTable abbrev = CommonAbbreviations(false);
         // 0x4080 takes three LEB128 bytes, 80 81 01. A reader that took fewer would use the rest
         // as the children flag and the attribute list.
         abbrev.Add(kFirstExtraCode, 0x4080, false, {{kAtName, kFormString}});
         abbrev.EndSet();
         UnitBuilder u;
         u.Cu("t.c", 0x1000, 0x1100);
         u.Entry(kFirstExtraCode);
         u.body.Str("x");
         u.End();
         return TwoUnits(u, abbrev);
       },
       kLoadSuccess},
      {"a tag cut off by the section's end",
       [] {
         AbbrevTable abbrev;
         // The continuation bit promises another byte of the tag, and the section has none.
         abbrev.bytes.Uleb(1).U8(0x80);
         UnitBuilder u;
         u.Entry(1);
         u.End();
         return TwoUnits(u, abbrev);
       },
       kLoadBadFormat},
      {"an attribute number longer than a LEB128 may be",
       [] {
         AbbrevTable abbrev;
         abbrev.bytes.Uleb(1).Uleb(kTagCompileUnit).U8(1);
         // Behind the overlong number come its form, the pair that ends the list and the code 0
         // that ends the set, so nothing but the number is damaged.
         abbrev.bytes.Raw(std::vector<uint8_t>(11, 0xFF)).U8(1).U8(kFormData1).U8(0).U8(0).U8(0);
         UnitBuilder u;
         u.Entry(1);
         u.body.U8(0);
         u.End();
         return TwoUnits(u, abbrev);
       },
       kLoadBadFormat},
      {"a unit of its header alone",
       [] {
         UnitBuilder u;  // no entries
         return TwoUnits(u, CommonAbbreviations());
       },
       kLoadSuccess},
      {"a unit cut inside its header",
       [] {
         DwarfImage image;
         // The length promises seven bytes behind itself and only 2 + 4 follow. No second unit is
         // added here, as its bytes would supply the missing one.
         image.info = Bytes().U32(7).U16(2).U32(0).data;  // the address size is missing
         image.abbrev = CommonAbbreviations().bytes.data;
         return image;
       },
       kLoadBadFormat},
  };
  for (const Case& c : cases) {
    Fresh();
    const int result = ReadInfo(c.image());
    EXPECT_EQ(result, c.expected) << c.what;
    // A harmless damage reads on into the unit behind; a bad format stops before it.
    if (result == kLoadSuccess) {
      EXPECT_TRUE(BehindWasRead()) << c.what;
    }
    if (result == kLoadBadFormat) {
      EXPECT_FALSE(BehindWasRead()) << c.what;
    }
  }
}

}  // namespace
}  // namespace dwarftest
