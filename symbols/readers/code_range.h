// The program's code range while a reader runs: the lowest start and the highest end of the
// program's code, kept in CodeRangeStart and CodeRangeSize (symbols/storage/scopes.h) between
// loads. A range that starts at address 0 is a range like any other, and one kept from before
// (LA, LP) is widened, not replaced.
#pragma once
#include <cstdint>

void BeginCodeRange();  // from the range kept so far
bool CodeRangeKnown();  // some reader has set the range
void WidenCodeRange(uint32_t start, uint32_t end);
void EndCodeRange();  // back into CodeRangeStart and CodeRangeSize (end - start)
