// The macro table: every command and macro, built-in keywords included.
//
// One block of MacroAreaSize x 16 bytes holds an array of 32-bit entry offsets followed by the
// text pool. An entry is "NAME\0BODY\0" in the pool; NAME is upper case; BODY is one token byte
// (0x81..0xFF) for a built-in, or the lines of a user macro, each ended by a carriage return.
// The offsets are kept sorted in descending byte order of the names, so that of two names where
// one is a prefix of the other the longer comes first (DEF before DB before D).
#pragma once
#include <cstdint>
#include <string>

constexpr int kBuiltinKeywordCount = 119;

// (Re)allocates the table for MacroAreaSize and empties it.
void InitMacroTable();
// Empties the table (KILL *).
void ClearMacroTable();

int MacroEntryCount();
int MacroEntryCapacity();
// Free bytes of the pool.
uint32_t MacroPoolFree();
const char* MacroEntryName(int index);
const char* MacroEntryBody(int index);
// True when the body is a single token byte (a built-in keyword).
bool IsBuiltinBody(const char* body);

// The first entry whose name matches the beginning of `text` (compared after upper-casing
// `text`); -1 when none. `name_length` receives the matched name's length.
int FindMacroPrefix(const char* text, size_t* name_length);
// The entry whose name equals `name` (upper case); -1 when none.
int FindMacroExact(const char* name);

// Results of the storing operations.
enum class MacroStoreResult { kOk, kBuiltinName, kTableFull, kPoolFull };

// Starts a definition: stores NAME at the pool's free pointer. The body is appended with
// AppendMacroBodyLine and the definition finished with FinishMacroDefinition (which inserts or
// replaces the entry) or dropped with AbandonMacroDefinition.
MacroStoreResult BeginMacroDefinition(const char* upper_name);
MacroStoreResult AppendMacroBodyLine(const char* line);
MacroStoreResult FinishMacroDefinition();
void AbandonMacroDefinition();
bool MacroDefinitionInProgress();

// A temporary pool text (a block body being read): started, appended line by line, then
// released. Only one at a time besides a definition; nested bodies stack.
uint32_t BeginPoolText();
MacroStoreResult AppendPoolTextLine(const char* line);
// NUL-terminates the text and returns it.
const char* FinishPoolText(uint32_t start);
void ReleasePoolText(uint32_t start);

// Deletes a user macro and compacts the pool.
void DeleteMacroEntry(int index);

// The built-in keyword table as definition text: "{NAME\rBODY\r}\r" for each keyword, ended by
// an empty definition.
const std::string& BuiltinKeywordText();
