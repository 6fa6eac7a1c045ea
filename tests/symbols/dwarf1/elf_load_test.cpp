// The builders' sections inside ELF files, loaded as the load command loads them: LoadElfFile
// hands ".debug" and ".line" to the DWARF 1 reader when the file has no DWARF 2 sections, and
// ".vdebug", ".vdbstrtab" and ".vline" to the .vdebug readers for -XN (ObjectFormatKind 2).
// Where the cross toolchain is there, its readelf and objdump check the files themselves: the
// section table and the sections' raw bytes are what the builders wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

#include "symbols/readers/elf_reader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"
#include "symbols/storage/type_records.h"
#include "tests/support/quiet_regex.h"
#include "tests/support/scratch_directory.h"
#include "tests/symbols/dwarf1/dwarf1_builder.h"
#include "tests/symbols/dwarf1/dwarf1_test_support.h"
#include "tests/symbols/load/elf_image.h"

namespace dwarf1test {
namespace {

using elftest::ElfImage;

// Image bytes by file name, shared by Load, which fills the map, and ReadMemoryFile, which serves
// from it. The map outlives a test, so TearDown has to empty it.
std::map<std::string, std::vector<uint8_t>>& Files() {
  static std::map<std::string, std::vector<uint8_t>> files;
  return files;
}

// Takes the place of the disk once SetUp has put it in ObjectFiles.read_file. An unknown name
// gives false and leaves *bytes as it was; a known one is copied, so the stored image stays whole.
bool ReadMemoryFile(const char* name, std::vector<uint8_t>* bytes) {
  auto it = Files().find(name);
  if (it == Files().end()) return false;
  *bytes = it->second;
  return true;
}

// The loader works on globals, so the fixture sets its own after the base class's SetUp and puts
// them back before the base class's TearDown. Without that, the memory reader and the load variant
// would carry over into the next test.
class ElfLoadTest : public Dwarf1Test {
 protected:
  void SetUp() override {
    Dwarf1Test::SetUp();
    ObjectFiles.read_file = ReadMemoryFile;
  }
  void TearDown() override {
    Files().clear();
    ResetObjectFileServices();
    LoadVariant = kLoadFull;
    Dwarf1Test::TearDown();
  }
  // Both globals must be set before LoadElfFile runs. The kind decides the format: the tests here
  // end with kObjectFormatElf for kToolChainAssembler and with kObjectFormatVdebug for
  // kToolChainVdebug.
  int32_t Load(const std::vector<uint8_t>& image, uint16_t kind) {
    Files()["prog.elf"] = image;
    LoaderCompilerKind = kind;
    LoadVariant = kLoadNoDownload;
    return LoadElfFile("prog.elf", kReadSymbols);
  }
};

// Section flags with no bit set, so without ELF's SHF_ALLOC: the debug sections take no room in
// target memory.
constexpr uint32_t kNotAllocated = 0;

struct Dwarf1Program {
  std::vector<uint8_t> debug, line;
};

Dwarf1Program SmallDwarf1Program() {
  LineBuilder lines;
  const uint32_t stmt = lines.Unit(0x1000, {{2, 0x10}, {3, 0x18}});
  DebugBuilder d;
  d.Open(kD1TagCompileUnit, {Name("prog.c"), LowPc(0x1000), HighPc(0x1100), StmtList(stmt)});
  const uint32_t s = d.Open(kD1TagStructureType, {Name("pair"), ByteSize(8)});
  d.Leaf(kD1TagMember, {Name("a"), FundType(kFtInteger), Location(MemberOffset(0))});
  d.Leaf(kD1TagMember, {Name("b"), FundType(kFtChar), Location(MemberOffset(4))});
  d.EndChildren();
  d.Leaf(kD1TagGlobalVariable, {Name("v"), UserType(s), Location(AtAddress(0x2000))});
  d.Open(kD1TagGlobalSubroutine,
         {Name("main"), FundType(kFtInteger), LowPc(0x1010), HighPc(0x1020)});
  d.Leaf(kD1TagLocalVariable, {Name("k"), FundType(kFtShort), Location(FrameOffset(-4))});
  d.EndChildren();
  return {d.Finish(), lines.bytes.data};
}

ElfImage Dwarf1Image(const Dwarf1Program& p) {
  ElfImage image;
  image.Add(".text", 0x1000, std::vector<uint8_t>(0x100, 0));
  image.Add(".debug", 0, p.debug, kNotAllocated);
  image.Add(".line", 0, p.line, kNotAllocated);
  image.AddSymbol("main", 0x1010).AddSymbol("v", 0x2000);
  return image;
}

TEST_F(ElfLoadTest, Dwarf1SectionsReachTheDwarf1Reader) {
  const Dwarf1Program program = SmallDwarf1Program();
  ASSERT_EQ(Load(Dwarf1Image(program).Build(), kToolChainAssembler), kLoadSuccess);
  EXPECT_EQ(ElfSections.dwarf_flags, 0);
  EXPECT_EQ(ObjectFormatKind, kObjectFormatElf);
  EXPECT_EQ(SymbolType("v"), "struct pair(8){ a:int@0 b:char@4 }");
  EXPECT_EQ(SymbolType("main"), "fn(0)->int");
  // Sizes are end less start, in hex: 0x1100 - 0x1000 = 100 for the module, 0x1020 - 0x1010 = 10
  // for main. The frame offset -4 is shown as the unsigned FFFFFFFC.
  EXPECT_EQ(Scopes(), "1 1000 100 prog.c\n2 1010 10 \n4 FFFFFFFC 0 k short\n");
  EXPECT_EQ(Lines(), "prog.c: 2@1010 3@1018\n");
}

TEST_F(ElfLoadTest, DamagedDwarf1SectionFailsTheLoad) {
  // The byte is changed before the image is built, so the ELF headers and section sizes still
  // agree and the error comes from the contents of .debug.
  Dwarf1Program program = SmallDwarf1Program();
  program.debug[0] = 2;  // the unit's length cannot hold its own length word
  EXPECT_EQ(Load(Dwarf1Image(program).Build(), kToolChainAssembler), kLoadBadFormat);
}

TEST_F(ElfLoadTest, VdebugSectionsReachTheVdebugReaders) {
  VdebugBuilder v;
  v.Record(kVdModule, {{kVdAtName, v.Name("dir/prog.c")}});
  v.Record(kVdModuleRange, {{kVdAtLocationA, 0x1000}, {kVdAtRangeLow, 0x100}});
  // Record returns the record's place in .vdebug, which v's kVdAtTypeRef then names; the size 4
  // becomes the [4] of the expected type.
  const uint32_t a = v.Record(kVdArray, {{kVdAtFundType, kFtInteger}, {kVdAtSizeA, 4}});
  v.Record(kVdGlobalVariable, {{kVdAtName, v.Name("v")}, {kVdAtStatic, 0x2000}, {kVdAtTypeRef, a}});
  v.Record(kVdGlobalFunction, {{kVdAtName, v.Name("main")},
                               {kVdAtLocationA, 0x1010},
                               {kVdAtEnd, 0x1020},
                               {kVdAtFundType, kFtInteger}});
  v.Record(kVdFunctionEnd, {});
  ElfImage image;
  image.Add(".text", 0x1000, std::vector<uint8_t>(0x100, 0));
  image.Add(".vdebug", 0, v.records.data, kNotAllocated);
  image.Add(".vdbstrtab", 0, v.strings.data, kNotAllocated, elftest::kStrTab);
  image.Add(".vline", 0, VlineSection({{0, 0x1010, 0, 0}, {4, 0, 0, 0}, {5, 0, 6, 0}}),
            kNotAllocated);
  image.AddSymbol("main", 0x1010).AddSymbol("v", 0x2000);
  ASSERT_EQ(Load(image.Build(), kToolChainVdebug), kLoadSuccess);
  EXPECT_EQ(ObjectFormatKind, kObjectFormatVdebug);
  EXPECT_EQ(SymbolType("v"), "[4]int");
  EXPECT_EQ(SymbolType("main"), "fn(0)->int");
  EXPECT_EQ(Lines(), "prog.c: 4@1010 5@1016\n");
}

// --- The files checked by the cross toolchain ---------------------------------------------

std::string RunTool(const std::string& command) {
  std::string out;
  // The pipe is closed by pclose on every way out. The exit status is dropped and a failed popen
  // gives an empty string, so a tool that does not run shows up as output that fails to match.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  std::array<char, 4096> buffer;
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get()))
    out.append(buffer.data(), n);
  return out;
}

