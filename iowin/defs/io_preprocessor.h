// The I/O preprocessor: resolves the conditional sections ("#if", "#ifdef", "#ifndef",
// "#elif", "#else", "#endif") and symbol definitions ("#define") of a definition file in the
// manner of the C preprocessor, so that one file describes several variants of a chip.
//
// n lines in, n lines out (each ended by CR LF): active lines unchanged, removed lines empty and
// directive lines commented out ("// " in front), so that the parser's line numbers are the
// file's own. A directive whose condition cannot be evaluated leaves its level undecided: its
// lines and directives stay in the output, and the parser then stops on the "#". A line written
// unchanged that begins with "@#" loses the "@".
//
// The text stays in memory. Symbols live in a table of kIoSymbolCapacity entries over a name
// area of kIoNameAreaBytes; a definition that does not fit, a line longer than
// kIoLineCapacity characters and conditionals nested deeper than level 99 stop the preprocessor
// with a result code (the database reports them as errors of the definition file).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "iowin/defs/io_source_lines.h"

constexpr int kIoSymbolCapacity = 100;
constexpr size_t kIoNameAreaBytes = 8192;  // names with their terminators
constexpr size_t kIoLineCapacity = 1023;   // characters of a line
constexpr int kIoNestingLevels = 100;      // conditional levels 0 to 99

struct IoSymbol {
  uint16_t name;    // offset of the NUL-terminated name in the name area
  uint16_t unused;  // kept from the table's layout
  uint32_t value;
};

// Bits of a conditional level's state.
enum IoLevelState : uint8_t {
  kIoLevelActive = 0x01,     // its lines are copied
  kIoLevelTaken = 0x02,      // a branch was taken: no later "elif" or "else" of it is
  kIoLevelUndecided = 0x80,  // its condition could not be evaluated
};

enum IoPreprocessResult : int {
  kIoPreprocessDone = 0,
  kIoPreprocessSymbolAreaFull = 1,  // too many symbols or too long names
  kIoPreprocessLineTooLong = 2,
  kIoPreprocessTooDeep = 3,  // conditionals nested beyond level 99
};

struct IoPreprocessorState {
  IoSourceLines input;
  char names[kIoNameAreaBytes];
  size_t names_used;
  IoSymbol symbols[kIoSymbolCapacity];
  uint16_t symbol_count;
  uint8_t levels[kIoNestingLevels];
  uint16_t level;  // the current level, 1 at the start
  uint16_t line;   // lines read so far: the failing line after an error
};
extern IoPreprocessorState IoPreprocessor;

// Empties the symbol table and the name area, resets the levels and the line counter, and takes
// the definition file's bytes as the input.
void PreprocessIoFile(std::span<const uint8_t> definition_text);
// The "define" directive (the text after "define"): a name and an optional value expression.
// kIoPreprocessDone, or kIoPreprocessSymbolAreaFull (nothing is stored then).
int DefineIoSymbolText(const char* text);
// The value of the newest symbol of that name; 0 when there is none.
uint32_t LookupIoSymbol(std::string_view name);
bool IsIoSymbolDefined(std::string_view name);
// Processes the input to its end into `output`. Returns a result code; after a failure
// IoPreprocessor.line is the failing line.
int RunIoPreprocessor(std::string* output);
