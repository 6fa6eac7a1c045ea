// The argument readers: every command reads its arguments from one shared cursor into the
// command text. A reader isolates one argument and evaluates it with the expression evaluator
// in command-argument mode. A reader that finds a bad argument sets CommandError; every reader
// returns 0 at once while CommandError is set, so a handler may read all its arguments and test
// once.
#pragma once
#include <cstddef>
#include <cstdint>

extern const char* CommandCursor;
extern uint16_t SizeLetter;  // 'B', 'W', 'D', 'L', 'S' (memory commands also 'T', 'A')

void SkipBlanks();
const char* SkipBlanksIn(const char* text);

uint32_t ParseValueArg();
uint32_t ParseAddressArg();
uint32_t ParseDataArg();
uint32_t ParseNextValueArg();
uint32_t ParseNextDataArg();
uint32_t ParseDecimalArg();
void ParseFloatArg(double* out);
void ParseSizeLetter();

// 0 when the text at the cursor begins with `word` (upper case; the text is compared
// upper-cased) and the cursor moved behind it; 1 otherwise.
int MatchKeyword(const char* word);
// The position behind `word` when `text` begins with it, else null.
const char* MatchPrefix(const char* word, const char* text);
bool AtEndOfArguments();
bool AtDotOrEnd();
bool IsDecimalDigit(int c);
// Segment:offset pairs compared by linear address: 0 equal, 1 a above b, -1 below.
int CompareFarAddresses(uint32_t a, uint32_t b);

// The length of the argument at `start`, up to its separator: a blank, a tab, ',' or ';' outside
// quotes and brackets, or a switch "/D", "/H", "/N", "/O" that ends the text or stands before a
// ','. An angle group closed before the next blank belongs to the argument. CommandError := 1
// when the text ends inside quotes or brackets.
size_t IsolateArgument(const char* start);
