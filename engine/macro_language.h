// The macro language: user macros with parameters, control blocks, macro commands, output
// redirection into a file and input from a file.
#pragma once
#include <cstdint>

constexpr int kMaxMacroDepth = 16;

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

// 1 with a line in InputLineBuffer, 0 when there is none.
int FetchInputLine();
// Fills the shell's slot of the input lines (Shell, InstallDefaultServices).
void InstallMacroLanguage();
// After every abort, before the next prompt.
void ResetCommandState();
// Closes the '<' and '>' files and puts the whole record back to its start (ResetModuleState).
void ResetMacroLanguage();
// Paging prompt of long listings: 1 when the user wants to stop.
int AskContinue();

// Listing lines: every command that lists (MLIST, X, the breakpoint list, the variable and
// back-trace listings) starts each of its lines with NextListingLine, which pages the console:
// after a console region's worth of lines it asks AskContinue, and ^C or ESC stops the listing.
struct ListingState {
  uint32_t ListingLineCount = 0;  // lines written by the current listing
  bool page_refused = false;      // the page prompt was answered with ^C or ESC
};
extern ListingState Listing;
inline uint32_t& ListingLineCount = Listing.ListingLineCount;
// Starts a listing: its lines are counted from 0.
void BeginListing();
// Starts a listing line; 1 means the listing must stop (a refused page prompt, or a break key
// while the console goes to a file).
int NextListingLine();
// Loads the built-in keyword table through the definition reader (start-up and KILL *).
void QueueBuiltinKeywords();

// A '{' line: defines (or replaces) a user macro, reading its body.
void DefineMacro(const char* line);
// Calls a user macro: the arguments of the current line become its parameters.
void CallMacro(const char* body);
// Runs the lines of the current block frame until its body ends.
void RunBlock();
// A line that is exactly "}": the end of an IF block.
void EndIfBlock();
// Runs a control word (tokens 0x82 to 0x9F); a failure leaves CommandError set.
void RunControlWord(uint8_t token);
