// The source information of the -XG tool chain: ".debug_srcinfo" with the names of
// ".debug_sfnames" and the line entries of ".line".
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

using Lines = std::vector<std::pair<uint32_t, uint32_t>>;

struct SourceFile {
  std::string name;
  Lines lines;        // (line, address offset from the unit's base)
  bool ended = true;  // a line-0 entry ends the file's entries
};

// Appends one unit to the three sections.
void AddUnit(DwarfImage& image, uint32_t base, uint32_t marker,
             const std::vector<SourceFile>& files) {
  Bytes srcinfo, names, lines;
  const uint32_t lines_at = static_cast<uint32_t>(image.lines.size());
  const uint32_t names_at = static_cast<uint32_t>(image.sfnames.size());
  lines.U32(0).U32(base);
  srcinfo.U32(lines_at).U32(names_at).U32(0).U32(0).U32(marker);
  for (const SourceFile& f : files) {
    srcinfo.U32(static_cast<uint32_t>(lines.size())).U32(static_cast<uint32_t>(names.size()));
    names.Str(f.name);
    for (const auto& [line, offset] : f.lines) lines.U32(line).U16(0).U32(offset);
    if (f.ended) lines.U32(0).U16(0).U32(0);
  }
  srcinfo.U32(static_cast<uint32_t>(lines.size())).U32(0xFFFFFFFF);
  image.srcinfo.insert(image.srcinfo.end(), srcinfo.data.begin(), srcinfo.data.end());
  image.sfnames.insert(image.sfnames.end(), names.data.begin(), names.data.end());
  image.lines.insert(image.lines.end(), lines.data.begin(), lines.data.end());
}

class SourceInfoTest : public DwarfReaderTest {
 protected:
  int Read(const DwarfImage& image, const DwarfReadOptions& options = {}) {
    const DwarfSections sections = image.Sections();
    return ReadSourceInfoLines(sections, options);
  }
  static std::vector<std::pair<std::string, Lines>> Modules() {
    std::vector<std::pair<std::string, Lines>> modules;
    for (uint32_t i = 0; i < ModuleCount; ++i) {
      ModuleRecord* m = ModuleRecordByIndex(i);
      char text[kModuleNameSize];
      GetNameText(m->name, text, sizeof text);
      Lines lines;
      for (int32_t n = 0; n < m->line_count; ++n) {
        const LineRecord* r = LineRecordOf(m, static_cast<uint32_t>(n));
        lines.emplace_back(r->line, r->address);
      }
      modules.emplace_back(text, lines);
    }
    return modules;
  }
};

TEST_F(SourceInfoTest, EachFileOfEachUnitBecomesAModuleWithItsLines) {
  DwarfImage image;
  image.sfnames = {'x', 0};  // names need not start at the section's start
  image.lines.resize(6, 0);
  AddUnit(image, 0x1000, 0xFFFFFFFF,
          {{"a.c", {{1, 0}, {2, 4}}}, {"b.h", {{10, 8}, {11, 0xC}}, false}});
  AddUnit(image, 0x2000, 0xFFFFFFFF, {{"c.c", {{5, 0}}}});
  ASSERT_EQ(Read(image), kLoadSuccess);
  using M = std::vector<std::pair<std::string, Lines>>;
  EXPECT_EQ(Modules(), (M{{"A.C", {{1, 0x1000}, {2, 0x1004}}},
                          {"B.H", {{10, 0x1008}, {11, 0x100C}}},
                          {"C.C", {{5, 0x2000}}}}));
}

// A first unit record with the marker 0xFFFFFFFF makes every later record carry it: one
// without it ends the reading. Any other first marker reads every record.
TEST_F(SourceInfoTest, TheFirstMarkerDecidesWhereTheRecordsEnd) {
  for (uint32_t first_marker : {0xFFFFFFFFu, 7u}) {
    Fresh();
    DwarfImage image;
    AddUnit(image, 0x1000, first_marker, {{"a.c", {{1, 0}}}});
    AddUnit(image, 0x2000, 0, {{"b.c", {{1, 0}}}});
    ASSERT_EQ(Read(image), kLoadSuccess);
    EXPECT_EQ(ModuleCount, first_marker == 0xFFFFFFFF ? 1u : 2u) << first_marker;
  }
}

TEST_F(SourceInfoTest, ModulesTakeTheUnitsCompilationDirectoryUnderXgx) {
  StripModulePaths = 1;
  DwarfImage image;
  AddUnit(image, 0x1000, 0xFFFFFFFF, {{"src\\a.c", {{1, 0}}}, {"D:\\lib\\b.c", {{2, 4}}}});
  AddCompilationDirectory(8, "C:\\work");  // the unit's lines offset plus its first entry's
  DwarfReadOptions options;
  options.compiler_kind = kToolChainGnu;
  options.module_directories = true;
  ASSERT_EQ(Read(image, options), kLoadSuccess);
  ASSERT_EQ(ModuleCount, 2u);
  EXPECT_EQ(Modules()[0].first, "C:\\WORK\\SRC\\A.C");
  EXPECT_EQ(Modules()[1].first, "D:\\LIB\\B.C");
  EXPECT_EQ(CompilationDirectoryCount(), 0u) << "the table is freed after the reading";
}

TEST_F(SourceInfoTest, OffsetsOutsideTheirSectionsAreBadFormat) {
  struct Case {
    const char* what;
    int section;  // 0 srcinfo, 1 sfnames, 2 line
    size_t at;
    uint32_t value;
  };
  const Case cases[] = {
      {"a name beyond .debug_sfnames", 0, 24, 0x1000},
      {"lines beyond .line", 0, 0, 0x1000},
      {"a file whose entries end before they start", 0, 28, 0},
  };
  for (const Case& c : cases) {
    Fresh();
    DwarfImage image;
    AddUnit(image, 0x1000, 0xFFFFFFFF, {{"a.c", {{1, 0}, {2, 4}}}, {"b.c", {{3, 8}}}});
    Bytes patched;
    patched.data = image.srcinfo;
    patched.PatchU32(c.at, c.value);
    image.srcinfo = patched.data;
    EXPECT_EQ(Read(image), kLoadBadFormat) << c.what;
  }
  // A section that ends inside a unit ends the reading; what came before stays.
  Fresh();
  DwarfImage cut;
  AddUnit(cut, 0x1000, 0xFFFFFFFF, {{"a.c", {{1, 0}}}, {"b.c", {{3, 8}}}});
  cut.srcinfo.resize(cut.srcinfo.size() - 8);
  EXPECT_EQ(Read(cut), kLoadSuccess);
  EXPECT_EQ(ModuleCount, 2u);
}

}  // namespace
}  // namespace dwarftest
