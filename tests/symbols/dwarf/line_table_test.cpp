// The DWARF 2 line programs of ".debug_line", from a small builder: the special-opcode
// arithmetic, the standard and extended opcodes, end_sequence and line 0, opcode bases of 10 and
// 13, the discard rule of -XG, the directories of -XGX, the window over a unit larger than it,
// and the checks of lengths, file numbers and tables.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/settings/settings.h"
#include "symbols/readers/compilation_directories.h"
#include "symbols/readers/line_table.h"
#include "symbols/readers/load_result.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/name_pool.h"
#include "tests/symbols/dwarf/dwarf_builder.h"

namespace dwarftest {
namespace {

using Lines = std::vector<std::pair<uint32_t, uint32_t>>;  // (line, address)

class LineTableTest : public DwarfReaderTest {
 protected:
  int Read(const std::vector<Bytes>& units, const DwarfReadOptions& options = {}) {
    image_ = {};
    for (const Bytes& u : units)
      image_.line.insert(image_.line.end(), u.data.begin(), u.data.end());
    return ReadLines(image_, options);
  }
  int Read(const LineProgramBuilder& program, const DwarfReadOptions& options = {}) {
    return Read(std::vector<Bytes>{program.Finish()}, options);
  }
  static std::vector<std::string> Modules() {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < ModuleCount; ++i) {
      char text[kModuleNameSize];
      GetNameText(ModuleRecordByIndex(i)->name, text, sizeof text);
      names.push_back(text);
    }
    return names;
  }
  static Lines LinesOf(uint32_t module) {
    Lines lines;
    ModuleRecord* m = ModuleRecordByIndex(module);
    for (int32_t i = 0; m && i < m->line_count; ++i) {
      const LineRecord* r = LineRecordOf(m, static_cast<uint32_t>(i));
      lines.emplace_back(r->line, r->address);
    }
    return lines;
  }
  DwarfImage image_;
};

TEST_F(LineTableTest, SpecialOpcodesAdvanceAddressAndLineTogether) {
  // Base 10, line base -5, range 14, instructions of 2 bytes.
  LineProgramBuilder p(10, -5, 14, 2);
  p.File("a.c");
  p.SetAddress(0x1000).Copy();             // line 1 at 0x1000
  p.Special(10 + 14 * 3 + (2 - -5));       // +3 instructions, +2 lines: line 3 at 0x1006
  p.Special(10 + 14 * 0 + (8 - -5));       // line 11 at 0x1006: replaces line 3
  p.Special(10 + 14 * 17 + (-5 - -5));     // +17 instructions, -5 lines: line 6 at 0x1028
  p.ConstAddPc().Special(10 + 1 - -5);     // +(245 / 14 = 17) * 2, then +1 line: line 7 at 0x104A
  p.AdvancePc(3).AdvanceLine(100).Copy();  // line 107 at 0x1050
  p.FixedAdvancePc(0x123).AdvanceLine(-7).Copy();  // line 100 at 0x1173
  p.AdvancePc(1).EndSequence();
  ASSERT_EQ(Read(p), kLoadSuccess);
  EXPECT_EQ(Modules(), (std::vector<std::string>{"A.C"}));
  EXPECT_EQ(
      LinesOf(0),
      (Lines{{1, 0x1000}, {11, 0x1006}, {6, 0x1028}, {7, 0x104A}, {107, 0x1050}, {100, 0x1173}}));
}

// Units of one section may have headers of their own: each unit's special opcodes advance by
// its own base, line base, range and instruction length.
TEST_F(LineTableTest, EachUnitsSpecialOpcodesFollowItsOwnHeader) {
  LineProgramBuilder first(10, -5, 14, 2);
  first.File("a.c");
  first.SetAddress(0x1000).Copy();
  first.Special(10 + 14 * 3 + (2 - -5));  // +3 instructions of 2 bytes, +2 lines
  first.AdvancePc(1).EndSequence();
  LineProgramBuilder second(13, -3, 12, 4);
  second.File("b.c");
  second.SetAddress(0x2000).Copy();
  second.Special(13 + 12 * 3 + (2 - -3));  // +3 instructions of 4 bytes, +2 lines
  second.AdvancePc(1).EndSequence();
  LineProgramBuilder third(10, -5, 14, 2);  // the first unit's header again
  third.File("c.c");
  third.SetAddress(0x3000).Copy();
  third.Special(10 + 14 * 1 + (4 - -5));  // +1 instruction of 2 bytes, +4 lines
  third.AdvancePc(1).EndSequence();
  ASSERT_EQ(Read(std::vector<Bytes>{first.Finish(), second.Finish(), third.Finish()}),
            kLoadSuccess);
  EXPECT_EQ(Modules(), (std::vector<std::string>{"A.C", "B.C", "C.C"}));
  EXPECT_EQ(LinesOf(0), (Lines{{1, 0x1000}, {3, 0x1006}}));
  EXPECT_EQ(LinesOf(1), (Lines{{1, 0x2000}, {3, 0x200C}}));
  EXPECT_EQ(LinesOf(2), (Lines{{1, 0x3000}, {5, 0x3002}}));
}

TEST_F(LineTableTest, EndSequenceEmitsNoRowAndRestartsAtFileOneLineOne) {
  LineProgramBuilder p;
  p.File("a.c").File("b.c");
  p.SetFile(2).SetAddress(0x2000).AdvanceLine(9).Copy();  // b.c line 10
  p.SetAddress(0x2010).EndSequence();
  p.SetAddress(0x1000).Copy();  // a.c (file 1 again) line 1
  p.SetAddress(0x1008).AdvanceLine(4).Copy();
  p.SetAddress(0x1010).EndSequence();
  ASSERT_EQ(Read(p), kLoadSuccess);
  EXPECT_EQ(Modules(), (std::vector<std::string>{"B.C", "A.C"}));
  EXPECT_EQ(LinesOf(0), (Lines{{10, 0x2000}}));
  EXPECT_EQ(LinesOf(1), (Lines{{1, 0x1000}, {5, 0x1008}}));
}

TEST_F(LineTableTest, LineZeroOpensTheModuleButAddsNoRecord) {
  LineProgramBuilder p;
  p.File("a.c").File("b.c");
  p.SetAddress(0x1000).Copy();
  p.SetFile(2).AdvanceLine(-1).SetAddress(0x1004).Copy();  // b.c line 0
  p.SetAddress(0x1008).EndSequence();
  ASSERT_EQ(Read(p), kLoadSuccess);
  EXPECT_EQ(Modules(), (std::vector<std::string>{"A.C", "B.C"}));
  EXPECT_EQ(LinesOf(1), Lines{});
}

// A module's code reaches to the end of its sequence, so that the code after its last line
// (the last function's epilogue) still belongs to it.
TEST_F(LineTableTest, TheEndOfASequenceEndsItsModulesCode) {
  LineProgramBuilder p;
  p.File("a.c");
  p.SetAddress(0x1000).Copy();
  p.SetAddress(0x1010).AdvanceLine(1).Copy();
  p.SetAddress(0x1030).EndSequence();
  ASSERT_EQ(Read(p), kLoadSuccess);
  uint32_t line = 0;
  ASSERT_NE(AddressToNearestLine(0x102F, &line), nullptr);
  EXPECT_EQ(line & 0x7FFF, 2u);
  EXPECT_EQ(AddressToNearestLine(0x1030, &line), nullptr);
  const ModuleRecord* m = ModuleRecordByIndex(0);
  EXPECT_EQ(m->lowest, 0x1000u);
  EXPECT_EQ(m->range, 0x2Fu);
}

// GCC 12 writes opcode base 13 (three more standard opcodes); their operands are passed over by
// the counts the header gives. Below 10 a standard opcode would read as a special one.
TEST_F(LineTableTest, OpcodeBasesOfTenAndAboveAreRead) {
  struct Case {
    uint8_t base;
    int expected;
  };
  for (const Case c : {Case{10, kLoadSuccess}, Case{13, kLoadSuccess}, Case{20, kLoadSuccess},
                       Case{9, kLoadBadFormat}, Case{1, kLoadBadFormat}}) {
    Fresh();
    LineProgramBuilder p(c.base, -10, 50);
    p.File("a.c");
    p.SetAddress(0x1000).Copy();
    if (c.base >= 13) p.Op(12).Raw(Bytes().Uleb(300));   // set_isa with its operand
    if (c.base >= 20) p.Op(15).Raw(Bytes().Uleb(1000));  // one of the builder's 1-operand ones
    p.Step(1, 3);                                        // line 4 at 0x1001
    p.SetAddress(0x1008).EndSequence();
    ASSERT_EQ(Read(p), c.expected) << int(c.base);
    if (c.expected == kLoadSuccess) {
      EXPECT_EQ(LinesOf(0), (Lines{{1, 0x1000}, {4, 0x1001}})) << int(c.base);
    }
  }
}

TEST_F(LineTableTest, TheGnuToolChainDropsSequencesOfDiscardedFunctions) {
  for (uint16_t kind : {kToolChainGnu, kToolChainAssembler}) {
    Fresh();
    LineProgramBuilder p;
    p.File("a.c");
    p.SetAddress(0).Copy();  // a discarded function's sequence
    p.SetAddress(0x8).AdvanceLine(1).Copy();
    p.SetAddress(0x10).EndSequence();
    p.SetAddress(0x1000).AdvanceLine(9).Copy();
    p.SetAddress(0x1004).EndSequence();
    DwarfReadOptions options;
    options.compiler_kind = kind;
    ASSERT_EQ(Read(p, options), kLoadSuccess);
    if (kind == kToolChainGnu)
      EXPECT_EQ(LinesOf(0), (Lines{{10, 0x1000}}));
    else
      EXPECT_EQ(LinesOf(0), (Lines{{1, 0}, {2, 0x8}, {10, 0x1000}}));
  }
}

TEST_F(LineTableTest, ModuleDirectoriesComeFromTheFileNameOrTheUnitsDirectory) {
  StripModulePaths = 1;  // -XGX
  UnitBuilder unit;
  unit.Cu("a.c", 0x1000, 0x1100, 0, "C:\\work");
  unit.End();
  DwarfImage info;
  info.info = unit.Finish().data;
  info.abbrev = CommonAbbreviations().bytes.data;
  DwarfReadOptions options;
  options.compiler_kind = kToolChainGnu;
  options.module_directories = true;
  ASSERT_EQ(ReadInfo(info, options), kLoadSuccess);
  ASSERT_EQ(CompilationDirectoryCount(), 1u);

  LineProgramBuilder p;
  p.File("src\\a.c").File("D:\\lib\\b.c").File("/usr/include/c.h");
  p.SetAddress(0x1000).Copy();
  p.SetFile(2).SetAddress(0x1004).Copy();
  p.SetFile(3).SetAddress(0x1008).Copy();
  p.SetAddress(0x100C).EndSequence();
  LineProgramBuilder second;  // a unit without a compilation directory
  second.File("sub/d.c");
  second.SetAddress(0x2000).Copy();
  second.SetAddress(0x2004).EndSequence();
  ASSERT_EQ(Read({p.Finish(), second.Finish()}, options), kLoadSuccess);
  EXPECT_EQ(Modules(), (std::vector<std::string>{"C:\\WORK\\SRC\\A.C", "D:\\LIB\\B.C",
                                                 "\\USR\\INCLUDE\\C.H", "D.C"}));
  // Without -XGX the modules carry their file names alone.
  Fresh();
  ASSERT_EQ(Read({p.Finish(), second.Finish()}), kLoadSuccess);
  EXPECT_EQ(Modules(), (std::vector<std::string>{"A.C", "B.C", "C.H", "D.C"}));
}

TEST_F(LineTableTest, SplittingNamesForModuleDirectories) {
  struct Case {
    const char* file;
    const char* unit_directory;
    const char* name;
    const char* directory;  // null: none
  };
  const Case cases[] = {
      {"src\\a.c", "C:\\work\\", "a.c", "C:\\work\\src\\"},
      {"D:\\lib\\b.c", "C:\\work\\", "b.c", "D:\\lib\\"},
      {"/abs/c.c", nullptr, "c.c", "/abs/"},
      {"rel/d.c", nullptr, "rel/d.c", nullptr},
      {"e.c", "src\\", "e.c", "src\\"},
  };
  for (const Case& c : cases) {
    const ModuleNameParts parts = SplitModuleName(c.file, c.unit_directory);
    EXPECT_EQ(parts.name, c.name) << c.file;
    EXPECT_EQ(parts.has_directory, c.directory != nullptr) << c.file;
    if (c.directory) {
      EXPECT_EQ(parts.directory, c.directory) << c.file;
    }
  }
}

// A program longer than the window: the window slides along it. A header that does not fit in
// the window is bad format.
TEST_F(LineTableTest, AUnitLargerThanTheWindowIsReadBySliding) {
  LineProgramBuilder p(10, -5, 14, 1);
  p.File("a.c");
  p.SetAddress(0x100000).Copy();
  const uint32_t steps = kLineWindowBytes + 0x10000;
  for (uint32_t i = 0; i < steps; ++i) p.ConstAddPc();  // 17 bytes of address each
  p.AdvanceLine(1).Copy();
  p.AdvancePc(2).EndSequence();
  const Bytes unit = p.Finish();
  ASSERT_GT(unit.size(), kLineWindowBytes);
  static uint32_t g_counted;
  g_counted = 0;
  DwarfReadOptions options;
  options.count_bytes = [](uint32_t bytes) { g_counted += bytes; };
  ASSERT_EQ(Read({unit}, options), kLoadSuccess);
  EXPECT_EQ(LinesOf(0), (Lines{{1, 0x100000}, {2, 0x100000 + steps * 17}}));
  EXPECT_EQ(g_counted, unit.size()) << "every byte read once towards the progress";

  Fresh();
  LineProgramBuilder wide_header;
  for (int i = 0; i < 3000; ++i) wide_header.Directory(std::string(100, 'd'));
  wide_header.File("a.c");
  wide_header.SetAddress(0x1000).Copy().EndSequence();
  EXPECT_EQ(Read(wide_header), kLoadBadFormat);
}

TEST_F(LineTableTest, ExtendedOpcodesAreBoundedByTheirLength) {
  LineProgramBuilder p;
  p.File("a.c");
  p.Raw(Bytes().U8(0).Uleb(0));       // a zero-length extended opcode: nothing
  p.Extended(0x80, {1, 2, 3, 4, 5});  // a vendor one, passed over by its length
  p.SetAddress(0x1000).Copy();
  p.DefineFile("b.c").SetFile(2).SetAddress(0x1004).AdvanceLine(1).Copy();
  p.SetAddress(0x1008).EndSequence();
  ASSERT_EQ(Read(p), kLoadSuccess);
  EXPECT_EQ(Modules(), (std::vector<std::string>{"A.C", "B.C"}));
  EXPECT_EQ(LinesOf(1), (Lines{{2, 0x1004}}));
}

TEST_F(LineTableTest, DamagedProgramsAreBadFormat) {
  struct Case {
    const char* what;
    LineProgramBuilder program;
    int expected;
  };
  std::vector<Case> cases;
  {
    LineProgramBuilder p;
    p.File("a.c");
    p.SetFile(2).SetAddress(0x1000).Copy();
    cases.push_back({"a file number beyond the table", p, kLoadBadFormat});
  }
  {
    LineProgramBuilder p;
    p.File("a.c");
    p.SetFile(0).SetAddress(0x1000).Copy();
    cases.push_back({"file number 0", p, kLoadBadFormat});
  }
  {
    LineProgramBuilder p(13, -10, 0);
    p.File("a.c");
    p.SetAddress(0x1000).Copy();
    cases.push_back({"a line range of 0", p, kLoadBadFormat});
  }
  {
    LineProgramBuilder p;
    p.File("a.c");
    p.Raw(Bytes().U8(0).Uleb(50).U8(2));
    cases.push_back({"an extended opcode longer than the unit", p, kLoadBadFormat});
  }
  {
    LineProgramBuilder p;
    p.File("a.c");
    p.Extended(2, {0x00, 0x10});
    cases.push_back({"a set_address too short for its address", p, kLoadBadFormat});
  }
  {
    LineProgramBuilder p;
    p.File("a.c");
    p.SetAddress(0x1000).Raw(Bytes().U8(2));  // advance_pc without its operand at the end
    cases.push_back({"an operand past the unit", p, kLoadBadFormat});
  }
  for (const Case& c : cases) {
    Fresh();
    EXPECT_EQ(Read(c.program), c.expected) << c.what;
  }
  // A unit length past the section.
  Fresh();
  LineProgramBuilder p;
  p.File("a.c");
  Bytes unit = p.Finish();
  unit.PatchU32(0, static_cast<uint32_t>(unit.size()));
  EXPECT_EQ(Read({unit}), kLoadBadFormat);
}

TEST_F(LineTableTest, MoreFilesThanTheTableHoldsIsTableFull) {
  for (uint32_t files : {kMaxLineFiles, kMaxLineFiles + 1}) {
    Fresh();
    LineProgramBuilder p;
    for (uint32_t i = 0; i < files; ++i) p.File("f" + std::to_string(i) + ".c");
    p.SetFile(files).SetAddress(0x1000).Copy();
    p.SetAddress(0x1004).EndSequence();
    EXPECT_EQ(Read(p), files == kMaxLineFiles ? kLoadSuccess : kLoadTableFull) << files;
  }
}

TEST_F(LineTableTest, TheCancelFlagStopsTheReading) {
  LineProgramBuilder p;
  p.File("a.c");
  p.SetAddress(0x1000).Copy();
  p.SetAddress(0x1004).EndSequence();
  static uint16_t g_cancelled;
  g_cancelled = 1;
  DwarfReadOptions options;
  options.cancelled = &g_cancelled;
  EXPECT_EQ(Read(p, options), kLoadSuccess);
  EXPECT_EQ(ModuleCount, 0u);
}

}  // namespace
}  // namespace dwarftest
