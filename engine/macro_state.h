// The macro language's state record, which the commands read (MacroDepth, BreakFlag,
// MacroLineEcho), and the console's two files: output redirected into a file ('>', '>>') and a
// file typed as input ('<'). The macro language (engine/shell/macro_language.h, the command shell)
// opens them; console output writes the one and the key input reads the other.
#pragma once
#include <cstdint>

constexpr int kMaxMacroDepth = 16;
// Open IF blocks: the depth is a byte, and an IF beyond its last value is refused rather than
// wrapping to a depth that no longer matches the blocks' closing lines.
constexpr int kMaxIfDepth = 255;

struct MacroBlockFrame;  // the context of a running macro or block body

// The macro language's one state record, reached through the references below by the names
// the code uses; ResetMacroLanguage puts it back with one assignment.
struct MacroLanguageState {
  uint8_t MacroDepth = 0;          // nesting of running bodies, 0 at the prompt
  uint8_t BreakFlag = 0;           // 1 BREAK (innermost body), 2 ESC (every body)
  uint8_t MacroLineEcho = 1;       // macro lines are shown as they run
  int32_t MacroInputFile = 0;      // the '<' input file (a host file handle), 0 none
  int32_t RedirectOutputFile = 0;  // the '>' / '>>' output file, 0 none

  // Words of macro_language.cpp alone.
  MacroBlockFrame* current_block_frame = nullptr;
  uint8_t if_depth = 0;
  uint8_t active_if_depth = 0;
  uint8_t block_read = 0;
  bool locate_pending = false;  // LOCATE: the next echoed macro line starts at the cursor
  // The built-in queue: the keyword definitions fed as input lines.
  const char* builtin_queue = nullptr;
  // Pool texts of block bodies being read or run; the lowest start is released after an abort.
  uint32_t block_text_floor = ~0u;
  // Output redirection.
  bool redirect_after_lead = false;
  int32_t redirect_start = 0;     // where this redirection began writing
  int32_t redirect_position = 0;  // current write position
  // Input file.
  uint8_t input_previous = 0;
  bool input_is_startup_file = false;
};

extern MacroLanguageState MacroLanguage;

inline uint8_t& MacroDepth = MacroLanguage.MacroDepth;
inline uint8_t& BreakFlag = MacroLanguage.BreakFlag;
inline uint8_t& MacroLineEcho = MacroLanguage.MacroLineEcho;

// The '<' input file: 0 when none. Its characters are typed through PollInputKey.
inline int32_t& MacroInputFile = MacroLanguage.MacroInputFile;
// Next character of the input file: a lone line feed becomes a carriage return; ^Z or the end
// of the file closes it and gives 0.
int ReadMacroInputChar();
void CloseMacroInputFile();

// The '>' / '>>' output file receives console bytes 8 to 253 while it is open.
inline int32_t& RedirectOutputFile = MacroLanguage.RedirectOutputFile;
void RedirectWriteChar(uint8_t c);
// Closes the output file as it is (no ^Z end mark): the error path. False when the close
// failed (a '>' file then keeps its old file).
bool CloseRedirectOutputFile();