// The bytes of a section as objdump -s lists them.
std::vector<uint8_t> ObjdumpBytes(const std::string& text) {
  std::vector<uint8_t> bytes;
  // A row is a space, the address and up to four groups of hex digits, each with one space after
  // it. The text column stands behind a second space, which ends the match, so characters there
  // that look like hex are not taken. Heading lines do not start with a space and are skipped.
  const std::regex row(R"(^ [0-9a-f]{4,8} ((?:[0-9a-f]{2,8} ){1,4}))");
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, row)) continue;
    std::string hex = m[1].str();
    hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
    // Two digits make a byte: "0a1b" gives 0x0a, 0x1b.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

TEST_F(ElfLoadTest, ReadelfAndObjdumpSeeTheBuildersSections) {
  const std::string bin = VANTREL_V850_TOOLCHAIN_DIR;
  if (bin.empty() || !std::ifstream(bin + "/v850-elf-readelf")) GTEST_SKIP() << "no toolchain";
  const Dwarf1Program program = SmallDwarf1Program();
  elftest::Layout layout;
  const std::vector<uint8_t> image = Dwarf1Image(program).Build(&layout);
  vtest::ScratchDirectory scratch;
  const std::string path = scratch.path() + "/prog.elf";
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before readelf opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));

  const std::string sections = RunTool(bin + "/v850-elf-readelf -S -W " + path);
  // "[ 2] .debug PROGBITS 00000000 offset size ..." for both sections, at the offsets written.
  for (const auto& [name, index, size] : {std::tuple{".debug", 2, program.debug.size()},
                                          std::tuple{".line", 3, program.line.size()}}) {
    // The 0* parts take up the zeros readelf pads with: an offset of 0x134 becomes 0*134, which
    // matches 000134. The offset comes from the layout that Build filled in, not from a fixed
    // number.
    char expected[128];
    std::snprintf(expected, sizeof expected, R"(\] %s\s+PROGBITS\s+00000000 0*%x 0*%zx )", name,
                  layout.section_offsets[index], size);
    EXPECT_TRUE(std::regex_search(sections, std::regex(expected))) << expected << "\n" << sections;
  }
  EXPECT_EQ(ObjdumpBytes(RunTool(bin + "/v850-elf-objdump -s -j .debug " + path)), program.debug);
  EXPECT_EQ(ObjdumpBytes(RunTool(bin + "/v850-elf-objdump -s -j .line " + path)), program.line);
  // The symbols as readelf lists them.
  const std::string symbols = RunTool(bin + "/v850-elf-readelf -s -W " + path);
  // The section column is left open with \S+; the value, size, type and binding are what
  // AddSymbol("main", 0x1010) has to produce.
  EXPECT_TRUE(std::regex_search(symbols,
                                std::regex(R"(00001010\s+0 NOTYPE\s+GLOBAL\s+DEFAULT\s+\S+ main)")))
      << symbols;
}

}  // namespace
}  // namespace dwarf1test
