// The I/O definition reader over arbitrary bytes.
#include "tests/fuzz/io_definition_fuzz_body.h"

#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "iowin/defs/io_expression.h"
#include "iowin/defs/io_format.h"
#include "iowin/defs/io_help.h"
#include "iowin/defs/io_parser.h"
#include "iowin/defs/io_preprocessor.h"
#include "iowin/defs/io_store.h"
#include "iowin/defs/io_tree.h"

namespace {

// Drives the I/O definition reader from raw bytes to display text and aborts on a broken bound.
// The input first goes directly to the evaluator and formatter, then through preprocessing and
// parsing into the global database, whose items, fields and help texts are walked. Input that is
// refused along the way ends the run quietly; only a failed Check is an error.
void Check(bool ok) {
  if (!ok) std::abort();
}

void ReadHelp(uint32_t position) {
  // Position 0 stands for no help text.
  if (position == 0) return;
  SeekIoHelp(position);
  char line[201];
  // The cap ends the loop even if no line is ever reported as the last.
  for (int i = 0; i < 64; ++i) {
    const int last = NextIoHelpLine(line, 200);
    Check(std::strlen(line) <= 200);
    if (last) break;
  }
}

}  // namespace

void FuzzIoDefinition(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);

  // The evaluator and the formatter straight over the input.
  std::string text(reinterpret_cast<const char*>(data), size < 1024 ? size : 1024);
  // The evaluator sees the text up to its first NUL, while the formatter below gets the whole
  // string.
  EvaluateIoExpression(text.c_str());
  char formatted[128];
  Check(FormatIoValue(text, 0x8000002A, formatted, sizeof formatted) < sizeof formatted);

  ResetIoDatabase();
  ClearIoPreprocessedText();
  PreprocessIoFile(bytes);
  DefineIoSymbolText("Z850UZO1 1");
  DefineIoSymbolText("CPUID_0045 1");
  std::string out;
  if (RunIoPreprocessor(&out) != kIoPreprocessDone) return;
  Check(IoPreprocessor.symbol_count <= kIoSymbolCapacity);
  Check(IoPreprocessor.names_used <= kIoNameAreaBytes);
  SetIoPreprocessedText(std::move(out));
  if (ParseIoDefinitionFile(0xFFFFF000) != 0) return;

  const uint16_t items = IoDatabase.next_item;
  // Items are numbered from 1 and next_item is one past the last, so a next_item of 2 means a
  // single item; a successful parse must give at least that.
  Check(items >= 2 && items - 1u <= kIoMaxItems);
  for (uint16_t i = 1; i < items && !IoFailed(); ++i) {
    IoItemNode* node = GetIoItemNode(i);
    Check(node != nullptr);
    Check(IoStringText(node->name).size() < kIoStringBufferBytes);
    ReadHelp(node->help_position);
    uint16_t line = 0;
    RevealIoItem(i, &line);
    // Groups are passed over here, as only the other items have a body to load.
    if (IoFailed() || (node->flags & kIoItemGroup) != 0) continue;
    if (LoadIoItemBody(i, 1) != 0) break;
    Check(IoDatabase.field_count == node->body_count);
    for (uint16_t f = 0; f < IoDatabase.field_count; ++f) {
      IoFieldRecord* field = GetIoFieldRecord(f);
      Check(field != nullptr);
      // An end index, so it may equal value_count.
      Check(field->value_name_end <= IoDatabase.value_count);
      std::string_view format = IoStringText(field->display_format);
      Check(FormatIoValue(format, node->value, formatted, sizeof formatted) < sizeof formatted);
      Check(IoStringText(field->title_list).size() < kIoTitleListBytes);
      ReadHelp(field->help_position);
    }
  }
  uint16_t index = 0;
  for (uint16_t line = 1; line <= CountIoLines() && line < 64; ++line) {
    IoItemAtLine(line, &index);
    CollapseIoItem(line);
    ExpandIoItem(line);
  }
}
