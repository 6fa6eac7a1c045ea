// The I/O preprocessor: n lines in, n lines out (golden files), the symbol table and its
// limits, lines of every ending, over-long lines and too deep nesting.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "iowin/defs/io_preprocessor.h"
#include "iowin/defs/io_source_lines.h"

namespace {

std::string ReadFixture(const std::string& name) {
  std::ifstream in(VANTREL_SOURCE_DIR "/tests/fixtures/iodefs/preprocess/" + name,
                   std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Runs the preprocessor over `input` with Z850UZO1 predefined; the result code into *result.
std::string Preprocess(const std::string& input, int* result = nullptr) {
  PreprocessIoFile(Bytes(input));
  DefineIoSymbolText("Z850UZO1 1");
  std::string out;
  const int r = RunIoPreprocessor(&out);
  if (result) *result = r;
  return out;
}

size_t Lines(const std::string& text) {
  size_t n = 0;
  for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++n;
  return n;
}

TEST(IoPreprocessorTest, GoldenFiles) {
  for (const char* name : {"conditionals", "line_ends"}) {
    const std::string input = ReadFixture(std::string(name) + ".in");
    const std::string expected = ReadFixture(std::string(name) + ".out");
    int result = -1;
    EXPECT_EQ(Preprocess(input, &result), expected) << name;
    EXPECT_EQ(result, kIoPreprocessDone) << name;
  }
  // n lines in, n lines out.
  const std::string conditionals = ReadFixture("conditionals.in");
  EXPECT_EQ(Lines(Preprocess(conditionals)), Lines(conditionals));
  EXPECT_EQ(Lines(Preprocess("a\nb\nc")), 3u);
}

TEST(IoPreprocessorTest, AnEnclosingElseAppliesToItsOwnConditional) {
  EXPECT_EQ(Preprocess("#if 0\n#if 1\nX\n#endif\n#else\nY\n#endif\n"),
            "// #if 0\r\n\r\n\r\n\r\n// #else\r\nY\r\n// #endif\r\n");
  // An "endif" without "if" at the top level is ignored; the lines go on being copied.
  EXPECT_EQ(Preprocess("#endif\nZ\n"), "// #endif\r\nZ\r\n");
  // After a taken branch no "elif" or "else" of the conditional is taken.
  EXPECT_EQ(Preprocess("#if 1\nA\n#elif 1\nB\n#else\nC\n#endif\n"),
            "// #if 1\r\nA\r\n// #elif 1\r\n\r\n// #else\r\n\r\n// #endif\r\n");
}

TEST(IoPreprocessorTest, DefinitionsAndLookUps) {
  Preprocess(
      "#define TWO 2\n#define TWO 3 // the newer one wins\n#define NONE\n"
      "#define BLANK   \n#define EXPR (TWO + 1) * 2 /* comment */\n");
  EXPECT_EQ(LookupIoSymbol("TWO"), 3u);
  EXPECT_FALSE(IsIoSymbolDefined("NONE"));  // a name that ends the line defines nothing
  EXPECT_TRUE(IsIoSymbolDefined("BLANK"));  // blanks behind it: defined as 0
  EXPECT_EQ(LookupIoSymbol("BLANK"), 0u);
  EXPECT_EQ(LookupIoSymbol("EXPR"), 8u);
  EXPECT_EQ(LookupIoSymbol("Z850UZO1"), 1u);
  EXPECT_EQ(LookupIoSymbol("z850uzo1"), 0u);  // names are case-sensitive
  EXPECT_EQ(LookupIoSymbol("UNDEFINED"), 0u);
  // A definition is made in an undecided level too, and ignored in a removed one.
  Preprocess("#if 1 $\n#define A 1\n#endif\n#if 0\n#define B 1\n#endif\n");
  EXPECT_TRUE(IsIoSymbolDefined("A"));
  EXPECT_FALSE(IsIoSymbolDefined("B"));
}

TEST(IoPreprocessorTest, AFullSymbolTableIsAnErrorOfTheFile) {
  // Z850UZO1 takes one entry: 99 more fit, the 100th definition does not.
  std::string input;
  for (int i = 0; i < 100; ++i)
    input += "#define S" + std::to_string(i) + " " + std::to_string(i) + "\n";
  int result = -1;
  Preprocess(input, &result);
  EXPECT_EQ(result, kIoPreprocessSymbolAreaFull);
  EXPECT_EQ(IoPreprocessor.line, 100);
  EXPECT_EQ(IoPreprocessor.symbol_count, kIoSymbolCapacity);
  EXPECT_EQ(LookupIoSymbol("S98"), 98u);
  EXPECT_FALSE(IsIoSymbolDefined("S99"));
  // The name area holds 8192 bytes of names with their terminators.
  input.clear();
  const std::string name(1000, 'n');
  for (int i = 0; i < 9; ++i) input += "#define " + name + std::to_string(i) + " 1\n";
  Preprocess(input, &result);
  EXPECT_EQ(result, kIoPreprocessSymbolAreaFull);
  EXPECT_EQ(IoPreprocessor.line, 9);
  EXPECT_LE(IoPreprocessor.names_used, kIoNameAreaBytes);
}

TEST(IoPreprocessorTest, LinesLongerThan1023CharactersAndNestingBeyond99AreRefused) {
  int result = -1;
  std::string out = Preprocess("ok\n" + std::string(1023, 'x') + "\n", &result);
  EXPECT_EQ(result, kIoPreprocessDone);
  EXPECT_EQ(Lines(out), 2u);
  Preprocess("ok\n" + std::string(1024, 'x') + "\nmore\n", &result);
  EXPECT_EQ(result, kIoPreprocessLineTooLong);
  EXPECT_EQ(IoPreprocessor.line, 2);
  std::string nested;
  for (int i = 0; i < 98; ++i) nested += "#if 1\n";
  Preprocess(nested, &result);
  EXPECT_EQ(result, kIoPreprocessDone);  // levels 2 to 99
  Preprocess(nested + "#if 1\n", &result);
  EXPECT_EQ(result, kIoPreprocessTooDeep);
  EXPECT_EQ(IoPreprocessor.line, 99);
  // Removed levels count as well.
  Preprocess("#if 0\n" + nested, &result);
  EXPECT_EQ(result, kIoPreprocessTooDeep);
}

TEST(IoPreprocessorTest, TheLineReaderTakesEveryLineEnd) {
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"a\x1A"
       "b\n",
       {"a"}},  // the end-of-file mark
      {"\x1A", {}},
      {"", {}},
      {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
  };
  for (const auto& c : cases) {
    IoSourceLines source = OpenIoSourceLines(Bytes(c.bytes));
    std::vector<std::string> got;
    char line[16];
    size_t length = 0;
    while (ReadIoSourceLine(&source, line, sizeof line, &length) == kIoLineRead)
      got.emplace_back(line, length);
    EXPECT_EQ(got, c.lines) << c.bytes;
  }
  // A line that does not fit is reported, never cut silently.
  const std::string longer(20, 'x');
  IoSourceLines source = OpenIoSourceLines(Bytes(longer));
  char line[16];
  size_t length = 0;
  EXPECT_EQ(ReadIoSourceLine(&source, line, sizeof line, &length), kIoLineTooLong);
  EXPECT_EQ(length, 15u);
}

// Lines of every length up to a few hundred bytes are read whole with each line end, the end
// mark ends the input behind a line of any length, and a line too long for the buffer is
// skipped to its end wherever that lies.
TEST(IoPreprocessorTest, LinesOfAnyLengthAreSplitAtTheirEnds) {
  // The lines of `bytes` read with a buffer of `capacity`: each one's text, or "(too long)".
  const auto read = [](const std::string& bytes, size_t capacity) {
    IoSourceLines source = OpenIoSourceLines(Bytes(bytes));
    std::vector<char> line(capacity);
    std::vector<std::string> got;
    size_t length = 0;
    for (;;) {
      const int status = ReadIoSourceLine(&source, line.data(), capacity, &length);
      if (status == kIoLineEnd) break;
      got.push_back(status == kIoLineTooLong ? "(too long)" : std::string(line.data(), length));
    }
    return got;
  };
  using Lines = std::vector<std::string>;
  for (size_t n = 0; n <= 700; ++n) {
    const std::string x(n, 'x');
    for (const char* end : {"\r\n", "\r", "\n"})
      ASSERT_EQ(read(x + end + "y" + end, 1024), (Lines{x, "y"})) << n << " " << end[0] + 0;
    ASSERT_EQ(read(x + "\x1A" + "y\n", 1024), n ? Lines{x} : Lines{}) << n;
    if (n >= 16) {
      ASSERT_EQ(read(x + "\r\ny\n", 16), (Lines{"(too long)", "y"})) << n;
    }
  }
}

}  // namespace
