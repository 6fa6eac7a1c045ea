// The fuzz bodies of the DWARF 1 and .vdebug readers replayed in the test run: the seeds in
// tests/fuzz/seeds are builder-made programs (checked here to be exactly what the builders make
// and to read without an error), and every cut-short copy and a copy with each byte flipped are
// read under the sanitizers. VANTREL_WRITE_SEEDS=1 writes the seeds anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "symbols/readers/dwarf1_reader.h"
#include "symbols/readers/vdebug_reader.h"
#include "tests/fuzz/debug_readers_fuzz.h"
#include "tests/symbols/dwarf1/dwarf1_builder.h"

namespace dwarf1test {
namespace {

// Ends with a slash because the tests append Seed::path directly. It points into the source tree,
// so writing the seeds anew changes the files there.
const std::string kSeeds = std::string(VANTREL_SOURCE_DIR) + "/tests/fuzz/seeds/";

// Packs several sections into one fuzz input: a two-byte size, low byte first, for each sized
// section, then their bytes in the same order, then rest. Sizes 0x123 and 0x10 give the prefix 23
// 01 10 00. rest has no size because it runs to the end of the input. A sized section must be
// shorter than 0x10000 bytes, as higher size bits are not stored.
std::vector<uint8_t> WithSizes(std::initializer_list<const std::vector<uint8_t>*> sized,
                               const std::vector<uint8_t>& rest) {
  std::vector<uint8_t> out;
  for (const std::vector<uint8_t>* s : sized) {
    out.push_back(static_cast<uint8_t>(s->size()));
    out.push_back(static_cast<uint8_t>(s->size() >> 8));
  }
  // A second loop, since the sizes have to stand together ahead of the first section's bytes.
  for (const std::vector<uint8_t>* s : sized) out.insert(out.end(), s->begin(), s->end());
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// Any change to this program changes its bytes, and the stored seed then has to be written anew or
// the comparison with the file fails. The lines fall at 0x1010, 0x1014 and 0x1030, inside main's
// [0x1010, 0x1040).
std::vector<uint8_t> Dwarf1Seed() {
  LineBuilder lines;
  const uint32_t stmt = lines.Unit(0x1000, {{3, 0x10}, {4, 0x14}, {9, 0x30}});
  DebugBuilder d;
  d.Open(kD1TagCompileUnit, {Name("src/seed.c"), LowPc(0x1000), HighPc(0x1100), StmtList(stmt)});
  const uint32_t s = d.Open(kD1TagStructureType, {Name("pair"), ByteSize(8)});
  d.Leaf(kD1TagMember, {Name("a"), FundType(kFtInteger), Location(MemberOffset(0))});
  // DWARF counts the bit offset from the most significant bit of the storage unit: in a 4-byte
  // unit, offset 28 and size 4 leave 32 - 28 - 4 = 0 bits below, so b is the lowest four bits of
  // the word at offset 4.
  d.Leaf(kD1TagMember, {Name("b"), FundType(kFtUnsignedInteger), ByteSize(4), BitOffset(28),
                        BitSize(4), Location(MemberOffset(4))});
  d.EndChildren();
  const uint32_t e =
      d.Leaf(kD1TagEnumerationType,
             {Name("mode"), ByteSize(4),
              ElementList(Bytes().Raw(Element(0, "OFF").data).Raw(Element(1, "ON").data))});
  const uint32_t a = d.Leaf(kD1TagArrayType,
                            {SubscrData(Bytes().Raw(Dimension(3).data).Raw(ElementUser(s).data))});
  d.Leaf(kD1TagGlobalVariable, {Name("pairs"), UserType(a), Location(AtAddress(0x2000))});
  d.Leaf(kD1TagGlobalVariable, {Name("m"), UserType(e), Location(AtAddress(0x2020))});
  d.Open(kD1TagGlobalSubroutine,
         {Name("main"), FundType(kFtInteger), LowPc(0x1010), HighPc(0x1040)});
  d.Leaf(kD1TagFormalParameter, {Name("n"), FundType(kFtInteger), Location(FrameOffset(-4))});
  // This parameter carries no location, unlike n, so the seed also covers an entry without one.
  d.Leaf(kD1TagFormalParameter, {Name("p"), ModUserType({kD1ModPointerTo}, s)});
  d.Open(kD1TagLexicalBlock, {LowPc(0x1020), HighPc(0x1030)});
  d.Leaf(kD1TagLocalVariable, {Name("i"), FundType(kFtShort), Location(InRegister(20))});
  // Closes the lexical block; the next call closes main. Leaving one out would put what follows at
  // the wrong level of the tree.
  d.EndChildren();
  d.EndChildren();
  // Kept in a named variable because WithSizes takes pointers to the sized sections. The line
  // section goes last, as the part without a size.
  const std::vector<uint8_t> debug = d.Finish();
  return WithSizes({&debug}, lines.bytes.data);
}

std::vector<uint8_t> VdebugSeed() {
  VdebugBuilder v;
  v.Record(kVdModule, {{kVdAtName, v.Name("src/seed.c")}});
  v.Record(kVdModuleRange, {{kVdAtLocationA, 0x1000}, {kVdAtRangeLow, 0x100}});
  // kVdAtRangeLow is the number of members here and must equal the kVdMember records before
  // kVdListEnd: two, a and b.
  const uint32_t s = v.Record(kVdStructureBegin,
                              {{kVdAtName, v.Name("pair")}, {kVdAtSizeA, 8}, {kVdAtRangeLow, 2}});
  v.Record(kVdMember, {{kVdAtName, v.Name("a")}, {kVdAtFundType, kFtInteger}, {kVdAtLocationA, 0}});
  // With a width in kVdAtRangeLowB the location counts bits from the start of the structure: 36 is
  // byte 4, bit 4, and the field is 4 bits wide.
  v.Record(kVdMember, {{kVdAtName, v.Name("b")},
                       {kVdAtFundType, kFtUnsignedInteger},
                       {kVdAtLocationA, 36},
                       {kVdAtRangeLowB, 4}});
  v.Record(kVdListEnd, {});
  v.Record(kVdGlobalVariable, {{kVdAtName, v.Name("g")}, {kVdAtStatic, 0x2000}, {kVdAtTypeRef, s}});
  v.Record(kVdGlobalFunction, {{kVdAtName, v.Name("main")},
                               {kVdAtLocationA, 0x1010},
                               {kVdAtEnd, 0x1040},
                               {kVdAtFundType, kFtInteger},
                               {kVdAtLink, 1}});
  // The frame location comes as ready-made bytes from Frame, so the record is laid out by hand:
  // each 16-bit attribute code is followed by its value, 32 bits for the name offset and 16 for
  // the type code.
  v.RawRecord(kVdLocal, Bytes()
                            .U16(kVdAtName)
                            .U32(v.Name("n"))
                            .Raw(VdebugBuilder::Frame(29, -8).data)
                            .U16(kVdAtFundType)
                            .U16(kFtInteger));
  v.Record(kVdBlockBegin, {});
  v.Record(kVdBlockBegin, {});
  v.Record(kVdLocal, {{kVdAtName, v.Name("i")}, {kVdAtRegister, 20}, {kVdAtFundType, kFtShort}});
  // A block's address range is on its end record, not on its begin record. This ends the inner
  // block; the outer one ends below without a range.
  v.Record(kVdBlockEnd, {{kVdAtLocationA, 0x1020}, {kVdAtEnd, 0x1030}});
  v.Record(kVdBlockEnd, {});
  v.Record(kVdFunctionEnd, {});
  const std::vector<uint8_t> vline =
      VlineSection({{0, 0x1010, 0, 0}, {5, 0, 0, 0}, {6, 0, 8, 0}, {7, 0, 0x10, 0}});
  return WithSizes({&v.records.data, &v.strings.data}, vline);
}

// A file that cannot be opened gives an empty vector, so a missing seed fails the comparison with
// the built program instead of passing unnoticed.
std::vector<uint8_t> ReadSeed(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// Ties a stored file to the function that builds it and the fuzz body that reads it. A further
// seed needs just a row in kSeedFiles, as both tests walk the table.
struct Seed {
  const char* path;  // under tests/fuzz/seeds
  std::vector<uint8_t> (*build)();
  int (*fuzz)(const uint8_t*, size_t);
  int sound_passes;  // what the body returns for the sound program
};
const Seed kSeedFiles[] = {
    {"dwarf1_reader/program.bin", Dwarf1Seed, FuzzReadDwarf1, 3},
    {"vdebug_reader/program.bin", VdebugSeed, FuzzReadVdebug, 1},
};

TEST(DebugReaderFuzzReplay, SeedsAreTheBuilderProgramsAndReadWithoutAnError) {
  for (const Seed& seed : kSeedFiles) {
    const std::vector<uint8_t> built = seed.build();
    const std::string path = kSeeds + seed.path;
    // The variable's presence is what counts, so setting it to 0 also writes. The stream closes at
    // the end of this block, before ReadSeed opens the same path, and the comparison then checks
    // the file just written.
    if (std::getenv("VANTREL_WRITE_SEEDS")) {
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(built.data()),
                static_cast<std::streamsize>(built.size()));
    }
    EXPECT_EQ(ReadSeed(path), built) << seed.path;
    EXPECT_EQ(seed.fuzz(built.data(), built.size()), seed.sound_passes) << seed.path;
  }
}

// Each n gives two runs: the first n bytes alone, starting with the empty input at n = 0, and a
// full-length copy with byte n inverted. The return values are not compared, since a changed byte
// may still leave a readable program; a crash or a sanitizer report is what fails the test.
TEST(DebugReaderFuzzReplay, CutShortAndFlippedCopiesEndCleanly) {
  for (const Seed& seed : kSeedFiles) {
    const std::vector<uint8_t> built = seed.build();
    for (size_t n = 0; n < built.size(); ++n) {
      // A copy of exactly n bytes, so reading past it is a sanitizer's error.
      const std::vector<uint8_t> cut(built.begin(), built.begin() + static_cast<long>(n));
      seed.fuzz(cut.data(), cut.size());
      // A fresh copy for each n, so exactly one byte differs from the sound program; 0x01, for
      // example, becomes 0xFE.
      std::vector<uint8_t> flipped = built;
      flipped[n] ^= 0xFF;
      seed.fuzz(flipped.data(), flipped.size());
    }
  }
}

}  // namespace
}  // namespace dwarf1test
