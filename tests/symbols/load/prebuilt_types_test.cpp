// The prebuilt type table "__elfcom.elf": where it is looked for, what it puts into the type
// slots and the name pool, and the tables it must not touch: short or inconsistent files, and a
// kept symbol database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "symbols/readers/elf_reader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"
#include "symbols/storage/name_pool.h"
#include "symbols/storage/page_pool.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/type_records.h"
#include "tests/symbols/load/elf_image.h"
#include "tests/symbols/load/load_test_support.h"

namespace {

using loadtest::Files;

// Builds table images in memory, puts them among the test's files and loads a small ELF program,
// then checks the globals the load leaves behind. MakeTable turns a Table's header values into
// file bytes, so a test changes one field to make one fault. The fixture supplies the program and
// the load settings, LoadProgram runs one load, and Read tells which files that load asked for.
// The type slots, the name pool and PrebuiltTypeLimit are shared by all loads, so tests with
// several cases call ResetSymbolTables before each one.
constexpr uint32_t kBlock = 0x8000;
const std::vector<uint8_t> kRecord = {'z', 's', 0x83, 0x82, 0, 0, 0};  // pointer to int
// A handle holds the block number in its upper 16 bits and the offset in the lower 16. The record
// starts block 2; its length byte and seven data bytes take offsets 0 to 7, which puts the name at
// offset 8.
constexpr PoolHandle kRecordHandle = 2u << 16 | 0;
constexpr PoolHandle kNameHandle = 2u << 16 | 8;
constexpr uint16_t kNameFill = 30;

// The defaults describe a sound table: 8192 slots of four bytes fill one block of 0x8000 bytes,
// and the name block is used up to offset 30. slots_used counts over all type blocks, while
// name_fill is an offset in the last name block.
struct Table {
  uint16_t type_blocks = 1;
  uint16_t slots_per_block = 8192;
  uint32_t slots_used = 5;
  uint16_t name_fill = kNameFill;
  uint16_t name_blocks = 3;
};

// The file is a 256-byte header, then the type blocks, then the name blocks. With the defaults
// that makes 256 + 32768 + 32768 = 65792 bytes. The blocks are written in full for whatever counts
// are given, so a wrong count is not also a short file.
std::vector<uint8_t> MakeTable(const Table& t) {
  std::vector<uint8_t> f(256, 0);
  elftest::Put16(f, 2, t.type_blocks);
  elftest::Put16(f, 4, t.slots_per_block);
  elftest::Put32(f, 6, t.slots_used);
  elftest::Put16(f, 10, t.name_fill);
  elftest::Put16(f, 12, t.name_blocks);
  for (uint16_t b = 0; b < t.type_blocks; ++b) {
    const size_t at = f.size();
    f.resize(at + kBlock, 0);
    // Only the first slot refers to a record; the other used slots stay zero.
    if (b == 0) elftest::Put32(f, static_cast<uint32_t>(at), kRecordHandle);
  }
  // name_blocks counts blocks 0 and 1 too, but the file does not carry them. A count of 3
  // therefore writes one block, and a count of 2 writes none.
  for (uint16_t b = 2; b < t.name_blocks; ++b) {
    const size_t at = f.size();
    f.resize(at + kBlock, 0);
    if (b == 2) {
      f[at] = static_cast<uint8_t>(kRecord.size());
      std::copy(kRecord.begin(), kRecord.end(), f.begin() + static_cast<long>(at) + 1);
      const char name[] = "prebuilt";
      // The length includes the closing zero: 9 for "prebuilt", so the item ends before offset 18,
      // well below the fill position of 30.
      f[at + 8] = sizeof name;
      std::memcpy(f.data() + at + 9, name, sizeof name);
    }
  }
  return f;
}

class PrebuiltTypesTest : public loadtest::ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    elftest::ElfImage elf;
    elf.Add(".text", 0x100000, elftest::Pattern(0x20, 1));
    Files().files["dir/prog.elf"] = elf.Build();
    LoaderCompilerKind = kToolChainGnu;
    LoadVariant = kLoadFull;
  }
  int32_t LoadProgram(uint16_t flags = kReadSymbols) {
    // The list is emptied first so that Read answers for the latest load alone.
    Files().reads.clear();
    return LoadElfFile("dir/prog.elf", flags);
  }
  bool Read(const std::string& name) {
    return std::count(Files().reads.begin(), Files().reads.end(), name) > 0;
  }
};

