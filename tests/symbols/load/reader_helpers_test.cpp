// The readers' shared helpers: the type map's key rules and bounds, the typing of global
// symbols, and the raw target transfers once a transfer has been cancelled.
#include <gtest/gtest.h>

#include <cstring>

#include "symbols/readers/elf_reader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"
#include "symbols/readers/reader_helpers.h"
#include "symbols/readers/transfer_progress.h"
#include "symbols/storage/page_pool.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/storage/type_records.h"
#include "target/access/target_access.h"
#include "tests/symbols/load/load_test_support.h"

namespace {

// Calls the helpers directly, without loading a file, and checks their results together with the
// tables or the simulated board behind them. Their behaviour depends on globals such as
// LoaderCompilerKind, ObjectFormatKind, TypeMapUnitOffset and DownloadCancelled, so the tests set
// these before the calls. The type map has to be prepared before its slots are asked for, and
// symbols are added and sorted before types are attached to them.
class ReaderHelpersTest : public loadtest::ReaderTest {};

TEST_F(ReaderHelpersTest, TypeMapKeysAreReducedByTheObjectFormat) {
  ASSERT_EQ(PrepareTypeMap(2 * kTypeMapEntriesPerBlock), kLoadSuccess);
  struct Case {
    uint16_t kind;
    uint16_t format;
    bool dwarf2;
    uint32_t unit;
    uint32_t key;
    uint32_t reduced;  // 0xFFFFFFFF: outside the map
  };
  // Keys are divided by 16 for Vdebug, by 2 for COFF and by 10 for plain ELF, dropping the
  // remainder: 81919 / 10 gives 8191. With DWARF 2 the unit's offset is subtracted instead, so
  // 5012 - 5000 gives 12.
  const Case cases[] = {
      {kToolChainVdebug, kObjectFormatVdebug, false, 0, 16 * 8200, 8200},
      {kToolChainAssembler, kObjectFormatCoff, false, 0, 2 * 9000, 9000},
      {kToolChainGnu, kObjectFormatElf, false, 0, 10 * 8191 + 9, 8191},
      {kToolChainGnu, kObjectFormatElf, true, 5000, 5000 + 12, 12},
      {kToolChainGnu, kObjectFormatElf, true, 5000, 4999, 0xFFFFFFFF},      // before the unit
      {kToolChainGnu, kObjectFormatElf, false, 0, 10 * 16384, 0xFFFFFFFF},  // beyond the blocks
  };
  // Taken before the loop sets a unit offset; with an offset of 5000, key 0 would lie before the
  // unit and have no slot.
  uint32_t* base = TypeMapSlot(0);
  ASSERT_NE(base, nullptr);
  for (const Case& c : cases) {
    LoaderCompilerKind = c.kind;
    ObjectFormatKind = c.format;
    ElfSections.dwarf_flags = c.dwarf2 ? kDwarf2Sections : 0;
    TypeMapUnitOffset = c.unit;
    uint32_t* slot = TypeMapSlot(c.key);
    if (c.reduced == 0xFFFFFFFF) {
      EXPECT_EQ(slot, nullptr) << c.key;
      continue;
    }
    ASSERT_NE(slot, nullptr) << c.key;
    *slot = c.key;  // every entry is a slot of its own
    EXPECT_EQ(*TypeMapSlot(c.key), c.key);
    // base points into the first block, so counting on from it is valid only for entries of that
    // block.
    if (c.reduced < kTypeMapEntriesPerBlock) {
      EXPECT_EQ(slot, base + c.reduced) << c.key;
    }
  }
}

TEST_F(ReaderHelpersTest, TypeMapBlocksAreEmptiedAndBounded) {
  ObjectFormatKind = kObjectFormatCoff;
  ASSERT_EQ(PrepareTypeMap(100), kLoadSuccess);
  *TypeMapSlot(20) = 77;
  // Preparing the map again must clear it, or types of an earlier use would be found under the
  // same keys.
  ASSERT_EQ(PrepareTypeMap(100), kLoadSuccess);
  EXPECT_EQ(*TypeMapSlot(20), 0u);
  // Exactly the capacity is still accepted; one block more is refused.
  EXPECT_EQ(PrepareTypeMap(PoolCapacity.type_map_blocks * kTypeMapEntriesPerBlock), kLoadSuccess);
  EXPECT_EQ(PrepareTypeMap((PoolCapacity.type_map_blocks + 1) * kTypeMapEntriesPerBlock),
            kLoadTableFull);
  ResetTypeMap();
  EXPECT_EQ(TypeMapSlot(0), nullptr);
}

TEST_F(ReaderHelpersTest, GlobalSymbolsGetTheirTypes) {
  ASSERT_EQ(AddSymbol("_f", 0x100, 0), 0);
  ASSERT_EQ(AddSymbol("_g", 0x200, 0), 0);
  ASSERT_EQ(SortSymbolsByAddress(), 0);
  // FindSymbolByName returns the index plus one, and 0 when nothing is found. The lambda must
  // therefore be given a name that exists, which is why "missing" is checked before its type is
  // read.
  auto type_of = [](const char* name) {
    return SymbolByIndex(FindSymbolByName(name, kFindExact) - 1)->type;
  };
  struct Case {
    uint16_t kind;
    uint32_t address;
    bool typed;
  };
  // For GNU the address must equal the symbol's, so 0x104 leaves _f at 0x100 untyped, while
  // 0xFFFFFFFF matches by name alone. Vdebug accepts the differing address. The call reports
  // success even when no type is attached.
  for (const Case& c :
       {Case{kToolChainGnu, 0x100, true}, Case{kToolChainGnu, 0x104, false},
        Case{kToolChainGnu, 0xFFFFFFFF, true}, Case{kToolChainVdebug, 0x104, true}}) {
    // Symbol 0 is _f, the lowest address. Clearing its type keeps the 600 of the case before from
    // passing for this one.
    SymbolByIndex(0)->type = 0;
    LoaderCompilerKind = c.kind;
    EXPECT_EQ(AttachSymbolTypeByName(600, c.address, "f"), kLoadSuccess);
    EXPECT_EQ(type_of("_f") == 600, c.typed) << c.kind << " " << c.address;
  }
  // A missing symbol is made for -XCW only.
  LoaderCompilerKind = kToolChainGnu;
  AttachSymbolTypeByName(601, 0x300, "missing");
  EXPECT_EQ(FindSymbolByName("missing", kFindExact), 0u);
  LoaderCompilerKind = kToolChainCw;
  AttachSymbolTypeByName(601, 0x300, "missing");
  ASSERT_NE(FindSymbolByName("missing", kFindExact), 0u);
  EXPECT_EQ(type_of("missing"), 601u);
  // The unnamed form: only the symbol at exactly that address.
  EXPECT_EQ(AttachSymbolTypeAt(700, 0x200), 700u);
  EXPECT_EQ(type_of("_g"), 700u);
  // 0x202 lies behind the start of _g, so nothing is typed; the result is 0 and the earlier 700
  // stays.
  EXPECT_EQ(AttachSymbolTypeAt(701, 0x202), 0u);
  EXPECT_EQ(type_of("_g"), 700u);
}

TEST_F(ReaderHelpersTest, RawTransfersDoNothingOnceCancelled) {
  board().memory().Write8(0x100000, 0x12);
  // Clears the record of sent bytes, so that the empty HostBytes below proves neither transfer
  // reached the target.
  ClearTranscript();
  DownloadCancelled = 1;
  uint8_t buffer[4] = {1, 2, 3, 4};
  EXPECT_EQ(TargetReadRaw(buffer, 0x100000, 4), 1);
  EXPECT_EQ(buffer[0], 0xFF) << "no stale bytes come back";
  const uint8_t data[4] = {9, 9, 9, 9};
  EXPECT_EQ(TargetWriteRaw(data, 0x100000, 4), 1);
  EXPECT_TRUE(HostBytes().empty());
  EXPECT_EQ(board().memory().Read8(0x100000), 0x12);
  // The flag is global. With it cleared, the same read returns 0 and the byte stored at the start,
  // so the refusal came from the flag alone.
  DownloadCancelled = 0;
  EXPECT_EQ(TargetReadRaw(buffer, 0x100000, 4), 0);
  EXPECT_EQ(buffer[0], 0x12);
}

}  // namespace
