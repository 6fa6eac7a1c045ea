// The ELF reader on crafted programs and on damaged ones, against the simulated board: what is
// written where and in which pieces, the entry, the -XG segment map and ROM-copy rules, the
// -XCW program segments, the symbol pass, the code range, the format checks and the dispatch by
// the magic number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "symbols/readers/coff_loader.h"
#include "symbols/readers/elf_reader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"
#include "symbols/readers/transfer_progress.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/storage/type_records.h"
#include "tests/symbols/load/elf_image.h"
#include "tests/symbols/load/load_test_support.h"

namespace {

using elftest::ElfImage;
using elftest::Pattern;
using loadtest::Files;
using loadtest::ReaderTest;

// Drives the ELF reader with images built by ElfImage and checks the simulated board's memory, the
// bytes sent to it and the reader's global results. A typical test fills memory with a marker,
// clears the transcript, loads, and then compares both what was written and what was left alone.
// The symbol tables, the entry, the segment map and the ROM-copy window are globals that outlive a
// load, so tests with several loads reset the symbol tables in between, except where the
// carried-over state is itself under test.
constexpr uint32_t kRam = 0x00100000;
// Pattern steps by 7 from byte to byte, so a block filled with this one value cannot be mistaken
// for a section that was written.
constexpr uint8_t kUntouched = 0xEE;
constexpr uint16_t kGeneric = kToolChainAssembler;
constexpr uint32_t kPiece = 512;  // the download's piece

class ElfReaderTest : public ReaderTest {
 protected:
  int32_t LoadFull(const std::vector<uint8_t>& image, uint16_t kind = kGeneric) {
    return Load(image, kReadSymbols, kind, kLoadFull);
  }
  // A transcript that does not parse as memory writes fails the test here, so callers also learn
  // that nothing else was sent.
  std::vector<loadtest::WireWrite> Writes() {
    std::vector<loadtest::WireWrite> writes;
    EXPECT_TRUE(loadtest::ParseWireWrites(HostBytes(), &writes));
    return writes;
  }
  // FindSymbolByName returns the index plus one and 0 for no match, hence the subtraction. A
  // missing symbol yields an address that no test expects, so the comparison fails without reading
  // a record.
  uint32_t SymbolAddress(const char* name) {
    uint32_t found = FindSymbolByName(name, kFindExact);
    return found ? SymbolByIndex(found - 1)->address : 0xDEADBEEF;
  }
};

// Mixes sections that must be written with three that must not: one without bytes, one without the
// alloc flag, and a debug section that does carry the flag and so has to be recognised by
// something else.
TEST_F(ElfReaderTest, LoadableSectionsAreWrittenInPiecesAndNothingElseIs) {
  const std::vector<uint8_t> text = Pattern(0x500, 1);
  // 1100 bytes split into 512, 512 and 76.
  const std::vector<uint8_t> data = Pattern(1100, 9);  // three pieces, at an odd address
  ElfImage elf;
  elf.Add(".text", kRam, text)
      .Add(".data", kRam + 0x801, data, elftest::kAlloc)
      .AddNoBits(".bss", kRam + 0x1000, 0x100)
      .Add(".comment", kRam + 0x1200, Pattern(0x40, 3), 0)
      .Add(".debug_info", kRam + 0x1400, elftest::EmptyDwarfInfo(0x40), elftest::kAlloc);
  FillMemory(kRam, 0x2000, kUntouched);
  // Cleared after the fill, so that the transcript checked below holds the load's own traffic.
  ClearTranscript();
  ASSERT_EQ(LoadFull(elf.Build()), kLoadSuccess);

  EXPECT_EQ(Memory(kRam, 0x500), text);
  EXPECT_EQ(Memory(kRam + 0x801, 1100), data);
  // The byte just below .data: its odd start must not be rounded down to an even address.
  EXPECT_EQ(Memory(kRam + 0x800, 1), std::vector<uint8_t>{kUntouched});
  const std::vector<uint8_t> untouched(0x100, kUntouched);
  EXPECT_EQ(Memory(kRam + 0x1000, 0x100), untouched) << "NOBITS written";
  EXPECT_EQ(Memory(kRam + 0x1200, 0x40), std::vector<uint8_t>(0x40, kUntouched))
      << "a section without SHF_ALLOC written";
  EXPECT_EQ(Memory(kRam + 0x1400, 0x40), std::vector<uint8_t>(0x40, kUntouched))
      << "a debug section written";

  // On the wire: only memory writes, none reaching across a 512-byte piece of its section.
  uint32_t written = 0;
  for (const loadtest::WireWrite& w : Writes()) {
    written += w.length;
    // Pieces are counted from the start of the section, not from multiples of 512 in memory. In
    // .data the second piece starts at 0x100A01; a write of 4 bytes at 0x1009FF would have its
    // first byte in piece 0 and its last in piece 1, and fail.
    const uint32_t base = w.address < kRam + 0x800 ? kRam : kRam + 0x801;
    EXPECT_EQ((w.address - base) / kPiece, (w.address + w.length - 1 - base) / kPiece)
        << std::hex << w.command << " at " << w.address << " length " << w.length;
  }
  // An exact sum also rules out bytes sent twice, which the memory comparison could not show.
  EXPECT_EQ(written, 0x500u + 1100u);
  EXPECT_EQ(ObjectFormatKind, kObjectFormatElf);
}

TEST_F(ElfReaderTest, EntryIsTheFirstTextThenTheStartSymbolsInTheirOrder) {
  struct Case {
    std::vector<std::pair<const char*, uint32_t>> symbols;
    bool with_text;
    uint16_t variant;
    bool found;
    uint32_t pc;
  };
  // The name decides, not the place in the symbol table: in the fourth row ___start wins although
  // __start comes after it. Without a start symbol the entry is the start of .text, and with
  // neither, none is found even though .rodata is loaded.
  const Case cases[] = {
      {{}, true, kLoadFull, true, kRam},
      {{{"_start", kRam + 0x10}}, true, kLoadFull, true, kRam + 0x10},
      {{{"_start", kRam + 0x10}, {"__start", kRam + 0x20}}, true, kLoadFull, true, kRam + 0x20},
      {{{"_start", kRam + 0x10}, {"___start", kRam + 0x30}, {"__start", kRam + 0x20}},
       true,
       kLoadFull,
       true,
       kRam + 0x30},
      {{{"_start", kRam + 0x10}}, false, kLoadFull, true, kRam + 0x10},
      {{}, false, kLoadFull, false, 0},
      // LS keeps the PC.
      {{{"_start", kRam + 0x10}}, true, kLoadNoDownload, false, 0},
  };
  for (const Case& c : cases) {
    // Otherwise a start symbol from the case before could still decide the entry.
    ResetSymbolTables();
    ElfImage elf;
    if (c.with_text) elf.Add(".text", kRam, Pattern(0x40, 1));
    // Present in each case, so that a file without .text still has something to load.
    elf.Add(".rodata", kRam + 0x40, Pattern(0x10, 2), elftest::kAlloc);
    for (const auto& [name, value] : c.symbols) elf.AddSymbol(name, value);
    ASSERT_EQ(Load(elf.Build(), kReadSymbols, kGeneric, c.variant), kLoadSuccess);
    EXPECT_EQ(LoadEntry.found, c.found) << c.symbols.size() << " " << c.with_text;
    // With no entry found the address has no meaning, so it is not compared.
    if (c.found) {
      EXPECT_EQ(LoadEntry.address, c.pc) << c.symbols.size() << " " << c.with_text;
    }
  }
}

// The two halves are opposites: the first load takes symbols and sends nothing, the second sends
// the code and takes no symbols.
TEST_F(ElfReaderTest, LsWritesNothingAndLpReadsNoSymbols) {
  ElfImage elf;
  elf.Add(".text", kRam, Pattern(0x40, 1)).AddSymbol("_main", kRam + 4);
  const std::vector<uint8_t> image = elf.Build();
  ClearTranscript();
  ASSERT_EQ(Load(image, kReadSymbols, kGeneric, kLoadNoDownload), kLoadSuccess);
  EXPECT_TRUE(HostBytes().empty());
  EXPECT_EQ(SymbolAddress("_main"), kRam + 4);

  ResetSymbolTables();
  // The symbol flag is 0 here. The entry is still found, since the start of .text needs no symbol.
  ASSERT_EQ(Load(image, 0, kGeneric, kLoadCodeOnly), kLoadSuccess);
  EXPECT_EQ(SymbolCount, 0u);
  EXPECT_EQ(Memory(kRam, 0x40), Pattern(0x40, 1));
  EXPECT_TRUE(LoadEntry.found);
}

// The map comes from segments whose run and load addresses differ. The second segment covers
// 0x100400 to 0x1004FF and moves it up by 0x800, so .data lands at 0x100C00 and its run address
// stays untouched. The .stack_ram section and the one behind .debug are not written at all for
// this tool chain.
TEST_F(ElfReaderTest, GnuSegmentMapPlacesSectionsAtTheirLoadAddress) {
  ElfImage elf;
  elf.Add(".text", kRam, Pattern(0x40, 1))
      .Add(".data", kRam + 0x400, Pattern(0x40, 2), elftest::kAlloc)
      .Add(".stack_ram", kRam + 0x600, Pattern(0x20, 3), elftest::kAlloc)
      .Add(".debug", 0, Pattern(0x20, 4), 0)
      .Add(".late", kRam + 0x700, Pattern(0x20, 5), elftest::kAlloc)
      .AddSegment(kRam, kRam, 0x40, {})  // run = load: not in the map
      .AddSegment(kRam + 0x400, kRam + 0xC00, 0x100, {});
  FillMemory(kRam, 0x1000, kUntouched);
  ASSERT_EQ(LoadFull(elf.Build(), kToolChainGnu), kLoadSuccess);
  ASSERT_EQ(LoadSegmentCount, 1);
  EXPECT_EQ(Memory(kRam, 0x40), Pattern(0x40, 1));
  EXPECT_EQ(Memory(kRam + 0xC00, 0x40), Pattern(0x40, 2));
  EXPECT_EQ(Memory(kRam + 0x400, 0x40), std::vector<uint8_t>(0x40, kUntouched));
  EXPECT_EQ(Memory(kRam + 0x600, 0x20), std::vector<uint8_t>(0x20, kUntouched)) << "_ram";
  EXPECT_EQ(Memory(kRam + 0x700, 0x20), std::vector<uint8_t>(0x20, kUntouched))
      << "a section after the debug section";
  // The last address inside the segment is moved and the first one behind it comes back unchanged,
  // which pins the end of the range as exclusive.
  EXPECT_EQ(MapRunToLoadAddress(kRam + 0x4FF), kRam + 0xCFF);
  EXPECT_EQ(MapRunToLoadAddress(kRam + 0x500), kRam + 0x500);

  // The other tool chains write every loadable section where it runs.
  ResetSymbolTables();
  // Refilled, so that bytes left by the first load cannot pass for those of the second.
  FillMemory(kRam, 0x1000, kUntouched);
  ASSERT_EQ(LoadFull(elf.Build(), kGeneric), kLoadSuccess);
  EXPECT_EQ(Memory(kRam + 0x400, 0x40), Pattern(0x40, 2));
  EXPECT_EQ(Memory(kRam + 0x600, 0x20), Pattern(0x20, 3));
  EXPECT_EQ(Memory(kRam + 0x700, 0x20), Pattern(0x20, 5));
}

// Offers 66 segments to a map that keeps the first 64. The segments have no bytes, as only their
// addresses matter here.
TEST_F(ElfReaderTest, GnuSegmentMapHoldsSixtyFourSegmentsInFileOrder) {
  ElfImage elf;
  elf.Add(".text", kRam, Pattern(0x10, 1));
  for (uint32_t i = 0; i < 65; ++i)
    elf.AddSegment(0x200000 + i * 0x100, kRam + i * 0x100, 0x100, {});
  // If later entries replaced earlier ones, 0x200010 would map to 0x300010 instead of 0x100010.
  elf.AddSegment(0x200000, 0x300000, 0x100, {});  // a later entry for the same run address
  ASSERT_EQ(LoadFull(elf.Build(), kToolChainGnu), kLoadSuccess);
  EXPECT_EQ(LoadSegmentCount, kLoadSegmentMapSize);
  EXPECT_EQ(MapRunToLoadAddress(0x200010), kRam + 0x10);
  // Index 63 is the last segment kept; index 64, at run address 0x204000, is not in the map and is
  // returned as it is.
  EXPECT_EQ(MapRunToLoadAddress(0x200000 + 63 * 0x100), kRam + 63 * 0x100);
  EXPECT_EQ(MapRunToLoadAddress(0x200000 + 64 * 0x100), 0x200000u + 64 * 0x100);
}

// The window runs from ___data to ___edata and its copy starts at ___erdata. An address inside
// moves by the distance between the two starts, so 0x100400 becomes 0x100800, but only if ___xfer
// is nonzero; otherwise .data stays at its run address.
TEST_F(ElfReaderTest, GnuRomCopyWindowPlacesDataBehindTheRomCopy) {
  struct Case {
    bool with_xfer;
    uint32_t expected;
  };
  for (const Case& c : {Case{true, kRam + 0x800}, Case{false, kRam + 0x400}}) {
    ResetSymbolTables();
    ElfImage elf;
    elf.Add(".text", kRam, Pattern(0x40, 1))
        .Add(".data", kRam + 0x400, Pattern(0x40, 2), elftest::kAlloc)
        .AddSymbol("___data", kRam + 0x400)
        .AddSymbol("___edata", kRam + 0x440)
        .AddSymbol("___erdata", kRam + 0x800);
    if (c.with_xfer) elf.AddSymbol("___xfer", 1);
    FillMemory(kRam, 0x1000, kUntouched);
    ASSERT_EQ(LoadFull(elf.Build(), kToolChainGnu), kLoadSuccess);
    EXPECT_EQ(Memory(c.expected, 0x40), Pattern(0x40, 2)) << c.with_xfer;
    EXPECT_EQ(RomCopy.xfer != 0, c.with_xfer);
  }
  // LP keeps the window of the last full load (here: without __xfer).
  ElfImage code;
  code.Add(".data", kRam + 0x420, Pattern(0x10, 7), elftest::kAlloc);
  // The last full load had no ___xfer and left this at 0, so it is switched on by hand. The
  // window's bounds are still those of that load: 0x100420 lies 0x20 into it and goes to 0x100820.
  // This file has no symbols that could supply them.
  RomCopy.xfer = 1;
  FillMemory(kRam, 0x1000, kUntouched);
  ASSERT_EQ(Load(code.Build(), 0, kToolChainGnu, kLoadCodeOnly), kLoadSuccess);
  EXPECT_EQ(Memory(kRam + 0x820, 0x10), Pattern(0x10, 7));
}

// For this tool chain the segment bytes go out even with kLoadNoDownload, while the sections are
// written only by the full load.
TEST_F(ElfReaderTest, CwWritesTheProgramSegmentsForEveryVariant) {
  ElfImage elf;
  elf.Add(".text", kRam, Pattern(0x40, 1))
      .AddSegment(kRam + 0x800, kRam + 0x800, 0x80, Pattern(0x60, 6));
  for (uint16_t variant : {kLoadFull, kLoadNoDownload}) {
    ResetSymbolTables();
    FillMemory(kRam, 0x1000, kUntouched);
    ClearTranscript();
    ASSERT_EQ(Load(elf.Build(), kReadSymbols, kToolChainCw, variant), kLoadSuccess);
    EXPECT_EQ(Memory(kRam + 0x800, 0x60), Pattern(0x60, 6)) << variant;
    // The segment covers 0x80 bytes but has only 0x60 in the file; the remaining 0x20 are not
    // filled with zeros.
    EXPECT_EQ(Memory(kRam + 0x860, 0x20), std::vector<uint8_t>(0x20, kUntouched));
    const bool sections = variant == kLoadFull;
    // Compares two truth values, so one line demands the section for the full load and its absence
    // for the other.
    EXPECT_EQ(Memory(kRam, 0x40) == Pattern(0x40, 1), sections) << variant;
  }
}

// Symbols are added out of address order with a local one among them, so that both the filter and
// the sorting show.
TEST_F(ElfReaderTest, SymbolPassTakesGlobalAndWeakSymbolsSorted) {
  ElfImage elf;
  elf.Add(".text", kRam, Pattern(0x40, 1))
      .AddSymbol("_zeta", kRam + 0x30)
      .AddSymbol("_local", kRam + 0x10, elftest::kLocal)
      .AddSymbol("_weak", kRam + 0x20, elftest::kWeak)
      .AddSymbol("_alpha", kRam + 0x08);
  ASSERT_EQ(LoadFull(elf.Build()), kLoadSuccess);
  ASSERT_EQ(SymbolCount, 3u);
  EXPECT_EQ(SymbolAddress("_zeta"), kRam + 0x30);
  EXPECT_EQ(SymbolAddress("_weak"), kRam + 0x20);
  EXPECT_EQ(FindSymbolByName("_local", kFindExact), 0u);
  EXPECT_EQ(SymbolSortState, 0);
  // Positions 0 and 2 must hold the lowest and the highest address, although the file lists the
  // highest first.
  EXPECT_EQ(SymbolBySortedPosition(0)->address, kRam + 0x08);
  EXPECT_EQ(SymbolBySortedPosition(2)->address, kRam + 0x30);
}

// The same symbols are loaded twice: without .debug_info the name stays "_f", and with it the
// leading underscore goes. The "..skip" symbol is left out both times.
TEST_F(ElfReaderTest, CToolChainSkipsDotDotNamesAndDropsTheUnderscoreWithDwarf) {
  ElfImage plain;
  plain.Add(".text", kRam, Pattern(0x40, 1)).AddSymbol("..skip", kRam).AddSymbol("_f", kRam + 2);
  ASSERT_EQ(LoadFull(plain.Build(), kToolChainC), kLoadSuccess);
  EXPECT_EQ(SymbolCount, 1u);
  EXPECT_EQ(SymbolAddress("_f"), kRam + 2);

  ResetSymbolTables();
  // Copying the image keeps its symbols; the new section goes behind .text, so their section index
  // 1 still holds.
  ElfImage dwarf = plain;
  dwarf.Add(".debug_info", 0, elftest::EmptyDwarfInfo(), 0);
  ASSERT_EQ(LoadFull(dwarf.Build(), kToolChainC), kLoadSuccess);
  EXPECT_EQ(SymbolCount, 1u);
  EXPECT_EQ(SymbolAddress("f"), kRam + 2);
}

// Calls the reader's steps one by one instead of Load, so that symbols can be placed between the
// section scan and the symbol pass, as a DWARF reader would have done. The file must stay open
// until the pass has read its symbols.
TEST_F(ElfReaderTest, CToolChainPassAfterDwarfSkipsWhatTheDwarfReaderDefined) {
  ElfImage elf;
  elf.Add(".text", kRam, Pattern(0x40, 1))
      .Add(".debug_info", 0, elftest::EmptyDwarfInfo(), 0)
      .AddSymbol("_f", kRam + 2)
      .AddSymbol("_g", kRam + 4)
      .AddSymbol("_h", kRam + 6);
  Files().files["prog.elf"] = elf.Build();
  ASSERT_TRUE(OpenObjectFile("prog.elf"));
  LoaderCompilerKind = kToolChainC;
  ASSERT_EQ(ReadElfHeader(), kLoadSuccess);
  ASSERT_EQ(ScanElfSections(false), kLoadSuccess);
  ASSERT_TRUE(ElfSections.dwarf_flags & kDwarf2Sections);
  // An earlier program's g, then what the DWARF 2 reader defined: f, and g at another address.
  AddSymbol("g", kRam + 4, 0);
  // The border between the earlier program's symbols and those of this load. ElfSymbolPass looks
  // for duplicates only from here on.
  const uint32_t from = SymbolCount;
  AddSymbol("f", kRam + 2, 0);
  AddSymbol("g", kRam + 0x40, 0);
  ASSERT_EQ(ElfSymbolPass(from), kLoadSuccess);
  CloseObjectFile();
  uint32_t f = 0, g = 0, h = 0;
  for (uint32_t i = 0; i < SymbolCount; ++i) {
    const SymbolRecord* s = SymbolByIndex(i);
    // strcmp gives 0 for equal names, so the negation adds 1 for each match.
    f += !std::strcmp(SymbolNameText(*s), "f");
    g += !std::strcmp(SymbolNameText(*s), "g");
    h += !std::strcmp(SymbolNameText(*s), "h");
  }
  EXPECT_EQ(f, 1u) << "f added a second time";
  // The three are the earlier one, the one at 0x100040 and the file's own at 0x100004. A search
  // that ignored the border would find the earlier one at that same address and leave only two.
  EXPECT_EQ(g, 3u);  // the same address only in the earlier program's symbols
  EXPECT_EQ(h, 1u);
}

// Fills the table to one symbol short of eight blocks; the two symbols in the file then make one
// more than eight blocks hold.
TEST_F(ElfReaderTest, AFullSymbolTableEndsTheLoadWithTableFull) {
  char name[16];
  for (uint32_t n = 0; n + 1 < kSymbolsPerBlock * 8; ++n) {
    // Each name is different, and the longest possible one, "s" with ten digits and the final
    // zero, takes 12 of the 16 bytes.
    std::snprintf(name, sizeof name, "s%u", n);
    ASSERT_EQ(AddSymbol(name, n, 0), 0);
  }
  ElfImage elf;
  elf.Add(".text", kRam, Pattern(0x10, 1)).AddSymbol("_one", kRam).AddSymbol("_two", kRam + 2);
  EXPECT_EQ(LoadFull(elf.Build()), kLoadTableFull);
}

// Zero must count as a real start and not as a range that is still unset; otherwise the second
// load would move the start up to 0x100000.
TEST_F(ElfReaderTest, CodeRangeStartingAtZeroIsKeptAndWidened) {
  ElfImage low;
  low.Add(".text", 0, Pattern(0x100, 1));
  ASSERT_EQ(LoadFull(low.Build()), kLoadSuccess);
  EXPECT_EQ(CodeRangeStart, 0u);
  EXPECT_EQ(CodeRangeSize, 0x100u);
  // A second program added to the kept tables (LA) widens the range; its start stays 0.
  ElfImage high;
  high.Add(".text", kRam, Pattern(0x200, 2));
  ASSERT_EQ(Load(high.Build(), kReadSymbols, kGeneric, kLoadKeepTables), kLoadSuccess);
  EXPECT_EQ(CodeRangeStart, 0u);
  // The range reaches from 0 to the end of the second program, 0x100200, with the gap between the
  // two included.
  EXPECT_EQ(CodeRangeSize, kRam + 0x200);
}

// Each case changes one thing in a file that loads, and the refusal has to come before any byte is
// sent or any symbol is added. A reader that checked sections only while writing them would fail
// the transcript check.
TEST_F(ElfReaderTest, DamagedFilesAreBadFormatAndWriteNothing) {
  elftest::Layout layout;
  ElfImage elf;
  elf.Add(".text", kRam, Pattern(0x40, 1)).AddSymbol("_main", kRam);
  const std::vector<uint8_t> sound = elf.Build(&layout);
  const uint32_t shdr = layout.section_headers;
  // Index 1, one 40-byte header behind the null section.
  const uint32_t text_header = shdr + 40;
  // section_names already counts the null section, so it is not raised by one. Here .text,
  // .symtab, .strtab and .shstrtab are 1 to 4, and the name table's header lies 160 bytes into the
  // table.
  const uint32_t names_header = shdr + 40 * layout.section_names;
  struct Damage {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> apply;
  };
  const Damage damages[] = {
      {"magic", [](auto& f) { f[0] = 0x7E; }},
      {"ELF letters", [](auto& f) { f[2] = 'l'; }},
      {"64-bit class", [](auto& f) { f[4] = 2; }},
      {"big-endian", [](auto& f) { f[5] = 2; }},
      {"cut in the header", [](auto& f) { f.resize(40); }},
      {"empty", [](auto& f) { f.clear(); }},
      {"cut before the section table's end", [](auto& f) { f.resize(f.size() - 1); }},
      {"section table beyond the file",
       [](auto& f) { elftest::Put32(f, elftest::kShoffField, 0x7FFFFFF0); }},
      {"section count too large", [](auto& f) { elftest::Put16(f, elftest::kShnumField, 0xFFFF); }},
      {"name table index out of range",
       [&](auto& f) {
         elftest::Put16(f, elftest::kShstrndxField,
                        static_cast<uint16_t>(layout.section_names + 5));
       }},
      // Right behind the section table (the file's end) stands a copy of the name table's
      // header, as if it were one more section: the index past the table must not reach it.
      {"name table index one past the last section",
       [&](auto& f) {
         const uint16_t count =
             static_cast<uint16_t>(f[elftest::kShnumField] | f[elftest::kShnumField + 1] << 8);
         // Makes sure that the section table ends the file; only then does a header appended there
         // sit exactly at index count.
         ASSERT_EQ(f.size(), shdr + 40u * count);
         f.insert(f.end(), f.begin() + names_header, f.begin() + names_header + 40);
         elftest::Put16(f, elftest::kShstrndxField, count);
       }},
      {"section bytes beyond the file",
       [&](auto& f) { elftest::Put32(f, text_header + elftest::kShOffset, 0xFFFFFF00); }},
      {"section size beyond the file",
       [&](auto& f) { elftest::Put32(f, text_header + elftest::kShSize, 0x10000000); }},
      {"name table beyond the file",
       [&](auto& f) { elftest::Put32(f, names_header + elftest::kShSize, 0x7FFFFFFF); }},
      {"section name beyond its table",
       [&](auto& f) { elftest::Put32(f, text_header + elftest::kShName, 0x100000); }},
  };
  for (const Damage& d : damages) {
    // A fresh copy for each case, so that damage does not add up and a refusal belongs to the case
    // named in the message.
    std::vector<uint8_t> file = sound;
    d.apply(file);
    ResetSymbolTables();
    ClearTranscript();
    EXPECT_EQ(LoadFull(file), kLoadBadFormat) << d.what;
    EXPECT_TRUE(HostBytes().empty()) << d.what;
    EXPECT_EQ(SymbolCount, 0u) << d.what;
  }
  // The machine number is not checked: the tool chains write different ones.
  std::vector<uint8_t> other_machine = sound;
  elftest::Put16(other_machine, 18, 0x9080);
  EXPECT_EQ(LoadFull(other_machine), kLoadSuccess);
}

// Covers the tables that only some loads read: symbols with kReadSymbols, and program headers with
// the tool chains that use them.
TEST_F(ElfReaderTest, DamagedSymbolsAndProgramHeadersAreBadFormat) {
  elftest::Layout layout;
  ElfImage elf;
  elf.Add(".text", kRam, Pattern(0x40, 1))
      .AddSymbol("_main", kRam)
      .AddSegment(kRam + 0x800, kRam + 0x800, 0x20, Pattern(0x20, 2));
  const std::vector<uint8_t> sound = elf.Build(&layout);
  const uint32_t symtab_header = layout.section_headers + 40 * layout.symbol_table;
  // section_offsets has an entry for the null section, so the section index fits without a shift.
  const uint32_t symtab = layout.section_offsets[layout.symbol_table];

  std::vector<uint8_t> name_beyond = sound;
  // Symbol entries take 16 bytes and entry 0 is the empty one, so +16 is the name field of _main.
  elftest::Put32(name_beyond, symtab + 16, 0x00FFFFFF);  // the name of symbol 1
  EXPECT_EQ(LoadFull(name_beyond), kLoadBadFormat);
  std::vector<uint8_t> table_beyond = sound;
  elftest::Put32(table_beyond, symtab_header + elftest::kShSize, 0x01000000);
  EXPECT_EQ(LoadFull(table_beyond), kLoadBadFormat);

  std::vector<uint8_t> headers_beyond = sound;
  // Adding one 32-byte header to this offset wraps to 0x10 in 32 bits, which would look like a
  // place inside the file.
  elftest::Put32(headers_beyond, elftest::kPhoffField, 0xFFFFFFF0);
  std::vector<uint8_t> segment_beyond = sound;
  elftest::Put32(segment_beyond, layout.program_headers + 16, 0x00100000);  // file size
  // Both tool chains read the program headers, one to write the segments and the other to build
  // its map, so both must refuse the bad table offset.
  for (uint16_t kind : {kToolChainCw, kToolChainGnu}) {
    ClearTranscript();
    EXPECT_EQ(LoadFull(headers_beyond, kind), kLoadBadFormat) << kind;
    EXPECT_TRUE(HostBytes().empty()) << kind;
  }
  ClearTranscript();
  EXPECT_EQ(LoadFull(segment_beyond, kToolChainCw), kLoadBadFormat);
  EXPECT_TRUE(HostBytes().empty());
  // The other tool chains do not read the program headers.
  EXPECT_EQ(LoadFull(headers_beyond, kGeneric), kLoadSuccess);
}

// Cuts a real program at sizes 0, 97, 194 and so on, more than a hundred in all. The step is odd,
// so the cuts fall on every alignment.
TEST_F(ElfReaderTest, EveryCutOfARealProgramIsBadFormatAndWritesNothing) {
  const std::vector<uint8_t> demo = loadtest::ReadSourceFile(loadtest::ProgramPath("demo"));
  ASSERT_GT(demo.size(), 10000u);
  for (size_t size = 0; size < demo.size(); size += 97) {
    ResetSymbolTables();
    ClearTranscript();
    std::vector<uint8_t> cut(demo.begin(), demo.begin() + static_cast<long>(size));
    ASSERT_EQ(LoadFull(cut, kToolChainGnu), kLoadBadFormat) << size;
    ASSERT_TRUE(HostBytes().empty()) << size;
  }
  // The uncut file loads, which shows that the cuts caused the refusals.
  ASSERT_EQ(LoadFull(demo, kToolChainGnu), kLoadSuccess);
}

// ObjectFormatKind tells which reader took the file, even when that reader then refuses it, as
// with the 8-byte prog.coff.
TEST_F(ElfReaderTest, TheMagicNumberChoosesTheReader) {
  ElfImage elf;
  elf.Add(".text", kRam, Pattern(0x40, 1));
  Files().files["prog.elf"] = elf.Build();
  Files().files["prog.coff"] = {0x4C, 0x01, 0x02, 0x00, 0, 0, 0, 0};
  LoaderCompilerKind = kGeneric;
  // Set directly, since LoadCoffFile is called here without the fixture's Load.
  LoadVariant = kLoadFull;
  // Emptied so that the count below covers this load alone.
  Files().reads.clear();
  EXPECT_EQ(LoadCoffFile("prog.elf", kReadSymbols), kLoadSuccess);
  EXPECT_EQ(std::count(Files().reads.begin(), Files().reads.end(), "prog.elf"), 1)
      << "the ELF reader opened the file again";
  EXPECT_EQ(Memory(kRam, 0x40), Pattern(0x40, 1));
  EXPECT_EQ(ObjectFormatKind, kObjectFormatElf);
  EXPECT_EQ(LoadCoffFile("prog.coff", kReadSymbols), kLoadBadFormat);
  EXPECT_EQ(ObjectFormatKind, kObjectFormatCoff);
  EXPECT_EQ(LoadCoffFile("missing.out", kReadSymbols), kLoadCannotOpen);
  EXPECT_EQ(LoadElfFile("missing.elf", kReadSymbols), kLoadCannotOpen);
  EXPECT_FALSE(ObjectFileIsOpen());
  // -XN reads ".vdebug" sections: its format kind.
  LoaderCompilerKind = kToolChainVdebug;
  EXPECT_EQ(LoadElfFile("prog.elf", kReadSymbols), kLoadSuccess);
  EXPECT_EQ(ObjectFormatKind, kObjectFormatVdebug);
}

// A cancelled load still returns kLoadSuccess; DownloadCancelled is what tells the two apart.
TEST_F(ElfReaderTest, ACancelStopsTheReaderAtOnce) {
  ElfImage elf;
  elf.Add(".text", kRam, Pattern(0x4000, 1)).AddSymbol("_start", kRam + 4);
  FillMemory(kRam, 0x4000, kUntouched);
  // Static, so that the lambda can reach it without a capture, and set to 0 separately because the
  // initialiser of a static runs only once.
  static int calls;
  calls = 0;
  ProgressDisplay.percent = [](int) {
    ++calls;
    return 1;  // ESC at the first percentage
  };
  ClearTranscript();
  EXPECT_EQ(LoadFull(elf.Build()), kLoadSuccess);
  EXPECT_EQ(DownloadCancelled, 1);
  EXPECT_EQ(calls, 1);
  // The file has both .text and _start, so an empty table and a missing entry show that the later
  // steps were skipped.
  EXPECT_EQ(SymbolCount, 0u);
  EXPECT_FALSE(LoadEntry.found);
  // The piece read before the cancel may go out; nothing after it.
  std::vector<loadtest::WireWrite> writes = Writes();
  uint32_t written = 0;
  for (const loadtest::WireWrite& w : writes) written += w.length;
  // The section would take 32 pieces; at most one may have left.
  EXPECT_LE(written, kPiece);
  EXPECT_EQ(Memory(kRam + 0x3000, 0x10), std::vector<uint8_t>(0x10, kUntouched));
}

TEST_F(ElfReaderTest, DownloadPiecesCountTowardsTheProgress) {
  ElfImage elf;
  elf.Add(".text", kRam, Pattern(0x2000, 1));
  // Static for the same reason as the counter in the cancel test, and cleared before use.
  static std::vector<int> shown;
  shown.clear();
  ProgressDisplay.percent = [](int p) {
    shown.push_back(p);
    return 0;
  };
  const std::vector<uint8_t> image = elf.Build();
  ASSERT_EQ(LoadFull(image), kLoadSuccess);
  // The total is the size of the whole file, headers and tables included, not just the bytes to
  // download.
  EXPECT_EQ(Progress.total, static_cast<int32_t>(image.size()));
  ASSERT_FALSE(shown.empty());
  // Equal neighbours are allowed, falling values are not. With the order known, checking the last
  // value against 100 bounds them all.
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_LE(shown.back(), 100);
  // 16 pieces of 512 bytes of an image of about 8.4 KB: each piece a percentage step.
  EXPECT_GE(shown.size(), 16u);
}

}  // namespace
