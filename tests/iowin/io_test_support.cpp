// Test support of the I/O definition reader.
#include "tests/iowin/io_test_support.h"

#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>

#include "iowin/defs/io_lexer.h"
#include "iowin/defs/io_parser.h"
#include "iowin/defs/io_preprocessor.h"
#include "iowin/defs/io_store.h"
#include "iowin/defs/io_tree.h"

namespace iotest {

// The database, the preprocessed text and the lexer are globals that outlive a test, so each is
// cleared here.
void FreshIoDatabase() {
  InstallIoPageSource(nullptr);
  DropIoPages();
  ResetIoDatabase();
  ClearIoPreprocessedText();
  ResetIoLexer({}, 0);
}

uint16_t LoadIoText(std::string_view text, uint32_t io_base) {
  ResetIoDatabase();
  PreprocessIoFile(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  // Defined between handing over the input and running it, so that the text's own #if lines can
  // test both names.
  DefineIoSymbolText("Z850UZO1 1");
  DefineIoSymbolText("CPUID_0045 1");
  std::string out;
  const int result = RunIoPreprocessor(&out);
  if (result != kIoPreprocessDone) {
    // The preprocessor's failure becomes the database's error, at the line where it stopped; a
    // full symbol table and too deep nesting both count as syntax errors.
    SetIoError(result == kIoPreprocessLineTooLong ? kIoErrorStringTooLong : kIoErrorSyntax, 0,
               IoPreprocessor.line);
    return 0;
  }
  SetIoPreprocessedText(std::move(out));
  if (ParseIoDefinitionFile(io_base) != 0) return 0;
  return CountIoLines();
}

std::string RunDefinitionFile() {
  std::ifstream in(VANTREL_SOURCE_DIR "/run/ZVNZ850UZO1.IO", std::ios::binary);
  if (!in) throw std::runtime_error("run/ZVNZ850UZO1.IO is missing");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Indices start at 1, which leaves 0 for "not found"; of several items with one name the lowest
// index wins.
uint16_t FindIoItem(std::string_view name) {
  for (uint16_t i = 1; i < IoDatabase.next_item; ++i) {
    IoItemNode* node = GetIoItemNode(i);
    if (node && IoStringText(node->name) == name) return i;
  }
  return 0;
}

std::string IoString(IoStringId id) { return std::string(IoStringText(id)); }

std::string IoErrorText() {
  const IoErrorRecord e = GetIoError();
  return std::to_string(e.code) + "/" + std::to_string(e.value) + "@" + std::to_string(e.line);
}

}  // namespace iotest
