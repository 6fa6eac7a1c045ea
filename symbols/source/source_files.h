// Source files: where the file that the debugging information names is found, and the line
// reader that reads it line by line on demand.
//
// A file is looked for in a small table of files already located, then in the loaded program's
// directory, the current directory and the directories of the search path (the -SD option, or
// the environment variable VNSRC). The reader keeps its file open between calls so that
// consecutive lines are read sequentially through the engine's one file buffer (FileIoBuffer);
// a per-module seek index (one file offset per 20 lines, filled as lines are skipped) spares it
// reading from the start for a line further up. What it does with a line is SourceLineMode:
// print it (with its file and line prefix, or its line number in the code pane's source view),
// print it and keep it in the ring of recent lines that the code pane and the word selection
// use, copy it into CommandLineBuffer, or only look for it.
//
// Whoever else uses FileIoBuffer closes the reader's files first (CloseReaderFiles).
//
// Three files hold the pieces: source_search.cpp (search path, environment, located-file
// table), source_reader.cpp (byte input and line reader) and source_ring.cpp (the ring).
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/settings/settings.h"

// --- Sizes ---

constexpr size_t kSourcePathSize = 256;       // a file name or full path with its NUL
constexpr size_t kSourceLineTextSize = 1024;  // 1023 characters of a line and the NUL
constexpr int kSourceFileCacheEntries = 8;
constexpr int kSourceRingSlots = 155;
constexpr uint16_t kSourceLineCountUnknown = 0x7FFF;
// Lines a file that cannot be found shows beyond its module's line limit (empty lines, so that
// the code pane can still number them).
constexpr uint16_t kMissingFileExtraLines = 9;

// SourceLineMode values.
enum SourceLineModeValue : uint16_t {
  kSourceLinePrint = 0,     // printed with its prefix
  kSourceLineKeep = 1,      // printed and kept in the ring
  kSourceLineCopy = 2,      // copied into CommandLineBuffer, nothing printed
  kSourceLineLookOnly = 3,  // looked for only (also copied into CommandLineBuffer)
};

// --- Search path and located files (source_search.cpp) ---

// One located (or known missing) file: found again by the name it was asked for. The name part
// is where the searched name begins in the full path; an entry whose name part is -1 is free.
struct SourceFileCacheEntry {
  int16_t name_part;
  char requested[kSourcePathSize];
  char full_path[kSourcePathSize];
  uint32_t use_count;  // 1 when made, +1 at every hit
  uint32_t not_found;  // 1: looked for and not found
};

// The directory of the loaded program's file with its separator ("" when the name has none):
// the load command sets it, the search looks there first.
extern char LoadedProgramDirectory[kLoadNameBufferSize];

// The search: the located-file table, the loaded program's directory, the name itself, then
// the search path. A file handle, or -1. Closes the reader's files first.
int32_t OpenSourceFile(const char* name);
// Tries `name` in each directory of the list that `variable` names; the first one that opens
// fills `entry` (when given) with the full path, else records the name in it as not found.
int32_t SearchSourcePath(const char* name, const char* variable, SourceFileCacheEntry* entry);
// Starts going through the directories of a variable's list (for "VNSRC" the -SD text when it
// is set). Entries are separated by ';' or a line end; leading blanks are skipped.
void BeginSearchPath(const char* variable);
// The next directory of the list in `buffer` (kSourcePathSize bytes) with a trailing '\'
// unless it ends in ':', '\' or '/'; null when the list is exhausted. An empty entry is the
// current directory (an empty text); an entry that does not fit the buffer is passed over.
const char* NextSearchPathEntry(char* buffer);
// The -SD text for "VNSRC" when it is set; otherwise the value of the first environment entry
// whose name equals `name` ignoring case, with leading blanks and control characters skipped.
// Null when there is none, or when the value does not fit the 16384-byte text. The text stays
// valid until the next call. The object readers ask for "GCC_ELF_TBL" with it as well.
const char* GetEnvironmentValue(const char* name);
// The located-file table after a symbol-table reset: every entry free.
void ResetSourceFileCache();
const SourceFileCacheEntry& SourceFileCacheEntryAt(int index);