TEST_F(PrebuiltTypesTest, ATableBesideTheProgramFillsTypesAndNames) {
  Files().files["dir/__elfcom.elf"] = MakeTable({});
  ASSERT_EQ(LoadProgram(), kLoadSuccess);
  // Slot types are numbered from 512, so five used slots give a limit of 517, the first number
  // that is not prebuilt.
  EXPECT_EQ(PrebuiltTypeLimit, 512u + 5);
  EXPECT_EQ(TypeSlotCount, 5u);
  uint32_t length = 0;
  const uint8_t* record = TypeRecordBytes(kFirstSlotType, &length);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(record, record + length), kRecord);
  char name[32];
  GetNameText(kNameHandle, name, sizeof name);
  EXPECT_STREQ(name, "prebuilt");
  // The pool goes on behind the table's fill position.
  EXPECT_EQ(NamePoolBlockCount(), 3u);
  EXPECT_EQ(AddPoolData(4, "abcd"), 2u << 16 | kNameFill);
  // The next type a reader makes comes after the prebuilt ones.
  EXPECT_EQ(TakeNewTypeIndex(), 512u + 5);
}

TEST_F(PrebuiltTypesTest, TheDirectoryOfGccElfTblWinsOverTheProgramsDirectory) {
  struct Case {
    const char* value;
    const char* file;
  };
  // A separator is added only where the value lacks one: "tbl" gets a backslash, while values
  // ending in a slash, a colon or a backslash are joined to the file name as they are.
  for (const Case& c : {Case{"tbl", "tbl\\__elfcom.elf"}, Case{"tbl/", "tbl/__elfcom.elf"},
                        Case{"c:", "c:__elfcom.elf"}, Case{"t\\", "t\\__elfcom.elf"}}) {
    ResetSymbolTables();
    Files().environment["GCC_ELF_TBL"] = c.value;
    Files().files[c.file] = MakeTable({});
    ASSERT_EQ(LoadProgram(), kLoadSuccess) << c.value;
    EXPECT_TRUE(Read(c.file)) << c.value;
    // A file that is asked for but does not exist is listed as read too, so this shows that the
    // program's directory was not even tried.
    EXPECT_FALSE(Read("dir/__elfcom.elf")) << c.value;
    EXPECT_EQ(PrebuiltTypeLimit, 517u) << c.value;
  }
}

TEST_F(PrebuiltTypesTest, NoTableAndNoSymbolsReadNoTable) {
  ASSERT_EQ(LoadProgram(), kLoadSuccess);
  EXPECT_TRUE(Read("dir/__elfcom.elf"));
  EXPECT_EQ(PrebuiltTypeLimit, 0u);
  EXPECT_EQ(TypeSlotCount, 0u);
  // The table exists now, so only the missing kReadSymbols flag can keep it from being read.
  Files().files["dir/__elfcom.elf"] = MakeTable({});
  ASSERT_EQ(LoadProgram(0), kLoadSuccess);  // LP
  EXPECT_FALSE(Read("dir/__elfcom.elf"));
  EXPECT_EQ(TypeSlotCount, 0u);
}

