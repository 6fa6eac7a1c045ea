// The listing commands on the board: U paging through a GCC program compared with objdump's
// disassembly of it, UX on the console, UPUSH, UPOP and UEND, and V on files with and without
// debugging information.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/screen.h"
#include "engine/settings/settings.h"
#include "symbols/codepane/code_pane.h"
#include "symbols/codepane/listing_commands.h"
#include "symbols/readers/object_file.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/symbol_table.h"
#include "target/disasm/disasm_listing.h"
#include "tests/symbols/codepane/code_pane_fixture.h"

namespace panetest {
namespace {

using Rows = std::vector<std::string>;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// One instruction of objdump's listing: its halfwords and mnemonic.
struct Instruction {
  std::vector<uint16_t> halves;
  std::string mnemonic;
};

// objdump -d of a fixture program: the instructions by address (an instruction of more than
// four bytes continues on the next line) and the addresses of its labels.
struct ObjdumpListing {
  std::map<uint32_t, Instruction> instructions;
  std::map<uint32_t, std::string> labels;
};

ObjdumpListing ReadObjdump(const std::string& path) {
  ObjdumpListing listing;
  std::ifstream in(path);
  std::string line;
  Instruction* last = nullptr;
  while (std::getline(in, line)) {
    // "00100044 <_expect>:"
    if (line.size() > 10 && line[8] == ' ' && line[9] == '<' && line.back() == ':') {
      listing.labels[static_cast<uint32_t>(std::stoul(line.substr(0, 8), nullptr, 16))] =
          line.substr(10, line.size() - 12);
      continue;
    }
    // "  100000:\t40 1e 1f 00 \tmovhi\t31, r0, sp"
    size_t colon = line.find(":\t");
    if (colon == std::string::npos || line.find_first_not_of(' ') >= colon) continue;
    const uint32_t address = static_cast<uint32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
    std::string rest = line.substr(colon + 2);
    size_t tab = rest.find('\t');
    std::istringstream bytes(rest.substr(0, tab));
    std::vector<uint8_t> b;
    std::string hex;
    while (bytes >> hex) b.push_back(static_cast<uint8_t>(std::stoul(hex, nullptr, 16)));
    std::vector<uint16_t> halves;
    for (size_t i = 0; i + 1 < b.size(); i += 2)
      halves.push_back(static_cast<uint16_t>(b[i] | b[i + 1] << 8));
    if (tab == std::string::npos) {
      if (last) last->halves.insert(last->halves.end(), halves.begin(), halves.end());
      continue;
    }
    std::string text = rest.substr(tab + 1);
    Instruction& entry = listing.instructions[address];
    entry.halves = halves;
    entry.mnemonic = text.substr(0, text.find('\t'));
    while (!entry.mnemonic.empty() && entry.mnemonic.back() == ' ') entry.mnemonic.pop_back();
    last = &entry;
  }
  return listing;
}

// The debugger's mnemonic as objdump spells it. Deliberate differences: a branch condition
// with two names shows the first (BC, BZ, BNC, BNZ: objdump bl, be, bnl, bne), and SETF
// carries its condition in the mnemonic (SETFGT: objdump setf with the condition as operand).
std::string ObjdumpMnemonic(const std::string& ours) {
  static const std::map<std::string, std::string> aliases = {
      {"bc", "bl"}, {"bz", "be"}, {"bnc", "bnl"}, {"bnz", "bne"}};
  std::string m = Lower(ours);
  if (m.rfind("setf", 0) == 0) return "setf";
  auto it = aliases.find(m);
  return it == aliases.end() ? m : it->second;
}

// A pane row of the disassembly: "AAAAAAAA HHHHhhhh..  MNEMONIC operands".
struct PaneRow {
  bool instruction = false;
  uint32_t address = 0;
  uint16_t hw1 = 0;
  int hw2 = -1;
  bool more = false;  // ".." : three or four halfwords
  std::string mnemonic;
  std::string label;
};

PaneRow ParseRow(const std::string& row) {
  PaneRow r;
  if (row.size() > 21 && std::isxdigit(static_cast<unsigned char>(row[0])) && row[8] == ' ') {
    r.instruction = true;
    r.address = static_cast<uint32_t>(std::stoul(row.substr(0, 8), nullptr, 16));
    r.hw1 = static_cast<uint16_t>(std::stoul(row.substr(9, 4), nullptr, 16));
    if (row[13] != ' ') r.hw2 = static_cast<int>(std::stoul(row.substr(13, 4), nullptr, 16));
    r.more = row.compare(17, 2, "..") == 0;
    std::string text = row.substr(21);
    r.mnemonic = text.substr(0, text.find(' '));
  } else if (!row.empty() && row.find(':') == row.size() - 1 &&
             row.find(' ') == std::string::npos) {
    // (A source row holds the file and line number behind its own colons.)
    r.label = row.substr(0, row.size() - 1);
  }
  return r;
}

// The names of the global and weak symbols in readelf's symbol table ("Num: Value Size Type
// Bind Vis Ndx Name").
std::set<std::string> ReadelfGlobalSymbols(const std::string& path) {
  std::set<std::string> names;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string number, value, size, type, bind, visibility, index, name;
    if (!(fields >> number >> value >> size >> type >> bind >> visibility >> index >> name))
      continue;
    if (number.back() == ':' && (bind == "GLOBAL" || bind == "WEAK")) names.insert(name);
  }
  return names;
}

class ListingCommandsTest : public CodePaneTest {};

TEST_F(ListingCommandsTest, UPagesThroughAGccProgramAsObjdumpListsIt) {
  const std::string programs = VANTREL_SOURCE_DIR "/tests/fixtures/programs/";
  // The program loaded by L as GCC's (-XG): its code in the board's memory, its symbols in the
  // table.
  CompilerKind = kToolChainGnu;
  const std::string loaded = Run("L " + programs + "calls_O0.elf");
  ASSERT_NE(loaded.find("\rComplete"), std::string::npos) << loaded;
  ASSERT_GE(SymbolCount, 15u);
  const ObjdumpListing objdump = ReadObjdump(programs + "gdb/calls_O0.objdump-d.txt");
  ASSERT_GT(objdump.instructions.size(), 800u);

  Run("U 100000");
  std::map<uint32_t, PaneRow> shown;
  std::map<uint32_t, std::string> labels;
  uint32_t expected_start = kMain;
  int pages = 0;
  const uint32_t end = objdump.instructions.rbegin()->first;
  while (pages < 400) {
    // Each page starts where the last one ended.
    ASSERT_EQ(CodeRowEntries[PaneFirstRow()], expected_start) << "page " << pages;
    for (const std::string& text : PaneRows()) {
      PaneRow row = ParseRow(text);
      if (row.instruction) shown[row.address] = row;
    }
    for (int r = PaneFirstRow(); r <= PaneLastRow(); ++r) {
      PaneRow row = ParseRow(Row(r));
      if (!row.label.empty()) labels[CodeRowEntries[r]] = row.label;
    }
    ++pages;
    if (CodeViewAddress > end) break;
    expected_start = CodeViewAddress;
    Run("U");
  }
  ASSERT_GT(pages, 10);

  // Every instruction objdump lists is a row with its halfwords, length and mnemonic.
  for (const auto& [address, instruction] : objdump.instructions) {
    auto it = shown.find(address);
    ASSERT_NE(it, shown.end()) << std::hex << address;
    const PaneRow& row = it->second;
    EXPECT_EQ(row.hw1, instruction.halves[0]) << std::hex << address;
    if (instruction.halves.size() >= 2) {
      EXPECT_EQ(row.hw2, instruction.halves[1]) << std::hex << address;
    }
    EXPECT_EQ(row.more, instruction.halves.size() > 2) << std::hex << address;
    EXPECT_EQ(ObjdumpMnemonic(row.mnemonic), instruction.mnemonic) << std::hex << address;
    auto next = shown.upper_bound(address);
    if (next != shown.end()) {
      EXPECT_EQ(next->first, address + 2 * instruction.halves.size()) << std::hex << address;
    }
  }
  // The rows objdump leaves out ("...") are the zeros between functions.
  for (const auto& [address, row] : shown) {
    if (address <= end && !objdump.instructions.count(address)) {
      EXPECT_EQ(row.hw1, 0) << std::hex << address;
    }
  }
  // A label row above every function objdump names that the symbol table holds: the ELF symbol
  // table gives the global and weak symbols (the static functions come with the debugging
  // information).
  const std::set<std::string> globals =
      ReadelfGlobalSymbols(programs + "gdb/calls_O0.readelf-a.txt");
  ASSERT_GE(globals.size(), 10u);
  int checked = 0;
  for (const auto& [address, name] : objdump.labels) {
    if (!globals.count(name)) continue;
    ++checked;
    auto it = labels.find(address);
    ASSERT_NE(it, labels.end()) << name;
    EXPECT_EQ(it->second, name);
  }
  EXPECT_GE(checked, 5);
}

// GDB's line table of the same program ("info line" for every line it knows), to compare with
// the line records the load read from the program's debugging information.
struct GdbLine {
  std::string file;
  uint16_t line;
  uint32_t address;
};
std::vector<GdbLine> ReadGdbLines(const std::string& path) {
  std::vector<GdbLine> lines;
  std::ifstream in(path);
  std::string text;
  while (std::getline(in, text)) {
    // Line 8 of "calls_main.c" starts at address 0x100044 <expect> and ends at ...
    unsigned line = 0;
    char file[64] = {};
    unsigned address = 0;
    if (std::sscanf(text.c_str(), "Line %u of \"%63[^\"]\" starts at address 0x%x", &line, file,
                    &address) == 3)
      lines.push_back({file, static_cast<uint16_t>(line), address});
  }
  return lines;
}

// Line n of a source file with its TABs at every eighth column, as the reader shows it.
std::string SourceFileLine(const std::string& path, int n) {
  std::ifstream in(path);
  std::string text;
  for (int i = 0; i < n && std::getline(in, text); ++i) {
  }
  std::string expanded;
  for (char c : text) {
    if (c == '\t') {
      do expanded += ' ';
      while (expanded.size() % 8 != 0);
    } else {
      expanded += c;
    }
  }
  return expanded;
}

TEST_F(ListingCommandsTest, UxShowsEachSourceLineAboveTheInstructionWhereGdbSaysItStarts) {
  const std::string programs = VANTREL_SOURCE_DIR "/tests/fixtures/programs/";
  CompilerKind = kToolChainGnu;
  // The files are found through VNSRC, from the load on: it shows the first one.
  setenv("VNSRC", (programs + "src/").c_str(), 1);
  ASSERT_NE(Run("L " + programs + "calls_O0.elf").find("\rComplete"), std::string::npos);
  const std::vector<GdbLine> gdb = ReadGdbLines(programs + "gdb/calls_O0.lines.txt");
  ASSERT_GT(gdb.size(), 100u);
  std::map<uint32_t, int> starts;  // lines starting at each address
  for (const GdbLine& l : gdb) ++starts[l.address];
  // The load made the modules of the program's source files.
  ASSERT_GE(ModuleCount, 4u);

  const uint32_t end = std::max_element(gdb.begin(), gdb.end(), [](auto& a, auto& b) {
                         return a.address < b.address;
                       })->address;
  char command[64];
  std::snprintf(command, sizeof command, "UX 100000,%X", end);
  const std::string out = Run(command);
  unsetenv("VNSRC");

  // Each source line printed, and the address of the instruction line after it.
  // (A line of a loop may start more than one run of instructions: every one is kept.)
  std::map<std::pair<std::string, int>, std::set<uint32_t>> shown;
  std::istringstream lines(out);
  std::string line, pending_key;
  int pending_line = 0;
  int texts_checked = 0;
  int rows_shown = 0;
  while (std::getline(lines, line)) {
    size_t colon = line.find(':');
    if (colon != std::string::npos && colon + 6 <= line.size() && line[colon + 5] == ':' &&
        line.find(".C:") != std::string::npos) {
      pending_key = Lower(line.substr(0, colon));
      pending_line = std::stoi(line.substr(colon + 1, 4));
      EXPECT_EQ(line.substr(colon + 6),
                SourceFileLine(programs + "src/" + pending_key, pending_line))
          << line;
      ++texts_checked;
      continue;
    }
    PaneRow row = ParseRow(line);
    if (row.instruction && pending_line != 0) {
      shown[{pending_key, pending_line}].insert(row.address);
      ++rows_shown;
      pending_line = 0;
    }
  }
  // Every line GDB starts at an address of its own is shown there, right above its
  // instruction.
  int compared = 0;
  for (const GdbLine& l : gdb) {
    if (starts[l.address] != 1) continue;
    auto it = shown.find({l.file, l.line});
    ASSERT_NE(it, shown.end()) << l.file << ":" << l.line;
    EXPECT_EQ(it->second.count(l.address), 1u) << l.file << ":" << l.line;
    ++compared;
  }
  EXPECT_GT(compared, 80);
  EXPECT_EQ(texts_checked, rows_shown);
}

TEST_F(ListingCommandsTest, UxListsLabelsSourceLinesAndInstructionsOnTheConsole) {
  LoadProgram();
  EXPECT_EQ(Run("UX 100000,100006"),
            "UX 100000,100006\n"
            "_main:\n"
            "MAIN.C:0010:int main(void) {\n"
            "00100000 5A44        ADD\t4,r11\n"
            "00100002 1E40001F    MOVHI\t1F,r0,r3\n"
            "MAIN.C:0011:  a.b[2]->c = f(x+1);\n"
            "00100006 062A0B98..  MOV\t100B98,r10\n>");
  EXPECT_EQ(CodeViewAddress, 0x10000Cu);
  // Without an end the listing fills the console less one line, from where it stood.
  std::string page = Run("UX");
  EXPECT_EQ(page.rfind("UX\n0010000C 0781FFFB..  PREPARE\tFFF,0,12345678\n", 0), 0u) << page;
  const uint16_t console_rows = RegionBottom - RegionTop;
  EXPECT_EQ(static_cast<int>(std::count(page.begin(), page.end(), '\n')), console_rows - 1 + 1);
  EXPECT_EQ(Run("UX 100006,100000"), "UX 100006,100000\n アドレス指定が誤りです\n>");
  EXPECT_EQ(Run("UX 300000"), "UX 300000\nバス／アドレス／マップエラー\n>");
}

TEST_F(ListingCommandsTest, UpushNineTimesThenUpopEightTimesHasLostTheFirstPosition) {
  LoadProgram();
  Run("U 100000");
  for (uint32_t i = 1; i <= 9; ++i) {
    char command[32];
    std::snprintf(command, sizeof command, "UPUSH %X", 0x100000 + 0x10 * i);
    Run(command);  // pushes where the pane was, then shows the address
  }
  EXPECT_EQ(CodeRowEntries[PaneFirstRow()], 0x100090u);
  EXPECT_EQ(ListingCommands.count, kListingStackEntries);
  // The positions come back newest first; the first one pushed (100000) is gone.
  std::vector<uint32_t> popped;
  Run("UEND");
  EXPECT_EQ(CodeRowEntries[PaneFirstRow()], 0x100080u);
  EXPECT_EQ(ListingCommands.count, kListingStackEntries);  // UEND keeps the entry
  for (int i = 0; i < 8; ++i) {
    Run("UPOP");
    popped.push_back(CodeRowEntries[PaneFirstRow()]);
  }
  EXPECT_EQ(popped, (std::vector<uint32_t>{0x100080, 0x100070, 0x100060, 0x100050, 0x100040,
                                           0x100030, 0x100020, 0x100010}));
  EXPECT_EQ(Run("UPOP"), "UPOP\n コマンド エラー\n>");
  EXPECT_EQ(Run("UEND"), "UEND\n コマンド エラー\n>");
  // Outside the disassembly view the stack is refused.
  Run("UPUSH");
  Run("V main.c:1");
  EXPECT_EQ(Run("UPOP"), "UPOP\n コマンド エラー\n>");
  EXPECT_EQ(ListingCommands.count, 1);
}

TEST_F(ListingCommandsTest, UTakesThePcOrAnAddressInTheMap) {
  LoadProgram();
  SetPc(kMov);
  Run("U .");
  EXPECT_EQ(CodeRowEntries[PaneFirstRow()], kMov);
  Run("V main.c:1");
  Run("U");  // in the source view: the PC
  EXPECT_EQ(CodeViewMode, kCodeViewDisassembly);
  EXPECT_EQ(CodeRowEntries[PaneFirstRow()], kMov);
  EXPECT_EQ(Run("U 300000"), "U 300000\nバス／アドレス／マップエラー\n>");
  EXPECT_EQ(CodeRowEntries[PaneFirstRow()], kMov);
  EXPECT_EQ(Run("U (("), "U ((\n アドレス指定が誤りです\n>");
}

TEST_F(ListingCommandsTest, VShowsAFileWithoutDebuggingInformationWithAModuleOf200Lines) {
  std::string text;
  for (int n = 1; n <= 30; ++n) text += "note " + std::to_string(n) + "\n";
  engine_.directory().WriteFile("notes.txt", text);
  ASSERT_EQ(ModuleCount, 0u);
  EXPECT_EQ(Run("V notes.txt:5"), "V notes.txt:5\n>");
  ASSERT_EQ(ModuleCount, 1u);
  const ModuleRecord* module = ModuleRecordByIndex(0);
  EXPECT_EQ(module->seek_slot_count, 200 / 20);
  EXPECT_NE(module->seek_index, 0u);
  EXPECT_EQ(CodeViewMode, kCodeViewSource);
  EXPECT_EQ(CodeJumpLine, 5);
  EXPECT_EQ(Row(1), "0005|note 5");
  EXPECT_EQ(Row(2), "0006|note 6");
  // Shown again, the file has its module: none is made twice.
  Run("V notes.txt:1");
  EXPECT_EQ(ModuleCount, 1u);
  EXPECT_EQ(Row(1), "0001|note 1");
  // V alone in the source view shows the file at its first line again.
  Run("V");
  EXPECT_EQ(Row(1), "0001|note 1");
  // A file that does not open: message 12; no module is made.
  EXPECT_EQ(Run("V nothing.txt:1"), "V nothing.txt:1\n 指定ファイルがオープンできません\n>");
  EXPECT_EQ(ModuleCount, 1u);
  EXPECT_EQ(Run("V :3"), "V :3\n データ指定が誤りです\n>");
}

TEST_F(ListingCommandsTest, VTakesFunctionNamesAndLineNumbersAndSwitchesViews) {
  LoadProgram();
  EXPECT_EQ(Run("V _main"), "V _main\n>");
  EXPECT_EQ(CodeJumpLine, 10);
  EXPECT_EQ(Row(1), "0010|int main(void) {");
  Run("V 20");  // a line of the file shown
  EXPECT_EQ(Row(1), "0020|/* line 20 */");
  // A leading '.' is passed over; a distance follows a function's name.
  Run("V ._main+2");
  EXPECT_EQ(Row(1), "0012|  return 0;");
  Run("V main.c:11");
  EXPECT_EQ(Row(1), "0011|  a.b[2]->c = f(x+1);");
  EXPECT_EQ(Run("V main.c:11+1"), "V main.c:11+1\n データ指定が誤りです\n>");
  EXPECT_EQ(Run("V no_such_function"), "V no_such_function\n データ指定が誤りです\n>");
  // V alone from the disassembly switches to the source view.
  Run("U 100000");
  SetPc(kMov);
  Run("V");
  EXPECT_EQ(CodeViewMode, kCodeViewSource);
  EXPECT_EQ(SourceModeActive, 2);
}

}  // namespace
}  // namespace panetest
