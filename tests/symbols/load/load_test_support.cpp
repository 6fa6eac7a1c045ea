// Test support of the loaders.
#include "tests/symbols/load/load_test_support.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "symbols/readers/elf_reader.h"
#include "symbols/readers/object_file.h"
#include "symbols/readers/transfer_progress.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/type_records.h"

namespace loadtest {

namespace {

// ReadMemoryFile and MemoryVariable are installed as plain functions without a context argument,
// so the maps they serve have to live here; tests reach the same object through Files().
MemoryFiles g_files;

bool ReadMemoryFile(const char* name, std::vector<uint8_t>* bytes) {
  // Recorded before the lookup, so a name that is not found still appears in the list.
  g_files.reads.push_back(name);
  auto found = g_files.files.find(name);
  if (found == g_files.files.end()) return false;
  *bytes = found->second;
  return true;
}

bool MemoryVariable(const char* name, std::string* value) {
  auto found = g_files.environment.find(name);
  if (found == g_files.environment.end()) return false;
  *value = found->second;
  return true;
}

// Little-endian: 78 56 34 12 gives 0x12345678. The caller must make sure that four bytes exist
// from `at`. The cast keeps a top byte of 0x80 or more from being shifted into the sign bit of an
// int.
uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

}  // namespace

MemoryFiles& Files() { return g_files; }

void InstallMemoryFiles() {
  // Assigned in place: references from Files() stay valid, while files, variables and recorded
  // reads of an earlier test go.
  g_files = MemoryFiles{};
  ObjectFiles = {ReadMemoryFile, MemoryVariable};
}

// A file that cannot be opened gives an empty vector, not an error, so callers should check the
// size.
std::vector<uint8_t> ReadSourceFile(const std::string& relative) {
  std::ifstream in(std::string(VANTREL_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

std::string ReadSourceText(const std::string& relative) {
  std::vector<uint8_t> bytes = ReadSourceFile(relative);
  return std::string(bytes.begin(), bytes.end());
}

std::string ProgramPath(const std::string& name) {
  if (name == "demo") return "run/demo/demo.elf";
  return "tests/fixtures/programs/" + name + ".elf";
}

std::vector<ReferenceSection> ReferenceSections(const std::string& text) {
  std::vector<ReferenceSection> sections;
  std::istringstream lines(text);
  std::string line;
  bool in_table = false;
  while (std::getline(lines, line)) {
    if (line.find("Section Headers:") != std::string::npos) in_table = true;
    if (line.find("Key to Flags:") != std::string::npos) break;
    const size_t close = line.find(']');
    // Fields are split only after the bracket, because an index such as "[ 1]" holds a blank of
    // its own.
    if (!in_table || line.find("  [") != 0 || close == std::string::npos) continue;
    std::istringstream fields(line.substr(close + 1));
    std::vector<std::string> t;
    for (std::string word; fields >> word;) t.push_back(word);
    // The null section has no name and so only eight fields; it is dropped here, as is the column
    // heading.
    if (t.size() < 9 || t[0] == "Name") continue;
    ReferenceSection s;
    s.name = t[0];
    s.type = t[1];
    s.address = static_cast<uint32_t>(std::stoul(t[2], nullptr, 16));
    s.offset = static_cast<uint32_t>(std::stoul(t[3], nullptr, 16));
    s.size = static_cast<uint32_t>(std::stoul(t[4], nullptr, 16));
    // An empty flags column leaves nine words instead of ten, and t[6] is then the link field.
    s.flags = t.size() == 10 ? t[6] : "";
    sections.push_back(s);
  }
  return sections;
}

std::vector<ReferenceSymbol> ReferenceSymbols(const std::string& text) {
  std::vector<ReferenceSymbol> symbols;
  std::istringstream lines(text);
  std::string line;
  bool in_table = false;
  while (std::getline(lines, line)) {
    if (line.find("Symbol table '.symtab'") != std::string::npos) {
      in_table = true;
      continue;
    }
    if (!in_table) continue;
    // The blank line after the table ends it.
    if (line.empty()) break;
    std::istringstream fields(line);
    std::vector<std::string> t;
    for (std::string word; fields >> word;) t.push_back(word);
    // Symbols without a name have only seven fields and are left out.
    if (t.size() < 8 || t[0] == "Num:") continue;
    symbols.push_back({static_cast<uint32_t>(std::stoul(t[1], nullptr, 16)), t[4], t[7]});
  }
  return symbols;
}

bool ParseWireWrites(const std::vector<uint8_t>& b, std::vector<WireWrite>* writes) {
  size_t i = 0;
  while (i < b.size()) {
    if (b[i] == 'E' && i + 10 <= b.size()) {
      const uint32_t start = Word(b, i + 1);
      const uint32_t end = Word(b, i + 5);
      // The end address is exclusive: 0x100000 to 0x100010 is 16 data bytes, and the step below is
      // 10 + 16 = 26.
      writes->push_back({'E', start, end - start});
      i += 10 + (end - start);
    } else if (b[i] == 'A' && i + 6 <= b.size()) {
      // A size byte other than 2 or 4 counts as one byte.
      const uint32_t size = b[i + 5] == 2 || b[i + 5] == 4 ? b[i + 5] : 1;
      writes->push_back({'A', Word(b, i + 1), size});
      i += 6 + size;
    } else {
      return false;
    }
  }
  // The data lengths are not checked above, so a last write cut short carries i past the end: the
  // result is false, though that write is already in the list.
  return i == b.size();
}

void ReaderTest::SetUp() {
  runtest::BoardTest::SetUp();
  InitSymbolTables(4);
  ResetObjectFile();
  ResetElfReader();
  ResetTransferProgress();
  ObjectFormatKind = kObjectFormatElf;
  InstallMemoryFiles();
  ClearTranscript();
}

void ReaderTest::TearDown() {
  ResetObjectFile();
  ResetElfReader();
  ResetTransferProgress();
  ResetSymbolTables();
  runtest::BoardTest::TearDown();
}

int32_t ReaderTest::Load(const std::vector<uint8_t>& image, uint16_t flags, uint16_t kind,
                         uint16_t variant) {
  // Replaces the image of an earlier call, so one test can load several in turn.
  Files().files["prog.elf"] = image;
  LoaderCompilerKind = kind;
  LoadVariant = variant;
  return LoadElfFile("prog.elf", flags);
}

std::vector<uint8_t> ReaderTest::Memory(uint32_t address, uint32_t count) {
  std::vector<uint8_t> bytes(count);
  for (uint32_t i = 0; i < count; ++i) bytes[i] = board().memory().Read8(address + i);
  return bytes;
}

void ReaderTest::FillMemory(uint32_t address, uint32_t count, uint8_t value) {
  for (uint32_t i = 0; i < count; ++i) board().memory().Write8(address + i, value);
}

}  // namespace loadtest