TEST_F(PrebuiltTypesTest, ShortOrInconsistentTablesFailTheLoad) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int32_t result;
  };
  std::vector<uint8_t> short_block = MakeTable({});
  // One byte less than the header's counts call for, 65791 instead of 65792.
  short_block.pop_back();
  Table too_many_slots;
  too_many_slots.slots_used = 8193;
  Table odd_block;
  // The five used slots would fit into 4096, so the block size alone is what gets refused.
  odd_block.slots_per_block = 4096;
  Table fill;
  fill.name_fill = 0x8001;
  Table many_type_blocks;
  many_type_blocks.type_blocks = static_cast<uint16_t>(PoolCapacity.type_slot_blocks + 1);
  // With no slots used, the block count is the only value out of bounds, and the result is a full
  // table rather than a bad format.
  many_type_blocks.slots_used = 0;
  Table many_name_blocks;
  many_name_blocks.name_blocks = static_cast<uint16_t>(PoolCapacity.name_blocks + 1);
  const Case cases[] = {
      {"header only", std::vector<uint8_t>(256, 0), kLoadBadFormat},
      {"cut header", std::vector<uint8_t>(100, 0), kLoadBadFormat},
      {"last block short", short_block, kLoadBadFormat},
      {"more slots than blocks", MakeTable(too_many_slots), kLoadBadFormat},
      {"other block size", MakeTable(odd_block), kLoadBadFormat},
      {"fill beyond a block", MakeTable(fill), kLoadBadFormat},
      {"more type blocks than the tables take", MakeTable(many_type_blocks), kLoadTableFull},
      {"more name blocks than the pool takes", MakeTable(many_name_blocks), kLoadTableFull},
  };
  for (const Case& c : cases) {
    ResetSymbolTables();
    Files().files["dir/__elfcom.elf"] = c.file;
    EXPECT_EQ(LoadProgram(), c.result) << c.what;
  }
  // "header only": a table with one type block must hold it; with none it is sound.
  Table empty;
  // This file is also just 256 bytes long, but unlike the all-zero header it states 8192 slots per
  // block and two name blocks. The limit becomes 512 + 0, which tells an empty table from none at
  // all, where it stays 0.
  empty.type_blocks = 0;
  empty.slots_used = 0;
  empty.name_blocks = 2;
  ResetSymbolTables();
  Files().files["dir/__elfcom.elf"] = MakeTable(empty);
  EXPECT_EQ(LoadProgram(), kLoadSuccess);
  EXPECT_EQ(PrebuiltTypeLimit, 512u);
}

TEST_F(PrebuiltTypesTest, AKeptDatabaseIsNotOverwritten) {
  Files().files["dir/__elfcom.elf"] = MakeTable({});
  // An earlier program's type (an LA keeps the tables).
  const uint8_t own[] = {'z', 's', 0x83, 0x80, 0, 0, 0};
  // This type takes a slot before the load. Its fourth byte differs from that of kRecord, so the
  // comparison at the end would notice if the table's record had replaced it.
  const TypeIndex kept = NewTypeRecord(own, sizeof own);
  ASSERT_NE(kept, 0u);
  const uint32_t slots = TypeSlotCount;
  LoadVariant = kLoadKeepTables;
  ASSERT_EQ(LoadProgram(), kLoadSuccess);
  EXPECT_EQ(TypeSlotCount, slots);
  EXPECT_EQ(PrebuiltTypeLimit, 0u);
  uint32_t length = 0;
  const uint8_t* record = TypeRecordBytes(kept, &length);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(record, record + length), std::vector<uint8_t>(own, own + 7));

  // Names beyond the pool's first two blocks: the same.
  ResetSymbolTables();
  // The type slots are empty this time, so only the name pool stands in the way. Filling goes on
  // until block 2 is in use, the block the table's names would be loaded into. LoadVariant still
  // keeps the tables.
  std::vector<char> big(kPoolItemDataLimit - 8, 'n');
  big.back() = '\0';
  while (NamePoolBlockCount() < 3)
    ASSERT_NE(AddPoolData(static_cast<uint32_t>(big.size()), big.data()), 0u);
  ASSERT_EQ(LoadProgram(), kLoadSuccess);
  EXPECT_EQ(TypeSlotCount, 0u);
  EXPECT_EQ(PrebuiltTypeLimit, 0u);
}

TEST_F(PrebuiltTypesTest, ATableOfTwoNameBlocksReadsOnlyItsTypes) {
  Table t;
  // Two is the count with no name block in the file, so the pool must keep its size while the five
  // slots are still taken over.
  t.name_blocks = 2;
  Files().files["dir/__elfcom.elf"] = MakeTable(t);
  const uint32_t blocks = NamePoolBlockCount();
  ASSERT_EQ(LoadProgram(), kLoadSuccess);
  EXPECT_EQ(NamePoolBlockCount(), blocks);
  EXPECT_EQ(TypeSlotCount, 5u);
}

}  // namespace