// --- The line reader (source_reader.cpp) ---

// The reader's words. SourceLineCount is the line count once the end of the file was met;
// LastSourceLine is set with it and read by the code pane's scrolling.
struct SourceReaderState {
  int32_t SourceFileHandle = 0;  // 0 when no file is open
  char open_name[kSourcePathSize] = {};
  uint16_t current_line = 0;  // 0-based number of the next line the file position stands at
  uint16_t line_limit = 0;    // lines the module's seek index describes (+9 for a missing file)
  uint16_t SourceLineCount = kSourceLineCountUnknown;
  uint16_t LastSourceLine = 0;
  uint16_t file_not_found = 0;
  uint32_t end_of_file = 0;
  uint16_t SourceLineMode = kSourceLinePrint;
  // The byte input over FileIoBuffer.
  bool buffer_empty = true;
  uint32_t read_position = 0;  // next byte in the buffer
  uint32_t buffered = 0;       // bytes in the buffer
  int32_t buffer_offset = 0;   // file offset of the buffer's first byte
  uint32_t input_end = 0;      // the byte input met the end of the file
  // The open file is UTF-8 (what today's tools write), not CP932: each line is converted to
  // CP932 as it is read, a character without a CP932 form becoming the geta mark.
  uint16_t utf8_text = 0;
  // What the reader learnt of the open name's file, kept while it is closed at its end and
  // opened again: whether it is UTF-8, and (end_known) the line ends before its end.
  bool utf8_known = false;
  bool end_known = false;
  uint16_t lines_to_end = 0;
};
extern SourceReaderState SourceReader;
inline uint16_t& SourceLineMode = SourceReader.SourceLineMode;
inline uint16_t& SourceLineCount = SourceReader.SourceLineCount;
inline uint16_t& LastSourceLine = SourceReader.LastSourceLine;

// Reads line `line` (1-based; 0 counts as 1) of `file` and does with it what SourceLineMode
// says. 1 when a line was delivered; 0 at or beyond the end of the file, or for a missing file
// in mode 2.
int GetSourceLine(const char* file, uint32_t line);
// Closes the source file and forgets the buffered bytes.
void CloseReaderFiles();
// The buffered bytes are forgotten.
void ResetByteInput();
// Line `line` of `file` copied quietly into `text` (at most `size` bytes with its NUL; the
// reader's mode is kept); false when the file cannot be found or has no such line.
bool SourceLineText(const char* file, uint32_t line, char* text, size_t size);
// Makes the reader position the file afresh at its next read.
void ForgetReaderPosition();
// The number as four decimal digits with leading zeros in `attribute`.
void PrintLineNumber(uint32_t number, uint8_t attribute);
// Before each command line: the reader prints its lines again, whatever mode a command that
// aborted left it in.
void BeginSourceCommandLine();
// Every reader word and the located-file table back to their start (a new engine).
void ResetSourceFiles();

// --- The ring of recent lines (source_ring.cpp) ---

struct SourceRingSlot {
  uint16_t length;  // lines are up to 1023 characters long
  char text[kSourceLineTextSize];
};
struct SourceRingState {
  uint16_t first_line = 0;  // 1-based; 0 when the ring is empty
  uint16_t last_line = 0;
  uint16_t first_slot = 0;
  uint16_t last_slot = 0;
  char file_name[kSourcePathSize] = {};
};
extern SourceRingState SourceRing;

// The slot of a line, or null when it is not in the ring.
const SourceRingSlot* GetRingSourceLine(uint32_t line);
void AddRingSourceLine(uint32_t line, const char* text);
// When `file` differs from the ring's file (or is empty) the ring takes it and becomes empty.
void ResetRingFile(const char* file);
void ResetSourceRing();
